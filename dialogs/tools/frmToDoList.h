#pragma once

#include "frmSimple.h"
#include "zToDoList.h"

#include <vector>

class QPushButton;
class TKORDataDictionary;
class TKORXMLGrid;

// "To Do List": every object of the dictionary whose to-do text is not blank.
// An edit or a delete is written to the object at once; the dialog only
// closes. The export writes the texts of the model, one line per object.
class TFormToDoList : public TFormSimple {
  Q_OBJECT

public:
  TFormToDoList(TKORDataDictionary& dictionary, QWidget* parent = nullptr);
  ~TFormToDoList() override;

  TKORXMLGrid* Grid() const { return m_grid; }
  const std::vector<TKORToDoItem>& Items() const { return m_items; }
  QPushButton* EditButton() const { return m_edit; }
  QPushButton* DeleteButton() const { return m_delete; }
  QPushButton* SaveButton() const { return m_save; }

  // Opens the focused item's text in the text editor; the text it gives back
  // becomes the object's to-do at once, and a blank one deletes the item.
  void EditFocusedItem();
  // Clears the focused item's to-do text and removes its row, without asking.
  void DeleteFocusedItem();
  // Asks for the delimiter and the file and writes the list there.
  void SaveToFile();

private:
  // The index in Items() of the focused row's item; -1 without a focused row.
  // Throws EKORError when the row names no item.
  int FocusedItem() const;
  void RemoveItem(int index);

  TKORDataDictionary& m_dictionary;
  std::vector<TKORToDoItem> m_items;
  TKORXMLGrid* m_grid;
  QPushButton* m_edit;
  QPushButton* m_delete;
  QPushButton* m_save;
};

// Shows the to-do list of the dictionary, modally.
void ShowToDoList(TKORDataDictionary& dictionary, QWidget* owner);
