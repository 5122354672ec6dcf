#include "frmSimple.h"

#include "zGraphics.h"
#include "zGuarded.h"
#include "zRegistry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Forms", text); }

constexpr int kButtonPanelHeight = 41;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 5;
constexpr int kButtonPanelRightMargin = 8;

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  SetDialogButtonSize(button);
  return button;
}

// True when the window's title bar would be on some screen, so the user can
// reach it (a stored place may belong to a monitor that is gone).
bool TitleOnScreen(QPoint topLeft, int width) {
  const QRect title(topLeft, QSize(std::max(width, 1), 30));
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(title)) return true;
  return false;
}

}  // namespace

TFormSimple::TFormSimple(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FormSimple"));
  resize(429, 356);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  m_clientPanel = new QWidget(this);
  m_clientPanel->setObjectName(QStringLiteral("Panel1"));
  m_clientPanel->setContentsMargins(4, 4, 4, 4);
  outer->addWidget(m_clientPanel, 1);

  m_buttonPanel = new QWidget(this);
  m_buttonPanel->setObjectName(QStringLiteral("pButtons"));
  m_buttonPanel->setFixedHeight(kButtonPanelHeight);
  m_buttonLayout = new QHBoxLayout(m_buttonPanel);
  // Buttons sit 2 pixels above the panel's middle.
  const int top = kButtonPanelHeight / 2 - kButtonHeight / 2 - 2;
  m_buttonLayout->setContentsMargins(kButtonPanelRightMargin, top, kButtonPanelRightMargin,
                                     kButtonPanelHeight - top - kButtonHeight);
  m_buttonLayout->setSpacing(kButtonGap);
  outer->addWidget(m_buttonPanel);

  m_helpButton = MakeButton(QStringLiteral("bHelp"), Tr("Help"), m_buttonPanel);
  m_cancelButton = MakeButton(QStringLiteral("bCancel"), Tr("Cancel"), m_buttonPanel);
  m_okButton = MakeButton(QStringLiteral("bOK"), Tr("OK"), m_buttonPanel);
  m_okButton->setDefault(true);
  connect(m_okButton, &QPushButton::clicked, this, Guarded(this, [this] { accept(); }));
  connect(m_cancelButton, &QPushButton::clicked, this, Guarded(this, [this] { reject(); }));
  PlaceButtons();
}

TFormSimple::~TFormSimple() {
  if (isVisible()) SavePlacement();
}

void TFormSimple::SetSizeable(bool sizeable) {
  m_sizeable = sizeable;
  if (!sizeable) {
    setFixedSize(size().expandedTo(minimumSizeHint()));
  } else {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void TFormSimple::SetDesignSize(QSize size) {
  m_designSize = size;
  resize(this->size().expandedTo(size));
}

void TFormSimple::PlaceButtons() {
  for (QPushButton* button : {m_okButton, m_cancelButton, m_helpButton}) m_buttonLayout->removeWidget(button);
  for (int i = m_buttonLayout->count() - 1; i >= 0; --i)
    if (m_buttonLayout->itemAt(i)->spacerItem() != nullptr) delete m_buttonLayout->takeAt(i);
  m_buttonLayout->addStretch(1);
  // A hidden button takes no room in the row, so the next one moves right.
  // Each is as wide as its caption, which a dialog may have changed.
  for (QPushButton* button : {m_okButton, m_cancelButton, m_helpButton}) {
    SetDialogButtonSize(button);
    m_buttonLayout->addWidget(button);
  }
  m_buttonLayout->activate();
}

void TFormSimple::AddButtonPanelWidget(QWidget* widget) { m_buttonLayout->insertWidget(m_leftWidgets++, widget); }

QString TFormSimple::PlacementKey() const {
  return m_registryKey % QLatin1String("\\Forms\\") % objectName();
}

void TFormSimple::RestorePlacement() {
  if (m_registryKey.isEmpty() || windowState() != Qt::WindowNoState) return;
  QWidget* mainForm = MainForm();
  if (mainForm == nullptr) return;
  try {
    const TKORRegistryKey key(PlacementKey());
    const int left = key.ReadInteger(QStringLiteral("Left"), 0);
    const int top = key.ReadInteger(QStringLiteral("Top"), 0);
    if (m_sizeable) {
      const int width = key.ReadInteger(QStringLiteral("Width"), this->width());
      const int height = key.ReadInteger(QStringLiteral("Height"), this->height());
      if (width > 0 && height > 0) resize(width, height);
    }
    if ((left == 0 && top == 0) || !TitleOnScreen(QPoint(left, top), width()))
      CenterWindowOn(this, mainForm);
    else
      move(left, top);
  } catch (...) {
    // The dialog opens where it would anyway.
  }
}

void TFormSimple::SavePlacement() {
  if (m_registryKey.isEmpty() || windowState() != Qt::WindowNoState) return;
  try {
    TKORRegistryKey key(PlacementKey());
    key.WriteInteger(QStringLiteral("Left"), x());
    key.WriteInteger(QStringLiteral("Top"), y());
    if (m_sizeable) {
      key.WriteInteger(QStringLiteral("Width"), width());
      key.WriteInteger(QStringLiteral("Height"), height());
    }
    key.Flush();
  } catch (...) {
    // Losing a dialog's place is not worth an error box.
  }
}

void TFormSimple::done(int result) {
  if (isVisible()) SavePlacement();
  QDialog::done(result);
}

void TFormSimple::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    RestorePlacement();
    PlaceButtons();
    // Every tab of a page control in sight, none behind scroll arrows.
    for (QTabWidget* pages : findChildren<QTabWidget*>()) pages->setUsesScrollButtons(false);
    // The design size, or the size the user gave it, is a minimum: the
    // layouts may need more for their texts in the font in use.
    const QSize least = minimumSizeHint().expandedTo(m_designSize);
    if (!m_sizeable) {
      setFixedSize(size().expandedTo(least));
    } else {
      if (m_designSize.isValid()) setMinimumSize(least);
      resize(size().expandedTo(least));
    }
  }
  QDialog::showEvent(event);
}
