#include "zMessagesBox.h"

#include <QPainter>

#include <algorithm>

namespace {

// A row is measured by its first characters only: a message of a megabyte
// would otherwise be laid out whole on every paint. Longer rows are cut there.
constexpr qsizetype kMaxShownChars = 4096;

// The part of a row's text that can be seen when its text starts at `textLeft`
// in a viewport `visibleRight` pixels wide: no character is narrower than
// half a pixel, the widest of marks aside.
QString VisibleText(const QString& text, int textLeft, int visibleRight) {
  const qsizetype room = std::max(0, visibleRight - textLeft);
  return text.left(std::min<qsizetype>(kMaxShownChars, 2 * room + 16));
}

}  // namespace

void TKORMessageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const QRect row = option.rect;
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QColor base = option.palette.color(QPalette::Base);
  const QColor highlight = option.palette.color(QPalette::Highlight);
  painter->save();
  painter->fillRect(row, selected ? highlight : base);
  painter->setFont(option.font);
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const int textLeft = row.left() + 25;
  const int visibleRight = option.widget ? std::min(row.right(), option.widget->width()) : row.right();
  painter->drawText(QRect(textLeft, row.top() + 1, std::max(0, row.width() - 25), row.height() - 1),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    VisibleText(index.data(Qt::DisplayRole).toString(), textLeft, visibleRight));
  if (selected && index.row() >= 0) {
    painter->fillRect(QRect(row.left(), row.top(), 24, row.height()), base);
    const int top = row.top();
    const int bottom = row.top() + row.height();  // exclusive
    for (int i = 0; top + 1 + i < bottom - 1 - i; ++i)
      painter->fillRect(QRect(row.left() + 3 + i, top + 1 + i, 1, (bottom - 1 - i) - (top + 1 + i)), highlight);
  }
  painter->restore();
}

QSize TKORMessageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString().left(kMaxShownChars);
  return {25 + option.fontMetrics.horizontalAdvance(text) + 4, RowHeight};
}

TKORMessagesBox::TKORMessagesBox(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("ListBox"));
  setItemDelegate(new TKORMessageDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}
