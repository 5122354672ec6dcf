#pragma once

#include "zNamedObject.h"

class TKORNamedObjectsList;

#include <QList>
#include <QPointer>
#include <QWidget>

class QHeaderView;

#include <functional>
#include <vector>

class QMenu;
class QSettings;
class QToolButton;
class QTreeView;
class TKORGridModel;
class TKORGridView;
class TKORGridDelegate;

// The in-place editor of a grid column; other numbers show the value only.
enum class GridEditorKind : int {
  None = 0,
  Edit = 1,           // single-line text
  EditableCombo = 2,  // drop-down with an edit field
  DropDownList = 3,   // drop-down list only
  Integer = 4,        // integer edit, sorted as numbers
  CheckBox = 5,       // "Yes"/"No" as a check box, no text
};

// The buttons beside a grid; the value is the bit of the button mask.
enum class GridButton : int { Up = 0, Down = 1, Add = 2, Add2 = 3, Delete = 4, Delete2 = 5 };

// What an editor does with a key: given the key, whether a shift key is held,
// the editor kind, the caret, the text length, whether the whole text is
// selected and whether a combo list is dropped down, returns the key the grid
// gets to move its focus (Enter may become Down), or 0 when the editor keeps it.
struct TGridKeyState {
  int key = 0;
  bool shift = false;
  GridEditorKind kind = GridEditorKind::Edit;
  int caret = 0;
  int length = 0;
  bool allSelected = false;
  bool droppedDown = false;
};
int GridKeyForGrid(const TGridKeyState& state);

// The icon of the grid's button glyphs: "GRID_ADDROW", "GRID_DELETEROW",
// "GRID_UP", "GRID_DOWN", "GRID_DUPLICATE", "GRID_ADDUNIQUE", "GRID_ADDCHECK".
QIcon GridGlyph(const QString& name);

// What the property-bound grid and the XML grid share: the bound buttons
// stacked beside the view, made hidden, 20 x 20, named `namePrefix` and their
// number, with the glyphs in bit order and placed top-down in `order`; and the
// column widths, kept under `group` as one value per name followed by "_width".
std::vector<QToolButton*> MakeBoundButtons(QWidget* grid, QWidget* view, const QString& namePrefix,
                                           const QStringList& glyphs, const std::vector<int>& order);
void SaveColumnWidthsByName(QSettings& settings, const QString& group, const QTreeView* view,
                            const QStringList& names);
void LoadColumnWidthsByName(QSettings& settings, const QString& group, QTreeView* view, const QStringList& names);
int CountVisible(const std::vector<QToolButton*>& buttons);
// The width of a grid column with that caption: the design's width, or more
// where the caption in the header's font needs it.
int FittingSectionWidth(const QHeaderView* header, const QString& caption, int width);


// An editable list of model objects: one row per object of the owner's list
// that passes the class filter, one column per property name. Values are read,
// written and greyed only through the objects' named-property access, and only
// for the cells that are painted, so a list of thousands opens at once. The
// focused cell is edited as soon as its row gets the focus. A cell editor
// leaves Ctrl+Insert and Ctrl+Delete to the window's shortcuts (the dialogs'
// keys for adding and deleting rows).
class TKORGrid : public QWidget {
  Q_OBJECT

public:
  using TClassFilter = std::function<bool(const TKORNamedObject* object)>;
  // May throw to refuse the value: the editor keeps it and stays focused.
  using TBeforeChange =
      std::function<void(TKORGrid* grid, TKORNamedObject* object, const QString& propertyName, const QString& value)>;

  explicit TKORGrid(QWidget* parent = nullptr);
  ~TKORGrid() override;

  // Columns are added once, before the rows are loaded. `items` is the comma
  // list of a combo column's choices.
  void AddColumn(const QString& caption, const QString& propertyName, const QString& items, GridEditorKind kind,
                 int width);
  int ColumnCount() const;
  GridEditorKind ColumnKind(int column) const;
  QString ColumnPropertyName(int column) const;

  // Objects the filter refuses get no row; an empty filter admits every object.
  void SetClassFilter(TClassFilter filter);
  // The owner's list; not owned, may be null. Up and Down reorder it. A grid
  // is bound to one list at a time: binding one kind of list unbinds the other.
  void SetBoundList(QList<TKORNamedObject*>* list);
  QList<TKORNamedObject*>* BoundList() const { return m_boundList; }
  // A model object's owning list (an entity's columns, indexes, ...), edited
  // in place: Up and Down exchange the objects in it.
  void SetBoundList(TKORNamedObjectsList* list);
  TKORNamedObjectsList* BoundModelList() const { return m_boundModelList; }
  // Rebuilds every row from the bound list (a model reset).
  void RefreshRows();
  int RowCount() const;
  TKORNamedObject* RowObject(int row) const;
  // The first row showing the object, -1 when none.
  int FindRow(const TKORNamedObject* object) const;
  TKORNamedObject* FocusedObject() const;
  // Focuses the object's row and starts editing its focused cell once the
  // event loop runs; an object without a row takes the focus from every row.
  void FocusObject(TKORNamedObject* object);
  // The same with the focus in that column.
  void FocusObject(TKORNamedObject* object, int column);
  bool IsCellReadOnly(int row, int column) const;
  // Sorts the rows by the column (numbers for integer columns, text ignoring
  // case otherwise); the bound list keeps its order.
  void SortByColumn(int column, Qt::SortOrder order);
  // Negative, zero or positive; 0 for a column out of range or without property.
  int Compare(const TKORNamedObject* first, const TKORNamedObject* second, int column) const;

  // Writes a value as an edit commits it: OnBeforeChange only when it differs,
  // SetPropertyValue always, OnAfterChange only when it differed. Throws what
  // they throw.
  void CommitValue(TKORNamedObject* object, int column, const QString& value);
  // Commits the open editor, if any; false when the value was refused.
  bool EndEdit();
  // True while the open editor holds a value that was refused and has been
  // neither mended nor given up: a dialog confirmed now would drop it.
  bool HasRefusedEdit() const;

  void SetButtons(quint8 mask);
  QToolButton* Button(GridButton button) const;
  void SetButtonHint(GridButton button, const QString& hint);
  int VisibleButtonCount() const;
  // Copies hint and visibility of the add and delete buttons to the context menu.
  void UpdatePopupMenu();
  QMenu* PopupMenu() const { return m_popup; }
  // Up and Down move the focused object within the bound list; every button
  // then reaches OnButtonClick.
  void ButtonClick(GridButton button);
  // The Insert key: presses the add button soon after, when the grid shows
  // one; false (the key is left alone) otherwise.
  bool AddOnInsertKey();

  // Widths are kept under `group`, one value per column caption.
  void SaveColumnWidths(QSettings& settings, const QString& group) const;
  void LoadColumnWidths(QSettings& settings, const QString& group);
  int ColumnWidth(int column) const;

  QTreeView* View() const;
  // True while a cell editor is open.
  bool IsEditing() const;

  TBeforeChange OnBeforeChange;
  std::function<void(TKORGrid* grid)> OnAfterChange;
  std::function<void(TKORGrid* grid, GridButton button)> OnButtonClick;
  // Asked after the grid decided whether a cell may be edited; may change it.
  std::function<void(TKORNamedObject* object, int column, bool& allowed)> OnEditing;

private:
  friend class TKORGridModel;
  friend class TKORGridView;
  friend class TKORGridDelegate;

  struct TColumn {
    QString caption;
    QString propertyName;
    QString items;
    GridEditorKind kind = GridEditorKind::None;
  };

  bool AdmitsObject(const TKORNamedObject* object) const;
  QStringList Captions() const;
  void StartEditLater();
  void ToggleCheckBox(int row, int column);

  std::vector<TColumn> m_columns;
  TClassFilter m_classFilter;
  QList<TKORNamedObject*>* m_boundList = nullptr;
  TKORNamedObjectsList* m_boundModelList = nullptr;
  TKORGridModel* m_model = nullptr;
  TKORGridView* m_view = nullptr;
  TKORGridDelegate* m_delegate = nullptr;
  std::vector<QToolButton*> m_buttons;
  QMenu* m_popup = nullptr;
  quint8 m_buttonMask = 0;
};
