/*
 * Turns script text into a type-checked TScriptProgram in a single pass of recursive descent.
 * Parse walks the top level, sending declarations to their sections and other tokens to Statement,
 * while expressions climb from Factor up to Expression and operands are checked as each operator
 * node is built. Names go in through Declare and come back through Find; m_locals and m_routine,
 * set while a routine's body is read, decide whether a variable gets a frame slot or a global one.
 * Operators on constants are evaluated at once by Fold, so array bounds and case labels arrive as
 * literals. The first error throws, and parsing does not resume after it.
 */
#include "zScriptParser.h"

#include "zScriptLibrary.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ScriptParser", text); }

// Expression trees deeper than this are refused: evaluating them recurses.
constexpr int kMaxTreeDepth = 1000;

using B = TScriptBaseType;

const TScriptType* T(B base) { return ScriptType(base); }

QString TypeName(const TScriptType* type) { return type->Name(); }

// "an Integer", "a String", "an array[0..9] of String".
QString A(const TScriptType* type) {
  const QString name = type->Name();
  // Integer and array are the names here that take "an". The test is case-sensitive and knows just
  // these two letters, so a new type name with another vowel needs its letter added.
  const bool vowel = name.startsWith(u'I') || name.startsWith(u'a');
  return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + name;
}
QString A(TScriptBaseType base) { return A(ScriptType(base)); }
// A() gives a lower-case article, so messages that open with one pass through here.
QString Capitalized(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

bool IsOperatorOn(B base, std::initializer_list<B> bases) {
  for (B b : bases)
    if (b == base) return true;
  return false;
}

}  // namespace

// Counts how deep statements and expressions nest while they are parsed.
class TNesting {
public:
  // Stands as a local in Statement, Factor and ParseType, the points where the parser calls itself
  // again. Without the count, a long run of "(" or "begin" would use up the C++ stack; with it,
  // the script gets an ordinary error at the current token.
  explicit TNesting(TScriptParser& parser) : m_parser(parser) {
    if (++m_parser.m_nesting > m_parser.m_limits.maxNesting)
      m_parser.Error(Tr("The text nests more than %1 levels deep.").arg(m_parser.m_limits.maxNesting),
                     m_parser.m_tok.pos);
  }
  ~TNesting() { --m_parser.m_nesting; }
  TNesting(const TNesting&) = delete;
  TNesting& operator=(const TNesting&) = delete;

private:
  TScriptParser& m_parser;
};

// ---- Types ------------------------------------------------------------------------------

const TScriptType* ScriptType(TScriptBaseType base) {
  // One shared object per scalar type, alive as long as the process, so nodes may keep bare
  // pointers to them. The table is indexed by the enum's value: its rows must stay in the order of
  // the enumerators.
  static const TScriptType types[] = {{B::Void, B::Void, {}, 0},
                                      {B::Integer, B::Void, {}, 0},
                                      {B::Float, B::Void, {}, 0},
                                      {B::String, B::Void, {}, 0},
                                      {B::Boolean, B::Void, {}, 0}};
  // A base outside the table answers Void. Array is such a case: an array type has bounds and is
  // made by ParseType through NewType instead.
  return &types[static_cast<int>(base) < 5 ? static_cast<int>(base) : 0];
}

QString ScriptTypeName(TScriptBaseType base) {
  switch (base) {
    case B::Integer: return QStringLiteral("Integer");
    case B::Float: return QStringLiteral("Float");
    case B::String: return QStringLiteral("String");
    case B::Boolean: return QStringLiteral("Boolean");
    case B::Array: return QStringLiteral("array");
    default: return Tr("no value");
  }
}

QString TScriptType::Name() const {
  if (base != B::Array) return ScriptTypeName(base);
  QStringList ranges;
  for (const auto& [low, high] : bounds) ranges << QString::number(low) + QLatin1String("..") + QString::number(high);
  return QLatin1String("array[") + ranges.join(u',') + QLatin1String("] of ") + ScriptTypeName(element);
}

// ---- Parser -------------------------------------------------------------------------------

TScriptParser::TScriptParser(TScriptProgram& program, TScriptIncludeReader includes, const TScriptLimits& limits)
    : m_program(program), m_limits(limits), m_includes(std::move(includes)) {
  // The keys are lower case because Find folds a name before it looks it up. The five floating
  // names share one type, so nothing later can tell a TDateTime from a Float.
  const struct {
    const char* name;
    B base;
  } types[] = {{"integer", B::Integer}, {"float", B::Float},         {"double", B::Float},  {"real", B::Float},
               {"extended", B::Float},  {"tdatetime", B::Float},     {"string", B::String}, {"boolean", B::Boolean}};
  for (const auto& type : types) {
    TSymbol symbol;
    symbol.kind = TSymbolKind::Type;
    symbol.type = T(type.base);
    m_system.emplace(type.name, symbol);
  }
  // True and False are ordinary constants of the system scope, not keywords, so they fold like
  // other constants and a script's own declaration of the name comes before them.
  for (const auto& [name, value] : {std::pair{"true", 1}, std::pair{"false", 0}}) {
    TSymbol symbol;
    symbol.kind = TSymbolKind::Const;
    symbol.type = T(B::Boolean);
    symbol.value.i = value;
    m_system.emplace(name, symbol);
  }
}

// `main` is the index in the program's sources of the text to start with; the positions of
// messages carry it too.
void TScriptParser::Parse(int main) {
  TScriptLexer lexer(m_program.sources, main, m_includes, m_limits);
  m_lex = &lexer;
  m_program.main = std::make_unique<TScriptBlock>(TScriptPos{main, 1, 1});
  TScriptBlock& block = *m_program.main;
  Advance();
  if (At(TScriptTok::Program)) {
    Advance();
    Expect(TScriptTok::Name);
    Expect(TScriptTok::Semicolon);
  }
  while (!At(TScriptTok::Eof)) {
    // A `continue` here goes on with the loop over tokens, since each section and routine consumes
    // its own closing semicolon. Only tokens that reach `default` are tried as statements.
    switch (m_tok.kind) {
      case TScriptTok::Const: ConstSection(); continue;
      case TScriptTok::Type: TypeSection(); continue;
      case TScriptTok::Var: VarSection(block); continue;
      case TScriptTok::Procedure:
      case TScriptTok::Function: Routine(); continue;
      case TScriptTok::Semicolon: Advance(); continue;
      default: break;
    }
    // Tried first, so that long runs of constant stores skip the expression parser. On false the
    // current token is still the name, and Statement starts from it.
    if (FastStore(block)) continue;
    const bool compound = At(TScriptTok::Begin);
    if (TScriptStmtPtr statement = Statement()) block.Items().push_back(std::move(statement));
    // "begin ... end." closes the program; what follows is not read.
    if (compound && At(TScriptTok::Dot)) break;
    // Also what stops a stray "end", "else" or "until": Statement returns nothing for them and
    // consumes nothing, so without this error the loop would stay on the same token forever.
    if (!At(TScriptTok::Semicolon) && !At(TScriptTok::Eof)) Unexpected(QStringLiteral("\";\""));
  }
  // Calls are compiled against a forward declaration alone, so only at the end of the text is it
  // known whether a body ever came.
  for (const auto& routine : m_program.routines)
    if (!routine->body)
      Error(Tr("The routine \"%1\" is declared forward but never defined.").arg(routine->name), routine->pos);
  m_lex = nullptr;
}

// ---- Tokens ---------------------------------------------------------------------------------

void TScriptParser::Advance() {
  // A token already read ahead by Peek is used up before the lexer is asked again, which keeps the
  // tokens in order.
  if (m_peeked) {
    m_tok = std::move(m_peek);
    m_peeked = false;
    return;
  }
  m_lex->Next(m_tok);
  // The mask is zero on each 4096th token read here, so the watch is asked rarely enough not to
  // slow parsing, yet a cancelled or overdue compile still ends. An empty reason means go on.
  if ((++m_tokens & 4095) == 0 && m_watch) {
    const QString reason = m_watch->StopReason();
    if (!reason.isEmpty()) Error(reason, m_tok.pos);
  }
}

// One token of lookahead. Calling it again before Advance returns the same token, and the
// reference is good only until Advance moves that token out. Meanwhile the lexer stands one token
// beyond m_tok.
const TScriptToken& TScriptParser::Peek() {
  if (!m_peeked) {
    m_lex->Next(m_peek);
    m_peeked = true;
  }
  return m_peek;
}

QString TScriptParser::NameText() const {
  return QString::fromLatin1(m_tok.text.data(), static_cast<qsizetype>(m_tok.text.size()));
}

QString TScriptParser::Shown(const TScriptToken& token) const {
  switch (token.kind) {
    case TScriptTok::Name:
      return u'"' + QString::fromLatin1(token.text.data(), static_cast<qsizetype>(token.text.size())) + u'"';
    case TScriptTok::Integer: return QString::number(token.integer);
    case TScriptTok::Float: return ScriptFloatText(token.real);
    case TScriptTok::String: {
      QString text = token.string;
      // Keeps a message short when the offending token is a long literal: the first 40 characters,
      // then dots.
      if (text.size() > 40) text = text.left(40) + QStringLiteral("...");
      return u'\'' + text + u'\'';
    }
    default: return ScriptTokenText(token.kind);
  }
}

// Never returns. Callers count on that and go on without a return or a null test, as after a
// failed Find in ParseType.
void TScriptParser::Error(const QString& message, TScriptPos pos) const { throw TScriptCompileError(message, pos); }

void TScriptParser::Unexpected(const QString& expected) const {
  Error(Tr("%1 expected, but %2 found.").arg(expected, Shown(m_tok)), m_tok.pos);
}

void TScriptParser::Expect(TScriptTok kind) {
  if (!At(kind)) Unexpected(ScriptTokenText(kind));
  Advance();
}

// ---- Symbols --------------------------------------------------------------------------------

std::string_view TScriptParser::Fold(std::string_view name) {
  // Names compare without regard to case, for the letters A to Z only. The result views m_fold,
  // which the next call overwrites, so a caller that needs it for longer must copy it, as
  // Designator does.
  m_fold.assign(name);
  for (char& c : m_fold)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return m_fold;
}

const TScriptParser::TSymbol* TScriptParser::Find(std::string_view name) {
  const std::string_view key = Fold(name);
  // Locals hide globals, and globals hide the system names. A script may therefore use a type name
  // such as "real" for a variable of its own.
  if (m_locals) {
    const auto local = m_locals->find(key);
    if (local != m_locals->end()) return &local->second;
  }
  const auto global = m_globals.find(key);
  if (global != m_globals.end()) return &global->second;
  const auto system = m_system.find(key);
  if (system != m_system.end()) return &system->second;
  return nullptr;
}

void TScriptParser::Declare(std::string_view name, TSymbol symbol, TScriptPos pos) {
  // The scope is the routine's while its body is read, otherwise the global one. The system scope
  // is not looked at, so reusing one of its names is no duplicate.
  TScope& scope = m_locals ? *m_locals : m_globals;
  symbol.pos = pos;
  // emplace leaves an entry that is already there untouched, and `added` tells the two cases
  // apart. The key is a string of its own because Fold's view does not last.
  const auto [at, added] = scope.emplace(std::string(Fold(name)), std::move(symbol));
  if (!added)
    Error(Tr("\"%1\" is already declared.").arg(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))),
          pos);
}

// ---- Declarations ---------------------------------------------------------------------------

void TScriptParser::ConstSection() {
  Advance();
  // The section goes on while a name is followed by "=" or ":". That takes one token of lookahead,
  // since a name may equally begin the first statement after the section.
  do {
    if (!At(TScriptTok::Name)) Unexpected(Tr("A constant's name"));
    // Copied, because Advance replaces the token the text belongs to.
    const std::string name(m_tok.text);
    const TScriptPos pos = m_tok.pos;
    Advance();
    const TScriptType* declared = nullptr;
    if (At(TScriptTok::Colon)) {
      Advance();
      declared = ParseType();
      if (!declared->IsScalar()) Error(Tr("A constant is an Integer, Float, String or Boolean."), pos);
    }
    Expect(TScriptTok::Equal);
    const TScriptPos valuePos = m_tok.pos;
    // The value is parsed before the name is declared, so a constant cannot refer to itself; an
    // outer constant of the same name is still visible here.
    TScriptExprPtr value = ConstExpression();
    TSymbol symbol;
    symbol.kind = TSymbolKind::Const;
    symbol.type = value->Type();
    if (declared) {
      CheckAssignable(declared, *value, valuePos);
      symbol.type = declared;
    }
    // A run with no globals and no frame is enough, because a constant expression reads no
    // variable.
    TScriptRun run(m_limits);
    // With a declared Float the value may be an Integer node. EvalFloat converts it: "const x:
    // Float = 3" stores 3.0 in the float field, where later reads of a Float constant look.
    if (symbol.type->base == B::Float)
      symbol.value.f = value->EvalFloat(run);
    else
      value->EvalInto(run, symbol.value);
    Declare(name, std::move(symbol), pos);
    Expect(TScriptTok::Semicolon);
  } while (At(TScriptTok::Name) && (Peek().kind == TScriptTok::Equal || Peek().kind == TScriptTok::Colon));
}

void TScriptParser::TypeSection() {
  Advance();
  // Here only "=" continues the section, as "name :" cannot begin a type declaration.
  do {
    if (!At(TScriptTok::Name)) Unexpected(Tr("A type's name"));
    const std::string name(m_tok.text);
    const TScriptPos pos = m_tok.pos;
    Advance();
    Expect(TScriptTok::Equal);
    TSymbol symbol;
    symbol.kind = TSymbolKind::Type;
    symbol.type = ParseType();
    Declare(name, std::move(symbol), pos);
    Expect(TScriptTok::Semicolon);
  } while (At(TScriptTok::Name) && Peek().kind == TScriptTok::Equal);
}

void TScriptParser::VarSection(TScriptBlock& initializers) {
  Advance();
  // The short form "var x := value" is accepted only directly after "var". On later lines a name
  // followed by ":=" ends the section and is read as an assignment.
  bool first = true;
  do {
    std::vector<std::pair<std::string, TScriptPos>> names;
    if (!At(TScriptTok::Name)) Unexpected(Tr("A variable's name"));
    names.emplace_back(std::string(m_tok.text), m_tok.pos);
    Advance();
    const TScriptType* type = nullptr;
    TScriptExprPtr value;
    TScriptPos valuePos;
    if (first && At(TScriptTok::Assign)) {
      // var x := value; takes the value's type.
      Advance();
      valuePos = m_tok.pos;
      // Read before the name is declared, so inside a routine "var x := x + 1" takes the outer x.
      // Value refuses a procedure call, which would leave the variable without a type.
      value = Value(Expression());
      type = value->Type();
    } else {
      while (At(TScriptTok::Comma)) {
        Advance();
        if (!At(TScriptTok::Name)) Unexpected(Tr("A variable's name"));
        names.emplace_back(std::string(m_tok.text), m_tok.pos);
        Advance();
      }
      Expect(TScriptTok::Colon);
      type = ParseType();
      if (At(TScriptTok::Assign) || At(TScriptTok::Equal)) {
        Advance();
        valuePos = m_tok.pos;
        value = Value(Expression());
        CheckAssignable(type, *value, valuePos);
      }
    }
    // The loop below moves the value into the first variable's assignment, so there would be none
    // left for a second name.
    if (value && names.size() > 1) Error(Tr("Only one variable at a time takes a starting value."), valuePos);
    for (const auto& [name, pos] : names) {
      TSymbol symbol;
      symbol.kind = TSymbolKind::Var;
      symbol.type = type;
      // The slot is the index the type is about to take in the list, so the size is read before
      // the push. The lists of slots and globals thereby describe the storage by position.
      if (m_routine) {
        symbol.scope = TScriptScope::Local;
        symbol.slot = static_cast<int>(m_routine->slots.size());
        m_routine->slots.push_back(type);
      } else {
        symbol.scope = TScriptScope::Global;
        symbol.slot = static_cast<int>(m_program.globals.size());
        m_program.globals.push_back(type);
      }
      const TScriptScope scope = symbol.scope;
      const int slot = symbol.slot;
      Declare(name, std::move(symbol), pos);
      // A starting value becomes an ordinary assignment in the given block. At the top level it
      // runs in source order among the statements; in a routine it joins the body and runs on each
      // call.
      if (value) {
        auto target = std::make_unique<TScriptVariable>(type, pos, scope, slot);
        initializers.Items().push_back(std::make_unique<TScriptAssign>(pos, std::move(target), std::move(value)));
      }
    }
    Expect(TScriptTok::Semicolon);
    first = false;
  } while (At(TScriptTok::Name) && (Peek().kind == TScriptTok::Colon || Peek().kind == TScriptTok::Comma));
}

void TScriptParser::Routine() {
  if (m_routine) Error(Tr("A routine cannot be declared inside another."), m_tok.pos);
  const bool isFunction = At(TScriptTok::Function);
  Advance();
  if (!At(TScriptTok::Name)) Unexpected(Tr("The routine's name"));
  const std::string name(m_tok.text);
  const QString shownName = NameText();
  const TScriptPos pos = m_tok.pos;
  Advance();

  std::vector<TScriptRoutine::TParam> params;
  // Kept apart from an empty list: a routine that completes a forward declaration may leave out
  // its parameters, but "()" claims there are none and is compared.
  bool hasParams = false;
  if (At(TScriptTok::LParen)) {
    hasParams = true;
    Advance();
    while (!At(TScriptTok::RParen)) {
      // Set anew for each group between semicolons: in "(var a, b: Integer; c: String)" a and b
      // are by reference and c is not. "const" is accepted and gives an ordinary by-value
      // parameter.
      bool byRef = false;
      if (At(TScriptTok::Var)) {
        byRef = true;
        Advance();
      } else if (At(TScriptTok::Const)) {
        Advance();
      }
      std::vector<QString> names;
      for (;;) {
        if (!At(TScriptTok::Name)) Unexpected(Tr("A parameter's name"));
        names.push_back(NameText());
        Advance();
        if (!At(TScriptTok::Comma)) break;
        Advance();
      }
      Expect(TScriptTok::Colon);
      const TScriptType* type = ParseType();
      for (const QString& paramName : names) params.push_back({paramName, type, byRef});
      if (!At(TScriptTok::Semicolon)) break;
      Advance();
    }
    Expect(TScriptTok::RParen);
  }
  if (params.size() > 64) Error(Tr("A routine takes at most 64 parameters."), pos);
  const TScriptType* result = T(B::Void);
  if (isFunction) {
    Expect(TScriptTok::Colon);
    result = ParseType();
  }
  Expect(TScriptTok::Semicolon);

  // A forward declaration is completed by the routine's body later on.
  TScriptRoutine* routine = nullptr;
  // Always the global scope, since routines are declared nowhere else. A routine without a body
  // can only be one declared forward, so that is the sign that this text completes it.
  const auto existing = m_globals.find(Fold(name));
  if (existing != m_globals.end() && existing->second.kind == TSymbolKind::Routine && !existing->second.routine->body) {
    routine = existing->second.routine;
    // Parameters and result may be left out when completing, but what is written must agree in
    // count, types and by-reference flags. A function must stay a function and a procedure a
    // procedure, even in the short form.
    const bool same = (!hasParams || [&] {
                        if (params.size() != routine->params.size()) return false;
                        for (size_t k = 0; k < params.size(); ++k)
                          if (!params[k].type->SameAs(*routine->params[k].type) || params[k].byRef != routine->params[k].byRef)
                            return false;
                        return true;
                      }()) && (!isFunction || result->SameAs(*routine->result)) &&
                      isFunction == (routine->result->base != B::Void);
    if (!same) Error(Tr("\"%1\" does not match its forward declaration.").arg(shownName), pos);
  } else {
    // The routine is held through a pointer, so call nodes can keep its address while the list
    // grows. It is declared before its body is read, which lets the body call it.
    m_program.routines.push_back(std::make_unique<TScriptRoutine>());
    routine = m_program.routines.back().get();
    routine->name = shownName;
    routine->pos = pos;
    routine->params = std::move(params);
    routine->result = result;
    TSymbol symbol;
    symbol.kind = TSymbolKind::Routine;
    symbol.routine = routine;
    symbol.type = result;
    Declare(name, std::move(symbol), pos);
  }

  if (At(TScriptTok::Name) && Fold(m_tok.text) == "forward") {
    // The name was already known before this heading, so a second "forward" is a duplicate, not a
    // completion.
    if (existing != m_globals.end()) Error(Tr("\"%1\" is already declared.").arg(shownName), pos);
    Advance();
    Expect(TScriptTok::Semicolon);
    return;
  }

  // The frame: parameters, Result, then the locals as they are declared.
  TScope locals;
  // From here Declare writes to this scope and Find looks in it first, and VarSection gives out
  // slots of this routine's frame. Both pointers are cleared once the body is stored.
  m_locals = &locals;
  m_routine = routine;
  routine->slots.clear();
  // Parameter k must get slot k, so they are entered before anything else takes a slot. A
  // duplicate name is refused by Declare.
  for (size_t k = 0; k < routine->params.size(); ++k) {
    const TScriptRoutine::TParam& param = routine->params[k];
    TSymbol symbol;
    symbol.kind = TSymbolKind::Var;
    symbol.type = param.type;
    // LocalRef marks a slot that holds the caller's place and not a value of its own; the variable
    // node needs the scope to know which it reads.
    symbol.scope = param.byRef ? TScriptScope::LocalRef : TScriptScope::Local;
    symbol.slot = static_cast<int>(k);
    routine->slots.push_back(param.type);
    const QByteArray paramName = param.name.toLatin1();
    Declare(std::string_view(paramName.constData(), static_cast<size_t>(paramName.size())), std::move(symbol), pos);
  }
  if (routine->result->base != B::Void) {
    // Two parameters give Result slot 2, with the first local after it at 3. A procedure keeps -1,
    // which is how AssignOrCall and Jump see that there is no result to assign.
    routine->resultSlot = static_cast<int>(routine->slots.size());
    routine->slots.push_back(routine->result);
    TSymbol symbol;
    symbol.kind = TSymbolKind::Var;
    symbol.type = routine->result;
    symbol.scope = TScriptScope::Local;
    symbol.slot = routine->resultSlot;
    // emplace and not Declare: a parameter already called Result keeps the name. The slot is then
    // still reached through the function's own name and exit(value).
    locals.emplace("result", symbol);
  }
  // The starting values of local variables go into this outer block, ahead of the compound
  // statement, so they are assigned before the first statement runs.
  auto body = std::make_unique<TScriptBlock>(pos);
  for (;;) {
    if (At(TScriptTok::Const))
      ConstSection();
    else if (At(TScriptTok::Type))
      TypeSection();
    else if (At(TScriptTok::Var))
      VarSection(*body);
    else
      break;
  }
  if (At(TScriptTok::Procedure) || At(TScriptTok::Function))
    Error(Tr("A routine cannot be declared inside another."), m_tok.pos);
  if (!At(TScriptTok::Begin)) Unexpected(ScriptTokenText(TScriptTok::Begin));
  TScriptStmtPtr compound = Statement();
  if (compound) body->Items().push_back(std::move(compound));
  Expect(TScriptTok::Semicolon);
  // The body is stored last. A recursive call parsed meanwhile needs only the parameters and the
  // result type, which were set above.
  routine->body = std::move(body);
  m_locals = nullptr;
  m_routine = nullptr;
}

const TScriptType* TScriptParser::NewType(TScriptType type) {
  // The program owns the type. Variables and nodes keep the bare pointer, which stays good because
  // the vector moves only the owners, not the types themselves.
  m_program.types.push_back(std::make_unique<TScriptType>(std::move(type)));
  return m_program.types.back().get();
}

// No Float is rounded here: a bound such as 2.0 is refused. Serves the array bounds and the upper
// end of a case range.
qint64 TScriptParser::ConstInteger() {
  const TScriptPos pos = m_tok.pos;
  TScriptExprPtr value = ConstExpression();
  if (value->Base() != B::Integer) Error(Tr("An Integer constant is expected here."), pos);
  TScriptRun run(m_limits);
  return value->EvalInt(run);
}

const TScriptType* TScriptParser::ParseType() {
  TNesting nesting(*this);
  const TScriptPos pos = m_tok.pos;
  if (At(TScriptTok::Array)) {
    Advance();
    Expect(TScriptTok::LBracket);
    TScriptType type;
    type.base = B::Array;
    for (;;) {
      const TScriptPos rangePos = m_tok.pos;
      // Bounds are full constant expressions, so "array[0..Count - 1]" works once Count is a
      // constant, and a negative low bound is fine.
      const qint64 low = ConstInteger();
      Expect(TScriptTok::DotDot);
      const qint64 high = ConstInteger();
      if (high < low) Error(Tr("The array bounds %1..%2 hold no index.").arg(low).arg(high), rangePos);
      type.bounds.emplace_back(low, high);
      if (!At(TScriptTok::Comma)) break;
      Advance();
    }
    Expect(TScriptTok::RBracket);
    Expect(TScriptTok::Of);
    const TScriptType* element = ParseType();
    // An array of arrays becomes one array with more dimensions: "array[0..1] of array[0..2] of
    // String" gets the bounds 0..1 and 0..2 and the element String. The inner type was flattened
    // in the same way, so its element is already a scalar.
    if (element->base == B::Array) {
      type.bounds.insert(type.bounds.end(), element->bounds.begin(), element->bounds.end());
      type.element = element->element;
    } else {
      type.element = element->base;
    }
    if (type.bounds.size() > 4) Error(Tr("An array has at most 4 dimensions."), pos);
    // The cells, counted without overflow against the limit.
    qint64 cells = 1;
    for (const auto& [low, high] : type.bounds) {
      const quint64 length = static_cast<quint64>(high) - static_cast<quint64>(low) + 1;
      if (length > static_cast<quint64>(m_limits.maxArrayCells) ||
          static_cast<quint64>(cells) * length > static_cast<quint64>(m_limits.maxArrayCells))
        Error(Tr("The array would have more than %1 cells.").arg(m_limits.maxArrayCells), pos);
      cells *= static_cast<qint64>(length);
    }
    type.cells = cells;
    return NewType(std::move(type));
  }
  if (!At(TScriptTok::Name)) Unexpected(Tr("A type"));
  const TSymbol* symbol = Find(m_tok.text);
  if (!symbol) Error(Tr("Unknown type \"%1\".").arg(NameText()), pos);
  if (symbol->kind != TSymbolKind::Type) Error(Tr("\"%1\" is no type.").arg(NameText()), pos);
  Advance();
  return symbol->type;
}

// ---- Statements ---------------------------------------------------------------------------

void TScriptParser::Statements(TScriptBlock& block) {
  for (;;) {
    // An empty statement gives null and is left out, so ";;" or a ";" before "end" adds nothing.
    // The token that ends the list is left for the caller to check.
    if (TScriptStmtPtr statement = Statement()) block.Items().push_back(std::move(statement));
    if (!At(TScriptTok::Semicolon)) return;
    Advance();
  }
}

TScriptStmtPtr TScriptParser::Statement() {
  TNesting nesting(*this);
  const TScriptPos pos = m_tok.pos;
  switch (m_tok.kind) {
    case TScriptTok::Begin: {
      Advance();
      auto block = std::make_unique<TScriptBlock>(pos);
      Statements(*block);
      Expect(TScriptTok::End);
      return block;
    }
    case TScriptTok::If: return IfStatement();
    case TScriptTok::Case: return CaseStatement();
    case TScriptTok::For: return ForStatement();
    case TScriptTok::While:
    case TScriptTok::Repeat: return Loop(m_tok.kind);
    case TScriptTok::Break:
    case TScriptTok::Continue:
    case TScriptTok::Exit: return Jump();
    case TScriptTok::Name: return AssignOrCall();
    case TScriptTok::Semicolon:
    case TScriptTok::End:
    case TScriptTok::Else:
    case TScriptTok::Until:
    // Nothing is consumed, and the caller sees the same token. Callers must allow for null: the
    // body of an "if" or a loop may be one.
    case TScriptTok::Eof: return nullptr;  // the empty statement
    case TScriptTok::Const:
    case TScriptTok::Type:
    case TScriptTok::Var:
    case TScriptTok::Procedure:
    case TScriptTok::Function:
      // Parse takes these tokens itself at the top level, so one that arrives here stands inside a
      // statement or a routine's body, and gets a message that says where it belongs.
      if (m_nesting > 1 || m_routine)
        Error(Tr("Declarations stand before \"begin\" or at the top level of the script."), pos);
      [[fallthrough]];
    default: Unexpected(Tr("A statement"));
  }
}

TScriptStmtPtr TScriptParser::AssignOrCall() {
  const TScriptPos pos = m_tok.pos;
  // Inside a function its own name, assigned to, is its result.
  if (m_routine && m_routine->resultSlot >= 0 && Peek().kind == TScriptTok::Assign) {
    const TSymbol* symbol = Find(m_tok.text);
    if (symbol && symbol->kind == TSymbolKind::Routine && symbol->routine == m_routine) {
      // Once for the name and once for ":=". On the right side the function's name is still a
      // call, so "f := f(n - 1) + 1" recurses and then sets the result.
      Advance();
      Advance();
      auto target = std::make_unique<TScriptVariable>(m_routine->result, pos, TScriptScope::Local, m_routine->resultSlot);
      const TScriptPos valuePos = m_tok.pos;
      TScriptExprPtr value = Value(Expression());
      CheckAssignable(target->Type(), *value, valuePos);
      return std::make_unique<TScriptAssign>(pos, std::move(target), std::move(value));
    }
  }
  TScriptExprPtr target = Designator(true);
  if (!At(TScriptTok::Assign)) {
    // Only a call may stand alone. A bare variable, or "x = 1" written for an assignment, falls to
    // the error below, which names the missing ":=".
    if (dynamic_cast<TScriptCall*>(target.get()) || dynamic_cast<TScriptBuiltinExpr*>(target.get()))
      return std::make_unique<TScriptCallStmt>(pos, std::move(target));
    Unexpected(QStringLiteral("\":=\""));
  }
  const TScriptPos assignPos = m_tok.pos;
  // Variables and array cells pass. A character of a string does not: "s[1] := 'x'" is refused,
  // since the node for s[i] is no place.
  if (!target->IsPlace()) Error(Tr("This cannot be assigned to: only variables and array cells can."), pos);
  Advance();
  const TScriptPos valuePos = m_tok.pos;
  TScriptExprPtr value = Value(Expression());
  CheckAssignable(target->Type(), *value, valuePos);
  // s := s + ...: append in place.
  if (auto* concat = dynamic_cast<TScriptConcat*>(value.get())) {
    // Binary has already flattened the sum, so "s := s + a + b" arrives as the parts s, a, b, and
    // the append keeps a and b. The same scope and slot mean the same variable. With "s := a + s",
    // or with an array cell as the target, the plain assignment below is used.
    const auto* variable = dynamic_cast<const TScriptVariable*>(target.get());
    const auto* first = dynamic_cast<const TScriptVariable*>(concat->Parts().front().get());
    if (variable && first && variable->Scope() == first->Scope() && variable->Slot() == first->Slot()) {
      std::vector<TScriptExprPtr> parts = std::move(concat->Parts());
      // This deletes the node `first` points to, so `first` must not be read from here on.
      parts.erase(parts.begin());
      return std::make_unique<TScriptAppend>(assignPos, std::move(target), std::move(parts));
    }
  }
  return std::make_unique<TScriptAssign>(assignPos, std::move(target), std::move(value));
}

TScriptStmtPtr TScriptParser::IfStatement() {
  const TScriptPos pos = m_tok.pos;
  Advance();
  const TScriptPos conditionPos = m_tok.pos;
  TScriptExprPtr condition = Value(Expression());
  if (condition->Base() != B::Boolean)
    Error(Tr("The condition is %1, not a Boolean.").arg(A(condition->Type())), conditionPos);
  Expect(TScriptTok::Then);
  TScriptStmtPtr then = Statement();
  TScriptStmtPtr otherwise;
  // An "else" belongs to the nearest "if": a nested one has taken it inside Statement before
  // control comes back here.
  if (At(TScriptTok::Else)) {
    Advance();
    otherwise = Statement();
  }
  return std::make_unique<TScriptIf>(pos, std::move(condition), std::move(then), std::move(otherwise));
}

TScriptStmtPtr TScriptParser::CaseStatement() {
  const TScriptPos pos = m_tok.pos;
  Advance();
  const TScriptPos selectorPos = m_tok.pos;
  TScriptExprPtr selector = Value(Expression());
  // A Float or a Boolean is refused. Labels must have exactly this base, with no conversion from
  // Integer to Float or the like.
  const B base = selector->Base();
  if (base != B::Integer && base != B::String)
    Error(Tr("\"case\" takes an Integer or a String, not %1.").arg(A(selector->Type())), selectorPos);
  Expect(TScriptTok::Of);
  auto statement = std::make_unique<TScriptCase>(pos, std::move(selector));
  TScriptRun run(m_limits);
  // A semicolon may follow the last arm: the test then meets "else" or "end" and stops.
  while (!At(TScriptTok::Else) && !At(TScriptTok::End)) {
    TScriptCase::TArm arm;
    for (;;) {
      const TScriptPos labelPos = m_tok.pos;
      TScriptExprPtr label = ConstExpression();
      if (label->Base() != base)
        Error(Tr("The label is %1, the selector %2.").arg(A(label->Type()), A(base)), labelPos);
      if (base == B::String) {
        arm.texts.push_back(label->EvalStr(run));
      } else {
        // A single label is a range of one. "3, 5..9:" gives the pairs 3..3 and 5..9, so one form
        // covers both kinds of label.
        const qint64 low = label->EvalInt(run);
        qint64 high = low;
        if (At(TScriptTok::DotDot)) {
          Advance();
          high = ConstInteger();
        }
        arm.ranges.emplace_back(low, high);
      }
      if (!At(TScriptTok::Comma)) break;
      Advance();
    }
    Expect(TScriptTok::Colon);
    arm.body = Statement();
    statement->Arms().push_back(std::move(arm));
    if (!At(TScriptTok::Semicolon)) break;
    Advance();
  }
  if (At(TScriptTok::Else)) {
    Advance();
    // Unlike an arm, which has a single statement, "else" takes a list up to "end", hence a block
    // of its own.
    auto otherwise = std::make_unique<TScriptBlock>(m_tok.pos);
    Statements(*otherwise);
    statement->SetElse(std::move(otherwise));
  }
  Expect(TScriptTok::End);
  return statement;
}

TScriptStmtPtr TScriptParser::ForStatement() {
  const TScriptPos pos = m_tok.pos;
  Advance();
  if (!At(TScriptTok::Name)) Unexpected(Tr("The loop variable"));
  const TSymbol* symbol = Find(m_tok.text);
  if (!symbol) Error(Tr("Unknown name \"%1\".").arg(NameText()), m_tok.pos);
  // Only a plain variable can drive the loop: the name is looked up directly, so an array cell or
  // a constant is refused. A var parameter passes, as the scope is handed on to the node.
  if (symbol->kind != TSymbolKind::Var || symbol->type->base != B::Integer)
    Error(Tr("The loop variable \"%1\" must be an Integer variable.").arg(NameText()), m_tok.pos);
  auto variable = std::make_unique<TScriptVariable>(symbol->type, m_tok.pos, symbol->scope, symbol->slot);
  Advance();
  Expect(TScriptTok::Assign);
  auto bound = [&] {
    const TScriptPos boundPos = m_tok.pos;
    TScriptExprPtr value = Value(Expression());
    if (value->Base() != B::Integer) Error(Tr("A loop bound is an Integer, not %1.").arg(A(value->Type())), boundPos);
    return value;
  };
  TScriptExprPtr from = bound();
  bool down = false;
  // "downto" is only noted as a flag; the bounds stay in the order written, so "10 downto 1" has
  // from 10 and to 1.
  if (At(TScriptTok::Downto))
    down = true;
  else if (!At(TScriptTok::To))
    Unexpected(QStringLiteral("\"to\""));
  Advance();
  TScriptExprPtr to = bound();
  Expect(TScriptTok::Do);
  // While this is above zero, Jump accepts "break" and "continue". It is a count and not a flag,
  // so leaving an inner loop does not forbid them in the outer one.
  ++m_loops;
  TScriptStmtPtr body = Statement();
  --m_loops;
  return std::make_unique<TScriptFor>(pos, std::move(variable), std::move(from), std::move(to), down, std::move(body));
}

TScriptStmtPtr TScriptParser::Loop(TScriptTok kind) {
  const TScriptPos pos = m_tok.pos;
  Advance();
  auto condition = [&] {
    const TScriptPos conditionPos = m_tok.pos;
    TScriptExprPtr value = Value(Expression());
    if (value->Base() != B::Boolean)
      Error(Tr("The condition is %1, not a Boolean.").arg(A(value->Type())), conditionPos);
    return value;
  };
  ++m_loops;
  if (kind == TScriptTok::While) {
    TScriptExprPtr test = condition();
    Expect(TScriptTok::Do);
    TScriptStmtPtr body = Statement();
    --m_loops;
    return std::make_unique<TScriptWhile>(pos, std::move(test), std::move(body));
  }
  // "repeat" takes a list of statements without "begin", ended by "until". The condition comes
  // after the body and is no longer part of the loop for Jump.
  auto body = std::make_unique<TScriptBlock>(m_tok.pos);
  Statements(*body);
  --m_loops;
  Expect(TScriptTok::Until);
  TScriptExprPtr test = condition();
  return std::make_unique<TScriptRepeat>(pos, std::move(body), std::move(test));
}

TScriptStmtPtr TScriptParser::Jump() {
  const TScriptPos pos = m_tok.pos;
  const TScriptTok kind = m_tok.kind;
  Advance();
  if (kind == TScriptTok::Break || kind == TScriptTok::Continue) {
    // Routines are read only between top-level statements, so the count starts from zero in a body
    // and no loop outside can be meant.
    if (m_loops == 0)
      Error(Tr("%1 stands only inside a loop.").arg(ScriptTokenText(kind)), pos);
    return std::make_unique<TScriptJump>(pos, kind == TScriptTok::Break ? TScriptFlow::Break : TScriptFlow::Continue);
  }
  TScriptStmtPtr assign;
  if (At(TScriptTok::LParen)) {
    Advance();
    // A plain "exit" is accepted anywhere, but a value needs a result slot, which a procedure and
    // the top level do not have.
    if (!m_routine || m_routine->resultSlot < 0) Error(Tr("Only a function exits with a value."), pos);
    const TScriptPos valuePos = m_tok.pos;
    TScriptExprPtr value = Value(Expression());
    CheckAssignable(m_routine->result, *value, valuePos);
    auto target = std::make_unique<TScriptVariable>(m_routine->result, pos, TScriptScope::Local, m_routine->resultSlot);
    // The value is stored as an ordinary assignment to Result that the jump carries, so it gets
    // the same type check and conversion as "Result := value".
    assign = std::make_unique<TScriptAssign>(pos, std::move(target), std::move(value));
    Expect(TScriptTok::RParen);
  }
  return std::make_unique<TScriptJump>(pos, TScriptFlow::Exit, std::move(assign));
}

bool TScriptParser::FastStore(TScriptBlock& main) {
  // A peeked token has already left the lexer, so scanning on from the lexer would miss it. This
  // happens right after a declaration section, whose loop test looks ahead; that one statement
  // takes the ordinary way.
  if (!At(TScriptTok::Name) || m_peeked) return false;
  const TSymbol* symbol = Find(m_tok.text);
  if (!symbol || symbol->kind != TSymbolKind::Var || symbol->scope != TScriptScope::Global ||
      symbol->type->base != B::Array || symbol->type->element != B::String)
    return false;
  const TScriptType& type = *symbol->type;
  const int slot = symbol->slot;
  const TScriptPos pos = m_tok.pos;
  TScriptFastStore store;
  // Resolves a name for the lexer and answers only for Integer constants. A variable as an index
  // gives false, since its value is not known yet.
  const auto constant = [this](std::string_view name, qint64& value) {
    const TSymbol* found = Find(name);
    if (!found || found->kind != TSymbolKind::Const || found->type->base != B::Integer) return false;
    value = found->value.i;
    return true;
  };
  if (!m_lex->TryFastStore(static_cast<int>(type.bounds.size()), constant, store)) return false;
  // The cell number is worked out row by row, the last index running fastest. In array[0..2, 1..4]
  // the store [1, 3] gives 0 * 3 + 1 = 1, then 1 * 4 + 2 = 6.
  qint64 cell = 0;
  for (size_t d = 0; d < type.bounds.size(); ++d) {
    const auto [low, high] = type.bounds[d];
    const qint64 index = store.indexes[d];
    if (index < low || index > high)
      Error(Tr("The index %1 is outside the bounds %2..%3 of the array.").arg(index).arg(low).arg(high), pos);
    cell = cell * (high - low + 1) + (index - low);
  }
  // Stores that follow one another into the same array share one statement. Only the last item is
  // looked at: reaching back past another statement would change the order in which things run.
  auto* last = main.Items().empty() ? nullptr : dynamic_cast<TScriptBulkStore*>(main.Items().back().get());
  if (!last || last->Slot() != slot) {
    main.Items().push_back(std::make_unique<TScriptBulkStore>(pos, slot));
    last = static_cast<TScriptBulkStore*>(main.Items().back().get());
  }
  last->Add(cell, std::move(store.value));
  Advance();
  return true;
}

// ---- Expressions --------------------------------------------------------------------------

TScriptExprPtr TScriptParser::Value(TScriptExprPtr expr) {
  // A procedure call is a node of type Void. Each place that needs a value sends its operand
  // through here, so evaluation is not asked for one that does not exist.
  if (expr->Base() == B::Void) Error(Tr("This is a procedure call, which gives no value."), expr->Pos());
  return expr;
}

TScriptExprPtr TScriptParser::ConstExpression() {
  const TScriptPos pos = m_tok.pos;
  TScriptExprPtr value = Value(Expression());
  // Only literals count as constant. Operators on constants have been folded into literals by now,
  // so "2 * 3" passes, while a call of a built-in function does not, whatever its arguments.
  if (!value->IsConstant()) Error(Tr("A constant value is expected here."), pos);
  return value;
}

void TScriptParser::CheckAssignable(const TScriptType* target, const TScriptExpr& value, TScriptPos pos) const {
  const TScriptType* source = value.Type();
  // Arrays must agree as whole types, not just in being arrays; for scalars the base is enough.
  if (target->base == B::Array ? target->SameAs(*source) : target->base == source->base) return;
  // The one conversion made, and only in this direction: an Integer node answers EvalFloat with
  // its value converted. Float to Integer is an error.
  if (target->base == B::Float && source->base == B::Integer) return;
  Error(Capitalized(Tr("%1 cannot take %2.").arg(A(target), A(source))), pos);
}

TScriptExprPtr TScriptParser::Expression() {
  // Comparisons bind weakest and do not chain. "a > 0 and b > 0" reads as a > (0 and b) and stops
  // at the second ">", so each comparison in such a condition needs its own brackets.
  TScriptExprPtr left = SimpleExpression();
  switch (m_tok.kind) {
    case TScriptTok::Equal:
    case TScriptTok::NotEqual:
    case TScriptTok::Less:
    case TScriptTok::Greater:
    case TScriptTok::LessEqual:
    case TScriptTok::GreaterEqual: {
      const TScriptTok op = m_tok.kind;
      const TScriptPos pos = m_tok.pos;
      Advance();
      TScriptExprPtr right = SimpleExpression();
      return Binary(op, pos, std::move(left), std::move(right));
    }
    default: return left;
  }
}

TScriptExprPtr TScriptParser::SimpleExpression() {
  TScriptExprPtr left;
  // A leading sign takes the whole first term: "-a * b" is -(a * b). A sign later in the
  // expression, as in "2 * -3", is read by Factor.
  if (At(TScriptTok::Minus) || At(TScriptTok::Plus)) {
    const TScriptTok op = m_tok.kind;
    const TScriptPos pos = m_tok.pos;
    Advance();
    left = Unary(op, pos, Term());
  } else {
    left = Term();
  }
  // Operators of one level group from the left: "10 - 3 - 2" is built as (10 - 3) - 2 = 5. The
  // order also makes a sum of strings grow on its left side, which Binary relies on.
  while (At(TScriptTok::Plus) || At(TScriptTok::Minus) || At(TScriptTok::Or) || At(TScriptTok::Xor)) {
    const TScriptTok op = m_tok.kind;
    const TScriptPos pos = m_tok.pos;
    Advance();
    TScriptExprPtr right = Term();
    left = Binary(op, pos, std::move(left), std::move(right));
  }
  return left;
}

TScriptExprPtr TScriptParser::Term() {
  TScriptExprPtr left = Factor();
  while (At(TScriptTok::Star) || At(TScriptTok::Slash) || At(TScriptTok::Div) || At(TScriptTok::Mod) ||
         At(TScriptTok::And) || At(TScriptTok::Shl) || At(TScriptTok::Shr)) {
    const TScriptTok op = m_tok.kind;
    const TScriptPos pos = m_tok.pos;
    Advance();
    TScriptExprPtr right = Factor();
    left = Binary(op, pos, std::move(left), std::move(right));
  }
  return left;
}

TScriptExprPtr TScriptParser::Factor() {
  // Brackets, signs and "not" come back through this method, so the count here bounds them, as in
  // a long row of minus signs.
  TNesting nesting(*this);
  const TScriptPos pos = m_tok.pos;
  switch (m_tok.kind) {
    case TScriptTok::Integer: {
      TScriptValue value;
      value.i = m_tok.integer;
      Advance();
      return std::make_unique<TScriptLiteral>(T(B::Integer), pos, std::move(value));
    }
    case TScriptTok::Float: {
      TScriptValue value;
      value.f = m_tok.real;
      Advance();
      return std::make_unique<TScriptLiteral>(T(B::Float), pos, std::move(value));
    }
    case TScriptTok::String: {
      TScriptValue value;
      // Moved out before Advance overwrites the token, which spares copying a long literal.
      value.s = std::move(m_tok.string);
      Advance();
      return Indexes(std::make_unique<TScriptLiteral>(T(B::String), pos, std::move(value)));
    }
    case TScriptTok::LParen: {
      Advance();
      TScriptExprPtr inner = Value(Expression());
      Expect(TScriptTok::RParen);
      // Brackets leave no node behind, but they may be indexed: "(a + b)[1]" is the first
      // character of the joined string.
      return Indexes(std::move(inner));
    }
    case TScriptTok::Not:
    case TScriptTok::Minus:
    case TScriptTok::Plus: {
      // A sign or "not" here takes just the next factor, so "not a = b" means (not a) = b.
      const TScriptTok op = m_tok.kind;
      Advance();
      return Unary(op, pos, Factor());
    }
    case TScriptTok::Name: return Value(Designator(false));
    default: Unexpected(Tr("A value"));
  }
}

TScriptExprPtr TScriptParser::Designator(bool target) {
  const TScriptPos pos = m_tok.pos;
  const QString name = NameText();
  // A copy, because reading the arguments folds other names into the same buffer before the
  // built-in is looked up.
  const std::string folded(Fold(m_tok.text));
  const TSymbol* symbol = Find(m_tok.text);
  Advance();
  if (!symbol) {
    // Low and High are let through by name as CallBuiltin answers them itself. Built-ins come
    // after the symbols, so a script's own routine hides one of the same name.
    if (FindScriptBuiltins(folded).empty() && folded != "low" && folded != "high")
      Error(Tr("Unknown name \"%1\".").arg(name), pos);
    return Indexes(CallBuiltin(folded, name, pos));
  }
  switch (symbol->kind) {
    case TSymbolKind::Const:
      // The literal gets its own copy of the value. Binary appends to a constant on the left of a
      // sum in place, which must not change the declared constant.
      return Indexes(std::make_unique<TScriptLiteral>(symbol->type, pos, symbol->value));
    case TSymbolKind::Var:
      return Indexes(std::make_unique<TScriptVariable>(symbol->type, pos, symbol->scope, symbol->slot));
    // A routine's name is a call even without brackets, so it cannot stand for the routine itself.
    case TSymbolKind::Routine: return Indexes(CallRoutine(*symbol->routine, pos));
    case TSymbolKind::Type: break;
  }
  (void)target;
  Error(Tr("\"%1\" is a type, not a value.").arg(name), pos);
}

TScriptExprPtr TScriptParser::Indexes(TScriptExprPtr base) {
  // Each pass wraps what came before. For a one-dimensional array of strings, "a[2][1]" first
  // makes the cell a[2], then takes the first character of its text.
  while (At(TScriptTok::LBracket)) {
    const TScriptPos pos = m_tok.pos;
    Advance();
    std::vector<TScriptExprPtr> indexes;
    for (;;) {
      const TScriptPos indexPos = m_tok.pos;
      TScriptExprPtr index = Value(Expression());
      if (index->Base() != B::Integer)
        Error(Tr("An index is an Integer, not %1.").arg(A(index->Type())), indexPos);
      indexes.push_back(std::move(index));
      if (!At(TScriptTok::Comma)) break;
      Advance();
    }
    Expect(TScriptTok::RBracket);
    const TScriptType* type = base->Type();
    // Taken from the base and the indexes here, because both are moved into the new node before
    // its depth is set.
    int depth = base->Depth();
    for (const TScriptExprPtr& index : indexes) depth = std::max(depth, index->Depth());
    // An array wants one index for each dimension, collected over as many brackets as needed. With
    // two dimensions, "a[1][2][3]" uses the first two as the cell and leaves [3] for the next
    // pass, as a character index.
    if (type->base == B::Array) {
      // Indexes in several brackets, a[i][j], count as one list.
      while (indexes.size() < type->bounds.size() && At(TScriptTok::LBracket)) {
        Advance();
        for (;;) {
          const TScriptPos indexPos = m_tok.pos;
          TScriptExprPtr index = Value(Expression());
          if (index->Base() != B::Integer)
            Error(Tr("An index is an Integer, not %1.").arg(A(index->Type())), indexPos);
          depth = std::max(depth, index->Depth());
          indexes.push_back(std::move(index));
          if (!At(TScriptTok::Comma)) break;
          Advance();
        }
        Expect(TScriptTok::RBracket);
      }
      if (indexes.size() != type->bounds.size())
        Error(Tr("The array takes %1 indexes, not %2.").arg(type->bounds.size()).arg(indexes.size()), pos);
      // The node needs the array's own storage, which only a place gives; the result of a function
      // is none.
      if (!base->IsPlace()) Error(Tr("Only an array variable can be indexed."), pos);
      // A constant index outside the bounds is known now.
      TScriptRun run(m_limits);
      for (size_t d = 0; d < indexes.size(); ++d) {
        // An index worked out at run time cannot be judged here and is left to the run.
        if (!indexes[d]->IsConstant()) continue;
        const qint64 index = indexes[d]->EvalInt(run);
        const auto [low, high] = type->bounds[d];
        if (index < low || index > high)
          Error(Tr("The index %1 is outside the bounds %2..%3 of the array.").arg(index).arg(low).arg(high),
                base->Pos());
      }
      base = std::make_unique<TScriptIndex>(T(type->element), pos, std::move(base), std::move(indexes));
    } else if (type->base == B::String) {
      if (indexes.size() != 1) Error(Tr("A string takes one index."), pos);
      // Settled before the moves below empty both pointers. With both constant, "'abc'[2]" is
      // folded to 'b'.
      const bool constant = base->IsConstant() && indexes.front()->IsConstant();
      base = Fold(std::make_unique<TScriptCharAt>(pos, std::move(base), std::move(indexes.front())), constant);
    } else {
      Error(Capitalized(Tr("%1 cannot be indexed.").arg(A(type))), pos);
    }
    // One more than the deepest part. It matters for a long row of nested indexes, as in
    // a[a[a[i]]], where evaluation recurses once for each level.
    base->SetDepth(depth + 1);
    if (base->Depth() > kMaxTreeDepth) Error(Tr("The expression is too complex."), pos);
  }
  return base;
}

std::vector<TScriptExprPtr> TScriptParser::Arguments() {
  std::vector<TScriptExprPtr> args;
  // No bracket means no arguments, so "p" and "p()" are the same call.
  if (!At(TScriptTok::LParen)) return args;
  Advance();
  if (At(TScriptTok::RParen)) {
    Advance();
    return args;
  }
  for (;;) {
    args.push_back(Value(Expression()));
    // Checked inside the loop, so an endless list is refused at the 65th argument and not
    // collected first.
    if (args.size() > 64) Error(Tr("A call takes at most 64 arguments."), m_tok.pos);
    if (!At(TScriptTok::Comma)) break;
    Advance();
  }
  Expect(TScriptTok::RParen);
  return args;
}

TScriptExprPtr TScriptParser::CallRoutine(const TScriptRoutine& routine, TScriptPos pos) {
  std::vector<TScriptExprPtr> args = Arguments();
  if (args.size() != routine.params.size())
    Error(Tr("\"%1\" takes %2 arguments, not %3.").arg(routine.name).arg(routine.params.size()).arg(args.size()), pos);
  int depth = 0;
  for (size_t k = 0; k < args.size(); ++k) {
    const TScriptRoutine::TParam& param = routine.params[k];
    const TScriptExpr& arg = *args[k];
    // A var parameter writes to the caller's place, so the type must be the same: an Integer
    // variable cannot serve as a Float one. By value, the usual widening applies.
    if (param.byRef) {
      if (!arg.IsPlace() || !(param.type->base == B::Array ? param.type->SameAs(*arg.Type())
                                                           : param.type->base == arg.Base()))
        Error(Tr("The var parameter \"%1\" takes a variable of type %2.").arg(param.name, TypeName(param.type)),
              arg.Pos());
    } else {
      CheckAssignable(param.type, arg, arg.Pos());
    }
    depth = std::max(depth, arg.Depth());
  }
  // The node keeps the routine's address and not its body, which may still be missing when the
  // call is recursive or the routine is declared forward.
  auto call = std::make_unique<TScriptCall>(routine.result, pos, &routine, std::move(args));
  call->SetDepth(depth + 1);
  return call;
}

TScriptExprPtr TScriptParser::CallBuiltin(std::string_view folded, const QString& name, TScriptPos pos) {
  const std::vector<const TScriptBuiltin*> overloads = FindScriptBuiltins(folded);
  std::vector<TScriptExprPtr> args = Arguments();
  // Low, High and Length of an array are its first dimension's, known now.
  if (args.size() == 1 && args.front()->Base() == B::Array &&
      (folded == "low" || folded == "high" || folded == "length")) {
    // The bounds are part of the type, so no run is needed. For array[3..7] Low is 3, High is 7
    // and Length is 7 - 3 + 1 = 5. Length of a string goes on to the table of built-ins.
    const auto [low, high] = args.front()->Type()->bounds.front();
    TScriptValue value;
    value.i = folded == "low" ? low : folded == "high" ? high : high - low + 1;
    return std::make_unique<TScriptLiteral>(T(B::Integer), pos, std::move(value));
  }
  if (folded == "low" || folded == "high") Error(Tr("\"%1\" takes an array.").arg(name), pos);
  // The count may lie between the required and the declared number of parameters. `exact` decides
  // only whether an Integer may serve as a Float; the other kinds are judged alike in both passes.
  const auto fits = [&](const TScriptBuiltin& builtin, bool exact) {
    if (static_cast<int>(args.size()) < builtin.required || args.size() > builtin.params.size()) return false;
    for (size_t k = 0; k < args.size(); ++k) {
      const TScriptExpr& arg = *args[k];
      const B base = arg.Base();
      switch (builtin.params[k]) {
        case TScriptParam::Integer:
          if (base != B::Integer) return false;
          break;
        case TScriptParam::Float:
          if (base != B::Float && (exact || base != B::Integer)) return false;
          break;
        case TScriptParam::String:
          if (base != B::String) return false;
          break;
        case TScriptParam::Boolean:
          if (base != B::Boolean) return false;
          break;
        case TScriptParam::Scalar:
          if (!arg.Type()->IsScalar()) return false;
          break;
        // The built-in writes to the variable, so only a place of exactly this type will do, in
        // either pass.
        case TScriptParam::VarInteger:
          if (base != B::Integer || !arg.IsPlace()) return false;
          break;
        case TScriptParam::VarString:
          if (base != B::String || !arg.IsPlace()) return false;
          break;
      }
    }
    return true;
  };
  const TScriptBuiltin* chosen = nullptr;
  // Overloads that need no conversion win over those that do: an Integer argument picks an Integer
  // version even when a Float one is listed before it. Within a pass the first that fits is taken.
  for (const bool exact : {true, false}) {
    for (const TScriptBuiltin* builtin : overloads)
      if (fits(*builtin, exact)) {
        chosen = builtin;
        break;
      }
    if (chosen) break;
  }
  if (!chosen) {
    QStringList types;
    for (const TScriptExprPtr& arg : args) types << TypeName(arg->Type());
    Error(Tr("\"%1\" cannot be called with (%2).").arg(name, types.join(QLatin1String(", "))), pos);
  }
  int depth = 0;
  for (const TScriptExprPtr& arg : args) depth = std::max(depth, arg->Depth());
  auto call = std::make_unique<TScriptBuiltinExpr>(T(chosen->result), pos, chosen, std::move(args));
  call->SetDepth(depth + 1);
  return call;
}

TScriptExprPtr TScriptParser::Unary(TScriptTok op, TScriptPos pos, TScriptExprPtr operand) {
  operand = Value(std::move(operand));
  const B base = operand->Base();
  const bool constant = operand->IsConstant();
  TScriptExprPtr result;
  if (op == TScriptTok::Not) {
    if (base != B::Boolean && base != B::Integer)
      Error(Tr("\"not\" takes a Boolean or an Integer, not %1.").arg(A(operand->Type())), pos);
    // Reading the type beside the move is in order: make_unique takes the pointer by reference,
    // and it is emptied only once the arguments have been worked out.
    result = std::make_unique<TScriptUnary>(operand->Type(), pos, TScriptOp::Not, std::move(operand));
  } else {
    if (base != B::Integer && base != B::Float)
      Error(Tr("A sign takes a number, not %1.").arg(A(operand->Type())), pos);
    // Plus changes nothing, so the operand stands for itself and stays constant if it was.
    if (op == TScriptTok::Plus) return operand;
    result = std::make_unique<TScriptUnary>(operand->Type(), pos, TScriptOp::Negate, std::move(operand));
  }
  return Fold(std::move(result), constant);
}

TScriptExprPtr TScriptParser::Binary(TScriptTok op, TScriptPos pos, TScriptExprPtr left, TScriptExprPtr right) {
  left = Value(std::move(left));
  right = Value(std::move(right));
  // Read now, like the bases and the depth below, as both operands are moved into the node before
  // these are used.
  const bool constant = left->IsConstant() && right->IsConstant();
  const B a = left->Base();
  const B b = right->Base();
  const int depth = std::max(left->Depth(), right->Depth()) + 1;
  // Names both types in its message, so it must be called before the operands are moved. It ends
  // in Error and does not come back.
  const auto mismatch = [&] {
    Error(Tr("%1 cannot stand between %2 and %3.").arg(ScriptTokenText(op), A(left->Type()), A(right->Type())), pos);
  };
  const bool numbers = IsOperatorOn(a, {B::Integer, B::Float}) && IsOperatorOn(b, {B::Integer, B::Float});
  // One Float makes the whole operation Float: 1 + 2.5 is evaluated and typed as Float, 1 + 2 as
  // Integer.
  const B numeric = (a == B::Float || b == B::Float) ? B::Float : B::Integer;
  TScriptExprPtr result;
  switch (op) {
    case TScriptTok::Plus:
      if (a == B::String && b == B::String) {
        // Joined strings make one node, joined once. Constants are joined
        // now, the right one appended to the left in place, so that a long
        // sum of literals is joined in time that grows with its length.
        if (left->IsConstant() && right->IsConstant()) {
          // The cast holds because a literal is the only node that calls itself constant. The node
          // belongs to this expression alone, so it can be changed in place.
          auto* literal = static_cast<TScriptLiteral*>(left.get());
          const QString& tail = static_cast<const TScriptLiteral*>(right.get())->Value().s;
          if (static_cast<qint64>(literal->Value().s.size()) + tail.size() > m_limits.maxStringLength)
            Error(Tr("The string is too long."), pos);
          // Only the right part is counted, so a long sum is not counted again in full at each
          // "+". `tail` refers into the right operand, which lives until this method returns.
          Folded(tail, pos);
          literal->Append(tail);
          return left;
        }
        std::vector<TScriptExprPtr> parts;
        // Only the left side is merged: a + b + c gives one node with three parts, while in a + (b
        // + c) the bracket stays a node of its own as the second part.
        auto* concat = dynamic_cast<TScriptConcat*>(left.get());
        if (concat) {
          parts = std::move(concat->Parts());
        } else {
          parts.push_back(std::move(left));
        }
        parts.push_back(std::move(right));
        // Measured over the parts, not by adding one at each "+": a sum of a thousand variables
        // still has depth 2, so building a page in one long sum does not meet the limit on depth.
        int partsDepth = 0;
        for (const TScriptExprPtr& part : parts) partsDepth = std::max(partsDepth, part->Depth());
        auto joined = std::make_unique<TScriptConcat>(pos, std::move(parts));
        joined->SetDepth(partsDepth + 1);
        return joined;
      }
      [[fallthrough]];
    case TScriptTok::Minus:
    case TScriptTok::Star:
      if (!numbers) mismatch();
      result = std::make_unique<TScriptBinary>(
          T(numeric), pos, op == TScriptTok::Plus ? TScriptOp::Add : op == TScriptTok::Minus ? TScriptOp::Subtract : TScriptOp::Multiply,
          numeric, std::move(left), std::move(right));
      break;
    case TScriptTok::Slash:
      if (!numbers) mismatch();
      // Always Float, also for two Integers, so 4 / 2 cannot be assigned to an Integer variable.
      // For that there is "div", which takes Integers only.
      result = std::make_unique<TScriptBinary>(T(B::Float), pos, TScriptOp::Divide, B::Float, std::move(left),
                                               std::move(right));
      break;
    case TScriptTok::Div:
    case TScriptTok::Mod:
    case TScriptTok::Shl:
    case TScriptTok::Shr: {
      if (a != B::Integer || b != B::Integer) mismatch();
      const TScriptOp code = op == TScriptTok::Div   ? TScriptOp::IntDiv
                             : op == TScriptTok::Mod ? TScriptOp::Mod
                             : op == TScriptTok::Shl ? TScriptOp::Shl
                                                     : TScriptOp::Shr;
      result = std::make_unique<TScriptBinary>(T(B::Integer), pos, code, B::Integer, std::move(left), std::move(right));
      break;
    }
    case TScriptTok::And:
    case TScriptTok::Or:
    case TScriptTok::Xor: {
      // Both sides must be Boolean or both Integer, and the result has their type. A mix such as
      // "flag and 1" is refused.
      if (a != b || (a != B::Boolean && a != B::Integer)) mismatch();
      const TScriptOp code = op == TScriptTok::And ? TScriptOp::And : op == TScriptTok::Or ? TScriptOp::Or : TScriptOp::Xor;
      result = std::make_unique<TScriptBinary>(T(a), pos, code, a, std::move(left), std::move(right));
      break;
    }
    default: {
      // Comparisons
      B operands = a;
      if (numbers)
        operands = numeric;
      else if (a != b || (a != B::String && a != B::Boolean))
        mismatch();
      // The node's type is Boolean, but `operands` says how the two sides are read: 1 < 2.5
      // compares as Float. Strings and Booleans compare only with their own kind, and arrays not
      // at all.
      const TScriptOp code = op == TScriptTok::Equal      ? TScriptOp::Equal
                             : op == TScriptTok::NotEqual ? TScriptOp::NotEqual
                             : op == TScriptTok::Less     ? TScriptOp::Less
                             : op == TScriptTok::Greater  ? TScriptOp::Greater
                             : op == TScriptTok::LessEqual ? TScriptOp::LessEqual
                                                           : TScriptOp::GreaterEqual;
      result = std::make_unique<TScriptBinary>(T(B::Boolean), pos, code, operands, std::move(left), std::move(right));
      break;
    }
  }
  result->SetDepth(depth);
  // A sum of n variables has depth n, as each "+" adds one: 1000 of them pass and 1001 are
  // refused. Constants folded along the way count as a single leaf.
  if (depth > kMaxTreeDepth) Error(Tr("The expression is too complex."), pos);
  return Fold(std::move(result), constant);
}

// An operator on constants is worked out now; an error it raises (a division
// by zero) is a compile error.
TScriptExprPtr TScriptParser::Fold(TScriptExprPtr expr, bool constant) {
  if (!constant) return expr;
  // Nothing but the limits is given: no globals, no frame and no watch. That is enough only
  // because the operands are literals, which is why the caller must pass `constant` truthfully.
  TScriptRun run(m_limits);
  TScriptValue value;
  try {
    if (expr->Base() == B::Float)
      value.f = expr->EvalFloat(run);
    else
      expr->EvalInto(run, value);
  } catch (const TScriptRuntimeError& error) {
    Error(error.Message(), error.Pos().line ? error.Pos() : expr->Pos());
  }
  Folded(value.s, expr->Pos());
  return std::make_unique<TScriptLiteral>(expr->Type(), expr->Pos(), std::move(value));
}

void TScriptParser::Folded(const QString& text, TScriptPos pos) {
  // Constants live as long as the program: what they hold only adds up.
  m_foldedBytes += ScriptTextBytes(text);
  if (m_foldedBytes > m_limits.maxHeldBytes)
    Error(Tr("The constants of the script would take more than %1 MB of memory, the limit of a run.")
              .arg(m_limits.maxHeldBytes / (1024 * 1024)),
          pos);
}
