/*
 * Runs the two commands that create a database or script from a model and that alter one from one
 * version to another. Both collect choices in a dialog, work on dictionaries loaded apart from the
 * project's model, settle all questions about folders, files and databases, and only then start a
 * TKORGenerator through RunOnWorker under a progress window. An empty version number stands for
 * the current model throughout; only then are choices written back and a result archived. The
 * password is kept out of the project's settings and blanked in the generated dictionary before
 * archiving. Failure reports and the list of produced files come after the progress window has
 * closed.
 */
#include "zGenerateDatabase.h"

#include "frmDialog.h"
#include "frmGenerate.h"
#include "frmGeneratedFiles.h"
#include "frmModifyDatabase.h"
#include "frmModelCheck.h"
#include "frmProgress.h"
#include "zApplication.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zGenerator.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zProgressScope.h"
#include "zRestructure.h"
#include "zPrompt.h"
#include "zSettingsList.h"
#include "zSideBySide.h"
#include "zVersions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("GenerateDatabase", text); }

// Without an application host the result is null, and the dialogs are opened without an owner
// window.
QWidget* Owner() {
  TKORApplicationHost* host = ApplicationHost();
  return host ? host->window : nullptr;
}

const QLatin1StringView kPassword(KORConnectionParam::Password);

// Runs the generation on a thread of its own while this thread keeps the
// windows painted and the progress window's count and Cancel alive. The
// dictionaries are the run's own copies: nothing else touches them meanwhile.
// An exception of the run is thrown here once the thread has ended.
bool RunOnWorker(TKORGenerator& generator, const std::function<bool()>& run, TFormProgress& progress) {
  // Atomic because the run's thread writes them while the window's thread reads them. They are two
  // separate values, so a refresh may briefly pair a new total with an old count. The callback
  // refers to these locals, so the generator must do its work within this function.
  std::atomic<int> done{0};
  std::atomic<int> total{0};
  generator.SetOnProgress([&done, &total](int tablesDone, int tables) {
    total.store(tables);
    done.store(tablesDone);
  });
  bool succeeded = false;
  // Cancel only asks the generator to stop; the outcome still comes from run, whose result is
  // stored through the reference captured here.
  RunOffWindowThread(
      progress, [&] { succeeded = run(); }, [&] { progress.SetCount(done.load(), total.load()); },
      [&generator] { generator.Cancel(); });
  return succeeded;
}

// "(Re)Generate old version...": the number of the archived version picked, empty when none.
QString SelectOldVersion(const TKORProject& project) {
  QStringList labels;
  project.Versions().GetVersionLabels(labels, 2, false);
  const QString label = PickFromNames(labels, Tr("Select an old version"));
  // Labels are for display and the project is addressed by number, so the pick is translated. An
  // empty label means the user chose nothing.
  return label.isEmpty() ? QString() : project.Versions().GetNumberOfLabel(label);
}

// The model check before generating the current model.
bool CheckModelForGeneration(TKORProject& project) {
  TKORApplicationHost* host = ApplicationHost();
  // A check supplied by the host replaces the dialog below entirely, and its answer is final.
  if (host && host->checkModelForGeneration) return host->checkModelForGeneration();
  TKORDataDictionary& dictionary = project.DataDictionary();
  const TKORMessageEvent message = host ? host->onMessage : TKORMessageEvent();
  return CheckKeepingUnsupported(dictionary, message, [&] {
    TFormModelCheck check(Owner());
    check.SetMessageCallback(message);
    return check.Run(false, dictionary, project.FileName());
  });
}

// Every setting of the source stored in the target, the password left out: it
// stays in this run's memory.
void AddValuesButPassword(TKORSettingsList& target, const TKORSettingsList& source) {
  for (int i = 0; i < source.Count(); ++i) {
    const QString name = source.GetName(i);
    // The name is compared without regard to case, so a key spelled "password" is held back too.
    // Settings that only the target has are left untouched.
    if (name.compare(kPassword, Qt::CaseInsensitive) != 0) target.StoreValue(name, source.GetValue(name));
  }
}

// The flag matters only for a cancelled run: a live one leaves objects behind in the database. The
// log line is added in either case.
QString FailureMessage(const TKORGenerator& generator, bool live) {
  QString message;
  if (generator.Cancelled()) {
    message = Tr("Database generation was cancelled.");
    if (live) message += u' ' + Tr("What was created before the cancel remains in the database.");
  } else {
    message = Tr("Database generation was not successful. The errors can be found in the logfile.") +
              QStringLiteral("\r\n\r\n") + Tr("Errors: %1").arg(generator.ErrorCount());
  }
  message += QStringLiteral("\r\n") + (generator.LogFile().isEmpty()
                                            ? Tr("The log file could not be written.")
                                            : Tr("Log file: %1").arg(generator.LogFile()));
  return message;
}

void UpdateCommandStates() {
  if (TKORApplicationHost* host = ApplicationHost(); host && host->updateCommandStates) host->updateCommandStates();
}

}  // namespace

QString ArchiveIfEnabled(TKORProject& project, const TKORDataDictionary& dictionary) {
  // The permission is read from the project's current model, not from the dictionary passed in,
  // which is only what gets archived.
  if (!project.DataDictionary().DatabaseSettings().enablemodifydatabase) return {};
  return project.ArchiveDictionaryVersion(dictionary);
}

void DoGenerateDatabase(bool oldVersion) {
  TKORProject* project = ActiveProject();
  if (!project) return;
  // The destructor refreshes the commands on every way out from here on: a cancelled dialog, an
  // early return, an exception or the normal end.
  struct TStates {
    ~TStates() { UpdateCommandStates(); }
  } states;

  // Stays empty for the current model; the tests of number further down rely on that.
  QString number;
  if (oldVersion) {
    number = SelectOldVersion(*project);
    if (number.isEmpty()) return;
  }
  auto work = std::make_unique<TKORDataDictionary>();
  TIntegersList selection;
  project->LoadVersionDictionary(number, *work);
  if (!ShowGenerateDialog(selection, *work, number, Owner())) return;
  work->AdjustGenerationOptions();
  // Kept aside because the project does not store it: the reload below would otherwise lose what
  // the user typed.
  const QString password = work->DDSETTINGS().GetValue(kPassword);

  if (number.isEmpty()) {
    // The project remembers the choices, the password excepted.
    TKORDataDictionary& current = project->DataDictionary();
    // Must come before the steps below: the index setting is read from the current model, and the
    // reload of the working copy picks the choices up from there.
    AddValuesButPassword(current.DDSETTINGS(), work->DDSETTINGS());
    if (current.DDSETTINGS().GetValue(QStringLiteral("AUTOCREATEINDEXESONKEYS")) == u"1") UpdateKeyIndexes(current);
    if (current.CountUnnamedConstraints() > 0 &&
        ConfirmYesNo(Tr("Your model contains constraints without constraint names.") + QStringLiteral("\r\n\r\n") +
                     Tr("It is recommended to give constraints a name. Quintor for Databases can give those "
                        "constraints a name automatically.") +
                     QStringLiteral("\r\n\r\n") + Tr("Would you like to name those constraints automatically now?")))
      current.ApplyDefaultConstraintTemplates();
    // Runs after indexes and names were added, so it judges the model that will be generated. If
    // it fails, the command ends but the choices, indexes and names stay in the model.
    if (!CheckModelForGeneration(*project))
      throw EKORError(Tr("Model contains error(s). Please correct the errors first."));
    // The new key indexes and constraint names are part of what is generated.
    work->Reset();
    project->LoadVersionDictionary(number, *work);
    // The reload brought the options in as stored, so the adjustment made after the dialog has to
    // be repeated.
    work->AdjustGenerationOptions();
    if (!password.isEmpty()) work->DDSETTINGS().StoreValue(kPassword, password);
  }

  std::unique_ptr<TKORDataDictionary> prepared;
  // Points to the dictionary that is run: the working copy itself or the prepared one. It owns
  // nothing, so both owners must live until the end of the function.
  TKORDataDictionary* generated = work.get();
  // A version of the data dictionary only was archived as it was generated.
  if (project->Versions().HasDiagrams(number)) {
    prepared = work->PrepareForGeneration(false, &selection);
    generated = prepared.get();
  }

  const TKORSettingsList& definition = generated->DatabaseSettings().fedbparams;
  QStringList folders;
  GetDirectoryParamValues(definition, generated->DDSETTINGS(), folders);
  // Folders and then files are settled before the generator exists; a refusal at any of them ends
  // the command with nothing generated.
  for (const QString& folder : std::as_const(folders))
    if (!EnsureDirectoryExists(folder)) return;
  QStringList outputFiles;
  GetFileParamValues(definition, generated->DDSETTINGS(), outputFiles);
  for (const QString& file : std::as_const(outputFiles))
    if (!PrepareOutputFile(file)) return;

  TKORGenerator generator;
  generator.SetProjectFile(QFileInfo(project->FileName()).fileName());
  generator.SetProjectName(project->GetProjectName());
  generator.SetAuthor(project->GetAuthor());
  generator.SetLogFolder(Options().logFilesDirectory);
  // In script mode the run writes files and leaves no database behind, so this decides what a
  // cancel message has to say.
  const bool live = !TKORGenerator::ScriptMode(*generated);
  QStringList files;
  QString archivedNumber;
  bool succeeded = false;
  {
    TProgressScope progress(Tr("Generating database"), Tr("Generating database. Please wait."));
    // If the run throws, everything below is skipped: nothing is archived, recorded or listed, and
    // the progress window goes with its scope.
    succeeded = RunOnWorker(generator, [&] { return generator.Run(*generated, files); }, *progress.Window());
    // The password served the run; the copy may be archived below.
    if (generated->DDSETTINGS().IndexOf(kPassword) >= 0) generated->DDSETTINGS().StoreValue(kPassword, QString());
    // An old version is already in the archive, so only a successful run of the current model is
    // stored, and only if the option asks for it.
    if (succeeded && Options().createNewVersion && number.isEmpty())
      archivedNumber = ArchiveIfEnabled(*project, *generated);
  }
  if (!succeeded) ShowErrorMessage(FailureMessage(generator, live));
  // Tested apart from success: files that a failed or cancelled run did produce are recorded and
  // shown as well. Two files are stored as "a.sql;b.sql".
  if (!files.isEmpty()) {
    project->SetLastGeneratedFiles(files.join(u';'));
    ShowGenerationResults(project, files, archivedNumber, Owner());
  }
}

namespace {

constexpr int kListedStatements = 10;  // statements a failure report names before it refers to the log

// A statement on one line, cut short where it is long.
QString StatementLine(const QString& statement) {
  constexpr int kLength = 160;
  const QString line = statement.simplified();
  // A line of 160 characters is kept whole; one of 161 is cut to 157 plus the three dots, which
  // makes 160 again. Line breaks and runs of blanks were reduced to single blanks before
  // measuring.
  return line.size() <= kLength ? line : line.left(kLength - 3) + QStringLiteral("...");
}

// The first few items of the list, a line each, and how many more there are.
template <class TList, class TLine>
void AppendListed(QString& message, const TList& items, TLine line) {
  // With 13 items the first 10 are listed and the last line reports 3 more; with exactly 10 there
  // is no such line.
  const qsizetype shown = std::min<qsizetype>(items.size(), kListedStatements);
  for (qsizetype i = 0; i < shown; ++i) message += QStringLiteral("\r\n  ") + line(items[i]);
  if (items.size() > shown)
    message += QStringLiteral("\r\n  ") + Tr("... and %1 more (see the log)").arg(items.size() - shown);
}

QString AlterFailureMessage(const TKORGenerator& generator, bool live) {
  QString message;
  if (generator.Cancelled())
    message = Tr("Alter database was cancelled.");
  else
    message = Tr("Modify database was not successful. The errors can be found in the logfile.") +
              QStringLiteral("\r\n\r\n") + Tr("Errors: %1").arg(generator.ErrorCount());
  if (live) {
    // A live alter is not one transaction on every server, and the run goes
    // on after a refused statement: the user must know what the database
    // holds now.
    const QStringList& done = generator.ExecutedStatements();
    message += QStringLiteral("\r\n\r\n") + Tr("Done, and kept by the database: %1 statement(s).").arg(done.size());
    AppendListed(message, done, StatementLine);
    const QList<TKORRefusedStatement>& refused = generator.RefusedStatements();
    if (!refused.isEmpty()) {
      message += QStringLiteral("\r\n\r\n") +
                 Tr("Not done, refused by the server: %1 statement(s).").arg(refused.size());
      // Statement and reason are shortened separately, so a long statement cannot push the
      // server's reason out of the report.
      AppendListed(message, refused, [](const TKORRefusedStatement& statement) -> QString {
        return StatementLine(statement.statement) + QStringLiteral(" (") + StatementLine(statement.reason) + u')';
      });
    }
    if (generator.Cancelled())
      message += QStringLiteral("\r\n\r\n") + Tr("Not done: the statements after the cancel.");
  }
  message += QStringLiteral("\r\n\r\n") + (generator.LogFile().isEmpty()
                                                  ? Tr("The log file could not be written.")
                                                  : Tr("Log file: %1").arg(generator.LogFile()));
  return message;
}

}  // namespace

void DoAlterDatabase() {
  TKORProject* project = ActiveProject();
  if (!project) return;
  struct TStates {
    ~TStates() { UpdateCommandStates(); }
  } states;
  TKORDataDictionary& current = project->DataDictionary();
  // Tested before the dialog opens, so the user does not fill in choices for a target that cannot
  // use them.
  if (!current.DatabaseSettings().enablemodifydatabase)
    throw EKORError(Tr("Modify database not supported for this target dbms."));

  QString fromVersion;
  QString toVersion;
  TKORSettingsList settings;
  if (!ShowAlterDatabaseDialog(*project, fromVersion, toVersion, settings, Owner())) return;

  // An empty number on either side means the current model takes part, so it is completed and
  // checked before it is loaded below.
  if (fromVersion.isEmpty() || toVersion.isEmpty()) {
    // Read from the dialog's settings, because the model receives them only further down, and not
    // at all when it is just the "from" side.
    if (settings.GetValue(QStringLiteral("AUTOCREATEINDEXESONKEYS")) == u"1") UpdateKeyIndexes(current);
    if (current.CountUnnamedConstraints() > 0 &&
        ConfirmYesNo(Tr("Your model contains constraints without constraint names.") + QStringLiteral("\r\n\r\n") +
                     Tr("It is recommended to give constraints a name. Quintor for Databases can give those "
                        "constraints a name automatically.") +
                     QStringLiteral("\r\n\r\n") + Tr("Would you like to name those constraints automatically now?")))
      current.ApplyDefaultConstraintTemplates();
    if (!CheckModelForGeneration(*project))
      throw EKORError(Tr("Model contains error(s). Please correct the errors first."));
  }
  // The project remembers the choices, the password excepted.
  if (toVersion.isEmpty()) AddValuesButPassword(current.DDSETTINGS(), settings);

  auto newModel = std::make_unique<TKORDataDictionary>();
  auto oldModel = std::make_unique<TKORDataDictionary>();
  const auto load = [&](const QString& number, TKORDataDictionary& dictionary) {
    project->LoadVersionDictionary(number, dictionary);
    // Both sides get the same choices, laid over the settings each version was stored with. This
    // must follow the load and precede the adjustment, which works on the combined result. The
    // password travels along, but only into these two working dictionaries.
    dictionary.DDSETTINGS().AddValues(settings);
    dictionary.AdjustGenerationOptions();
  };
  LoadVersionsSideBySide(toVersion, [&] { load(toVersion, *newModel); }, fromVersion,
                         [&] { load(fromVersion, *oldModel); });

  // The "to" side supplies both the parameter definitions and their values for all the checks that
  // follow.
  const TKORSettingsList& definition = newModel->DatabaseSettings().moddbparams;
  const TKORSettingsList& values = newModel->DDSETTINGS();
  QStringList folders;
  GetDirectoryParamValues(definition, values, folders);
  // Unlike when generating, a missing folder is an error here and is not offered for creation,
  // since the database to alter must already exist.
  for (const QString& folder : std::as_const(folders))
    if (!QDir(folder).exists())
      throw EKORError(Tr("Selected database directory \"%1\" does not exist.").arg(folder));
  const bool scriptMode = TKORGenerator::AlterScriptMode(*newModel);
  const QLatin1StringView databaseFileKey(KORConnectionParam::DatabaseFile);
  // A target that defines a database file is treated as file based. The file must exist even when
  // only a script is written; the confirmation is asked just for a live run.
  if (definition.IndexOf(databaseFileKey) >= 0) {
    const QString file = values.GetValue(databaseFileKey);
    if (file.isEmpty() || !QFileInfo::exists(file))
      throw EKORError(Tr("Invalid database file selected: \"%1\".").arg(file));
    if (!scriptMode && !ConfirmYesNo(Tr("You're about to modify an existing database (") + file +
                                     Tr("). Please be sure this is a test database. Don't modify a production "
                                        "database directly. Continue?")))
      return;
  } else if (!scriptMode) {
    // A server database is altered in place, and dropped columns and tables
    // lose their rows: the user confirms which database it is.
    const QString database = values.GetValue(QLatin1StringView(KORConnectionParam::DatabaseName));
    QString server = values.GetValue(QLatin1StringView(KORConnectionParam::Host));
    // The host names the server in the question; the server name stands in where no host is given.
    if (server.isEmpty()) server = values.GetValue(QLatin1StringView(KORConnectionParam::ServerName));
    // Passing both names in one arg call fills the two places at once, so a "%2" within the
    // database name is not replaced by the server.
    if (!ConfirmYesNo(Tr("You're about to modify the database \"%1\" on the server \"%2\". Please be sure this is a "
                         "test database. Don't modify a production database directly. Continue?")
                          .arg(database, server)))
      return;
  }
  // Asked last, so the user is not questioned about overwriting the script when an earlier check
  // would have stopped the command.
  if (scriptMode &&
      !PrepareOutputFile(values.GetValue(QLatin1StringView(KORConnectionParam::SQLModifyFile)).trimmed()))
    return;

  // Both are work dictionaries of their own: prepared where they stand, at once.
  const TKOROldVersions& versions = project->Versions();
  // Versions without diagrams are left as loaded, because they were archived in the form prepared
  // for generation.
  const auto prepare = [&versions](const QString& number, TKORDataDictionary& dictionary) {
    if (versions.HasDiagrams(number)) dictionary.PrepareCopyForGeneration(true);
  };
  // Each call changes only its own dictionary and the version list is just read, which is what
  // lets the two stand side by side.
  RunSideBySide([&] { prepare(toVersion, *newModel); }, [&] { prepare(fromVersion, *oldModel); });
  TKORDataDictionary* altered = newModel.get();
  TKORDataDictionary* base = oldModel.get();

  TKORGenerator generator;
  generator.SetProjectFile(QFileInfo(project->FileName()).fileName());
  generator.SetProjectName(project->GetProjectName());
  generator.SetAuthor(project->GetAuthor());
  generator.SetLogFolder(Options().logFilesDirectory);
  QStringList files;
  QString archivedNumber;
  bool succeeded = false;
  {
    TProgressScope progress(Tr("Modifying database"), Tr("Modifying database. Please wait."));
    // The new model comes first and the old one second; swapped, the run would lead back from the
    // new state to the old.
    succeeded = RunOnWorker(generator, [&] { return generator.Alter(*altered, *base, files); }, *progress.Window());
    // The password served the run; the new model may be archived below.
    if (altered->DDSETTINGS().IndexOf(kPassword) >= 0) altered->DDSETTINGS().StoreValue(kPassword, QString());
    // In contrast to generating, the option for creating versions is not consulted: a successful
    // alter to the current model is archived whenever the target allows it.
    if (succeeded && toVersion.isEmpty()) archivedNumber = ArchiveIfEnabled(*project, *altered);
  }
  if (!succeeded) ShowErrorMessage(AlterFailureMessage(generator, !scriptMode));
  if (!files.isEmpty()) {
    project->SetLastGeneratedFiles(files.join(u';'));
    ShowGenerationResults(project, files, archivedNumber, Owner());
  }
}
