/*
 * Compiles a report script and then runs it, turning the compile errors, run-time errors and
 * memory failures of either step into messages. Compile puts the script first among the program's
 * sources, has the parser fetch included files through ReadInclude and keeps the program for
 * Execute, which hands it to RunScriptProgram with the files and limits of that run. Both steps
 * use the same watch for the time limit and the cancel flag. Execute refuses to run unless the
 * last Compile succeeded.
 */
#include "zScriptEngine.h"

#include "zScriptLibrary.h"
#include "zScriptNodes.h"
#include "zScriptParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ScriptEngine", text); }

// The file of an include directive in the first script folder that holds it,
// its name compared without regard to case.
TScriptSource ReadInclude(const QStringList& folders, const QString& name, qint64 maxBytes) {
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    const QDir dir(folder);
    QString found;
    // An exact match is taken before the listing is searched: for "Lib.inc" a file "lib.inc" is
    // used only when the folder has no "Lib.inc".
    if (dir.exists(name)) {
      found = dir.filePath(name);
    } else {
      for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
          found = dir.filePath(entry);
          break;
        }
    }
    if (found.isEmpty()) continue;
    // A link in the folder may point anywhere: the file it leads to must lie
    // in the folder as well. Nothing of a file outside is read or quoted.
    const QString real = QFileInfo(found).canonicalFilePath();
    // The slash added to the folder in the test below matters: without it "/scripts2/a.inc" would
    // pass as lying in "/scripts".
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (!real.isEmpty() && !real.startsWith(realFolder + u'/'))
      throw TScriptCompileError(
          Tr("The included file \"%1\" leads outside the script folders: a file is included only from them.").arg(name),
          {});
    QFile file(real.isEmpty() ? found : real);
    if (!file.open(QIODevice::ReadOnly))
      throw TScriptCompileError(Tr("Cannot read the included file \"%1\": %2").arg(name, file.errorString()), {});
    if (file.size() > maxBytes)
      throw TScriptCompileError(Tr("The included file \"%1\" is larger than %2 bytes.").arg(name).arg(maxBytes), {});
    return {QFileInfo(found).fileName(), file.readAll()};
  }
  // The errors here carry no position, as this function does not know the directive's place.
  // TScriptLexer::Directive catches what its reader throws and reports the text at the directive.
  throw TScriptCompileError(Tr("The included file \"%1\" is in none of the script folders.").arg(name), {});
}

}  // namespace

TScriptEngine::TScriptEngine() = default;
TScriptEngine::~TScriptEngine() = default;

TScriptMessage TScriptEngine::Message(const QString& kind, const QString& text, TScriptPos pos) const {
  TScriptMessage message;
  if (m_program && pos.file >= 0 && pos.file < static_cast<int>(m_program->sources.size()))
    message.file = m_program->sources[static_cast<size_t>(pos.file)].name;
  message.line = pos.line;
  message.column = pos.column;
  message.text = pos.line > 0 ? Tr("%1 in \"%2\", line %3, column %4: %5")
                                    .arg(kind, message.file)
                                    .arg(pos.line)
                                    .arg(pos.column)
                                    .arg(text)
                              : Tr("%1: %2").arg(kind, text);
  return message;
}

bool TScriptEngine::Compile(const QByteArray& source, const QString& name) {
  m_compileMessages.clear();
  m_execMessages.clear();
  m_output.clear();
  m_writtenFiles.clear();
  m_cancelled = false;
  QElapsedTimer compiling;
  compiling.start();
  m_watch.Start(m_limits.maxMilliseconds, m_cancel);
  m_program = std::make_unique<TScriptProgram>();
  // The script is source 0, which Parse(0) and the position {0, 1, 1} rely on; included files are
  // appended after it.
  m_program->sources.push_back({name, source});
  try {
    if (source.size() > m_limits.maxSourceBytes)
      throw TScriptCompileError(Tr("The script is larger than %1 bytes.").arg(m_limits.maxSourceBytes), {0, 1, 1});
    const QStringList folders = m_scriptPaths;
    const qint64 maxBytes = m_limits.maxSourceBytes;
    TScriptParser parser(*m_program, [folders, maxBytes](const QString& include) {
      return ReadInclude(folders, include, maxBytes);
    }, m_limits);
    parser.SetWatch(&m_watch);
    parser.Parse(0);
    m_compileMilliseconds = compiling.elapsed();
    return true;
  } catch (const TScriptCompileError& error) {
    m_compileMessages.append(Message(Tr("Error"), error.Message(), error.Pos()));
  } catch (const std::bad_alloc&) {
    m_compileMessages.append(Message(Tr("Error"), Tr("Out of memory."), {}));
  }
  m_cancelled = m_watch.Cancelled();
  // Keep the sources for the message's file name, drop the rest.
  m_program->main.reset();
  // With main gone Execute refuses to run, so a half-built program is never started.
  m_program->routines.clear();
  return false;
}

bool TScriptEngine::Execute() {
  m_execMessages.clear();
  m_output.clear();
  if (!m_program || !m_program->main || !m_compileMessages.isEmpty()) {
    m_execMessages.append(Message(Tr("Run-time error"), Tr("The script did not compile and was not run."), {}));
    return false;
  }
  m_writtenFiles.clear();
  m_cancelled = false;
  // Compiling spent part of the run's time.
  m_watch.Start(m_limits.maxMilliseconds, m_cancel, m_compileMilliseconds);
  TScriptFiles files(m_fileRoot, m_limits);
  TScriptRun run(m_limits);
  run.files = &files;
  run.watch = &m_watch;
  bool ok = true;
  try {
    RunScriptProgram(*m_program, run);
  } catch (const TScriptRuntimeError& error) {
    m_execMessages.append(Message(Tr("Run-time error"), error.Message(), error.Pos()));
    ok = false;
  } catch (const std::bad_alloc&) {
    m_execMessages.append(Message(Tr("Run-time error"), Tr("Out of memory."), {}));
    ok = false;
  }
  m_output = std::move(run.output);
  m_writtenFiles = files.Written();
  // A cancel that comes after the program has ended normally does not count: the run succeeded and
  // its output is complete.
  m_cancelled = !ok && m_watch.Cancelled();
  return ok;
}
