#include "zSqlText.h"

#include "zDataType.h"
#include "zStrings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool SameWord(const QString& a, const QString& b) { return SameSQLWord(a, b); }

// "%s<n>%" in a text: where it begins, where it ends (exclusive) and its number
// text. The number runs to the next "%"; without one, to the end of the text,
// whose last character then counts as the closing "%".
struct TPlaceholder {
  qsizetype begin = -1;
  qsizetype end = -1;
  QStringView number;
};

TPlaceholder FindPlaceholder(const QString& text, qsizetype from) {
  TPlaceholder found;
  for (qsizetype i = text.indexOf(u'%', from); i >= 0 && i + 1 < text.size(); i = text.indexOf(u'%', i + 1)) {
    const QChar s = text.at(i + 1);
    if (s != u's' && s != u'S') continue;
    found.begin = i;
    const qsizetype close = text.indexOf(u'%', i + 2);
    if (close >= 0) {
      found.number = QStringView(text).mid(i + 2, close - i - 2);
      found.end = close + 1;
    } else {
      found.number = QStringView(text).mid(i + 2, qMax<qsizetype>(0, text.size() - i - 3));
      found.end = text.size();
    }
    return found;
  }
  return found;
}

// Replaces the placeholders of `text` in one pass: each number below `limit`
// that indexes `values` gives values[n] (inserted as it is); any other valid
// index at or above the limit stays as written; a number that is no index is
// removed.
template <class ValueOf>
QString ReplacePlaceholders(const QString& text, qsizetype count, qsizetype limit, ValueOf valueOf) {
  QString result;
  qsizetype pos = 0;
  for (TPlaceholder p = FindPlaceholder(text, 0); p.begin >= 0; p = FindPlaceholder(text, pos)) {
    result += QStringView(text).mid(pos, p.begin - pos);
    bool ok = false;
    const int n = p.number.toInt(&ok);
    if (ok && n >= 0 && n < count) {
      if (n < limit)
        result += valueOf(n);
      else
        result += QStringView(text).mid(p.begin, p.end - p.begin);
    }
    pos = p.end;
  }
  if (pos == 0) return text;
  result += QStringView(text).mid(pos);
  return result;
}

}  // namespace

QStringList TextLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n') continue;
    lines.append(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.append(text.mid(start));
  return lines;
}

// ---- Tokens -------------------------------------------------------------------------------

namespace {

// A power of two: the slot is the hash masked.
constexpr qsizetype kWordSlots = 4096;
// Longer words are seldom repeated and not kept.
constexpr qsizetype kLongestCachedWord = 64;

}  // namespace

TSQLWordCache::TSQLWordCache() : m_slots(kWordSlots) {}

namespace {

// FNV-1a over the UTF-16 units: a short word hashes in a few steps, where the
// general string hash sets up for texts of any length. The tokenizer hashes a
// word as it reads it.
constexpr quint32 kWordHashBasis = 2166136261u;
inline quint32 WordHashStep(quint32 hash, char16_t c) { return (hash ^ c) * 16777619u; }

}  // namespace

QString TSQLWordCache::Word(QStringView word) {
  quint32 hash = kWordHashBasis;
  for (const QChar c : word) hash = WordHashStep(hash, c.unicode());
  return Word(word, hash);
}

QString TSQLWordCache::Word(QStringView word, quint32 hash) {
  // A word that begins with a private-use character is a placeholder, which
  // stands once in its text: kept, it would only push out a word that repeats.
  if (word.size() > kLongestCachedWord || (!word.isEmpty() && word.front().unicode() >= 0xE000 && word.front().unicode() <= 0xF8FF))
    return word.toString();
  QString& slot = m_slots[(hash ^ (hash >> 16)) & (kWordSlots - 1)];
  // Compared in place: most words find themselves.
  if (slot.size() != word.size() || std::memcmp(slot.constData(), word.data(), word.size() * sizeof(QChar)) != 0)
    slot = word.toString();
  return slot;
}

namespace {

// The characters that may end a word: the blank, "(", ")", ",", ";" and CR
// (when LF follows).
constexpr auto kMayEndWord = [] {
  std::array<bool, 128> table{};
  for (const char c : {' ', '(', ')', ',', ';', '\r'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

template <class Tokens>
bool AppendTokens(const QString& text, qsizetype from, qsizetype to, Tokens& tokens, TSQLWordCache* words) {
  // One shared text per delimiter: a token list of a large script holds
  // millions of them.
  static const QString blank = QStringLiteral(" ");
  static const QString open = QStringLiteral("(");
  static const QString close = QStringLiteral(")");
  static const QString comma = QStringLiteral(",");
  static const QString semicolon = QStringLiteral(";");
  static const QString lineBreak;

  const qsizetype n = text.size();
  const QChar* data = text.constData();
  qsizetype i = from;
  while (i < to) {
    // A word runs up to the next delimiter, hashed as it is read.
    const qsizetype start = i;
    quint32 hash = kWordHashBasis;
    char16_t c = 0;
    for (; i < to; ++i) {
      c = data[i].unicode();
      if (c < 128 && kMayEndWord[c]) {
        // A CR ends the word only before LF.
        if (c != u'\r' || (i + 1 < n && data[i + 1] == u'\n')) break;
      }
      hash = WordHashStep(hash, c);
    }
    if (i > start) {
      const QStringView word(data + start, i - start);
      tokens.push_back(words ? words->Word(word, hash) : word.toString());
      if (i >= to) return true;
    }
    switch (c) {
      case u' ':
        tokens.push_back(blank);
        break;
      case u'(':
        tokens.push_back(open);
        break;
      case u')':
        tokens.push_back(close);
        break;
      case u',':
        tokens.push_back(comma);
        break;
      case u';':
        tokens.push_back(semicolon);
        break;
      default:  // CR LF
        tokens.push_back(lineBreak);
        ++i;
        break;
    }
    ++i;
  }
  return false;
}

}  // namespace

bool AppendSQLTokens(const QString& text, qsizetype from, qsizetype to, QStringList& tokens, TSQLWordCache* words) {
  return AppendTokens(text, from, to, tokens, words);
}

bool AppendSQLTokens(const QString& text, qsizetype from, qsizetype to, std::vector<QString>& tokens,
                     TSQLWordCache* words) {
  return AppendTokens(text, from, to, tokens, words);
}

void TokenizeSQL(const QString& text, QStringList& tokens) {
  static const QString lineBreak;
  if (AppendSQLTokens(text, 0, text.size(), tokens)) tokens.append(lineBreak);
  tokens.append(lineBreak);
}

QStringList TokenizeSQL(const QString& text) {
  QStringList tokens;
  TokenizeSQL(text, tokens);
  return tokens;
}

int FindToken(const QString& word, int start, TSQLTokenRange tokens) {
  for (qsizetype i = qMax(start, 0); i < tokens.size(); ++i)
    if (SameWord(tokens.at(i), word)) return static_cast<int>(i);
  return -1;
}

int NextNonBlank(int position, TSQLTokenRange tokens) {
  for (qsizetype i = qMax(position, 0); i < tokens.size(); ++i)
    if (!IsBlankToken(tokens.at(i))) return static_cast<int>(i);
  return -1;
}

int NextNonBlankAfter(int position, TSQLTokenRange tokens) { return NextNonBlank(position + 1, tokens); }

int FindTokenNext(const QString& word, int start, TSQLTokenRange tokens) {
  const int found = FindToken(word, start, tokens);
  return found < 0 ? -1 : NextNonBlankAfter(found, tokens);
}

QString NextTokenText(int position, TSQLTokenRange tokens) {
  const int next = NextNonBlankAfter(position, tokens);
  return next < 0 ? QString() : tokens.at(next);
}

bool FirstWordIs(const QString& word, TSQLTokenRange tokens) {
  const int first = NextNonBlank(0, tokens);
  return first >= 0 && SameWord(tokens.at(first), word);
}

int CollectUntil(const QString& word, int start, const QStringList& tokens, QStringList& out) {
  int depth = 0;
  for (qsizetype i = qMax(start, 0); i < tokens.size(); ++i) {
    const QString& token = tokens.at(i);
    if (depth == 0 && SameWord(token, word)) return static_cast<int>(i);
    out.append(token);
    if (token == u'(')
      ++depth;
    else if (token == u')')
      --depth;
  }
  out.clear();
  return -1;
}

// ---- Comments -----------------------------------------------------------------------------

QString RemoveTaggedSections(const QString& startTag, const QString& endTag, const QString& text) {
  if (startTag.isEmpty() || endTag.isEmpty()) return text;
  // The text is copied once. Removing a section can join the text before it
  // and after it into a new start tag ("a//*x*/*b*/"), which is then a section
  // of its own, as if the search began again at the start.
  QString out;
  qsizetype pos = 0;
  bool removed = false;
  for (;;) {
    qsizetype start = -1;  // in `out` when inJunction, else in `text`
    bool inJunction = false;
    if (removed) {
      const qsizetype keep = qMin<qsizetype>(startTag.size() - 1, out.size());
      const QString joined = out.right(keep) + QStringView(text).mid(pos, startTag.size());
      const qsizetype at = joined.indexOf(startTag);
      if (at >= 0 && at < keep) {
        start = out.size() - keep + at;
        inJunction = true;
      }
    }
    if (!inJunction) start = text.indexOf(startTag, pos);
    if (start < 0) break;

    qsizetype end = -1;  // position in `text` just after the end tag
    if (inJunction) {
      // The end tag may begin inside the part of the start tag left in `out`.
      const qsizetype inOut = out.size() - start;
      const QString joined = out.mid(start) + QStringView(text).mid(pos, endTag.size());
      const qsizetype at = joined.indexOf(endTag);
      if (at >= 0 && at < inOut) {
        end = pos + at + endTag.size() - inOut;
      } else {
        const qsizetype later = text.indexOf(endTag, pos);
        if (later >= 0) end = later + endTag.size();
      }
    } else {
      const qsizetype later = text.indexOf(endTag, start);
      if (later >= 0) end = later + endTag.size();
    }
    if (end < 0) break;
    if (inJunction) {
      out.truncate(start);
    } else {
      if (out.isEmpty()) out.reserve(text.size());
      out += QStringView(text).mid(pos, start - pos);
    }
    pos = end;
    removed = true;
  }
  if (!removed) return text;
  out += QStringView(text).mid(pos);
  return out;
}

QString RemoveComments(const QString& text, TSQLCommentStyles styles) {
  const QStringList lines = TextLines(RemoveTaggedSections(QStringLiteral("/*"), QStringLiteral("*/"), text));
  QString result;
  result.reserve(text.size() + 2 * lines.size());
  for (const QString& line : lines) {
    // Comment words count at the start of a line only: anywhere else they are
    // part of names and code (LOREM, #temp, a URL).
    if (line.startsWith(QLatin1StringView("--")) || line.startsWith(u'#') || line.startsWith(QLatin1StringView("//")) ||
        line.left(4).compare(QLatin1StringView("REM "), Qt::CaseInsensitive) == 0)
      continue;
    qsizetype cut = line.indexOf(QLatin1StringView("-- "));
    if (styles & SQLCommentStyle::HashAfterBlank) {
      for (qsizetype i = line.indexOf(u'#', 1); i > 0 && (cut < 0 || i < cut); i = line.indexOf(u'#', i + 1)) {
        const QChar before = line.at(i - 1);
        if (before == u' ' || before == u'\t') {
          cut = i;
          break;
        }
      }
    }
    result += cut < 0 ? QStringView(line) : QStringView(line).left(cut);
    result += kCrLf;
  }
  if (!(styles & SQLCommentStyle::Braces)) return result;

  // A brace section ends at the first "}" after it; a "}" before the first "{"
  // ends the removal.
  QString out;
  qsizetype pos = 0;
  for (;;) {
    const qsizetype open = result.indexOf(u'{', pos);
    const qsizetype close = result.indexOf(u'}', pos);
    if (open < 0 || close < 0 || close < open) break;
    out += QStringView(result).mid(pos, open - pos);
    pos = close + 1;
  }
  if (pos == 0) return result;
  out += QStringView(result).mid(pos);
  return out;
}

// ---- Literals -----------------------------------------------------------------------------

QString ExtractLiterals(const QString& text, QChar q, QStringList& literals) {
  auto placeholder = [&literals](QStringView section) -> QString {
    literals.append(section.toString());
    return QStringLiteral("%s") % QString::number(literals.size() - 1) % u'%';
  };

  QString quoted;
  qsizetype pos = 0;
  for (;;) {
    const qsizetype open = text.indexOf(q, pos);
    if (open < 0) break;
    qsizetype close = -1;
    for (qsizetype j = open + 1; j < text.size(); ++j) {
      if (text.at(j) != q) continue;
      if (j + 1 < text.size() && text.at(j + 1) == q) {
        ++j;  // a doubled quote stays inside the section
        continue;
      }
      close = j;
      break;
    }
    if (close < 0) break;
    quoted += QStringView(text).mid(pos, open - pos);
    quoted += placeholder(QStringView(text).mid(open, close - open + 1));
    pos = close + 1;
  }
  quoted += QStringView(text).mid(pos);

  QString result;
  pos = 0;
  for (;;) {
    const qsizetype open = quoted.indexOf(u'[', pos);
    if (open < 0) break;
    const qsizetype close = quoted.indexOf(u']', open + 1);
    if (close < 0) break;
    result += QStringView(quoted).mid(pos, open - pos);
    result += placeholder(QStringView(quoted).mid(open, close - open + 1));
    pos = close + 1;
  }
  result += QStringView(quoted).mid(pos);
  return result;
}

QString ResolveLiteralPlaceholders(const QString& text, const QStringList& literals) {
  // A bracketed entry holds the placeholders of quoted entries taken out before
  // it; those are put back once. Nothing inserted is searched again, so a
  // literal that reads "%s0%" cannot expand itself.
  const qsizetype count = literals.size();
  std::vector<std::optional<QString>> resolved(static_cast<size_t>(count));
  auto entry = [&](int n) -> const QString& {
    std::optional<QString>& slot = resolved[static_cast<size_t>(n)];
    if (!slot)
      slot = ReplacePlaceholders(literals.at(n), count, n,
                                 [&literals](int k) -> const QString& { return literals.at(k); });
    return *slot;
  };
  return ReplacePlaceholders(text, count, count, entry);
}

QString UnquoteTypeName(const QString& text) {
  QString result = text;
  auto enclosedIn = [&result](QChar first, QChar last) {
    return result.size() >= 2 && result.front() == first && result.back() == last;
  };
  if (enclosedIn(u'"', u'"')) result = result.mid(1, result.size() - 2);
  if (enclosedIn(u'\'', u'\'')) result = result.mid(1, result.size() - 2);
  if (enclosedIn(u'[', u']')) {
    result = result.mid(1, result.size() - 2);
    result.remove(u'[');
    result.remove(u']');
  }
  result.remove(QStringLiteral("\".\""));
  result.remove(QStringLiteral("'.'"));
  return result;
}

// ---- Column types -------------------------------------------------------------------------

bool ReadAutoNumber(TSQLTokenRange tokens, int from, int& seed, int& increment) {
  seed = 0;
  increment = 1;
  if (FindToken(QStringLiteral("AUTO_INCREMENT"), from, tokens) >= 0) return true;
  const int identity = FindToken(QStringLiteral("IDENTITY"), from, tokens);
  if (identity < 0) return false;
  if (NextTokenText(identity, tokens) == u'(' &&
      SameSQLWord(NextTokenText(NextNonBlankAfter(identity, tokens), tokens), QLatin1StringView("START"))) {
    // The standard's options: (START WITH n INCREMENT [BY] n).
    const int open = NextNonBlankAfter(identity, tokens);
    bool ok = false;
    const int start = FindToken(QStringLiteral("WITH"), open, tokens);
    if (start >= 0) {
      const int value = NextTokenText(start, tokens).toInt(&ok);
      if (ok) seed = value;
    }
    int step = FindToken(QStringLiteral("INCREMENT"), open, tokens);
    if (step >= 0 && SameSQLWord(NextTokenText(step, tokens), QLatin1StringView("BY"))) step = NextNonBlankAfter(step, tokens);
    if (step >= 0) {
      const int value = NextTokenText(step, tokens).toInt(&ok);
      if (ok) increment = value;
    }
  } else if (NextTokenText(identity, tokens) == u'(') {
    const int seedAt = NextNonBlankAfter(NextNonBlankAfter(identity, tokens), tokens);
    bool ok = false;
    if (seedAt >= 0) {
      const int value = tokens.at(seedAt).toInt(&ok);
      if (ok) seed = value;
      if (NextTokenText(seedAt, tokens) == u',') {
        const int incrementAt = NextNonBlankAfter(NextNonBlankAfter(seedAt, tokens), tokens);
        const int step = incrementAt >= 0 ? tokens.at(incrementAt).toInt(&ok) : 0;
        if (incrementAt >= 0 && ok) increment = step;
      }
    }
  }
  return true;
}

void ParseColumnType(const QString& typeText, TKORDataType& dataType) {
  QStringList literals;
  QStringList tokens = TokenizeSQL(ExtractLiterals(typeText.trimmed(), u'\'', literals));
  for (QString& token : tokens) token = ResolveLiteralPlaceholders(token, literals);
  const int first = NextNonBlank(0, tokens);
  if (first < 0) return;

  const QString name = UnquoteTypeName(UpperText(tokens.at(first)));
  QString length = QStringLiteral("0");
  int precision = 0;
  QStringList items;
  const int open = NextNonBlankAfter(first, tokens);
  if (open >= 0 && tokens.at(open) == u'(') {
    if (name == u"ENUM" || name == u"SET") {
      for (int i = NextNonBlankAfter(open, tokens); i >= 0 && tokens.at(i) != u')'; i = NextNonBlankAfter(i, tokens))
        if (tokens.at(i) != u',') items.append(tokens.at(i));
    } else if (const int value = NextNonBlankAfter(open, tokens); value >= 0) {
      length = tokens.at(value);
      if (NextTokenText(value, tokens) == u',') {
        const int scale = NextNonBlankAfter(NextNonBlankAfter(value, tokens), tokens);
        if (scale >= 0) precision = tokens.at(scale).toInt();
      }
    }
  }

  int seed = 0;
  int increment = 1;
  const bool autoNumber = ReadAutoNumber(tokens, 0, seed, increment);

  dataType.SetTypeName(name);
  dataType.SetLength(length);
  dataType.SetPrecision(precision);
  dataType.SetAutoNumber(autoNumber);
  dataType.SetZeroFill(FindToken(QStringLiteral("ZEROFILL"), 0, tokens) >= 0);
  dataType.SetUnsigned(FindToken(QStringLiteral("UNSIGNED"), 0, tokens) >= 0);
  dataType.SetItems(items.join(u','));
  if (autoNumber) {
    dataType.SetSeed(seed);
    dataType.SetIncrement(increment);
  }
}

// ---- Script comments ----------------------------------------------------------------------

namespace {

// Breaks every occurrence of the mark by a blank after its first character. A
// blank is neither part of a mark nor of the text around it, so the breaks
// make no new mark.
void BreakMark(QString& text, QStringView mark) {
  const QStringView trimmed = mark.trimmed();
  if (trimmed.isEmpty()) return;
  if (trimmed.size() == 1) {
    text.replace(trimmed.front(), u' ');
    return;
  }
  for (qsizetype at = text.indexOf(trimmed); at >= 0; at = text.indexOf(trimmed, at + 2)) text.insert(at + 1, u' ');
}

}  // namespace

QString CommentText(const QString& text, const QString& commentBegin, const QString& commentEnd) {
  QString result = text;
  for (QChar& c : result)
    if (c == u'\r' || c == u'\n') c = u' ';
  // Inside a line comment a mark is plain text. A block comment ends at its
  // end mark, and on servers that nest comments a begin mark would swallow the
  // statements after it.
  if (commentEnd.trimmed().isEmpty()) return result;
  BreakMark(result, commentBegin);
  BreakMark(result, commentEnd);
  return result;
}

QString CommentBlock(const QString& text, const QString& commentBegin, const QString& commentEnd) {
  if (text.isEmpty()) return {};
  constexpr qsizetype kWidth = 70;
  const QString rule = commentBegin % u' ' % QString(kWidth, u'-') % u' ' % commentEnd;
  QString block = kCrLf % rule % kCrLf;
  for (const QString& line : TextLines(text))
    block += commentBegin % u' ' % PadRight(CommentText(line, commentBegin, commentEnd), u' ', kWidth) % u' ' %
             commentEnd % kCrLf;
  block += rule;
  return block;
}

QString CommentLine(const QString& text, const QString& commentBegin, const QString& commentEnd) {
  return kCrLf % commentBegin % u' ' % CommentText(text, commentBegin, commentEnd) % u' ' % commentEnd;
}
