#pragma once

// A script template's run: the model, the target's syntax and the report's
// settings written as three include files of the template language (dbset.inc,
// repopt.inc, datadict.inc), then the template compiled and run by our own
// interpreter (script/GRAMMAR.md). Template authors write against the names
// these files declare; reporttemplates/SCRIPTS.txt lists them.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>

class TKORConstraint;
class TKORDataDictionary;
class TKORDataType;
class TKORDatabaseSettings;
class TKORSettingsList;
class TIncludeFileWriter;

class TKORScript {
public:
  static constexpr char kDbSettingsFile[] = "dbset.inc";
  static constexpr char kReportOptionsFile[] = "repopt.inc";
  static constexpr char kModelFile[] = "datadict.inc";

  // The eleven object groups of datadict.inc, in the order their counts are
  // written.
  enum class TGroup : quint8 {
    Entities,
    Relationships,
    Attributes,
    ForeignKeys,
    Indexes,
    Domains,
    Sequences,
    Procedures,
    Views,
    Constraints,
    Triggers,
  };
  static constexpr int kGroupCount = 11;

  TKORScript();
  ~TKORScript();
  TKORScript(const TKORScript&) = delete;
  TKORScript& operator=(const TKORScript&) = delete;

  // The project settings datadict.inc describes (ProjectName, Author, ...);
  // none: those constants are empty. Not owned.
  void SetSettings(const TKORSettingsList* settings) { m_settings = settings; }
  // The lines of repopt.inc, as constant name and value, in order; each value
  // is written as a string literal.
  void SetReportConstants(QList<QPair<QString, QString>> constants) { m_reportConstants = std::move(constants); }
  // Where the include files are written; the first script folder of the run.
  // Each run should have a folder of its own, so that two runs at once cannot
  // read each other's model.
  void SetDataFolder(const QString& folder) { m_dataFolder = folder; }
  // The folders searched for included files after the data folder.
  void SetTemplateFolders(const QStringList& folders) { m_templateFolders = folders; }
  // The only folder the template's file functions may use (the report's
  // output folder).
  void SetOutputFolder(const QString& folder) { m_outputFolder = folder; }
  // Set by another thread when the user cancels the run; not owned, may be
  // null.
  void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

  // Writes the include files of the model, then compiles and runs the script
  // (`name` is how messages name it). True when neither compiling nor running
  // reported an error. Throws EKORFileError when an include file cannot be
  // written.
  bool RunScript(const QByteArray& script, const QString& name, TKORDataDictionary& dictionary);
  // dbset.inc, repopt.inc and datadict.inc into the data folder, each
  // replacing the file that was there. Throws EKORFileError.
  void WriteIncludeFiles(TKORDataDictionary& dictionary);
  // Compiles and runs the script; fills the messages and the output. Nothing
  // is run when compiling failed.
  bool ExecuteScript(const QByteArray& script, const QString& name);

  // The number of objects of the group written to datadict.inc by the last
  // WriteIncludeFiles.
  int Count(TGroup group) const { return m_counts[static_cast<size_t>(group)]; }
  const QStringList& CompileMessages() const { return m_compileMessages; }
  const QStringList& ExecMessages() const { return m_execMessages; }
  // What the script printed.
  const QString& Output() const { return m_output; }
  // Whether the last ExecuteScript stopped because the user cancelled.
  bool Cancelled() const { return m_cancelled; }
  // The files and folders the template's last run wrote or created.
  const QStringList& WrittenFiles() const { return m_writtenFiles; }

  // The value as a string literal of the template language: in single
  // quotes, each quote doubled, every line break (CR LF, CR or LF) written as
  // the six characters #13#10, so that no text can end the literal early.
  static QString PascalLiteral(const QString& value);
  // A constraint's check value as it goes into a statement (VALUE as the
  // column's name, literals in the target's quotes); empty without one.
  static QString CheckScriptValue(const TKORConstraint* constraint);
  // A default value as it goes into a statement: "[expression]" unbracketed,
  // a text, date or set value quoted for the target, anything else unchanged.
  static QString DefaultScriptValue(const QString& value, const TKORDataType& dataType,
                                    const TKORDatabaseSettings& settings);

private:
  void WriteDbSettingsInclude(const TKORDatabaseSettings& settings, const QString& fileName) const;
  void WriteReportOptionsInclude(const QString& fileName) const;
  void WriteModelInclude(TKORDataDictionary& dictionary, const QString& fileName);

  const TKORSettingsList* m_settings = nullptr;
  QList<QPair<QString, QString>> m_reportConstants;
  QString m_dataFolder;
  QStringList m_templateFolders;
  QString m_outputFolder;
  const std::atomic<bool>* m_cancel = nullptr;
  bool m_cancelled = false;
  QStringList m_writtenFiles;
  std::array<int, kGroupCount> m_counts{};
  QStringList m_compileMessages;
  QStringList m_execMessages;
  QString m_output;
};
