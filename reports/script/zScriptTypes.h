#pragma once

// The values, types, positions and errors of the report script interpreter
// (the language is described in GRAMMAR.md beside this file).

#include <QString>
#include <QtGlobal>

#include <QElapsedTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

enum class TScriptBaseType : quint8 { Void, Integer, Float, String, Boolean, Array };

// A type: a scalar, or a static array of a scalar element with one pair of
// bounds per dimension (arrays of arrays are flattened into dimensions).
struct TScriptType {
  TScriptBaseType base = TScriptBaseType::Void;
  TScriptBaseType element = TScriptBaseType::Void;
  std::vector<std::pair<qint64, qint64>> bounds;
  qint64 cells = 0;

  bool IsScalar() const { return base != TScriptBaseType::Void && base != TScriptBaseType::Array; }
  bool IsNumber() const { return base == TScriptBaseType::Integer || base == TScriptBaseType::Float; }
  bool SameAs(const TScriptType& other) const {
    return base == other.base && element == other.element && bounds == other.bounds;
  }
  QString Name() const;
};

// The one instance of each scalar type (and Void).
const TScriptType* ScriptType(TScriptBaseType base);
QString ScriptTypeName(TScriptBaseType base);

// Where a token or node stands: the source file (index into the program's
// sources), its line and its column (both from 1, the column in characters).
struct TScriptPos {
  int file = 0;
  int line = 0;
  int column = 0;
};

// A scalar value; the static type says which member counts (Booleans are 0
// and 1 in `i`).
struct TScriptValue {
  QString s;
  qint64 i = 0;
  double f = 0;
};

// A static array's cells, flat, in row order, in the store of its element type.
struct TScriptArray {
  const TScriptType* type = nullptr;
  std::vector<QString> strings;
  std::vector<qint64> ints;  // Integer and Boolean elements
  std::vector<double> floats;

  explicit TScriptArray(const TScriptType* arrayType);
};

// A variable of a frame: a scalar value, an owned array, or (for a var
// parameter) the address of the caller's value or array.
struct TScriptSlot {
  TScriptValue value;
  std::unique_ptr<TScriptArray> array;
  void* ref = nullptr;
};

// A compile error: stops compiling at the position.
class TScriptCompileError : public std::exception {
public:
  TScriptCompileError(QString message, TScriptPos pos) : m_message(std::move(message)), m_pos(pos) {}
  const QString& Message() const noexcept { return m_message; }
  TScriptPos Pos() const noexcept { return m_pos; }
  const char* what() const noexcept override { return "script compile error"; }

private:
  QString m_message;
  TScriptPos m_pos;
};

// A run-time error: stops the run. Raised without a position by the library,
// which the statement that called it adds.
class TScriptRuntimeError : public std::exception {
public:
  explicit TScriptRuntimeError(QString message, TScriptPos pos = {}) : m_message(std::move(message)), m_pos(pos) {}
  const QString& Message() const noexcept { return m_message; }
  TScriptPos Pos() const noexcept { return m_pos; }
  void SetPosIfUnset(TScriptPos pos) {
    if (m_pos.line == 0) m_pos = pos;
  }
  const char* what() const noexcept override { return "script run-time error"; }

private:
  QString m_message;
  TScriptPos m_pos;
};

// What a run and a compile may take. The defaults suit a report of a very
// large model; the fuzz target sets small ones.
struct TScriptLimits {
  qint64 maxLoopIterations = 100'000'000;  // of one loop
  qint64 maxSteps = 2'000'000'000;         // loop iterations and calls of a whole run
  int maxCallDepth = 1000;
  qint64 maxStackBytes = 3 * 1024 * 1024;  // native stack a run may use
  qint64 maxStringLength = 128 * 1024 * 1024;  // characters of one string or of the output
  qint64 maxArrayCells = 64 * 1024 * 1024;     // all arrays alive at once
  int maxNesting = 200;                        // statements and expressions nested while compiling
  int maxIncludeDepth = 16;
  qint64 maxSourceBytes = qint64(1) << 30;  // one source file

  // The budget of a whole compile and run together, however the work is
  // spread over loops, calls, includes and files.
  qint64 maxMilliseconds = 120'000;             // compiling and running
  qint64 maxHeldBytes = qint64(2) << 30;        // strings and array cells held at once
  int maxIncludes = 10'000;                     // include directives read
  qint64 maxIncludedBytes = qint64(2) << 30;    // all the text they read
  qint64 maxWrittenBytes = qint64(2) << 30;     // written to files
  qint64 maxCreatedFiles = 100'000;             // files and folders created
  int maxFolderDepth = 32;                      // folders below the output folder
};

// The clock and the Cancel of a compile and the run after it: both ask it
// from time to time whether they must stop.
class TScriptWatch {
public:
  // Starts the clock with `spent` milliseconds of the limit gone already;
  // `cancel` (may be null) is set by another thread when the user cancels.
  void Start(qint64 maxMilliseconds, const std::atomic<bool>* cancel, qint64 spent = 0) {
    m_maxMilliseconds = maxMilliseconds;
    m_spent = spent;
    m_cancel = cancel;
    m_clock.start();
  }
  bool Cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }
  // Empty while the work may go on; else the message that stops it.
  QString StopReason() const;

private:
  QElapsedTimer m_clock;
  qint64 m_maxMilliseconds = 0;
  qint64 m_spent = 0;
  const std::atomic<bool>* m_cancel = nullptr;
};

// What a string takes in memory, as the run counts it.
inline qint64 ScriptTextBytes(const QString& text) { return static_cast<qint64>(text.size()) * 2; }
