/*
 * Reads the table names of the source database on a worker thread, then lets the user pick from
 * them in a dual list. SelectTablesToImport() drives both steps and opens the dialog only when
 * there is something to choose. The dialog itself never touches the database; it works on the
 * names it is given.
 */
#include "frmImportOptions.h"

#include "zAttributesSelector.h"
#include "zDatabaseSettings.h"
#include "zImporter.h"
#include "zProgressScope.h"
#include "zRegistry.h"
#include "zSettingsList.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormImportOptions::TFormImportOptions(const QStringList& tables, QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormImportOptions"));
  setWindowTitle(tr("Select tables to import"));
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  auto* layout = new QVBoxLayout(ClientPanel());
  auto* info = new QLabel(tr("Select the tables you want to import. On the right you find the tables that will be "
                             "imported. On the left you find the tables found in the database you selected. Hold down "
                             "the shift-key to select multiple tables."),
                          ClientPanel());
  info->setObjectName(QStringLiteral("lInfo"));
  info->setWordWrap(true);
  layout->addWidget(info);
  m_list = new TKORDualListBox(ClientPanel());
  m_list->SetAvailableCaption(tr("Available tables:"));
  m_list->SetChosenCaption(tr("Tables to import:"));
  // Filled in one go: thousands of tables are added without a relayout each.
  m_list->ChosenList()->addItems(tables);
  layout->addWidget(m_list, 1);
  PlaceButtons();
  SetSizeable(true);
  resize(501, 509);
}

QStringList TFormImportOptions::ChosenTables() const { return m_list->ChosenItems(); }

bool SelectTablesToImport(const QString& targetID, const TKORSettingsList& params, QStringList& tables, QWidget* owner) {
  TKORDatabaseSettings target;
  if (!targetID.isEmpty()) {
    target.ID = targetID;
    target.LoadFromFile();
  }
  if (target.IsLibraryDriver()) return true;
  // Declared outside the block so that the names outlive the importer and the progress window,
  // both of which are gone before the selection dialog opens.
  QStringList found;
  {
    // The server may be slow to answer: the windows stay painted meanwhile,
    // and Cancel ends the wait.
    TKORImporter lister;
    lister.SetDBID(targetID);
    lister.Params().Assign(params);
    // A free function has no tr() of its own; this one looks the texts up in the "ImportDatabase"
    // context.
    const auto tr = [](const char* text) { return QCoreApplication::translate("ImportDatabase", text); };
    TProgressScope progress(tr("Importing database..."), tr("Reading the tables of the database. Please wait."));
    // The worker fills `found` by reference, so the list must not be read before this call has
    // returned.
    RunOffWindowThread(*progress.Window(), [&] { lister.ListTables(found); }, {}, [&lister] { lister.Cancel(); });
  }
  if (found.isEmpty()) return true;
  TFormImportOptions dialog(found, owner);
  // Returning here leaves the caller's `tables` as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  tables = dialog.ChosenTables();
  return true;
}
