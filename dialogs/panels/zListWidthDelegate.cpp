#include "zListWidthDelegate.h"

#include <QAbstractItemView>
#include <QListView>

TListWidthDelegate::TListWidthDelegate(QAbstractItemView* view) : QStyledItemDelegate(view) {
  view->setItemDelegate(this);
  if (auto* list = qobject_cast<QListView*>(view)) list->setUniformItemSizes(true);
}

void TListWidthDelegate::SetTextWidth(int width) {
  if (width == m_textWidth) return;
  m_textWidth = width;
  // The view drops its cached row size with the next layout.
  Q_EMIT sizeHintChanged(QModelIndex());
}

QSize TListWidthDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize hint = QStyledItemDelegate::sizeHint(option, index);
  // The row measured is any row: swap its own text width for the widest one,
  // keeping the margins, check box and icon the style adds around the text.
  const int own = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
  hint.setWidth(qMax(hint.width(), hint.width() - own + m_textWidth));
  return hint;
}
