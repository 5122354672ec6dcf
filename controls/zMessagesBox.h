#pragma once

#include <QListView>
#include <QStyledItemDelegate>

// Draws a message row: its text at x 25 and, for the selected row, a
// right-pointing triangle in the left margin, with the highlight starting at
// the text.
class TKORMessageDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static constexpr int RowHeight = 16;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list of message rows, all of one height.
class TKORMessagesBox : public QListView {
  Q_OBJECT

public:
  explicit TKORMessagesBox(QWidget* parent = nullptr);
};
