#pragma once

#include "frmSimple.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TKORGrid;
class TKORPackage;
class TKORPackageItem;
class TObjectSubPage;
class TPropertiesEditor;

// "Edit package : <name>": the name, the attribute templates (items) with
// their properties, description and to-do text of one attribute package.
// OK checks the name and the items and writes the package to its file;
// Cancel (or closing the window) puts the items back as they were when the
// dialog opened and keeps nothing of the name, description or to-do text.
class TFormAttributePackage : public TFormSimple {
  Q_OBJECT

public:
  // `focusItem`, when given, is the item shown on opening (on the attributes
  // page); `page` the page made active otherwise (an invalid one is ignored).
  TFormAttributePackage(TKORPackage& package, TKORPackageItem* focusItem, int page, QWidget* parent = nullptr);
  ~TFormAttributePackage() override;

  QTabWidget* Pages() const { return m_pages; }
  QLineEdit* NameEdit() const { return m_name; }
  TKORGrid* Grid() const { return m_grid; }
  TPropertiesEditor* GeneralEditor() const { return m_generalEditor; }
  TPropertiesEditor* ConstraintsEditor() const { return m_constraintsEditor; }
  QPlainTextEdit* DescriptionMemo() const { return m_description; }
  QPlainTextEdit* ToDoMemo() const { return m_toDo; }
  // The items as they were when the dialog opened (a PACKAGEITEMS block).
  const QString& Snapshot() const { return m_snapshot; }
  // The item shown in the property editors; none without one.
  TKORPackageItem* ShownItem() const { return m_shown; }

  // The grid's buttons: add an item, delete the focused one (asking first).
  void AddItem();
  void DeleteFocusedItem();

  void accept() override;
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  // Binds the property editors to the item (none hides them).
  void ShowItem(TKORPackageItem* item);
  void RestoreSnapshot();
  // The check of the typed name: throws EKORError with the text the user reads.
  void CheckName(const QString& name) const;

  TKORPackage& m_package;
  TKORPackageItem* m_focusItem;
  TKORPackageItem* m_shown = nullptr;
  QString m_snapshot;
  QTabWidget* m_pages;
  QLineEdit* m_name;
  TKORGrid* m_grid;
  QTabWidget* m_properties;
  TObjectSubPage* m_generalPage;
  TObjectSubPage* m_constraintsPage;
  TPropertiesEditor* m_generalEditor;
  TPropertiesEditor* m_constraintsEditor;
  QPlainTextEdit* m_description;
  QPlainTextEdit* m_toDo;
};

// Opens the package editor on the package (page `page`), or on the item's
// package with the item focused. True when it closed with OK (the package is
// then written to its file); `nameChanged` tells whether the package's name
// differs from the one it had before.
bool EditAttributePackage(TKORPackage& package, int page, bool& nameChanged, QWidget* owner);
bool EditAttributePackage(TKORPackageItem& item, int page, bool& nameChanged, QWidget* owner);
