#pragma once

#include <QList>
#include <QListWidget>
#include <QWidget>

class QLabel;
class QPushButton;
class TKORAttribute;
class TKOREntity;
class TKORRelationship;

// A list box that tells when it scrolled, so that lines drawn beside it follow
// its rows. Drags of the private type of linked attributes may end on it when
// the owner allows them.
class TScrollListBox : public QListWidget {
  Q_OBJECT

public:
  explicit TScrollListBox(QWidget* parent = nullptr);

  // The MIME type of a row dragged from the parent list.
  static const char* const DragType;

  // The parent list starts a drag as the mouse moves with the left button
  // held; the child list takes drops.
  bool startsLinkDrags = false;
  bool acceptsLinkDrops = false;
  // The row under the point (viewport coordinates); -1 when none.
  int RowAt(const QPoint& position) const;

Q_SIGNALS:
  void Scrolled();
  // Something the panel repaints for: a key, a click, a release.
  void Touched();
  // A dragged row hovers over a row (it is selected) or was dropped on it.
  void LinkDragOver(int row);
  void LinkDropped(int row);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// The pairing of a relationship's parent key columns with the child's foreign
// key columns, edited on two working lists (parent column i is linked to
// child column i). The parent's columns are listed at the left, the child's at
// the right, with a line for every link; the button between them connects the
// two selected columns, or disconnects them when they are linked to each
// other. The relationship's pairs change only in ApplyPairs.
class TKORLinkedAttributesPanel : public QWidget {
  Q_OBJECT

public:
  enum class LinkState { Unlinked = 0, Linked = 1, Free = 2 };

  TKORLinkedAttributesPanel(TKORRelationship& relationship, QWidget* parent = nullptr);

  // Fills the lists and the working lists from the relationship. A pair whose
  // parent or child column no longer exists is left out, and so dropped on
  // ApplyPairs.
  void Initialize();
  // The state of the two selected rows: Linked when they are linked to each
  // other, Free when neither is linked, Unlinked otherwise (also without a
  // selection in either list).
  LinkState GetLinkState() const;
  // Connect or Disconnect, as the button shows; nothing while Unlinked.
  void LinkButtonClick();
  // True when the working lists differ from the relationship's pairs.
  bool PairsChanged() const;
  // Replaces the relationship's pairs by the working pairs, in their order,
  // when they differ. A pair that stays keeps what it knew of its column (that
  // the relationship made it); no column is added or deleted here.
  void ApplyPairs();

  QList<TKORAttribute*>& ParentAttributes() { return m_parents; }
  QList<TKORAttribute*>& ChildAttributes() { return m_children; }
  TScrollListBox* ParentList() const { return m_parentList; }
  TScrollListBox* ChildList() const { return m_childList; }
  QPushButton* LinkButton() const { return m_button; }
  // A row dragged from the parent list and dropped on a child row: the child
  // row is selected, takes the focus, and the link button is clicked.
  void DropOnChildRow(int row);
  // The y of a row's centre in panel coordinates, as the link lines use it.
  int RowCentre(const QListWidget* list, int row) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  TKORAttribute* SelectedAttribute(const QListWidget* list, const TKOREntity* entity) const;
  void UpdateButton();
  void PlaceControls();

  TKORRelationship& m_relationship;
  QList<TKORAttribute*> m_parents;
  QList<TKORAttribute*> m_children;
  QLabel* m_parentLabel;
  QLabel* m_childLabel;
  TScrollListBox* m_parentList;
  TScrollListBox* m_childList;
  QPushButton* m_button;
};
