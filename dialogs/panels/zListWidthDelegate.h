#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Lets a list of thousands of rows lay out at the cost of one row: the view
// takes every row's size from its first row (uniform item sizes), and the width
// from the widest text, which the owner measures once after the items change
// (SetTextWidth). The horizontal scroll bar therefore still reaches the end of
// the longest text, and no text is cut short.
class TListWidthDelegate : public QStyledItemDelegate {
public:
  // Installs itself as the view's delegate (a child of the view) and turns
  // uniform item sizes on.
  explicit TListWidthDelegate(QAbstractItemView* view);

  int TextWidth() const { return m_textWidth; }
  // The widest text in pixels of the view's font; the view lays out again
  // when it changes.
  void SetTextWidth(int width);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  int m_textWidth = 0;
};
