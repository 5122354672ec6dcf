#include "zPasswords.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace {

// The password elements, raw and as a block read as one setting (DBPARAMS)
// holds them, escaped.
constexpr QStringView kPasswordOpen = u"<PASSWORD>";
constexpr QStringView kPasswordClose = u"</PASSWORD>";
constexpr QStringView kEscapedPasswordOpen = u"&lt;PASSWORD&gt;";
constexpr QStringView kEscapedPasswordClose = u"&lt;/PASSWORD&gt;";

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

// Removes, from searchFrom on, every run from an opening tag to the first
// closing tag after it (tags matched ignoring case), with the CR LF right before
// it when that lies at or after `from`: what removing each match of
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

QString StripPasswords(const QString& text) {
  QString result = text;
  StripPasswords(result, 0);
  return result;
}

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
