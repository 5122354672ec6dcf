#include "frmProgress.h"

#include "zGraphics.h"
#include "zGuarded.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
QString Tr(const char* text) { return QCoreApplication::translate("Forms", text); }

constexpr int kSideMargin = 20;
constexpr int kEventInterval = 50;  // ms between two runs of the event loop
constexpr int kShowInterval = 50;   // ms between two changes of the text or count shown
}  // namespace

TFormProgress::TFormProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FormProgress"));
  setWindowTitle(QString());
  // Modeless for the operation, but no other window of the program takes input
  // meanwhile: a second command must not start half-way through this one.
  setWindowModality(Qt::ApplicationModal);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kSideMargin, 16, kSideMargin, 16);
  layout->setSpacing(10);

  m_text = Tr("Generation database. Please wait.");
  m_label = new QLabel(m_text, this);
  m_label->setObjectName(QStringLiteral("label"));
  QFont bold = m_label->font();
  bold.setBold(true);
  m_label->setFont(bold);
  layout->addWidget(m_label);

  m_bar = new QProgressBar(this);
  m_bar->setObjectName(QStringLiteral("bar"));
  // The count itself, not a share of it: "12 of 120" tables.
  m_bar->setFormat(Tr("%v of %m"));
  m_bar->setVisible(false);
  layout->addWidget(m_bar);

  m_cancelButton = new QPushButton(Tr("Cancel"), this);
  m_cancelButton->setObjectName(QStringLiteral("bCancel"));
  SetDialogButtonSize(m_cancelButton);
  m_cancelButton->setVisible(false);
  m_cancelButton->setAutoDefault(false);
  connect(m_cancelButton, &QPushButton::clicked, this, Guarded(this, [this] { Cancel(); }));
  layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);

  // Shows what is still pending once the interval has passed, should the
  // operation stop setting texts and only run the event loop.
  m_showTimer = new QTimer(this);
  m_showTimer->setSingleShot(true);
  connect(m_showTimer, &QTimer::timeout, this, [this] { ShowPending(); });
}

void TFormProgress::SetText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  Update(false);
}

void TFormProgress::SetCount(int done, int total) {
  if (done == m_done && total == m_total) return;
  m_done = done;
  m_total = total;
  // The bar comes and goes at once, and the last count shows as it is set;
  // only the counts between wait for the interval.
  Update(total <= 0 || done >= total || m_bar->isHidden());
}

// An operation sets its text for every object it handles, thousands of times
// a second: painting each would cost more than the operation itself.
void TFormProgress::Update(bool now) {
  m_pending = true;
  if (now || !isVisible() || !m_sinceShown.isValid() || m_sinceShown.elapsed() >= kShowInterval)
    ShowPending();
  else if (!m_showTimer->isActive())
    m_showTimer->start(kShowInterval - int(m_sinceShown.elapsed()));
}

void TFormProgress::ShowPending() {
  if (!m_pending) return;
  m_pending = false;
  m_showTimer->stop();
  m_label->setText(m_text);
  m_bar->setVisible(m_total > 0);
  if (m_total > 0) {
    m_bar->setRange(0, m_total);
    m_bar->setValue(std::clamp(m_done, 0, m_total));
  }
  if (!isVisible()) return;
  m_sinceShown.restart();
  AdjustWidth();
  // The operation holds the thread: paint now rather than at the next run of
  // the event loop, which may be up to 50 ms away.
  repaint();
}

void TFormProgress::SetCancellable(bool cancellable) {
  m_cancellable = cancellable;
  // A window kept for the next operation starts it not cancelled.
  m_cancelled = false;
  m_cancelButton->setEnabled(true);
  m_cancelButton->setVisible(cancellable);
  if (isVisible()) AdjustWidth();
}

void TFormProgress::Cancel() {
  if (!m_cancellable || m_cancelled) return;
  m_cancelled = true;
  m_cancelButton->setEnabled(false);
}

bool TFormProgress::ProcessEvents() {
  if (m_pending && m_sinceShown.elapsed() >= kShowInterval) ShowPending();
  if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= kEventInterval) {
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
  }
  return !m_cancelled;
}

// The window is as wide as its text plus the margins. It never narrows while it
// is up: a window that jumps with every new text is hard to read.
void TFormProgress::AdjustWidth() {
  layout()->activate();
  const int wanted = std::max(m_label->sizeHint().width() + 2 * kSideMargin, layout()->minimumSize().width());
  const int height = layout()->sizeHint().height();
  if (wanted > width() || height != this->height()) resize(std::max(wanted, width()), height);
}

void TFormProgress::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    ShowPending();
    resize(0, 0);
    AdjustWidth();
    CenterWindowOn(this, parentWidget() != nullptr ? parentWidget()->window() : nullptr);
  }
  QDialog::showEvent(event);
}

void TFormProgress::closeEvent(QCloseEvent* event) {
  // Only the operation closes its window; closing it by hand means Cancel.
  event->ignore();
  Cancel();
}

void TFormProgress::reject() { Cancel(); }

std::unique_ptr<TFormProgress> ShowProgressForm(const QString& text) {
  auto progress = std::make_unique<TFormProgress>(MainForm());
  progress->SetText(text);
  progress->show();
  // Let it paint before the operation takes the thread.
  QCoreApplication::processEvents();
  return progress;
}
