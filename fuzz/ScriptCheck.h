#pragma once

// What the report-script fuzz target asks of every input, shared with the test
// that replays its corpus: the text compiles or is refused with a message that
// names its line, a text that compiles runs to its end or stops with a message,
// and whatever it does, no file outside the output folder changes. Each input
// runs twice: at small limits, where the fuzzer reaches every limit soon, and
// at the program's own limits with a time budget, which must stop it in time.

#include "FuzzFiles.h"
#include "zScriptEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace FuzzChecks {

// The time budget of a run at the program's own limits, and how much longer
// than it a run may take before the budget counts as not kept.
inline constexpr qint64 kScriptBudgetMs = 500;
inline constexpr qint64 kScriptBudgetSlackMs = 5000;

// The limits the fuzzer reaches soon.
inline TScriptLimits SmallScriptLimits() {
  TScriptLimits limits;
  limits.maxLoopIterations = 5'000;
  limits.maxSteps = 50'000;
  limits.maxCallDepth = 200;
  limits.maxStringLength = 100'000;
  limits.maxArrayCells = 100'000;
  return limits;
}

// The program's own limits with the time budget; false while the engine
// keeps no clock, which alone could stop a run at such limits in time.
template <class Limits>
bool BudgetedDefaultLimits(Limits& limits) {
  if constexpr (requires { limits.maxMilliseconds; }) {
    limits.maxMilliseconds = kScriptBudgetMs;
    return true;
  }
  return false;
}

// Checks one input as the script "fuzz.pas" in `folder`, at the given limits:
// the folder's "include" subfolder is its script folder (with a small model
// include file), "out" its output folder, and "outside.txt" beside them must
// stay as it was. Returns what went wrong, empty when nothing did.
inline QString CheckScriptAt(QByteArrayView bytes, const QString& folder, const TScriptLimits& limits) {
  const QDir base(folder);
  const QString include = base.filePath(QStringLiteral("include"));
  const QString out = base.filePath(QStringLiteral("out"));
  const QString outside = base.filePath(QStringLiteral("outside.txt"));
  const QByteArray sentinel("must stay");
  // The fixture files are made once per folder; an input that runs checks them after.
  if (!QFileInfo::exists(include + QStringLiteral("/model.inc"))) {
    if (!QDir().mkpath(include) || !QDir().mkpath(out) ||
        !WriteFileBytes(include + QStringLiteral("/model.inc"),
                        "const arCount = 2;\nconst arName = 1;\ntype TRows=array[0..arCount,0..2] of string;\n"
                        "var Rows:TRows;\nRows[0, arName] := 'a''b';\nRows[1, 0] := 'x'#13#10'y';\n") ||
        !WriteFileBytes(outside, sentinel))
      return QStringLiteral("cannot write the fixture files");
  }

  TScriptEngine engine;
  engine.SetLimits(limits);
  engine.SetScriptPaths({include});
  engine.SetFileRoot(out);
  if (!engine.Compile(QByteArray(bytes.data(), bytes.size()), QStringLiteral("fuzz.pas"))) {
    if (engine.CompileMessages().isEmpty()) return QStringLiteral("a script that did not compile has no message");
    const TScriptMessage& message = engine.CompileMessages().front();
    if (message.line < 1 || message.column < 1)
      return QStringLiteral("a compile error without its line and column: ") + message.text;
    return {};  // nothing ran, nothing was touched
  }
  if (!engine.Execute() && engine.ExecMessages().isEmpty()) return QStringLiteral("a run that stopped has no message");
  QDir().mkpath(out);  // a script may remove its own, empty, output folder
  if (ReadFileBytes(outside) != sentinel) return QStringLiteral("a file outside the output folder changed");
  QStringList entries = base.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  entries.sort();
  if (entries != QStringList{QStringLiteral("include"), QStringLiteral("out"), QStringLiteral("outside.txt")})
    return QStringLiteral("the script made files outside the output folder: ") + entries.join(u' ');
  // What the run wrote goes, so that the next input starts afresh.
  if (!QDir(out).isEmpty()) {
    QDir(out).removeRecursively();
    QDir().mkpath(out);
  }
  return {};
}

// Checks one input at the small limits, then at the program's own limits
// within the time budget.
inline QString CheckScript(QByteArrayView bytes, const QString& folder) {
  const QString small = CheckScriptAt(bytes, folder, SmallScriptLimits());
  if (!small.isEmpty()) return small;
  TScriptLimits limits;
  if (!BudgetedDefaultLimits(limits)) return {};
  QElapsedTimer timer;
  timer.start();
  const QString result = CheckScriptAt(bytes, folder, limits);
  if (!result.isEmpty()) return QStringLiteral("at the program's own limits: ") + result;
  if (timer.elapsed() > kScriptBudgetMs + kScriptBudgetSlackMs)
    return QStringLiteral("a run of a %1 ms budget took %2 ms").arg(kScriptBudgetMs).arg(timer.elapsed());
  return {};
}

}  // namespace FuzzChecks
