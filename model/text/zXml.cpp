#include "zXml.h"

#include "zEncoding.h"
#include "zExceptions.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

constexpr qsizetype kFileBlockSize = 2048;

// Tags are written upper-case, so the name usually is the tag already and is
// shared rather than copied.
QString TagOf(const QString& name, bool upperCase) {
  const auto isUpper = [](QChar c) {
    return c.unicode() < 0x80 ? !(c >= u'a' && c <= u'z') : UpperChar(c) == c;
  };
  if (!upperCase || std::all_of(name.cbegin(), name.cend(), isUpper)) return name;
  return UpperText(name);
}

// The tag as TagOf gives it, as a view of the name where that is the tag (the
// usual case, asked for once per field read), else of storage.
QStringView TagViewOf(const QString& name, bool upperCase, QString& storage) {
  const char16_t* const data = QStringView(name).utf16();
  const qsizetype size = name.size();
  qsizetype i = 0;
  // Four characters at a time: a lane at or above 0x80, or in "a".."z", stops
  // the run (adding 0x1F or 0x05 to a lane below 0x80 sets its bit 7 exactly
  // from "a" on, or from past "z" on; no lane carries into the next).
  constexpr quint64 kHigh = 0xFF80FF80FF80FF80u;
  constexpr quint64 kBit7 = 0x0080008000800080u;
  for (; i + 4 <= size; i += 4) {
    quint64 lanes;
    std::memcpy(&lanes, data + i, sizeof lanes);
    if (lanes & kHigh) break;
    if ((lanes + 0x001F001F001F001Fu) & ~(lanes + 0x0005000500050005u) & kBit7) break;
  }
  while (i < size && data[i] < 0x80 && !(data[i] >= u'a' && data[i] <= u'z')) ++i;
  if (!upperCase || i == size) return name;
  storage = TagOf(name, upperCase);
  return storage;
}

// The tag as TagOf gives it, written in place: no text per element.
void AppendTag(QString& out, QStringView name, bool upperCase) {
  const qsizetype start = out.size();
  out += name;
  if (!upperCase) return;
  QChar* tag = out.data() + start;
  for (qsizetype i = 0; i < name.size(); ++i) tag[i] = UpperChar(tag[i]);
}

bool IsEscaped(QChar c) { return c == u'&' || c == u'>' || c == u'<' || c == u'"' || c.unicode() == 0; }

}  // namespace

namespace {

// XmlCleanedValue on characters or on stored bytes alike.
template <class View>
View CleanedValue(View value) {
  qsizetype begin = 0, end = value.size();
  while (end - begin >= 2 && value[begin] == '\r' && value[begin + 1] == '\n') begin += 2;
  while (end - begin >= 2 && value[end - 2] == '\r' && value[end - 1] == '\n') end -= 2;
  while (begin < end && value[begin] == '\n') ++begin;
  while (end > begin && value[end - 1] == '\n') --end;
  return value.sliced(begin, end - begin);
}

}  // namespace

QStringView XmlCleanedValue(QStringView value) { return CleanedValue(value); }
QByteArrayView XmlCleanedValue(QByteArrayView value) { return CleanedValue(value); }

namespace {

// The cleaned value between the first opening tag at or after position and the
// first closing tag after it, moving position past that; nullopt without an
// opening tag, a null view without a closing one (position unchanged in both
// cases). For texts and stored bytes alike.
// text.indexOf(tag, from) with from at most the size. A short text, such as
// an object's list of column IDs read element by element, is searched "<" by
// "<": the library's search costs more to set up than such a text to look at.
template <class View>
qsizetype IndexOfTag(View text, View tag, qsizetype from) {
  constexpr qsizetype kShortText = 512;
  if constexpr (std::is_same_v<View, QStringView>) {
    if (text.size() - from <= kShortText) {
      const char16_t* const data = text.utf16();
      const char16_t* const needle = tag.utf16();
      for (qsizetype at = from; at + tag.size() <= text.size(); ++at)
        if (data[at] == needle[0] && std::equal(needle + 1, needle + tag.size(), data + at + 1)) return at;
      return -1;
    }
  }
  if constexpr (std::is_same_v<View, QByteArrayView>) {
    // A version's end tag is looked for across all of its megabytes: the C
    // library's search goes several times faster there than Qt's.
    if (text.size() - from < tag.size()) return -1;
    const void* const found =
        memmem(text.data() + from, std::size_t(text.size() - from), tag.data(), std::size_t(tag.size()));
    return found ? static_cast<const char*>(found) - text.data() : -1;
  }
  return text.indexOf(tag, from);
}

template <class View>
std::optional<View> ValueBetweenTags(View text, View opening, View closing, qsizetype& position) {
  const qsizetype from = std::max<qsizetype>(position, 1) - 1;
  const qsizetype open = from > text.size() ? -1 : IndexOfTag(text, opening, from);
  if (open < 0) return std::nullopt;
  const qsizetype valueStart = open + opening.size();
  const qsizetype close = IndexOfTag(text, closing, valueStart);
  if (close < 0) return View();
  position = close + closing.size() + 1;
  return XmlCleanedValue(text.sliced(valueStart, close - valueStart));
}

// The cleaned value of the first element with the tag at or after position,
// moving position past its end tag; nullopt without a start tag, a null view
// when the element is not closed (position unchanged in both cases).
std::optional<QStringView> FindElementValue(const QString& tag, qsizetype& position, QStringView text) {
  // Asked for once per element read: the tags are built without a heap block.
  // "<TAG></TAG>" in one buffer, shown as the two tags.
  const qsizetype size = tag.size();
  QVarLengthArray<char16_t, 64> tags(2 * size + 5);
  const char16_t* const name = QStringView(tag).utf16();
  char16_t* const out = tags.data();
  out[0] = u'<';
  std::copy_n(name, size, out + 1);
  std::copy_n(u"></", 3, out + size + 1);
  std::copy_n(name, size, out + size + 4);
  out[2 * size + 4] = u'>';
  const QStringView both(tags.constData(), tags.size());
  return ValueBetweenTags(text, both.first(tag.size() + 2), both.sliced(tag.size() + 2), position);
}

// Calls onTag(lt, gt) for each tag of the text in order, lt the offset of its
// "<" and gt that of its ">", until it returns false. A "<" that another "<"
// follows before any ">" is text. Every reader walks tags this way, so that
// they agree on what a tag is.
template <typename OnTag>
void ForEachTag(QStringView text, OnTag onTag) {
  const char16_t* const data = text.utf16();
  qsizetype lt = -1;
  XmlForEachMark(text, [&](qsizetype at) {
    if (data[at] == u'<') {
      lt = at;
      return true;
    }
    if (lt < 0) return true;
    const qsizetype open = lt;
    lt = -1;
    return onTag(open, at);
  });
}

// A tag that opens an element: not a closing tag, declaration or comment.
bool IsOpeningTag(QStringView tagName) {
  return !tagName.startsWith(u'/') && !tagName.startsWith(u'?') && !tagName.startsWith(u'!');
}

// The own element with the tag, scanned for: see XmlFindOwnElement. Nesting is
// counted; the scan ends where the answer is known.
bool ScanOwnElement(QStringView text, QStringView tag, QStringView& value) {
  qsizetype depth = 0;
  qsizetype valueStart = -1;
  bool closed = false;
  value = QStringView();
  ForEachTag(text, [&](qsizetype lt, qsizetype gt) {
    const QStringView tagName = text.mid(lt + 1, gt - lt - 1);
    if (tagName.startsWith(u'/')) {
      if (depth > 0) --depth;
      if (valueStart >= 0 && depth == 0) {
        // Closed by another tag than its own: malformed, read like an unclosed element.
        if (tagName.mid(1) == tag) value = XmlCleanedValue(text.mid(valueStart, lt - valueStart));
        closed = true;
      }
    } else if (IsOpeningTag(tagName)) {
      if (depth == 0 && valueStart < 0 && tagName == tag) valueStart = gt + 1;
      ++depth;
    }
    return !closed;
  });
  return valueStart >= 0;
}

// XmlFindOwnElement without the error frame.
bool FindOwnElement(QStringView tag, const QString& text, QStringView& value) {
  if (const TXmlOwnElementIndex* index = TXmlOwnElementIndex::For(text)) return index->Find(tag, value);
  return ScanOwnElement(text, tag, value);
}

thread_local const TXmlOwnElementIndex* t_innermostIndex = nullptr;

// Indexes grow a hash past this many children; below it a scan is quicker,
// and reads in the written order need neither.
constexpr qsizetype kIndexHashFrom = 64;

[[noreturn]] void ThrowReadError(const QString& name, const QString& reason) {
  throw EKORFormatError(
      QCoreApplication::translate("Xml", "Error reading element \"%1\" from XML: %2").arg(name, reason));
}

// Runs a read and reports any failure on the way under the element's name.
template <typename Read>
auto GuardedRead(const QString& name, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const EKORError& e) {
    ThrowReadError(name, e.Message());
  } catch (const std::exception& e) {
    ThrowReadError(name, QString::fromLocal8Bit(e.what()));
  }
}

// Appends the character with the given code; false for a code that is not a
// character (0, a surrogate, beyond U+10FFFF).
bool AppendCodePoint(QString& out, char32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  if (QChar::requiresSurrogates(code)) {
    out += QChar(QChar::highSurrogate(code));
    out += QChar(QChar::lowSurrogate(code));
  } else {
    out += QChar(char16_t(code));
  }
  return true;
}

// Reads "&#NNNN;" or "&#xHHHH;" at pos; the length consumed, 0 when there is none.
qsizetype ReadCharacterReference(QStringView text, qsizetype pos, QString& out) {
  qsizetype k = pos + 2;
  if (k > text.size() || text[pos + 1] != u'#') return 0;
  int base = 10;
  if (k < text.size() && (text[k] == u'x' || text[k] == u'X')) {
    base = 16;
    ++k;
  }
  const auto digitOf = [base](QChar c) -> int {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
  };
  // At most 8 digits: enough for any character, and no overflow.
  const qsizetype digitsStart = k;
  char32_t code = 0;
  for (int digit; k < text.size() && k - digitsStart < 8 && (digit = digitOf(text[k])) >= 0; ++k)
    code = code * base + digit;
  if (k == digitsStart || k >= text.size() || text[k] != u';') return 0;
  return AppendCodePoint(out, code) ? k + 1 - pos : 0;
}

}  // namespace

QString XmlElement(const QString& name, const QString& value, bool upperCase) {
  QString text;
  text.reserve(2 * name.size() + value.size() + 7);
  XmlAppendElement(text, name, value, upperCase);
  return text;
}

QString XmlBlock(const QString& name, const QString& body) {
  return QStringLiteral("\r\n<") % name % u'>' % body % u"\r\n</" % name % u'>';
}

QString XmlEscape(const QString& text) {
  if (std::none_of(text.cbegin(), text.cend(), IsEscaped)) return text;
  QString result;
  result.reserve(text.size() + text.size() / 8 + 16);
  XmlAppendEscaped(result, text);
  return result;
}

void XmlAppendElement(QString& out, QStringView name, QStringView value, bool upperCase) {
  // The readers drop line breaks at both ends of a value as layout; the
  // value's own (code that ends with a line break) go as character references.
  const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
  qsizetype begin = 0, end = value.size();
  while (begin < end && isBreak(value[begin])) ++begin;
  while (end > begin && isBreak(value[end - 1])) --end;
  const auto references = [&out](QStringView breaks) {
    for (QChar c : breaks) out += c == u'\r' ? QStringView(u"&#13;") : QStringView(u"&#10;");
  };
  out += QStringView(u"\r\n<");
  AppendTag(out, name, upperCase);
  out += u'>';
  references(value.left(begin));
  if (!TXmlLongValueWriter::Took(out, name, value.mid(begin, end - begin)))
    XmlAppendEscaped(out, value.mid(begin, end - begin));
  references(value.mid(end));
  out += QStringView(u"</");
  AppendTag(out, name, upperCase);
  out += u'>';
}

namespace {
thread_local TXmlLongValueWriter* t_longValueWriter = nullptr;
}  // namespace

TXmlLongValueWriter::TXmlLongValueWriter(qsizetype from, TWrite write)
    : m_from(from), m_write(std::move(write)), m_outer(t_longValueWriter) {
  t_longValueWriter = this;
}

TXmlLongValueWriter::~TXmlLongValueWriter() { t_longValueWriter = m_outer; }

bool TXmlLongValueWriter::Took(QString& out, QStringView name, QStringView value) {
  const TXmlLongValueWriter* writer = t_longValueWriter;
  return writer && value.size() >= writer->m_from && writer->m_write(out, name, value);
}

void XmlAppendElement(QString& out, QStringView name, qint64 value) {
  // Digits need no escape and hold no line break.
  char16_t digits[24];
  char16_t* const last = digits + std::size(digits);
  char16_t* first = last;
  quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
  do {
    *--first = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--first = u'-';
  out += QStringView(u"\r\n<");
  AppendTag(out, name, true);
  out += u'>';
  out += QStringView(first, last);
  out += QStringView(u"</");
  AppendTag(out, name, true);
  out += u'>';
}

void XmlAppendBlockOpen(QString& out, QStringView name) {
  out += QStringView(u"\r\n<");
  out += name;
  out += u'>';
}

void XmlAppendBlockClose(QString& out, QStringView name) {
  out += QStringView(u"\r\n</");
  out += name;
  out += u'>';
}

void XmlAppendEscaped(QString& out, QStringView text) {
  // Unchanged runs go in whole; only the special characters are replaced.
  qsizetype run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!IsEscaped(text[i])) continue;
    out += text.mid(run, i - run);
    switch (text[i].unicode()) {
      case u'&': out += QStringView(u"&amp;"); break;
      case u'>': out += QStringView(u"&gt;"); break;
      case u'<': out += QStringView(u"&lt;"); break;
      case u'"': out += QStringView(u"&quot;"); break;
      default: out += u' ';
    }
    run = i + 1;
  }
  out += text.mid(run);
}

QString HtmlEscape(QStringView text) {
  QString out;
  out.reserve(text.size() + text.size() / 8);
  qsizetype run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
    if (!control && c != u'&' && c != u'<' && c != u'>' && c != u'"') continue;
    out += text.sliced(run, i - run);
    switch (c) {
      case u'&': out += QStringView(u"&amp;"); break;
      case u'>': out += QStringView(u"&gt;"); break;
      case u'<': out += QStringView(u"&lt;"); break;
      case u'"': out += QStringView(u"&quot;"); break;
      default: break;
    }
    run = i + 1;
  }
  out += text.sliced(run);
  return out;
}

QString XmlUnescape(const QString& text) {
  qsizetype amp = text.indexOf(u'&');
  if (amp < 0) return text;
  static const struct {
    QStringView entity;
    QChar character;
  } entities[] = {{u"&quot;", u'"'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}};
  const QStringView view(text);
  QString result;
  result.reserve(text.size());
  qsizetype pos = 0;
  // One scan: a replacement is never looked at again, so "&amp;lt;" gives the
  // four characters "&lt;" and "&amp;#8364;" the seven of "&#8364;".
  while (amp >= 0) {
    result += view.mid(pos, amp - pos);
    qsizetype consumed = ReadCharacterReference(view, amp, result);
    for (const auto& e : entities) {
      if (consumed > 0) break;
      if (view.mid(amp, e.entity.size()).compare(e.entity, Qt::CaseInsensitive) == 0) {
        result += e.character;
        consumed = e.entity.size();
      }
    }
    if (consumed == 0) {
      result += u'&';
      consumed = 1;
    }
    pos = amp + consumed;
    amp = text.indexOf(u'&', pos);
  }
  result += view.mid(pos);
  return result;
}

QString XmlReadElement(const QString& name, qsizetype& position, const QString& text, const QString& defaultValue,
                       bool upperCase) {
  return GuardedRead(name, [&]() -> QString {
    const std::optional<QStringView> value = FindElementValue(TagOf(name, upperCase), position, text);
    return value ? value->toString() : defaultValue;
  });
}

QStringView XmlReadElementView(const QString& name, qsizetype& position, QStringView text) {
  return FindElementValue(TagOf(name, true), position, text).value_or(QStringView());
}

namespace {

// FindElementValue on stored bytes.
std::optional<QByteArrayView> FindStoredElementValue(const QString& name, qsizetype& position,
                                                     QByteArrayView storedText) {
  // A tag that is not ASCII would need its bytes encoded; no reader asks for one.
  const QByteArray tag = TagOf(name, true).toLatin1();
  Q_ASSERT(std::all_of(tag.cbegin(), tag.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  const QByteArray opening = '<' + tag + '>';
  const QByteArray closing = "</" + tag + '>';
  return ValueBetweenTags(storedText, QByteArrayView(opening), QByteArrayView(closing), position);
}

// Whether a value holds a character reference. Values are a few characters
// long and mostly hold none: looked at in place, not by a library search.
bool HoldsReference(QStringView value) {
  const char16_t* const data = value.utf16();
  return std::find(data, data + value.size(), u'&') != data + value.size();
}

// A value with its references resolved, copied once.
QString UnescapedText(QStringView value) {
  return HoldsReference(value) ? XmlUnescape(value.toString()) : value.toString();
}

// Values from this long on that are most of their element's text are not
// copied out of it (LongValueOf).
constexpr qsizetype kLongValue = qsizetype(1) << 20;

// The element buffer of the model text (TXmlModelText) being read from stored
// bytes on this thread, and where the long values handed out of buffers end.
thread_local const QString* t_elementBuffer = nullptr;
struct TLongValueEnd {
  const QString* buffer;
  char16_t* end;
};
thread_local std::vector<TLongValueEnd> t_longValueEnds;

// A long value (a pasted document as a description, say) that is most of the
// element it stands in, as a QString that takes over the element buffer's
// block instead of a copy of it: a value of 60 MB is then held once, not
// twice, while its object is read. Only for the buffer of a model read from
// its file's bytes, which no one else holds, and a value that needs no
// reference resolved; a null text otherwise. The character after the value
// becomes the end mark every QString has when the buffer moves on to the next
// element (TXmlModelText::Value): until then the element reads as it stands.
QString LongValueOf(const QString& text, QStringView value) {
  if (&text != t_elementBuffer || value.size() < kLongValue || value.size() * 2 < text.size() || !text.isDetached())
    return QString();
  const char16_t* const begin = QStringView(text).utf16();
  const char16_t* const first = value.utf16();
  // Never at the very end of the text: an element's end tag follows its value.
  if (first < begin || first + value.size() >= begin + text.size() || HoldsReference(value)) return QString();
  QString::DataPointer block = text.data_ptr();
  block.ptr = const_cast<char16_t*>(first);
  block.size = value.size();
  t_longValueEnds.push_back({&text, block.ptr + block.size});
  return QString(std::move(block));
}

// The same as a view: the value itself, or its resolved text in storage.
QStringView UnescapedView(QStringView value, QString& storage) {
  if (!HoldsReference(value)) return value;
  storage = XmlUnescape(value.toString());
  return storage;
}

}  // namespace

QByteArrayView XmlReadElementView(const QString& name, qsizetype& position, QByteArrayView storedText) {
  return FindStoredElementValue(name, position, storedText).value_or(QByteArrayView());
}

QString XmlReadValue(const QString& name, qsizetype& position, const QString& text, const QString& defaultValue,
                     bool upperCase) {
  return XmlUnescape(XmlReadElement(name, position, text, defaultValue, upperCase));
}

bool XmlHasElement(const QString& name, qsizetype& position, const QString& text, QString* value) {
  const QString found = XmlReadElement(name, position, text, QString(), true);
  if (value != nullptr) *value = found;
  return !found.isEmpty();
}

bool XmlFindOwnElement(const QString& name, const QString& text, QStringView& value, bool upperCase) {
  // An absent child object (a column without a default) is read from the
  // empty text, field by field: nothing to look for there.
  if (text.isEmpty()) {
    value = QStringView();
    return false;
  }
  return GuardedRead(name, [&] {
    QString storage;
    return FindOwnElement(TagViewOf(name, upperCase, storage), text, value);
  });
}

QString XmlReadOwnElement(const QString& name, const QString& text, const QString& defaultValue, bool upperCase) {
  if (text.isEmpty()) return defaultValue;
  return GuardedRead(name, [&]() -> QString {
    QString storage;
    QStringView value;
    if (!FindOwnElement(TagViewOf(name, upperCase, storage), text, value)) return defaultValue;
    return value.toString();
  });
}

QString XmlBorrowOwnElement(const QString& name, const QString& text) {
  QStringView value;
  XmlFindOwnElement(name, text, value);
  return XmlBorrowedText(value);
}

QString XmlReadOwnValue(const QString& name, const QString& text, const QString& defaultValue, bool upperCase) {
  if (text.isEmpty()) return XmlUnescape(defaultValue);
  QStringView value;
  const bool found = GuardedRead(name, [&] {
    QString storage;
    return FindOwnElement(TagViewOf(name, upperCase, storage), text, value);
  });
  if (!found) return XmlUnescape(defaultValue);
  return UnescapedText(value);
}

QString XmlReadSharedValue(const QString& name, const QString& text) {
  QString storage;
  return SharedText(XmlOwnValueView(name, text, storage));
}

QStringView XmlOwnElementView(const QString& name, const QString& text, QStringView defaultValue) {
  QStringView value;
  return XmlFindOwnElement(name, text, value) ? value : defaultValue;
}

QStringView XmlOwnValueView(const QString& name, const QString& text, QString& storage, QStringView defaultValue) {
  return UnescapedView(XmlOwnElementView(name, text, defaultValue), storage);
}

// ---- TXmlOwnElementIndex ------------------------------------------------------------------

TXmlOwnElementIndex::TXmlOwnElementIndex(const QString& text)
    : m_text(text), m_data(text.constData()), m_size(text.size()), m_outer(nullptr) {
  if (const TXmlOwnElementIndex* inScope = For(text)) {
    m_active = inScope;
    return;
  }
  m_outer = t_innermostIndex;
  t_innermostIndex = this;
  m_inScope = true;
}

TXmlOwnElementIndex::~TXmlOwnElementIndex() {
  if (m_inScope) t_innermostIndex = m_outer;
  // A table the size of a whole model is let go; one of an object is kept.
  constexpr std::size_t kKeptTableBytes = std::size_t(1) << 20;
  constexpr std::size_t kKeptTables = 8;
  std::vector<std::vector<TNode>>& spare = SpareNodeTables();
  if (m_nodes.capacity() > 0 && m_nodes.capacity() * sizeof(TNode) <= kKeptTableBytes && spare.size() < kKeptTables) {
    m_nodes.clear();
    spare.push_back(std::move(m_nodes));
  }
}

std::vector<std::vector<TXmlOwnElementIndex::TNode>>& TXmlOwnElementIndex::SpareNodeTables() {
  thread_local std::vector<std::vector<TNode>> spare;
  return spare;
}

const TXmlOwnElementIndex* TXmlOwnElementIndex::For(const QString& text) {
  for (const TXmlOwnElementIndex* index = t_innermostIndex; index; index = index->m_outer) {
    // The same object, still holding the same characters.
    if (&index->m_text == &text && index->m_data == text.constData() && index->m_size == text.size()) return index;
  }
  return nullptr;
}

const TXmlOwnElementIndex::TChild* TXmlOwnElementIndex::Child(QStringView tag) const {
  // Fields are mostly read in the order they are written: the child after the
  // last one found is tried first.
  const qsizetype count = qsizetype(m_children.size());
  if (m_next < count && XmlSameTag(m_children[m_next].tag, tag)) return &m_children[m_next++];
  if (!(m_tagBits & XmlTagBit(tag))) return nullptr;
  if (!m_byTag.isEmpty()) {
    const auto found = m_byTag.constFind(tag);
    if (found == m_byTag.cend()) return nullptr;
    m_next = *found + 1;
    return &m_children[*found];
  }
  for (qsizetype i = 0; i < count; ++i) {
    if (!XmlSameTag(m_children[i].tag, tag)) continue;
    m_next = i + 1;
    return &m_children[i];
  }
  return nullptr;
}

void TXmlOwnElementIndex::AddChild(QStringView tag, qsizetype valueStart, qsizetype valueEnd) const {
  // The first direct child of each tag wins, as the scan takes it; a tag
  // whose bit is not set yet is new.
  const quint64 bit = XmlTagBit(tag);
  if ((m_tagBits & bit) && Child(tag)) return;
  m_children.push_back({tag, valueStart, valueEnd});
  m_tagBits |= bit;
  if (m_children.size() == kIndexHashFrom) {
    for (qsizetype i = 0; i < qsizetype(m_children.size()); ++i) m_byTag.insert(m_children[i].tag, i);
  } else if (m_children.size() > kIndexHashFrom) {
    m_byTag.insert(tag, qsizetype(m_children.size()) - 1);
  }
}

void TXmlOwnElementIndex::AddChildrenOf(const std::vector<TNode>& nodes, qsizetype first, qsizetype end,
                                        qsizetype shift) const {
  for (qsizetype i = first; i < end; i = nodes[i].subtreeEnd) {
    const TNode& node = nodes[i];
    const qsizetype start = node.end < 0 ? -1 : node.start - shift;
    const qsizetype stop = node.end < 0 ? -1 : node.end - shift;
    // A tag not met yet, among few: added without a look for it.
    const quint64 bit = XmlTagBit(node.tag);
    if (!(m_tagBits & bit) && qsizetype(m_children.size()) + 1 < kIndexHashFrom) {
      m_children.push_back({node.tag, start, stop});
      m_tagBits |= bit;
    } else {
      AddChild(node.tag, start, stop);
    }
  }
}

void TXmlOwnElementIndex::Build() const {
  m_built = true;
  if (!TakeFromOuter()) {
    Walk();
    AddChildrenOf(m_nodes, 0, qsizetype(m_nodes.size()), 0);
  }
  m_next = 0;
}

bool TXmlOwnElementIndex::TakeFromOuter() const {
  for (const TXmlOwnElementIndex* outer = m_outer; outer; outer = outer->m_outer) {
    if (m_data < outer->m_data || m_data + m_size > outer->m_data + outer->m_size) continue;
    if (!outer->m_built) outer->Build();
    if (outer->m_nodes.empty()) continue;
    const TNode* node = outer->NodeOf(QStringView(m_data, m_size));
    if (!node) return false;
    AddChildrenOf(outer->m_nodes, node - outer->m_nodes.data() + 1, node->subtreeEnd, m_data - outer->m_data);
    return true;
  }
  return false;
}

void TXmlOwnElementIndex::Walk() const {
  m_walked = true;
  const QStringView text(m_data, m_size);
  const char16_t* const data = text.utf16();
  // The walk works on locals, written back at its end: millions of tags are
  // met, and members would be stored and loaded again for each one.
  std::vector<TNode> nodes;
  std::vector<std::vector<TNode>>& spare = SpareNodeTables();
  if (!spare.empty()) {
    nodes = std::move(spare.back());
    spare.pop_back();
  }
  // The table grows as the elements are met: a count of them first would
  // read the text twice, and a guess from its size would make the table of a
  // text of a few long values larger than the text. A spare table mostly has
  // the room already.
  bool plain = true;
  bool whole = true;
  // The elements open at this point, innermost last.
  QVarLengthArray<qsizetype, 16> open;
  qsizetype lt = -1;
  // Inlined into the loop over the marks: a call per mark would cost more
  // than the look at most marks.
  XmlForEachMark(text, [&](qsizetype at) __attribute__((always_inline)) {
    if (data[at] == u'<') {
      if (lt >= 0) plain = false;
      lt = at;
      return true;
    }
    if (lt < 0) return true;
    const qsizetype tagStart = lt;
    const qsizetype tagSize = at - lt - 1;
    lt = -1;
    const char16_t first = tagSize > 0 ? data[tagStart + 1] : u'\0';
    if (first == u'/') {
      // A closing tag with nothing open is passed over.
      if (open.isEmpty() || tagSize == 1) {
        whole = false;
        if (open.isEmpty()) return true;
      }
      TNode& node = nodes[std::size_t(open.back())];
      open.pop_back();
      if (XmlSameTag(QStringView(data + tagStart + 2, tagSize - 1), node.tag)) {
        node.end = tagStart;
      } else {
        node.end = kClosedByOther;
        whole = false;
      }
      node.subtreeEnd = qsizetype(nodes.size());
    } else if (first != u'?' && first != u'!') {
      if (tagSize == 0) whole = false;
      open.append(qsizetype(nodes.size()));
      nodes.push_back({QStringView(data + tagStart + 1, tagSize), at + 1, kLeftOpen, -1});
    } else {
      plain = false;
    }
    return true;
  });
  // Left open: everything after it is nested in it.
  for (const qsizetype index : open) nodes[std::size_t(index)].subtreeEnd = qsizetype(nodes.size());
  m_plain = plain;
  m_whole = whole && plain && lt < 0 && open.isEmpty();
  m_nodes = std::move(nodes);
}

bool TXmlOwnElementIndex::IsWholeWithout(const TXmlElementPlaces& places) const {
  if (!m_built) Build();
  // A table taken from an outer walk says nothing of this text's own tags.
  if (!m_walked || !m_whole) return false;
  // Every end tag closes a start tag of its name: the start tags tell all.
  for (const TNode& node : m_nodes)
    if (places.Notes(node.tag)) return false;
  return true;
}

namespace {

// The element NodeOf found last on this thread, in the table it was found in.
// An object's parts are read in the order they stand, each a few elements
// after the one before: from there a look at the next few spares a search
// through all of the object's elements, for every part of it read.
struct TNodeHint {
  const void* table = nullptr;
  qsizetype at = 0;
};
thread_local TNodeHint t_nodeHint;
constexpr qsizetype kNodeHintReach = 16;

}  // namespace

const TXmlOwnElementIndex::TNode* TXmlOwnElementIndex::NodeOf(QStringView part) const {
  if (m_nodes.empty()) return nullptr;
  // The element whose content starts last at or before the part: no element
  // starts in the line breaks that the value readers drop from its start.
  // Elements stand in the table in the order they start.
  const qsizetype offset = part.data() - m_data;
  const qsizetype count = qsizetype(m_nodes.size());
  qsizetype found = -1;
  if (t_nodeHint.table == m_nodes.data() && t_nodeHint.at < count && m_nodes[t_nodeHint.at].start <= offset) {
    const qsizetype reach = std::min(count, t_nodeHint.at + kNodeHintReach);
    qsizetype at = t_nodeHint.at;
    while (at + 1 < reach && m_nodes[at + 1].start <= offset) ++at;
    if (at + 1 == count || m_nodes[at + 1].start > offset) found = at;
  }
  if (found < 0) {
    const auto after = std::upper_bound(m_nodes.cbegin(), m_nodes.cend(), offset,
                                        [](qsizetype at, const TNode& node) { return at < node.start; });
    if (after == m_nodes.cbegin()) return nullptr;
    found = (after - m_nodes.cbegin()) - 1;
  }
  t_nodeHint = {m_nodes.data(), found};
  const TNode& node = m_nodes[found];
  if (node.end < 0) return nullptr;
  // The element's content, raw or as a value reader gives it.
  const QStringView raw(m_data + node.start, node.end - node.start);
  if (raw.data() == part.data() && raw.size() == part.size()) return &node;
  const QStringView cleaned = XmlCleanedValue(raw);
  return cleaned.data() == part.data() && cleaned.size() == part.size() ? &node : nullptr;
}

const TXmlOwnElementIndex* TXmlOwnElementIndex::Walked(QStringView part, qsizetype& first, qsizetype& end) {
  for (const TXmlOwnElementIndex* index = t_innermostIndex; index; index = index->m_outer) {
    if (part.data() < index->m_data || part.data() + part.size() > index->m_data + index->m_size) continue;
    if (!index->m_built) index->Build();
    if (index->m_nodes.empty()) continue;
    if (part.data() == index->m_data && part.size() == index->m_size) {
      first = 0;
      end = qsizetype(index->m_nodes.size());
      return index;
    }
    const TNode* node = index->NodeOf(part);
    if (!node) return nullptr;
    first = node - index->m_nodes.data() + 1;
    end = node->subtreeEnd;
    return index;
  }
  return nullptr;
}

bool TXmlOwnElementIndex::DirectChildren(QStringView part, const QStringList& tags,
                                         QList<QList<QStringView>>& elements) {
  qsizetype first = 0;
  qsizetype end = 0;
  const TXmlOwnElementIndex* index = Walked(part, first, end);
  // A text with declarations or stray "<" is walked as it is.
  if (!index || !index->m_plain) return false;
  elements = QList<QList<QStringView>>(tags.size());
  QVarLengthArray<bool, 8> ended(tags.size(), false);
  for (qsizetype i = first; i < end; i = index->m_nodes[i].subtreeEnd) {
    const TNode& node = index->m_nodes[i];
    qsizetype current = -1;
    for (qsizetype t = 0; t < tags.size() && current < 0; ++t)
      if (!ended[t] && XmlSameTag(tags[t], node.tag)) current = t;
    if (current < 0) continue;
    if (node.end == kLeftOpen) break;
    if (node.end == kClosedByOther)
      ended[current] = true;
    else
      elements[current].append(QStringView(index->m_data + node.start, node.end - node.start));
  }
  return true;
}

bool TXmlOwnElementIndex::Find(QStringView tag, QStringView& value) const {
  if (!m_built) Build();
  const TChild* child = Child(tag);
  if (!child) {
    value = QStringView();
    return false;
  }
  value = child->valueStart < 0
              ? QStringView()
              : XmlCleanedValue(QStringView(m_text).mid(child->valueStart, child->valueEnd - child->valueStart));
  return true;
}

bool TXmlOwnElementIndex::FindOwnBuilt(QStringView tag, QStringView& value) const {
  if (m_size == 0) {
    value = QStringView();
    return false;
  }
  if (!m_built) {
    try {
      Build();
    } catch (const EKORError& e) {
      ThrowReadError(tag.toString(), e.Message());
    } catch (const std::exception& e) {
      ThrowReadError(tag.toString(), QString::fromLocal8Bit(e.what()));
    }
  }
  // A field the object does not have is mostly known to be absent by its bit.
  if (!(m_tagBits & XmlTagBit(tag))) {
    value = QStringView();
    return false;
  }
  return Find(tag, value);
}

QStringView TXmlOwnElementIndex::OwnValueView(QStringView tag, QString& storage, QStringView defaultValue) const {
  return UnescapedView(OwnView(tag, defaultValue), storage);
}

QString TXmlOwnElementIndex::OwnValue(QStringView tag) const {
  QStringView value;
  if (!FindOwn(tag, value)) return QString();
  if (QString whole = LongValueOf(m_text, value); !whole.isNull()) return whole;
  return UnescapedText(value);
}

QString TXmlOwnElementIndex::SharedValue(QStringView tag) const {
  QString storage;
  return SharedText(OwnValueView(tag, storage));
}

QString TXmlOwnElementIndex::BorrowOwn(QStringView tag) const {
  QStringView value;
  FindOwn(tag, value);
  return XmlBorrowedText(value);
}

// ---- TXmlElementFinder --------------------------------------------------------------------

TXmlElementPlaces::TXmlElementPlaces(const QStringList& names) {
  for (const QString& name : names) m_tags.append(TagOf(name, true));
  m_places.resize(m_tags.size());
  std::fill(std::begin(m_firstWithBit), std::end(m_firstWithBit), qint16(-1));
  m_nextWithBit.assign(std::size_t(m_tags.size()), qint16(-1));
  // Later duplicates are left out of the chains: the first of a tag answers.
  qint16 lastWithBit[64];
  for (qsizetype i = 0; i < m_tags.size(); ++i) {
    if (m_byTag.contains(m_tags[i])) continue;
    m_byTag.insert(m_tags[i], i);
    const quint64 tagBit = XmlTagBit(QStringView(m_tags[i]));
    m_tagBits |= tagBit;
    const int bit = std::countr_zero(tagBit);
    if (m_firstWithBit[bit] < 0)
      m_firstWithBit[bit] = qint16(i);
    else
      m_nextWithBit[std::size_t(lastWithBit[bit])] = qint16(i);
    lastWithBit[bit] = qint16(i);
  }
}

template <class View>
qsizetype TXmlElementPlaces::IndexOf(View tag) const {
  for (qint16 i = m_firstWithBit[std::countr_zero(XmlTagBit(tag))]; i >= 0; i = m_nextWithBit[std::size_t(i)]) {
    const QString& noted = m_tags[i];
    if (noted.size() != tag.size()) continue;
    const char16_t* const chars = QStringView(noted).utf16();
    qsizetype at = 0;
    while (at < tag.size() && chars[at] == char16_t(tag[at].unicode())) ++at;
    if (at == tag.size()) return i;
  }
  return -1;
}

// Notes asks for it from the header.
template qsizetype TXmlElementPlaces::IndexOf(QStringView tag) const;

bool TXmlElementPlaces::Note(QStringView tagName, qsizetype lt) {
  const bool closing = tagName.startsWith(u'/');
  const QStringView tag = closing ? tagName.sliced(1) : tagName;
  const qsizetype found = IndexOf(tag);
  if (found < 0) return false;
  (closing ? m_places[found].closing : m_places[found].opening).push_back(lt);
  return true;
}

bool TXmlElementPlaces::Note(QByteArrayView tagName, qsizetype lt) {
  const bool closing = tagName.startsWith('/');
  const QByteArrayView tag = closing ? tagName.sliced(1) : tagName;
  // The tags looked for are ASCII, the same in bytes as in characters: a tag
  // that holds another byte is none of them.
  const QLatin1StringView latin(tag);
  const qsizetype found = IndexOf(latin);
  if (found < 0) return false;
  for (const char c : tag)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  (closing ? m_places[found].closing : m_places[found].opening).push_back(lt);
  return true;
}

TXmlElementFinder::TXmlElementFinder(const QString& text, const QStringList& names) : m_text(text) {
  TXmlElementPlaces places(names);
  // Every occurrence of "<TAG>" is a tag as ForEachTag walks them: no "<" or
  // ">" stands inside it.
  const QStringView view(text);
  ForEachTag(view, [&](qsizetype lt, qsizetype gt) {
    places.Note(view.sliced(lt + 1, gt - lt - 1), lt);
    return true;
  });
  TakePlaces(places);
}

TXmlElementFinder::TXmlElementFinder(QByteArrayView storedText, const QStringList& names) {
  TXmlElementPlaces places(names);
  // ForEachTag's walk: a tag runs from the last "<" before a ">" to it.
  qsizetype lt = -1;
  XmlForEachMark(storedText, [&](qsizetype at) {
    if (storedText[at] == '<') {
      lt = at;
    } else if (lt >= 0) {
      places.Note(storedText.sliced(lt + 1, at - lt - 1), lt);
      lt = -1;
    }
    return true;
  });
  TakePlaces(places);
}

TXmlElementFinder::TXmlElementFinder(const QString& text, const TXmlElementPlaces& places, qsizetype from)
    : m_text(text) {
  TakePart(places, from, text.size());
}

TXmlElementFinder::TXmlElementFinder(qsizetype size, const TXmlElementPlaces& places, qsizetype from) {
  TakePart(places, from, size);
}

void TXmlElementFinder::TakePlaces(TXmlElementPlaces& places) {
  m_tags = std::move(places.m_tags);
  m_places = std::move(places.m_places);
  m_byTag = std::move(places.m_byTag);
}

void TXmlElementFinder::TakePart(const TXmlElementPlaces& places, qsizetype from, qsizetype size) {
  m_tags = places.m_tags;
  m_byTag = places.m_byTag;
  // The tags of the part, moved to its offsets.
  const auto part = [&](const std::vector<qsizetype>& all) {
    const auto first = std::lower_bound(all.cbegin(), all.cend(), from);
    const auto last = std::lower_bound(first, all.cend(), from + size);
    std::vector<qsizetype> offsets;
    offsets.reserve(std::size_t(last - first));
    for (auto at = first; at != last; ++at) offsets.push_back(*at - from);
    return offsets;
  };
  m_places.reserve(places.m_places.size());
  for (const TPlaces& each : places.m_places) m_places.push_back({part(each.opening), part(each.closing)});
}

const TXmlElementFinder::TPlaces& TXmlElementFinder::PlacesOf(const QString& name) const {
  const auto found = m_byTag.constFind(TagOf(name, true));
  Q_ASSERT(found != m_byTag.cend());
  return m_places[*found];
}

bool TXmlElementFinder::HasOpeningTag(const QString& name, qsizetype position) const {
  const std::vector<qsizetype>& opening = PlacesOf(name).opening;
  const qsizetype from = std::max<qsizetype>(position, 1) - 1;
  return std::lower_bound(opening.cbegin(), opening.cend(), from) != opening.cend();
}

bool TXmlElementFinder::HasElement(const QString& name, qsizetype& position, QString* value) const {
  QStringView found;
  const bool has = HasElement(name, position, found);
  if (value != nullptr) *value = found.toString();
  return has;
}

bool TXmlElementFinder::FindElement(const QString& name, qsizetype& position, qsizetype& start,
                                    qsizetype& end) const {
  const TPlaces& places = PlacesOf(name);
  const qsizetype tagSize = name.size();
  const qsizetype from = std::max<qsizetype>(position, 1) - 1;
  const auto open = std::lower_bound(places.opening.cbegin(), places.opening.cend(), from);
  if (open == places.opening.cend()) return false;
  const qsizetype valueStart = *open + tagSize + 2;
  const auto close = std::lower_bound(places.closing.cbegin(), places.closing.cend(), valueStart);
  if (close == places.closing.cend()) return false;
  position = *close + tagSize + 3 + 1;
  start = valueStart;
  end = *close;
  return true;
}

bool TXmlElementFinder::HasElement(const QString& name, qsizetype& position, QStringView& value) const {
  value = GuardedRead(name, [&]() -> QStringView {
    qsizetype start = 0;
    qsizetype end = 0;
    if (!FindElement(name, position, start, end)) return QStringView();
    return XmlCleanedValue(m_text.mid(start, end - start));
  });
  return !value.isEmpty();
}

// ---- TXmlModelText ------------------------------------------------------------------------

QString TXmlModelText::ReadElement(const QString& name, const QString& defaultValue) const {
  qsizetype position = 0;
  if (m_text) return XmlReadElement(name, position, *m_text, defaultValue);
  const std::optional<QByteArrayView> value = FindStoredElementValue(name, position, m_bytes);
  return value ? DecodeWindows1252(*value) : defaultValue;
}

TXmlElementFinder TXmlModelText::Finder(const QStringList& names, const TXmlElementPlaces* places,
                                        qsizetype from) const {
  if (places) return m_text ? TXmlElementFinder(*m_text, *places, from) : TXmlElementFinder(m_size, *places, from);
  return m_text ? TXmlElementFinder(*m_text, names) : TXmlElementFinder(m_bytes, names);
}

TXmlModelText::~TXmlModelText() {
  EndLongValues();
  if (t_elementBuffer == &m_value) t_elementBuffer = m_outerBuffer;
}

void TXmlModelText::EndLongValues() {
  std::erase_if(t_longValueEnds, [this](const TLongValueEnd& end) {
    if (end.buffer != &m_value) return false;
    *end.end = u'\0';
    return true;
  });
}

bool TXmlModelText::IsEmptyValue(qsizetype start, qsizetype end) const {
  if (m_text) return XmlCleanedValue(QStringView(*m_text).mid(start, end - start)).isEmpty();
  return XmlCleanedValue(m_bytes.sliced(start, end - start)).isEmpty();
}

TXmlModelText TXmlModelText::OtherReader() const {
  if (m_text) return TXmlModelText(*m_text);
  return TXmlModelText(m_bytes);
}

const QString& TXmlModelText::Value(qsizetype start, qsizetype end) {
  if (m_text) {
    m_value = XmlBorrowedText(XmlCleanedValue(QStringView(*m_text).mid(start, end - start)));
    return m_value;
  }
  const QByteArrayView bytes = XmlCleanedValue(m_bytes.sliced(start, end - start));
  // The buffer keeps its room from one element to the next, unless a long
  // value of the last element has taken it over (LongValueOf): its characters
  // are not copied into a fresh one. A fresh one is the element's size, not
  // the next power of two a growing text would take: a long value keeps it.
  EndLongValues();
  if (!m_value.isDetached() || m_value.capacity() < bytes.size())
    m_value = QString(bytes.size(), Qt::Uninitialized);
  else
    m_value.resize(bytes.size());
  if (t_elementBuffer != &m_value) {
    m_outerBuffer = t_elementBuffer;
    t_elementBuffer = &m_value;
  }
  DecodeWindows1252Into(bytes, reinterpret_cast<char16_t*>(m_value.data()));
  return m_value;
}

QList<QList<QStringView>> XmlDirectChildElements(QStringView text, const QStringList& tags) {
  QList<QList<QStringView>> elements(tags.size());
  if (TXmlOwnElementIndex::DirectChildren(text, tags, elements)) return elements;
  QList<bool> ended(tags.size(), false);
  qsizetype listsOpen = tags.size();
  if (listsOpen == 0) return elements;
  qsizetype depth = 0;
  qsizetype valueStart = -1;
  qsizetype current = -1;
  // A tag runs from a "<" to the first ">" after it.
  qsizetype lt = -1;
  XmlForEachMark(text, [&](qsizetype gt) {
    if (text[gt] == u'<') {
      if (lt < 0) lt = gt;
      return true;
    }
    if (lt < 0) return true;
    const QStringView name = text.sliced(lt + 1, gt - lt - 1);
    if (name.startsWith(u'/')) {
      if (depth > 0) --depth;
      if (depth == 0 && valueStart >= 0) {
        if (XmlSameTag(name.sliced(1), tags[current])) {
          elements[current].append(text.mid(valueStart, lt - valueStart));
        } else {
          ended[current] = true;
          --listsOpen;
        }
        valueStart = -1;
      }
    } else {
      if (depth == 0) {
        current = -1;
        for (qsizetype t = 0; t < tags.size() && current < 0; ++t)
          if (!ended[t] && XmlSameTag(tags[t], name)) current = t;
        if (current >= 0) valueStart = gt + 1;
      }
      ++depth;
    }
    lt = -1;
    return listsOpen > 0;
  });
  return elements;
}

QString XmlNextTagName(const QString& text, qsizetype& position) {
  // The scan starts at the character before the position, so that the ">"
  // returned last time is passed over as text outside a tag.
  qsizetype nameStart = -1;
  for (qsizetype k = std::max<qsizetype>(position - 2, 0); k < text.size(); ++k) {
    if (text[k] == u'<') {
      nameStart = k + 1;
    } else if (text[k] == u'>' && nameStart >= 0) {
      position = k + 1;
      return text.mid(nameStart, k - nameStart);
    }
  }
  return QString();
}

QString XmlRemoveElements(const QString& name, QString text) {
  const QString tag = UpperText(name);
  const QString opening = u'<' % tag % u'>';
  const QString closing = u"</" % tag % u'>';
  // The kept runs move to the front in place, each once: a text of many
  // elements is not copied once per element.
  qsizetype read = 0;
  qsizetype write = 0;
  while (true) {
    const qsizetype open = text.indexOf(opening, read);
    const qsizetype close = open < 0 ? -1 : text.indexOf(closing, open + opening.size());
    if (close < 0) break;
    QChar* const data = text.data();
    std::copy(data + read, data + open, data + write);
    write += open - read;
    read = close + closing.size();
    if (QStringView(text).mid(read, 2) == u"\r\n") read += 2;
  }
  if (read == 0) return text;
  QChar* const data = text.data();
  std::copy(data + read, data + text.size(), data + write);
  text.truncate(write + text.size() - read);
  return text;
}

QString XmlTrimText(const QString& text) { return TrimBlanksAndLineBreaks(text); }

QStringView XmlTrimmedView(QStringView text) {
  const auto isTrimmed = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
  qsizetype begin = 0, end = text.size();
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

bool XmlFindElementInFile(const QString& fileName, qint64& start, qint64& end, const QString& tag) {
  if (!QFileInfo::exists(fileName))
    throw EKORFileError(QCoreApplication::translate("Xml", "File \"%1\" does not exist.").arg(fileName));
  if (tag.isEmpty()) throw EKORError(QCoreApplication::translate("Xml", "Tag may not be empty."));

  const QByteArray tagBytes = EncodeLatin1WithCharRefs(tag);
  TByteMatcher opening("<" + tagBytes + ">");
  TByteMatcher closing("</" + tagBytes + ">");
  QFile file(fileName);
  OpenFileForReading(file);
  const qint64 from = std::max<qint64>(start, 0);
  if (!file.seek(from)) return false;

  // One stream: first the opening tag, then the content with its nesting
  // counted. The matchers carry partial tags across block boundaries.
  qint64 offset = from;
  qint64 contentStart = -1;
  int depth = 0;
  QByteArray block;
  while (!(block = file.read(kFileBlockSize)).isEmpty()) {
    for (char byte : block) {
      const bool opened = opening.Feed(byte);
      const bool closed = contentStart >= 0 && closing.Feed(byte);
      if (contentStart < 0) {
        if (opened) {
          contentStart = offset + 1;
          depth = 1;
        }
      } else if (opened) {
        ++depth;
      } else if (closed && --depth == 0) {
        start = contentStart;
        end = offset - closing.Length();
        return true;
      }
      ++offset;
    }
  }
  return false;
}
