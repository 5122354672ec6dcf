// The SQL script importer: preparation of the script, statements, the text
// functions every reader shares, and CREATE TABLE with its columns, types and
// defaults. The readers of keys, constraints and indexes are in
// zSQLParserKeys.cpp, those of the other statements in zSQLParserObjects.cpp.

#include "zSQLParser.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEncoding.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zSQLParserTokens.h"
#include "zSequence.h"
#include "zSqlText.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

using namespace SQLParserTokens;
using namespace Qt::Literals::StringLiterals;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("SQLParser", text); }

const QString kCrLf = QStringLiteral("\r\n");

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }
// The token is that one character: compared in place, as a token loop does
// for every token.
bool IsDelimiter(const QString& token, char16_t c) { return token.size() == 1 && token.front() == c; }
bool IsBlankChar(QChar c) { return c == u' ' || c == u'\t'; }

// Letters, digits and the characters names may hold besides.
bool IsIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@'; }

// The script text with its comments gone and its literals and quoted names
// replaced by placeholders; see PrepareSQLText.
//
// A script handed over as lines is read as the lines joined with CR LF after
// each, without joining them all: the scanner holds a window of whole lines,
// takes the next ones when it reaches its end or looks past it, and lets go
// of what it has read before each piece.
class TScriptScanner {
public:
  TScriptScanner(const QString& text, QStringList& literals, bool oracleSlash, bool hashComments)
      : m_text(text), m_n(text.size()), m_literals(literals), m_oracleSlash(oracleSlash),
        m_hashComments(hashComments) {}
  TScriptScanner(const QStringList& lines, QStringList& literals, bool oracleSlash, bool hashComments)
      : m_lines(&lines), m_literals(literals), m_oracleSlash(oracleSlash), m_hashComments(hashComments) {}

  QString Run() {
    m_out.reserve(m_n);
    while (HasMore()) Step();
    return m_out;
  }

  // The next piece of the prepared text, in place of the last: at least
  // `size` characters ending after a line break, or the rest of the text.
  // One buffer serves every piece, so a large script is never held prepared
  // as a whole.
  const QString& NextPiece(qsizetype size) {
    if (m_out.capacity() < size + 4096) m_out.reserve(size + 4096);
    m_out.resize(0);
    DropRead();
    while ((m_out.size() < size || !m_out.endsWith(kCrLf)) && HasMore()) Step();
    return m_out;
  }
  bool AtEnd() const { return m_i >= m_n && (!m_lines || m_nextLine >= m_lines->size()); }

private:
  // Lines taken into the window at a time.
  static constexpr qsizetype kWindowPiece = 1 << 16;

  QChar At(qsizetype i) const { return i < m_n ? m_text.at(i) : QChar(); }

  // True when there is a character at m_i, taking further lines when the
  // window holds none.
  bool HasMore() { return m_i < m_n || More(); }

  // Appends the next lines to the window, each with CR LF after it; false at
  // the end of the script. Every line in the window is whole, so a look
  // within the line never passes the window's end.
  bool More() {
    if (!m_lines || m_nextLine >= m_lines->size()) return false;
    // Sized first, then copied line by line in place.
    const qsizetype target = m_n + kWindowPiece;
    qsizetype size = m_text.size();
    qsizetype last = m_nextLine;
    for (; last < m_lines->size() && size < target; ++last) size += m_lines->at(last).size() + 2;
    qsizetype at = m_text.size();
    m_text.resize(size);
    QChar* data = m_text.data();
    for (; m_nextLine < last; ++m_nextLine) {
      const QString& line = m_lines->at(m_nextLine);
      std::copy(line.cbegin(), line.cend(), data + at);
      at += line.size();
      data[at++] = u'\r';
      data[at++] = u'\n';
    }
    m_n = m_text.size();
    return true;
  }

  // Lets go of the window's text before the character before m_i, which a
  // comment marker looks back at.
  void DropRead() {
    if (!m_lines || m_i < kWindowPiece) return;
    const qsizetype drop = m_i - 1;
    QChar* data = m_text.data();
    std::copy(data + drop, data + m_n, data);
    m_text.truncate(m_n - drop);
    m_n -= drop;
    m_i -= drop;
    m_nextClose -= drop;
    m_nextBreak -= drop;
  }

  // The first occurrence of the text at or after `from`, taking further
  // lines until it is found; -1 when the script does not hold it.
  qsizetype FindAhead(QStringView text, qsizetype from) {
    for (;;) {
      const qsizetype at = m_text.indexOf(text, from);
      if (at >= 0) return at;
      const qsizetype searched = m_n;
      if (!More()) return -1;
      from = qMax(from, searched - text.size() + 1);
    }
  }

  void Emit(QChar c) {
    // The placeholder marks cannot be part of the script's own text.
    if (c == kPlaceholderBegin || c == kPlaceholderEnd) c = QChar(0xFFFD);
    if (c == u'\t') c = u' ';
    m_out += c;
    if (IsLineBreak(c))
      m_lineStart = true;
    else if (c != u' ')
      m_lineStart = false;
  }

  // Moves to the line break that ends the current line (not past it).
  void SkipToLineEnd() {
    while (m_i < m_n && !IsLineBreak(m_text.at(m_i))) ++m_i;
  }

  bool RestOfLineIsBlank(qsizetype from) const {
    for (qsizetype j = from; j < m_n && !IsLineBreak(m_text.at(j)); ++j)
      if (!IsBlankChar(m_text.at(j))) return false;
    return true;
  }

  void EmitLiteral(qsizetype begin, qsizetype end) {
    const QStringView text = QStringView(m_text).mid(begin, end - begin);
    bool plain = true;
    for (const QChar ch : text) {
      if (ch == u'\t' || ch == kPlaceholderBegin || ch == kPlaceholderEnd) {
        plain = false;
        break;
      }
    }
    if (plain) {
      // A script names a table or a column again and again: the entries of
      // one text share one string while it is met often enough.
      m_literals.append(m_repeated.Word(text));
    } else {
      QString literal = text.toString();
      for (QChar& ch : literal) {
        if (ch == u'\t')
          ch = u' ';
        else if (ch == kPlaceholderBegin || ch == kPlaceholderEnd)
          ch = QChar(0xFFFD);
      }
      m_literals.append(std::move(literal));
    }
    // The marks around the entry's number in decimal, in one piece.
    char16_t placeholder[24];
    qsizetype count = 0;
    for (qsizetype number = m_literals.size() - 1; count == 0 || number > 0; number /= 10)
      placeholder[count++] = static_cast<char16_t>(u'0' + number % 10);
    placeholder[count++] = kPlaceholderBegin.unicode();
    std::reverse(placeholder, placeholder + count);
    placeholder[count++] = kPlaceholderEnd.unicode();
    m_out.append(QStringView(placeholder, count));
    m_lineStart = false;
    m_i = end;
  }

  // A quoted section from m_i; a doubled quote stays inside. False when the
  // quote is never closed: then no later quote of its kind is either, which
  // keeps the scan linear.
  bool TryQuoted(QChar quote, bool& neverClosed) {
    if (neverClosed) return false;
    for (qsizetype j = m_i + 1; j < m_n || More(); ++j) {
      if (m_text.at(j) != quote) continue;
      if (At(j + 1) == quote) {
        ++j;
        continue;
      }
      EmitLiteral(m_i, j + 1);
      return true;
    }
    neverClosed = true;
    return false;
  }

  // A [bracketed] name on one line. The line's end and its next "]" (or the
  // line's end when there is none) are kept, so that a line of many "[" is
  // searched once.
  bool TryBracketed() {
    if (m_nextBreak < m_i + 1) {
      m_nextBreak = m_i + 1;
      while (m_nextBreak < m_n && !IsLineBreak(m_text.at(m_nextBreak))) ++m_nextBreak;
    }
    if (m_nextClose < m_i + 1) {
      m_nextClose = m_i + 1;
      while (m_nextClose < m_nextBreak && m_text.at(m_nextClose) != u']') ++m_nextClose;
    }
    if (m_nextClose >= m_nextBreak) return false;
    EmitLiteral(m_i, m_nextClose + 1);
    return true;
  }

  // A dollar-quoted body: $$ ... $$ or $tag$ ... $tag$. Not a word that
  // ends in "$" (END$$), nor what a MySQL script sets as its delimiter
  // (DELIMITER $$), nor that delimiter wherever it stands after.
  bool TryDollarQuoted() {
    if (m_i > 0 && IsIdentifierChar(m_text.at(m_i - 1))) return false;
    qsizetype j = m_i + 1;
    while (j < m_n && (m_text.at(j).isLetterOrNumber() || m_text.at(j) == u'_')) ++j;
    if (At(j) != u'$') return false;
    if (j > m_i + 1 && m_text.at(m_i + 1).isDigit()) return false;  // $1 parameters
    const QString tag = m_text.mid(m_i, j - m_i + 1);
    if (tag == m_delimiterTag) return false;
    if (AfterDelimiterCommand()) {
      m_delimiterTag = tag;
      return false;
    }
    if (m_failedTags.contains(tag) || m_failedTags.size() > 32) return false;
    const qsizetype close = FindAhead(tag, j + 1);
    if (close < 0) {
      m_failedTags.insert(tag);
      return false;
    }
    EmitLiteral(m_i, close + tag.size());
    return true;
  }

  // True when the line before m_i holds only the word DELIMITER; the line is
  // whole in the window (DropRead keeps it).
  bool AfterDelimiterCommand() const {
    qsizetype j = m_i;
    while (j > 0 && IsBlankChar(m_text.at(j - 1))) --j;
    const qsizetype end = j;
    while (j > 0 && !IsLineBreak(m_text.at(j - 1)) && !IsBlankChar(m_text.at(j - 1))) --j;
    if (QStringView(m_text).mid(j, end - j).compare(QLatin1StringView("DELIMITER"), Qt::CaseInsensitive) != 0)
      return false;
    while (j > 0 && IsBlankChar(m_text.at(j - 1))) --j;
    return j == 0 || IsLineBreak(m_text.at(j - 1));
  }

  // Characters that may start a comment, a literal or a quoted name, or that
  // Emit changes or counts.
  static bool IsSpecial(QChar c) {
    // Looked up for every character of the script.
    static constexpr auto kAscii = [] {
      std::array<bool, 128> special{};
      for (const char s : {'/', '*', '-', '#', '\'', '"', '`', '[', '$', '\t', '\r', '\n'})
        special[static_cast<unsigned char>(s)] = true;
      return special;
    }();
    const char16_t u = c.unicode();
    return u < 128 ? kAscii[u] : c == kPlaceholderBegin || c == kPlaceholderEnd;
  }

  void Step() {
    const QChar* data = m_text.constData();
    // A run of plain text is copied as it stands: within a line nothing in
    // it can change what follows. At a line's start only blanks are, which
    // leave it the start.
    qsizetype j = m_i;
    if (!m_lineStart) {
      while (j < m_n && !IsSpecial(data[j])) ++j;
      // The line break that ends the run goes with it.
      if (j > m_i && j + 1 < m_n && data[j] == u'\r' && data[j + 1] == u'\n') {
        j += 2;
        m_lineStart = true;
      }
    } else {
      while (j < m_n && data[j] == u' ') ++j;
    }
    if (j > m_i) {
      m_out.append(data + m_i, j - m_i);
      m_i = j;
      return;
    }
    const QChar c = data[m_i];
    const QChar next = At(m_i + 1);
    // A line break, the one special character on every line, ends it at once.
    if (c == u'\r' && next == u'\n') {
      m_out += kCrLf;
      m_lineStart = true;
      m_i += 2;
      return;
    }
    if (m_lineStart) {
      const qsizetype first = m_i;
      if (c == u'#' || (c == u'/' && next == u'/' && !RestOfLineIsBlank(m_i + 2)) ||
          ((c == u'R' || c == u'r') &&
           QStringView(m_text).mid(first, 3).compare(QLatin1StringView("REM"), Qt::CaseInsensitive) == 0 &&
           (IsBlankChar(At(first + 3)) || IsLineBreak(At(first + 3)) || first + 3 >= m_n))) {
        SkipToLineEnd();
        return;
      }
      if (m_oracleSlash && c == u'/' && next != u'*' && RestOfLineIsBlank(m_i + 1)) {
        m_out += u';';
        m_lineStart = false;
        ++m_i;
        return;
      }
    }
    switch (c.unicode()) {
      case u'/':
        if (next == u'*') {
          if (At(m_i + 2) == u'!') {
            // MySQL runs the text of "/*!<version> ... */": it is code.
            m_i += 3;
            while (m_i < m_n && m_text.at(m_i).isDigit()) ++m_i;
            ++m_openExecutable;
          } else {
            const qsizetype end = FindAhead(u"*/", m_i + 2);
            m_i = end < 0 ? m_n : end + 2;
          }
          Emit(u' ');
          return;
        }
        break;
      case u'*':
        if (next == u'/' && m_openExecutable > 0) {
          --m_openExecutable;
          m_i += 2;
          Emit(u' ');
          return;
        }
        break;
      case u'-':
        if (next == u'-') {
          const QChar after = At(m_i + 2);
          const QChar before = m_i > 0 ? m_text.at(m_i - 1) : QChar(u'\n');
          if (m_lineStart || m_i + 2 >= m_n || IsBlankChar(after) || IsLineBreak(after) || IsBlankChar(before) ||
              before == u',' || before == u'(' || before == u';') {
            SkipToLineEnd();
            return;
          }
        }
        break;
      case u'#':
        if (m_hashComments && m_i > 0 && IsBlankChar(m_text.at(m_i - 1))) {
          SkipToLineEnd();
          return;
        }
        break;
      case u'\'':
        if (TryQuoted(c, m_singleNeverClosed)) return;
        break;
      case u'"':
        if (TryQuoted(c, m_doubleNeverClosed)) return;
        break;
      case u'`':
        if (TryQuoted(c, m_backNeverClosed)) return;
        break;
      case u'[':
        if (TryBracketed()) return;
        break;
      case u'$':
        if (TryDollarQuoted()) return;
        break;
      default:
        break;
    }
    Emit(c);
    ++m_i;
  }

  // The script, or the window of its lines.
  QString m_text;
  qsizetype m_n = 0;
  const QStringList* m_lines = nullptr;
  qsizetype m_nextLine = 0;
  QStringList& m_literals;
  const bool m_oracleSlash;
  const bool m_hashComments;
  QString m_out;
  qsizetype m_i = 0;
  bool m_lineStart = true;
  int m_openExecutable = 0;
  bool m_singleNeverClosed = false;
  bool m_doubleNeverClosed = false;
  bool m_backNeverClosed = false;
  qsizetype m_nextClose = -1;
  qsizetype m_nextBreak = -1;
  QSet<QString> m_failedTags;
  // The "$$" of DELIMITER $$, which is no quote in the script that sets it.
  QString m_delimiterTag;
  TSQLWordCache m_repeated;
};

// An array's bounds as SQL writes them after a type: "[3]", "[1:3,0:5]", "[]".
bool IsArrayBounds(const QString& text) {
  if (text.size() < 2 || text.front() != u'[' || text.back() != u']') return false;
  for (qsizetype c = 1; c + 1 < text.size(); ++c) {
    const QChar ch = text.at(c);
    if (!ch.isDigit() && ch != u':' && ch != u',' && ch != u'-' && ch != u' ') return false;
  }
  return true;
}

// Digits alone, the most common default, without the pattern's machinery.
bool IsPlainNumber(const QString& text) {
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return !text.isEmpty();
}

const QRegularExpression& NumberPattern() {
  static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  return pattern;
}

}  // namespace

QString PrepareSQLText(const QString& script, QStringList& literals, bool oracleSlash, bool hashComments) {
  return TScriptScanner(script, literals, oracleSlash, hashComments).Run();
}

// The tokens of a text as TokenizeSQL makes them, made a piece at a time as
// they are asked for and dropped once read: a large script is never held as
// tokens all at once. Positions count from the start of the text. The text is
// either there as a whole or prepared piece by piece as the tokens are read.
class TSQLTokenStream {
public:
  explicit TSQLTokenStream(const QString& text) : m_text(&text) {}
  explicit TSQLTokenStream(TScriptScanner& scanner) : m_scanner(&scanner) {}

  // True when there is a token at the position; makes tokens up to it.
  bool Has(qsizetype k) {
    while (k >= End() && !m_done) Fill();
    return k >= m_base && k < End();
  }
  // The token at a position that Has accepted and Release kept.
  const QString& At(qsizetype k) const {
    Q_ASSERT(k >= m_base && k < End());
    return m_tokens[static_cast<size_t>(m_first + k - m_base)];
  }
  // How many tokens from the position are made: those the stream holds
  // where they stand, side by side, until more are made.
  qsizetype Available(qsizetype k) const { return End() - k; }
  // Up to `count` tokens from the position, where they stand: valid until
  // more tokens are made.
  TSQLTokenRange Range(qsizetype from, qsizetype count) const {
    return TSQLTokenRange(&At(from), qMin(count, End() - from));
  }
  // The token at the position, to be changed for a while and put back.
  QString& Slot(qsizetype k) { return const_cast<QString&>(At(k)); }

  // Drops the tokens before the position, keeping the blanks right before it
  // and the token before those: a look back from the position never passes a
  // line break or a word.
  void Release(qsizetype k) {
    qsizetype keep = qMin(k, End()) - 1;
    while (keep > m_base && At(keep) == u' ') --keep;
    if (keep > m_base) {
      m_first += keep - m_base;
      m_base = keep;
    }
  }

private:
  // One past the last token made.
  qsizetype End() const { return m_base + static_cast<qsizetype>(m_tokens.size()) - m_first; }

  void Fill() {
    static const QString lineBreak;
    // A piece ends after a line break, so no word or CR LF pair is cut.
    constexpr qsizetype kPiece = 1 << 16;
    // The tokens released go before a piece is added, in one move: a
    // statement's release only steps past them.
    m_tokens.erase(m_tokens.begin(), m_tokens.begin() + m_first);
    m_first = 0;
    bool atEnd = false;
    if (m_scanner) {
      const QString& piece = m_scanner->NextPiece(kPiece);
      if (!piece.isEmpty()) m_endsWithWord = AppendSQLTokens(piece, 0, piece.size(), m_tokens, &m_words);
      atEnd = m_scanner->AtEnd();
    } else {
      const qsizetype n = m_text->size();
      qsizetype to = n;
      if (n - m_pos > kPiece) {
        const qsizetype lineEnd = m_text->indexOf(QLatin1StringView("\r\n"), m_pos + kPiece);
        if (lineEnd >= 0) to = lineEnd + 2;
      }
      m_endsWithWord = AppendSQLTokens(*m_text, m_pos, to, m_tokens, &m_words);
      m_pos = to;
      atEnd = m_pos >= n;
    }
    if (!atEnd) return;
    if (m_endsWithWord) m_tokens.push_back(lineBreak);
    m_tokens.push_back(lineBreak);
    m_done = true;
  }

  const QString* m_text = nullptr;
  TScriptScanner* m_scanner = nullptr;
  bool m_endsWithWord = false;
  qsizetype m_pos = 0;
  // The position of m_tokens[m_first]; the tokens before it are released.
  qsizetype m_base = 0;
  qsizetype m_first = 0;
  bool m_done = false;
  std::vector<QString> m_tokens;
  TSQLWordCache m_words;
};

namespace {

// Appends the text as its lines joined with CR LF after each (TextLines):
// every line break, CR LF, CR or LF, becomes CR LF, and a last line without
// one gets it. A text handed over in pieces gives the same when each piece
// but the last ends after a line break.
void AppendWithCrLf(QStringView text, QString& result) {
  const QChar* data = text.data();
  const qsizetype n = text.size();
  qsizetype run = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (data[i] != u'\r' && data[i] != u'\n') continue;
    result.append(data + run, i - run);
    result += kCrLf;
    if (data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n') ++i;
    run = i + 1;
  }
  if (run < n) {
    result.append(data + run, n - run);
    result += kCrLf;
  }
}

QString TextWithCrLf(const QString& text) {
  QString result;
  result.reserve(text.size() + text.size() / 32 + 2);
  AppendWithCrLf(text, result);
  return result;
}

// The UTF-8 bytes decoded with CR LF line ends (TextWithCrLf), a piece at a
// time: the script is never held decoded as a whole besides the result.
// Pieces end after a LF byte, which no multi-byte sequence holds, so they
// decode as the whole does. Null when the bytes are no valid UTF-8.
QString Utf8TextWithCrLf(const QByteArray& bytes) {
  constexpr qsizetype kPiece = 1 << 16;
  QString result;
  result.reserve(bytes.size() + bytes.size() / 32 + 2);
  // Only the first piece may start with a byte-order mark to drop.
  QStringDecoder first(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QStringDecoder rest(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QVarLengthArray<QChar, 1> decoded;
  const char* data = bytes.constData();
  const qsizetype n = bytes.size();
  for (qsizetype pos = 0; pos < n;) {
    qsizetype end = n;
    if (n - pos > kPiece) {
      const void* lineFeed = std::memchr(data + pos + kPiece, '\n', n - pos - kPiece);
      if (lineFeed) end = static_cast<const char*>(lineFeed) - data + 1;
    }
    QStringDecoder& decoder = pos == 0 ? first : rest;
    const QByteArrayView piece(data + pos, end - pos);
    decoded.resize(decoder.requiredSpace(piece.size()));
    const QChar* decodedEnd = decoder.appendToBuffer(decoded.data(), piece);
    if (decoder.hasError()) return QString();
    AppendWithCrLf(QStringView(decoded.data(), decodedEnd), result);
    pos = end;
  }
  if (result.isNull()) result = QLatin1StringView("");
  return result;
}

}  // namespace

// ---- Loading, log, progress ---------------------------------------------------------------

void TKORSQLParser::LoadScriptFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EKORFileError(Tr("The file \"%1\" could not be read: %2").arg(fileName, file.errorString()));
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QString text = Utf8TextWithCrLf(bytes);
  if (text.isNull()) text = TextWithCrLf(DecodeWindows1252(bytes));
  // Kept as one text until someone asks for the lines: Prepare reads it as
  // it stands, without a string for each line and their joining.
  m_script.clear();
  m_scriptPending = false;
  m_preparePending = false;
  m_sourceText = QString();
  m_sourceLines = QStringList();
  m_scriptText = std::move(text);
}

void TKORSQLParser::Log(MessageKind kind, TKORNamedObject* object, const QString& text) {
  if (m_onLog) m_onLog(this, kind, object, text);
  AddLine(kind, object, text);
}

void TKORSQLParser::Log(MessageKind kind, TKORNamedObject* object, TMessageText& message, const QString& value) {
  if (m_onLog || !message.IsSplit())
    Log(kind, object, message.Arg(value));
  else
    AddLine(kind, object, message.Before(), value, message.After());
}

void TKORSQLParser::AddLine(MessageKind kind, TKORNamedObject* object, const QString& text, const QString& value,
                            const QString& after) {
  QString fullName;
  if (auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object)) fullName = databaseObject->GetFullName();
  // Errors and Warnings say what they are; other lines are the text alone.
  const QLatin1StringView prefix = kind == MessageKind::Error     ? QLatin1StringView("Error : ")
                                   : kind == MessageKind::Warning ? QLatin1StringView("Warning : ")
                                                                  : QLatin1StringView();
  // Most lines are the text itself, shared; the others are joined in one.
  QString line;
  if (prefix.isEmpty() && fullName.isEmpty() && value.isEmpty() && after.isEmpty()) {
    line = text;
  } else {
    const QLatin1StringView separator = fullName.isEmpty() ? QLatin1StringView() : QLatin1StringView(" : ");
    line = prefix % fullName % separator % text % value % after;
  }
  // A line break is rare in a message: looked for by its CR alone first.
  bool multiLine = false;
  for (qsizetype cr = line.indexOf(u'\r'); cr >= 0 && !multiLine; cr = line.indexOf(u'\r', cr + 1))
    multiLine = cr + 1 < line.size() && line.at(cr + 1) == u'\n';
  m_lines.append(std::move(line));
  if (multiLine) m_lines.append(QString());
}

QString TKORSQLParser::TMessageText::Arg(const QString& value) {
  if (!IsSplit()) return m_text.arg(value);
  return m_before % value % m_after;
}

bool TKORSQLParser::TMessageText::IsSplit() {
  if (!m_made) {
    m_made = true;
    m_text = Tr(m_source);
    // One "%1" and no other mark: arg() would put the value there and
    // nothing else.
    const qsizetype mark = m_text.indexOf(u'%');
    m_split = mark >= 0 && m_text.count(u'%') == 1 && mark + 1 < m_text.size() && m_text.at(mark + 1) == u'1' &&
              (mark + 2 == m_text.size() || !m_text.at(mark + 2).isDigit());
    if (m_split) {
      m_before = m_text.left(mark);
      m_after = m_text.mid(mark + 2);
    }
  }
  return m_split;
}

void TKORSQLParser::MakePreparedText() const {
  if (!m_preparePending) return;
  m_preparePending = false;
  // After Parse the string table is complete: the same scan of the same text
  // gives the same entries again.
  QStringList again;
  QStringList& literals = m_stringTableMade ? again : m_stringTable;
  m_preparedText = m_sourceText.isNull()
                       ? TScriptScanner(m_sourceLines, literals, m_oracleSlash, m_hashComments).Run()
                       : TScriptScanner(m_sourceText, literals, m_oracleSlash, m_hashComments).Run();
  m_stringTableMade = true;
  m_sourceText = QString();
  m_sourceLines = QStringList();
}

void TKORSQLParser::MakeScriptLines() const {
  MakePreparedText();
  if (!m_scriptText.isNull()) {
    m_script = TextLines(m_scriptText);
    m_scriptText = QString();
  }
  if (!m_scriptPending) return;
  m_scriptPending = false;
  m_script = TextLines(m_preparedText);
}

void TKORSQLParser::DoProgress(const QString& text) {
  if (m_onProgress) m_onProgress(this, text);
}

void TKORSQLParser::DoProgress(const char* text, const TKORNamedObject& object) {
  if (m_onProgress) m_onProgress(this, Tr(text).arg(object.GetName()));
}

// ---- Preparation --------------------------------------------------------------------------

void TKORSQLParser::Prepare() {
  Log(MessageKind::Info, nullptr, Tr("Reverse engineer/import an sql file."));
  Log(MessageKind::Info, nullptr,
      Tr("Date/time: ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
  Log(MessageKind::Info, nullptr, Tr("...Preparing the SQL script."));
  DoProgress(Tr("Preparing file. May take a few minutes for large file."));
  Log(MessageKind::Info, nullptr, Tr("...Removing tabs."));
  DoProgress(Tr("Preparing file: removing tabs. May take a few minutes for large file."));
  Log(MessageKind::Info, nullptr, Tr("...Building strings table."));
  DoProgress(Tr("Preparing file: building strings table. May take a few minutes for large file."));
  Log(MessageKind::Info, nullptr, Tr("...Removing script comments."));
  DoProgress(Tr("Preparing file: Removing comments. May take a few minutes for large file."));

  // The script is read as one text when it was loaded as one, else as its
  // lines where they stand (the scanner joins them as it goes): a large
  // script is never joined as a whole.
  QString text;
  QStringList lines;
  if (!m_scriptText.isNull()) {
    text = std::move(m_scriptText);
    m_scriptText = QString();
  } else {
    MakeScriptLines();
    lines = m_script;
  }
  // Cleared by letting go: clearing a list the caller shares would make an
  // empty list of its whole capacity.
  m_script = QStringList();

  bool oracle = false;
  bool hashComments = false;
  if (m_dictionary) {
    oracle = UpperText(m_dictionary->GetTargetDBMS()).contains(QLatin1StringView("ORA"));
    const TKORDatabaseSettings& settings = m_dictionary->DatabaseSettings();
    hashComments = settings.LINECOMMENT.trimmed() == u"#" || settings.drivername == u"mysql" ||
                   settings.BRACKETBEGIN == u"`";
  }
  m_stringTable.clear();
  m_preparedText = QString();
  // The text is prepared when it is read (Parse) or asked for (Script,
  // StringTable): Parse takes it piece by piece, never prepared as a whole.
  m_sourceText = std::move(text);
  m_sourceLines = std::move(lines);
  m_oracleSlash = oracle;
  m_hashComments = hashComments;
  m_preparePending = true;
  m_stringTableMade = false;
  m_scriptPending = true;
}

void TKORSQLParser::Parse() {
  if (!m_dictionary) return;
  if (m_preparedText.isEmpty() && !m_scriptText.isEmpty())
    m_preparedText = m_scriptText;
  else if (m_preparedText.isEmpty() && !m_script.isEmpty())
    m_preparedText = m_script.join(kCrLf) + kCrLf;
  Log(MessageKind::Info, nullptr, Tr("...Building list of statements."));
  m_pendingForeignKeys.clear();
  m_sequenceNamesRead = false;
  m_identitiesRead = false;
  // The dictionary's settings may have changed since the last run.
  m_typeWords.clear();
  // Most scripts declare no domain: then no column's type is looked up as one.
  QList<TKORDomain*> domains;
  m_dictionary->GetDomains(domains);
  m_withoutDomains = domains.isEmpty();
  // Tables are found by name many times; when the script makes them all, they
  // are found through an index of their own that folds a name only once.
  QList<TKOREntity*> entities;
  m_dictionary->GetEntities(entities);
  m_tablesIndexed = entities.isEmpty();
  m_tables.clear();
  QList<TKORView*> views;
  m_dictionary->GetViews(views);
  m_viewsIndexed = views.isEmpty();
  m_views.clear();
  const auto knowNoMore = qScopeGuard([this] {
    m_withoutDomains = false;
    m_tablesIndexed = false;
    m_tables.clear();
    m_viewsIndexed = false;
    m_views.clear();
  });

  // Tables and everything that is not code first, each read as soon as it is
  // cut, so that triggers find their tables and relationships their parents
  // wherever the script defines them.
  // A statement's tokens stand where the splitter holds them: code is kept.
  std::vector<QStringList> code;
  const auto read = [&](TKORSQLStatement&& statement) {
    if (statement.code) {
      code.push_back(statement.tokens.ToList());
      return;
    }
    try {
      ParseStatement(statement.tokens);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr, Tr("Statement could not be read: %1").arg(error.Message()));
    }
  };
  if (m_preparePending) {
    // Each literal enters the string table before any token that refers to it
    // is read.
    m_stringTableMade = true;
    // The scan reads its own share of the source: a listener that asks for
    // the script while it runs has the source prepared and dropped.
    const QStringList sourceLines = m_sourceLines;
    const QString sourceText = m_sourceText;
    std::optional<TScriptScanner> scanner;
    if (sourceText.isNull())
      scanner.emplace(sourceLines, m_stringTable, m_oracleSlash, m_hashComments);
    else
      scanner.emplace(sourceText, m_stringTable, m_oracleSlash, m_hashComments);
    TSQLTokenStream tokens(*scanner);
    SplitTokens(tokens, read);
  } else {
    SplitStatements(m_preparedText, read);
  }
  ResolvePendingForeignKeys();
  LinkSequences();
  if (m_identitiesRead) SimulateIdentityColumns();
  FitIndexOrderCodes();
  for (const QStringList& statement : code) {
    try {
      if (!ParseTrigger(statement)) ParseProcedure(statement);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr, Tr("Statement could not be read: %1").arg(error.Message()));
    }
  }
}

void TKORSQLParser::LinkSequences() {
  // Only a column of a table the dictionary held before, or one whose
  // default this run read as NEXTVAL, names a sequence.
  if (m_tablesIndexed && !m_sequenceNamesRead) return;
  QList<TKOREntity*> entities;
  m_dictionary->GetEntities(entities);
  for (TKOREntity* entity : std::as_const(entities)) {
    for (TKORNamedObject* object : entity->Attributes()) {
      auto* attribute = static_cast<TKORAttribute*>(object);
      const QString& sequenceName = attribute->ImportSequenceName();
      if (sequenceName.isEmpty()) continue;
      TKORSequence* sequence = m_dictionary->FindSequence(sequenceName);
      if (!sequence) continue;
      attribute->SetSequenceID(sequence->ID());
      attribute->GetDataType().SetAutoNumber(true);
      Log(MessageKind::Info, nullptr,
          Tr("Sequence \"%1\" associated with attribute \"%2\".").arg(sequenceName, attribute->GetName()));
    }
  }
}

// ---- Statements ---------------------------------------------------------------------------

namespace {

// True when the token at k stands alone on its line, a ";" after it allowed.
bool IsWordAloneOnLine(TSQLTokenStream& tokens, qsizetype k) {
  qsizetype b = k - 1;
  while (tokens.Has(b) && tokens.At(b) == u' ') --b;
  if (tokens.Has(b) && !tokens.At(b).isEmpty()) return false;
  qsizetype a = k + 1;
  while (tokens.Has(a) && tokens.At(a) == u' ') ++a;
  return !tokens.Has(a) || tokens.At(a).isEmpty() || tokens.At(a) == u';';
}

// A line holding only GO: SQL Server's client ends a batch there, and scripts
// written for it put one after each statement, with or without ";".
bool IsGoLine(TSQLTokenStream& tokens, qsizetype k) {
  const QString& token = tokens.At(k);
  return token.size() == 2 && SameWord(token, QLatin1StringView("GO")) && IsWordAloneOnLine(tokens, k);
}

// The terminator in force while statements are cut.
class TTerminator {
public:
  explicit TTerminator(const QString& text) { Set(text); }

  void Set(const QString& text) {
    m_text = text;
    m_semicolons = !text.isEmpty() && text.count(u';') == text.size() ? static_cast<int>(text.size()) : 0;
    m_go = text.compare(QLatin1StringView("GO"), Qt::CaseInsensitive) == 0;
  }
  const QString& Text() const { return m_text; }
  bool IsGo() const { return m_go; }
  bool IsPlainSemicolon() const { return m_semicolons == 1; }

  // How many tokens from k make up the terminator (0: none there). `glued`
  // tells that the terminator closes the word at k ("END^"), so the word
  // without it belongs to the statement.
  int Match(TSQLTokenStream& tokens, qsizetype k, bool& glued) const {
    glued = false;
    const QString& token = tokens.At(k);
    if (m_semicolons > 0) {
      // Most tokens are words: one look at the first settles them.
      if (token.size() != 1 || token.front() != u';') return 0;
      if (m_semicolons == 1) return 1;
      if (!tokens.Has(k + m_semicolons - 1)) return 0;
      for (int j = 0; j < m_semicolons; ++j)
        if (tokens.At(k + j) != u';') return 0;
      return m_semicolons;
    }
    if (m_go) return SameWord(token, m_text) && IsWordAloneOnLine(tokens, k) ? 1 : 0;
    if (token == m_text) return 1;
    if (token.size() > m_text.size() && token.endsWith(m_text)) {
      glued = true;
      return 1;
    }
    return 0;
  }

private:
  QString m_text;
  int m_semicolons = 0;
  bool m_go = false;
};

// The words after CREATE that may stand before the kind of object.
bool IsCreateModifier(const QString& word) {
  // Compared in place, sized at compile time: every CREATE statement asks.
  static constexpr QLatin1StringView kModifiers[] = {
      "OR"_L1,        "REPLACE"_L1,     "ALTER"_L1,      "EDITIONABLE"_L1, "NONEDITIONABLE"_L1, "AGGREGATE"_L1,
      "DEFINER"_L1,   "SQL"_L1,         "SECURITY"_L1,   "INVOKER"_L1,     "FORCE"_L1,          "NOFORCE"_L1,
      "UNIQUE"_L1,    "FULLTEXT"_L1,    "SPATIAL"_L1,    "BITMAP"_L1,      "CLUSTERED"_L1,      "NONCLUSTERED"_L1,
      "ASC"_L1,       "ASCENDING"_L1,   "DESC"_L1,       "DESCENDING"_L1,  "GLOBAL"_L1,         "LOCAL"_L1,
      "TEMPORARY"_L1, "TEMP"_L1,        "MATERIALIZED"_L1, "RECURSIVE"_L1, "CONSTRAINT"_L1,     "UNLOGGED"_L1,
  };
  for (const QLatin1StringView modifier : kModifiers)
    if (UpperIs(word, modifier)) return true;
  const auto startsWith = [&word](QLatin1StringView prefix) {
    return word.size() >= prefix.size() && UpperIs(QStringView(word).left(prefix.size()), prefix);
  };
  return startsWith("DEFINER="_L1) || startsWith("ALGORITHM="_L1);
}

}  // namespace

namespace SQLParserTokens {

int PrevNonBlank(int position, TSQLTokenRange tokens) {
  for (int i = qMin<int>(position, static_cast<int>(tokens.size()) - 1); i >= 0; --i)
    if (!IsBlankToken(tokens.at(i))) return i;
  return -1;
}

int FindTokenAtDepth0(const QString& word, int start, TSQLTokenRange tokens) {
  int depth = 0;
  for (qsizetype i = qMax(start, 0); i < tokens.size(); ++i) {
    const QString& token = tokens.at(i);
    if (token == u'(')
      ++depth;
    else if (token == u')')
      --depth;
    else if (depth == 0 && SameWord(token, word))
      return static_cast<int>(i);
  }
  return -1;
}

int CreateKindPosition(TSQLTokenRange tokens) {
  const int first = NextNonBlank(0, tokens);
  if (first < 0) return -1;
  if (!SameWord(tokens.at(first), QLatin1StringView("CREATE")) &&
      !SameWord(tokens.at(first), QLatin1StringView("RECREATE")))
    return -1;
  int i = NextNonBlankAfter(first, tokens);
  // A handful of modifiers at most; the cap keeps a long run of them cheap.
  for (int guard = 0; i >= 0 && guard < 12 && IsCreateModifier(tokens.at(i)); ++guard) {
    if (SameWord(tokens.at(i), QLatin1StringView("DEFINER"))) {
      // DEFINER = user: the user is no modifier (SQL SECURITY DEFINER has none).
      const int equals = NextNonBlankAfter(i, tokens);
      if (equals >= 0 && tokens.at(equals) == u'=') i = NextNonBlankAfter(equals, tokens);
      if (i < 0) break;
    }
    i = NextNonBlankAfter(i, tokens);
  }
  return i;
}

int CodeKindPosition(TSQLTokenRange tokens) {
  int kind = CreateKindPosition(tokens);
  if (kind < 0) {
    // ALTER PROCEDURE and the like restate the whole object.
    const int first = NextNonBlank(0, tokens);
    if (first < 0 || !SameWord(tokens.at(first), QLatin1StringView("ALTER"))) return -1;
    kind = NextNonBlankAfter(first, tokens);
    if (kind < 0) return -1;
  }
  const QString& word = tokens.at(kind);
  static constexpr QLatin1StringView kCodeWords[] = {"TRIGGER"_L1, "PROCEDURE"_L1, "FUNCTION"_L1, "PACKAGE"_L1};
  for (const QLatin1StringView code : kCodeWords)
    if (SameWord(word, code)) return kind;
  return -1;
}

int SkipIfExists(int position, TSQLTokenRange tokens) {
  if (position < 0 || !SameWord(tokens.at(position), QLatin1StringView("IF"))) return position;
  int exists = NextNonBlankAfter(position, tokens);
  if (exists >= 0 && SameWord(tokens.at(exists), QLatin1StringView("NOT"))) exists = NextNonBlankAfter(exists, tokens);
  if (exists < 0 || !SameWord(tokens.at(exists), QLatin1StringView("EXISTS"))) return position;
  return NextNonBlankAfter(exists, tokens);
}

unsigned ClauseWordsIn(TSQLTokenRange tokens) {
  static constexpr TWordBit kWords[] = {
      {"NOT"_L1, kWordNot},         {"CHECK"_L1, kWordCheck},     {"UNIQUE"_L1, kWordUnique},
      {"DEFAULT"_L1, kWordDefault}, {"COMMENT"_L1, kWordComment}, {"PRIMARY"_L1, kWordPrimary},
      {"REFERENCES"_L1, kWordReferences},
  };
  static constexpr quint64 kLengths = WordLengths(kWords);
  return WordBitsIn(tokens, kWords, kLengths);
}

QString UpperWord(TSQLTokenRange tokens, int position) {
  return position < 0 || position >= tokens.size() ? QString() : UpperText(tokens.at(position));
}

}  // namespace SQLParserTokens

void TKORSQLParser::SplitStatements(const QString& text, const std::function<void(TKORSQLStatement&&)>& each) {
  TSQLTokenStream tokens(text);
  SplitTokens(tokens, each);
}

void TKORSQLParser::SplitTokens(TSQLTokenStream& tokens, const std::function<void(TKORSQLStatement&&)>& each) {

  QString configured = m_dictionary ? m_dictionary->DatabaseSettings().TERMINATOR.trimmed() : QString();
  if (configured.isEmpty()) configured = QStringLiteral(";");
  if (configured.size() > 2) configured = QStringLiteral("GO");
  TTerminator terminator(configured);
  const bool goScript = terminator.IsGo();

  // The non-blank tokens from `from` up to a line break or the end, joined;
  // `end` is set to the line break.
  auto restOfLine = [&](qsizetype from, qsizetype& end) {
    QString word;
    qsizetype k = from;
    for (; tokens.Has(k) && !tokens.At(k).isEmpty(); ++k)
      if (tokens.At(k) != u' ') word += tokens.At(k);
    end = k;
    return word;
  };
  auto firstOnLine = [&](qsizetype k) { return k == 0 || tokens.At(k - 1).isEmpty(); };
  auto nextNonBlankAfter = [&](qsizetype k) {
    for (++k; tokens.Has(k); ++k)
      if (!IsBlankToken(tokens.At(k))) return k;
    return qsizetype(-1);
  };

  TKORSQLStatement statement;
  // A statement whose tokens cannot be handed over where they stand.
  QStringList owned;
  qsizetype i = 0;
  while (tokens.Has(i)) {
    while (tokens.Has(i) && IsBlankToken(tokens.At(i))) ++i;
    if (!tokens.Has(i)) break;
    tokens.Release(i);
    const QString first = tokens.At(i);

    // Client commands that change the terminator.
    if (SameWord(first, QLatin1StringView("DELIMITER"))) {
      qsizetype end = 0;
      const QString word = restOfLine(i + 1, end);
      if (!word.isEmpty()) terminator.Set(word);
      i = end + 1;
      continue;
    }
    if (SameWord(first, QLatin1StringView("SET"))) {
      const qsizetype term = nextNonBlankAfter(i);
      if (term >= 0 && SameWord(tokens.At(term), QLatin1StringView("TERM"))) {
        // SET TERM <new> <old>: the old terminator ends the command.
        QString word;
        qsizetype k = term + 1;
        bool glued = false;
        int length = 0;
        for (; tokens.Has(k); ++k) {
          length = terminator.Match(tokens, k, glued);
          if (length > 0) break;
          if (tokens.At(k).isEmpty() && !word.isEmpty()) break;
          if (!IsBlankToken(tokens.At(k))) word += tokens.At(k);
        }
        if (glued) word += tokens.At(k).chopped(terminator.Text().size());
        if (!word.isEmpty()) terminator.Set(word);
        i = k + qMax(length, 1);
        continue;
      }
    }

    statement.code = false;
    // Enough of the head to tell the kind of statement; only CREATE,
    // RECREATE and ALTER can start a code object.
    if (SameWord(first, QLatin1StringView("CREATE")) || SameWord(first, QLatin1StringView("RECREATE")) ||
        SameWord(first, QLatin1StringView("ALTER"))) {
      tokens.Has(i + 39);
      statement.code = CodeKindPosition(tokens.Range(i, 40)) >= 0;
    }

    QString gluedWord;
    int blockDepth = 0;
    // A statement that is no code object opened a BEGIN block.
    bool block = false;
    int parenDepth = 0;
    bool skipCase = false;
    qsizetype k = i;
    qsizetype after = -1;
    if (terminator.IsPlainSemicolon() && !statement.code) {
      // Most statements: only ";", a line starting with DELIMITER and the
      // parentheses count. The tokens made so far are read where they stand.
      // A word GO is left to the loop below, which may look past the tokens
      // made so far to tell whether it stands alone on its line.
      bool cut = false;
      bool go = false;
      while (!cut && !go && tokens.Has(k)) {
        const QString* token = &tokens.At(k);
        for (const QString* const end = token + tokens.Available(k); token < end; ++token, ++k) {
          if (token->size() == 1) {
            const char16_t c = token->front().unicode();
            if (c == u';') {
              after = k + 1;
              cut = true;
              break;
            }
            if (c == u'(')
              ++parenDepth;
            else if (c == u')')
              --parenDepth;
          } else if (k > i && token->size() == 9 && SameWord(*token, QLatin1StringView("DELIMITER")) &&
                     firstOnLine(k)) {
            after = k;
            cut = true;
            break;
          } else if (token->size() == 2 && SameWord(*token, QLatin1StringView("GO"))) {
            go = true;
            break;
          }
        }
      }
    }
    for (; after < 0 && tokens.Has(k); ++k) {
      bool glued = false;
      const int length = terminator.Match(tokens, k, glued);
      const bool goLine = !goScript && length == 0 && IsGoLine(tokens, k);
      // Taken after Match and IsGoLine, which may make further tokens and so
      // move the stream's list; nothing below uses it after making more.
      const QString& token = tokens.At(k);
      bool ends = false;
      if (length > 0) {
        if (!statement.code || !terminator.IsPlainSemicolon() || blockDepth <= 0) ends = true;
      } else if (!terminator.IsPlainSemicolon() && !statement.code && token == u';' && (goScript || !block)) {
        // In a GO script plain statements may still end with ";", and so may
        // they between DELIMITER $$ or SET TERM ^ and the next code object
        // (DROP PROCEDURE IF EXISTS p; CREATE PROCEDURE p ... END$$); a
        // block of code (EXECUTE BLOCK ... BEGIN ... END^) runs on.
        ends = true;
      } else if (goLine) {
        ends = true;
      }
      if (ends) {
        gluedWord = glued ? token.chopped(terminator.Text().size()) : QString();
        after = k + qMax(length, 1);
        break;
      }
      if (k > i && firstOnLine(k) &&
          (SameWord(token, QLatin1StringView("DELIMITER")) ||
           (statement.code && blockDepth > 0 && terminator.IsPlainSemicolon() &&
            SameWord(token, QLatin1StringView("CREATE"))))) {
        // A client command, or a new object at the start of a line while a
        // body is still open: the statement before it was never closed.
        after = k;
        break;
      }
      if (IsDelimiter(token, u'('))
        ++parenDepth;
      else if (IsDelimiter(token, u')'))
        --parenDepth;
      else if (!statement.code && !block && token.size() == 5 && SameWord(token, QLatin1StringView("BEGIN")))
        block = true;
      else if (statement.code && !token.isEmpty() && !IsDelimiter(token, u' ')) {
        if (SameWord(token, QLatin1StringView("BEGIN"))) {
          ++blockDepth;
        } else if (SameWord(token, QLatin1StringView("CASE"))) {
          if (skipCase)
            skipCase = false;
          else
            ++blockDepth;
        } else if (SameWord(token, QLatin1StringView("END"))) {
          const qsizetype follow = nextNonBlankAfter(k);
          const QString next = follow >= 0 ? UpperText(tokens.At(follow)) : QString();
          if (next == u"CASE") {
            --blockDepth;
            skipCase = true;
          } else if (next != u"IF" && next != u"LOOP" && next != u"WHILE" && next != u"REPEAT" && next != u"FOR") {
            --blockDepth;
          }
        }
      }
    }
    if (!tokens.Has(k)) after = k;
    // The statement's tokens, the terminator left out, closed the way
    // TokenizeSQL closes a text: by an empty token after the last that is not
    // blank. That token is put in the place of the one after it for as long
    // as the statement is read, so its tokens are read where they stand;
    // only a word glued to the terminator makes a copy.
    qsizetype end = k;
    while (end > i && (!tokens.Has(end - 1) || IsBlankToken(tokens.At(end - 1)))) --end;
    QString* closing = nullptr;
    QString replaced;
    if (gluedWord.isEmpty() && end > i && tokens.Has(end)) {
      closing = &tokens.Slot(end);
      replaced = std::exchange(*closing, QString());
      statement.tokens = tokens.Range(i, end + 1 - i);
    } else {
      owned.clear();
      for (qsizetype t = i; t < k && tokens.Has(t); ++t) owned.append(tokens.At(t));
      if (!gluedWord.isEmpty()) owned.append(gluedWord);
      while (!owned.isEmpty() && IsBlankToken(owned.last())) owned.removeLast();
      if (!owned.isEmpty()) owned.append(QString());
      statement.tokens = owned;
    }
    const auto putBack = qScopeGuard([&] {
      if (closing) *closing = std::move(replaced);
    });
    if (!statement.tokens.isEmpty()) {
      if (parenDepth != 0) {
        Log(MessageKind::Error, nullptr,
            Tr("Statement with unbalanced parentheses passed over: %1").arg(NameForMessage(statement.tokens)));
      } else {
        if (statement.code && terminator.IsPlainSemicolon() && blockDepth > 0)
          Log(MessageKind::Error, nullptr,
              Tr("Code object not closed by END; it is read as far as it goes: %1")
                  .arg(NameForMessage(statement.tokens)));
        each(std::move(statement));
      }
    }
    i = after;
  }
}

QString TKORSQLParser::NameForMessage(TSQLTokenRange tokens) const {
  QString text;
  for (const QString& token : tokens) {
    if (text.size() > 60) break;
    text += token.isEmpty() ? QStringLiteral(" ") : ResolveStrings(token);
  }
  return text.simplified();
}

bool TKORSQLParser::IsTableStatement(TSQLTokenRange statement) {
  const int kind = CreateKindPosition(statement);
  if (kind < 0 || !SameWord(statement.at(kind), QLatin1StringView("TABLE"))) return false;
  // The temporary tables of a session are no part of the model; a global
  // temporary table is a table of the database.
  for (int i = NextNonBlank(0, statement); i >= 0 && i < kind; i = NextNonBlankAfter(i, statement)) {
    if (SameWord(statement.at(i), QLatin1StringView("GLOBAL"))) return true;
    if (SameWord(statement.at(i), QLatin1StringView("TEMPORARY")) || SameWord(statement.at(i), QLatin1StringView("TEMP")))
      return false;
  }
  return true;
}

bool TKORSQLParser::IsGlobalTemporary(TSQLTokenRange statement) {
  const int kind = CreateKindPosition(statement);
  for (int i = NextNonBlank(0, statement); i >= 0 && i < kind; i = NextNonBlankAfter(i, statement))
    if (SameWord(statement.at(i), QLatin1StringView("GLOBAL"))) return true;
  return false;
}

void TKORSQLParser::ParseStatement(TSQLTokenRange statement) {
  if (IsTableStatement(statement)) {
    ParseCreateTable(statement);
    return;
  }
  const int first = NextNonBlank(0, statement);
  if (first < 0) return;
  const QString word = UpperText(statement.at(first));
  if (word == u"CREATE" || word == u"RECREATE") {
    const QString kind = UpperWord(statement, CreateKindPosition(statement));
    if (kind == u"DOMAIN") {
      ParseCreateDomain(statement);
    } else if (kind == u"INDEX") {
      if (!ParseComputedIndex(statement)) ParseIndex(nullptr, statement);
    } else if (kind == u"VIEW") {
      ParseCreateView(statement);
    } else if (kind == u"SEQUENCE" || kind == u"GENERATOR") {
      ParseCreateSequence(statement);
    } else if (kind == u"EXCEPTION" || kind == u"COLLATION") {
      KeepInBeginScript(statement);
    } else {
      Log(MessageKind::Info, nullptr, Tr("Statement not read: %1").arg(NameForMessage(statement)));
    }
    return;
  }
  if (word == u"COMMENT" || word == u"EXEC" || word == u"EXECUTE") {
    ParseComment(statement);
    ParseAddType(statement);
    return;
  }
  if (word == u"ALTER") {
    if (SameWord(NextTokenText(first, statement), QLatin1StringView("DOMAIN"))) {
      // ALTER DOMAIN d ADD [CONSTRAINT] CHECK (...)
      const int name = FindTokenNext(QStringLiteral("DOMAIN"), first, statement);
      TKORDomain* domain = name >= 0 ? m_dictionary->FindDomain(ObjectName(statement.at(name))) : nullptr;
      if (domain) ParseCheck(nullptr, nullptr, statement, domain);
      return;
    }
    ParseAlterTable(statement);
    return;
  }
  if (word == u"SET" && SameWord(NextTokenText(first, statement), QLatin1StringView("GENERATOR"))) {
    ParseSetGenerator(statement);
    return;
  }
  // Firebird's functions and filters of outside libraries, which code and
  // computed columns may call.
  if (word == u"DECLARE") {
    const QString next = UpperText(NextTokenText(first, statement));
    if (next == u"EXTERNAL" || next == u"FILTER") {
      KeepInBeginScript(statement);
      return;
    }
  }
  // Commands of a dump that hold no structure.
  static const QSet<QString> quiet = {
      QStringLiteral("SET"),    QStringLiteral("USE"),    QStringLiteral("DROP"),    QStringLiteral("COMMIT"),
      QStringLiteral("ROLLBACK"), QStringLiteral("START"), QStringLiteral("BEGIN"),  QStringLiteral("LOCK"),
      QStringLiteral("UNLOCK"), QStringLiteral("GRANT"),  QStringLiteral("REVOKE"),  QStringLiteral("INSERT"),
      QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("SELECT"),  QStringLiteral("CONNECT"),
      QStringLiteral("PRINT"),  QStringLiteral("GO"),     QStringLiteral("DECLARE"), QStringLiteral("IF"),
  };
  if (!quiet.contains(word))
    Log(MessageKind::Info, nullptr, Tr("Statement not read: %1").arg(NameForMessage(statement)));
}

// ---- Text functions -----------------------------------------------------------------------

namespace {

// The number between a placeholder's marks; -1 unless it is all decimal
// digits (no longer than any index can be).
qsizetype EntryNumber(QStringView digits) {
  if (digits.isEmpty() || digits.size() > 12) return -1;
  qsizetype number = 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return -1;
    number = number * 10 + (c.unicode() - u'0');
  }
  return number;
}

}  // namespace

QString TKORSQLParser::ResolveStrings(const QString& text) const {
  // Most such tokens are one quoted name: the entry itself, shared. Digits
  // alone between the marks make one placeholder.
  if (text.size() >= 2 && text.front() == kPlaceholderBegin && text.back() == kPlaceholderEnd) {
    const qsizetype number = EntryNumber(QStringView(text).mid(1, text.size() - 2));
    if (number >= 0) return number < m_stringTable.size() ? m_stringTable.at(number) : QString();
    if (text.indexOf(kPlaceholderEnd) == text.size() - 1) return QString();
  }
  qsizetype at = text.indexOf(kPlaceholderBegin);
  if (at < 0) return text;
  QString result;
  result.reserve(text.size() + 16);
  qsizetype pos = 0;
  while (at >= 0) {
    result += QStringView(text).mid(pos, at - pos);
    const qsizetype close = text.indexOf(kPlaceholderEnd, at + 1);
    if (close < 0) {
      pos = text.size();
      break;
    }
    const qsizetype number = EntryNumber(QStringView(text).mid(at + 1, close - at - 1));
    if (number >= 0 && number < m_stringTable.size()) result += m_stringTable.at(number);
    pos = close + 1;
    at = text.indexOf(kPlaceholderBegin, pos);
  }
  result += QStringView(text).mid(pos);
  return result;
}

QString TKORSQLParser::UnquoteName(const QString& text) const {
  auto enclosed = [&text](QChar first, QChar last) {
    return text.size() >= 2 && text.front() == first && text.back() == last;
  };
  auto inner = [&text](QChar quote) {
    QString result = text.mid(1, text.size() - 2);
    const QChar doubled[] = {quote, quote};
    if (result.contains(QStringView(doubled, 2))) result.replace(doubled, 2, &quote, 1);
    return result;
  };
  // A script quotes the same names again and again, each time as the one
  // string its string table shares: the name unquoted from it is kept with it
  // and handed out again. The slot is picked by where the text is held and
  // taken only when the texts are equal, so any text may meet any slot.
  auto remembered = [&](QChar quote) {
    if (m_unquoted.empty()) m_unquoted.resize(kUnquotedSlots);
    // Texts are held in blocks aligned to 16 bytes or more: the address is
    // mixed, so that its low bits, always zero, do not leave most slots unused.
    const quintptr address = reinterpret_cast<quintptr>(text.constData());
    auto& [quoted, unquoted] = m_unquoted[((address >> 4) ^ (address >> 14)) & (kUnquotedSlots - 1)];
    if (quoted.size() != text.size() ||
        (quoted.constData() != text.constData() &&
         std::memcmp(quoted.constData(), text.constData(), text.size() * sizeof(QChar)) != 0)) {
      unquoted = inner(quote);
      quoted = text;
    }
    return unquoted;
  };
  for (const QChar quote : {QChar(u'"'), QChar(u'\''), QChar(u'`')})
    if (enclosed(quote, quote)) return remembered(quote);
  if (enclosed(u'[', u']')) return remembered(u']');
  if (m_dictionary) {
    const TKORDatabaseSettings& settings = m_dictionary->DatabaseSettings();
    if (settings.BRACKETBEGIN.size() == 1 && settings.BRACKETEND.size() == 1 &&
        enclosed(settings.BRACKETBEGIN.front(), settings.BRACKETEND.front()))
      return inner(settings.BRACKETEND.front());
  }
  return text;
}

QString TKORSQLParser::TokenName(const QString& token) const { return UnquoteName(ResolveStrings(token)); }

QString TKORSQLParser::ObjectName(const QString& token) const {
  // Quoted parts are placeholders here, so the last "." is outside quotes.
  const qsizetype dot = token.lastIndexOf(u'.');
  return TokenName(dot < 0 ? token : token.mid(dot + 1));
}

TKOREntity* TKORSQLParser::FindTable(const QString& name) const {
  auto find = [this](const QString& key) {
    return m_tablesIndexed ? m_tables.value(TNameKey(key)) : m_dictionary->FindEntity(key);
  };
  if (TKOREntity* entity = find(name)) return entity;
  const QString stripped = StripSchemaName(name);
  return stripped == name ? nullptr : find(stripped);
}

TKORAttribute* TKORSQLParser::FindColumn(const TKOREntity& entity, const QString& name) {
  // A table has few columns: they are compared in place, as the list itself
  // does before it indexes its names, without a folded key and a result list.
  // The list holds attributes only (as LinkSequences reads it).
  const TKORNamedObjectsList& columns = entity.Attributes();
  if (columns.Count() > 16) return static_cast<TKORAttribute*>(columns.FindByName(name));
  for (TKORNamedObject* column : columns)
    if (SameText(column->GetName(), name)) return static_cast<TKORAttribute*>(column);
  return nullptr;
}

QString TKORSQLParser::CodeText(TSQLTokenRange tokens, int from, const QString& name,
                                const QString& placeholder) const {
  QString code;
  for (qsizetype i = qMax(from, 0); i < tokens.size(); ++i) {
    const QString& token = tokens.at(i);
    if (token.isEmpty()) {
      code += kCrLf;
      continue;
    }
    // The model keeps how the object is created; ALTER PROCEDURE states the
    // same object in full.
    if (i == from && SameWord(token, QLatin1StringView("ALTER"))) {
      code += QStringLiteral("CREATE");
      continue;
    }
    // Each plain part of the word: the name where it stands as a whole
    // identifier; each literal: the name when it is the name quoted.
    qsizetype pos = 0;
    while (pos < token.size()) {
      const qsizetype begin = token.indexOf(kPlaceholderBegin, pos);
      const qsizetype plainEnd = begin < 0 ? token.size() : begin;
      if (plainEnd > pos) code += ReplaceWholeIdentifier(token.mid(pos, plainEnd - pos), name, placeholder);
      if (begin < 0) break;
      const qsizetype close = token.indexOf(kPlaceholderEnd, begin + 1);
      const qsizetype end = close < 0 ? token.size() : close + 1;
      const QString literal = ResolveStrings(token.mid(begin, end - begin));
      const bool quotedName = !literal.isEmpty() && literal.front() != u'\'';
      code += quotedName && !name.isEmpty() && SameWord(UnquoteName(literal), name) ? placeholder : literal;
      pos = end;
    }
  }
  while (code.endsWith(kCrLf) || code.endsWith(u' ')) code.chop(code.endsWith(u' ') ? 1 : 2);
  return code;
}

QString ReplaceWholeIdentifier(const QString& text, const QString& name, const QString& replacement) {
  if (name.isEmpty()) return text;
  QString result;
  qsizetype pos = 0;
  for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(name, at + 1, Qt::CaseInsensitive)) {
    if (at < pos) continue;
    const qsizetype end = at + name.size();
    if ((at > 0 && IsIdentifierChar(text.at(at - 1))) || (end < text.size() && IsIdentifierChar(text.at(end))))
      continue;
    result += QStringView(text).mid(pos, at - pos);
    result += replacement;
    pos = end;
  }
  if (pos == 0) return text;
  result += QStringView(text).mid(pos);
  return result;
}

QStringList TKORSQLParser::NameList(TSQLTokenRange tokens, int from) const {
  // `from` is the first token inside the list.
  QStringList names;
  int depth = 0;
  bool expectName = true;
  for (qsizetype i = qMax(from, 0); i < tokens.size(); ++i) {
    const QString& token = tokens.at(i);
    if (token == u'(') {
      ++depth;
    } else if (token == u')') {
      if (depth == 0) break;
      --depth;
    } else if (depth == 0 && token == u',') {
      expectName = true;
    } else if (depth == 0 && expectName && !IsBlankToken(token)) {
      names.append(TokenName(token));
      expectName = false;
    }
  }
  return names;
}

// ---- Tables and columns -------------------------------------------------------------------

void TKORSQLParser::ParseCreateTable(TSQLTokenRange statement) {
  const int table = FindToken(QStringLiteral("TABLE"), 0, statement);
  const int n = SkipIfExists(NextNonBlankAfter(table, statement), statement);
  if (n < 0 || statement.at(n) == u'(') {
    Log(MessageKind::Error, nullptr, Tr("CREATE TABLE statement without a table name passed over."));
    return;
  }
  const QString name = ObjectName(statement.at(n));
  const int open = NextNonBlankAfter(n, statement);
  if (open < 0 || statement.at(open) != u'(') {
    Log(MessageKind::Error, nullptr,
        Tr("Table \"%1\" has no column list; the statement is passed over.").arg(name));
    return;
  }
  if (FindTable(name)) {
    Log(MessageKind::Error, nullptr, Tr("Table \"%1\" is defined twice; the second definition is passed over.").arg(name));
    return;
  }

  auto* entity = m_dictionary->AddNewObject<TKOREntity>(KORObjectType::Entity, name);
  // The first of a name is the one found, as in the dictionary.
  if (m_tablesIndexed) {
    TKOREntity*& indexed = m_tables[TNameKey(entity->GetName())];
    if (!indexed) indexed = entity;
  }
  Log(MessageKind::Info, entity, m_addingTable, entity->GetName());
  if (m_onProgress) DoProgress(m_addingTable.Arg(entity->GetName()));

  // The body up to the parenthesis that closes it, split at the commas outside
  // parentheses; each element is read where its tokens stand.
  int close = -1;
  int depth = 0;
  qsizetype elementStart = open + 1;
  // A table has a few dozen elements at most: kept on the stack.
  QVarLengthArray<QPair<qsizetype, qsizetype>, 64> elements;
  for (qsizetype i = open + 1; i < statement.size(); ++i) {
    const QString& token = statement.at(i);
    if (token == u'(') {
      ++depth;
    } else if (token == u')') {
      if (depth == 0) {
        close = static_cast<int>(i);
        break;
      }
      --depth;
    } else if (depth == 0 && token == u',') {
      elements.append({elementStart, i - elementStart});
      elementStart = i + 1;
    }
  }
  if (close < 0) {
    Log(MessageKind::Error, nullptr, Tr("The column list of table \"%1\" is not closed.").arg(name));
    return;
  }
  elements.append({elementStart, close - elementStart});

  QString options;
  for (qsizetype i = close + 1; i < statement.size(); ++i)
    options += statement.at(i).isEmpty() ? kCrLf : ResolveStrings(statement.at(i));
  while (options.endsWith(kCrLf) || options.endsWith(u' ')) options.chop(options.endsWith(u' ') ? 1 : 2);

  // MySQL's BINARY on a column names the binary collation of the table's
  // character set when the column gives none.
  m_tableCharacterSet = TableCharacterSet(options);
  const auto forget = qScopeGuard([this] { m_tableCharacterSet.clear(); });
  for (const auto& [start, length] : std::as_const(elements)) ParseTableElement(entity, statement.Mid(start, length));

  if (IsGlobalTemporary(statement)) KeepGlobalTemporary(*entity, options);
  entity->SetTableOptions(options);
}

QString TKORSQLParser::TableCharacterSet(const QString& options) {
  if (options.isEmpty()) return {};
  static const QRegularExpression pattern(QStringLiteral("\\b(?:CHARSET|CHARACTER\\s+SET)\\s*=?\\s*([A-Za-z0-9_]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern.match(options).captured(1);
}

void TKORSQLParser::KeepGlobalTemporary(TKOREntity& entity, QString& options) {
  // Without ON COMMIT the rows go at the end of each transaction.
  static const QRegularExpression onCommit(QStringLiteral("\\bON\\s+COMMIT\\s+(?:PRESERVE|DELETE)\\s+ROWS\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = onCommit.match(options);
  const QString clause = match.hasMatch() ? match.captured(0).simplified().toUpper() : QStringLiteral("ON COMMIT DELETE ROWS");
  QString rest = options;
  if (match.hasMatch()) rest.remove(match.capturedStart(0), match.capturedLength(0));
  rest = TrimBlanksAndLineBreaks(rest);
  if (m_dictionary->DatabaseSettings().CreatesGlobalTemporaryTables()) {
    // The clause leads the options, where the target's statement reads it.
    options = rest.isEmpty() ? clause : clause + u' ' + rest;
    return;
  }
  options = rest;
  Log(MessageKind::Warning, &entity,
      Tr("Table \"%1\" is a global temporary table (%2), which the target cannot create; it is kept as an ordinary "
         "table.")
          .arg(entity.GetName(), clause));
}

void TKORSQLParser::ParseTableElement(TKOREntity* entity, TSQLTokenRange element) {
  if (NextNonBlank(0, element) < 0) return;
  if (ParseColumn(entity, element)) return;
  const unsigned words = ClauseWordsIn(element);
  if (words & kWordPrimary) ParsePrimaryKey(entity, nullptr, element);
  if (words & kWordUnique) ParseUnique(entity, nullptr, element);
  if (words & kWordCheck) ParseCheck(entity, nullptr, element, nullptr);
  if (words & kWordReferences) ParseForeignKey(entity, nullptr, element);
  const int first = NextNonBlank(0, element);
  static constexpr QLatin1StringView kIndexWords[] = {"INDEX"_L1, "KEY"_L1, "FULLTEXT"_L1, "SPATIAL"_L1, "UNIQUE"_L1};
  for (const QLatin1StringView word : kIndexWords) {
    if (UpperIs(element.at(first), word)) {
      ParseIndex(entity, element);
      break;
    }
  }
}


bool TKORSQLParser::ParseColumn(TKOREntity* entity, TSQLTokenRange element) {
  const int n = NextNonBlank(0, element);
  if (n < 0) return false;
  // Sized at compile time: every element of every table is checked.
  static constexpr QLatin1StringView kElementWords[] = {"CONSTRAINT"_L1, "CHECK"_L1,    "UNIQUE"_L1,
                                                        "PRIMARY"_L1,    "FOREIGN"_L1,  "KEY"_L1,
                                                        "FULLTEXT"_L1,   "INDEX"_L1,    "SPATIAL"_L1};
  for (const QLatin1StringView word : kElementWords)
    if (SameWord(element.at(n), word)) return false;
  try {
    // Made with its type unset: ParseDataType sets it once, instead of over
    // the default type.
    TKORAttribute* attribute = entity->AddNamedAttribute(TokenName(element.at(n)), DataTypeStart::Unset);
    bool typed = false;
    {
      m_unsetType = &attribute->GetDataType();
      const auto settle = qScopeGuard([this] { SettleUnsetType(); });
      typed = ParseDataType(NextNonBlankAfter(n, element), attribute, element, nullptr);
    }
    if (!typed) return false;
    const unsigned words = ClauseWordsIn(element);

    // NOT NULL outside parentheses, so a check's IS NOT NULL does not count.
    bool notNull = false;
    QString notNullName;
    for (int k = (words & kWordNot) ? FindTokenAtDepth0(QStringLiteral("NOT"), 0, element) : -1; k >= 0;
         k = FindTokenAtDepth0(QStringLiteral("NOT"), k + 1, element)) {
      if (!SameWord(NextTokenText(k, element), QLatin1StringView("NULL"))) continue;
      notNull = true;
      const int named = PrevNonBlank(k - 1, element);
      const int constraint = PrevNonBlank(named - 1, element);
      if (named > n && constraint > n && SameWord(element.at(constraint), QLatin1StringView("CONSTRAINT")))
        notNullName = TokenName(element.at(named));
      break;
    }
    attribute->SetNotNull(notNull);
    // A nullable column without a constraint name keeps its not-null constraint unmade.
    if (!notNullName.isEmpty() || attribute->NotNullConstraintIfAny())
      attribute->NotNullConstraint().SetNameTemplate(notNullName);

    // The DEFAULT of GENERATED BY DEFAULT AS IDENTITY is no default value.
    int d = (words & kWordDefault) ? FindTokenAtDepth0(QStringLiteral("DEFAULT"), 0, element) : -1;
    while (d >= 0 && SameWord(element.at(std::max(PrevNonBlank(d - 1, element), 0)), QLatin1StringView("BY")))
      d = FindTokenAtDepth0(QStringLiteral("DEFAULT"), d + 1, element);
    if (const int generated = FindTokenAtDepth0(QStringLiteral("GENERATED"), n + 1, element);
        generated >= 0 && SameWord(NextTokenText(generated, element), QLatin1StringView("ALWAYS")) &&
        FindTokenAtDepth0(QStringLiteral("IDENTITY"), generated, element) >= 0)
      Log(MessageKind::Warning, attribute,
          Tr("Column \"%1.%2\" is GENERATED ALWAYS AS IDENTITY; the model keeps an identity column that also takes "
             "values given to it.")
              .arg(entity->GetName(), attribute->GetName()));
    if (d < 0)
      attribute->SetDefaultValue(QString());
    else
      ParseDefault(d, attribute, element, nullptr);
    if (TKORConstraint* defaultConstraint = attribute->DefaultConstraintIfAny())
      defaultConstraint->SetNameTemplate(QString());

    ReadOnUpdate(*entity, *attribute, element, n);

    // MySQL keeps a column's description inline.
    const int comment = (words & kWordComment) ? FindTokenAtDepth0(QStringLiteral("COMMENT"), 0, element) : -1;
    if (comment >= 0) {
      const int text = NextNonBlankAfter(comment, element);
      if (text >= 0) attribute->SetDescription(TokenName(element.at(text)));
    }

    if (words & kWordPrimary) ParsePrimaryKey(entity, attribute, element);
    if (words & kWordUnique) ParseUnique(entity, attribute, element);
    if (words & kWordCheck) ParseCheck(entity, attribute, element, nullptr);
    if (words & kWordReferences) ParseForeignKey(entity, attribute, element);
  } catch (const EKORError& error) {
    Log(MessageKind::Error, entity, Tr("Column could not be read: %1").arg(error.Message()));
    return false;
  }
  return true;
}

void TKORSQLParser::ReadOnUpdate(const TKOREntity& entity, TKORAttribute& attribute, TSQLTokenRange element, int n) {
  // ON UPDATE of the column itself, not of a foreign key it references.
  const int update = FindTokenAtDepth0(QStringLiteral("UPDATE"), n + 1, element);
  if (update < 0) return;
  const int references = FindTokenAtDepth0(QStringLiteral("REFERENCES"), n + 1, element);
  const int on = PrevNonBlank(update - 1, element);
  if ((references >= 0 && references < update) || on <= n || !SameWord(element.at(on), QLatin1StringView("ON")))
    return;
  // A word, or a call with its arguments: CURRENT_TIMESTAMP(3).
  const int v = NextNonBlankAfter(update, element);
  if (v < 0) return;
  QString value = ResolveStrings(element.at(v));
  if (NextTokenText(v, element) == u'(') {
    int depth = 0;
    for (int t = NextNonBlankAfter(v, element); t >= 0 && t < element.size(); ++t) {
      const QString& token = element.at(t);
      if (token == u'(') ++depth;
      if (token == u')') --depth;
      value += token.isEmpty() ? QStringLiteral(" ") : ResolveStrings(token);
      if (depth == 0) break;
    }
  }
  if (TargetTemplateHas(&TKORDatabaseSettings::SQLCreateColumn, u"%onupdate%"))
    attribute.SetOnUpdate(value);
  else
    Log(MessageKind::Warning, &attribute,
        Tr("ON UPDATE of column \"%1.%2\" not kept: %3").arg(entity.GetName(), attribute.GetName(), value));
}

void TKORSQLParser::SettleUnsetType() {
  if (!m_unsetType) return;
  m_unsetType->InitDefaultType();
  m_unsetType = nullptr;
}

bool TKORSQLParser::ParseDataType(int i, TKORAttribute* attribute, TSQLTokenRange tokens, TKORDomain* domain) {
  if (i < 0) return false;
  if (i >= tokens.size()) return true;
  const TSLDatatypes* types = m_dictionary ? &m_dictionary->DataTypes() : nullptr;

  const TTypeWord& first = TypeWord(tokens.at(i));
  QString name1 = first.name;
  // An array's bounds written onto the type's word (INTEGER[4]).
  QString dimensions;
  if (const qsizetype bracket = name1.indexOf(u'['); bracket > 0 && IsArrayBounds(name1.mid(bracket))) {
    dimensions = name1.mid(bracket);
    name1.truncate(bracket);
  }
  const bool physicalPrefix = first.physicalPrefix;
  QString typeName = name1;
  int e = i;
  // Only a word that begins a name of more words is looked at with the next.
  const int j = NextNonBlankAfter(i, tokens);
  if (j >= 0 && types && first.typePrefix) {
    const QString twoWords = name1 + u' ' + UnquoteName(ResolveStrings(UpperText(tokens.at(j))));
    if (types->IndexOfTypeNameOrSynonym(twoWords) >= 0) {
      typeName = twoWords;
      e = j;
    }
  }

  // Types written in more words than their list name ("BLOB SUB_TYPE TEXT").
  if (physicalPrefix) {
    QString words = name1;
    for (int w = NextNonBlankAfter(i, tokens), count = 1; w >= 0 && count < 4; w = NextNonBlankAfter(w, tokens), ++count) {
      if (tokens.at(w) == u'(' || tokens.at(w) == u',') break;
      words += u' ' + UpperText(tokens.at(w));
      const QString listName = m_physicalNames.value(words);
      if (!listName.isEmpty()) {
        typeName = listName;
        e = w;
      }
      if (!m_physicalNamePrefixes.contains(words)) break;
    }
  }

  // Firebird's computed column: [type] COMPUTED [BY] (expression). The
  // expression is kept where the target has a computed type; elsewhere the
  // column keeps the type written, or the nearest the target has.
  const bool computedFirst = SameWord(tokens.at(i), QLatin1StringView("COMPUTED"));
  const int computed = computedFirst ? i : FindTokenAtDepth0(QStringLiteral("COMPUTED"), e + 1, tokens);
  QString expression;
  if (computed >= 0) {
    int open = NextNonBlankAfter(computed, tokens);
    if (open >= 0 && SameWord(tokens.at(open), QLatin1StringView("BY"))) open = NextNonBlankAfter(open, tokens);
    if (open >= 0 && tokens.at(open) == u'(') expression = InnerText(tokens, open);
    const QString computedType = m_physicalNames.value(QStringLiteral("COMPUTED BY"));
    if (!computedType.isEmpty()) {
      if (!computedFirst)
        Log(MessageKind::Warning, attribute ? static_cast<TKORNamedObject*>(attribute) : domain,
            Tr("Data type \"%1\" of a computed column not kept: the server derives it from the expression.")
                .arg(typeName));
      typeName = computedType;
    } else {
      Log(MessageKind::Warning, attribute ? static_cast<TKORNamedObject*>(attribute) : domain,
          Tr("COMPUTED BY (%1) not kept: the target has no computed columns.").arg(expression));
      expression.clear();
      if (computedFirst) typeName = QStringLiteral("COMPUTED BY");
    }
  }

  QString length = QStringLiteral("0");
  int precision = 0;
  QStringList items;
  const int typeIndex = types ? types->IndexOfTypeNameOrSynonym(typeName) : -1;
  const TKORTypeCapabilities capabilities = typeIndex >= 0 ? types->CapabilitiesAt(typeIndex) : 0;
  // Firebird's blob: BLOB(segment size[, sub type]), SUB_TYPE n|name and
  // SEGMENT SIZE n; a text blob is the target's text blob type.
  QString subType;
  QString segmentSize;
  const bool blobOptions = capabilities & (KORTypeCapability::SubType | KORTypeCapability::SegmentSize);
  const int k = computedFirst ? -1 : NextNonBlankAfter(e, tokens);
  if (blobOptions && !(capabilities & KORTypeCapability::Length)) {
    if (k >= 0 && tokens.at(k) == u'(') {
      const int size = NextNonBlankAfter(k, tokens);
      if (size >= 0 && tokens.at(size) != u')') {
        segmentSize = tokens.at(size);
        if (NextTokenText(size, tokens) == u',') {
          const int sub = NextNonBlankAfter(NextNonBlankAfter(size, tokens), tokens);
          if (sub >= 0 && tokens.at(sub) != u')') subType = tokens.at(sub);
        }
      }
    }
    if (const int sub = FindTokenAtDepth0(QStringLiteral("SUB_TYPE"), e, tokens); sub >= 0)
      subType = NextTokenText(sub, tokens);
    if (const int segment = FindTokenAtDepth0(QStringLiteral("SEGMENT"), e, tokens); segment >= 0) {
      const int size = NextNonBlankAfter(segment, tokens);
      if (size >= 0 && SameWord(tokens.at(size), QLatin1StringView("SIZE"))) segmentSize = NextTokenText(size, tokens);
    }
    if (subType == u"1" || SameWord(subType, QLatin1StringView("TEXT"))) {
      const QString textBlob = m_physicalNames.value(name1 + QStringLiteral(" SUB_TYPE TEXT"));
      if (!textBlob.isEmpty()) {
        typeName = textBlob;
        subType.clear();
      }
    }
  } else if (k >= 0 && tokens.at(k) == u'(') {
    if (typeName == u"ENUM" || typeName == u"SET") {
      for (qsizetype t = k + 1; t < tokens.size() && tokens.at(t) != u')'; ++t)
        if (!IsBlankToken(tokens.at(t)) && tokens.at(t) != u',') items.append(ResolveStrings(tokens.at(t)));
    } else if (const int v = NextNonBlankAfter(k, tokens); v >= 0 && tokens.at(v) != u')') {
      length = ResolveStrings(tokens.at(v));
      if (NextTokenText(v, tokens) == u',') {
        const int p = NextNonBlankAfter(NextNonBlankAfter(v, tokens), tokens);
        bool ok = false;
        const int value = p >= 0 ? tokens.at(p).toInt(&ok) : 0;
        if (ok)
          precision = value;
        else
          Log(MessageKind::Error, nullptr,
              Tr("Precision expected but no valid value found for data type \"%1\".").arg(typeName));
      }
    }
  }

  // An array's bounds after the type (VARCHAR(5)[3]): the model's types hold
  // none.
  if (dimensions.isEmpty() && !computedFirst) {
    int after = NextNonBlankAfter(e, tokens);
    if (after >= 0 && tokens.at(after) == u'(') {
      int depth = 0;
      for (qsizetype t = after; t < tokens.size(); ++t) {
        if (tokens.at(t) == u'(') {
          ++depth;
        } else if (tokens.at(t) == u')' && --depth == 0) {
          after = NextNonBlankAfter(static_cast<int>(t), tokens);
          break;
        }
      }
    }
    // Bounds in brackets were taken out of the script as a literal.
    if (after >= 0 && tokens.at(after).contains(kPlaceholderBegin)) {
      const QString text = ResolveStrings(tokens.at(after));
      if (IsArrayBounds(text)) dimensions = text;
    }
  }
  if (!dimensions.isEmpty()) {
    if (attribute)
      Log(MessageKind::Warning, attribute,
          Tr("Array dimensions of column \"%1\" not kept: %2").arg(attribute->GetFullName(), dimensions));
    else if (domain)
      Log(MessageKind::Warning, domain,
          Tr("Array dimensions of domain \"%1\" not kept: %2").arg(domain->GetName(), dimensions));
  }

  int seed = 0;
  int increment = 1;
  const bool autoNumber = ReadAutoNumber(tokens, e, seed, increment);
  if (autoNumber && attribute) m_identitiesRead = true;
  const bool zeroFill = FindToken(QStringLiteral("ZEROFILL"), e, tokens) >= 0;
  const bool isUnsigned = FindToken(QStringLiteral("UNSIGNED"), e, tokens) >= 0;

  QString characterSet;
  if (capabilities & KORTypeCapability::CharacterSet) {
    int set = FindTokenAtDepth0(QStringLiteral("CHARACTER"), e + 1, tokens);
    if (set >= 0 && SameWord(NextTokenText(set, tokens), QLatin1StringView("SET"))) set = NextNonBlankAfter(set, tokens);
    else set = FindTokenAtDepth0(QStringLiteral("CHARSET"), e + 1, tokens);
    if (set >= 0) characterSet = TokenName(NextTokenText(set, tokens));
  }

  // The column's collation; MySQL's BINARY after a text type is the binary
  // collation of the column's character set.
  QString collation;
  if (const int collate = FindTokenAtDepth0(QStringLiteral("COLLATE"), e + 1, tokens); collate >= 0)
    collation = TokenName(NextTokenText(collate, tokens));
  int binary = computedFirst ? -1 : FindTokenAtDepth0(QStringLiteral("BINARY"), e + 1, tokens);
  // CHARACTER SET binary names a character set.
  if (binary >= 0) {
    const int before = PrevNonBlank(binary - 1, tokens);
    if (before >= 0 && (SameWord(tokens.at(before), QLatin1StringView("SET")) ||
                        SameWord(tokens.at(before), QLatin1StringView("CHARSET"))))
      binary = -1;
  }
  if (binary >= 0 && collation.isEmpty()) {
    if (!characterSet.isEmpty())
      collation = characterSet + QStringLiteral("_bin");
    else if (!m_tableCharacterSet.isEmpty() && attribute)
      collation = m_tableCharacterSet + QStringLiteral("_bin");
    else
      Log(MessageKind::Warning, attribute ? static_cast<TKORNamedObject*>(attribute) : domain,
          Tr("BINARY of type \"%1\" not kept: it names the binary collation of a character set the script does not "
             "give; set the collation.")
              .arg(typeName));
  }
  if (!collation.isEmpty()) {
    const bool collations = m_dictionary && m_dictionary->DatabaseSettings().enablecolumncollate;
    if (!collations)
      Log(MessageKind::Warning, attribute ? static_cast<TKORNamedObject*>(attribute) : domain,
          Tr("Collation \"%1\" not kept: the target has no column collations.").arg(collation));
    else if (attribute)
      attribute->SetCollate(collation);
    else if (domain)
      domain->SetCollate(collation);
  }

  TKORDataType* dataType = nullptr;
  if (attribute) {
    if (const TKORDomain* linked =
            m_dictionary && !m_withoutDomains ? m_dictionary->FindDomain(typeName) : nullptr) {
      SettleUnsetType();
      attribute->SetDomainID(linked->ID());
      return true;
    }
    dataType = &attribute->GetDataType();
  } else if (domain) {
    dataType = &domain->DataType();
  }
  if (!dataType) return true;
  if (dataType == m_unsetType) {
    dataType->InitTypeAndSize(typeName, length, precision);
    m_unsetType = nullptr;
  } else {
    dataType->SetTypeAndSize(typeName, length, precision);
  }
  dataType->SetAutoNumber(autoNumber);
  dataType->SetZeroFill(zeroFill);
  dataType->SetUnsigned(isUnsigned);
  dataType->SetItems(items.join(u','));
  if (autoNumber) {
    dataType->SetSeed(seed);
    dataType->SetIncrement(increment);
  }
  if (!expression.isEmpty()) dataType->SetExpression(expression);
  if (!subType.isEmpty()) dataType->SetSubType(subType);
  if (!segmentSize.isEmpty()) dataType->SetSegmentSize(segmentSize);
  if (!characterSet.isEmpty()) dataType->SetCharacterSet(characterSet);
  if (types) SettleTargetType(*types, *dataType, attribute ? static_cast<TKORNamedObject*>(attribute) : domain);
  return true;
}

void TKORSQLParser::SettleTargetType(const TSLDatatypes& types, TKORDataType& dataType, TKORNamedObject* object) {
  const QString written = dataType.TakeNearestType(types);
  if (!written.isEmpty()) {
    Log(MessageKind::Warning, object,
        Tr("Data type \"%1\" not kept: the target has no such type; \"%2\" is used.")
            .arg(written, dataType.GetTypeText()));
    return;
  }
  // A type written without the length its target requires takes the length
  // SQL gives it (CHAR is CHAR(1)).
  const int index = types.IndexOfName(dataType.ListName());
  if (index >= 0) dataType.FillRequiredLength(types, index);
}

QString TKORSQLParser::InnerText(TSQLTokenRange tokens, int open) const {
  QString text;
  int depth = 0;
  for (qsizetype t = open + 1; t < tokens.size(); ++t) {
    const QString& token = tokens.at(t);
    if (token == u'(') {
      ++depth;
    } else if (token == u')' && depth-- == 0) {
      break;
    }
    text += token.isEmpty() ? QStringLiteral(" ") : ResolveStrings(token);
  }
  return text.trimmed();
}

const TKORSQLParser::TTypeWord& TKORSQLParser::TypeWord(const QString& token) {
  MakeTypeWords();
  if (m_typeWords.empty()) m_typeWords.resize(kTypeWordSlots);
  // As UnquoteName's names: the slot is picked by where the text is held, and
  // taken only when the texts are equal.
  const quintptr address = reinterpret_cast<quintptr>(token.constData());
  TTypeWord& slot = m_typeWords[((address >> 4) ^ (address >> 14)) & (kTypeWordSlots - 1)];
  if (!slot.made || slot.token.size() != token.size() ||
      (slot.token.constData() != token.constData() &&
       std::memcmp(slot.token.constData(), token.constData(), token.size() * sizeof(QChar)) != 0)) {
    slot.name = UnquoteName(ResolveStrings(UpperText(token)));
    slot.typePrefix = m_typeNamePrefixes.contains(UpperText(slot.name));
    slot.physicalPrefix = m_physicalNamePrefixes.contains(slot.name);
    slot.token = token;
    // A placeholder reads as the string table holds it now: such a word is
    // made again each time.
    slot.made = !token.contains(kPlaceholderBegin);
  }
  return slot;
}

// The words of a name up to each blank but the last: "A B C" gives "A" and
// "A B".
static void InsertWordPrefixes(const QString& name, QSet<QString>& prefixes) {
  for (qsizetype blank = name.indexOf(u' '); blank >= 0; blank = name.indexOf(u' ', blank + 1))
    prefixes.insert(name.left(blank));
}

void TKORSQLParser::MakeTypeWords() {
  if (m_typeWordsMade) return;
  m_typeWordsMade = true;
  const TSLDatatypes* types = m_dictionary ? &m_dictionary->DataTypes() : nullptr;
  if (!types) return;
  for (const QString& name : types->NamesAndSynonyms()) InsertWordPrefixes(FoldName(name), m_typeNamePrefixes);
  {
    for (int t = 0; t < types->Count(); ++t) {
      const TDefRec& record = types->GetDefinition(t);
      // The fixed words of the physical name: optional [...] parts and
      // placeholders with their parentheses left out.
      QString fixed;
      int depth = 0;
      for (const QChar c : record.PhysName) {
        if (c == u'[' || c == u'(') ++depth;
        else if (c == u']' || c == u')') --depth;
        else if (depth == 0) fixed += c;
      }
      fixed = UpperText(fixed.simplified());
      if (fixed.contains(u' ') && !fixed.contains(u'%') && !m_physicalNames.contains(fixed)) {
        m_physicalNames.insert(fixed, record.ListName);
        InsertWordPrefixes(fixed, m_physicalNamePrefixes);
      }
    }
  }
}

void TKORSQLParser::ParseDefault(int p, TKORAttribute* attribute, TSQLTokenRange tokens, TKORDomain* domain) {
  if (p < 0 || p >= tokens.size()) return;
  const int d = FindToken(QStringLiteral("DEFAULT"), p, tokens);
  if (d < 0) return;
  auto setValue = [&](const QString& value) {
    if (attribute)
      attribute->SetDefaultValue(value);
    else if (domain)
      domain->SetDefaultValue(value);
  };

  const int v = NextNonBlankAfter(d, tokens);
  const int nextval = FindToken(QStringLiteral("NEXTVAL"), d, tokens);
  if (nextval >= 0 && (nextval == v || (v >= 0 && UpperText(tokens.at(v)).startsWith(QLatin1StringView("NEXTVAL"))))) {
    const int s = NextNonBlankAfter(NextNonBlankAfter(nextval, tokens), tokens);
    if (s >= 0 && attribute) {
      QString sequence = ResolveStrings(tokens.at(s));
      const qsizetype cast = sequence.indexOf(QLatin1StringView("::"));
      if (cast >= 0) sequence.truncate(cast);
      attribute->SetImportSequenceName(StripSchemaName(UnquoteName(sequence)));
      m_sequenceNamesRead = true;
    }
    return;
  }
  if (v < 0) {
    setValue(QStringLiteral("''"));
    return;
  }

  // The expression: one word, a call with its arguments, or a parenthesised
  // expression whose outer parentheses go.
  QString expression;
  int last = v;
  if (tokens.at(v) == u'(' || NextTokenText(v, tokens) == u'(') {
    int depth = 0;
    bool opened = false;
    for (qsizetype t = v; t < tokens.size(); ++t) {
      const QString& token = tokens.at(t);
      if (token == u'(') {
        ++depth;
        opened = true;
      } else if (token == u')') {
        --depth;
      }
      if (depth == 0 && IsBlankToken(token)) continue;
      expression += token.isEmpty() ? QStringLiteral(" ") : ResolveStrings(token);
      last = static_cast<int>(t);
      if (opened && depth == 0) break;
      if (!opened && t > v && !IsBlankToken(token) && token != u'(') break;
    }
  } else {
    expression = ResolveStrings(tokens.at(v));
  }
  Q_UNUSED(last);
  expression = expression.trimmed();
  // Outer parentheses that enclose the whole expression, as SQL Server writes
  // every default: ((0)) is 0.
  for (;;) {
    if (expression.size() < 2 || expression.front() != u'(' || expression.back() != u')') break;
    int depth = 0;
    bool whole = true;
    for (qsizetype c = 0; c < expression.size() - 1; ++c) {
      if (expression.at(c) == u'(') ++depth;
      else if (expression.at(c) == u')') --depth;
      if (depth == 0) {
        whole = false;
        break;
      }
    }
    if (!whole) break;
    expression = expression.mid(1, expression.size() - 2).trimmed();
  }

  QString value;
  const QChar quote = u'\'';
  const bool literal = expression.size() >= 2 && expression.front() == quote && expression.back() == quote;
  if (expression.isEmpty())
    value = QStringLiteral("''");
  else if (SameWord(expression, QLatin1StringView("NULL")))
    value.clear();  // no default: the string 'NULL' would be another thing
  else if (literal)
    value = expression;
  else if (IsPlainNumber(expression) || NumberPattern().match(expression).hasMatch()) {
    // A number stays a number where generation would quote the column's
    // values: TIMESTAMP DEFAULT 0 is no DEFAULT '0'.
    const TKORDataType* dataType = attribute ? &attribute->GetDataType() : domain ? &domain->DataType() : nullptr;
    const auto group = dataType ? static_cast<TKORTypeGroup>(dataType->GetTypeGroup()) : TKORTypeGroup::Unknown;
    const bool quoted = group == TKORTypeGroup::String || group == TKORTypeGroup::DateAndTime ||
                        group == TKORTypeGroup::Set;
    value = quoted ? u'[' + expression + u']' : expression;
  }
  else
    value = u'[' + expression + u']';
  setValue(value);
}
