#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TKORDataType;

// Helpers on SQL text shared by the SQL script importer, the MySQL connection
// and the restructure engine: a tokenizer with searches over its token list,
// comment removal, literal placeholders, column-type parsing and the comment
// forms written into scripts.
//
// A token list holds words and delimiters. The delimiters are the blank, "(",
// ")", ",", ";" and the pair CR LF; each delimiter is a token of its own, a line
// break being the empty token. A token is blank when it is empty or " ". A lone
// CR, a lone LF and a tab are no delimiters: they stay inside words. Words are
// compared without regard to case; token positions are 0-based and -1 means
// "none".

// A run of tokens read where they stand, in a token list or a part of one:
// a statement's element or clause is looked at without copying its tokens.
// It refers to the list's tokens, so it lives no longer than the list and is
// passed as an argument, never kept.
class TSQLTokenRange {
public:
  TSQLTokenRange() = default;
  // Implicit: every reader of a token list reads a range as well.
  TSQLTokenRange(const QStringList& tokens) : m_data(tokens.constData()), m_size(tokens.size()) {}
  TSQLTokenRange(const std::vector<QString>& tokens)
      : m_data(tokens.data()), m_size(static_cast<qsizetype>(tokens.size())) {}
  TSQLTokenRange(const QString* data, qsizetype size) : m_data(data), m_size(size) {}

  qsizetype size() const { return m_size; }
  bool isEmpty() const { return m_size == 0; }
  const QString& at(qsizetype i) const {
    Q_ASSERT(i >= 0 && i < m_size);
    return m_data[i];
  }
  const QString& operator[](qsizetype i) const { return at(i); }
  const QString& last() const { return at(m_size - 1); }
  const QString* begin() const { return m_data; }
  const QString* end() const { return m_data + m_size; }
  const QString* cbegin() const { return begin(); }
  const QString* cend() const { return end(); }
  // The tokens [from, from + length).
  TSQLTokenRange Mid(qsizetype from, qsizetype length) const {
    Q_ASSERT(from >= 0 && length >= 0 && from + length <= m_size);
    return TSQLTokenRange(m_data + from, length);
  }
  QStringList ToList() const { return QStringList(begin(), end()); }

private:
  const QString* m_data = nullptr;
  qsizetype m_size = 0;
};

// The lines of a text as a string list reads them: CR LF, CR and LF each end a
// line, and a line break at the very end starts no further line.
QStringList TextLines(const QString& text);

// Appends the tokens of the text: each word, each delimiter, then one empty
// token; when the text does not end with a delimiter a further empty token
// closes its last word. Linear in the length of the text.
void TokenizeSQL(const QString& text, QStringList& tokens);
QStringList TokenizeSQL(const QString& text);
// Words met recently, so that a word a text repeats (keywords, types, column
// and table names) becomes one shared string instead of a copy each time.
// Direct-mapped on the word's hash, so its memory stays bounded however long
// the text.
class TSQLWordCache {
public:
  TSQLWordCache();
  // The word as a string, shared with the last word of the same text that
  // took its slot; a word that begins with a private-use character (a
  // placeholder) is not kept.
  QString Word(QStringView word);
  // The same for a word whose hash the reader made as it read it (FNV-1a
  // over its UTF-16 units, as Word makes it).
  QString Word(QStringView word, quint32 hash);

private:
  std::vector<QString> m_slots;
};

// The tokens of text[from, to) as TokenizeSQL makes them, without the closing
// empty tokens; a word that runs up to `to` ends there, so `to` must not cut a
// word or a CR LF pair. True when the range ends with a word. With `words`,
// the words come from that cache.
bool AppendSQLTokens(const QString& text, qsizetype from, qsizetype to, QStringList& tokens,
                     TSQLWordCache* words = nullptr);
bool AppendSQLTokens(const QString& text, qsizetype from, qsizetype to, std::vector<QString>& tokens,
                     TSQLWordCache* words = nullptr);

// True when the words are the same without regard to case. Texts of
// different lengths never are (case is folded character by character), nor
// two whose ASCII first characters differ in more than case: those tests,
// inline, spare most comparisons of a token search.
template <class Text>
inline bool SameSQLWord(const QString& a, const Text& b) {
  if (a.size() != b.size()) return false;
  if (a.isEmpty()) return true;
  const char16_t x = a.front().unicode();
  const char16_t y = QChar(b.front()).unicode();
  if (x < 0x80 && y < 0x80 && (x | 0x20) != (y | 0x20)) return false;
  // Keywords and names are ASCII: their letters are folded here, and only a
  // text with other characters takes the general case folding.
  const QChar* left = a.constData();
  for (qsizetype i = 0; i < a.size(); ++i) {
    const char16_t p = left[i].unicode();
    const char16_t q = QChar(b.at(i)).unicode();
    if (p == q) continue;
    if (p >= 0x80 || q >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
    const char16_t lowerP = p >= u'A' && p <= u'Z' ? p + 0x20 : p;
    const char16_t lowerQ = q >= u'A' && q <= u'Z' ? q + 0x20 : q;
    if (lowerP != lowerQ) return false;
  }
  return true;
}

// True for the empty token (a line break) and " ".
inline bool IsBlankToken(const QString& token) {
  return token.isEmpty() || (token.size() == 1 && token.front() == u' ');
}

// Position of the first token at or after `start` equal to the word; -1 when
// none. A negative start counts as 0.
int FindToken(const QString& word, int start, TSQLTokenRange tokens);
// Position of the first non-blank token at or after the position; -1 when none.
int NextNonBlank(int position, TSQLTokenRange tokens);
// NextNonBlank(position + 1).
int NextNonBlankAfter(int position, TSQLTokenRange tokens);
// The first non-blank token after the first token at or after `start` equal to
// the word; -1 when either is missing.
int FindTokenNext(const QString& word, int start, TSQLTokenRange tokens);
// The text of NextNonBlankAfter(position); empty when none.
QString NextTokenText(int position, TSQLTokenRange tokens);
// True when the first non-blank token equals the word.
bool FirstWordIs(const QString& word, TSQLTokenRange tokens);
// Appends the tokens from `start` on to `out` until a token equal to the word
// while as many ")" as "(" have been passed, and returns that token's position
// (the token is not appended). When there is none, `out` is emptied and -1
// returned. This cuts a statement at its terminator, not at one inside
// parentheses.
int CollectUntil(const QString& word, int start, const QStringList& tokens, QStringList& out);

// Every section from the start tag through the next end tag (searched from the
// start tag's own position, so "/*/" is a whole comment) removed; an unclosed
// start tag leaves the rest as it is. Tags are found exactly.
QString RemoveTaggedSections(const QString& startTag, const QString& endTag, const QString& text);

// Comment forms that depend on the script's dialect, beyond the common ones.
using TSQLCommentStyles = quint8;
namespace SQLCommentStyle {
// "#" after a blank or tab starts a comment as well as at the start of a line
// (the MySQL family).
constexpr TSQLCommentStyles HashAfterBlank = 1;
// "{" ... "}" are comments (Pascal-like dialects).
constexpr TSQLCommentStyles Braces = 2;
}  // namespace SQLCommentStyle

// The text without comments: "/*" ... "*/" sections; lines that begin with
// "--", "#", "//" or "REM " (any case); the rest of a line from "-- " on; and
// the dialect's forms of `styles`. Lines are rejoined with CR LF after each.
// Words that merely contain REM, "#" or "//" stay whole. String literals are not
// protected: a caller that must keep them takes them out first
// (ExtractLiterals).
QString RemoveComments(const QString& text, TSQLCommentStyles styles = 0);

// Takes the quoted sections (quote character q; a doubled q stays inside) and
// then the "[...]" sections out of the text into `literals` and puts
// "%s<index>%" in their place. A quote without a partner stays in the text.
QString ExtractLiterals(const QString& text, QChar q, QStringList& literals);
// Puts the literals back for their "%s<n>%" placeholders ("%S" as well); a
// placeholder whose number is no index of the list is removed. An entry's own
// placeholders are resolved once, and only those of entries taken out before
// it, so no text can make the result grow without bound or loop.
QString ResolveLiteralPlaceholders(const QString& text, const QStringList& literals);

// The text without enclosing double quotes, single quotes or brackets (inner
// brackets dropped too), and without the sequences "." and '.' between quoted
// parts.
QString UnquoteTypeName(const QString& text);

// Autonumber in the tokens from `from` on: AUTO_INCREMENT (seed 0, increment
// 1) or IDENTITY with an optional (seed, increment), each value that is not an
// integer keeping its default. False, with seed 0 and increment 1, when none.
bool ReadAutoNumber(TSQLTokenRange tokens, int from, int& seed, int& increment);

// Reads a column type such as varchar(20), decimal(10,2), enum('a','b') or
// int(11) unsigned zerofill auto_increment into the data type: type name
// (upper-cased), length as written, precision, items, auto-number with seed
// and increment (AUTO_INCREMENT or IDENTITY(seed, increment)), zero-fill and
// unsigned. An empty text leaves the data type unchanged.
void ParseColumnType(const QString& typeText, TKORDataType& dataType);

// The text made safe to stand between the comment marks on one line: every
// line break (CR, LF) a blank, and every comment mark broken by a blank after
// its first character ("*/" becomes "* /"), so that no text from a model, file
// or server can end the comment early or open a nested one. With an empty end
// mark the comment runs to the end of the line and only the breaks matter:
// the marks stay as they are.
QString CommentText(const QString& text, const QString& commentBegin, const QString& commentEnd);
// A framed comment block for scripts: CR LF, a rule, each line of the text
// padded to 70 characters, a rule; each line between the comment marks, made
// safe by CommentText. Empty for an empty text; no line break after the
// closing rule.
QString CommentBlock(const QString& text, const QString& commentBegin, const QString& commentEnd);
// CR LF, then the text, made safe by CommentText, between the comment marks on
// one line.
QString CommentLine(const QString& text, const QString& commentBegin, const QString& commentEnd);
