#pragma once

// Runs a script text in a fresh engine and reports what a caller sees: the
// printed output, or the first message with its line and column.

#include "zScriptEngine.h"

#include <QString>
#include <QStringList>

namespace ScriptTest {

struct TResult {
  bool compiled = false;
  bool ran = false;
  QString output;
  QString message;  // the first message, compile or run-time
  int line = 0;
  int column = 0;
};

inline TResult RunScript(const QString& source, const QStringList& scriptPaths = {}, const QString& fileRoot = {},
                         const TScriptLimits& limits = {}) {
  TScriptEngine engine;
  engine.SetScriptPaths(scriptPaths);
  engine.SetFileRoot(fileRoot);
  engine.SetLimits(limits);
  TResult result;
  result.compiled = engine.Compile(source.toUtf8(), QStringLiteral("test.pas"));
  const QList<TScriptMessage>* messages = &engine.CompileMessages();
  if (result.compiled) {
    result.ran = engine.Execute();
    result.output = engine.Output();
    messages = &engine.ExecMessages();
  }
  if (!messages->isEmpty()) {
    result.message = messages->front().text;
    result.line = messages->front().line;
    result.column = messages->front().column;
  }
  return result;
}

}  // namespace ScriptTest
