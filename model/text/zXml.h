#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <functional>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// XML element text: the form in which the model, the project file, settings
// and attribute packages are stored. Elements have upper-case tags and no
// attributes; they are built by string building and read back by searching
// for tags, not by an XML parser.
//
// Positions in texts are 1-based (0 and 1 both mean the start of the text);
// offsets in files are 0-based byte offsets. Stored files are decoded with
// DecodeWindows1252 and written with EncodeLatin1WithCharRefs (zEncoding.h).

// CR LF, "<TAG>", the escaped value, "</TAG>". The tag is the name upper-cased
// when upperCase is set, else as given.
QString XmlElement(const QString& name, const QString& value, bool upperCase = true);
// CR LF, "<name>", the body as given, CR LF, "</name>".
QString XmlBlock(const QString& name, const QString& body);

// "&" -> "&amp;", ">" -> "&gt;", "<" -> "&lt;", '"' -> "&quot;", NUL -> blank.
QString XmlEscape(const QString& text);
// Text for an HTML page: "&", "<", ">" and '"' escaped as XmlEscape does; the
// control characters HTML text may not hold (NUL and the others below blank
// but tab, line feed and carriage return) are left out, as no reference may
// stand for them either.
QString HtmlEscape(QStringView text);

// The same texts as XmlElement, XmlBlock's frame and XmlEscape, written at the
// end of out: a whole model is built in one growing buffer instead of each
// object's text being built and then copied into its owner's.
void XmlAppendElement(QString& out, QStringView name, QStringView value, bool upperCase = true);
// The number as QString::number writes it.
void XmlAppendElement(QString& out, QStringView name, qint64 value);
// An optional field: nothing at all while its value is empty.
inline void XmlAppendNonEmpty(QString& out, QStringView name, QStringView value) {
  if (!value.isEmpty()) XmlAppendElement(out, name, value);
}
// CR LF, "<name>" and CR LF, "</name>": what XmlBlock puts around its body.
void XmlAppendBlockOpen(QString& out, QStringView name);
void XmlAppendBlockClose(QString& out, QStringView name);
void XmlAppendEscaped(QString& out, QStringView text);

// Takes over the long values XmlAppendElement writes on this thread while it
// is in scope: a writer that sends its text out in pieces sends a value of
// many megabytes straight on instead of holding it in its buffer beside the
// model that has it. `write(out, name, value)` is asked for each value of at
// least `from` characters (the line breaks at its ends aside, which
// XmlAppendElement writes as references itself) once out holds the element's
// start tag and those before the value; it returns true when it has sent
// out's text and the value itself, leaving out for the rest, and false to
// have the value escaped into out as usual.
// Scopes nest, the innermost answering.
class TXmlLongValueWriter {
public:
  using TWrite = std::function<bool(QString& out, QStringView name, QStringView value)>;
  TXmlLongValueWriter(qsizetype from, TWrite write);
  ~TXmlLongValueWriter();
  TXmlLongValueWriter(const TXmlLongValueWriter&) = delete;
  TXmlLongValueWriter& operator=(const TXmlLongValueWriter&) = delete;
  // Whether the writer in scope, if any, has taken the value.
  static bool Took(QString& out, QStringView name, QStringView value);

private:
  qsizetype m_from;
  TWrite m_write;
  TXmlLongValueWriter* m_outer;
};
// Undoes XmlEscape and turns the character references "&#NNNN;" and "&#xHHHH;"
// back into their characters. Entity names match ignoring case. One pass, so
// that a user text that itself holds an entity or a character reference (written
// as "&amp;lt;", "&amp;#8364;") comes back unchanged.
QString XmlUnescape(const QString& text);

// The raw (still escaped) value of the first element of that name at or after
// position: the text up to the first closing tag after the opening tag. On
// success position moves past the closing tag. No opening tag: the default,
// position unchanged. No closing tag: the empty text, position unchanged.
// CR LF pairs, then single LFs, are dropped from both ends of the value.
// The first occurrence wins even inside a nested child element; to read an
// object's own fields use XmlReadOwnElement. Throws EKORFormatError
// "Error reading element "<name>" from XML: ..." for errors on the way.
QString XmlReadElement(const QString& name, qsizetype& position, const QString& text,
                       const QString& defaultValue = QString(), bool upperCase = true);
// XmlReadElement without copying: the value as a view into the text, a null
// view when there is no such element or it is not closed (position unchanged
// then, so compare it to tell these apart from an empty element).
QStringView XmlReadElementView(const QString& name, qsizetype& position, QStringView text);
// The value as the element readers give it: CR LF pairs, then single LFs,
// dropped from both ends (a lone CR stays).
QStringView XmlCleanedValue(QStringView value);
QByteArrayView XmlCleanedValue(QByteArrayView value);
// XmlReadElementView on the stored bytes of a text (Windows-1252, one byte
// per character): the same element, as bytes, without decoding them. A tag is
// plain ASCII, which no other byte decodes to.
QByteArrayView XmlReadElementView(const QString& name, qsizetype& position, QByteArrayView storedText);
// XmlReadElement, then XmlUnescape (of a returned default too).
QString XmlReadValue(const QString& name, qsizetype& position, const QString& text,
                     const QString& defaultValue = QString(), bool upperCase = true);
// True when the element (tag upper-cased) exists at or after position with a
// non-empty value; the raw value goes to *value when given.
bool XmlHasElement(const QString& name, qsizetype& position, const QString& text, QString* value = nullptr);

// The raw value of the element of that name among the DIRECT children of the
// block text (the text between a block's tags): elements inside nested blocks
// are skipped, so an object's own field is never taken from a child's element
// of the same name. Nesting is counted; a missing element gives the default,
// an unclosed one (or one closed by another tag) the empty text.
QString XmlReadOwnElement(const QString& name, const QString& text, const QString& defaultValue = QString(),
                          bool upperCase = true);
// XmlReadOwnElement, then XmlUnescape (of a returned default too).
QString XmlReadOwnValue(const QString& name, const QString& text, const QString& defaultValue = QString(),
                        bool upperCase = true);

// XmlReadOwnValue (with no default) as a SharedText: for the values that many
// objects hold alike (type names, lengths, name templates).
QString XmlReadSharedValue(const QString& name, const QString& text);

// The raw value of an own element (as XmlReadOwnElement takes it) as a view
// into text, valid while text lives unchanged: for values only parsed or looked
// at. False, value empty, when the element is missing; true with an empty value
// when it is empty, unclosed or closed by another tag.
bool XmlFindOwnElement(const QString& name, const QString& text, QStringView& value, bool upperCase = true);

// The raw value of an own element (as XmlReadOwnElement takes it) as a view
// into text, or the default when the element is missing: for values only
// converted or compared, read without a copy. Valid while text lives unchanged.
QStringView XmlOwnElementView(const QString& name, const QString& text, QStringView defaultValue = {});
// The same for XmlReadOwnValue: a value that holds an escape is unescaped into
// storage and the view shows that.
QStringView XmlOwnValueView(const QString& name, const QString& text, QString& storage,
                            QStringView defaultValue = {});

// A part of a text as a QString that shares the text's characters instead of
// copying them, for the readers that take a QString: a child object's element
// is read without a copy of it. Valid only while the text lives unchanged, and
// a copy of it shares the same characters, so it is passed down, never kept.
inline QString XmlBorrowedText(QStringView part) { return QString::fromRawData(part.data(), part.size()); }
// XmlReadOwnElement as such a borrowed text: for a child element that is read
// at once and not kept.
QString XmlBorrowOwnElement(const QString& name, const QString& text);

// Reading many fields of one element text. While an index is in scope for a
// text, XmlReadOwnElement, XmlReadOwnValue and XmlFindOwnElement answer for
// that same QString from a table of its direct child elements, built on the
// first question in one pass, instead of scanning the text once per field.
// The answers are the same either way. The text must stay unchanged while the
// index lives. Scopes nest, innermost first; one opened for a text that an
// outer scope already covers costs nothing. Per thread.
// The pass records every element of the text, nested ones too: an index opened
// inside it for the content of one of those elements (a column's element read
// where it stands in its table's text) takes its table from there, so that the
// characters of an object are walked once, not once per level they nest in.
class TXmlElementPlaces;

// A literal as a view, measured when the program is compiled: a view made of
// a plain literal measures it each time it runs, once per field read. For
// the tags and defaults of the field readers: u"NAME"_view.
consteval QStringView operator""_view(const char16_t* text, std::size_t size) {
  return QStringView(text, qsizetype(size));
}

// One bit of 64 for a tag, from its length and end characters: a field an
// object does not have is mostly known to be absent without a search. An ASCII
// tag has the same bit in bytes (Latin-1) as in characters.
template <class View>
quint64 XmlTagBit(View tag) {
  if (tag.isEmpty()) return 1;
  const unsigned key = unsigned(tag.size()) * 31u + tag.front().unicode() + tag.back().unicode() * 7u;
  return quint64(1) << (key & 63u);
}

// Whether two tag names are the same. Tags are a few characters long: they are
// compared in place, not by a library call, in the walks over millions of them.
inline bool XmlSameTag(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  const char16_t* const x = a.utf16();
  const char16_t* const y = b.utf16();
  for (qsizetype i = 0; i < a.size(); ++i)
    if (x[i] != y[i]) return false;
  return true;
}

class TXmlOwnElementIndex {
public:
  explicit TXmlOwnElementIndex(const QString& text);
  ~TXmlOwnElementIndex();
  TXmlOwnElementIndex(const TXmlOwnElementIndex&) = delete;
  TXmlOwnElementIndex& operator=(const TXmlOwnElementIndex&) = delete;

  // The index in scope for this text, or null.
  static const TXmlOwnElementIndex* For(const QString& text);
  // XmlFindOwnElement answered from the table; tag as it stands in the text.
  bool Find(QStringView tag, QStringView& value) const;

  // The field readers of the same names for this index's text, answered by
  // the index in scope for it (this one, or the outer one that was there
  // first), with the tag as it stands in the text (upper-case): an object reads
  // dozens of fields, each without a search for its index or a look at the
  // case of its tag.
  // XmlFindOwnElement.
  bool FindOwn(QStringView tag, QStringView& value) const {
    // Fields are mostly read in the order they are written: the child after
    // the one found last answers without a call.
    const TXmlOwnElementIndex& index = *m_active;
    if (index.m_next < qsizetype(index.m_children.size())) {
      const TChild& child = index.m_children[index.m_next];
      if (XmlSameTag(child.tag, tag)) {
        ++index.m_next;
        value = child.valueStart < 0 ? QStringView() : CleanedValue(child);
        return true;
      }
    }
    // Nor a search for a field the object does not have, mostly.
    if (index.m_built && !(index.m_tagBits & XmlTagBit(tag))) {
      value = QStringView();
      return false;
    }
    return index.FindOwnBuilt(tag, value);
  }
  // XmlOwnElementView.
  QStringView OwnView(QStringView tag, QStringView defaultValue = {}) const {
    QStringView value;
    return FindOwn(tag, value) ? value : defaultValue;
  }
  // XmlOwnValueView.
  QStringView OwnValueView(QStringView tag, QString& storage, QStringView defaultValue = {}) const;
  // XmlReadOwnValue without a default.
  QString OwnValue(QStringView tag) const;
  // XmlReadSharedValue.
  QString SharedValue(QStringView tag) const;
  // XmlBorrowOwnElement.
  QString BorrowOwn(QStringView tag) const;
  // XmlDirectChildElements answered from the walk of an index in scope, when
  // the part is the text of one or the content of an element in it; false
  // (elements unchanged) when it is not, or the text holds declarations or a
  // stray "<", which the walks read differently.
  static bool DirectChildren(QStringView part, const QStringList& tags, QList<QList<QStringView>>& elements);
  // Whether the text is whole as a tag check takes it (every element closed by
  // its own end tag, no end tag without its start, no tag empty or cut off, no
  // declaration or comment) and none of its elements has a tag that `places`
  // notes. Walks the text, when it has not been, for the fields read next: a
  // reader checks an element that a check passed over in the same walk.
  bool IsWholeWithout(const TXmlElementPlaces& places) const;

private:
  struct TChild {
    QStringView tag;
    qsizetype valueStart;  // -1: unclosed or closed by another tag
    qsizetype valueEnd;
  };
  // An element of the walked text: its tag, the content between its tags (end
  // below 0 when it is closed by another tag or not at all) and where the
  // elements nested in it end, in document order.
  struct TNode {
    QStringView tag;
    qsizetype start;
    qsizetype end;
    qsizetype subtreeEnd;
  };
  static constexpr qsizetype kClosedByOther = -1;
  static constexpr qsizetype kLeftOpen = -2;
  // The child's value as XmlCleanedValue gives it; most values have no line
  // break at either end to drop.
  QStringView CleanedValue(const TChild& child) const {
    const QStringView raw(m_data + child.valueStart, child.valueEnd - child.valueStart);
    if (raw.isEmpty() || (raw.front() != u'\r' && raw.front() != u'\n' && raw.back() != u'\n')) return raw;
    return XmlCleanedValue(raw);
  }
  // FindOwn past the child after the one found last: builds the table first.
  bool FindOwnBuilt(QStringView tag, QStringView& value) const;
  const TNode* NodeOf(QStringView part) const;
  static const TXmlOwnElementIndex* Walked(QStringView part, qsizetype& first, qsizetype& end);
  void Build() const;
  void Walk() const;
  bool TakeFromOuter() const;
  void AddChild(QStringView tag, qsizetype valueStart, qsizetype valueEnd) const;
  void AddChildrenOf(const std::vector<TNode>& nodes, qsizetype first, qsizetype end, qsizetype shift) const;
  const TChild* Child(QStringView tag) const;

  const QString& m_text;
  const QChar* m_data;
  qsizetype m_size;
  const TXmlOwnElementIndex* m_outer;
  // The index that answers for the text: this one, or the one in scope for it
  // when this one was made.
  const TXmlOwnElementIndex* m_active = this;
  bool m_inScope = false;
  mutable bool m_built = false;
  // Objects have a few dozen fields at most: kept without a heap block.
  mutable QVarLengthArray<TChild, 32> m_children;
  mutable qsizetype m_next = 0;      // where Child looks first
  mutable quint64 m_tagBits = 0;     // TagBit of every child's tag
  mutable QHash<QStringView, qsizetype> m_byTag;  // for texts of many children
  mutable std::vector<TNode> m_nodes;  // when this index walked its text
  // The node tables of indexes gone, for the next walks: every object of a
  // model is walked, and a fresh table each time would cost more than the walk.
  static std::vector<std::vector<TNode>>& SpareNodeTables();
  mutable bool m_plain = true;         // no declaration, comment or stray "<" met
  mutable bool m_walked = false;       // the table is this index's own walk
  mutable bool m_whole = true;         // what IsWholeWithout asks of the walk
};

// The places of the opening and closing tags of some elements in a text,
// noted tag by tag as a walk over the text meets them: a reader that walks a
// whole file anyway (its check) notes them for the finders of its parts.
class TXmlElementPlaces {
public:
  explicit TXmlElementPlaces(const QStringList& names);
  TXmlElementPlaces(const TXmlElementPlaces&) = delete;
  TXmlElementPlaces& operator=(const TXmlElementPlaces&) = delete;
  // The tag whose "<" stands at lt; tagName is the text between "<" and ">".
  // Tags are noted in the order of the text; true when this one is noted.
  bool Note(QStringView tagName, qsizetype lt);
  // The same for a tag of stored bytes (Windows-1252).
  bool Note(QByteArrayView tagName, qsizetype lt);
  // Whether the tag (no "/") is one of those noted.
  bool Notes(QStringView tag) const { return (m_tagBits & XmlTagBit(tag)) && IndexOf(tag) >= 0; }
  // A check that passed over the contents of some of the elements noted (it
  // found each one's end tag by a search) counts them here, and the reader of
  // the elements confirms each one it has found whole (IsWholeWithout): the
  // text was checked whole only when the counts agree. The reader's count is
  // kept beside the places it reads from, which are otherwise left alone.
  void NotePassedOver() { ++m_passedOver; }
  qsizetype PassedOver() const { return m_passedOver; }
  void NoteConfirmed(qsizetype count = 1) const { m_confirmed += count; }
  qsizetype Confirmed() const { return m_confirmed; }

private:
  friend class TXmlElementFinder;
  struct TPlaces {
    std::vector<qsizetype> opening;  // offsets of "<"
    std::vector<qsizetype> closing;
  };
  // The index of the tag among those noted, or -1.
  template <class View>
  qsizetype IndexOf(View tag) const;

  QStringList m_tags;
  std::vector<TPlaces> m_places;
  QHash<QStringView, qsizetype> m_byTag;
  // The tags by TagBit, each bit's first one and the next of each: every tag
  // of a file is looked up, and the few noted ones are told apart by a
  // comparison or two rather than a hash.
  quint64 m_tagBits = 0;  // XmlTagBit of every tag noted
  qint16 m_firstWithBit[64];
  std::vector<qint16> m_nextWithBit;
  qsizetype m_passedOver = 0;
  mutable qsizetype m_confirmed = 0;
};

// XmlHasElement for many searches through one large text: the opening and
// closing tags of the given elements are found in one pass, and each search is
// answered from their places with XmlReadElement's rules (the first opening tag
// at or after the position, the first closing tag after it), the position
// moving alike. The text must outlive the finder unchanged.
class TXmlElementFinder {
public:
  TXmlElementFinder(const QString& text, const QStringList& names);
  // The finder of a text that is the part from offset `from` of a larger text
  // whose tags (no "<" within any of them) the places have noted: no walk of
  // its own. The names are those the places were made for.
  TXmlElementFinder(const QString& text, const TXmlElementPlaces& places, qsizetype from);
  // The same for a text of that size known by its places only: FindElement
  // answers, HasElement does not.
  TXmlElementFinder(qsizetype size, const TXmlElementPlaces& places, qsizetype from);
  // The finder of stored bytes (Windows-1252), walked once: FindElement answers.
  TXmlElementFinder(QByteArrayView storedText, const QStringList& names);
  // HasElement's search: true with the raw content from start up to end when
  // the element is there and closed, position moved past its end tag; false,
  // position unchanged, when not.
  bool FindElement(const QString& name, qsizetype& position, qsizetype& start, qsizetype& end) const;
  // XmlHasElement(name, position, text, value); name one of those given.
  bool HasElement(const QString& name, qsizetype& position, QString* value = nullptr) const;
  // The same with the value as a view into the text: no copy of it.
  bool HasElement(const QString& name, qsizetype& position, QStringView& value) const;
  // Whether an opening tag of the element stands at or after the position.
  bool HasOpeningTag(const QString& name, qsizetype position) const;

private:
  using TPlaces = TXmlElementPlaces::TPlaces;
  const TPlaces& PlacesOf(const QString& name) const;
  void TakePlaces(TXmlElementPlaces& places);
  void TakePart(const TXmlElementPlaces& places, qsizetype from, qsizetype size);

  QStringView m_text;
  QStringList m_tags;
  std::vector<TPlaces> m_places;
  QHash<QStringView, qsizetype> m_byTag;
};

// Calls onMark(offset) for every "<" and ">" of the characters, in order,
// until it returns false. Texts hold millions of tags a few characters apart:
// the marks are found sixteen characters at a time, not by a search per tag.
// Stored bytes are walked as they are: "<" and ">" are plain ASCII, which no
// other byte decodes to.
template <class Char, class OnMark>
void XmlForEachMarkIn(const Char* data, qsizetype size, OnMark onMark) {
  qsizetype i = 0;
#ifdef __SSE2__
  const auto mask16 = [data](qsizetype at) {
    if constexpr (sizeof(Char) == 1) {
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      return _mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8('<')), _mm_cmpeq_epi8(chars, _mm_set1_epi8('>'))));
    } else {
      const auto marks = [](const Char* from) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        return _mm_or_si128(_mm_cmpeq_epi16(chars, _mm_set1_epi16(u'<')), _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'>')));
      };
      return _mm_movemask_epi8(_mm_packs_epi16(marks(data + at), marks(data + at + 8)));
    }
  };
  for (; i + 16 <= size; i += 16) {
    for (auto mask = static_cast<unsigned>(mask16(i)); mask != 0; mask &= mask - 1)
      if (!onMark(i + std::countr_zero(mask))) return;
  }
#endif
  for (; i < size; ++i)
    if ((data[i] == '<' || data[i] == '>') && !onMark(i)) return;
}

// Every reader that walks tags builds on these.
template <class OnMark>
void XmlForEachMark(QStringView text, OnMark onMark) {
  XmlForEachMarkIn(text.utf16(), text.size(), onMark);
}
template <class OnMark>
void XmlForEachMark(QByteArrayView text, OnMark onMark) {
  XmlForEachMarkIn(text.data(), text.size(), onMark);
}

// The text of a model as its readers take it: a text in memory, or the stored
// bytes of a file (Windows-1252) decoded element by element as the elements
// are read, into one buffer that serves them all. A model of hundreds of
// megabytes is then never decoded whole: fresh memory costs more to fill the
// first time than the decoding itself. Offsets are the same either way, one
// character per byte.
class TXmlModelText {
public:
  explicit TXmlModelText(const QString& text) : m_text(&text), m_size(text.size()) {}
  explicit TXmlModelText(QByteArrayView storedBytes) : m_bytes(storedBytes), m_size(storedBytes.size()) {}
  ~TXmlModelText();
  TXmlModelText(const TXmlModelText&) = delete;
  TXmlModelText& operator=(const TXmlModelText&) = delete;

  qsizetype Size() const { return m_size; }
  // XmlReadElement from the start of the text.
  QString ReadElement(const QString& name, const QString& defaultValue = QString()) const;
  // A finder of the elements with these tags: from the places a check of a
  // larger text noted (the text being its part from `from` on), else from a
  // walk of the text.
  TXmlElementFinder Finder(const QStringList& names, const TXmlElementPlaces* places, qsizetype from) const;
  // The content from start up to end as the element readers give it
  // (XmlCleanedValue). Borrowed, as XmlBorrowedText: valid until the next call
  // and while the text lives, never kept.
  const QString& Value(qsizetype start, qsizetype end);
  // Whether Value would give the empty text.
  bool IsEmptyValue(qsizetype start, qsizetype end) const;
  // Another reader of the same text with a buffer of its own, for elements
  // read on another thread (made and dropped on that thread).
  TXmlModelText OtherReader() const;

private:
  // Gives the long values taken over from the buffer (the object readers'
  // OwnValue) their end marks, once the element they stood in is read.
  void EndLongValues();

  const QString* m_text = nullptr;
  QByteArrayView m_bytes;
  qsizetype m_size;
  QString m_value;
  // The buffer of the model text read on this thread before this one, back
  // in place when this one goes.
  const QString* m_outerBuffer = nullptr;
};

// The raw contents of the direct child elements with each of the tags, in
// order, one list per tag, from one walk over the text, as views into it. Tags
// are matched whole, so ATTR never matches ATTRIBUTES; elements nested in a
// child are not met. An element left open ends every list; one closed by
// another tag ends its own. Where an index in scope has walked the text already
// (the text is its own or an element's content in it), the lists come from
// that walk.
QList<QList<QStringView>> XmlDirectChildElements(QStringView text, const QStringList& tags);

// The name of the next tag from the character before position on ("/NAME" for a
// closing tag); position moves to its ">". Empty, position unchanged, when no
// complete tag remains. Feed the position back in for the tag after it.
QString XmlNextTagName(const QString& text, qsizetype& position);

// The text without any complete element of that name (tag upper-cased), each
// from its start tag to the first end tag after it; a CR LF right after one goes
// with it. One pass, in place for a text passed in by std::move.
QString XmlRemoveElements(const QString& name, QString text);

// Removes CR, LF and blanks from both ends.
QString XmlTrimText(const QString& text);
// The same part of the text, as a view into it: no copy.
QStringView XmlTrimmedView(QStringView text);

// Finds the content of the element with the tag (as given, case-sensitive) in a
// file at or after byte offset start, without loading the file: streams it in
// 2048-byte blocks and counts nested elements of the same tag. True: start is
// the offset of the first content byte, end that of the last one (end = start - 1
// for an empty element); read them with ReadFileRange. False (start and end
// unchanged): no such element, or it is not closed. Throws EKORFileError
// "File "<name>" does not exist." and EKORError "Tag may not be empty.".
bool XmlFindElementInFile(const QString& fileName, qint64& start, qint64& end, const QString& tag);
