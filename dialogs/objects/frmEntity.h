#pragma once

#include "frmSimple.h"

#include <QString>

#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTabBar;
class QTabWidget;
class TCodePanel;
class TKeepEnterInGrids;
class TKORAttributesSelector;
class TKORAttribute;
class TKORConstraint;
class TKOREntity;
class TKORGrid;
class TKORIndex;
class TKORLabeledComboBox;
class TKORLabeledEdit;
class TKORLabeledMemo;
class TKORNamedObject;
class TKORTrigger;
class TObjectSubPage;
class TPropertiesEditor;
enum class GridButton : int;

// The dialog in which the user edits one entity and everything it owns: name,
// abbreviation, key constraint name, table options, columns, indexes,
// triggers, table constraints, begin and end scripts, description and to-do.
//
// The children are edited live on the entity; the entity's own fields are
// written on OK only. The dialog takes the snapshot of the children when
// nobody holds one yet, and only then does Cancel (or a dialog destroyed
// without an answer) put the children back from it; a caller that took the
// snapshot itself (the new-object command) restores it on its own.
//
// No pointer to a child outlives the child: before the dialog deletes a child
// or the snapshot is restored, every grid, editor and memo lets go of it.
class TFormEntity : public TFormSimple {
  Q_OBJECT

public:
  // The pages by index, hidden ones included.
  enum Page : int {
    General = 0,
    Attributes = 1,
    Indexes = 2,
    Triggers = 3,
    TableConstraints = 4,
    TableScripts = 5,
    Description = 6,
    ToDo = 7,
  };

  // Opens on the page of that index when there is one.
  TFormEntity(TKOREntity& entity, int page, QWidget* parent = nullptr);
  ~TFormEntity() override;

  // The entity, or one of its children, to select when the dialog shows.
  void SetObjectToFocus(TKORNamedObject* object) { m_objectToFocus = object; }

  TKOREntity& Entity() const { return m_entity; }
  // True when this dialog took the children snapshot (and restores it on Cancel).
  bool OwnsSnapshot() const { return m_ownsSnapshot; }

  QTabWidget* PageControl() const { return m_pages; }
  QTabWidget* AttributePages() const { return m_attrPages; }
  QTabWidget* IndexPages() const { return m_idxPages; }
  QTabWidget* TriggerPages() const { return m_trgPages; }
  QTabWidget* ConstraintPages() const { return m_tcPages; }
  TKORGrid* AttributeGrid() const { return m_attributeGrid; }
  TKORGrid* IndexGrid() const { return m_indexGrid; }
  TKORGrid* TriggerGrid() const { return m_triggerGrid; }
  TKORGrid* ConstraintGrid() const { return m_constraintGrid; }
  TPropertiesEditor* AttributeGeneralEditor() const { return m_attrGeneralEditor; }
  TPropertiesEditor* AttributeAdvancedEditor() const { return m_attrAdvancedEditor; }
  TPropertiesEditor* IndexEditor() const { return m_indexEditor; }
  TPropertiesEditor* CheckEditor() const { return m_checkEditor; }
  QLabel* PackageBox() const { return m_package; }
  QWidget* AttributePropertiesPanel() const { return m_attrProperties; }
  QTabBar* ScriptTabs() const { return m_scriptTabs; }
  TCodePanel* BeginScriptPanel() const { return m_beginScript; }
  TCodePanel* EndScriptPanel() const { return m_endScript; }
  TCodePanel* TriggerCodePanel() const { return m_triggerCode; }
  QWidget* IndexSelectorPanel() const { return m_idxSelectorPanel; }
  QWidget* ConstraintSelectorPanel() const { return m_tcSelectorPanel; }
  TKORAttributesSelector* IndexSelector() const { return m_indexSelector; }
  TKORAttributesSelector* ConstraintSelector() const { return m_constraintSelector; }
  QWidget* CheckPanel() const { return m_checkPanel; }
  // The number of data-type capabilities the target's types use, of the ten
  // that decide the attribute editor's columns.
  int CapabilityCount() const { return m_capabilityCount; }

  // Ctrl+Insert and Ctrl+Delete: the add or delete button of the grid of the
  // active page; nothing on a page without a grid.
  void AddOnActivePage();
  void DeleteOnActivePage();

  // OK: the pending edit is stored (a refused one keeps the dialog open),
  // then the checks; an error is thrown with its message and the dialog
  // stays open with every edit in place.
  void accept() override;
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // A page whose grid lists one child list of the entity, with the sub-pages
  // under it that edit the focused row.
  struct TGridPage {
    TKORGrid* grid = nullptr;
    QTabWidget* subPages = nullptr;
    // The column a selected row is focused in.
    int column = 0;
    // The row object the sub-pages show; none while no row is focused.
    TKORNamedObject* shown = nullptr;
    // Binds the sub-pages to the object (or to none).
    std::function<void(TKORNamedObject* object)> show;
  };

  // Construction.
  void CreateGeneralPage();
  void CreateAttributesPage();
  void CreateIndexesPage();
  void CreateTriggersPage();
  void CreateTableConstraintsPage();
  void CreateTableScriptsPage();
  void CreateTextPages();
  // A tab with the page's grid and its properties panel below it: a caption
  // strip "Properties" over the sub-pages. Returns the panel.
  QWidget* CreateGridPage(TGridPage& page, const char* tabName, const QString& caption, const char* gridName,
                          const char* panelName, const char* subPagesName);
  TObjectSubPage* AddSubPage(QTabWidget* pages, const QString& name, const QString& caption,
                             const QString& placeholder);
  QPlainTextEdit* AddMemoSubPage(QTabWidget* pages, const QString& pageName, const QString& memoName,
                                 const QString& caption, const QString& placeholder);
  // The "Description" and "To do" sub-pages, "ts" + prefix + "Description"
  // with the memo "mem" + prefix + "Description", and so on.
  void AddTextSubPages(QTabWidget* pages, const QString& prefix, const QString& placeholder,
                       QPlainTextEdit** description, QPlainTextEdit** toDo);
  void LoadEntity();
  void NumberAllPages();

  // Pages.
  // The page of the active tab when it has a grid; none otherwise.
  TGridPage* ActiveGridPage();
  void PageChanged(int index);
  void FocusPageControl(int index);
  // Refreshes the rows; selects the first row unless a child is to be
  // focused, else shows the empty state; activates the first sub-page.
  void ShowGridPage(TGridPage& page);
  // Focuses the object's row in the page's column; the sub-pages follow.
  void SelectRow(TGridPage& page, TKORNamedObject* object);
  void FocusChanged(TGridPage& page, TKORNamedObject* object);
  // The row that moved into a deleted row's place, or the empty state.
  void SelectRowAt(TGridPage& page, int row);
  void AddedRow(TGridPage& page, TKORNamedObject* object);
  // Deletes the focused row's object through `erase` after every editor let
  // go of it, then selects the row that moved into its place.
  void DeleteFocusedRow(TGridPage& page, const std::function<void(TKORNamedObject*)>& erase);

  // The sub-pages of each grid.
  void ShowAttribute(TKORNamedObject* object);
  void ShowIndex(TKORNamedObject* object);
  void ShowTrigger(TKORNamedObject* object);
  void ShowConstraint(TKORNamedObject* object);
  void AttributeButtonClick(GridButton button);
  void IndexButtonClick(GridButton button);
  void TriggerButtonClick(GridButton button);
  void ConstraintButtonClick(GridButton button);
  void ScriptTabChanged(int index);
  // The attribute selectors let go of the index or constraint they edit.
  void ReleaseSelectors();

  // The memos and the code panel under the grids write into the object they
  // show when they lose the focus, and before they show another.
  void StoreChildTexts();
  void CheckChildValue(TKORNamedObject* object, const QString& propertyName, const QString& value);
  // True when some editor holds a refused value (its message was shown).
  bool HasRefusedEdit() const;
  void ApplyChanges();
  // The grids, editors, memos and selectors let go of every child; then
  // Cancel's restore, the end of the key tracking and the column widths.
  void Finish(bool accepted);

  TKOREntity& m_entity;
  TKORNamedObject* m_objectToFocus = nullptr;
  bool m_ownsSnapshot = false;
  bool m_finished = false;
  bool m_shownOnce = false;
  bool m_showing = false;
  int m_capabilityCount = 0;

  TGridPage m_attrPage;
  TGridPage m_idxPage;
  TGridPage m_trgPage;
  TGridPage m_tcPage;

  QTabWidget* m_pages = nullptr;
  TKeepEnterInGrids* m_keepEnter = nullptr;
  QAction* m_actionAdd = nullptr;
  QAction* m_actionDelete = nullptr;

  QWidget* m_general = nullptr;
  TKORLabeledEdit* m_name = nullptr;
  TKORLabeledEdit* m_abbreviation = nullptr;
  TKORLabeledComboBox* m_pkName = nullptr;
  TKORLabeledMemo* m_tableOptions = nullptr;

  TKORGrid* m_attributeGrid = nullptr;
  QWidget* m_attrProperties = nullptr;
  QLabel* m_package = nullptr;
  QTabWidget* m_attrPages = nullptr;
  TObjectSubPage* m_attrGeneralPage = nullptr;
  TObjectSubPage* m_attrAdvancedPage = nullptr;
  TPropertiesEditor* m_attrGeneralEditor = nullptr;
  TPropertiesEditor* m_attrAdvancedEditor = nullptr;
  QPlainTextEdit* m_attrDescription = nullptr;
  QPlainTextEdit* m_attrToDo = nullptr;

  TKORGrid* m_indexGrid = nullptr;
  QTabWidget* m_idxPages = nullptr;
  TObjectSubPage* m_idxGeneralPage = nullptr;
  TPropertiesEditor* m_indexEditor = nullptr;
  QWidget* m_idxSelectorPanel = nullptr;
  TKORAttributesSelector* m_indexSelector = nullptr;
  QPlainTextEdit* m_idxOptions = nullptr;
  QPlainTextEdit* m_idxDescription = nullptr;
  QPlainTextEdit* m_idxToDo = nullptr;

  TKORGrid* m_triggerGrid = nullptr;
  QTabWidget* m_trgPages = nullptr;
  TObjectSubPage* m_trgGeneralPage = nullptr;
  TCodePanel* m_triggerCode = nullptr;
  QString m_shownTriggerCode;
  QPlainTextEdit* m_trgDescription = nullptr;
  QPlainTextEdit* m_trgToDo = nullptr;

  TKORGrid* m_constraintGrid = nullptr;
  QTabWidget* m_tcPages = nullptr;
  TObjectSubPage* m_tcGeneralPage = nullptr;
  QWidget* m_tcGeneral = nullptr;
  QWidget* m_tcSelectorPanel = nullptr;
  TKORAttributesSelector* m_constraintSelector = nullptr;
  QWidget* m_checkPanel = nullptr;
  TPropertiesEditor* m_checkEditor = nullptr;
  QPlainTextEdit* m_tcDescription = nullptr;
  QPlainTextEdit* m_tcToDo = nullptr;

  QTabBar* m_scriptTabs = nullptr;
  TCodePanel* m_beginScript = nullptr;
  TCodePanel* m_endScript = nullptr;

  QPlainTextEdit* m_description = nullptr;
  QPlainTextEdit* m_toDo = nullptr;
};

// Opens the entity dialog for an entity or one of its children: an attribute,
// index, trigger or table constraint opens its entity with that child
// selected (the primary key selects the entity itself), a column constraint
// its attribute's entity with the attribute selected. The page index counts
// hidden pages too. True when the dialog closed with OK; false, and nothing
// opens, for any other object.
bool EditEntity(TKORNamedObject* object, int page, QWidget* owner);
