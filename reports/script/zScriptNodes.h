#pragma once

// The compiled form of a script: typed expression and statement trees that
// evaluate themselves, the routines, and the state of one run. The parser
// checks the types, so each node is asked only for the kind of value its
// static type gives.

#include "zScriptLexer.h"
#include "zScriptTypes.h"

#include <QString>

#include <memory>
#include <vector>

class TScriptFiles;
struct TScriptRoutine;

// The state of one run of a program.
struct TScriptRun {
  explicit TScriptRun(const TScriptLimits& runLimits) : limits(runLimits) {}

  const TScriptLimits& limits;
  std::vector<TScriptSlot> globals;
  TScriptSlot* frame = nullptr;  // the locals of the routine running
  QString output;
  qint64 steps = 0;
  int depth = 0;
  const char* stackBase = nullptr;
  qint64 arrayCells = 0;
  qint64 heldBytes = 0;  // strings in variables, array cells and strings being built
  TScriptFiles* files = nullptr;
  const TScriptWatch* watch = nullptr;  // none: the run has no clock and no Cancel

  // One more loop iteration or call of the run's budget; now and then the
  // clock and the Cancel are asked too.
  void Step(TScriptPos pos) {
    if (++steps > limits.maxSteps) StepsExceeded(pos);
    if ((steps & 1023) == 0 && watch) Poll(pos);
  }
  [[noreturn]] void StepsExceeded(TScriptPos pos) const;
  // Throws when the run's time is spent or the user cancelled.
  void Poll(TScriptPos pos) const;
  // Counts `bytes` more held by the run; refuses them beyond the limit.
  void Hold(qint64 bytes) {
    if (bytes > 0 && bytes > limits.maxHeldBytes - heldBytes) HeldExceeded();
    heldBytes += bytes;
  }
  void Release(qint64 bytes) { heldBytes -= bytes; }
  // Refuses to build a string of `bytes` that the run could not hold.
  void CheckRoom(qint64 bytes) const {
    if (bytes > limits.maxHeldBytes - heldBytes) HeldExceeded();
  }
  // A place's string becomes `value`: the difference counted.
  void Store(QString& place, QString value) {
    Hold(ScriptTextBytes(value) - ScriptTextBytes(place));
    place = std::move(value);
  }
  [[noreturn]] void HeldExceeded() const;
  // Refuses a string of `length` characters beyond the limit.
  void CheckLength(qint64 length) const {
    if (length > limits.maxStringLength) LengthExceeded();
  }
  [[noreturn]] void LengthExceeded() const;
  // A new array of the type, counted against the run's cells.
  std::unique_ptr<TScriptArray> NewArray(const TScriptType* type);
  void FreeArray(std::unique_ptr<TScriptArray>& array);
};

// A string the run holds while it evaluates more (the left side of a join
// while the right is worked out): counted until the guard goes.
class TScriptHold {
public:
  TScriptHold(TScriptRun& run, qint64 bytes) : m_run(run) { Grow(bytes); }
  ~TScriptHold() { m_run.Release(m_bytes); }
  TScriptHold(const TScriptHold&) = delete;
  TScriptHold& operator=(const TScriptHold&) = delete;
  void Grow(qint64 bytes) {
    m_run.Hold(bytes);
    m_bytes += bytes;
  }

private:
  TScriptRun& m_run;
  qint64 m_bytes = 0;
};

class TScriptExpr {
public:
  TScriptExpr(const TScriptType* type, TScriptPos pos) : m_type(type), m_pos(pos) {}
  virtual ~TScriptExpr() = default;
  TScriptExpr(const TScriptExpr&) = delete;
  TScriptExpr& operator=(const TScriptExpr&) = delete;

  const TScriptType* Type() const { return m_type; }
  TScriptBaseType Base() const { return m_type->base; }
  TScriptPos Pos() const { return m_pos; }
  // How deep the tree under this node goes; the parser bounds it so that
  // evaluating never recurses without limit.
  int Depth() const { return m_depth; }
  void SetDepth(int depth) { m_depth = depth; }

  // Integer and Boolean (0 or 1) values.
  virtual qint64 EvalInt(TScriptRun& run) const;
  // Float values; an Integer node answers its value converted.
  virtual double EvalFloat(TScriptRun& run) const;
  virtual QString EvalStr(TScriptRun& run) const;
  virtual bool EvalBool(TScriptRun& run) const { return EvalInt(run) != 0; }
  // The value of a scalar node in its slot of a value.
  void EvalInto(TScriptRun& run, TScriptValue& value) const;

  virtual bool IsConstant() const { return false; }
  // Variables and array cells are places to assign to or pass by reference.
  virtual bool IsPlace() const { return false; }
  virtual QString* StrRef(TScriptRun& run) const;
  virtual qint64* IntRef(TScriptRun& run) const;
  virtual double* FloatRef(TScriptRun& run) const;
  virtual TScriptArray* ArrayRef(TScriptRun& run) const;
  // Calls (of routines and built-ins): run it, the result in `result`.
  virtual void Invoke(TScriptRun& run, TScriptValue& result) const;

private:
  const TScriptType* m_type;
  TScriptPos m_pos;
  int m_depth = 1;
};
using TScriptExprPtr = std::unique_ptr<TScriptExpr>;

// A constant: literals, named constants and folded constant expressions.
class TScriptLiteral : public TScriptExpr {
public:
  TScriptLiteral(const TScriptType* type, TScriptPos pos, TScriptValue value)
      : TScriptExpr(type, pos), m_value(std::move(value)) {}
  const TScriptValue& Value() const { return m_value; }
  // A string constant joined with the next one while compiling.
  void Append(const QString& tail) { m_value.s += tail; }
  qint64 EvalInt(TScriptRun&) const override { return m_value.i; }
  double EvalFloat(TScriptRun&) const override {
    return Base() == TScriptBaseType::Float ? m_value.f : static_cast<double>(m_value.i);
  }
  QString EvalStr(TScriptRun&) const override { return m_value.s; }
  bool IsConstant() const override { return true; }

private:
  TScriptValue m_value;
};

enum class TScriptScope : quint8 { Global, Local, LocalRef };

// A variable: global, local, or a local var parameter holding the caller's place.
class TScriptVariable : public TScriptExpr {
public:
  TScriptVariable(const TScriptType* type, TScriptPos pos, TScriptScope scope, int slot)
      : TScriptExpr(type, pos), m_scope(scope), m_slot(slot) {}
  TScriptScope Scope() const { return m_scope; }
  int Slot() const { return m_slot; }

  qint64 EvalInt(TScriptRun& run) const override { return *IntRef(run); }
  double EvalFloat(TScriptRun& run) const override {
    return Base() == TScriptBaseType::Float ? *FloatRef(run) : static_cast<double>(*IntRef(run));
  }
  QString EvalStr(TScriptRun& run) const override { return *StrRef(run); }
  bool IsPlace() const override { return true; }
  QString* StrRef(TScriptRun& run) const override;
  qint64* IntRef(TScriptRun& run) const override;
  double* FloatRef(TScriptRun& run) const override;
  TScriptArray* ArrayRef(TScriptRun& run) const override;

private:
  TScriptSlot& SlotOf(TScriptRun& run) const {
    return m_scope == TScriptScope::Global ? run.globals[static_cast<size_t>(m_slot)] : run.frame[m_slot];
  }
  TScriptScope m_scope;
  int m_slot;
};

// A cell of an array: the array (a place) and one index per dimension.
class TScriptIndex : public TScriptExpr {
public:
  TScriptIndex(const TScriptType* elementType, TScriptPos pos, TScriptExprPtr array,
               std::vector<TScriptExprPtr> indexes);
  qint64 EvalInt(TScriptRun& run) const override { return *IntRef(run); }
  double EvalFloat(TScriptRun& run) const override {
    return Base() == TScriptBaseType::Float ? *FloatRef(run) : static_cast<double>(*IntRef(run));
  }
  QString EvalStr(TScriptRun& run) const override { return *StrRef(run); }
  bool IsPlace() const override { return true; }
  QString* StrRef(TScriptRun& run) const override;
  qint64* IntRef(TScriptRun& run) const override;
  double* FloatRef(TScriptRun& run) const override;

private:
  size_t Cell(TScriptRun& run, TScriptArray*& array) const;
  TScriptExprPtr m_array;
  std::vector<TScriptExprPtr> m_indexes;
};

// s[i]: the character of a string at i (from 1), as a string.
class TScriptCharAt : public TScriptExpr {
public:
  TScriptCharAt(TScriptPos pos, TScriptExprPtr text, TScriptExprPtr index);
  QString EvalStr(TScriptRun& run) const override;

private:
  TScriptExprPtr m_text;
  TScriptExprPtr m_index;
};

enum class TScriptOp : quint8 {
  Add,
  Subtract,
  Multiply,
  Divide,
  IntDiv,
  Mod,
  And,
  Or,
  Xor,
  Shl,
  Shr,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Negate,
  Not,
};

class TScriptUnary : public TScriptExpr {
public:
  TScriptUnary(const TScriptType* type, TScriptPos pos, TScriptOp op, TScriptExprPtr operand);
  qint64 EvalInt(TScriptRun& run) const override;
  double EvalFloat(TScriptRun& run) const override;

private:
  TScriptOp m_op;
  TScriptExprPtr m_operand;
};

// A binary operator on two operands of the types the parser checked: the
// operands' common type decides how they are evaluated.
class TScriptBinary : public TScriptExpr {
public:
  TScriptBinary(const TScriptType* type, TScriptPos pos, TScriptOp op, TScriptBaseType operands, TScriptExprPtr left,
                TScriptExprPtr right);
  qint64 EvalInt(TScriptRun& run) const override;
  double EvalFloat(TScriptRun& run) const override;

private:
  TScriptOp m_op;
  TScriptBaseType m_operands;
  TScriptExprPtr m_left;
  TScriptExprPtr m_right;
};

// a + b + c... of strings, joined once.
class TScriptConcat : public TScriptExpr {
public:
  TScriptConcat(TScriptPos pos, std::vector<TScriptExprPtr> parts);
  QString EvalStr(TScriptRun& run) const override;
  std::vector<TScriptExprPtr>& Parts() { return m_parts; }

private:
  std::vector<TScriptExprPtr> m_parts;
};

// A call of a routine of the script.
class TScriptCall : public TScriptExpr {
public:
  TScriptCall(const TScriptType* type, TScriptPos pos, const TScriptRoutine* routine,
              std::vector<TScriptExprPtr> args);
  qint64 EvalInt(TScriptRun& run) const override;
  double EvalFloat(TScriptRun& run) const override;
  QString EvalStr(TScriptRun& run) const override;
  void Invoke(TScriptRun& run, TScriptValue& result) const override;

private:
  const TScriptRoutine* m_routine;
  std::vector<TScriptExprPtr> m_args;
};

struct TScriptBuiltin;
// What a built-in receives: its arguments by the kinds it declares, the
// places of its var arguments, and the run.
struct TScriptBuiltinCall {
  TScriptRun& run;
  int count = 0;
  TScriptValue args[4];
  void* refs[4] = {};
  TScriptValue result;
};

class TScriptBuiltinExpr : public TScriptExpr {
public:
  TScriptBuiltinExpr(const TScriptType* type, TScriptPos pos, const TScriptBuiltin* builtin,
                     std::vector<TScriptExprPtr> args);
  qint64 EvalInt(TScriptRun& run) const override;
  double EvalFloat(TScriptRun& run) const override;
  QString EvalStr(TScriptRun& run) const override;
  void Invoke(TScriptRun& run, TScriptValue& result) const override;

private:
  const TScriptBuiltin* m_builtin;
  std::vector<TScriptExprPtr> m_args;
};

// ---- Statements ----------------------------------------------------------------

enum class TScriptFlow : quint8 { Normal, Break, Continue, Exit };

class TScriptStmt {
public:
  explicit TScriptStmt(TScriptPos pos) : m_pos(pos) {}
  virtual ~TScriptStmt() = default;
  TScriptStmt(const TScriptStmt&) = delete;
  TScriptStmt& operator=(const TScriptStmt&) = delete;
  TScriptPos Pos() const { return m_pos; }
  virtual TScriptFlow Exec(TScriptRun& run) const = 0;
  // Exec, with an error raised without a position (a limit, the library)
  // placed at this statement.
  TScriptFlow Run(TScriptRun& run) const {
    try {
      return Exec(run);
    } catch (TScriptRuntimeError& error) {
      error.SetPosIfUnset(m_pos);
      throw;
    }
  }

private:
  TScriptPos m_pos;
};
using TScriptStmtPtr = std::unique_ptr<TScriptStmt>;

class TScriptAssign : public TScriptStmt {
public:
  TScriptAssign(TScriptPos pos, TScriptExprPtr target, TScriptExprPtr value)
      : TScriptStmt(pos), m_target(std::move(target)), m_value(std::move(value)) {}
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  TScriptExprPtr m_target;
  TScriptExprPtr m_value;
};

// s := s + a + b...: appended in place, so that building a page grows one
// string rather than copying it at every step.
class TScriptAppend : public TScriptStmt {
public:
  TScriptAppend(TScriptPos pos, TScriptExprPtr target, std::vector<TScriptExprPtr> parts)
      : TScriptStmt(pos), m_target(std::move(target)), m_parts(std::move(parts)) {}
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  TScriptExprPtr m_target;
  std::vector<TScriptExprPtr> m_parts;
};

// A call whose result (if any) is not used.
class TScriptCallStmt : public TScriptStmt {
public:
  TScriptCallStmt(TScriptPos pos, TScriptExprPtr call) : TScriptStmt(pos), m_call(std::move(call)) {}
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  TScriptExprPtr m_call;
};

class TScriptBlock : public TScriptStmt {
public:
  explicit TScriptBlock(TScriptPos pos) : TScriptStmt(pos) {}
  std::vector<TScriptStmtPtr>& Items() { return m_items; }
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  std::vector<TScriptStmtPtr> m_items;
};

class TScriptIf : public TScriptStmt {
public:
  TScriptIf(TScriptPos pos, TScriptExprPtr condition, TScriptStmtPtr then, TScriptStmtPtr otherwise)
      : TScriptStmt(pos), m_condition(std::move(condition)), m_then(std::move(then)), m_else(std::move(otherwise)) {}
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  TScriptExprPtr m_condition;
  TScriptStmtPtr m_then;
  TScriptStmtPtr m_else;
};

class TScriptWhile : public TScriptStmt {
public:
  TScriptWhile(TScriptPos pos, TScriptExprPtr condition, TScriptStmtPtr body)
      : TScriptStmt(pos), m_condition(std::move(condition)), m_body(std::move(body)) {}
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  TScriptExprPtr m_condition;
  TScriptStmtPtr m_body;
};

class TScriptRepeat : public TScriptStmt {
public:
  TScriptRepeat(TScriptPos pos, TScriptStmtPtr body, TScriptExprPtr condition)
      : TScriptStmt(pos), m_body(std::move(body)), m_condition(std::move(condition)) {}
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  TScriptStmtPtr m_body;
  TScriptExprPtr m_condition;
};

class TScriptFor : public TScriptStmt {
public:
  TScriptFor(TScriptPos pos, TScriptExprPtr variable, TScriptExprPtr from, TScriptExprPtr to, bool down,
             TScriptStmtPtr body)
      : TScriptStmt(pos),
        m_variable(std::move(variable)),
        m_from(std::move(from)),
        m_to(std::move(to)),
        m_down(down),
        m_body(std::move(body)) {}
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  TScriptExprPtr m_variable;
  TScriptExprPtr m_from;
  TScriptExprPtr m_to;
  bool m_down;
  TScriptStmtPtr m_body;
};

class TScriptCase : public TScriptStmt {
public:
  struct TArm {
    // Integer selectors: ranges low..high; string selectors: the texts.
    std::vector<std::pair<qint64, qint64>> ranges;
    std::vector<QString> texts;
    TScriptStmtPtr body;
  };
  TScriptCase(TScriptPos pos, TScriptExprPtr selector) : TScriptStmt(pos), m_selector(std::move(selector)) {}
  std::vector<TArm>& Arms() { return m_arms; }
  void SetElse(TScriptStmtPtr otherwise) { m_else = std::move(otherwise); }
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  TScriptExprPtr m_selector;
  std::vector<TArm> m_arms;
  TScriptStmtPtr m_else;
};

// break, continue and exit; exit(value) first assigns the function's result.
class TScriptJump : public TScriptStmt {
public:
  TScriptJump(TScriptPos pos, TScriptFlow flow, TScriptStmtPtr assignResult = nullptr)
      : TScriptStmt(pos), m_flow(flow), m_assign(std::move(assignResult)) {}
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  TScriptFlow m_flow;
  TScriptStmtPtr m_assign;
};

// Constant strings stored into cells of one global String array, in order.
class TScriptBulkStore : public TScriptStmt {
public:
  TScriptBulkStore(TScriptPos pos, int slot) : TScriptStmt(pos), m_slot(slot) {}
  int Slot() const { return m_slot; }
  void Add(qint64 cell, QString value) { m_stores.push_back({cell, std::move(value)}); }
  TScriptFlow Exec(TScriptRun& run) const override;

private:
  int m_slot;
  std::vector<std::pair<qint64, QString>> m_stores;
};

// ---- Routines and programs ----------------------------------------------------

struct TScriptRoutine {
  struct TParam {
    QString name;
    const TScriptType* type = nullptr;
    bool byRef = false;
  };
  QString name;
  TScriptPos pos;
  std::vector<TParam> params;
  const TScriptType* result = nullptr;  // Void for a procedure
  // The frame: the parameters first, then Result (functions), then locals.
  std::vector<const TScriptType*> slots;
  int resultSlot = -1;
  std::unique_ptr<TScriptBlock> body;  // none while only declared forward
};

// A compiled program: its sources (for messages), the types, the routines,
// the globals and the top-level statements.
struct TScriptProgram {
  std::vector<TScriptSource> sources;
  std::vector<std::unique_ptr<TScriptType>> types;
  std::vector<std::unique_ptr<TScriptRoutine>> routines;
  std::vector<const TScriptType*> globals;
  std::unique_ptr<TScriptBlock> main;
};

// Runs the program's top level in the run (whose globals it sets up); throws
// TScriptRuntimeError.
void RunScriptProgram(const TScriptProgram& program, TScriptRun& run);

// How a scalar value reads as text (Print, string conversions).
QString ScriptValueText(TScriptBaseType type, const TScriptValue& value);
QString ScriptFloatText(double value);
