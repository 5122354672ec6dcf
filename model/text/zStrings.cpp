#include "zStrings.h"

#include "zEncoding.h"
#include "zExceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>

namespace {

constexpr qsizetype kFileBlockSize = 2048;

// An optional minus, then digits only.
bool IsIntegerView(QStringView text) {
  if (text.isEmpty()) return false;
  const qsizetype first = text[0] == u'-' ? 1 : 0;
  for (qsizetype i = first; i < text.size(); ++i)
    if (text[i] < u'0' || text[i] > u'9') return false;
  return true;
}

// Strict 32-bit parse of an optional "-" and at least one digit.
bool TryParseInt32(QStringView text, int& value) {
  if (TryParseShortDecimal(text, value)) return true;
  if (!IsIntegerView(text)) return false;
  bool ok = false;
  const int parsed = text.toInt(&ok, 10);
  if (!ok) return false;
  value = parsed;
  return true;
}

}  // namespace

bool TryParseShortDecimal(QStringView text, int& value) {
  const qsizetype first = !text.isEmpty() && text[0] == u'-' ? 1 : 0;
  const qsizetype digits = text.size() - first;
  // Nine digits never overflow 32 bits.
  if (digits < 1 || digits > 9) return false;
  int magnitude = 0;
  for (qsizetype i = first; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return false;
    magnitude = magnitude * 10 + (c - u'0');
  }
  value = first ? -magnitude : magnitude;
  return true;
}

namespace {

qsizetype IndexOfFolded(QStringView foldedText, QStringView foldedPattern, qsizetype from) {
  return foldedText.indexOf(foldedPattern, from, Qt::CaseSensitive);
}

// UpperText of a short pattern without a heap block: templates are filled
// thousands of times with the same few dozen placeholders.
class TFoldedPattern {
public:
  explicit TFoldedPattern(QStringView pattern) : m_chars(pattern.size()) {
    for (qsizetype i = 0; i < pattern.size(); ++i) m_chars[i] = UpperChar(pattern[i]).unicode();
  }
  QStringView View() const { return QStringView(m_chars.constData(), m_chars.size()); }

private:
  QVarLengthArray<char16_t, 48> m_chars;
};

}  // namespace

// ---- Case ----------------------------------------------------------------------

QChar UpperChar(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : c;
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return QChar(char16_t(u - 32));
  switch (u) {
    case 0xFF: return QChar(char16_t(0x178));
    case 0x161: return QChar(char16_t(0x160));
    case 0x153: return QChar(char16_t(0x152));
    case 0x17E: return QChar(char16_t(0x17D));
    default: return c;
  }
}

QChar LowerChar(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return (u >= 'A' && u <= 'Z') ? QChar(char16_t(u + 32)) : c;
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return QChar(char16_t(u + 32));
  switch (u) {
    case 0x178: return QChar(char16_t(0xFF));
    case 0x160: return QChar(char16_t(0x161));
    case 0x152: return QChar(char16_t(0x153));
    case 0x17D: return QChar(char16_t(0x17E));
    default: return c;
  }
}

namespace {

// Names are folded on every index, lookup and case change, and many are in
// that case already: the text is shared until a character changes, not copied.
template <class Fold>
QString FoldText(const QString& text, Fold fold) {
  const qsizetype size = text.size();
  qsizetype i = 0;
  while (i < size && fold(text[i]) == text[i]) ++i;
  if (i == size) return text;
  QString result = text;
  QChar* data = result.data();
  for (; i < size; ++i) data[i] = fold(data[i]);
  return result;
}

}  // namespace

QString UpperText(const QString& text) {
  return FoldText(text, [](QChar c) { return UpperChar(c); });
}

QString LowerText(const QString& text) {
  return FoldText(text, [](QChar c) { return LowerChar(c); });
}

QString FoldName(const QString& name) { return UpperText(name); }

bool SameText(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

size_t FoldedNameHash(QStringView name, size_t seed) {
  // FNV-1a over the folded characters: names are short.
  size_t hash = seed ^ 14695981039346656037ull;
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    const char16_t folded = u < 0x80 ? (u >= u'a' && u <= u'z' ? char16_t(u - 32) : u) : UpperChar(c).unicode();
    hash = (hash ^ folded) * 1099511628211ull;
  }
  // The product carries changes upwards only: the high half is folded into
  // the low bits a hash table takes.
  return hash ^ (hash >> 32);
}

QString SharedText(QStringView text) {
  // Longer texts are rarely alike; a hit costs the hash and one comparison.
  constexpr qsizetype kLongestShared = 48;
  constexpr std::size_t kSlots = 1024;
  if (text.isEmpty()) return QString();
  if (text.size() > kLongestShared) return text.toString();
  thread_local std::array<QString, kSlots> recent;
  QString& slot = recent[qHash(text) & (kSlots - 1)];
  if (slot != text) slot = text.toString();
  return slot;
}

const QStringList& CaseModeNames() {
  static const QStringList names = {
      QStringLiteral("Mixed case"), QStringLiteral("Upper case"), QStringLiteral("Lower case"),
      QStringLiteral("First char upper case"), QStringLiteral("First char after \"_\" upper case")};
  return names;
}

QString ConvertCase(TCaseMode mode, const QString& text) {
  switch (mode) {
    case TCaseMode::Mixed: return text;
    case TCaseMode::Upper: return UpperText(text);
    case TCaseMode::Lower: return LowerText(text);
    case TCaseMode::FirstCharUpper: return UpperFirstChar(LowerText(text));
    case TCaseMode::FirstCharAfterUnderscoreUpper: {
      QString result = UpperFirstChar(LowerText(text));
      for (qsizetype i = 1; i < result.size(); ++i)
        if (result[i - 1] == u'_') result[i] = UpperChar(result[i]);
      return result;
    }
  }
  return text;
}

TCaseMode CaseModeFromName(const QString& name) {
  const qsizetype index = CaseModeNames().indexOf(name);
  return index < 0 ? TCaseMode::Mixed : static_cast<TCaseMode>(index);
}

// ---- Textual forms -------------------------------------------------------------

QString BoolToOneZero(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

bool OneZeroToBool(const QString& text) { return OneZeroToBool(QStringView(text)); }

bool OneZeroToBool(QStringView text) { return text == u"1"; }

QString BoolToYesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

bool YesNoToBool(const QString& text) { return SameText(text, QStringLiteral("Yes")); }

bool IsIntegerText(const QString& text) { return IsIntegerView(text); }

int StrToIntSafe(const QString& text) { return StrToIntSafe(QStringView(text)); }

int StrToIntSafe(QStringView text) {
  int value = 0;
  return TryParseInt32(text, value) ? value : 0;
}

bool IsDigitsOnly(const QString& text) {
  if (text.isEmpty()) return false;
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

namespace {

// Year, month and day of "yyyy-mm-dd"; 1980-01-01 unless they form a valid date.
QDate DatePart(const QString& text) {
  const QStringList parts = SplitByChar(text, u'-');
  int year = 0, month = 0, day = 0;
  if (parts.size() >= 3 && TryParseInt32(parts[0], year) && TryParseInt32(parts[1], month) &&
      TryParseInt32(parts[2], day) && QDate::isValid(year, month, day))
    return QDate(year, month, day);
  return QDate(1980, 1, 1);
}

// Hour and minute of "hh:mm"; 00:00 unless they form a valid time.
QTime TimePart(const QString& text) {
  const QStringList parts = SplitByChar(text, u':');
  int hour = 0, minute = 0;
  if (parts.size() >= 2 && TryParseInt32(parts[0], hour) && TryParseInt32(parts[1], minute) &&
      QTime::isValid(hour, minute, 0))
    return QTime(hour, minute);
  return QTime(0, 0);
}

}  // namespace

QDateTime TextToDateTime(const QString& text) {
  const QStringList parts = SplitByChar(text, u' ');
  if (parts.size() == 2) return QDateTime(DatePart(parts[0]), TimePart(parts[1]));
  // A date without a time is that day, not "now": converted older files store
  // their version dates that way.
  if (parts.size() == 1 && SplitByChar(parts[0], u'-').size() >= 3)
    return QDateTime(DatePart(parts[0]), QTime(0, 0));
  return QDateTime::currentDateTime();
}

// ---- Text operations -------------------------------------------------------------

bool TextStartsWith(const QString& text, const QString& prefix) {
  return prefix.size() <= text.size() && SameText(text.left(prefix.size()), prefix);
}

bool TextEndsWith(const QString& text, const QString& suffix) {
  return suffix.size() <= text.size() && SameText(text.right(suffix.size()), suffix);
}

QString AddTrailingBackslash(const QString& text) {
  if (text.isEmpty() || text.endsWith(u'/') || text.endsWith(u'\\')) return text;
  return text + u'/';
}

QString DropLastChar(const QString& text) { return text.left(text.size() - 1); }

QString UpperFirstChar(const QString& text) {
  if (text.isEmpty() || UpperChar(text.front()) == text.front()) return text;
  QString result = text;
  result[0] = UpperChar(result[0]);
  return result;
}

QString PadRight(const QString& text, QChar fill, qsizetype width) {
  if (text.size() >= width) return text;
  return text + QString(width - text.size(), fill);
}

QString ReplaceTemplateValue(const QString& text, const QString& placeholder, const QString& value) {
  return ReplaceTemplateValues(text, {{placeholder, value}});
}

QString ReplaceTemplateValues(const QString& text, const QList<QPair<QString, QString>>& values,
                              TTemplateSections sections) {
  return ReplaceTemplateValues(text, values, {}, sections);
}

namespace {

// What a fill makes of its template: runs of the template's characters and,
// between them, the values of entries (placeholders first, then the plain
// replacements).
struct TFillPlan {
  struct Piece {
    qsizetype from;    // a run of the template's characters...
    qsizetype length;
    qsizetype entry;   // ...or, when not negative, the value of this entry
  };
  std::vector<Piece> pieces;
};

// The plan depends on the template, the sections rule, the placeholder and
// plain texts in order and which values are empty (an empty value drops its
// section), never on the values themselves.
TFillPlan MakeFillPlan(const QString& text, const QList<QPair<QString, QString>>& values,
                       const QList<QPair<QString, QString>>& plainValues, TTemplateSections sections) {
  // Every character of the template is live, claimed by a placeholder occurrence
  // or deleted (a dropped section or brace). Sections are found among live
  // characters only, so the value of an earlier placeholder is never scanned
  // for braces, and an occurrence never reaches into one.
  enum : std::uint8_t { Live, Claimed, Deleted };
  struct Hit {
    qsizetype pos;
    qsizetype length;
    qsizetype value;
  };
  const qsizetype n = text.size();
  std::vector<std::uint8_t> state(static_cast<size_t>(n), Live);
  std::vector<Hit> hits;
  const QString folded = UpperText(text);
  // The ASCII characters of the template: most patterns (the "#13#10" of a
  // template without line breaks) fail on their first character.
  std::bitset<128> asciiInText;
  for (const QChar c : folded)
    if (c.unicode() < 128) asciiInText.set(c.unicode());

  // Entries past the placeholders are the plain replacements.
  const auto entry = [&](qsizetype v) -> const QPair<QString, QString>& {
    return v < values.size() ? values[v] : plainValues[v - values.size()];
  };
  const qsizetype entries = values.size() + plainValues.size();
  for (qsizetype v = 0; v < entries; ++v) {
    const TFoldedPattern folding(entry(v).first);
    const QStringView pattern = folding.View();
    const qsizetype length = pattern.size();
    if (length == 0 || (pattern.front().unicode() < 128 && !asciiInText.test(pattern.front().unicode()))) continue;
    qsizetype first = -1;
    qsizetype from = 0;
    for (qsizetype p; (p = IndexOfFolded(folded, pattern, from)) >= 0;) {
      const auto begin = state.begin() + p;
      if (!std::all_of(begin, begin + length, [](std::uint8_t s) { return s == Live; })) {
        from = p + 1;
        continue;
      }
      std::fill(begin, begin + length, Claimed);
      hits.push_back({p, length, v});
      if (first < 0) first = p;
      from = p + length;
    }
    if (first < 0 || v >= values.size() || sections == TTemplateSections::None) continue;

    qsizetype open = -1;
    for (qsizetype q = first - 1; q >= 0; --q) {
      if (state[q] != Live) continue;
      if (text[q] == u'{') open = q;
      if (text[q] == u'{' || text[q] == u'}') break;
    }
    if (open < 0) continue;
    qsizetype close = -1;
    for (qsizetype q = first + length; q < n; ++q) {
      if (state[q] != Live) continue;
      if (text[q] == u'}') close = q;
      if (text[q] == u'{' || text[q] == u'}') break;
    }
    if (close < 0) continue;
    if (entry(v).second.isEmpty())
      std::fill(state.begin() + open, state.begin() + close + 1, Deleted);
    else
      state[open] = state[close] = Deleted;
  }

  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.pos < b.pos; });
  TFillPlan plan;
  auto hit = hits.cbegin();
  for (qsizetype i = 0; i < n;) {
    while (hit != hits.cend() && hit->pos < i) ++hit;
    if (state[i] == Claimed && hit != hits.cend() && hit->pos == i) {
      plan.pieces.push_back({0, 0, hit->value});
      i += hit->length;
    } else if (state[i] == Live) {
      if (!plan.pieces.empty() && plan.pieces.back().entry < 0 &&
          plan.pieces.back().from + plan.pieces.back().length == i)
        ++plan.pieces.back().length;
      else
        plan.pieces.push_back({i, 1, -1});
      ++i;
    } else {
      ++i;
    }
  }
  return plan;
}

// The key of a plan: every text it depends on, each preceded by its length
// (so that no two different inputs give one key), and a flag per value for
// whether it is empty.
// Written into the caller's buffer, which keeps its capacity from one fill to
// the next: sized once and filled in place, as the key is made for every fill.
void FillPlanKey(QString& key, const QString& text, const QList<QPair<QString, QString>>& values,
                 const QList<QPair<QString, QString>>& plainValues, TTemplateSections sections) {
  qsizetype size = 2 + text.size() + 2;
  for (const auto& value : values) size += value.first.size() + 3;
  for (const auto& value : plainValues) size += value.first.size() + 2;
  key.resize(size);
  char16_t* out = reinterpret_cast<char16_t*>(key.data());
  const auto append = [&out](const QString& part) {
    *out++ = static_cast<char16_t>(part.size() >> 16);
    *out++ = static_cast<char16_t>(part.size() & 0xFFFF);
    out = std::copy_n(reinterpret_cast<const char16_t*>(part.constData()), part.size(), out);
  };
  *out++ = sections == TTemplateSections::Optional ? u'O' : u'N';
  *out++ = static_cast<char16_t>(values.size() & 0xFFFF);
  append(text);
  for (const auto& value : values) {
    append(value.first);
    *out++ = value.second.isEmpty() ? u'0' : u'1';
  }
  for (const auto& value : plainValues) append(value.first);
}

}  // namespace

QString ReplaceTemplateValues(const QString& text, const QList<QPair<QString, QString>>& values,
                              const QList<QPair<QString, QString>>& plainValues, TTemplateSections sections) {
  QString result;
  AppendTemplateValues(result, text, values, plainValues, sections);
  return result;
}

void AppendTemplateValues(QString& out, const QString& text, const QList<QPair<QString, QString>>& values,
                          const QList<QPair<QString, QString>>& plainValues, TTemplateSections sections) {
  // A target has a few dozen templates, each filled with the same placeholders
  // for thousands of objects: the plan of each is made once per thread. Long
  // texts (code bodies, user scripts) are mostly filled once and are not
  // kept, and the memo is dropped whole past a bound, so it stays small.
  constexpr qsizetype kPlanLimit = 2048;
  constexpr qsizetype kLongestKept = 2000;
  thread_local QHash<QString, TFillPlan> plans;
  thread_local QString key;
  TFillPlan unkept;
  const TFillPlan* plan = &unkept;
  if (text.size() > kLongestKept) {
    unkept = MakeFillPlan(text, values, plainValues, sections);
  } else {
    FillPlanKey(key, text, values, plainValues, sections);
    auto found = plans.constFind(key);
    if (found == plans.cend()) {
      if (plans.size() >= kPlanLimit) plans.clear();
      // A copy of its own: the buffer is written again by the next fill.
      found = plans.insert(QString(key.constData(), key.size()), MakeFillPlan(text, values, plainValues, sections));
    }
    plan = &*found;
  }
  const auto entry = [&](qsizetype v) -> const QString& {
    return v < values.size() ? values[v].second : plainValues[v - values.size()].second;
  };
  qsizetype length = 0;
  for (const TFillPlan::Piece& piece : plan->pieces) length += piece.entry < 0 ? piece.length : entry(piece.entry).size();
  // A text that many fills go into still grows by doubling.
  if (out.capacity() < out.size() + length) out.reserve(std::max(out.size() + length, 2 * out.capacity()));
  for (const TFillPlan::Piece& piece : plan->pieces) {
    if (piece.entry < 0)
      out += QStringView(text).mid(piece.from, piece.length);
    else
      out += entry(piece.entry);
  }
}

QStringList SplitString(const QString& text, const QString& delimiter) {
  if (text.isEmpty()) return {};
  if (delimiter.isEmpty()) return {text};
  return text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QStringList SplitWords(const QString& text) {
  QString words = text;
  words.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  return SplitString(words, QStringLiteral(" "));
}

QString JoinStrings(const QStringList& strings, const QString& separator) { return strings.join(separator); }

int CountOccurrences(const QString& text, const QString& pattern) {
  if (pattern.isEmpty()) return 0;
  int count = 0;
  for (qsizetype p = text.indexOf(pattern); p >= 0; p = text.indexOf(pattern, p + 1)) ++count;
  return count;
}

qsizetype LastPosWithin(const QString& pattern, const QString& text, qsizetype n) {
  if (pattern.isEmpty() || n < pattern.size()) return 0;
  return QStringView(text).left(n).lastIndexOf(pattern) + 1;
}

qsizetype PosFrom(const QString& pattern, const QString& text, qsizetype start) {
  if (pattern.isEmpty() || text.isEmpty()) return 0;
  const qsizetype from = std::max<qsizetype>(start, 1) - 1;
  if (from >= text.size()) return 0;
  return text.indexOf(pattern, from) + 1;
}

int TextSimilarity(const QString& a, const QString& b) {
  const QString& longer = a.size() >= b.size() ? a : b;
  const QString& shorter = a.size() >= b.size() ? b : a;
  if (shorter.isEmpty()) return 0;
  const qsizetype nL = longer.size();
  const qsizetype nS = shorter.size();
  const qsizetype window = nL / 3 + (nL - nS);
  // 1-based positions as in the measure's definition; index 0 is unused.
  // Names are short and the relationship finder measures millions of pairs:
  // the marks live on the stack unless the text is long.
  constexpr qsizetype kOnStack = 128;
  char marksOnStack[kOnStack + 1] = {};
  std::vector<char> marksOnHeap;
  if (nL > kOnStack) marksOnHeap.assign(static_cast<size_t>(nL + 1), 0);
  char* const matched = nL > kOnStack ? marksOnHeap.data() : marksOnStack;
  qsizetype i = 1, j = 1, count = 0, lastMatch = 0;
  // Each character of the shorter text is looked for from just after the
  // previous match onward; running off the end gives that character up.
  auto giveUpWhenPastEnd = [&] {
    if (i > nL) {
      i = lastMatch > 0 ? lastMatch : 1;
      ++j;
    }
  };
  while (j <= nS) {
    if (matched[i]) {
      ++i;
      giveUpWhenPastEnd();
    } else if (longer[i - 1] == shorter[j - 1] && std::abs(i - j) <= window) {
      matched[i] = 1;
      lastMatch = i;
      ++count;
      ++i;
      ++j;
      if (i > nL) i = 1;
    } else {
      ++i;
      giveUpWhenPastEnd();
    }
  }
  return static_cast<int>(count * 100 / nL);
}

QString TrimBlanksAndLineBreaks(const QString& text) {
  auto isTrimmed = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
  qsizetype begin = 0, end = text.size();
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

QString RemoveLeadingTabs(const QString& text) {
  QString result;
  result.reserve(text.size() + 2);
  qsizetype start = 0;
  const qsizetype n = text.size();
  // Lines end at CR LF, CR or LF; a final line break starts no further line.
  while (start < n) {
    qsizetype end = start;
    while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
    const qsizetype from = text[start] == u'\t' ? start + 1 : start;
    result += QStringView(text).mid(from, std::max<qsizetype>(end - from, 0));
    result += u"\r\n";
    if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  return result;
}

// ---- File ranges -------------------------------------------------------------

void OpenFileForReading(QFile& file) {
  if (!QFileInfo::exists(file.fileName()))
    throw EKORFileError(QCoreApplication::translate("Strings", "File \"%1\" does not exist.").arg(file.fileName()));
  if (!file.open(QIODevice::ReadOnly))
    throw EKORFileError(QCoreApplication::translate("Strings", "File \"%1\" cannot be read: %2")
                            .arg(file.fileName(), file.errorString()));
}

QByteArray ReadFileBytes(const QString& fileName, qint64 from, qint64 to) {
  QFile file(fileName);
  OpenFileForReading(file);
  from = std::max<qint64>(from, 0);
  to = std::min<qint64>(to, file.size() - 1);
  if (to < from) return {};
  if (!file.seek(from))
    throw EKORFileError(
        QCoreApplication::translate("Strings", "File \"%1\" cannot be read: %2").arg(fileName, file.errorString()));
  return file.read(to - from + 1);
}

QString ReadFileRange(const QString& fileName, qint64 from, qint64 to) {
  return DecodeWindows1252(ReadFileBytes(fileName, from, to));
}

qint64 FindTextInFile(const QString& fileName, const QByteArray& text, qint64 start) {
  QFile file(fileName);
  OpenFileForReading(file);
  if (text.isEmpty()) return -1;
  start = std::max<qint64>(start, 0);
  if (!file.seek(start)) return -1;
  TByteMatcher matcher(text);
  qint64 offset = start;
  QByteArray block;
  while (!(block = file.read(kFileBlockSize)).isEmpty()) {
    for (char byte : block) {
      if (matcher.Feed(byte)) return offset - text.size() + 1;
      ++offset;
    }
  }
  return -1;
}

TByteMatcher::TByteMatcher(QByteArray pattern) : m_pattern(std::move(pattern)) {
  // m_fallback[k] is the length of the longest proper prefix of the first k+1
  // bytes that is also their suffix: where a failed partial match goes on.
  m_fallback.assign(static_cast<size_t>(m_pattern.size()), 0);
  for (qsizetype k = 1, length = 0; k < m_pattern.size(); ++k) {
    while (length > 0 && m_pattern[k] != m_pattern[length]) length = m_fallback[length - 1];
    if (m_pattern[k] == m_pattern[length]) ++length;
    m_fallback[k] = length;
  }
}

// ---- Substring search -------------------------------------------------------------

qsizetype FindCharFrom(const QString& text, QChar c, qsizetype start) {
  Q_ASSERT(start >= 1);
  start = std::max<qsizetype>(start, 1);
  if (start > text.size()) return 0;
  return text.indexOf(c, start - 1) + 1;
}

qsizetype FindPattern(const QString& text, const QString& pattern, qsizetype start) {
  Q_ASSERT(start >= 1);
  start = std::max<qsizetype>(start, 1);
  if (pattern.isEmpty() || pattern.size() > text.size() || start > text.size()) return 0;
  return text.indexOf(pattern, start - 1) + 1;
}

qsizetype FindPatternNoCase(const QString& text, const QString& pattern, qsizetype start) {
  Q_ASSERT(start >= 1);
  start = std::max<qsizetype>(start, 1);
  if (pattern.isEmpty() || pattern.size() > text.size() || start > text.size()) return 0;
  return IndexOfFolded(UpperText(text), UpperText(pattern), start - 1) + 1;
}

qsizetype FindLastNoCase(const QString& text, const QString& pattern, qsizetype start) {
  if (pattern.isEmpty() || pattern.size() > text.size()) return 0;
  const qsizetype from = (start <= 0 || start > text.size()) ? text.size() - 1 : start - 1;
  return UpperText(text).lastIndexOf(UpperText(pattern), from) + 1;
}

QString ReplaceAll(const QString& text, const QString& from, const QString& to, bool caseSensitive) {
  if (text.isEmpty() || from.isEmpty()) return text;
  const QString foldedText = caseSensitive ? text : UpperText(text);
  const QString foldedFrom = caseSensitive ? from : UpperText(from);
  QString result;
  result.reserve(text.size());
  qsizetype pos = 0;
  for (qsizetype p; (p = IndexOfFolded(foldedText, foldedFrom, pos)) >= 0; pos = p + from.size()) {
    result += QStringView(text).mid(pos, p - pos);
    result += to;
  }
  result += QStringView(text).mid(pos);
  return result;
}

QString ReplaceTaggedSections(const QString& text, const QString& startTag, const QString& endTag,
                              const std::function<QString(const QString&)>& callback) {
  if (startTag.isEmpty() || endTag.isEmpty()) return text;
  QString result;
  result.reserve(text.size());
  qsizetype pos = 0;
  for (;;) {
    const qsizetype open = text.indexOf(startTag, pos);
    const qsizetype close = open < 0 ? -1 : text.indexOf(endTag, open + startTag.size());
    if (close < 0) break;
    result += QStringView(text).mid(pos, open - pos);
    result += callback(text.mid(open + startTag.size(), close - open - startTag.size()));
    pos = close + endTag.size();
  }
  result += QStringView(text).mid(pos);
  return result;
}

QString SubText(const QString& text, qsizetype start, qsizetype count) {
  if (text.isEmpty() || start < 1 || count < 1 || start > text.size()) return {};
  return text.mid(start - 1, count);
}

QString LeftText(const QString& text, qsizetype n) { return n <= 0 ? QString() : text.left(n); }

QStringList SplitByChar(const QString& text, QChar separator) {
  QStringList parts;
  qsizetype from = 0;
  while (from < text.size()) {
    const qsizetype p = text.indexOf(separator, from);
    if (p < 0) {
      parts.append(text.mid(from));
      break;
    }
    parts.append(text.mid(from, p - from));
    from = p + 1;
  }
  return parts;
}

int CountPatternMatches(const QString& text, const QString& pattern, bool caseSensitive) {
  if (pattern.isEmpty()) return 0;
  const QString foldedText = caseSensitive ? text : UpperText(text);
  const QString foldedPattern = caseSensitive ? pattern : UpperText(pattern);
  int count = 0;
  for (qsizetype p = IndexOfFolded(foldedText, foldedPattern, 0); p >= 0;
       p = IndexOfFolded(foldedText, foldedPattern, p + pattern.size()))
    ++count;
  return count;
}

// ---- Lists and the program --------------------------------------------------------

QObject* FindComponentByName(QObject* form, const QString& name) {
  if (form == nullptr) return nullptr;
  const QList<QObject*> children = form->findChildren<QObject*>();
  for (QObject* child : children)
    if (SameText(child->objectName(), name)) return child;
  return nullptr;
}

namespace {
QString& AppFolderOverride() {
  static QString folder;
  return folder;
}
}  // namespace

QString GetAppFolder() {
  const QString& folder = AppFolderOverride();
  if (!folder.isEmpty()) return folder.endsWith(u'/') ? folder : folder + u'/';
  return QCoreApplication::applicationDirPath() + u'/';
}

void SetAppFolder(const QString& folder) { AppFolderOverride() = folder; }
