#pragma once

// The report script interpreter as a program uses it: the folders included
// files are found in, the one folder the file functions may use, the limits,
// then compile, execute, the messages and the printed output. The language
// is written down in GRAMMAR.md beside this file.

#include "zScriptTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

struct TScriptProgram;

// An error of compiling or running: its text and where it stands.
struct TScriptMessage {
  QString text;  // the whole message, with the file, line and column
  QString file;
  int line = 0;
  int column = 0;
};

class TScriptEngine {
public:
  TScriptEngine();
  ~TScriptEngine();
  TScriptEngine(const TScriptEngine&) = delete;
  TScriptEngine& operator=(const TScriptEngine&) = delete;

  // The folders an include directive looks in, in order.
  void SetScriptPaths(const QStringList& folders) { m_scriptPaths = folders; }
  // The only folder (with the folders below it) the file functions reach;
  // empty: the file functions refuse every name.
  void SetFileRoot(const QString& folder) { m_fileRoot = folder; }
  void SetLimits(const TScriptLimits& limits) { m_limits = limits; }
  // Set by another thread when the user cancels: compiling or running stops
  // at its next check with "The run was cancelled.". Not owned; may be null.
  void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
  const TScriptLimits& Limits() const { return m_limits; }

  // Compiles the text, named in messages as `name`. False, with the error in
  // CompileMessages(), when it does not compile.
  bool Compile(const QByteArray& source, const QString& name);
  // Runs what compiled: false, with the error in ExecMessages(), when the run
  // stops on an error (or nothing compiled). The printed text is Output(),
  // also after an error.
  bool Execute();

  const QList<TScriptMessage>& CompileMessages() const { return m_compileMessages; }
  const QList<TScriptMessage>& ExecMessages() const { return m_execMessages; }
  const QString& Output() const { return m_output; }
  // Whether the last compile or run stopped because the user cancelled.
  bool Cancelled() const { return m_cancelled; }
  // The files and folders the last run wrote or created, in the order of the
  // first write (also after an error).
  const QStringList& WrittenFiles() const { return m_writtenFiles; }

private:
  TScriptMessage Message(const QString& kind, const QString& text, TScriptPos pos) const;

  QStringList m_scriptPaths;
  QString m_fileRoot;
  TScriptLimits m_limits;
  const std::atomic<bool>* m_cancel = nullptr;
  TScriptWatch m_watch;
  qint64 m_compileMilliseconds = 0;
  bool m_cancelled = false;
  QStringList m_writtenFiles;
  std::unique_ptr<TScriptProgram> m_program;
  QList<TScriptMessage> m_compileMessages;
  QList<TScriptMessage> m_execMessages;
  QString m_output;
};
