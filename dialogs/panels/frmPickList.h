#pragma once

#include "frmSimple.h"

#include <QStringList>

class QLineEdit;
class QListWidget;

// A modal dialog that picks one text out of a list: an edit above the list,
// sorted ignoring case, with type-ahead. Typing selects the first item that
// starts with the typed text (ignoring case) and scrolls it to the top, or
// selects nothing when none does; Up and Down in the edit step through the
// list, which takes the focus and keeps it while the keys move through it;
// the item reached, clicked or found by a key in the list is copied into the
// edit, and any other key or a click gives the edit the focus again; a double
// click picks the item. OK picks the selected item, not the typed text. It
// keeps no window placement.
class TFormPickList : public TFormSimple {
  Q_OBJECT

public:
  // The first item (in sorted order) starts selected and in the edit.
  explicit TFormPickList(const QStringList& strings, QWidget* parent = nullptr);

  QLineEdit* Edit() const { return m_edit; }        // "eText"
  QListWidget* List() const { return m_list; }      // "ListBox"

  // The selected item; empty when nothing is selected.
  QString SelectedText() const;
  // Selects the first item that starts with the edit's text, or nothing.
  void FindTyped();
  // The selected item into the edit, which takes the focus, caret at the end.
  void CopySelectionToEdit();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void SelectRow(int row);

  QLineEdit* m_edit;
  QListWidget* m_list;
  QStringList m_upper;  // the items in upper case, in list order, for type-ahead
};

// Shows the list under the caption as a modal dialog of the main window; the
// item picked on OK, or an empty text on Cancel or with nothing selected.
QString PickFromList(const QStringList& strings, const QString& caption);
