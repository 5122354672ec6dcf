/*
 * Shows the tables of a query as movable boxes in a graphics scene, with joins as lines between
 * their field rows. The owner adds and removes boxes and lines through methods that use integer
 * keys. A click on a field, a drag from one field to another, the Delete key and a drop of table
 * names only emit signals; boxes, ticks and join lines change when the owner calls back. A press
 * on a field creates a rubber line that lasts until the release and marks the gesture as running.
 * A moved box calls its onMoved, which places its join lines again.
 */
#include "zQueryWorkArea.h"

#include "zGuarded.h"

#include <QDropEvent>
#include <QFontMetrics>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <functional>

namespace {

constexpr qreal kPadding = 4;
// The strokes of the tick in paint are fixed offsets of up to 8 pixels, so they are laid out for
// this size.
constexpr qreal kTickSize = 10;
constexpr qreal kTableGap = 30;
// The data slot in which a join line carries its key. The Delete key recognises a join line by
// this slot being set.
constexpr int kJoinKeyData = 0;

}  // namespace

// One table's box: its caption on a title strip, then one line per field
// with a tick when the field is in the query. Moved by the user; reports each
// move so the join lines follow.
class TQueryTableItem : public QGraphicsRectItem {
public:
  TQueryTableItem(int key, const QString& caption, const QStringList& fields, const QFont& font)
      : m_key(key), m_caption(caption), m_fields(fields), m_font(font), m_checked(fields.size(), false) {
    const QFontMetrics metrics(font);
    m_rowHeight = metrics.height() + 4;
    qreal width = metrics.horizontalAdvance(caption) + 2 * kPadding;
    // A field line needs 3 * 4 + 10 = 22 pixels besides its name: a margin before the tick, one
    // after it and one after the name. The layout in paint relies on the same sum.
    for (const QString& field : fields)
      width = std::max<qreal>(width, metrics.horizontalAdvance(field) + 3 * kPadding + kTickSize);
    // The extra row is the title: three fields at a row height of 20 make a box 80 high.
    setRect(0, 0, std::max<qreal>(width, 100), m_rowHeight * (fields.size() + 1));
    // Without ItemSendsGeometryChanges, itemChange would not hear of new positions, and neither
    // the edge limit nor the join lines would work.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setBrush(Qt::white);
  }

  int Key() const { return m_key; }
  int RowCount() const { return static_cast<int>(m_fields.size()); }
  void SetChecked(int row, bool checked) {
    // A row out of range is ignored here, and IsChecked answers false for it.
    if (row < 0 || row >= m_checked.size()) return;
    m_checked[row] = checked;
    update();
  }
  bool IsChecked(int row) const { return row >= 0 && row < m_checked.size() && m_checked[row]; }

  // The field line at a point in item coordinates: -1 for the title, -2 outside.
  int RowAt(const QPointF& point) const {
    if (!rect().contains(point)) return -2;
    const int line = static_cast<int>(point.y() / m_rowHeight);
    return line == 0 ? -1 : std::min(line - 1, RowCount() - 1);
  }
  // The 1.5 skips the title and half of the row itself: at a row height of 20, row 0 has its
  // centre at y = 30.
  QPointF RowCentre(int row) const { return QPointF(rect().width() / 2, m_rowHeight * (row + 1.5)); }
  // Where a join line meets the box: the side facing the other end.
  QPointF Anchor(int row, qreal towardsX) const {
    const QPointF centre = mapToScene(RowCentre(row));
    return QPointF(towardsX >= centre.x() ? sceneBoundingRect().right() : sceneBoundingRect().left(), centre.y());
  }

  // Called after each change of position. AddTable sets it and the view's destructor clears it.
  std::function<void()> onMoved;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
    const QRectF box = rect();
    painter->setFont(m_font);
    painter->setPen(QPen(isSelected() ? Qt::blue : Qt::black, isSelected() ? 2 : 1));
    painter->setBrush(Qt::white);
    painter->drawRect(box);
    const QRectF title(box.left(), box.top(), box.width(), m_rowHeight);
    // The fill starts one pixel in, so that it does not cover the frame at the left and top.
    painter->fillRect(title.adjusted(1, 1, 0, 0), option->palette.color(QPalette::Button));
    QFont bold = m_font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->drawText(title.adjusted(kPadding, 0, -kPadding, 0), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
    painter->setFont(m_font);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    for (int row = 0; row < RowCount(); ++row) {
      const qreal top = m_rowHeight * (row + 1);
      const QRectF tick(kPadding, top + (m_rowHeight - kTickSize) / 2, kTickSize, kTickSize);
      painter->drawRect(tick);
      if (m_checked[row]) {
        painter->drawLine(tick.topLeft() + QPointF(2, 5), tick.topLeft() + QPointF(4, 8));
        painter->drawLine(tick.topLeft() + QPointF(4, 8), tick.topLeft() + QPointF(8, 2));
      }
      painter->drawText(QRectF(2 * kPadding + kTickSize, top, box.width() - 3 * kPadding - kTickSize, m_rowHeight),
                        Qt::AlignVCenter | Qt::AlignLeft, m_fields[row]);
    }
  }

protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
    if (change == ItemPositionChange) {
      // A box dragged past the top or left edge could not be reached again.
      QPointF position = value.toPointF();
      // The value returned here replaces the proposed position, so (-15, 40) becomes (0, 40). This
      // holds for positions set by code as well as for drags.
      position.setX(std::max<qreal>(position.x(), 0));
      position.setY(std::max<qreal>(position.y(), 0));
      return position;
    }
    // Reported only once the position is in force, because the join lines are computed from where
    // the box is now.
    if (change == ItemPositionHasChanged && onMoved) onMoved();
    return QGraphicsRectItem::itemChange(change, value);
  }

private:
  int m_key;
  QString m_caption;
  QStringList m_fields;
  QFont m_font;
  QList<bool> m_checked;
  qreal m_rowHeight = 0;
};

TQueryWorkArea::TQueryWorkArea(QWidget* parent) : QGraphicsView(parent), m_scene(new QGraphicsScene(this)) {
  setScene(m_scene);
  // A view centres a scene smaller than itself by default, and the boxes would then shift whenever
  // the scene grew.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setRenderHint(QPainter::Antialiasing);
  setBackgroundBrush(palette().color(QPalette::Base));
}

// The callbacks use this object's containers, which are destroyed before the base class frees the
// scene as a child object.
TQueryWorkArea::~TQueryWorkArea() {
  // The scene goes with the view; its boxes must not report moves on the way.
  for (TQueryTableItem* table : std::as_const(m_tables)) table->onMoved = nullptr;
}

void TQueryWorkArea::AddTable(int key, const QString& caption, const QStringList& fields, const QPointF& position) {
  auto* table = new TQueryTableItem(key, caption, fields, font());
  m_scene->addItem(table);
  table->setPos(position);
  // Set after setPos, so the first placement reports nothing. It captures the key, which must not
  // be in use already: the insertion below would replace the entry of the earlier box.
  table->onMoved = [this, key] { UpdateJoinLines(key); };
  m_tables.insert(key, table);
}

void TQueryWorkArea::RemoveTable(int key) {
  TQueryTableItem* table = m_tables.take(key);
  if (!table) return;
  // The box may go while the mouse button is still down. The release then finds no pressed box and
  // only clears the rubber line.
  if (m_pressTable == table) m_pressTable = nullptr;
  // Joins at either end of the table go first, since a line without its box could no longer be
  // placed.
  for (auto join = m_joins.begin(); join != m_joins.end();) {
    if (join->leftKey == key || join->rightKey == key) {
      delete join->line;
      join = m_joins.erase(join);
    } else {
      ++join;
    }
  }
  delete table;
}

void TQueryWorkArea::SetFieldChecked(int key, int row, bool checked) {
  if (TQueryTableItem* table = m_tables.value(key)) table->SetChecked(row, checked);
}

bool TQueryWorkArea::IsFieldChecked(int key, int row) const {
  const TQueryTableItem* table = m_tables.value(key);
  return table && table->IsChecked(row);
}

void TQueryWorkArea::AddJoinLine(int joinKey, int leftKey, int leftRow, int rightKey, int rightRow) {
  // A join with an unknown table is dropped silently, so both boxes have to be added before it.
  if (!m_tables.contains(leftKey) || !m_tables.contains(rightKey)) return;
  TJoinLine join{new QGraphicsLineItem, leftKey, leftRow, rightKey, rightRow};
  join.line->setPen(QPen(Qt::darkBlue, 2));
  join.line->setFlag(QGraphicsItem::ItemIsSelectable);
  // Below the boxes, so that where a line runs behind a box the box gets the click.
  join.line->setZValue(-1);
  join.line->setData(kJoinKeyData, joinKey);
  m_scene->addItem(join.line);
  PlaceJoinLine(join);
  m_joins.insert(joinKey, join);
}

void TQueryWorkArea::RemoveJoinLine(int joinKey) {
  const auto found = m_joins.constFind(joinKey);
  if (found == m_joins.cend()) return;
  // The line item is freed while the entry is still there; after the erase the iterator could not
  // be used.
  delete found->line;
  m_joins.erase(found);
}

QPointF TQueryWorkArea::NextTablePosition() const {
  qreal right = 0;
  for (const TQueryTableItem* table : m_tables) right = std::max(right, table->sceneBoundingRect().right());
  // The first box goes to (15, 15). Later ones keep that height and start 30 to the right of the
  // rightmost edge: an edge at 240 gives x = 270.
  return QPointF(m_tables.isEmpty() ? kTableGap / 2 : right + kTableGap, kTableGap / 2);
}

QPoint TQueryWorkArea::FieldPoint(int key, int row) const {
  const TQueryTableItem* table = m_tables.value(key);
  if (!table) return QPoint(-1, -1);
  // The result is in viewport coordinates, the same that TableAt takes.
  return mapFromScene(table->mapToScene(table->RowCentre(row)));
}

TQueryTableItem* TQueryWorkArea::TableAt(const QPoint& point, int* row) const {
  // The items come topmost first, so of overlapping boxes the visible one is found; join lines are
  // passed over. The row is written only when a box is found, hence the callers start it at -2.
  for (QGraphicsItem* item : items(point)) {
    if (auto* table = dynamic_cast<TQueryTableItem*>(item)) {
      *row = table->RowAt(table->mapFromScene(mapToScene(point)));
      return *row == -2 ? nullptr : table;
    }
  }
  return nullptr;
}

void TQueryWorkArea::PlaceJoinLine(TJoinLine& join) {
  const TQueryTableItem* left = m_tables.value(join.leftKey);
  const TQueryTableItem* right = m_tables.value(join.rightKey);
  if (!left || !right) return;
  // Each end faces the other box's centre: with centres at 100 and 300 the line leaves the left
  // box on its right side and enters the other on its left.
  const qreal leftX = left->sceneBoundingRect().center().x();
  const qreal rightX = right->sceneBoundingRect().center().x();
  // A join within one box runs out of its right side and back.
  const QPointF from = left->Anchor(join.leftRow, left == right ? leftX + 1 : rightX);
  const QPointF to = right->Anchor(join.rightRow, left == right ? rightX + 1 : leftX);
  join.line->setLine(QLineF(from, to));
}

void TQueryWorkArea::UpdateJoinLines(int key) {
  for (TJoinLine& join : m_joins)
    if (join.leftKey == key || join.rightKey == key) PlaceJoinLine(join);
}

void TQueryWorkArea::mousePressEvent(QMouseEvent* event) {
  int row = -2;
  TQueryTableItem* table = event->button() == Qt::LeftButton ? TableAt(event->position().toPoint(), &row) : nullptr;
  if (!table || row < 0) {
    // Titles, join lines, empty space and other buttons keep the standard behaviour, which selects
    // and moves items.
    QGraphicsView::mousePressEvent(event);
    return;
  }
  // A press on a field starts a join or a click; only the title moves the box.
  m_pressTable = table;
  m_pressRow = row;
  const QPointF start = table->mapToScene(table->RowCentre(row));
  // Starts with no length at the field's centre. That it exists tells the move and release
  // handlers that a field press is under way.
  m_rubberLine = m_scene->addLine(QLineF(start, start), QPen(Qt::gray, 1, Qt::DashLine));
  event->accept();
}

// Two quick clicks on two fields are two clicks, not a double-click.
void TQueryWorkArea::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends the second press of a quick pair as a double-click event. Unless it is treated as a
  // press, the release finds no rubber line and the second click is lost.
  int row = -2;
  if (event->button() == Qt::LeftButton && TableAt(event->position().toPoint(), &row) && row >= 0)
    mousePressEvent(event);
  else
    QGraphicsView::mouseDoubleClickEvent(event);
}

void TQueryWorkArea::mouseMoveEvent(QMouseEvent* event) {
  if (!m_rubberLine) {
    QGraphicsView::mouseMoveEvent(event);
    return;
  }
  // line() returns a copy, so the changed line has to be set again; only the end under the pointer
  // moves.
  QLineF line = m_rubberLine->line();
  line.setP2(mapToScene(event->position().toPoint()));
  m_rubberLine->setLine(line);
}

void TQueryWorkArea::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_rubberLine) {
    QGraphicsView::mouseReleaseEvent(event);
    return;
  }
  delete m_rubberLine;
  m_rubberLine = nullptr;
  // The gesture's state is copied and cleared before any signal, because a handler may remove the
  // box or run an event loop of its own.
  TQueryTableItem* from = m_pressTable;
  const int fromRow = m_pressRow;
  m_pressTable = nullptr;
  if (!from) return;
  int row = -2;
  TQueryTableItem* to = TableAt(event->position().toPoint(), &row);
  RunGuarded(this, [&] {
    // A release on the pressed field is a click, one on any other field a join, even within the
    // same box. From row 2 of table 1 to row 0 of table 3 gives JoinDragged(1, 2, 3, 0). A title
    // or empty space gives nothing.
    if (to == from && row == fromRow)
      Q_EMIT FieldClicked(from->Key(), fromRow);
    else if (to && row >= 0)
      Q_EMIT JoinDragged(from->Key(), fromRow, to->Key(), row);
  });
}

void TQueryWorkArea::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Delete) {
    QGraphicsView::keyPressEvent(event);
    return;
  }
  // The keys are collected first and sent in one signal, since a handler that deletes items would
  // leave the pointers of the selection dangling.
  QList<int> tableKeys, joinKeys;
  for (QGraphicsItem* item : m_scene->selectedItems()) {
    if (const auto* table = dynamic_cast<TQueryTableItem*>(item))
      tableKeys.append(table->Key());
    else if (item->data(kJoinKeyData).isValid())
      joinKeys.append(item->data(kJoinKeyData).toInt());
  }
  if (!tableKeys.isEmpty() || !joinKeys.isEmpty()) RunGuarded(this, [&] { Q_EMIT DeleteRequested(tableKeys, joinKeys); });
}

QStringList TQueryWorkArea::DroppedNames(const QDropEvent* event) const {
  const auto* list = qobject_cast<const QListWidget*>(m_tableList.data());
  // The source is null for a drag from another program. An empty answer is how the drag handlers
  // know to refuse.
  if (!list || event->source() != list) return {};
  QStringList names;
  // In list order, not in the order the items were picked.
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected()) names.append(list->item(row)->text());
  return names;
}

// Drags from elsewhere are refused, so nothing but the model's tables lands here.
void TQueryWorkArea::AnswerDrag(QDropEvent* event) const {
  if (DroppedNames(event).isEmpty())
    event->ignore();
  else
    event->acceptProposedAction();
}

// The base class is not called in the drag handlers, as it would pass the drag on to the items of
// the scene instead of deciding here.
void TQueryWorkArea::dragEnterEvent(QDragEnterEvent* event) { AnswerDrag(event); }

void TQueryWorkArea::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(event); }

void TQueryWorkArea::dropEvent(QDropEvent* event) {
  // The names are read from the list's selection again at the drop; nothing is kept from the
  // earlier drag events.
  const QStringList names = DroppedNames(event);
  if (names.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // Scene coordinates, so a handler can give the position to AddTable as it is.
  const QPointF position = mapToScene(event->position().toPoint());
  RunGuarded(this, [&] { Q_EMIT TablesDropped(names, position); });
}
