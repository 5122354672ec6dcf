#include "zImportDatabase.h"

#include "cvControl.h"
#include "cvDiagramCanvas.h"
#include "frmEditor.h"
#include "frmImportDatabase.h"
#include "frmImportOptions.h"
#include "frmImportSQLFile.h"
#include "frmProgress.h"
#include "frmSmartRelationshipFinder.h"
#include "zApplication.h"
#include "zAutoLayout.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zImporter.h"
#include "zLogger.h"
#include "zMessagesPanel.h"
#include "zProgressScope.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTargetDatabases.h"
#include "zVersions.h"

#include <QCoreApplication>
#include <QDate>
#include <QMenu>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ImportDatabase", text); }

QWidget* Owner() {
  TKORApplicationHost* host = ApplicationHost();
  return host ? host->window : nullptr;
}

// What the user chose in the dialogs.
struct TImportChoice {
  bool newProject = true;
  bool newSubdiagram = false;
  QString sqlFileName;
  TKORSettingsList params;
  TKORSettingsList options;
  QStringList tables;
};

bool AskChoice(const QString& targetID, bool sqlFile, TImportChoice& choice) {
  if (sqlFile) {
    TFormImportSQLFile dialog(choice.newProject, Owner());
    if (dialog.exec() != QDialog::Accepted) return false;
    choice.newSubdiagram = dialog.AddToNewSubdiagram();
    choice.sqlFileName = dialog.GetSQLFileName().trimmed();
    return true;
  }
  {
    TFormImportDatabase dialog(targetID, choice.newProject, Owner());
    if (dialog.exec() != QDialog::Accepted) return false;
    choice.params.Assign(dialog.GetConnectionParams());
    choice.options.Assign(dialog.ImportOptions());
    choice.newSubdiagram = dialog.AddToNewSubdiagram();
  }
  QCoreApplication::processEvents();
  return SelectTablesToImport(targetID, choice.params, choice.tables, Owner());
}

// Runs the importer on a thread of its own under the progress window, which
// shows its progress texts and the count of tables; Cancel stops the import at
// once, also while it waits on a server.
void RunImport(TKORImporter& importer, TKORDataDictionary& dictionary, int tableCount) {
  TProgressScope progress(Tr("Importing database..."),
                          PadRight(Tr("Importing database. Please wait."), u' ', 97));
  TFormProgress* window = progress.Window();
  // The last text of the import for the window, handed over between the threads.
  std::mutex textMutex;
  QString text;
  bool textNew = false;
  std::atomic<int> tablesDone{0};
  importer.SetOnProgress([&](TKORImporter*, const QString& progressText) {
    if (tableCount > 0 && progressText.startsWith(QLatin1StringView("Adding table"))) ++tablesDone;
    std::lock_guard lock(textMutex);
    text = progressText;
    textNew = true;
  });
  const auto show = [&] {
    {
      std::lock_guard lock(textMutex);
      if (textNew) window->SetText(text);
      textNew = false;
    }
    if (tableCount > 0) window->SetCount(std::min(tablesDone.load(), tableCount), tableCount);
  };
  RunOffWindowThread(*window, [&] { importer.Import(dictionary); }, show, [&importer] { importer.Cancel(); });
}

// A Warning of the import, with the place of its object in the imported
// dictionary (empty for none).
struct TImportWarning {
  TKORObjectLink object;
  QString text;
};

// Collects the import's Warnings as the importer logs them: their objects are
// kept by place, not by pointer, as the import may free an object it warned about.
void CollectWarnings(TKORImporter& importer, const TKORDataDictionary& imported, QList<TImportWarning>& warnings) {
  const TKOROwner* root = &imported;
  importer.SetOnLog([root, &warnings](TKORImporter*, MessageKind kind, TKORNamedObject* object, const QString& text) {
    if (kind != MessageKind::Warning) return;
    // An object not yet in the dictionary has no place to be found at later.
    const bool placed = object && GetRootDictionary(object) == root;
    warnings.append({placed ? LinkToObject(object) : TKORObjectLink(), text});
  });
}

// Lists the Warnings in the messages window, each linked to its object as it
// is in the model now: the imported objects were copied into the model with
// new IDs (their old ones in OldID) after `lastIDBefore`.
void ReportWarnings(const QList<TImportWarning>& warnings, TKORDataDictionary& model, int lastIDBefore) {
  TKORApplicationHost* host = ApplicationHost();
  if (warnings.isEmpty() || !host || (!host->messages && !host->onMessage)) return;
  QHash<int, int> newIDs;
  for (TKORNamedObject* object : model)
    if (object->ID() > lastIDBefore && !newIDs.contains(object->OldID())) newIDs.insert(object->OldID(), object->ID());
  const auto root = reinterpret_cast<quintptr>(static_cast<TKOROwner*>(&model));
  if (host->messages) host->messages->MarkNextMessage();
  for (const TImportWarning& warning : warnings) {
    TKORNamedObject* object = nullptr;
    if (!warning.object.IsEmpty()) {
      TKORObjectLink link = warning.object;
      link.root = root;
      link.path[0].id = newIDs.value(link.path[0].id, -1);
      object = ResolveObjectLink(&model, link);
    }
    if (host->messages)
      host->messages->AddMessage(MessageKind::Warning, object, warning.text);
    else
      host->onMessage(nullptr, MessageKind::Warning, object, warning.text);
  }
  if (host->messages) host->messages->ShowFirstNewMessage();
}

bool HasTables(const TKORDataDictionary& dictionary) {
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  return !entities.isEmpty();
}

// A new project for the target, with its main diagram; the open one is closed
// first (false when the user kept it).
TKORProject* MakeNewProject(const QString& targetID) {
  TKORApplicationHost* host = ApplicationHost();
  if (!host || !host->projects) return nullptr;
  if (ActiveProject()) {
    ShowInfoMessage(Tr("You're about to create a new project. You'll be asked to save your current project."));
    if (!CloseProject()) return nullptr;
  }
  TKORProject* project = host->projects->NewProject();
  if (host->projectCreated) host->projectCreated(project);
  project->DataDictionary().SetTargetDBMS(targetID);
  project->Diagrams().NewMainDiagram();
  return project;
}

// Lays out the symbols of the entities on the diagram, the others untouched.
void LayOutEntities(TKORDiagram& diagram, const TIntegersList& entityIDs) {
  auto* canvas = dynamic_cast<TCVDiagramCanvas*>(diagram.Canvas());
  if (!canvas) return;
  QList<TCVControl*> symbols;
  symbols.reserve(entityIDs.Count());
  for (int i = 0; i < entityIDs.Count(); ++i)
    if (auto* control = dynamic_cast<TCVControl*>(canvas->SymbolOf(entityIDs.Get(i)))) symbols.append(control);
  canvas->Panel().Selection().Clear();
  if (symbols.isEmpty()) return;
  TKORAutoLayout layout(&canvas->Panel());
  layout.SetStoredDiagram(&diagram);
  layout.Layout(&symbols);
  canvas->Panel().InvalidateAll();
}

void ArchiveImportedModel(TKORProject& project) {
  std::unique_ptr<TKORVersionInfo> entry = project.Versions().NewVersionInfo();
  entry->SetVersionType(TKORVersionType::DiagramsAndDictionary);
  entry->SetVersionLabel(Tr("Archived imported model ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  entry->SetComments(Tr("This version has been archived automatically after importing the database."));
  project.ArchiveVersion(std::move(entry));
}

}  // namespace

void BuildImportMenu(QMenu& menu, const TTargetDatabases& targets,
                     const std::function<void(const QString& targetID, bool sqlFile)>& import) {
  menu.clear();
  const auto byName = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  QStringList families = targets.GetFamilies();
  std::sort(families.begin(), families.end(), byName);
  QStringList names = targets.GetNames();
  std::sort(names.begin(), names.end(), byName);
  const auto escaped = [](QString text) { return text.replace(u'&', QLatin1StringView("&&")); };
  for (const QString& family : std::as_const(families)) {
    if (!targets.FamilyCanImport(family)) continue;
    QMenu* familyMenu = menu.addMenu(escaped(family));
    for (const QString& name : std::as_const(names)) {
      if (TargetFamilyName(name).compare(family, Qt::CaseInsensitive) != 0 || !targets.CanImport(name)) continue;
      const TTargetInfo& target = targets.FindByName(name);
      QMenu* targetMenu = familyMenu->addMenu(escaped(name));
      const QString id = target.ID;
      if (target.NativeImporter)
        QObject::connect(targetMenu->addAction(escaped(Tr("Import %1 from database...").arg(name))),
                         &QAction::triggered, &menu, [import, id] { import(id, false); });
      if (target.TargetType == TKORTargetType::SQL)
        QObject::connect(targetMenu->addAction(escaped(Tr("Import %1 SQL file...").arg(name))), &QAction::triggered,
                         &menu, [import, id] { import(id, true); });
    }
  }
}

void DoImport(const QString& targetID, bool sqlFile) {
  TKORApplicationHost* host = ApplicationHost();
  TImportChoice choice;
  if (ActiveProject() &&
      ConfirmYesNo(Tr("You have an open project. Would you like to add the imported objects to your current project?")))
    choice.newProject = false;
  if (!AskChoice(targetID, sqlFile, choice)) return;

  TKORImporter importer;
  importer.SetDBID(targetID);
  if (sqlFile) {
    importer.SetSQLFileName(choice.sqlFileName);
  } else {
    importer.Params().Assign(choice.params);
    importer.Options().Assign(choice.options);
    importer.SelectedTables() = choice.tables;
  }
  auto imported = std::make_unique<TKORDataDictionary>();
  QList<TImportWarning> warnings;
  CollectWarnings(importer, *imported, warnings);
  // The log goes to the log-file folder like those of generate and alter,
  // also when the import failed: it tells what went wrong.
  try {
    RunImport(importer, *imported, static_cast<int>(choice.tables.size()));
  } catch (...) {
    TKORLogger::SaveLinesToLogFolder(importer.Log(), QString::fromLatin1(kImportLogName));
    throw;
  }
  TKORLogger::SaveLinesToLogFolder(importer.Log(), QString::fromLatin1(kImportLogName));
  if (!HasTables(*imported)) {
    ShowInfoMessage(sqlFile ? Tr("No tables were found in the SQL file. Nothing was imported.")
                            : Tr("No tables were found in the database. Nothing was imported."));
    return;
  }

  TKORProject* project = nullptr;
  TKORDiagram* diagram = nullptr;
  if (choice.newProject) {
    // The server may have named a later target of its own.
    project = MakeNewProject(importer.DBID());
    if (!project) return;
    diagram = project->Diagrams().GetItem(0);
  } else {
    project = ActiveProject();
    diagram = choice.newSubdiagram ? project->Diagrams().NewDiagram() : project->GetActiveDiagramControl();
  }
  if (!diagram) throw EKORError(Tr("There is no diagram to put the imported objects on."));

  // Keys that were never declared may still show in the column names.
  if (imported->RelationshipCount() == 0 &&
      ConfirmYesNo(Tr("No relationships were found while importing the database. Would you like to start the Smart "
                      "Relationship Finder now?"))) {
    QString message;
    RunSmartRelationshipFinder(*imported, message, Owner());
    if (!message.isEmpty()) ShowInfoMessage(message);
  }

  TKORDataDictionary& model = project->DataDictionary();
  const int lastIDBefore = model.LastID();
  model.InsertFromDictionary(*imported);
  imported.reset();
  TIntegersList placed;
  project->PlaceObjectsWithoutControls(diagram, placed);
  // The window takes the project up as if read anew, which shows its main
  // diagram: the new subdiagram is made active only afterwards.
  if (host && host->projectLoaded) host->projectLoaded();
  if (choice.newSubdiagram) project->Diagrams().SetActiveDiagram(diagram);
  LayOutEntities(*diagram, placed);
  if (choice.newProject) ArchiveImportedModel(*project);
  ReportWarnings(warnings, model, lastIDBefore);

  if (ConfirmYesNo(Tr("Database imported. Do you want to view the log file?")))
    ShowText(importer.Log().join(QStringLiteral("\r\n")), Tr("Import log file"));
}
