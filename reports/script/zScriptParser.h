#pragma once

// The parser and checker of the report script language (GRAMMAR.md): reads a
// source and what it includes into a TScriptProgram, or stops at the first
// error with its file, line and column.

#include "zScriptLexer.h"
#include "zScriptNodes.h"

#include <string>
#include <string_view>
#include <unordered_map>

class TScriptParser {
public:
  // Compiles program.sources[main]; the included files join program.sources.
  // Throws TScriptCompileError.
  TScriptParser(TScriptProgram& program, TScriptIncludeReader includes, const TScriptLimits& limits);
  void Parse(int main);
  // The clock and Cancel that compiling asks from time to time; none: never.
  void SetWatch(const TScriptWatch* watch) { m_watch = watch; }

private:
  enum class TSymbolKind : quint8 { Const, Type, Var, Routine };
  struct TSymbol {
    TSymbolKind kind = TSymbolKind::Const;
    const TScriptType* type = nullptr;
    TScriptValue value;  // constants
    TScriptScope scope = TScriptScope::Global;
    int slot = 0;
    TScriptRoutine* routine = nullptr;
    TScriptPos pos;
  };
  struct TFoldHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  using TScope = std::unordered_map<std::string, TSymbol, TFoldHash, std::equal_to<>>;

  // Tokens
  void Advance();
  const TScriptToken& Peek();
  bool At(TScriptTok kind) const { return m_tok.kind == kind; }
  void Expect(TScriptTok kind);
  QString NameText() const;
  QString Shown(const TScriptToken& token) const;
  [[noreturn]] void Error(const QString& message, TScriptPos pos) const;
  [[noreturn]] void Unexpected(const QString& expected) const;

  // Symbols
  std::string_view Fold(std::string_view name);
  const TSymbol* Find(std::string_view name);
  void Declare(std::string_view name, TSymbol symbol, TScriptPos pos);

  // Declarations
  void ConstSection();
  void TypeSection();
  void VarSection(TScriptBlock& initializers);
  void Routine();
  const TScriptType* ParseType();
  const TScriptType* NewType(TScriptType type);
  qint64 ConstInteger();

  // Statements
  TScriptStmtPtr Statement();
  void Statements(TScriptBlock& block);
  TScriptStmtPtr AssignOrCall();
  TScriptStmtPtr IfStatement();
  TScriptStmtPtr CaseStatement();
  TScriptStmtPtr ForStatement();
  TScriptStmtPtr Loop(TScriptTok kind);
  TScriptStmtPtr Jump();
  bool FastStore(TScriptBlock& main);

  // Expressions
  TScriptExprPtr Expression();
  TScriptExprPtr SimpleExpression();
  TScriptExprPtr Term();
  TScriptExprPtr Factor();
  TScriptExprPtr Designator(bool target);
  TScriptExprPtr Indexes(TScriptExprPtr base);
  std::vector<TScriptExprPtr> Arguments();
  TScriptExprPtr CallRoutine(const TScriptRoutine& routine, TScriptPos pos);
  TScriptExprPtr CallBuiltin(std::string_view folded, const QString& name, TScriptPos pos);
  TScriptExprPtr Binary(TScriptTok op, TScriptPos pos, TScriptExprPtr left, TScriptExprPtr right);
  TScriptExprPtr Unary(TScriptTok op, TScriptPos pos, TScriptExprPtr operand);
  TScriptExprPtr Fold(TScriptExprPtr expr, bool constant);
  TScriptExprPtr Value(TScriptExprPtr expr);
  void CheckAssignable(const TScriptType* target, const TScriptExpr& value, TScriptPos pos) const;
  TScriptExprPtr ConstExpression();
  // Counts a string worked out while compiling against the memory limit.
  void Folded(const QString& text, TScriptPos pos);

  TScriptProgram& m_program;
  const TScriptLimits& m_limits;
  TScriptLexer* m_lex = nullptr;
  TScriptIncludeReader m_includes;
  TScriptToken m_tok;
  TScriptToken m_peek;
  bool m_peeked = false;

  TScope m_system;
  TScope m_globals;
  TScope* m_locals = nullptr;
  TScriptRoutine* m_routine = nullptr;
  int m_loops = 0;
  int m_nesting = 0;
  std::string m_fold;
  const TScriptWatch* m_watch = nullptr;
  qint64 m_tokens = 0;
  qint64 m_foldedBytes = 0;
  friend class TNesting;
};
