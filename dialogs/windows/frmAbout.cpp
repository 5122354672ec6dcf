/*
 * Builds two small dialogs in code: an about box laid out by nested layouts, and a frameless
 * splash window that paints its own background and closes itself. The about box shows the name and
 * version handed to it and stays until it is dismissed. The splash starts a timer and a clock when
 * constructed; Ready lets it close earlier, but not before its minimum time has passed.
 */
#include "frmAbout.h"

#include "zURLLabel.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A pixelSize of 0 keeps the default font size; QFont accepts only sizes above zero. The label
// belongs to the parent, so callers need not delete it.
QLabel* BoldLabel(const QString& text, QWidget* parent, int pixelSize = 0) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  if (pixelSize > 0) font.setPixelSize(pixelSize);
  label->setFont(font);
  return label;
}
}  // namespace

TFormAbout::TFormAbout(const QString& productName, const QString& versionText, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAbout"));
  setWindowTitle(tr("About"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("IconImage"));
  // Without an application icon the pixmap is null and the label stays blank.
  icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
  m_productName = BoldLabel(productName, this, 19);
  m_productName->setObjectName(QStringLiteral("lProductName"));
  m_version = BoldLabel(tr("Version ") + versionText, this);
  m_version->setObjectName(QStringLiteral("lVersion"));
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  auto* url = new TKORURLLabel(this);
  url->setObjectName(QStringLiteral("URLLabel"));
  url->SetURLType(TURLType::utHttp);
  url->SetURLTypeAdd(false);
  url->SetCaption(QStringLiteral("https://www.korvanta.example/quintor"));

  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* header = new QHBoxLayout;
  auto* names = new QVBoxLayout;
  names->addWidget(m_productName);
  names->addWidget(m_version);
  // The stretch of 1 gives the names all the spare width, which pushes the icon to the right edge.
  header->addLayout(names, 1);
  header->addWidget(icon, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(line);
  layout->addWidget(BoldLabel(QStringLiteral("Korvanta Software"), this));
  layout->addWidget(BoldLabel(tr("Database design for every team"), this));
  layout->addWidget(BoldLabel(QStringLiteral("2001-2026"), this));
  layout->addWidget(url);
  layout->addStretch();
  // Equal stretches on both sides keep the button centred when the dialog is resized.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  layout->addLayout(buttons);
  resize(389, 364);
}

QString TFormAbout::ProductNameText() const { return m_productName->text(); }
// Returns the label's whole text, including the translated "Version " in front of the number.
QString TFormAbout::VersionText() const { return m_version->text(); }

TFormSplash::TFormSplash(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::SplashScreen) {
  setObjectName(QStringLiteral("FormSplash"));
  setFixedSize(402, 272);
  m_version = BoldLabel(tr("Version 4.1"), this, 13);
  m_version->setObjectName(QStringLiteral("lVersion"));
  m_version->setAlignment(Qt::AlignCenter);
  m_version->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  // At its design place, as wide as its text.
  m_version->move(18, 220);
  // No layout manages this label, so it must be sized by hand. The minimum is 78 by 16: a text 60
  // pixels wide gets 78, one of 95 gets 95.
  m_version->resize(std::max(78, m_version->sizeHint().width()), std::max(16, m_version->sizeHint().height()));
  // Closes the splash after three seconds even if Ready is never called.
  auto* timer = new QTimer(this);
  timer->setObjectName(QStringLiteral("Timer"));
  timer->setSingleShot(true);
  timer->setInterval(3000);
  connect(timer, &QTimer::timeout, this, &QDialog::accept);
  timer->start();
  // The minimum time counts from construction, not from the moment the window appears.
  m_shown.start();
}

QString TFormSplash::VersionText() const { return m_version->text(); }

// Closes at once if the minimum time is over, otherwise after the rest of it. The constructor's
// timer keeps running, so whichever fires first closes the splash. With this as context, a pending
// call is dropped if the dialog is destroyed.
void TFormSplash::Ready() {
  const qint64 left = kLeastShown - m_shown.elapsed();
  if (left <= 0)
    accept();
  else
    QTimer::singleShot(static_cast<int>(left), this, &QDialog::accept);
}

void TFormSplash::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // The picture: a dark band with the product's name over it.
  const QRect picture(0, 0, 402, 256);
  QLinearGradient gradient(picture.topLeft(), picture.bottomRight());
  gradient.setColorAt(0, QColor(0x1d, 0x3b, 0x5c));
  gradient.setColorAt(1, QColor(0x3d, 0x7e, 0xaa));
  painter.fillRect(picture, gradient);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(30);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The margins leave y 60 to 136 for the name and 110 to 166 for the line below. The areas
  // overlap, but the texts are centred near 98 and 138 and stay apart.
  painter.drawText(picture.adjusted(18, 60, -18, -120), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quintor"));
  font.setPixelSize(16);
  font.setBold(false);
  painter.setFont(font);
  painter.drawText(picture.adjusted(18, 110, -18, -90), Qt::AlignLeft | Qt::AlignVCenter, tr("for Databases"));
}
