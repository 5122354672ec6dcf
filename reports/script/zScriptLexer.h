#pragma once

// The scanner of the report script language: tokens straight from the UTF-8
// bytes of each source held in memory, include directives followed in place.

#include "zScriptTypes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

enum class TScriptTok : quint8 {
  Eof,
  Name,
  Integer,
  Float,
  String,
  // symbols
  Plus,
  Minus,
  Star,
  Slash,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Assign,
  LParen,
  RParen,
  LBracket,
  RBracket,
  Comma,
  Semicolon,
  Colon,
  Dot,
  DotDot,
  // keywords
  And,
  Array,
  Begin,
  Break,
  Case,
  Const,
  Continue,
  Div,
  Do,
  Downto,
  Else,
  End,
  Exit,
  For,
  Function,
  If,
  Mod,
  Not,
  Of,
  Or,
  Procedure,
  Program,
  Repeat,
  Shl,
  Shr,
  Then,
  To,
  Type,
  Until,
  Var,
  While,
  Xor,
};

// How a token reads in a message ("end", "':='", "a name").
QString ScriptTokenText(TScriptTok kind);

struct TScriptToken {
  TScriptTok kind = TScriptTok::Eof;
  TScriptPos pos;
  std::string_view text;  // the bytes of a name as written
  qint64 integer = 0;
  double real = 0;
  QString string;
};

// One source file of a program: its name as messages show it, and its bytes.
struct TScriptSource {
  QString name;
  QByteArray bytes;
};

// Finds an included file by the name the directive gives: fills the name to
// show and the bytes, or throws TScriptCompileError (without a position).
using TScriptIncludeReader = std::function<TScriptSource(const QString& name)>;

// A top-level store of a constant string into a cell of a global String
// array, `Name[i, j] := 'text';`, the shape of every line that the model's
// include file repeats by the million; the parser takes it in one step.
struct TScriptFastStore {
  qint64 indexes[4] = {};
  QString value;
};

class TScriptLexer {
public:
  // The sources vector receives every included file; the lexer reads the
  // source at `first` and keeps references into the vector's byte arrays,
  // which must not change while it scans.
  TScriptLexer(std::vector<TScriptSource>& sources, int first, TScriptIncludeReader includes,
               const TScriptLimits& limits);

  // The next token; throws TScriptCompileError on text that is no token.
  void Next(TScriptToken& token);

  // After a name token: reads `[index, ...] := 'string';` with `dims`
  // indexes, each an integer or a name that `constant` turns into one, and
  // returns true with the lexer past the ";". Returns false, having read
  // nothing, for anything else (comments, line breaks, expressions...).
  bool TryFastStore(int dims, const std::function<bool(std::string_view, qint64&)>& constant,
                    TScriptFastStore& store);

private:
  struct TFrame {
    int file = 0;
    const char* begin = nullptr;
    const char* end = nullptr;
    const char* at = nullptr;
    const char* lineStart = nullptr;
    int line = 1;
    int wideBytes = 0;  // UTF-8 continuation bytes since the line's start
  };

  [[noreturn]] void Fail(const QString& message, const char* at) const;
  TScriptPos PosAt(const char* at) const;
  void NewLine(const char* next);
  void SkipBlanksAndComments();
  void Directive(const char* start, const char* close);
  void ScanNumber(TScriptToken& token);
  void ScanString(TScriptToken& token);
  bool ScanStringPart(const char*& p, QString& into, bool fast);

  std::vector<TScriptSource>& m_sources;
  TScriptIncludeReader m_includes;
  const TScriptLimits& m_limits;
  std::vector<TFrame> m_frames;
  TFrame* m_f = nullptr;
  int m_includeCount = 0;
  qint64 m_includedBytes = 0;
};
