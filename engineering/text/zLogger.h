#pragma once

#include "zNamedObject.h"

#include <QString>
#include <QStringList>

#include <functional>

class TKORLogger;

// How the logger builds its lines: a set of these bits.
using TKORLogOptions = quint8;
namespace KORLogOption {
// An Error line begins with "Error : " and the object's full name with " : ".
constexpr TKORLogOptions PrefixErrors = 1;
// A line of any other kind begins with the object's full name and " : ".
constexpr TKORLogOptions PrefixObjectNames = 2;
// A text holding a line break gets CR LF and "?" appended.
constexpr TKORLogOptions MarkMultiLine = 4;
constexpr TKORLogOptions Default = PrefixErrors | MarkMultiLine;
}  // namespace KORLogOption

// Told about every message before its line is built: (the logger, kind, the
// object the message is about or none, the caller's text unprefixed).
using TKORLogEvent =
    std::function<void(TKORLogger* sender, MessageKind kind, TKORNamedObject* object, const QString& text)>;

// Base names of the log files that engineering runs save.
inline constexpr char kCreateDBLogName[] = "CreateDBLog";
inline constexpr char kAlterDBLogName[] = "AlterDBLog";
inline constexpr char kImportLogName[] = "ImportDBLog";

// The messages of one engineering run (an import, a database creation, a drop
// script, a modify run) as lines of text, with an error count and a dated log
// file. Base of the database connections and of the restructure engine, so a
// connection or a restructure is its own log. Made for one run: only Clear
// empties it.
class TKORLogger {
public:
  TKORLogger() = default;
  virtual ~TKORLogger();
  TKORLogger(const TKORLogger&) = delete;
  TKORLogger& operator=(const TKORLogger&) = delete;

  // One entry per message; an entry may itself hold line breaks (CR LF).
  QStringList& Lines() { return m_lines; }
  const QStringList& Lines() const { return m_lines; }
  // Error messages logged since construction or the last Clear.
  int ErrorCount() const { return m_errorCount; }
  bool ContinueOnError() const { return m_continueOnError; }
  void SetContinueOnError(bool value) { m_continueOnError = value; }
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { m_enabled = value; }
  TKORLogOptions Options() const { return m_options; }
  void SetOptions(TKORLogOptions value) { m_options = value; }
  const TKORLogEvent& OnLog() const { return m_onLog; }
  void SetOnLog(TKORLogEvent event) { m_onLog = std::move(event); }

  // Records one message: OnLog first (an exception there reaches the caller);
  // then, while Enabled, the line built by the options is added and an Error is
  // counted. With ContinueOnError off an Error then throws EKORError carrying
  // the caller's text; the line is in Lines by then.
  virtual void Log(MessageKind kind, TKORNamedObject* object, const QString& text);

  // ErrorCount to 0, Lines emptied.
  void Clear();

  // Writes Lines to a new file in `folder` named baseName + "_" + today as
  // yyyymmdd + the first free number n = 1, 2, ... + ".txt" and returns its
  // path. The file is created exclusively (no existing file is ever reused or
  // overwritten), readable by the user only, as UTF-8 with each entry ended by
  // "\n" (CR LF inside entries become "\n"). Returns the empty text, and leaves
  // no file behind, when the file cannot be created or written; never throws.
  QString SaveLogToFile(const QString& folder, const QString& baseName) const;
  // SaveLogToFile into the log-file folder of the options, which is created
  // when missing.
  QString SaveLogToLogFolder(const QString& baseName) const;
  // The same for lines a logger built before (an import's log, copied from its
  // connection).
  static QString SaveLinesToFile(const QStringList& lines, const QString& folder, const QString& baseName);
  static QString SaveLinesToLogFolder(const QStringList& lines, const QString& baseName);

  // The line Log adds for a message under the given options.
  static QString BuildLine(TKORLogOptions options, MessageKind kind, const TKORNamedObject* object,
                           const QString& text);

private:
  QStringList m_lines;
  int m_errorCount = 0;
  bool m_continueOnError = true;
  bool m_enabled = true;
  TKORLogEvent m_onLog;
  TKORLogOptions m_options = KORLogOption::Default;
};
