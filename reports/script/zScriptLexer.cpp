/*
 * Splits script text into tokens on demand and splices included files in where their directive
 * stands. Next first passes blanks, comments and directives, then scans one token from the current
 * frame; an include pushes a new frame, and the end of its text pops back to the file that named
 * it. The frames point into the bytes held by the shared source list, so those bytes must stay
 * unchanged while scanning. Line start and wide-byte count are kept per frame to give columns in
 * characters. Errors leave as TScriptCompileError, except in TryFastStore, which answers false and
 * leaves the reading position as it was.
 */
#include "zScriptLexer.h"

#include <QCoreApplication>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ScriptLexer", text); }

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The -1 for anything but a hexadecimal digit is what ends the digit loops of ScanNumber and
// ScanStringPart.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// True for the second and later bytes of a UTF-8 character (binary 10xxxxxx). "é" is C3 A9: only
// A9 matches, so counting the other bytes counts characters.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct TKeyword {
  const char* text;
  TScriptTok kind;
};
// Sorted by text for the binary search; all lower case.
constexpr std::array<TKeyword, 35> kKeywords = {{
    {"and", TScriptTok::And},
    {"array", TScriptTok::Array},
    {"begin", TScriptTok::Begin},
    {"break", TScriptTok::Break},
    {"case", TScriptTok::Case},
    {"const", TScriptTok::Const},
    {"continue", TScriptTok::Continue},
    {"div", TScriptTok::Div},
    {"do", TScriptTok::Do},
    {"downto", TScriptTok::Downto},
    {"else", TScriptTok::Else},
    {"end", TScriptTok::End},
    {"exit", TScriptTok::Exit},
    {"for", TScriptTok::For},
    {"function", TScriptTok::Function},
    {"if", TScriptTok::If},
    {"mod", TScriptTok::Mod},
    {"not", TScriptTok::Not},
    {"of", TScriptTok::Of},
    {"or", TScriptTok::Or},
    {"procedure", TScriptTok::Procedure},
    {"program", TScriptTok::Program},
    {"repeat", TScriptTok::Repeat},
    {"shl", TScriptTok::Shl},
    {"shr", TScriptTok::Shr},
    {"then", TScriptTok::Then},
    {"to", TScriptTok::To},
    {"type", TScriptTok::Type},
    {"until", TScriptTok::Until},
    {"var", TScriptTok::Var},
    {"while", TScriptTok::While},
    {"xor", TScriptTok::Xor},
    // padding entries that sort last and never match a name
    {"\x7f", TScriptTok::Eof},
    {"\x7f", TScriptTok::Eof},
    {"\x7f", TScriptTok::Eof},
}};

// The keywords have 2 ("do") to 9 ("procedure") letters, so other lengths are names at once, and
// the name fits the buffer. Case is folded for the lookup only. "Begin" becomes "begin" and is
// compared with "not", "do", "case" and then "begin", which matches. A new keyword must keep the
// table sorted, and a longer one needs a wider bound and buffer.
TScriptTok KeywordOf(std::string_view name) {
  if (name.size() < 2 || name.size() > 9) return TScriptTok::Name;
  char folded[10];
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    folded[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view key(folded, name.size());
  size_t lo = 0, hi = kKeywords.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int cmp = key.compare(kKeywords[mid].text);
    if (cmp == 0) return kKeywords[mid].kind;
    if (cmp < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return TScriptTok::Name;
}

// A plain file name, as the include directive may give: no folder, no "..".
bool IsPlainFileName(const QString& name) {
  // Folder separators and drive colons fail the character test below. Two dots in a row are
  // refused anywhere, so "a..b" is no plain name either.
  if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))) return false;
  for (const QChar c : name)
    if (!(c.isLetterOrNumber() || c == u' ' || c == u'_' || c == u'-' || c == u'.')) return false;
  return true;
}

}  // namespace

QString ScriptTokenText(TScriptTok kind) {
  switch (kind) {
    case TScriptTok::Eof: return Tr("the end of the text");
    case TScriptTok::Name: return Tr("a name");
    case TScriptTok::Integer: return Tr("an integer");
    case TScriptTok::Float: return Tr("a number");
    case TScriptTok::String: return Tr("a string");
    case TScriptTok::Plus: return QStringLiteral("\"+\"");
    case TScriptTok::Minus: return QStringLiteral("\"-\"");
    case TScriptTok::Star: return QStringLiteral("\"*\"");
    case TScriptTok::Slash: return QStringLiteral("\"/\"");
    case TScriptTok::Equal: return QStringLiteral("\"=\"");
    case TScriptTok::NotEqual: return QStringLiteral("\"<>\"");
    case TScriptTok::Less: return QStringLiteral("\"<\"");
    case TScriptTok::Greater: return QStringLiteral("\">\"");
    case TScriptTok::LessEqual: return QStringLiteral("\"<=\"");
    case TScriptTok::GreaterEqual: return QStringLiteral("\">=\"");
    case TScriptTok::Assign: return QStringLiteral("\":=\"");
    case TScriptTok::LParen: return QStringLiteral("\"(\"");
    case TScriptTok::RParen: return QStringLiteral("\")\"");
    case TScriptTok::LBracket: return QStringLiteral("\"[\"");
    case TScriptTok::RBracket: return QStringLiteral("\"]\"");
    case TScriptTok::Comma: return QStringLiteral("\",\"");
    case TScriptTok::Semicolon: return QStringLiteral("\";\"");
    case TScriptTok::Colon: return QStringLiteral("\":\"");
    case TScriptTok::Dot: return QStringLiteral("\".\"");
    case TScriptTok::DotDot: return QStringLiteral("\"..\"");
    default: break;
  }
  // The table's padding entries carry Eof, which the switch has already answered, so their text
  // never shows up here. A kind found in neither place gives an empty string.
  for (const TKeyword& keyword : kKeywords)
    if (keyword.kind == kind) return u'"' + QString::fromLatin1(keyword.text) + u'"';
  return QString();
}

TScriptLexer::TScriptLexer(std::vector<TScriptSource>& sources, int first, TScriptIncludeReader includes,
                           const TScriptLimits& limits)
    : m_sources(sources), m_includes(std::move(includes)), m_limits(limits) {
  // Directive refuses a new file once more than maxIncludeDepth frames are open, so there are at
  // most maxIncludeDepth + 1 of them. With this room reserved, pushing a frame does not move the
  // others.
  m_frames.reserve(static_cast<size_t>(limits.maxIncludeDepth) + 1);
  const QByteArray& bytes = m_sources.at(static_cast<size_t>(first)).bytes;
  TFrame frame;
  frame.file = first;
  frame.begin = bytes.constData();
  frame.end = frame.begin + bytes.size();
  frame.at = frame.begin;
  // A byte-order mark is no part of the text.
  if (bytes.startsWith("\xEF\xBB\xBF")) frame.at += 3;
  // The line starts after the mark, so the first character of the text is in column 1.
  frame.lineStart = frame.at;
  m_frames.push_back(frame);
  m_f = &m_frames.back();
}

// Gives the column without walking the line again: bytes since the line start, less the
// continuation bytes counted so far, plus 1. In the line 'é' x the x lies 5 bytes in, with one
// continuation byte before it, so its column is 5 - 1 + 1 = 5. This holds only while wideBytes
// covers just the bytes before `at`; each scanner that passes non-ASCII text must therefore add to
// it.
TScriptPos TScriptLexer::PosAt(const char* at) const {
  int wide = m_f->wideBytes;
  // Continuation bytes between what was counted and `at` (within the line).
  return {m_f->file, m_f->line, static_cast<int>(at - m_f->lineStart) - wide + 1};
}

// Never returns. It recounts the line instead of using PosAt because an error is often reported at
// the start of a token whose later bytes are already in wideBytes, as with an unclosed string.
void TScriptLexer::Fail(const QString& message, const char* at) const {
  // Count the characters of the line up to `at` for the column.
  int column = 1;
  for (const char* p = m_f->lineStart; p < at && p < m_f->end; ++p)
    if (!IsContinuation(*p)) ++column;
  throw TScriptCompileError(message, {m_f->file, m_f->line, column});
}

// `next` is the byte after the whole line break. The callers take CR LF as one break and a lone CR
// as one too, so a line is never counted twice.
void TScriptLexer::NewLine(const char* next) {
  ++m_f->line;
  m_f->lineStart = next;
  m_f->wideBytes = 0;
}

void TScriptLexer::SkipBlanksAndComments() {
  for (;;) {
    const char* p = m_f->at;
    const char* end = m_f->end;
    bool included = false;
    while (p < end && !included) {
      const char c = *p;
      if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        ++p;
      } else if (c == '\n') {
        ++p;
        NewLine(p);
      } else if (c == '\r') {
        ++p;
        if (p < end && *p == '\n') ++p;
        NewLine(p);
      } else if (c == '/' && p + 1 < end && p[1] == '/') {
        // Stops before the line break, so that the loop above passes it and calls NewLine.
        while (p < end && *p != '\n' && *p != '\r') {
          if (IsContinuation(*p)) ++m_f->wideBytes;
          ++p;
        }
      } else if (c == '{' || (c == '(' && p + 1 < end && p[1] == '*')) {
        const bool brace = c == '{';
        // The search for the end moves the frame's line and column counts along. An unclosed
        // comment runs to the end of the file, so this copy is put back to report the line where
        // the comment opens.
        const TFrame atStart = *m_f;
        const char* start = p;
        // Both characters of "(*" are passed before the search, so "(*)" does not close itself
        // with its own star. The two kinds of comment do not close each other: "{ *) }" ends at
        // the brace.
        p += brace ? 1 : 2;
        const bool directive = brace && p < end && *p == '$';
        const char* close = nullptr;
        while (p < end) {
          if (brace ? *p == '}' : (*p == '*' && p + 1 < end && p[1] == ')')) {
            close = p;
            p += brace ? 1 : 2;
            break;
          }
          if (*p == '\n') {
            ++p;
            NewLine(p);
          } else if (*p == '\r') {
            ++p;
            if (p < end && *p == '\n') ++p;
            NewLine(p);
          } else {
            // Text that follows the comment on the same line needs these bytes in its column, as
            // the x in "{é} x" does.
            if (IsContinuation(*p)) ++m_f->wideBytes;
            ++p;
          }
        }
        if (!close) {
          *m_f = atStart;
          Fail(Tr("The comment is not closed."), start);
        }
        // The frame's place is set behind the closing brace before Directive pushes the new frame,
        // since that is where reading resumes when the included text ends.
        if (directive) {
          m_f->at = p;
          // The included file's text comes first: go on in its frame.
          Directive(start, close);
          included = true;
        }
      } else {
        break;
      }
    }
    // Starts over so that p and end are taken from the included file's frame.
    if (included) continue;
    m_f->at = p;
    if (p < m_f->end) return;
    // The end of an included file continues the file that included it.
    if (m_frames.size() == 1) return;
    // The outer frame still has its own line, line start and wide-byte count, so positions go on
    // correctly behind the directive. An empty included file comes straight here.
    m_frames.pop_back();
    m_f = &m_frames.back();
  }
}

void TScriptLexer::Directive(const char* start, const char* close) {
  // {$I name} or {$INCLUDE name}, the name bare or in single quotes.
  const char* p = start + 2;
  // `start` is at the "{" and `close` at the "}". For {$I 'a b.inc'} the word is I, and the rest,
  // trimmed and freed of its quotes, is a b.inc.
  const char* word = p;
  while (p < close && IsNameChar(*p)) ++p;
  const QString directive = QString::fromLatin1(word, p - word).toUpper();
  if (directive != QLatin1String("I") && directive != QLatin1String("INCLUDE"))
    Fail(Tr("Unknown directive \"%1\".").arg(QString::fromUtf8(start, close - start + 1)), start);
  QString name = QString::fromUtf8(p, close - p).trimmed();
  if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\'')) name = name.mid(1, name.size() - 2);
  if (!IsPlainFileName(name))
    Fail(Tr("The included file \"%1\" is no plain file name: a file is included only from the script folders.")
             .arg(name),
         start);
  // The frames include the script itself: with a limit of 2, two nested files may be open and a
  // third is refused. This also ends a file that includes itself.
  if (static_cast<int>(m_frames.size()) > m_limits.maxIncludeDepth)
    Fail(Tr("Included files nest more than %1 deep.").arg(m_limits.maxIncludeDepth), start);
  // Files that include each other several times multiply: the whole compile
  // has a budget of includes and of the text they bring.
  if (++m_includeCount > m_limits.maxIncludes)
    Fail(Tr("The script includes files more than %1 times, the limit of a compile.").arg(m_limits.maxIncludes), start);
  TScriptSource source;
  try {
    // Without a reader the file counts as not found. Whatever compile error the reader throws is
    // raised again below with the directive's position in place of its own.
    source = m_includes ? m_includes(name) : throw TScriptCompileError(Tr("File \"%1\" not found.").arg(name), {});
  } catch (const TScriptCompileError& error) {
    Fail(error.Message(), start);
  }
  if (source.bytes.size() > m_limits.maxSourceBytes)
    Fail(Tr("The included file \"%1\" is larger than %2 bytes.").arg(name).arg(m_limits.maxSourceBytes), start);
  // The sum is never reduced when a file ends, and a file included twice counts twice.
  m_includedBytes += source.bytes.size();
  if (m_includedBytes > m_limits.maxIncludedBytes)
    Fail(Tr("The files the script includes come to more than %1 MB, the limit of a compile.")
             .arg(m_limits.maxIncludedBytes / (1024 * 1024)),
         start);
  // The index the new source is about to get. Sources stay in the list after their frame is
  // popped, so positions in tokens and messages can still be turned into a file name.
  const int file = static_cast<int>(m_sources.size());
  m_sources.push_back(std::move(source));
  // Taken only after the push, which may move the list's elements. The frames of the outer files
  // stay valid all the same: the moved byte arrays keep their data where it was.
  const QByteArray& bytes = m_sources.back().bytes;
  TFrame frame;
  frame.file = file;
  frame.begin = bytes.constData();
  frame.end = frame.begin + bytes.size();
  frame.at = frame.begin;
  if (bytes.startsWith("\xEF\xBB\xBF")) frame.at += 3;
  frame.lineStart = frame.at;
  m_frames.push_back(frame);
  m_f = &m_frames.back();
}

// Sets the position, the kind and just the value that belongs to that kind; the token's other
// fields keep what they held, so the kind must be looked at first. At the end of the script the
// place does not move, and further calls give Eof again.
void TScriptLexer::Next(TScriptToken& token) {
  SkipBlanksAndComments();
  const char* p = m_f->at;
  const char* end = m_f->end;
  token.pos = PosAt(p);
  if (p >= end) {
    token.kind = TScriptTok::Eof;
    return;
  }
  const char c = *p;
  if (IsNameStart(c)) {
    const char* start = p;
    while (p < end && IsNameChar(*p)) ++p;
    token.text = std::string_view(start, static_cast<size_t>(p - start));
    token.kind = KeywordOf(token.text);
    m_f->at = p;
    return;
  }
  if (IsDigit(c) || c == '$') {
    ScanNumber(token);
    return;
  }
  if (c == '\'' || c == '#') {
    ScanString(token);
    return;
  }
  // Looks one byte ahead without leaving the file, so that the longer sign wins: "<>" is one
  // token, not "<" and ">".
  auto two = [&](char second) { return p + 1 < end && p[1] == second; };
  TScriptTok kind;
  int length = 1;
  switch (c) {
    case '+': kind = TScriptTok::Plus; break;
    case '-': kind = TScriptTok::Minus; break;
    case '*': kind = TScriptTok::Star; break;
    case '/': kind = TScriptTok::Slash; break;
    case '=': kind = TScriptTok::Equal; break;
    case '(': kind = TScriptTok::LParen; break;
    case ')': kind = TScriptTok::RParen; break;
    case '[': kind = TScriptTok::LBracket; break;
    case ']': kind = TScriptTok::RBracket; break;
    case ',': kind = TScriptTok::Comma; break;
    case ';': kind = TScriptTok::Semicolon; break;
    case '<':
      if (two('>')) {
        kind = TScriptTok::NotEqual;
        length = 2;
      } else if (two('=')) {
        kind = TScriptTok::LessEqual;
        length = 2;
      } else {
        kind = TScriptTok::Less;
      }
      break;
    case '>':
      if (two('=')) {
        kind = TScriptTok::GreaterEqual;
        length = 2;
      } else {
        kind = TScriptTok::Greater;
      }
      break;
    case ':':
      if (two('=')) {
        kind = TScriptTok::Assign;
        length = 2;
      } else {
        kind = TScriptTok::Colon;
      }
      break;
    case '.':
      if (two('.')) {
        kind = TScriptTok::DotDot;
        length = 2;
      } else {
        kind = TScriptTok::Dot;
      }
      break;
    default: {
      // Show the whole character, even when it takes several bytes.
      const char* next = p + 1;
      while (next < end && IsContinuation(*next)) ++next;
      Fail(Tr("Unexpected character \"%1\".").arg(QString::fromUtf8(p, next - p)), p);
    }
  }
  token.kind = kind;
  m_f->at = p + length;
}

// Reads "$" with hexadecimal digits, or a decimal integer or float. A sign is never part of the
// number, as Next gives it as a token of its own. A letter, digit or underscore directly behind
// the number is an error, so "12ab" does not fall apart into 12 and ab.
void TScriptLexer::ScanNumber(TScriptToken& token) {
  const char* p = m_f->at;
  const char* end = m_f->end;
  const char* start = p;
  if (*p == '$') {
    ++p;
    quint64 value = 0;
    const char* digits = p;
    while (p < end && HexValue(*p) >= 0) {
      // Tested before the shift, which would push set bits out at the top. Sixteen significant
      // digits fit, and leading zeros cost nothing.
      if (value > (std::numeric_limits<quint64>::max() >> 4)) Fail(Tr("The integer is too large."), start);
      value = (value << 4) | static_cast<quint64>(HexValue(*p));
      ++p;
    }
    if (p == digits) Fail(Tr("A hexadecimal number needs digits after \"$\"."), start);
    if (p < end && IsNameChar(*p)) Fail(Tr("Unexpected character \"%1\" in a number.").arg(QChar::fromLatin1(*p)), p);
    token.kind = TScriptTok::Integer;
    // The full 64 bits are allowed, so $FFFFFFFFFFFFFFFF becomes -1, while a decimal integer stops
    // at the largest signed value.
    token.integer = static_cast<qint64>(value);
    m_f->at = p;
    return;
  }
  while (p < end && IsDigit(*p)) ++p;
  bool isFloat = false;
  // "1..5" is a range: the dot belongs to ".." and the number stays an integer.
  if (p + 1 < end && *p == '.' && IsDigit(p[1])) {
    isFloat = true;
    ++p;
    while (p < end && IsDigit(*p)) ++p;
  }
  // The exponent is taken only when a digit follows it: "1e3" is a float even without a dot, while
  // "2e" and "2e+" leave p on the e and fail at the test below.
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* exponent = p + 1;
    if (exponent < end && (*exponent == '+' || *exponent == '-')) ++exponent;
    if (exponent < end && IsDigit(*exponent)) {
      isFloat = true;
      p = exponent;
      while (p < end && IsDigit(*p)) ++p;
    }
  }
  if (p < end && IsNameChar(*p)) Fail(Tr("Unexpected character \"%1\" in a number.").arg(QChar::fromLatin1(*p)), p);
  if (isFloat) {
    bool ok = false;
    const double value = QByteArray::fromRawData(start, static_cast<qsizetype>(p - start)).toDouble(&ok);
    if (!ok || !std::isfinite(value)) Fail(Tr("The number is out of range."), start);
    token.kind = TScriptTok::Float;
    token.real = value;
  } else {
    quint64 value = 0;
    for (const char* d = start; d < p; ++d) {
      const quint64 digit = static_cast<quint64>(*d - '0');
      // Tests whether value * 10 + digit would pass 9223372036854775807 without computing it. With
      // value 922337203685477580, the digit 7 gives the limit 922337203685477580 and passes; the
      // digit 8 gives 922337203685477579 and fails.
      if (value > (static_cast<quint64>(std::numeric_limits<qint64>::max()) - digit) / 10)
        Fail(Tr("The integer is too large."), start);
      value = value * 10 + digit;
    }
    token.kind = TScriptTok::Integer;
    token.integer = static_cast<qint64>(value);
  }
  m_f->at = p;
}

// One quoted part or character code at p, appended to `into`. The fast path
// gives up (false) where the full scanner would report an error.
bool TScriptLexer::ScanStringPart(const char*& p, QString& into, bool fast) {
  // Leaves p behind the part on success. The frame's `at` is not moved; that is up to the caller
  // once the whole string has been read.
  const char* end = m_f->end;
  if (*p == '#') {
    const char* start = p;
    ++p;
    // The digit loops stop as soon as the code passes 0x10FFFF, so a long row of digits cannot
    // overflow it and is still seen as too large. #233 and #$E9 both give é.
    qint64 code = 0;
    const char* digits = p;
    if (p < end && *p == '$') {
      ++p;
      digits = p;
      while (p < end && HexValue(*p) >= 0 && code <= 0x10FFFF) code = code * 16 + HexValue(*p++);
    } else {
      while (p < end && IsDigit(*p) && code <= 0x10FFFF) code = code * 10 + (*p++ - '0');
    }
    const bool valid = p > digits && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                       !(p < end && IsNameChar(*p));
    if (!valid) {
      if (fast) return false;
      Fail(Tr("A character code is a number from 0 to 1114111 (not a surrogate)."), start);
    }
    const char32_t ucs = static_cast<char32_t>(code);
    // A code above 0xFFFF adds two UTF-16 units, and the callers' length limit counts units:
    // #128512 counts as 2.
    into.append(QString::fromUcs4(&ucs, 1));
    return true;
  }
  // A quoted part: '' stands for one quote; the part ends on its line.
  const char* start = p;
  ++p;
  const char* run = p;
  for (;;) {
    if (p >= end || *p == '\n' || *p == '\r') {
      if (fast) return false;
      Fail(Tr("The string is not closed on its line."), start);
    }
    // For 'it''s' the run "it" is added, then one quote, and a new run starts at the s, giving
    // it's. An empty string adds an empty run and ends at once.
    if (*p == '\'') {
      into.append(QString::fromUtf8(run, p - run));
      if (p + 1 < end && p[1] == '\'') {
        into.append(u'\'');
        p += 2;
        run = p;
        continue;
      }
      ++p;
      return true;
    }
    if (IsContinuation(*p)) ++m_f->wideBytes;
    ++p;
  }
}

// Parts that touch make one string: 'a'#13'b' is a single token of three characters, while a blank
// between them ends it. The place stays at the first part until all are read, so the length error
// points there.
void TScriptLexer::ScanString(TScriptToken& token) {
  const char* p = m_f->at;
  const char* end = m_f->end;
  token.string.clear();
  while (p < end && (*p == '\'' || *p == '#')) {
    ScanStringPart(p, token.string, false);
    if (token.string.size() > m_limits.maxStringLength) Fail(Tr("The string is too long."), m_f->at);
  }
  token.kind = TScriptTok::String;
  m_f->at = p;
}

// Reads a whole store such as [1, 2] := 'text'; in one go, without making tokens. The place must
// be directly behind the array's name. On false the place and the wide-byte count are as before,
// so the same text can be read again with Next, but `store` may be partly filled.
bool TScriptLexer::TryFastStore(int dims, const std::function<bool(std::string_view, qint64&)>& constant,
                                TScriptFastStore& store) {
  const char* p = m_f->at;
  const char* end = m_f->end;
  // ScanStringPart adds to the frame's count as it goes. Without putting it back, a second reading
  // of the same string would count its bytes twice and shift later columns.
  const int wideBefore = m_f->wideBytes;
  // Passes spaces and tabs only. A line break or comment leads to false, so there is never a line
  // count to undo.
  auto blanks = [&] {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
  };
  auto fail = [&] {
    m_f->wideBytes = wideBefore;
    return false;
  };
  blanks();
  if (p >= end || *p != '[') return fail();
  ++p;
  for (int d = 0; d < dims; ++d) {
    blanks();
    if (p >= end) return fail();
    if (IsDigit(*p)) {
      qint64 value = 0;
      while (p < end && IsDigit(*p)) {
        // Keeps the value far below overflow; a larger index is left to the normal scanner.
        if (value > 100'000'000'000LL) return fail();
        value = value * 10 + (*p++ - '0');
      }
      if (p < end && IsNameChar(*p)) return fail();
      store.indexes[d] = value;
    } else if (IsNameStart(*p)) {
      const char* start = p;
      while (p < end && IsNameChar(*p)) ++p;
      if (!constant(std::string_view(start, static_cast<size_t>(p - start)), store.indexes[d])) return fail();
    } else {
      return fail();
    }
    blanks();
    // With two dimensions the first index must be followed by "," and the second by "]". An index
    // such as i + 1 or 1.5 fails here.
    if (p >= end || *p != (d + 1 < dims ? ',' : ']')) return fail();
    ++p;
  }
  blanks();
  if (p + 1 >= end || p[0] != ':' || p[1] != '=') return fail();
  p += 2;
  blanks();
  store.value.clear();
  if (p >= end || (*p != '\'' && *p != '#')) return fail();
  while (p < end && (*p == '\'' || *p == '#')) {
    if (!ScanStringPart(p, store.value, true)) return fail();
    if (store.value.size() > m_limits.maxStringLength) return fail();
  }
  blanks();
  // The semicolon proves that the string was the whole value: 'a' + b stops at the plus and gives
  // false. It is consumed as well, so the next token is the one after the statement.
  if (p >= end || *p != ';') return fail();
  m_f->at = p + 1;
  return true;
}
