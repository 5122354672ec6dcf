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

  m_label = new QLabel(Tr("Generation database. Please wait."), this);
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
}

QString TFormProgress::Text() const { return m_label->text(); }

void TFormProgress::SetText(const QString& text) {
  m_label->setText(text);
  if (isVisible()) {
    AdjustWidth();
    m_label->repaint();
  }
}

void TFormProgress::SetCount(int done, int total) {
  m_bar->setVisible(total > 0);
  if (total <= 0) return;
  m_bar->setRange(0, total);
  m_bar->setValue(std::clamp(done, 0, total));
  if (isVisible()) AdjustWidth();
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
