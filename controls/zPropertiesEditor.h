#pragma once

#include "zNamedObject.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

// The editor of a declared property.
enum class PropertyEditorKind : int {
  Edit = 1,           // single-line text
  EditableCombo = 2,  // drop-down with an edit field
  DropDownList = 3,   // drop-down list only
  SpinEdit = 4,       // integer, no limits
  Memo = 5,           // several lines
  FilePicker = 6,     // text with a button that opens the file dialog
};

// One declared editor: where it stands (column from 1; rows are compared for
// equality and ordered by first appearance), its caption, its property.
struct TEditItem {
  QString caption;
  QString propertyName;
  QString items;  // comma list of a combo box's choices
  int row = 0;
  int column = 1;
  PropertyEditorKind kind = PropertyEditorKind::Edit;
};

// A panel of labelled editors for named properties of one model object at a
// time. The editors are made once; binding another object only moves, fills,
// shows and hides them. A property the object reports as hidden takes no room,
// a read-only one is shown greyed and cannot be changed.
class TPropertiesEditor : public QWidget {
  Q_OBJECT

public:
  // May throw to refuse the value: the editor keeps it and stays focused.
  using TChangeEvent = std::function<void(TPropertiesEditor* editor, TKORNamedObject* object,
                                          const QString& propertyName, const QString& value)>;

  explicit TPropertiesEditor(QWidget* parent = nullptr);
  ~TPropertiesEditor() override;

  // Returns the item's position.
  int AddItem(int column, int row, const QString& caption, const QString& propertyName, PropertyEditorKind kind,
              const QString& items = {});
  int ItemCount() const { return static_cast<int>(m_items.size()); }
  const TEditItem& Item(int item) const { return m_items[item]; }
  QWidget* Editor(int item) const { return m_editors[item]; }
  QLabel* Label(int item) const { return m_labels[item]; }
  QLabel* Placeholder() const { return m_placeholder; }

  // Not owned; null shows "No object selected.". Call Layout after it.
  // Another object drops what was typed for the one before; the same object
  // keeps it.
  void SetEditObject(TKORNamedObject* object);
  TKORNamedObject* EditObject() const { return m_object; }
  void Layout();
  // Room for every declared item in the font in use: the widest caption of
  // each column beside editors of a usable width, one row of the editors'
  // font per declared row.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

  // Writes the item's editor value: OnBeforeChange only when it differs,
  // SetPropertyValue and OnAfterChange always, a new layout only when it
  // differed. Throws what they throw; a list with nothing picked writes nothing.
  void Commit(int item);
  // Writes every value typed or picked since its editor was filled, as leaving
  // each editor would; for a dialog's OK, which must not depend on a focus
  // change reaching the editor first (its window may not be the active one).
  // False when a value was refused: the error was shown and its editor keeps
  // it and the focus.
  bool CommitPendingEdits();
  // True while the item's editor holds a value typed or picked since it was
  // filled and not yet written. A new layout leaves such a value alone.
  bool IsEditPending(int item) const { return m_pending[item]; }

  int ColumnCount() const;
  bool IsItemShown(int item) const;
  std::vector<int> ItemsInColumn(int column) const;
  std::vector<int> ItemsInCell(int column, int row) const;
  // Focuses the first shown editor.
  void FocusFirstEditor();
  // True while an editor holds a value that was refused and has been neither
  // mended nor dropped by binding an object: a dialog confirmed now would
  // lose it.
  bool HasRefusedEdit() const { return m_refusedItem >= 0; }

  TChangeEvent OnBeforeChange;
  TChangeEvent OnAfterChange;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QString EditorValue(int item) const;
  int RowHeight() const;
  // The caption of a row of a column: its first item's, with the second's after a comma.
  QString RowCaption(const std::vector<int>& cell) const;
  // The widest row caption of the column, of its shown items or of all.
  int CaptionWidth(int column, bool shownOnly) const;
  void ShowValue(int item);
  void CommitGuarded(int item);
  void WatchEdits(int item);

  std::vector<TEditItem> m_items;
  std::vector<QWidget*> m_editors;
  std::vector<QLabel*> m_labels;
  QLabel* m_placeholder = nullptr;
  TKORNamedObject* m_object = nullptr;
  int m_refusedItem = -1;
  // Per item: the editor holds a value the user gave that is not yet written.
  std::vector<bool> m_pending;
  // While the editors are filled from the object, their changes are not the user's.
  bool m_showing = false;
};
