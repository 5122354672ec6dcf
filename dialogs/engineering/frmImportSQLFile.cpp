/*
 * Asks for an SQL script and, for an import into the open project, whether the objects go to a new
 * subdiagram or the active diagram. OK runs accept(), which has Commit() check the file name and
 * closes the dialog only if that does not throw. The script is neither opened nor parsed here; the
 * caller takes its name from GetSQLFileName().
 */
#include "frmImportSQLFile.h"

#include "zExceptions.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zLabeledPickers.h"
#include "zLayoutGroupBox.h"
#include "zRegistry.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QGridLayout>
#include <QShowEvent>
#include <QVBoxLayout>

TFormImportSQLFile::TFormImportSQLFile(bool newProject, QWidget* parent) : TFormSimple(parent), m_newProject(newProject) {
  setObjectName(QStringLiteral("FormImportSQLFile"));
  setWindowTitle(tr("Import a SQL file"));
  SetRegistryKey(RegistryRootKey);
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Reverseengineeradatabaseus2")); }));

  auto* layout = new QVBoxLayout(ClientPanel());
  auto* info = new QLabel(
      tr("Please select the SQL file (a file with your SQL create table statements) you want to import."), ClientPanel());
  info->setObjectName(QStringLiteral("lInfo"));
  info->setWordWrap(true);
  layout->addWidget(info);

  auto* source = new QGroupBox(tr("Source: "), ClientPanel());
  source->setObjectName(QStringLiteral("gpSource"));
  auto* sourceLayout = new QGridLayout(source);
  m_file = new TKORLabeledFilePicker(source);
  m_file->setObjectName(QStringLiteral("eSQLFile"));
  m_file->SetFilter(tr("SQL file (*.sql)|*.sql|Text file (*.txt)|*.txt|All files (*.*)|*.*"));
  m_file->SetDefaultExt(QStringLiteral("sql"));
  m_file->BoundLabel()->SetCaption(tr("SQL file:"));
  AddLabeledRow(sourceLayout, 0, m_file);
  sourceLayout->setColumnMinimumWidth(0, 100);
  sourceLayout->setColumnStretch(1, 1);
  layout->addWidget(source);

  m_diagram = new QGroupBox(tr("Add imported objects to: "), ClientPanel());
  m_diagram->setObjectName(QStringLiteral("rgDiagram"));
  auto* diagramLayout = new QVBoxLayout(m_diagram);
  m_newSubdiagram = new QRadioButton(tr("New subdiagram"), m_diagram);
  m_newSubdiagram->setChecked(true);
  diagramLayout->addWidget(m_newSubdiagram);
  // No pointer is kept to this button: the two exclude each other within their group box, so the
  // state of m_newSubdiagram tells which is chosen.
  diagramLayout->addWidget(new QRadioButton(tr("Active diagram"), m_diagram));
  m_diagram->setVisible(!newProject);
  layout->addWidget(m_diagram);
  layout->addStretch();
  PlaceButtons();
  SetDesignSize(QSize(430, 0));
}

QString TFormImportSQLFile::GetSQLFileName() const { return m_file->text(); }

// For a new project the group is hidden with "New subdiagram" still checked, so m_newProject has
// to be tested as well.
bool TFormImportSQLFile::AddToNewSubdiagram() const { return !m_newProject && m_newSubdiagram->isChecked(); }

void TFormImportSQLFile::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  // Only a show made by the program sets the focus; restoring a minimized window leaves it alone.
  if (!event->spontaneous()) m_file->setFocus();
}

void TFormImportSQLFile::Commit() {
  // Trimmed, so that a name of blanks only counts as empty and gets the "required" message.
  const QString name = GetSQLFileName().trimmed();
  if (name.isEmpty()) throw EKORError(tr("SQL file is required."));
  // isFile() is also false for a folder, which is therefore refused with the same message.
  if (!QFileInfo(name).isFile()) throw EKORError(tr("Selected SQL file does not exist."));
}

void TFormImportSQLFile::accept() {
  // When Commit() throws, the base accept() is not reached and the user can correct the name.
  RunGuarded(this, [this] {
    Commit();
    TFormSimple::accept();
  });
}
