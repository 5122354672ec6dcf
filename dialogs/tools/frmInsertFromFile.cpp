/*
 * Lists the entities or domains of another project file and copies the ticked ones into the open
 * project. InsertFromProjectFile runs the whole path: it asks for the file, builds the form, whose
 * constructor reads the names, and runs it. On OK, accept passes the ticked names to
 * InsertObjectsFromFile together with the file name, not with anything kept from the first read.
 * The kind given at construction decides in both calls which of the two name lists is used.
 */
#include "frmInsertFromFile.h"

#include "zDataDictionary.h"
#include "zExceptions.h"
#include "zFileDialogs.h"
#include "zInsertFromFile.h"
#include "zOptions.h"
#include "zProject.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zSelectObjects.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormInsertFromFile::TFormInsertFromFile(TKORProject& project, const QString& fileName, TKORObjectType kind,
                                         QWidget* parent)
    : TFormSimple(parent), m_project(project), m_fileName(fileName), m_kind(kind) {
  setObjectName(QStringLiteral("FormInsertFromFile"));
  const QString plural = ObjectTypePluralName(static_cast<int>(kind));
  setWindowTitle(tr("Insert ") + plural + tr(" from Existing Project"));
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();

  QStringList names;
  const bool entities = kind == KORObjectType::Entity;
  // One of the two list pointers is null, so names of a single kind are asked for. Any kind but
  // Entity falls to the second list, the one for domains.
  ListObjectNamesInFile(fileName, entities ? &names : nullptr, entities ? nullptr : &names);

  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  m_info = new QLabel(client);
  m_info->setObjectName(QStringLiteral("lInfo"));
  m_info->setWordWrap(true);
  m_info->setTextFormat(Qt::PlainText);
  m_info->setText(tr("The following %1 are found in file \"%2\". Select the objects you want to add to your current "
                     "project.")
                      .arg(plural, fileName));
  layout->addWidget(m_info);
  m_selection = new TSelectObjectsPanel(client);
  m_selection->SetObjects(&project.DataDictionary());
  for (const QString& name : std::as_const(names)) m_selection->AddItem(name, kind);
  m_selection->CheckAll(true);
  layout->addWidget(m_selection, 1);
  m_relationships = new QCheckBox(tr("Preserve relationships"), client);
  m_relationships->setObjectName(QStringLiteral("chRelationships"));
  // Created for domains too, though hidden, so PreserveRelationships returns a box for either
  // kind; accept tests the kind before it reads the tick.
  m_relationships->setVisible(entities);
  layout->addWidget(m_relationships);
  resize(420, 440);
}

void TFormInsertFromFile::accept() {
  QStringList names;
  m_selection->GetCheckedNames(names);
  try {
    const bool entities = m_kind == KORObjectType::Entity;
    // With nothing ticked the call still runs, on an empty list, and the dialog then closes
    // without the message below. An EKORError returns before TFormSimple::accept, which leaves the
    // ticks as they were for another try.
    m_inserted = InsertObjectsFromFile(m_project, m_fileName, entities ? &names : nullptr,
                                       entities ? nullptr : &names, entities && m_relationships->isChecked());
  } catch (const EKORError& error) {
    ShowErrorMessage(error.Message());
    return;
  }
  if (!names.isEmpty()) ShowInfoMessage(tr("Selected objects added to the current project."));
  TFormSimple::accept();
}

bool InsertFromProjectFile(TKORProject& project, TKORObjectType kind, QWidget* owner) {
  QFileDialog dialog(owner, TFormInsertFromFile::tr("Open"), GetLastDirectory());
  TypeFilesByName(dialog);
  dialog.setObjectName(QStringLiteral("InsertFromProjectDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({TFormInsertFromFile::tr("Quintor file (*.qtr)"), TFormInsertFromFile::tr("All files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("qtr"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString fileName = dialog.selectedFiles().front();
  TFormInsertFromFile form(project, fileName, kind, owner);
  // True can also mean OK with nothing ticked, so it does not prove that the project changed.
  return form.exec() == QDialog::Accepted;
}
