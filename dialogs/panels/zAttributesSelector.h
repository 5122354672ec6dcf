#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class TKORAttribute;
class TKORAttributeIDs;
class TKORTable;
class TListWidthDelegate;

// Two lists side by side, "available" on the left and "chosen" on the right,
// each with a caption above it, and two arrow buttons between them that move
// the selected items across.
//
// The owner fills both lists directly (AvailableList()->addItems(...), or
// items carrying data of its own); neither list sorts, and both allow several
// items to be selected. Items move as they are, with every role of data they
// carry, so an owner that keeps an ID in an item finds it in the other list.
//
// The right arrow (MoveSelectedToChosen) moves every selected item of the
// available list to the end of the chosen list, the last selected first:
// items moved together arrive in reverse order. The left arrow
// (MoveSelectedToAvailable) does the same the other way. After a move the
// horizontal scroll width of both lists is measured once (UpdateScrollWidth);
// after filling the lists directly, call UpdateScrollWidth (showing the panel
// does it as well).
class TKORDualListBox : public QWidget {
  Q_OBJECT

public:
  explicit TKORDualListBox(QWidget* parent = nullptr);

  QListWidget* AvailableList() const { return m_available; }  // "lbAvailable"
  QListWidget* ChosenList() const { return m_chosen; }        // "lbChosen"
  QToolButton* ToChosenButton() const { return m_toChosen; }  // "sbRight", glyph RIGHT1
  QToolButton* ToAvailableButton() const { return m_toAvailable; }  // "sbLeft", glyph LEFT1

  void SetAvailableCaption(const QString& text);
  void SetChosenCaption(const QString& text);

  // The item texts of each list, top to bottom.
  QStringList AvailableItems() const;
  QStringList ChosenItems() const;

  // Both lists scroll sideways as far as the widest item text of either list,
  // measured in the panel's font.
  void UpdateScrollWidth();

  // What the arrow buttons do.
  void MoveSelectedToChosen();
  void MoveSelectedToAvailable();

  // Moves the item at the row of one list to the end of the other and returns
  // it (none for a row outside the list). Derived panels extend these, doing
  // the base move first. A single move does not measure the scroll width.
  virtual QListWidgetItem* MoveToAvailable(int chosenRow);
  virtual QListWidgetItem* MoveToChosen(int availableRow);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void MoveSelected(QListWidget* from, bool toChosen);

  QLabel* m_availableLabel;
  QLabel* m_chosenLabel;
  QListWidget* m_available;
  QListWidget* m_chosen;
  QToolButton* m_toChosen;
  QToolButton* m_toAvailable;
  TListWidthDelegate* m_availableWidth;
  TListWidthDelegate* m_chosenWidth;
};

// The dual list over the attributes of one table: the chosen list shows the
// columns of an index or a unique constraint (an attribute-ID list), the
// available list the table's other attributes. Every item keeps its
// attribute's ID (ItemID), so names that repeat or hold any character are
// never looked up by their text.
//
// The selector neither owns the table nor the ID list: the owner keeps both
// alive while they are set, and sets others (or none) before they go. Changing
// either does not refresh the lists; call Refresh.
//
// With LiveUpdate (off at first) every move edits the ID list at once: a move
// to "chosen" appends the attribute's ID, a move back removes it. Without it
// the list is left alone and the owner reads the choice from ChosenIDs.
class TKORAttributesSelector : public TKORDualListBox {
  Q_OBJECT

public:
  explicit TKORAttributesSelector(QWidget* parent = nullptr);

  TKORTable* Entity() const { return m_entity; }
  void SetEntity(TKORTable* entity) { m_entity = entity; }
  TKORAttributeIDs* AttributeIDs() const { return m_attributeIDs; }
  void SetAttributeIDs(TKORAttributeIDs* attributeIDs) { m_attributeIDs = attributeIDs; }
  bool LiveUpdate() const { return m_liveUpdate; }
  void SetLiveUpdate(bool value) { m_liveUpdate = value; }

  // Chosen: the attributes of the ID list in list order (IDs that name no
  // attribute of the table are left out). Available: the table's attributes
  // whose IDs are not in the list, in table order. Both lists are empty
  // without a table; without an ID list every attribute is available.
  void Refresh();

  // The attribute IDs of the chosen items, top to bottom.
  QList<int> ChosenIDs() const;
  // The attribute ID an item of either list stands for.
  static int ItemID(const QListWidgetItem* item);

  QListWidgetItem* MoveToAvailable(int chosenRow) override;
  QListWidgetItem* MoveToChosen(int availableRow) override;

private:
  TKORAttribute* AttributeOf(const QListWidgetItem* item) const;

  TKORTable* m_entity = nullptr;
  TKORAttributeIDs* m_attributeIDs = nullptr;
  bool m_liveUpdate = false;
};
