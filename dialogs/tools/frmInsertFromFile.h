#pragma once

#include "frmSimple.h"
#include "zObjectTypes.h"

class QCheckBox;
class QLabel;
class TKORProject;
class TSelectObjectsPanel;

// "Insert Entities from Existing Project" / "Insert Domains from Existing
// Project": the entities or domains found in another project file, all
// ticked at first; OK inserts the ticked ones into the project (entities with
// their symbols and, on request, the relationships between them). A failed
// insert keeps the dialog open and adds nothing.
class TFormInsertFromFile : public TFormSimple {
  Q_OBJECT

public:
  // Reads the names from the file: throws what ListObjectNamesInFile throws.
  // `kind` is KORObjectType::Entity or KORObjectType::Domain.
  TFormInsertFromFile(TKORProject& project, const QString& fileName, TKORObjectType kind, QWidget* parent = nullptr);

  TSelectObjectsPanel* Selection() const { return m_selection; }
  QCheckBox* PreserveRelationships() const { return m_relationships; }
  QLabel* Info() const { return m_info; }
  // The number of objects the last OK inserted.
  int Inserted() const { return m_inserted; }

  void accept() override;

private:
  TKORProject& m_project;
  QString m_fileName;
  TKORObjectType m_kind;
  TSelectObjectsPanel* m_selection;
  QCheckBox* m_relationships;
  QLabel* m_info;
  int m_inserted = 0;
};

// "Insert entities/domains from existing project...": asks for the file
// (starting in the last folder), then shows the dialog for it. True when the
// dialog closed with OK. A file that cannot be read throws before any dialog.
bool InsertFromProjectFile(TKORProject& project, TKORObjectType kind, QWidget* owner);
