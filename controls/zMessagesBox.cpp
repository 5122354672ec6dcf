#include "zMessagesBox.h"

#include <QPainter>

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
  painter->drawText(QRect(row.left() + 25, row.top() + 1, std::max(0, row.width() - 25), row.height() - 1),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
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
  return {25 + option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4, RowHeight};
}

TKORMessagesBox::TKORMessagesBox(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("ListBox"));
  setItemDelegate(new TKORMessageDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}
