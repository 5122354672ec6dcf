#pragma once

#include "frmSimple.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class TKORLabeledColorPicker;
class TKORLabeledComboBox;
class TKORLabeledDirectoryPicker;
class TKORLabeledEdit;
class TKORLabeledIntegerEdit;

// "Options": the program's options of the diagram window, the symbols,
// deletions, the last project, the three folders and foreign keys. It shows
// the options as they are when it is made; OK checks and stores them in the
// process-wide options (written to the settings store when the program ends)
// and applies the diagram options to every diagram of the active project.
// Cancel changes nothing.
class TFormOptions : public TFormSimple {
  Q_OBJECT

public:
  explicit TFormOptions(QWidget* parent = nullptr);

  QTabWidget* PageControl() const { return m_pages; }
  QCheckBox* DisplayGrid() const { return m_displayGrid; }
  TKORLabeledIntegerEdit* GridSize() const { return m_gridSize; }
  QCheckBox* PageDividers() const { return m_pageDividers; }
  TKORLabeledColorPicker* GridPointColor() const { return m_gridPointColor; }
  QCheckBox* AutoSizeEntities() const { return m_autoSizeEntities; }
  QCheckBox* SnapToGrid() const { return m_snapToGrid; }
  QCheckBox* Shadows() const { return m_shadows; }
  QCheckBox* ConfirmDeletions() const { return m_confirmDeletions; }
  QCheckBox* AutoOpen() const { return m_autoOpen; }
  TKORLabeledDirectoryPicker* DataDirectory() const { return m_dataDirectory; }
  TKORLabeledDirectoryPicker* PackagesDirectory() const { return m_packagesDirectory; }
  TKORLabeledDirectoryPicker* LogFilesDirectory() const { return m_logFilesDirectory; }
  TKORLabeledEdit* FKColumnNameTemplate() const { return m_fkTemplate; }
  TKORLabeledComboBox* NameConflictResolution() const { return m_nameConflict; }
  QCheckBox* FKPropagateOnDelete() const { return m_fkPropagateOnDelete; }

  // Checks and stores; throws the first check's message (its control focused)
  // and then stores nothing.
  void StoreOptions();
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void LoadOptions();
  void LayoutDirectoryPage();
  // Focuses the first control of the current page.
  void FocusPage();
  // Shows the control's page and focuses the control.
  void FocusControl(QWidget* control);

  QTabWidget* m_pages;
  QGroupBox* m_diagramWindow;
  QGroupBox* m_objects;
  QGroupBox* m_miscellaneous;
  QGroupBox* m_project;
  QCheckBox* m_displayGrid;
  TKORLabeledIntegerEdit* m_gridSize;
  QCheckBox* m_pageDividers;
  TKORLabeledColorPicker* m_gridPointColor;
  QCheckBox* m_autoSizeEntities;
  QCheckBox* m_snapToGrid;
  QCheckBox* m_shadows;
  QCheckBox* m_confirmDeletions;
  QCheckBox* m_autoOpen;
  QList<QGroupBox*> m_directoryGroups;
  QList<QLabel*> m_directoryLabels;
  TKORLabeledDirectoryPicker* m_dataDirectory;
  TKORLabeledDirectoryPicker* m_packagesDirectory;
  TKORLabeledDirectoryPicker* m_logFilesDirectory;
  QGroupBox* m_fk;
  QGroupBox* m_fkPropagation;
  TKORLabeledEdit* m_fkTemplate;
  TKORLabeledComboBox* m_nameConflict;
  QCheckBox* m_fkPropagateOnDelete;
};
