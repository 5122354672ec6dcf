#include "zQuintorXMLUtils.h"

#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("QuintorXMLUtils", text); }

bool IsSecretName(const QString& name) { return SameText(name, QStringLiteral("PASSWORD")); }

// The code of the character at i, of a text or of its stored bytes: the marks
// and names compared below are ASCII, the same in both.
char16_t UnitAt(QStringView text, qsizetype i) { return text.utf16()[i]; }
char16_t UnitAt(QByteArrayView text, qsizetype i) { return static_cast<unsigned char>(text[i]); }

QString TextOf(QStringView text) { return text.toString(); }
QString TextOf(QByteArrayView text) { return DecodeWindows1252(text); }

bool SameTag(QStringView a, QStringView b) { return XmlSameTag(a, b); }
// Decoding gives every byte a character of its own, so equal bytes are equal
// texts and back.
bool SameTag(QByteArrayView a, QByteArrayView b) {
  // A few bytes each, millions of times: compared in place, as XmlSameTag does.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}
bool SameTag(QByteArrayView a, QStringView b) {
  // Names asked for are ASCII: a byte beyond it is never one of theirs.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (UnitAt(a, i) >= 0x80 || UnitAt(a, i) != b.utf16()[i]) return false;
  return true;
}

// Calls visit(lt, gt, nameHasLt) for every tag of the text in order: from a
// "<" to the first ">" after it (nameHasLt: another "<" lies between); a ">"
// outside a tag is text. Visit returns -1, or the offset of a "<" after the
// tag to go on from, passing over the text between. Returns the offset of a
// "<" whose tag the text ends in, else -1.
template <class View, class Visit>
qsizetype ForEachTag(View text, Visit visit) {
  qsizetype lt = -1;
  bool nameHasLt = false;
  qsizetype from = 0;
  qsizetype resume = -1;
  while (true) {
    XmlForEachMark(text.sliced(from), [&](qsizetype at) {
      at += from;
      if (UnitAt(text, at) == u'<') {
        if (lt < 0)
          lt = at;
        else
          nameHasLt = true;
      } else if (lt >= 0) {
        resume = visit(lt, at, nameHasLt);
        lt = -1;
        nameHasLt = false;
        return resume < 0;
      }
      return true;
    });
    if (resume < 0) return lt;
    from = resume;
    resume = -1;
  }
}

// The offset of the first "</tag>" in the stored bytes at or after from, or -1.
// A model's objects are passed over this way, many megabytes of them: the
// search looks at sixteen bytes at a time for the marks at both ends.
qsizetype FindEndTag(QByteArrayView text, qsizetype from, QByteArrayView tag) {
  const qsizetype length = tag.size() + 3;
  const char* const data = text.data();
  const auto matches = [&](qsizetype at) {
    return data[at + 1] == '/' && data[at + length - 1] == '>' && std::memcmp(data + at + 2, tag.data(), tag.size()) == 0;
  };
  qsizetype at = from;
#ifdef __SSE2__
  for (; at + length + 15 <= text.size(); at += 16) {
    const auto bytes = [&](qsizetype offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + offset));
    };
    const __m128i candidates = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(bytes(0), _mm_set1_epi8('<')),
                                                            _mm_cmpeq_epi8(bytes(1), _mm_set1_epi8('/'))),
                                             _mm_cmpeq_epi8(bytes(length - 1), _mm_set1_epi8('>')));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(candidates)); mask != 0; mask &= mask - 1)
      if (matches(at + std::countr_zero(mask))) return at + std::countr_zero(mask);
  }
#endif
  for (; at + length <= text.size(); ++at)
    if (data[at] == '<' && matches(at)) return at;
  return -1;
}

// The password elements, raw and as a block read as one setting (DBPARAMS)
// holds them, escaped.
constexpr QStringView kPasswordOpen = u"<PASSWORD>";
constexpr QStringView kPasswordClose = u"</PASSWORD>";
constexpr QStringView kEscapedPasswordOpen = u"&lt;PASSWORD&gt;";
constexpr QStringView kEscapedPasswordClose = u"&lt;/PASSWORD&gt;";

// Removes, from searchFrom on, every run from an opening tag to the first
// closing tag after it (tags matched ignoring case), with the CR LF right before
// it when that lies at or after `from`: what removing each match of
// The offset of the closing tag that ends the password element opened at `at`,
// or -1. The element holds a value, never a tag: a closing tag beyond another
// tag belongs to other text (a description that mentions the tags), and
// cutting up to it would take every object in between out of the file.
qsizetype ClosingTagOf(QStringView text, qsizetype at, QStringView open, QStringView close) {
  const qsizetype valueStart = at + open.size();
  const qsizetype tag = text.indexOf(u'<', valueStart);
  // A raw closing tag starts at that "<"; an escaped one ends before it.
  const qsizetype limit = tag < 0 ? text.size() : std::min(text.size(), tag + close.size());
  const qsizetype closing = text.mid(valueStart, limit - valueStart).indexOf(close, 0, Qt::CaseInsensitive);
  return closing < 0 ? -1 : valueStart + closing;
}

// Removes the ranges [first, second) of the text, in order and apart, in one
// pass: a text is not moved once for each of them.
void RemoveCuts(QString& text, const QList<std::pair<qsizetype, qsizetype>>& cuts) {
  if (cuts.isEmpty()) return;
  QChar* data = text.data();
  qsizetype write = cuts.first().first;
  for (qsizetype i = 0; i < cuts.size(); ++i) {
    const qsizetype keepFrom = cuts[i].second;
    const qsizetype keepTo = i + 1 < cuts.size() ? cuts[i + 1].first : text.size();
    std::copy(data + keepFrom, data + keepTo, data + write);
    write += keepTo - keepFrom;
  }
  text.truncate(write);
}

// "(\r\n)?<open>[^<]*?<close>" would do, without a regular expression over a
// text of many megabytes. An opening tag without a closing one stays.
void RemoveElementsIgnoringCase(QString& text, qsizetype from, qsizetype searchFrom, QStringView open,
                                QStringView close) {
  QList<std::pair<qsizetype, qsizetype>> cuts;
  for (qsizetype at = text.indexOf(open, searchFrom, Qt::CaseInsensitive); at >= 0;) {
    const qsizetype closing = ClosingTagOf(text, at, open, close);
    if (closing < 0) {
      at = text.indexOf(open, at + open.size(), Qt::CaseInsensitive);
      continue;
    }
    qsizetype start = at;
    if (start - 2 >= from && text[start - 2] == u'\r' && text[start - 1] == u'\n') start -= 2;
    const qsizetype end = closing + close.size();
    cuts.append({start, end});
    at = text.indexOf(open, end, Qt::CaseInsensitive);
  }
  RemoveCuts(text, cuts);
}

// Whether the ";" at i ends a character reference ("&gt;", "&#8364;", or
// "&amp;lt;" in a text escaped twice) rather than separating two parameters.
bool EndsReference(QStringView text, qsizetype i) {
  for (qsizetype j = i - 1; j >= 0 && j >= i - 10; --j) {
    if (text[j] == u'&') return j < i - 1;
    if (text[j] == u';') return j < i - 1 && j >= 4 && text.sliced(j - 4, 4) == u"&amp";
    if (!text[j].isLetterOrNumber() && text[j] != u'#') return false;
  }
  return false;
}

bool IsTagNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':'; }

// The escaped elements ("&lt;X&gt;...&lt;/X&gt;", an element kept as the text
// of another) open at points of a text, found by one scan forward: a raw tag
// ends the value that holds them all.
class TEscapedElements {
public:
  TEscapedElements(QStringView text, qsizetype from) : m_text(text), m_at(from) {}

  // The innermost escaped element open at `to` (never before the last point
  // asked for); empty for none.
  QStringView InnermostAt(qsizetype to) {
    while (m_at < to) {
      const QChar c = m_text[m_at];
      if (c == u'<' || c == u'>') {
        m_open.clear();
      } else if (c == u'&' && m_text.sliced(m_at).startsWith(u"&lt;")) {
        qsizetype k = m_at + 4;
        const bool closing = k < m_text.size() && m_text[k] == u'/';
        if (closing) ++k;
        const qsizetype name = k;
        while (k < m_text.size() && IsTagNameChar(m_text[k])) ++k;
        if (k > name && m_text.sliced(k).startsWith(u"&gt;")) {
          const QStringView tag = m_text.sliced(name, k - name);
          if (!closing)
            m_open.append(tag);
          else if (!m_open.isEmpty() && m_open.last() == tag)
            m_open.removeLast();
          m_at = k + 4;
          continue;
        }
      }
      ++m_at;
    }
    return m_open.isEmpty() ? QStringView() : m_open.last();
  }

private:
  QStringView m_text;
  qsizetype m_at;
  QList<QStringView> m_open;
};

// Removes every PASSWORD=value entry of a parameter text from `from` on: KEY=
// value pairs separated by ";", as a settings list writes them, or one pair a
// line. An entry starts a value (after ">", or "&gt;" where the text is itself
// escaped), a line, or follows a ";". The list does not escape a ";" inside a
// value, so nothing tells where a password's value ends but the end of the
// list: the entry goes with all that follows it on its line, up to the tag
// that ends the value, or, inside an escaped element, up to that element's
// escaped end tag. The parameters before it stay a list.
void RemoveParameterPasswords(QString& text, qsizetype from) {
  constexpr QStringView kKey = u"PASSWORD=";
  QList<std::pair<qsizetype, qsizetype>> cuts;
  TEscapedElements escaped(text, from);
  // Where the value holding the last entry ends: a raw tag, a line break or
  // the end of the text; found once for all the entries before it.
  qsizetype valueEnd = -1;
  for (qsizetype at = text.indexOf(kKey, from, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(kKey, at + kKey.size(), Qt::CaseInsensitive)) {
    if (!cuts.isEmpty() && at < cuts.last().second) continue;
    const QChar before = at == 0 ? QChar(u'\n') : text[at - 1];
    if (before != u'>' && before != u';' && before != u'\n' && before != u'\r') continue;
    const bool afterSeparator = before == u';' && !EndsReference(text, at - 1);
    const qsizetype valueStart = at + kKey.size();
    if (valueEnd < valueStart) {
      valueEnd = valueStart;
      while (valueEnd < text.size() && text[valueEnd] != u'<' && text[valueEnd] != u'\r' && text[valueEnd] != u'\n')
        ++valueEnd;
    }
    qsizetype end = valueEnd;
    const QStringView element = escaped.InnermostAt(at);
    if (!element.isEmpty()) {
      const QString closeTag = QStringLiteral("&lt;/") + element + QStringLiteral("&gt;");
      const qsizetype close = QStringView(text).sliced(valueStart, valueEnd - valueStart).indexOf(closeTag);
      if (close >= 0) end = valueStart + close;
    }
    qsizetype start = at;
    if (afterSeparator && (cuts.isEmpty() || start - 1 >= cuts.last().second)) {
      --start;
    } else if (before == u'\n' && end < text.size() && (text[end] == u'\r' || text[end] == u'\n')) {
      // A line of its own goes with its line break.
      end += text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
    }
    cuts.append({start, end});
  }
  RemoveCuts(text, cuts);
}

void WriteVersionParts(QString& out, const TKORVersionInfo* entry, const TKORSettingsList* settings,
                       const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams,
                       const std::function<void()>& between) {
  if (entry) out += entry->WriteXML();
  if (settings) {
    TKORSettingsList stored;
    for (int i = 0; i < settings->Count(); ++i) {
      const QString name = settings->GetName(i);
      if (!IsSecretName(name)) stored.StoreValue(name, settings->GetValue(name));
    }
    stored.SaveToXML(out, QStringLiteral("PROJECTSETTINGS"));
  }
  if (dictionary) dictionary->SaveToXML(out, between);
  if (diagrams) diagrams->SaveToXML(out, between);
  XmlAppendBlockClose(out, u"VERSION");
}

}  // namespace

namespace {

// CheckElementText; with passOver (stored bytes only, with places) inside the
// first element of the last name the contents of the elements that places
// notes are passed over (see CheckProjectFileText).
template <class View>
std::vector<TKORElementTags> CheckTags(View text, const QString& what, std::initializer_list<QStringView> names,
                                       TXmlElementPlaces* places, bool passOver = false) {
  auto damaged = [&what](const QString& reason) {
    return EKORFormatError(Tr("%1 is damaged: %2.").arg(what, reason));
  };
  // As text: the messages take it beside file text in one arg(), so that a
  // "%1" in a tag name is never read as a placeholder.
  auto lineAt = [&text](qsizetype offset) {
    return QString::number(std::count(text.begin(), text.begin() + offset, '\n') + 1);
  };
  struct TOpen {
    View name;
    qsizetype offset;
  };
  std::vector<TOpen> open;
  open.reserve(64);
  std::vector<TKORElementTags> found(names.size());
  qsizetype lastDeclaration = -1;
  // The depth of the open element whose contents are passed over in, 0 for none.
  std::size_t passOverDepth = 0;
  // Where the text after the last tag starts.
  qsizetype textFrom = 0;
  const auto tooLong = [&](qsizetype at) {
    return damaged(Tr("the text on line %1 is longer than %2 MB, more than any value of a project may be")
                       .arg(lineAt(at))
                       .arg(kMaxProjectTextRun >> 20));
  };
  const qsizetype cut = ForEachTag(text, [&](qsizetype lt, qsizetype gt, bool nameHasLt) -> qsizetype {
    // A value is the text between two tags: one beyond the limit is refused
    // here, before anything is decoded or copied.
    if (lt - textFrom > kMaxProjectTextRun || gt - lt > kMaxProjectTextRun) throw tooLong(textFrom);
    textFrom = gt + 1;
    const View tag = text.sliced(lt + 1, gt - lt - 1);
    if (!tag.isEmpty() && (UnitAt(tag, 0) == u'?' || UnitAt(tag, 0) == u'!')) {
      lastDeclaration = lt;
      return -1;
    }
    if (tag.isEmpty() || nameHasLt || (tag.size() == 1 && UnitAt(tag, 0) == u'/')) throw damaged(Tr("there is a broken tag on line %1").arg(lineAt(lt)));
    const bool noted = places && places->Note(tag, lt);
    if (UnitAt(tag, 0) != u'/') {
      for (std::size_t i = 0; i < names.size(); ++i)
        if (found[i].start < 0 && SameTag(tag, names.begin()[i])) found[i].start = lt;
      open.push_back({tag, lt});
      if constexpr (std::is_same_v<View, QByteArrayView>) {
        if (passOver && passOverDepth == 0 && lt == found.back().start) passOverDepth = open.size();
        if (passOverDepth > 0 && open.size() > passOverDepth && noted) {
          const qsizetype end = FindEndTag(text, gt + 1, tag);
          if (end < 0) throw damaged(Tr("the element \"%1\" is not closed").arg(TextOf(tag)));
          places->NotePassedOver();
          // An object larger than any value may be is walked instead, so that
          // a value too long within it is found before the object is read.
          if (end - gt - 1 > kMaxProjectTextRun) return -1;
          textFrom = end;
          return end;
        }
      }
      return -1;
    }
    const View closing = tag.sliced(1);
    if (open.empty())
      throw damaged(Tr("the end tag \"</%1>\" on line %2 has no start tag").arg(TextOf(closing), lineAt(lt)));
    if (!SameTag(open.back().name, closing))
      throw damaged(Tr("the element \"%1\" that starts on line %2 is not closed before \"</%3>\" on line %4")
                        .arg(TextOf(open.back().name), lineAt(open.back().offset), TextOf(closing),
                             lineAt(lt)));
    for (std::size_t i = 0; i < names.size(); ++i) {
      TKORElementTags& tags = found[i];
      if (tags.start >= 0 && tags.firstEnd < 0 && SameTag(closing, names.begin()[i])) tags.firstEnd = lt;
      if (open.back().offset == tags.start) tags.end = lt;
    }
    if (open.size() == passOverDepth) passOverDepth = std::numeric_limits<std::size_t>::max();
    open.pop_back();
    return -1;
  });
  if (cut >= 0) throw damaged(Tr("the text ends inside a tag on line %1, so it has been cut off").arg(lineAt(cut)));
  if (text.size() - textFrom > kMaxProjectTextRun) throw tooLong(textFrom);
  if (!open.empty())
    throw damaged(Tr("the element \"%1\" that starts on line %2 is not closed; the text ends before it does")
                      .arg(TextOf(open.back().name), lineAt(open.back().offset)));
  for (TKORElementTags& tags : found) {
    tags.lastDeclaration = lastDeclaration;
    tags.places = places;
  }
  return found;
}

}  // namespace

std::vector<TKORElementTags> CheckElementText(QStringView text, const QString& what,
                                              std::initializer_list<QStringView> names,
                                              TXmlElementPlaces* places) {
  return CheckTags(text, what, names, places);
}

std::vector<TKORElementTags> CheckElementText(QByteArrayView storedText, const QString& what,
                                              std::initializer_list<QStringView> names,
                                              TXmlElementPlaces* places) {
  return CheckTags(storedText, what, names, places);
}

std::vector<TKORElementTags> CheckProjectFileText(QByteArrayView storedText, const QString& what,
                                                  TXmlElementPlaces& places) {
  return CheckTags(storedText, what, {u"VERSION", u"DATADICT"}, &places, true);
}

void CheckElementText(const QString& text, const QString& what) { CheckElementText(text, what, {}); }

TKORElementTags ShiftedTags(const TKORElementTags& tags, qsizetype from, qsizetype length) {
  if (tags.start < from || tags.end < 0 || tags.end >= from + length) return {};
  return {tags.start - from, tags.firstEnd - from, tags.end - from, tags.lastDeclaration - from,
          tags.places,   tags.placesFrom + from};
}

namespace {

QString OpeningTag(const QString& name, QStringView) { return u'<' % name % u'>'; }
QByteArray OpeningTag(const QString& name, QByteArrayView) { return '<' + name.toLatin1() + '>'; }

template <class View>
View CheckedElement(const QString& name, View text, const TKORElementTags& tags, qsizetype& position, bool* whole) {
  const auto opening = OpeningTag(name, text);
  const qsizetype open = text.indexOf(opening);
  View value;
  // Without a declaration after the start tag every "<" begins a tag, so the
  // first end tag after it is the one the check met; a declaration could hold
  // such a tag in its text, and the text is searched then.
  if (open >= 0 && open == tags.start && tags.firstEnd >= 0 && tags.lastDeclaration < tags.start) {
    const qsizetype valueStart = open + opening.size();
    position = tags.firstEnd + opening.size() + 2;
    value = XmlCleanedValue(text.sliced(valueStart, tags.firstEnd - valueStart));
  } else {
    position = 0;
    value = XmlReadElementView(name, position, text);
  }
  if (whole) *whole = position > 0 && open == tags.start && position - opening.size() - 2 == tags.end;
  return value;
}

}  // namespace

QStringView CheckedElementView(const QString& name, QStringView text, const TKORElementTags& tags, qsizetype& position,
                               bool* whole) {
  return CheckedElement(name, text, tags, position, whole);
}

QByteArrayView CheckedElementView(const QString& name, QByteArrayView storedText, const TKORElementTags& tags,
                                  qsizetype& position, bool* whole) {
  return CheckedElement(name, storedText, tags, position, whole);
}

QString StripPasswords(const QString& text) {
  QString result = text;
  StripPasswords(result, 0);
  return result;
}

namespace {

// Where the word PASSWORD stands first at or after from, in any case as Qt's
// case-insensitive search matches it; -1 for nowhere. Its fifth letter is
// rare in model text and only "w" and "W" fold to "w": blocks without one are
// passed over by a loop the compiler turns into vector code, and the word is
// compared, by folding, only around a "w". Qt's own search folds every
// character of the text, and a save searches the whole model.
qsizetype FindPasswordWord(QStringView text, qsizetype from) {
  constexpr char16_t kWord[] = u"password";
  constexpr qsizetype kLength = 8;
  constexpr qsizetype kW = 4;
  constexpr qsizetype kBlock = 32;
  const char16_t* const units = text.utf16();
  const qsizetype size = text.size();
  auto isW = [](char16_t c) { return (c | 0x20) == u'w'; };
  auto matchesAt = [&](qsizetype at) {
    for (qsizetype k = 0; k < kLength; ++k) {
      const char16_t c = units[at + k];
      const bool same = c < 0x80 ? (c | 0x20) == kWord[k] : QChar(c).toCaseFolded().unicode() == kWord[k];
      if (!same) return false;
    }
    return true;
  };
  qsizetype i = std::max<qsizetype>(from, 0) + kW;
  while (i < size) {
    if (i + kBlock <= size) {
      bool any = false;
      for (qsizetype k = 0; k < kBlock; ++k) any |= isW(units[i + k]);
      if (!any) {
        i += kBlock;
        continue;
      }
    }
    for (const qsizetype end = std::min(size, i + kBlock); i < end; ++i)
      if (isW(units[i]) && i - kW + kLength <= size && matchesAt(i - kW)) return i - kW;
  }
  return -1;
}

}  // namespace

void StripPasswords(QString& text, qsizetype from) {
  // A model text rarely holds the word at all: one search settles most saves.
  const qsizetype word = FindPasswordWord(text, from);
  if (word < 0) return;
  RemoveElementsIgnoringCase(text, from, std::max(from, word - 1), kPasswordOpen, kPasswordClose);
  // The cuts above may have joined an escaped tag: search again from the start.
  RemoveElementsIgnoringCase(text, from, from, kEscapedPasswordOpen, kEscapedPasswordClose);
  RemoveParameterPasswords(text, from);
}

bool HoldsPasswordWord(QStringView text) { return FindPasswordWord(text, 0) >= 0; }

QList<TKORElementSpan> DirectChildElements(QStringView view) {
  QList<TKORElementSpan> spans;
  qsizetype position = 0;
  while (true) {
    const qsizetype lt = view.indexOf(u'<', position);
    if (lt < 0) break;
    const qsizetype gt = view.indexOf(u'>', lt + 1);
    if (gt < 0) break;
    const QStringView name = view.mid(lt + 1, gt - lt - 1);
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'?') || name.startsWith(u'!')) {
      position = gt + 1;
      continue;
    }
    // "<name></name>" in one buffer on the stack, shown as the two tags: every
    // symbol body and block a project holds is split here, and a tag string
    // made per element would cost more than the search.
    QVarLengthArray<char16_t, 64> tags(2 * name.size() + 5);
    char16_t* const out = tags.data();
    out[0] = u'<';
    std::copy_n(name.utf16(), name.size(), out + 1);
    std::copy_n(u"></", 3, out + name.size() + 1);
    std::copy_n(name.utf16(), name.size(), out + name.size() + 4);
    out[2 * name.size() + 4] = u'>';
    const QStringView both(tags.constData(), tags.size());
    const QStringView openTag = both.first(name.size() + 2);
    const QStringView closeTag = both.sliced(name.size() + 2);
    // Nested elements of the same name are counted. A start tag is looked for
    // only up to the next end tag, so that every character is looked at once:
    // a block of many elements, or of elements nested deep, reads in time
    // linear in its size.
    qsizetype depth = 1;
    qsizetype scan = gt + 1;
    qsizetype end = -1;
    qsizetype nextClose = -1;
    while (depth > 0) {
      if (nextClose < scan) nextClose = view.indexOf(closeTag, scan);
      if (nextClose < 0) break;
      const qsizetype openBefore = view.sliced(scan, nextClose - scan).indexOf(openTag);
      const qsizetype nextOpen = openBefore < 0 ? -1 : scan + openBefore;
      if (nextOpen >= 0) {
        ++depth;
        scan = nextOpen + openTag.size();
      } else {
        --depth;
        scan = nextClose + closeTag.size();
        if (depth == 0) end = scan;
      }
    }
    if (end < 0) break;
    spans.append({name.toString(), lt, end - lt});
    position = end;
  }
  return spans;
}

bool TakeDirectChild(QString& content, const QString& name, QString* value) {
  for (const TKORElementSpan& span : DirectChildElements(content)) {
    if (span.name != name) continue;
    if (value) {
      const qsizetype inner = span.start + name.size() + 2;
      *value = content.mid(inner, span.length - 2 * name.size() - 5);
    }
    qsizetype start = span.start;
    qsizetype length = span.length;
    if (start >= 2 && content[start - 2] == u'\r' && content[start - 1] == u'\n') {
      start -= 2;
      length += 2;
    }
    content.remove(start, length);
    return true;
  }
  return false;
}

QString WriteVersionXML(const TKORVersionInfo* entry, const TKORSettingsList* settings,
                        const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams) {
  QString text;
  WriteVersionXML(text, entry, settings, dictionary, diagrams);
  return text;
}

void KeepTextPart(QString& text, qsizetype start, qsizetype length) {
  if (!text.isDetached()) {
    text = text.mid(start, length);
    return;
  }
  // Cutting the end and then the start moves neither: Qt keeps the room in front.
  text.truncate(start + length);
  text.remove(0, start);
}

void WriteVersionXML(QString& out, const TKORVersionInfo* entry, const TKORSettingsList* settings,
                     const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams) {
  const qsizetype start = out.size();
  XmlAppendBlockOpen(out, u"VERSION");
  WriteVersionParts(out, entry, settings, dictionary, diagrams, {});
  StripPasswords(out, start);
}

void TKORVersionFileWriter::WriteBytes(const QByteArray& bytes) {
  Spill(true);
  if (m_ok) m_ok = m_device.write(bytes) == bytes.size();
}

void TKORVersionFileWriter::WriteVersion(const TKORVersionInfo* entry, const TKORSettingsList* settings,
                                         const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams) {
  Spill(true);
  XmlAppendBlockOpen(m_text, u"VERSION");
  m_text = XmlTrimmedView(m_text).toString();
  WriteVersionParts(m_text, entry, settings, dictionary, diagrams, [this] { Spill(false); });
  Spill(true);
}

void TKORVersionFileWriter::Spill(bool all) {
  // Large enough that the device is called seldom, small enough to stay in cache.
  constexpr qsizetype kPieceSize = 1 << 18;
  if (!m_ok || m_text.isEmpty() || (!all && m_text.size() < kPieceSize)) return;
  // Pieces end between objects, after a closing tag, so a password element
  // (which holds no tag) never spans two of them.
  m_ok = WriteStoredText(m_device, m_text, m_bytes);
  m_text.resize(0);
}

namespace {

// ReadVersionXML once the dictionary's element is found: `others` is the
// version text without it, loadDictionary reads it into the dictionary.
void ReadVersionParts(TKORVersionInfo* entry, TKORSettingsList* settings, TKORDataDictionary* dictionary,
                      const QString& others, TKORDiagrams* diagrams, const std::function<void()>& loadDictionary) {
  // Everything is read aside first; the receivers change only once all of it
  // has been read and checked.
  TKORVersionInfo stagedEntry;
  if (entry) {
    qsizetype position = 0;
    stagedEntry.ReadXML(XmlReadElement(QStringLiteral("VERSIONINFO"), position, others));
  }
  TKORSettingsList stagedSettings;
  if (settings) {
    qsizetype position = 0;
    try {
      stagedSettings.LoadFromXML(XmlReadElement(QStringLiteral("PROJECTSETTINGS"), position, others));
    } catch (const EKORError& e) {
      throw EKORFormatError(Tr("Error reading the project settings: %1").arg(e.Message()));
    }
  }
  std::unique_ptr<TKORDiagrams::TStaged> stagedDiagrams;
  if (diagrams) stagedDiagrams = diagrams->StageXML(others);

  if (dictionary) loadDictionary();

  if (entry) {
    entry->SetVersionNumber(stagedEntry.VersionNumber());
    entry->SetVersionLabel(stagedEntry.VersionLabel());
    entry->SetVersionDate(stagedEntry.VersionDate());
    entry->SetComments(stagedEntry.Comments());
    entry->SetVersionType(stagedEntry.VersionType());
  }
  if (settings) settings->AddValues(stagedSettings);
  if (diagrams) diagrams->ApplyStaged(*stagedDiagrams);
}

// A model must name its target: without one it would silently change to the default.
template <class View>
void CheckDictionaryTarget(View dictionaryText) {
  qsizetype position = 0;
  XmlReadElementView(QStringLiteral("DBID"), position, dictionaryText);
  if (position == 0)
    throw EKORFormatError(Tr("The data dictionary names no target DBMS (the element \"DBID\" is missing)."));
}

}  // namespace

void ReadVersionXML(TKORVersionInfo* entry, TKORSettingsList* settings, TKORDataDictionary* dictionary,
                    QString text, TKORDiagrams* diagrams, const TKORElementTags* dictionaryTags) {
  TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags());
  const TKORElementTags tags =
      dictionaryTags ? *dictionaryTags
                     : CheckElementText(text, Tr("The project version"), {u"DATADICT"}, &places).front();

  // The dictionary is nearly all of a version: its element is found once, by
  // the check, and the other parts are read from the (small) text around it.
  qsizetype dictionaryPosition = 0;
  const QStringView dictionaryView =
      CheckedElementView(QStringLiteral("DATADICT"), text, tags, dictionaryPosition, nullptr);
  const bool hasDictionary = dictionaryPosition > 0;
  const QString others = hasDictionary ? QString(QStringView(text).left(text.indexOf(QLatin1StringView("<DATADICT>"))) %
                                                     QStringView(text).mid(dictionaryPosition - 1))
                                       : text;
  ReadVersionParts(entry, settings, dictionary, others, diagrams, [&] {
    CheckDictionaryTarget(hasDictionary ? dictionaryView : QStringView(text));
    const qsizetype dictionaryStart = hasDictionary ? dictionaryView.data() - text.constData() : 0;
    if (hasDictionary) KeepTextPart(text, dictionaryStart, dictionaryView.size());
    // The check noted the objects' tags: they are not looked for again.
    if (hasDictionary && tags.places)
      dictionary->LoadFromXML(text, tags.places, tags.placesFrom + dictionaryStart);
    else
      dictionary->LoadFromXML(text);
  });
}

namespace {

// The model of a version as the file stores it, read into the dictionary from
// the bytes as they go: the DATADICT element (the whole text without one).
void LoadStoredDictionary(TKORDataDictionary* dictionary, QByteArrayView storedText,
                          const TKORElementTags& dictionaryTags) {
  qsizetype dictionaryPosition = 0;
  const QByteArrayView dictionaryBytes =
      CheckedElementView(QStringLiteral("DATADICT"), storedText, dictionaryTags, dictionaryPosition, nullptr);
  const bool hasDictionary = dictionaryPosition > 0;
  CheckDictionaryTarget(hasDictionary ? dictionaryBytes : storedText);
  // Objects a check passed over are checked only by the read from its places.
  if (dictionaryTags.places && dictionaryTags.places->PassedOver() > 0 && !hasDictionary)
    throw EKORFormatError(Tr("The data dictionary could not be checked."));
  // Without a DATADICT element the whole text is the model's (an older
  // file's version), read from the bytes all the same.
  if (!hasDictionary) {
    TXmlModelText model(storedText);
    dictionary->LoadFromXML(model, nullptr, 0);
    return;
  }
  const qsizetype dictionaryStart = dictionaryBytes.data() - storedText.data();
  TXmlModelText model(dictionaryBytes);
  if (dictionaryTags.places)
    dictionary->LoadFromXML(model, dictionaryTags.places, dictionaryTags.placesFrom + dictionaryStart);
  else
    dictionary->LoadFromXML(model, nullptr, 0);
}

}  // namespace

void ReadVersionXML(TKORSettingsList* settings, TKORDataDictionary* dictionary, QByteArrayView storedText,
                    TKORDiagrams* diagrams, const TKORElementTags& dictionaryTags) {
  qsizetype dictionaryPosition = 0;
  CheckedElementView(QStringLiteral("DATADICT"), storedText, dictionaryTags, dictionaryPosition, nullptr);
  const bool hasDictionary = dictionaryPosition > 0;
  // Only the dictionary is read from the bytes as it goes. The rest holds the
  // diagrams' symbols, many megabytes for a large model on a diagram: its two
  // parts are decoded straight into one text.
  QString others;
  if (hasDictionary) {
    const QByteArrayView before = storedText.first(storedText.indexOf(QByteArrayView("<DATADICT>")));
    const QByteArrayView after = storedText.sliced(dictionaryPosition - 1);
    others.resize(before.size() + after.size());
    char16_t* out = reinterpret_cast<char16_t*>(others.data());
    DecodeWindows1252Into(before, out);
    DecodeWindows1252Into(after, out + before.size());
  } else if (settings || diagrams) {
    others = DecodeWindows1252(storedText);
  }
  ReadVersionParts(nullptr, settings, dictionary, others, diagrams,
                   [&] { LoadStoredDictionary(dictionary, storedText, dictionaryTags); });
}

void ReadOlderVersionXML(TKORSettingsList* settings, TKORDataDictionary* dictionary, QByteArrayView storedText,
                         const TKORElementTags& dictionaryTags, const QString& currentParts, TKORDiagrams* diagrams) {
  ReadVersionParts(nullptr, settings, dictionary, currentParts, diagrams, [&] {
    const bool oldFileFormat = dictionary->OldFileFormat();
    dictionary->SetOldFileFormat(true);
    try {
      LoadStoredDictionary(dictionary, storedText, dictionaryTags);
    } catch (...) {
      dictionary->SetOldFileFormat(oldFileFormat);
      throw;
    }
    dictionary->SetOldFileFormat(oldFileFormat);
    dictionary->UpgradeNameTemplates();
  });
}

void ReadVersionDictionary(QByteArrayView storedText, TKORDataDictionary& dictionary) {
  const QString what = Tr("The project version");
  {
    // The objects' contents are passed over by the check and checked by the
    // read from the places it noted.
    TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags() +
                             QStringList{QStringLiteral("VERSION"), QStringLiteral("DATADICT")});
    const TKORElementTags tags = CheckTags(storedText, what, {u"DATADICT"}, &places, true).front();
    qsizetype position = 0;
    bool whole = false;
    CheckedElementView(QStringLiteral("DATADICT"), storedText, tags, position, &whole);
    if (places.PassedOver() == 0 || whole) {
      try {
        ReadVersionXML(nullptr, &dictionary, storedText, nullptr, tags);
        return;
      } catch (const EKORError&) {
        // Without objects passed over the check was whole: the error stands.
        if (places.PassedOver() == 0) throw;
      }
    }
  }
  TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags());
  ReadVersionXML(nullptr, &dictionary, storedText, nullptr,
                 CheckElementText(storedText, what, {u"DATADICT"}, &places).front());
}
