#pragma once

#include "zLogger.h"
#include "zTemplateFiller.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class TDBConnection;
class TKORAttribute;
class TKORProcedure;
class TKORConstraint;
class TKORDataDictionary;
class TKORDatabaseObject;
class TKORDatabaseSettings;
class TKORDomain;
class TKOREntity;
class TKORIndex;
class TKORNamedObject;
class TKORSequence;
class TKORTable;
class TKORTrigger;
class TKORView;

// Called by AddTable before and after the statements of one table.
using TKORTableEvent = std::function<void(TKOREntity* entity)>;
// The time a run stamps into its log and script header.
using TKORClock = std::function<QDateTime()>;
// Told during an alter run with the tables done and the tables it handles.
using TKORTableProgressEvent = std::function<void(int done, int total)>;

// A statement the server refused in a live run, with the server's reason.
struct TKORRefusedStatement {
  QString statement;
  QString reason;
};

// Thrown through the engine when a live run's connection is lost: the server
// stopped answering (EConnectionLost). It is not an EKORError on purpose: the
// engine logs those and goes on with the next object, where no later
// statement would reach the server. `statement` is the one whose answer never
// came; whether the server did it is not known.
struct TDBConnectionLost {
  QString message;
  QString statement;
};

// Whether ModifyDatabase compares the two models itself, or the caller has
// just marked their differences (MarkDifferences of the new model against the
// old one) and changed neither model since.
enum class TKORComparison : quint8 { Compare, AlreadyMarked };

// Script types of the script header.
inline constexpr char kCreationScriptType[] = "Database creation script";
inline constexpr char kDropScriptType[] = "Database drop script";
inline constexpr char kAlterScriptType[] = "Alter database script";

// A name given for the length of a scope and put back when it ends, also when
// a statement throws on the way.
class TTemporaryName {
public:
  TTemporaryName(TKORNamedObject& object, const QString& name);
  ~TTemporaryName();
  TTemporaryName(const TTemporaryName&) = delete;
  TTemporaryName& operator=(const TTemporaryName&) = delete;

private:
  TKORNamedObject& m_object;
  QString m_name;
};

// Turns a model into the statements of its target and either runs them on the
// connection (live) or collects them as a script. Every statement is one of the
// target's templates filled for one model object; one virtual operation per
// kind of statement lets a database system whose dialect needs more than a
// template override just that statement.
//
// A run logs every step. A statement that fails on the server, and an object
// operation that fails, are logged as an Error and the run goes on with the
// next object; a run succeeds when it logged no Error. A lost connection ends
// a live run at once with TDBConnectionLost. One restructure serves
// one run: nothing is reset at the start of BuildDatabase or ModifyDatabase.
class TDBRestructure : public TKORLogger {
public:
  // The connection executes the statements and gives the target definition;
  // not owned.
  explicit TDBRestructure(TDBConnection* connection);
  ~TDBRestructure() override;

  bool ScriptOnly() const { return m_scriptOnly; }
  void SetScriptOnly(bool value) { m_scriptOnly = value; }
  TKORTemplateFiller& TemplateFiller() { return m_templateFiller; }
  TDBConnection* Connection() const { return m_connection; }
  TKORDataDictionary* NewDictionary() const { return m_newDictionary; }
  void SetNewDictionary(TKORDataDictionary* dictionary) { m_newDictionary = dictionary; }
  TKORDataDictionary* OldDictionary() const { return m_oldDictionary; }
  void SetOldDictionary(TKORDataDictionary* dictionary) { m_oldDictionary = dictionary; }

  // The script as built so far: lines joined by CR LF, headings included in
  // both modes. Grows by appending only.
  const QString& ScriptText() const { return m_script; }
  // The script's lines.
  QStringList Script() const;
  // Empties the script.
  void ClearScript() { m_script.clear(); }
  // Writes the script as UTF-8 with "\n" line ends through a QSaveFile, so a
  // failed write leaves an older file whole. Throws EKORFileError.
  void SaveScriptToFile(const QString& fileName) const;
  // Writes the text as UTF-8 with every CR LF as "\n", a piece of at most
  // chunkSize characters at a time: the script of a large model is never
  // copied whole. False when the device refused a write.
  static bool WriteScriptText(QIODevice& device, QStringView text, qsizetype chunkSize = qsizetype(1) << 18);

  // Header texts, set by the caller before a run.
  const QString& ProjectFile() const { return m_projectFile; }
  void SetProjectFile(const QString& value) { m_projectFile = value; }
  const QString& ProjectName() const { return m_projectName; }
  void SetProjectName(const QString& value) { m_projectName = value; }
  const QString& Author() const { return m_author; }
  void SetAuthor(const QString& value) { m_author = value; }
  // Folder of the generated files; kept for the callers, unused here.
  const QString& OutputFolder() const { return m_outputFolder; }
  void SetOutputFolder(const QString& value) { m_outputFolder = value; }
  bool StripStatementTerminator() const { return m_stripStatementTerminator; }
  void SetStripStatementTerminator(bool value) { m_stripStatementTerminator = value; }
  const TKORTableEvent& OnBeforeTable() const { return m_onBeforeTable; }
  void SetOnBeforeTable(TKORTableEvent event) { m_onBeforeTable = std::move(event); }
  const TKORTableEvent& OnAfterTable() const { return m_onAfterTable; }
  void SetOnAfterTable(TKORTableEvent event) { m_onAfterTable = std::move(event); }
  // ModifyDatabase tells it once the differences are known (none done) and
  // after each table it dropped, added or altered; unchanged tables do not
  // count.
  void SetOnTableProgress(TKORTableProgressEvent event) { m_onTableProgress = std::move(event); }
  // A live run's statements, in the order they were sent: those the server
  // ran, and those it refused. Nothing in script mode.
  const QStringList& ExecutedStatements() const { return m_executedStatements; }
  const QList<TKORRefusedStatement>& RefusedStatements() const { return m_refusedStatements; }
  // The clock of the log's "Date/time: " and the header's "Created on:";
  // the system clock unless a test sets its own.
  void SetClock(TKORClock clock) { m_clock = std::move(clock); }
  QDateTime Now() const;

  // The connection's target definition; none without a connection.
  TKORDatabaseSettings* GetSettings() const;

  // ---- Runs ---------------------------------------------------------------------------

  // Creates every object of the model, live or as a script. True when no Error
  // was logged; exceptions from outside the guarded object operations (Connect
  // failing, a non-ordinary exception) propagate.
  bool BuildDatabase(TKORDataDictionary* dictionary, bool scriptOnly);
  // Replaces the script with the drop script of the model; script mode always.
  // True when no Error was logged.
  bool GenerateDropScript(TKORDataDictionary* dictionary);
  // Alters the database built from the old model into the new one. A caller
  // that has just compared the two (to show the differences) passes
  // AlreadyMarked, and the comparison, the costliest step, is not made again.
  bool ModifyDatabase(TKORDataDictionary* newDictionary, TKORDataDictionary* oldDictionary, bool scriptOnly,
                      TKORComparison comparison = TKORComparison::Compare);
  // Sets MovedMark and InsertedBeforeMark on the columns of the new model.
  void MarkMovedColumns();

  // ---- Statement operations (one per template) -----------------------------------------

  virtual bool CreateTable(TKOREntity& entity);
  virtual bool AddColumn(TKORAttribute& attribute);
  virtual bool CreateIndex(TKORIndex& index);
  virtual bool CreateDomain(TKORDomain& domain);
  virtual bool CreateTrigger(TKORTrigger& trigger);
  virtual bool CreateView(TKORView& view);
  virtual bool CreateSequence(TKORSequence& sequence);
  virtual bool CreateProcedure(TKORProcedure& procedure);
  virtual bool AddPKConstraint(TKORConstraint& constraint);
  virtual bool AddFKConstraint(TKORConstraint& constraint);
  virtual bool AddNotNullConstraint(TKORConstraint& constraint);
  virtual bool AddUniqueConstraint(TKORConstraint& constraint);
  virtual bool AddCheckConstraint(TKORConstraint& constraint);
  virtual bool AddDefaultConstraint(TKORConstraint& constraint);
  virtual bool DropTable(TKOREntity& entity);
  // Nothing (false) for an unnamed constraint whose template needs the name
  // outside an optional section; otherwise the filled template.
  virtual bool DropConstraint(TKORConstraint& constraint, const QString& statementTemplate);
  virtual bool DropPKConstraint(TKORConstraint& constraint);
  virtual bool DropFKConstraint(TKORConstraint& constraint);
  virtual bool DropNotNullConstraint(TKORConstraint& constraint);
  virtual bool DropUniqueConstraint(TKORConstraint& constraint);
  virtual bool DropCheckConstraint(TKORConstraint& constraint);
  virtual bool DropDefaultConstraint(TKORConstraint& constraint);
  virtual bool DropIndex(TKORIndex& index);
  virtual bool DropColumn(TKORAttribute& attribute);
  virtual bool DropDomain(TKORDomain& domain);
  virtual bool DropTrigger(TKORTrigger& trigger);
  virtual bool DropView(TKORView& view);
  virtual bool DropSequence(TKORSequence& sequence);
  virtual bool DropProcedure(TKORProcedure& procedure);
  virtual bool ModifyColumn(TKORAttribute& attribute);
  virtual bool ModifyColumnDataType(TKORAttribute& attribute);
  virtual bool ModifyColumnPosition(TKORAttribute& attribute);
  virtual bool ModifyTableComment(TKOREntity& entity);
  virtual bool ModifyColumnComment(TKORAttribute& attribute);
  virtual bool RenameTable(TKOREntity& entity);
  virtual bool RenameColumn(TKORAttribute& attribute);
  // Why this engine cannot run live on this platform; empty when it can. A
  // live BuildDatabase or ModifyDatabase logs it as an Error and stops before
  // it touches a database or a file.
  virtual QString LiveRunRefusal() const { return {}; }
  // Creates the database itself; the base has nothing to create.
  virtual bool CreateDatabase() { return true; }
  // True when a changed table must be dropped and created again rather than
  // altered.
  virtual bool NeedsRecreate(TKOREntity& newEntity, TKOREntity& oldEntity) { return false; }
  // The filled copy statement of a recreated table, for a server that must be
  // told before rows are copied into some of its columns; the new table
  // carries its temporary name.
  virtual QString CopyDataStatement(TKOREntity& newEntity, const QString& statement) { return statement; }
  // Rebuilds a table through a temporary copy. False, with an Error, when the
  // table was not rebuilt: the old table then stands as it stood, with its
  // rows, keys, indexes and triggers, and the copy is gone.
  virtual bool RecreateTable(TKOREntity& newEntity, TKOREntity& oldEntity);

  // ---- Steps ------------------------------------------------------------------------------

  // Appends the statement to the script, or runs it live. False when it is
  // blank (nothing happens) and when it failed on the server (an Error with
  // the statement is logged).
  bool ExecuteStatement(const QString& statement);
  // ExecuteStatement for a trigger's or procedure's code. In a script, code
  // whose body holds the terminator goes between the target's
  // BLOCKTERMINATORBEGIN and BLOCKTERMINATOREND lines, closed by the block
  // terminator, so that the target's command-line client runs the script as
  // it stands.
  bool ExecuteCodeStatement(const QString& statement);
  // Dispatches by object type to the create or drop operation, honouring and
  // setting GeneratedMark; logs the outcome; an ordinary exception becomes an
  // Error and does not escape.
  void AddObject(TKORNamedObject* object);
  void DropObject(TKORNamedObject* object);
  // The objects of the list of the object type (class), under a heading or
  // sub-heading; views, procedures and sequences by PosNR. Nothing, not even
  // the heading, when the list holds none.
  void AddObjects(const QList<TKORNamedObject*>& list, TKORObjectType objectType, bool asHeading,
                  const QString& text);
  void DropObjects(const QList<TKORNamedObject*>& list, TKORObjectType objectType, bool asHeading,
                   const QString& text);
  void AddObjectList(const QList<TKORNamedObject*>& list);
  void DropObjectList(const QList<TKORNamedObject*>& list);
  // Called as a list of statements is written from start on, with written of
  // count objects done: reserves the script for the rest once it can be
  // foreseen.
  void ForeseeScript(qsizetype start, qsizetype written, qsizetype count);
  // A table with its indexes, constraints other than foreign keys and
  // descriptions, under its heading. The foreign keys, which wait until every
  // table exists, are appended to foreignKeys when given.
  bool AddTable(TKOREntity& entity, QList<TKORConstraint*>* foreignKeys = nullptr);
  bool DropTableWithParts(TKOREntity& entity);
  // The description statement of an entity or attribute, when it has one to
  // write (and, when altering, when it changed).
  void AddDescription(TKORDatabaseObject& object);
  // The description statements of a table and of each of its columns.
  void AddDescriptions(TKOREntity& entity);
  bool CreateDatabaseStep();
  void WriteHeading(const QString& text);
  void WriteSubHeading(const QString& text);
  void WriteScriptHeader(const QString& scriptType);

  // The statement trimmed of blanks and line breaks, without its trailing
  // terminator (the terminator as the definition writes it, "#13#10" ignored).
  static QString StripTerminator(const QString& statement, const QString& terminator);

  // ---- Steps of ModifyDatabase --------------------------------------------------------

  bool ModifyTable(TKOREntity& oldEntity);
  bool ModifyDomain(TKORDomain& oldDomain);
  void RecreateTableStep(TKOREntity& newEntity, TKOREntity& oldEntity);
  // After a table was not rebuilt: its foreign keys as they were.
  void KeepForeignKeysOf(TKOREntity& newEntity, TKOREntity& oldEntity);
  // Creates again each object of the list this run dropped.
  void RestoreDropped(const QList<TKORNamedObject*>& objects);
  // Copies the rows of the old table into the new one, named copyName on the
  // server, by the columns the two share; false, with an Error, when the copy
  // failed or does not hold every row.
  bool CopyRows(TKOREntity& newEntity, TKOREntity& oldEntity, const QString& copyName);
  // The Error of a table that was not rebuilt, with the reason.
  void LogNotRecreated(TKOREntity& oldEntity, const QString& reason);
  void RenameObjects(const QList<TKORNamedObject*>& list);
  void RenameObject(TKORNamedObject* object);
  void ModifyDataTypeStep(TKORAttribute& attribute);
  // Sets or drops the changed column's NOT NULL, or its default (dropping
  // the old one first unless this run dropped it), when the two versions
  // differ in it.
  void ModifyNullability(TKORAttribute& oldColumn, TKORAttribute& column);
  void ModifyDefault(TKORAttribute& oldColumn, TKORAttribute& column);
  void ModifyPositionStep(TKORAttribute& attribute);
  bool ModifyColumnSetDefault(TKORConstraint& constraint);
  bool ModifyColumnDropDefault(TKORConstraint& constraint);
  bool ModifyColumnSetNotNull(TKORConstraint& constraint);
  bool ModifyColumnDropNotNull(TKORConstraint& constraint);

protected:
  // The target definition; one with no templates (every statement empty)
  // without a connection.
  const TKORDatabaseSettings& Settings() const;
  // The begin or end script of the dictionary setting, made ready to run.
  QString PrepareDatabaseScript(const QString& settingKey) const;
  // Appends text to the script; a text starting with CR LF starts with an
  // empty line.
  void AppendScript(const QString& text);

private:
  struct TTableChanges;

  QString FillCommentStatement(const std::function<QString()>& fill);
  // The steps of ModifyDatabase between connecting and disconnecting.
  void ModifySteps(TKORComparison comparison);
  // What altering the old table in place into its counterpart does, worked
  // out before any statement; the same answer every time it is asked.
  TTableChanges TableChanges(TKOREntity& oldEntity, TKOREntity& entity) const;
  // The foreign keys of the old model that must go before the tables change:
  // those that changed or are gone, and those whose tables are dropped or
  // rebuilt, or that stand on a column, key or index that changes.
  QList<TKORNamedObject*> ForeignKeysToDrop(const QHash<const TKORTable*, TTableChanges>& changes,
                                            const QSet<const TKORTable*>& rebuilt);
  // A Warning for each constraint of the list that was not dropped because it
  // has no name the drop statement could name.
  void WarnUndroppedConstraints(const QList<TKORNamedObject*>& constraints);
  // The drop template of the constraint's kind; empty for an unknown kind.
  QString DropConstraintTemplate(const TKORConstraint& constraint) const;
  // Live: whether the copy holds as many rows as the original (an Error when
  // not, or when they cannot be counted). Always true in script mode.
  bool CopyHoldsAllRows(const QString& copyName, const QString& originalName);
  // The column constraint's template filled and executed; a constraint set
  // this way counts as created in this run.
  bool SetColumnConstraint(TKORConstraint& constraint, const QString& statementTemplate);

  bool m_scriptOnly = false;
  TKORTemplateFiller m_templateFiller;
  QString m_script;
  TDBConnection* m_connection;
  TKORDataDictionary* m_newDictionary = nullptr;
  TKORDataDictionary* m_oldDictionary = nullptr;
  QString m_projectFile;
  QString m_projectName;
  QString m_author;
  QString m_outputFolder;
  bool m_stripStatementTerminator = false;
  TKORTableEvent m_onBeforeTable;
  TKORTableEvent m_onAfterTable;
  TKORTableProgressEvent m_onTableProgress;
  QStringList m_executedStatements;
  QList<TKORRefusedStatement> m_refusedStatements;
  TKORClock m_clock;
  // Set by ExecuteStatement when the server refused a statement, so that the
  // object operation that made it is not reported as done.
  bool m_statementFailed = false;
  // BuildDatabase's checks that wait for every table; AddTable passes them over.
  QSet<const TKORConstraint*> m_deferredChecks;
  // While ModifyDatabase alters the tables: what it planned for each.
  const QHash<const TKORTable*, TTableChanges>* m_plannedChanges = nullptr;
};
