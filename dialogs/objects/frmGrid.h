#pragma once

#include "frmSimple.h"
#include "zObjectTypes.h"

#include <QList>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class TCodePanel;
class TKORDataDictionary;
class TKORGrid;
class TKORNamedObject;
class TPropertiesEditor;
enum class GridButton : int;

// The dialog that edits all domains, sequences, procedures or views of a
// model in one grid. It works on a working dictionary of copies that share
// their IDs with the model's objects: the grid, the property editor, the code
// panel and the memos edit the copies, and only OK writes them back (changed
// objects read again, deleted ones deleted, new ones added, the order kept).
// Cancel leaves the model exactly as it was.
class TFormGrid : public TFormSimple {
  Q_OBJECT

public:
  // `kind`: 5 domain, 8 sequence, 14 procedure, 15 view.
  TFormGrid(TKORDataDictionary& dictionary, TKORObjectType kind, QWidget* parent = nullptr);
  ~TFormGrid() override;

  TKORObjectType Kind() const { return m_kind; }
  TKORDataDictionary& WorkingDictionary() const { return *m_working; }
  // The object to select when shown; -1 (the default) selects the first.
  void SetIDToFocus(int id) { m_idToFocus = id; }
  TKORNamedObject* FocusedObject() const { return m_focused; }

  TKORGrid* Grid() const { return m_grid; }
  TPropertiesEditor* PropertiesEditor() const { return m_editor; }
  TCodePanel* CodePanel() const { return m_codePanel; }
  QTabWidget* PageControl() const { return m_pages; }
  QPlainTextEdit* DescriptionMemo() const { return m_description; }
  QPlainTextEdit* ToDoMemo() const { return m_toDo; }
  QWidget* QueryBuilderStrip() const { return m_extraButtons; }

  // A new copy of the kind in the working dictionary: unique default name,
  // the next ID, the kind's defaults.
  virtual TKORNamedObject* CreateObject();
  // Deletes the copy from the working dictionary and its row (an edit open
  // on it is ended first); true when it went.
  virtual bool DeleteObject(TKORNamedObject* object);

  // Binds the editors to the object (none shows "No object selected.").
  void ObjectFocusChanged(TKORNamedObject* object);
  // The query builder's statement put into the focused view's code: after
  // the keyword AS that follows the view's name, or as the whole code when
  // there is none.
  void SetViewSelect(const QString& sql);
  // Writes the working copies back into the model.
  void ApplyChanges();
  void accept() override;

  // What SetViewSelect makes of a code and a statement.
  static QString ViewCodeWithSelect(const QString& code, const QString& sql);

protected:
  void showEvent(QShowEvent* event) override;

private:
  // The working copy holds the objects of the kind alone: a name that the
  // model gives an object of another kind (an entity, a view ...) is refused
  // here, as the object's own check refuses it in the model. Procedures may
  // share names. Throws EKORError.
  void CheckNameFreeInModel(const QString& name) const;
  void BuildGrid();
  void BuildEditor();
  void GridButtonClicked(GridButton button);
  void HeaderClicked(int column);
  void RefreshRows();
  void StoreTexts();
  void FocusPage(int page);
  void ShowQueryBuilder();
  bool IsCodeKind() const;
  QString GridKey() const;

  TKORDataDictionary& m_dictionary;
  TKORObjectType m_kind;
  std::unique_ptr<TKORDataDictionary> m_working;
  // The model's objects of the kind as they were, in the model's order (not owned).
  QList<TKORNamedObject*> m_modelObjects;
  // The copies in the working dictionary's order: the grid's rows.
  QList<TKORNamedObject*> m_rows;
  int m_idToFocus = -1;
  TKORNamedObject* m_focused = nullptr;
  int m_sortColumn = -1;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

  TKORGrid* m_grid = nullptr;
  QTabWidget* m_pages = nullptr;
  QStackedWidget* m_generalStack = nullptr;
  QStackedWidget* m_descriptionStack = nullptr;
  QStackedWidget* m_toDoStack = nullptr;
  TPropertiesEditor* m_editor = nullptr;
  TCodePanel* m_codePanel = nullptr;
  QWidget* m_extraButtons = nullptr;
  QPlainTextEdit* m_description = nullptr;
  QPlainTextEdit* m_toDo = nullptr;
};

// The grid dialog for the kind on the dictionary, with the object of that ID
// selected (-1: the first), or with a new object when `createNew`; true on OK.
bool ShowObjectGrid(TKORDataDictionary& dictionary, TKORObjectType kind, int idToFocus, bool createNew,
                    QWidget* owner);
