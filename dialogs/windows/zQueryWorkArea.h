#pragma once

#include <QGraphicsView>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

class QGraphicsLineItem;
class QGraphicsScene;
class TQueryTableItem;

// The work area of the query builder: a box for each table with its fields,
// which the user moves by its title, and a line for each join between two
// fields. It draws what its owner tells it and reports what the user does;
// the query itself is the owner's.
//
// Gestures: a click on a field reports FieldClicked; a drag from a field to a
// field of a table reports JoinDragged; Delete reports the selected tables and
// joins; dropping names from the table list (SetTableList) reports each with
// the place it was dropped. Positions are in work-area units (scene
// coordinates), which the view converts once at its edge.
class TQueryWorkArea : public QGraphicsView {
  Q_OBJECT

public:
  explicit TQueryWorkArea(QWidget* parent = nullptr);
  ~TQueryWorkArea() override;

  // Only drags that start in this list are taken.
  void SetTableList(QWidget* list) { m_tableList = list; }

  void AddTable(int key, const QString& caption, const QStringList& fields, const QPointF& position);
  void RemoveTable(int key);
  // Marks a field as one of the query's fields (a tick in its box).
  void SetFieldChecked(int key, int row, bool checked);
  bool IsFieldChecked(int key, int row) const;
  void AddJoinLine(int joinKey, int leftKey, int leftRow, int rightKey, int rightRow);
  void RemoveJoinLine(int joinKey);
  int JoinLineCount() const { return static_cast<int>(m_joins.size()); }

  // Where a table added without a place goes: right of every box.
  QPointF NextTablePosition() const;
  // The centre of a field's line of a table's box in viewport pixels, where a
  // user clicks it; the box's title for row -1.
  QPoint FieldPoint(int key, int row) const;

Q_SIGNALS:
  void FieldClicked(int key, int row);
  void JoinDragged(int fromKey, int fromRow, int toKey, int toRow);
  void DeleteRequested(const QList<int>& tableKeys, const QList<int>& joinKeys);
  void TablesDropped(const QStringList& names, const QPointF& position);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  struct TJoinLine {
    QGraphicsLineItem* line = nullptr;
    int leftKey = 0, leftRow = 0, rightKey = 0, rightRow = 0;
  };
  // The box and field under a viewport point; row -1 for the title.
  TQueryTableItem* TableAt(const QPoint& point, int* row) const;
  void UpdateJoinLines(int key);
  void PlaceJoinLine(TJoinLine& join);
  QStringList DroppedNames(const QDropEvent* event) const;
  void AnswerDrag(QDropEvent* event) const;

  QGraphicsScene* m_scene;
  QHash<int, TQueryTableItem*> m_tables;
  QHash<int, TJoinLine> m_joins;
  QPointer<QWidget> m_tableList;
  // The field a press started on, while the button is down.
  TQueryTableItem* m_pressTable = nullptr;
  int m_pressRow = -1;
  QGraphicsLineItem* m_rubberLine = nullptr;
};
