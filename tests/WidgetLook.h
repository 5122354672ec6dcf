#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>
#include <QTabBar>
#include <QWindow>
#include <QWidget>

// What a user sees of a window, checked by measuring rather than by assuming a
// font: every visible caption fits its control, every visible control lies
// inside its parent, visible neighbouring controls do not cover one another,
// and the picture is not blank. The screenshot tests check their windows with
// it, and save the pictures for a reviewer when QUINTOR_SCREENSHOT_DIR names a
// folder.
namespace WidgetLook {

// The caption as drawn: "&&" is an ampersand, a single "&" marks the mnemonic.
inline QString DrawnCaption(const QString& text) {
  QString result;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    result += text[i];
  }
  return result;
}

inline QString Describe(const QWidget* widget) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
  QString name = QString::fromLatin1(widget->metaObject()->className());
  if (!widget->objectName().isEmpty()) name += u' ' + widget->objectName();
  if (!text.isEmpty()) name += QStringLiteral(" \"%1\"").arg(text);
  return name;
}

// Controls a user reads or presses; the inner parts of Qt's compound widgets
// (a spin box's edit, a scroll area's bars, a tab bar's scroll buttons) are
// not among them.
inline bool IsControl(const QWidget* widget) {
  return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
         qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QProgressBar*>(widget) ||
         qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget);
}

inline bool InsideCompound(const QWidget* widget, const QWidget* window) {
  for (const QWidget* parent = widget->parentWidget(); parent != nullptr && parent != window;
       parent = parent->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent) ||
        qobject_cast<const QComboBox*>(parent) || qobject_cast<const QTabBar*>(parent))
      return true;
  }
  return false;
}

// The width a caption needs, or 0 where the control wraps or scrolls its text.
inline int NeededWidth(const QWidget* widget) {
  const QFontMetrics metrics = widget->fontMetrics();
  if (auto* label = qobject_cast<const QLabel*>(widget)) {
    if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text())) return 0;
    const QString caption = label->textFormat() == Qt::PlainText ? label->text() : DrawnCaption(label->text());
    return metrics.boundingRect(QRect(), Qt::TextExpandTabs, caption).width() + 2 * label->margin() +
           label->contentsMargins().left() + label->contentsMargins().right();
  }
  if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
    return static_cast<const QAbstractButton*>(widget)->sizeHint().width();
  if (auto* button = qobject_cast<const QPushButton*>(widget)) {
    if (button->text().isEmpty()) return 0;
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return metrics.horizontalAdvance(DrawnCaption(button->text())) + icon + 4;
  }
  return 0;
}

inline QStringList Problems(QWidget* window) {
  QStringList problems;
  QList<QWidget*> controls;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->isWindow() || !widget->isVisibleTo(window) || !IsControl(widget) || InsideCompound(widget, window))
      continue;
    controls.append(widget);
    if (!widget->parentWidget()->rect().contains(widget->geometry()))
      problems << Describe(widget) + QStringLiteral(" lies outside its parent");
    if (const int needed = NeededWidth(widget); needed > widget->width())
      problems << Describe(widget) + QStringLiteral(" cuts its caption (%1 of %2 pixels)").arg(widget->width()).arg(needed);
  }
  for (qsizetype i = 0; i < controls.size(); ++i) {
    for (qsizetype j = i + 1; j < controls.size(); ++j) {
      if (controls[i]->parentWidget() == controls[j]->parentWidget() &&
          controls[i]->geometry().intersects(controls[j]->geometry()))
        problems << Describe(controls[i]) + QStringLiteral(" and ") + Describe(controls[j]) +
                        QStringLiteral(" cover one another");
    }
  }
  return problems;
}

// More than one colour: something was drawn.
inline bool ShowsSomething(const QImage& image) {
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != first) return true;
  return false;
}

// Saves the picture when the reviewer asked for pictures (tests/screenshots.sh).
inline bool SaveForReviewer(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("QUINTOR_SCREENSHOT_DIR");
  if (folder.isEmpty()) return true;
  return QDir().mkpath(folder) && image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The window checked and its picture: the picture must show something and is
// saved for a reviewer where asked.
inline QStringList Look(QWidget* window, const QString& name) {
  // On screen and laid out: the layouts' requests wait in the event queue.
  const QDeadlineTimer deadline(30000);
  while (!(window->windowHandle() && window->windowHandle()->isExposed()) && !deadline.hasExpired()) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  if (!(window->windowHandle() && window->windowHandle()->isExposed()))
    return {name + QStringLiteral(": the window is not on screen")};
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  QStringList problems = Problems(window);
  const QImage picture = window->grab().toImage();
  if (!ShowsSomething(picture)) problems << name + QStringLiteral(": the picture is blank");
  if (!SaveForReviewer(picture, name)) problems << name + QStringLiteral(": the picture cannot be saved");
  return problems;
}

}  // namespace WidgetLook
