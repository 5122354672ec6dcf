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
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// What a user sees of a window, checked by measuring rather than by assuming a
// font: every visible caption fits its control (labels, buttons, check boxes,
// radio buttons, tabs and grid headers, in width and height), edits and lists
// are tall enough for a line of their font, every visible control lies inside
// its parent and its window, visible neighbouring controls do not cover one
// another, and the picture is not blank. The screenshot tests check their windows with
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

// Controls a user reads or presses (a label that shows something); the inner parts of Qt's compound widgets
// (a spin box's edit, a scroll area's bars, a tab bar's scroll buttons) are
// not among them.
inline bool IsControl(const QWidget* widget) {
  // A label without text or picture shows nothing.
  if (auto* label = qobject_cast<const QLabel*>(widget)) return !label->text().isEmpty() || !label->pixmap().isNull();
  return qobject_cast<const QAbstractButton*>(widget) ||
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

// The height a control needs for one line of its text (a wrapping label for
// all its lines), or 0 where it scrolls (a grid, a memo) or shows no text.
inline int NeededHeight(const QWidget* widget) {
  const int line = widget->fontMetrics().height();
  if (auto* label = qobject_cast<const QLabel*>(widget)) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return 0;
    // A label that wraps its text needs the height of all its lines.
    return label->wordWrap() ? label->heightForWidth(label->width()) : line;
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text().isEmpty() ? 0 : line;
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
      qobject_cast<const QAbstractSpinBox*>(widget))
    return line + 2;
  return 0;
}

// The tabs of a visible tab bar whose captions are cut or that lie beyond the
// bar's end.
inline void TabProblems(const QTabBar* bar, QStringList& problems) {
  for (int i = 0; i < bar->count(); ++i) {
    if (!bar->isTabVisible(i)) continue;
    const QRect tab = bar->tabRect(i);
    const QString caption = DrawnCaption(bar->tabText(i));
    const int needed = bar->fontMetrics().horizontalAdvance(caption) + 8;
    if (tab.width() < needed)
      problems << QStringLiteral("tab \"%1\" cuts its caption (%2 of %3 pixels)").arg(caption).arg(tab.width()).arg(needed);
    else if (tab.right() >= bar->width())
      problems << QStringLiteral("tab \"%1\" lies beyond the end of its bar").arg(caption);
  }
}

// The sections of a visible horizontal grid header whose captions are cut.
inline void HeaderProblems(const QHeaderView* header, QStringList& problems) {
  const QAbstractItemModel* model = header->model();
  if (!model) return;
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section)) continue;
    const QString caption = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    if (caption.isEmpty()) continue;
    QFont font = header->font();
    const QVariant own = model->headerData(section, Qt::Horizontal, Qt::FontRole);
    if (own.isValid()) font = qvariant_cast<QFont>(own);
    int needed = QFontMetrics(font).horizontalAdvance(caption) + 2 * margin;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
      needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    if (header->sectionSize(section) < needed)
      problems << QStringLiteral("grid header \"%1\" cuts its caption (%2 of %3 pixels)")
                      .arg(caption)
                      .arg(header->sectionSize(section))
                      .arg(needed);
  }
}

// The nearest ancestor (or the window) that cuts off part of the widget.
inline const QWidget* ClippingAncestor(const QWidget* widget, const QWidget* window) {
  const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
    if (!QRect(parent->mapTo(window, QPoint(0, 0)), parent->size()).contains(area)) return parent;
    if (parent == window) break;
  }
  return nullptr;
}

inline QStringList Problems(QWidget* window) {
  QStringList problems;
  QList<QWidget*> controls;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->isWindow() || !widget->isVisibleTo(window)) continue;
    if (auto* bar = qobject_cast<QTabBar*>(widget)) TabProblems(bar, problems);
    if (auto* header = qobject_cast<QHeaderView*>(widget); header && header->orientation() == Qt::Horizontal)
      HeaderProblems(header, problems);
    if (!IsControl(widget) || InsideCompound(widget, window)) continue;
    controls.append(widget);
    if (!widget->parentWidget()->rect().contains(widget->geometry()))
      problems << Describe(widget) + QStringLiteral(" lies outside its parent");
    else if (const QWidget* clip = ClippingAncestor(widget, window))
      problems << Describe(widget) + QStringLiteral(" is cut off by ") + Describe(clip);
    if (const int needed = NeededWidth(widget); needed > widget->width())
      problems << Describe(widget) + QStringLiteral(" cuts its caption (%1 of %2 pixels)").arg(widget->width()).arg(needed);
    if (const int needed = NeededHeight(widget); needed > widget->height())
      problems << Describe(widget) +
                      QStringLiteral(" is lower than its text (%1 of %2 pixels)").arg(widget->height()).arg(needed);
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

// Saves the picture when the reviewer asked for pictures (tests/screenshots.sh);
// a name may hold a sub-folder ("NimbusSans11/FormEntity").
inline bool SaveForReviewer(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("QUINTOR_SCREENSHOT_DIR");
  if (folder.isEmpty()) return true;
  const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
  return QDir().mkpath(QFileInfo(file).absolutePath()) && image.save(file);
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
