/*
 * Runs a script by walking a tree of statement and expression nodes, while limits on steps, loop
 * iterations, call depth, array cells and held bytes are enforced. RunScriptProgram sets up the
 * globals and runs the main statement; a statement evaluates its expressions and returns a
 * TScriptFlow that tells the enclosing blocks and loops whether to go on. Expressions yield values
 * through the Eval methods and writable places through the Ref methods, which assignments and
 * by-reference arguments use. The execution methods are const, so the changing state lives in the
 * shared TScriptRun and in call frames. A call fills a new frame while the caller's is still
 * current, then switches run.frame for the body alone. Failures travel as TScriptRuntimeError, and
 * the destructors of the guards restore frame, depth and counts on the way out.
 */
#include "zScriptNodes.h"

#include "zScriptLibrary.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ScriptRun", text); }

// Reached when a node is asked for a kind of value or place it does not provide, which means the
// tree was built wrongly, not that the script made an ordinary mistake.
[[noreturn]] void Internal(const char* what) {
  throw TScriptRuntimeError(Tr("Internal error of the script interpreter (%1).").arg(QLatin1String(what)));
}

// Integer arithmetic is done unsigned and converted back here, because signed overflow is
// undefined in C++. The largest qint64 plus 1 thus becomes the smallest one.
qint64 Wrap(quint64 value) { return static_cast<qint64>(value); }

// Leaves the caller's frame and depth as they were, also on an error.
class TFrameGuard {
public:
  // The caller's frame is saved in the initializer list, before the body replaces run.frame.
  TFrameGuard(TScriptRun& run, TScriptSlot* frame) : m_run(run), m_saved(run.frame) {
    m_run.frame = frame;
    ++m_run.depth;
  }
  ~TFrameGuard() {
    m_run.frame = m_saved;
    --m_run.depth;
  }
  TFrameGuard(const TFrameGuard&) = delete;
  TFrameGuard& operator=(const TFrameGuard&) = delete;

private:
  TScriptRun& m_run;
  TScriptSlot* m_saved;
};

// The frame of a call: its slots, whose arrays are counted against the run's
// cells while they live.
class TFrame {
public:
  // The slots are allocated once and the vector is not resized afterwards, so pointers into them,
  // such as those stored in another slot's ref, stay valid for the whole call.
  TFrame(TScriptRun& run, const TScriptRoutine& routine) : m_run(run), m_slots(routine.slots.size()) {}
  // Gives back the array cells and text bytes that the slots still hold, also when an error
  // unwinds the call. By-reference slots own no array, so the caller's data is left alone.
  ~TFrame() {
    for (TScriptSlot& slot : m_slots) {
      if (slot.array) m_run.FreeArray(slot.array);
      m_run.Release(ScriptTextBytes(slot.value.s));
    }
  }
  TFrame(const TFrame&) = delete;
  TFrame& operator=(const TFrame&) = delete;
  TScriptSlot* Data() { return m_slots.data(); }
  TScriptSlot& operator[](size_t index) { return m_slots[index]; }

private:
  TScriptRun& m_run;
  std::vector<TScriptSlot> m_slots;
};

// Tests two things: the number of nested calls and the real stack used, since a routine with
// deeply nested expressions takes more stack per call. With maxCallDepth 3, calls made at depths
// 0, 1 and 2 pass and one made at depth 3 is refused.
void CheckStack(TScriptRun& run, TScriptPos pos) {
  const char here = 0;
  // The distance from the local in RunScriptProgram to this one estimates the stack in use. Its
  // sign depends on which way the stack grows, so the test below covers both.
  const qint64 used = run.stackBase - &here;
  if (run.depth >= run.limits.maxCallDepth || used > run.limits.maxStackBytes || used < -run.limits.maxStackBytes)
    throw TScriptRuntimeError(Tr("The calls nest too deep (more than %1): a routine calls itself without end?")
                                  .arg(run.depth),
                              pos);
}

// Counts the texts only; the QString cells themselves are counted by CellBytes.
qint64 StringsBytes(const std::vector<QString>& strings) {
  qint64 bytes = 0;
  for (const QString& text : strings) bytes += ScriptTextBytes(text);
  return bytes;
}

// Copies between arrays of the same shape, so the cells are already counted and only the texts
// change the total.
void CopyArray(TScriptRun& run, const TScriptArray& from, TScriptArray& to) {
  // Only the difference is charged: replacing 40 bytes of text by 100 holds 60 more, and shorter
  // texts give a negative amount. It is charged before the copy, so a refusal leaves the target
  // unchanged.
  if (!from.strings.empty()) run.Hold(StringsBytes(from.strings) - StringsBytes(to.strings));
  to.strings = from.strings;
  to.ints = from.ints;
  to.floats = from.floats;
}

// What a cell of the array takes before any text is in it.
qint64 CellBytes(const TScriptType* type) {
  switch (type->element) {
    case TScriptBaseType::String: return sizeof(QString);
    case TScriptBaseType::Float: return sizeof(double);
    default: return sizeof(qint64);
  }
}

}  // namespace

// ---- Run --------------------------------------------------------------------------

void TScriptRun::StepsExceeded(TScriptPos pos) const {
  throw TScriptRuntimeError(
      Tr("The script stopped after %1 steps (loop iterations and calls): it runs away.").arg(limits.maxSteps), pos);
}

void TScriptRun::HeldExceeded() const {
  throw TScriptRuntimeError(
      Tr("The strings and arrays of the script would take more than %1 MB of memory, the limit of a run.")
          .arg(limits.maxHeldBytes / (1024 * 1024)));
}

// Without a watch there is nothing to ask and the run goes on; an empty reason also means go on.
void TScriptRun::Poll(TScriptPos pos) const {
  if (!watch) return;
  const QString reason = watch->StopReason();
  if (!reason.isEmpty()) throw TScriptRuntimeError(reason, pos);
}

// Cancellation is looked at first, so it is the reason reported when the time has run out as well.
// The time limit applies only while the clock is valid, and m_spent is added to what the clock
// shows.
QString TScriptWatch::StopReason() const {
  if (Cancelled()) return Tr("The run was cancelled.");
  if (m_clock.isValid() && m_spent + m_clock.elapsed() > m_maxMilliseconds)
    return Tr("The script ran for more than %1 seconds, the time limit of a run.").arg(m_maxMilliseconds / 1000.0);
  return QString();
}

void TScriptRun::LengthExceeded() const {
  throw TScriptRuntimeError(Tr("A string would be longer than %1 characters.").arg(limits.maxStringLength));
}

// Checks and counts both cells and bytes before allocating, so an array over a limit is refused
// before its memory is taken. FreeArray must undo exactly these counts.
std::unique_ptr<TScriptArray> TScriptRun::NewArray(const TScriptType* type) {
  // Comparing with what is left avoids a sum that could overflow for a huge cell count.
  if (type->cells > limits.maxArrayCells - arrayCells)
    throw TScriptRuntimeError(Tr("The arrays would take more than %1 cells.").arg(limits.maxArrayCells));
  Hold(type->cells * CellBytes(type));
  arrayCells += type->cells;
  return std::make_unique<TScriptArray>(type);
}

void TScriptRun::FreeArray(std::unique_ptr<TScriptArray>& array) {
  if (!array) return;
  arrayCells -= array->type->cells;
  // The texts are measured as they are now, since stores after NewArray have changed the held
  // count with them. The type is read through the array, so this must come before the reset.
  Release(array->type->cells * CellBytes(array->type) + StringsBytes(array->strings));
  array.reset();
}

// Fills just one of the three vectors, the one for the element type; the others stay empty. Code
// that takes a cell must therefore use the vector of that type.
TScriptArray::TScriptArray(const TScriptType* arrayType) : type(arrayType) {
  const size_t cells = static_cast<size_t>(arrayType->cells);
  switch (arrayType->element) {
    case TScriptBaseType::String: strings.resize(cells); break;
    case TScriptBaseType::Float: floats.resize(cells, 0.0); break;
    default: ints.resize(cells, 0); break;
  }
}

// ---- Texts --------------------------------------------------------------------------

QString ScriptFloatText(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  // Fifteen significant digits, without a needless exponent or trailing zeros.
  QString text = QString::number(value, 'g', 15);
  return text.toUpper();
}

QString ScriptValueText(TScriptBaseType type, const TScriptValue& value) {
  switch (type) {
    case TScriptBaseType::Integer: return QString::number(value.i);
    case TScriptBaseType::Float: return ScriptFloatText(value.f);
    // Booleans live in the integer member, where any value but 0 counts as true.
    case TScriptBaseType::Boolean: return value.i ? QStringLiteral("True") : QStringLiteral("False");
    case TScriptBaseType::String: return value.s;
    default: return QString();
  }
}

// ---- Expressions -------------------------------------------------------------------

qint64 TScriptExpr::EvalInt(TScriptRun&) const { Internal("integer"); }
// The one default that converts instead of failing: an integer expression can stand wherever a
// float is asked for.
double TScriptExpr::EvalFloat(TScriptRun& run) const { return static_cast<double>(EvalInt(run)); }
QString TScriptExpr::EvalStr(TScriptRun&) const { Internal("string"); }
QString* TScriptExpr::StrRef(TScriptRun&) const { Internal("string place"); }
qint64* TScriptExpr::IntRef(TScriptRun&) const { Internal("integer place"); }
double* TScriptExpr::FloatRef(TScriptRun&) const { Internal("float place"); }
TScriptArray* TScriptExpr::ArrayRef(TScriptRun&) const { Internal("array place"); }
void TScriptExpr::Invoke(TScriptRun&, TScriptValue&) const { Internal("call"); }

// Fills only the member that belongs to the expression's own type; the other members of the value
// keep what they had.
void TScriptExpr::EvalInto(TScriptRun& run, TScriptValue& value) const {
  switch (Base()) {
    case TScriptBaseType::String: value.s = EvalStr(run); break;
    case TScriptBaseType::Float: value.f = EvalFloat(run); break;
    case TScriptBaseType::Boolean: value.i = EvalBool(run) ? 1 : 0; break;
    case TScriptBaseType::Integer: value.i = EvalInt(run); break;
    default: Internal("value");
  }
}

// A by-reference parameter yields the pointer kept in its slot, other variables the slot's own
// value. When such a parameter is passed on by reference, the original pointer is handed over, so
// there is no chain to follow. The cast relies on TScriptCall::Invoke having stored a pointer of
// the same type.
QString* TScriptVariable::StrRef(TScriptRun& run) const {
  TScriptSlot& slot = SlotOf(run);
  return m_scope == TScriptScope::LocalRef ? static_cast<QString*>(slot.ref) : &slot.value.s;
}
qint64* TScriptVariable::IntRef(TScriptRun& run) const {
  TScriptSlot& slot = SlotOf(run);
  return m_scope == TScriptScope::LocalRef ? static_cast<qint64*>(slot.ref) : &slot.value.i;
}
double* TScriptVariable::FloatRef(TScriptRun& run) const {
  TScriptSlot& slot = SlotOf(run);
  return m_scope == TScriptScope::LocalRef ? static_cast<double*>(slot.ref) : &slot.value.f;
}
TScriptArray* TScriptVariable::ArrayRef(TScriptRun& run) const {
  TScriptSlot& slot = SlotOf(run);
  return m_scope == TScriptScope::LocalRef ? static_cast<TScriptArray*>(slot.ref) : slot.array.get();
}

TScriptIndex::TScriptIndex(const TScriptType* elementType, TScriptPos pos, TScriptExprPtr array,
                           std::vector<TScriptExprPtr> indexes)
    : TScriptExpr(elementType, pos), m_array(std::move(array)), m_indexes(std::move(indexes)) {}

// Turns the indexes into one cell number, the last index running fastest. For bounds 1..3 and
// 0..4, the indexes 2 and 3 give 0 * 3 + 1 = 1, then 1 * 5 + 3 = 8. The array comes back through
// the reference parameter, so that it is looked up only once.
size_t TScriptIndex::Cell(TScriptRun& run, TScriptArray*& array) const {
  array = m_array->ArrayRef(run);
  const auto& bounds = array->type->bounds;
  qint64 cell = 0;
  for (size_t d = 0; d < m_indexes.size(); ++d) {
    const qint64 index = m_indexes[d]->EvalInt(run);
    const auto [low, high] = bounds[d];
    // Each index is tested against its own dimension; testing just the final cell would let a
    // wrong pair of indexes land on another valid cell.
    if (index < low || index > high)
      throw TScriptRuntimeError(
          Tr("The index %1 is outside the bounds %2..%3 of the array.").arg(index).arg(low).arg(high),
          m_indexes[d]->Pos());
    cell = cell * (high - low + 1) + (index - low);
  }
  return static_cast<size_t>(cell);
}

QString* TScriptIndex::StrRef(TScriptRun& run) const {
  TScriptArray* array;
  const size_t cell = Cell(run, array);
  return &array->strings[cell];
}
qint64* TScriptIndex::IntRef(TScriptRun& run) const {
  TScriptArray* array;
  const size_t cell = Cell(run, array);
  return &array->ints[cell];
}
double* TScriptIndex::FloatRef(TScriptRun& run) const {
  TScriptArray* array;
  const size_t cell = Cell(run, array);
  return &array->floats[cell];
}

TScriptCharAt::TScriptCharAt(TScriptPos pos, TScriptExprPtr text, TScriptExprPtr index)
    : TScriptExpr(ScriptType(TScriptBaseType::String), pos), m_text(std::move(text)), m_index(std::move(index)) {}

QString TScriptCharAt::EvalStr(TScriptRun& run) const {
  const QString text = m_text->EvalStr(run);
  // The index expression may call routines, so the text counts against the memory limit while it
  // is worked out.
  const TScriptHold held(run, ScriptTextBytes(text));
  const qint64 index = m_index->EvalInt(run);
  // Positions start at 1: in "abc" index 3 gives "c" and 0 is refused. An empty string has no
  // valid index.
  if (index < 1 || index > text.size())
    throw TScriptRuntimeError(Tr("The index %1 is outside the string of %2 characters.").arg(index).arg(text.size()),
                              m_index->Pos());
  return QString(text.at(static_cast<qsizetype>(index - 1)));
}

TScriptUnary::TScriptUnary(const TScriptType* type, TScriptPos pos, TScriptOp op, TScriptExprPtr operand)
    : TScriptExpr(type, pos), m_op(op), m_operand(std::move(operand)) {}

qint64 TScriptUnary::EvalInt(TScriptRun& run) const {
  // Negating the smallest qint64 wraps to itself.
  if (m_op == TScriptOp::Negate) return Wrap(0 - static_cast<quint64>(m_operand->EvalInt(run)));
  if (Base() == TScriptBaseType::Boolean) return m_operand->EvalBool(run) ? 0 : 1;
  // For integers the operator works on bits: the complement of 5 is -6.
  return ~m_operand->EvalInt(run);
}

double TScriptUnary::EvalFloat(TScriptRun& run) const {
  if (Base() == TScriptBaseType::Float) return -m_operand->EvalFloat(run);
  return static_cast<double>(EvalInt(run));
}

TScriptBinary::TScriptBinary(const TScriptType* type, TScriptPos pos, TScriptOp op, TScriptBaseType operands,
                             TScriptExprPtr left, TScriptExprPtr right)
    : TScriptExpr(type, pos), m_op(op), m_operands(operands), m_left(std::move(left)), m_right(std::move(right)) {}

// Branches on the type of the operands, not of the result: comparing two strings lands here
// because its Boolean result is an integer 0 or 1.
qint64 TScriptBinary::EvalInt(TScriptRun& run) const {
  switch (m_operands) {
    case TScriptBaseType::Integer: {
      const qint64 a = m_left->EvalInt(run);
      const qint64 b = m_right->EvalInt(run);
      const quint64 ua = static_cast<quint64>(a), ub = static_cast<quint64>(b);
      switch (m_op) {
        case TScriptOp::Add: return Wrap(ua + ub);
        case TScriptOp::Subtract: return Wrap(ua - ub);
        case TScriptOp::Multiply: return Wrap(ua * ub);
        case TScriptOp::IntDiv:
        case TScriptOp::Mod:
          if (b == 0) throw TScriptRuntimeError(Tr("Division by zero."), Pos());
          // Dividing the smallest qint64 by -1 overflows, and on common processors traps, so -1 is
          // handled without the machine division. The quotient is the wrapped negation and the
          // remainder is 0.
          if (b == -1) return m_op == TScriptOp::IntDiv ? Wrap(0 - ua) : 0;
          // The quotient is cut towards zero and the remainder takes the sign of the left side: -7
          // and 2 give -3 and -1.
          return m_op == TScriptOp::IntDiv ? a / b : a % b;
        case TScriptOp::And: return a & b;
        case TScriptOp::Or: return a | b;
        case TScriptOp::Xor: return a ^ b;
        // Only the low six bits of the count are used, as shifting by 64 or more is undefined in
        // C++; a count of 64 shifts by 0.
        case TScriptOp::Shl: return Wrap(ua << (ub & 63));
        // The unsigned shift fills with zeros instead of the sign: -1 shifted right by 63 gives 1.
        case TScriptOp::Shr: return Wrap(ua >> (ub & 63));
        case TScriptOp::Equal: return a == b;
        case TScriptOp::NotEqual: return a != b;
        case TScriptOp::Less: return a < b;
        case TScriptOp::Greater: return a > b;
        case TScriptOp::LessEqual: return a <= b;
        case TScriptOp::GreaterEqual: return a >= b;
        default: break;
      }
      break;
    }
    case TScriptBaseType::Float: {
      const double a = m_left->EvalFloat(run);
      const double b = m_right->EvalFloat(run);
      switch (m_op) {
        case TScriptOp::Equal: return a == b;
        case TScriptOp::NotEqual: return a != b;
        case TScriptOp::Less: return a < b;
        case TScriptOp::Greater: return a > b;
        case TScriptOp::LessEqual: return a <= b;
        case TScriptOp::GreaterEqual: return a >= b;
        default: break;
      }
      break;
    }
    case TScriptBaseType::String: {
      const QString a = m_left->EvalStr(run);
      const TScriptHold held(run, ScriptTextBytes(a));
      const QString b = m_right->EvalStr(run);
      // Compares case-sensitively by character code, so "Z" comes before "a".
      const int cmp = a.compare(b);
      switch (m_op) {
        case TScriptOp::Equal: return cmp == 0;
        case TScriptOp::NotEqual: return cmp != 0;
        case TScriptOp::Less: return cmp < 0;
        case TScriptOp::Greater: return cmp > 0;
        case TScriptOp::LessEqual: return cmp <= 0;
        case TScriptOp::GreaterEqual: return cmp >= 0;
        default: break;
      }
      break;
    }
    case TScriptBaseType::Boolean: {
      // and/or evaluate their right side only when it decides.
      switch (m_op) {
        case TScriptOp::And: return m_left->EvalBool(run) && m_right->EvalBool(run);
        case TScriptOp::Or: return m_left->EvalBool(run) || m_right->EvalBool(run);
        default: break;
      }
      // Both sides are needed from here on. The and/or cases have returned already, so no side is
      // evaluated twice.
      const qint64 a = m_left->EvalBool(run) ? 1 : 0;
      const qint64 b = m_right->EvalBool(run) ? 1 : 0;
      switch (m_op) {
        case TScriptOp::Xor: return a ^ b;
        case TScriptOp::Equal: return a == b;
        case TScriptOp::NotEqual: return a != b;
        case TScriptOp::Less: return a < b;
        case TScriptOp::Greater: return a > b;
        case TScriptOp::LessEqual: return a <= b;
        case TScriptOp::GreaterEqual: return a >= b;
        default: break;
      }
      break;
    }
    default: break;
  }
  Internal("binary operator");
}

double TScriptBinary::EvalFloat(TScriptRun& run) const {
  // Integer arithmetic is done as integers and converted afterwards, so it wraps as in EvalInt.
  if (Base() != TScriptBaseType::Float) return static_cast<double>(EvalInt(run));
  // Integer operands are widened one by one, so a Float division of 7 by 2 gives 3.5.
  const double a = m_left->EvalFloat(run);
  const double b = m_right->EvalFloat(run);
  switch (m_op) {
    case TScriptOp::Add: return a + b;
    case TScriptOp::Subtract: return a - b;
    case TScriptOp::Multiply: return a * b;
    case TScriptOp::Divide:
      if (b == 0) throw TScriptRuntimeError(Tr("Division by zero."), Pos());
      return a / b;
    default: break;
  }
  Internal("float operator");
}

TScriptConcat::TScriptConcat(TScriptPos pos, std::vector<TScriptExprPtr> parts)
    : TScriptExpr(ScriptType(TScriptBaseType::String), pos), m_parts(std::move(parts)) {}

// Needs at least one part, as the first is taken without a test. The text so far stays counted
// while later parts, which may call routines, are evaluated.
QString TScriptConcat::EvalStr(TScriptRun& run) const {
  QString text = m_parts.front()->EvalStr(run);
  TScriptHold held(run, ScriptTextBytes(text));
  for (size_t i = 1; i < m_parts.size(); ++i) {
    const QString part = m_parts[i]->EvalStr(run);
    // The length is checked before the append, so an overlong text is never built.
    run.CheckLength(static_cast<qint64>(text.size()) + part.size());
    held.Grow(ScriptTextBytes(part));
    text += part;
  }
  return text;
}

// ---- Calls ----------------------------------------------------------------------------

TScriptCall::TScriptCall(const TScriptType* type, TScriptPos pos, const TScriptRoutine* routine,
                         std::vector<TScriptExprPtr> args)
    : TScriptExpr(type, pos), m_routine(routine), m_args(std::move(args)) {}

// Slots are laid out with the parameters first, argument k in slot k, and the remaining slots
// after them. The steps are: count the call, check the depth, build the frame, fill it, run the
// body, hand over the result.
void TScriptCall::Invoke(TScriptRun& run, TScriptValue& result) const {
  run.Step(Pos());
  CheckStack(run, Pos());
  const TScriptRoutine& routine = *m_routine;
  if (!routine.body)
    throw TScriptRuntimeError(Tr("The routine \"%1\" is declared forward but never defined.").arg(routine.name), Pos());
  TFrame frame(run, routine);
  // Arguments are evaluated in the caller's frame, then the call's frame
  // becomes the current one.
  for (size_t k = 0; k < m_args.size(); ++k) {
    const TScriptRoutine::TParam& param = routine.params[k];
    const TScriptExpr& arg = *m_args[k];
    TScriptSlot& slot = frame[k];
    if (param.type->base == TScriptBaseType::Array) {
      TScriptArray* source = arg.ArrayRef(run);
      if (param.byRef) {
        // The slot borrows the caller's array and does not own it, so changes made by the body
        // show in the caller.
        slot.ref = source;
      } else {
        // A value parameter gets its own counted copy, which the frame frees at the end.
        slot.array = run.NewArray(param.type);
        CopyArray(run, *source, *slot.array);
      }
    } else if (param.byRef) {
      switch (param.type->base) {
        case TScriptBaseType::String: slot.ref = arg.StrRef(run); break;
        case TScriptBaseType::Float: slot.ref = arg.FloatRef(run); break;
        default: slot.ref = arg.IntRef(run); break;
      }
    } else if (param.type->base == TScriptBaseType::Float) {
      // Asking for a float widens an integer argument.
      slot.value.f = arg.EvalFloat(run);
    } else if (param.type->base == TScriptBaseType::String) {
      run.Store(slot.value.s, arg.EvalStr(run));
    } else {
      arg.EvalInto(run, slot.value);
    }
  }
  // Arrays in the slots after the arguments are created here; the other slots keep the state the
  // frame gave them.
  for (size_t k = m_args.size(); k < routine.slots.size(); ++k)
    if (routine.slots[k]->base == TScriptBaseType::Array) frame[k].array = run.NewArray(routine.slots[k]);
  {
    TFrameGuard guard(run, frame.Data());
    // The flow returned by the body is dropped, so an Exit ends this routine and not its caller.
    routine.body->Run(run);
  }
  if (routine.resultSlot >= 0) {
    TScriptValue& value = frame[static_cast<size_t>(routine.resultSlot)].value;
    // The result leaves the frame's count: the caller holds it from here.
    run.Release(ScriptTextBytes(value.s));
    result = std::move(value);
    // The frame's destructor still looks at this text, so it must be empty or the same bytes would
    // be released a second time.
    value.s.clear();
  }
}

qint64 TScriptCall::EvalInt(TScriptRun& run) const {
  TScriptValue result;
  Invoke(run, result);
  return result.i;
}
double TScriptCall::EvalFloat(TScriptRun& run) const {
  TScriptValue result;
  Invoke(run, result);
  // Only the member of the result's own type is filled, so an integer result must be read from i
  // and converted.
  return Base() == TScriptBaseType::Float ? result.f : static_cast<double>(result.i);
}
QString TScriptCall::EvalStr(TScriptRun& run) const {
  TScriptValue result;
  Invoke(run, result);
  return std::move(result.s);
}

TScriptBuiltinExpr::TScriptBuiltinExpr(const TScriptType* type, TScriptPos pos, const TScriptBuiltin* builtin,
                                       std::vector<TScriptExprPtr> args)
    : TScriptExpr(type, pos), m_builtin(builtin), m_args(std::move(args)) {}

// Evaluates the arguments as the built-in's parameter list demands, then calls its function.
// Unlike TScriptCall, this makes no frame and counts no step.
void TScriptBuiltinExpr::Invoke(TScriptRun& run, TScriptValue& result) const {
  TScriptBuiltinCall call{run, 0, {}, {}, {}};
  // The built-in learns from the count which optional arguments were left out.
  call.count = static_cast<int>(m_args.size());
  // The string arguments are held while the later ones are worked out.
  TScriptHold held(run, 0);
  for (size_t k = 0; k < m_args.size(); ++k) {
    const TScriptExpr& arg = *m_args[k];
    switch (m_builtin->params[k]) {
      case TScriptParam::Integer: call.args[k].i = arg.EvalInt(run); break;
      case TScriptParam::Float: call.args[k].f = arg.EvalFloat(run); break;
      case TScriptParam::String:
        call.args[k].s = arg.EvalStr(run);
        held.Grow(ScriptTextBytes(call.args[k].s));
        break;
      case TScriptParam::Boolean: call.args[k].i = arg.EvalBool(run) ? 1 : 0; break;
      case TScriptParam::Scalar:
        arg.EvalInto(run, call.args[k]);
        // A Scalar argument carries both its value and its text, whatever its type.
        call.args[k].s = ScriptValueText(arg.Base(), call.args[k]);
        held.Grow(ScriptTextBytes(call.args[k].s));
        break;
      // The built-in gets the address of the script's variable and can write its result there.
      case TScriptParam::VarInteger: call.refs[k] = arg.IntRef(run); break;
      case TScriptParam::VarString: call.refs[k] = arg.StrRef(run); break;
    }
  }
  try {
    m_builtin->run(call);
  } catch (TScriptRuntimeError& error) {
    // Errors raised inside a built-in may lack a position; they get that of the call, while one
    // already set is kept. Errors from the arguments arise outside this try block.
    error.SetPosIfUnset(Pos());
    throw;
  }
  result = std::move(call.result);
}

qint64 TScriptBuiltinExpr::EvalInt(TScriptRun& run) const {
  TScriptValue result;
  Invoke(run, result);
  return result.i;
}
double TScriptBuiltinExpr::EvalFloat(TScriptRun& run) const {
  TScriptValue result;
  Invoke(run, result);
  return Base() == TScriptBaseType::Float ? result.f : static_cast<double>(result.i);
}
QString TScriptBuiltinExpr::EvalStr(TScriptRun& run) const {
  TScriptValue result;
  Invoke(run, result);
  return std::move(result.s);
}

// ---- Statements -------------------------------------------------------------------------

TScriptFlow TScriptAssign::Exec(TScriptRun& run) const {
  switch (m_target->Base()) {
    case TScriptBaseType::String: {
      QString value = m_value->EvalStr(run);
      // Held from here: finding the place may call routines.
      run.Hold(ScriptTextBytes(value));
      QString* place = m_target->StrRef(run);
      // The old text is released only after the place is known, because finding it may run
      // routines that change the text.
      run.Release(ScriptTextBytes(*place));
      *place = std::move(value);
      break;
    }
    case TScriptBaseType::Float: {
      const double value = m_value->EvalFloat(run);
      *m_target->FloatRef(run) = value;
      break;
    }
    case TScriptBaseType::Boolean: {
      const qint64 value = m_value->EvalBool(run) ? 1 : 0;
      *m_target->IntRef(run) = value;
      break;
    }
    case TScriptBaseType::Integer: {
      const qint64 value = m_value->EvalInt(run);
      *m_target->IntRef(run) = value;
      break;
    }
    case TScriptBaseType::Array: {
      TScriptArray* from = m_value->ArrayRef(run);
      TScriptArray* to = m_target->ArrayRef(run);
      // Assigning an array to itself needs no work; this also covers two parameters that refer to
      // the same array.
      if (from != to) CopyArray(run, *from, *to);
      break;
    }
    default: Internal("assignment");
  }
  return TScriptFlow::Normal;
}

TScriptFlow TScriptAppend::Exec(TScriptRun& run) const {
  // The parts are evaluated first: one of them may read the target.
  if (m_parts.size() == 1) {
    const QString part = m_parts.front()->EvalStr(run);
    QString* target = m_target->StrRef(run);
    // Checked before the count and the append, so a refusal leaves the target as it was.
    run.CheckLength(static_cast<qint64>(target->size()) + part.size());
    run.Hold(ScriptTextBytes(part));
    target->append(part);
    return TScriptFlow::Normal;
  }
  QString parts;
  TScriptHold held(run, 0);
  for (const TScriptExprPtr& part : m_parts) {
    // Several parts are first joined apart from the target, so each of them sees the target's old
    // text.
    const QString text = part->EvalStr(run);
    run.CheckLength(static_cast<qint64>(parts.size()) + text.size());
    held.Grow(ScriptTextBytes(text));
    parts += text;
  }
  QString* target = m_target->StrRef(run);
  run.CheckLength(static_cast<qint64>(target->size()) + parts.size());
  // The parts pass from the guard's count to the target's.
  run.Hold(ScriptTextBytes(parts));
  target->append(parts);
  return TScriptFlow::Normal;
}

TScriptFlow TScriptCallStmt::Exec(TScriptRun& run) const {
  TScriptValue ignored;
  // The call is made for its effects; a result, if there is one, is discarded.
  m_call->Invoke(run, ignored);
  return TScriptFlow::Normal;
}

TScriptFlow TScriptBlock::Exec(TScriptRun& run) const {
  for (const TScriptStmtPtr& item : m_items) {
    const TScriptFlow flow = item->Run(run);
    // Anything but Normal skips the remaining items and goes up to the enclosing loop or routine.
    if (flow != TScriptFlow::Normal) return flow;
  }
  return TScriptFlow::Normal;
}

TScriptFlow TScriptIf::Exec(TScriptRun& run) const {
  // Either branch may be absent, which counts as an empty statement.
  if (m_condition->EvalBool(run)) return m_then ? m_then->Run(run) : TScriptFlow::Normal;
  return m_else ? m_else->Run(run) : TScriptFlow::Normal;
}

namespace {

// Counts one iteration of a loop against its own limit and the run's.
inline void LoopStep(TScriptRun& run, qint64& iterations, TScriptPos pos) {
  // With a limit of 1000, the 1000th iteration still runs and the next one throws before its body.
  // The counter belongs to one execution of the loop, while Step counts for the whole run.
  if (++iterations > run.limits.maxLoopIterations)
    throw TScriptRuntimeError(
        Tr("The loop stopped after %1 iterations: it runs away.").arg(run.limits.maxLoopIterations), pos);
  run.Step(pos);
}

}  // namespace

TScriptFlow TScriptWhile::Exec(TScriptRun& run) const {
  qint64 iterations = 0;
  while (m_condition->EvalBool(run)) {
    // Counted before the body is looked at, so an endless loop without a body is stopped too.
    LoopStep(run, iterations, Pos());
    if (!m_body) continue;
    const TScriptFlow flow = m_body->Run(run);
    // Break ends here and is not passed on, so it leaves only the innermost loop; Exit goes
    // further up.
    if (flow == TScriptFlow::Break) break;
    if (flow == TScriptFlow::Exit) return flow;
  }
  return TScriptFlow::Normal;
}

// The body runs once before the condition is first tested, and the loop ends when the condition
// becomes true.
TScriptFlow TScriptRepeat::Exec(TScriptRun& run) const {
  qint64 iterations = 0;
  do {
    LoopStep(run, iterations, Pos());
    const TScriptFlow flow = m_body->Run(run);
    if (flow == TScriptFlow::Break) break;
    if (flow == TScriptFlow::Exit) return flow;
  } while (!m_condition->EvalBool(run));
  return TScriptFlow::Normal;
}

TScriptFlow TScriptFor::Exec(TScriptRun& run) const {
  // Both bounds are evaluated once, so changes the body makes to them have no effect on the number
  // of rounds.
  const qint64 from = m_from->EvalInt(run);
  const qint64 to = m_to->EvalInt(run);
  // With nothing to count, the loop variable keeps its old value.
  if (m_down ? from < to : from > to) return TScriptFlow::Normal;
  qint64 iterations = 0;
  qint64 value = from;
  for (;;) {
    LoopStep(run, iterations, Pos());
    *m_variable->IntRef(run) = value;
    if (m_body) {
      const TScriptFlow flow = m_body->Run(run);
      if (flow == TScriptFlow::Break) break;
      if (flow == TScriptFlow::Exit) return flow;
    }
    // Tested before stepping: a bound at the largest or smallest qint64 would otherwise overflow.
    // Counting down from 3 to 1 runs with 3, 2 and 1, and does not write 0 to the variable.
    if (value == to) break;
    value += m_down ? -1 : 1;
  }
  return TScriptFlow::Normal;
}

TScriptFlow TScriptCase::Exec(TScriptRun& run) const {
  // The else body is the default and is replaced only by a match. Arms are tried in order, so the
  // first match wins when ranges overlap.
  const TScriptStmt* chosen = m_else.get();
  if (m_selector->Base() == TScriptBaseType::String) {
    const QString value = m_selector->EvalStr(run);
    for (const TArm& arm : m_arms)
      for (const QString& text : arm.texts)
        if (text == value) {
          chosen = arm.body.get();
          goto found;
        }
  } else {
    const qint64 value = m_selector->EvalInt(run);
    for (const TArm& arm : m_arms)
      for (const auto& [low, high] : arm.ranges)
        if (value >= low && value <= high) {
          chosen = arm.body.get();
          goto found;
        }
  }
found:
  return chosen ? chosen->Run(run) : TScriptFlow::Normal;
}

TScriptFlow TScriptJump::Exec(TScriptRun& run) const {
  // The attached assignment is done before control leaves; its own flow is ignored.
  if (m_assign) m_assign->Run(run);
  return m_flow;
}

TScriptFlow TScriptBulkStore::Exec(TScriptRun& run) const {
  // The slot must be a global array of strings, and the cell numbers are used directly, without
  // the bounds check of TScriptIndex.
  std::vector<QString>& cells = run.globals[static_cast<size_t>(m_slot)].array->strings;
  for (const auto& [cell, value] : m_stores) run.Store(cells[static_cast<size_t>(cell)], value);
  return TScriptFlow::Normal;
}

void RunScriptProgram(const TScriptProgram& program, TScriptRun& run) {
  const char base = 0;
  // CheckStack measures from this address, so it must be set before any routine is called; the
  // local lives as long as the run.
  run.stackBase = &base;
  run.globals.clear();
  // Sized once before the main statement starts, so pointers taken to globals stay valid while the
  // script runs.
  run.globals.resize(program.globals.size());
  for (size_t k = 0; k < program.globals.size(); ++k)
    if (program.globals[k]->base == TScriptBaseType::Array) run.globals[k].array = run.NewArray(program.globals[k]);
  // The main statement runs outside any routine, so there is no frame until the first call sets
  // one.
  run.frame = nullptr;
  if (program.main) program.main->Run(run);
}
