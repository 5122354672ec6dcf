#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <vector>

class TXmlElementPlaces;

class QIODevice;
class TKORDataDictionary;
class TKORDiagrams;
class TKORSettingsList;
class TKORVersionInfo;

// The text of one project version (a VERSION block) and the checks that keep
// a damaged project file from opening as an empty or partial model.

// Where CheckElementText met the first element of a name: offsets of the "<" of
// its first start tag (one of its own, not text inside a declaration), of the
// first end tag of the name after it and of the end tag that closes it, and
// of the last declaration or comment ("<?", "<!") of the text; -1 for none.
// `places`, when given: the object tags the same check noted, with the
// offset in the checked text at which this text starts.
struct TKORElementTags {
  qsizetype start = -1;
  qsizetype firstEnd = -1;
  qsizetype end = -1;
  qsizetype lastDeclaration = -1;
  const TXmlElementPlaces* places = nullptr;
  qsizetype placesFrom = 0;
};

// The VERSION block of the parts given, in this order: the entry's VERSIONINFO,
// the PROJECTSETTINGS block, the DATADICT element, the DIAGRAMS block. No
// password (an element or setting named PASSWORD) is ever part of it.
QString WriteVersionXML(const TKORVersionInfo* entry, const TKORSettingsList* settings,
                        const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams);
// The same block, written at the end of out; the text before it is left alone.
void WriteVersionXML(QString& out, const TKORVersionInfo* entry, const TKORSettingsList* settings,
                     const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams);

// Writes text into a project file as the file holds it: ISO-8859-1 with
// character references (EncodeLatin1WithCharRefs), without any PASSWORD element
// (StripPasswords). A version goes out in pieces while it is being written, so
// that a model of many megabytes is never held whole, neither as text nor as
// bytes. A failed write stops all further writes; Ok tells.
class TKORVersionFileWriter {
public:
  explicit TKORVersionFileWriter(QIODevice& device) : m_device(device) {}
  void WriteBytes(const QByteArray& bytes);
  // The VERSION block of the parts given, as WriteVersionXML writes it, without
  // the line break before it (XmlTrimText).
  void WriteVersion(const TKORVersionInfo* entry, const TKORSettingsList* settings,
                    const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams);
  bool Ok() const { return m_ok; }

private:
  // Writes the text so far, once it has grown enough or when all is set. It is
  // called between objects, so every PASSWORD element in it is whole.
  void Spill(bool all);

  QIODevice& m_device;
  QString m_text;
  QByteArray m_bytes;
  bool m_ok = true;
};

// Reads the parts that have a receiver from a version text: the entry its
// VERSIONINFO, the settings the elements of PROJECTSETTINGS (added or
// replaced, others kept), the dictionary the DATADICT element (the whole text
// when there is none), the diagram list the DIAGRAMS block. Everything is read
// and checked before a receiver changes: on an error (EKORFormatError naming
// what is wrong) every receiver is left as it was. A DATADICT without a DBID
// element is refused: the model would silently change its target.
// The other parts are read from the text around the DATADICT element. The
// dictionary's text is cut out of `text` in place: pass it with std::move when
// the caller is done with it, and the version text is never copied.
// `dictionaryTags`: the caller has already found the text whole
// (CheckElementText) and gives the tags of its DATADICT element.
void ReadVersionXML(TKORVersionInfo* entry, TKORSettingsList* settings, TKORDataDictionary* dictionary,
                    QString text, TKORDiagrams* diagrams, const TKORElementTags* dictionaryTags = nullptr);
// The same for a version text as the file stores it (Windows-1252) that the
// caller has found whole, with the tags of its DATADICT element: the model is
// decoded object by object as it is read, never whole.
void ReadVersionXML(TKORSettingsList* settings, TKORDataDictionary* dictionary, QByteArrayView storedText,
                    TKORDiagrams* diagrams, const TKORElementTags& dictionaryTags);

// The same for a version of the older layout (format 30) that a conversion
// has found whole (ConvertVersion3Text): the dictionary reads the model in the
// older layout from the version as the file stores it (`dictionaryTags` as
// the conversion gave them), its name templates given the current
// placeholders; the settings and the diagram list read `currentParts`, the
// version's other parts as the current layout has them.
void ReadOlderVersionXML(TKORSettingsList* settings, TKORDataDictionary* dictionary, QByteArrayView storedText,
                         const TKORElementTags& dictionaryTags, const QString& currentParts, TKORDiagrams* diagrams);

// The dictionary of a version text as the file stores it, checked and read
// object by object as a project file is (ReadVersionXML above): the objects'
// contents are checked as they are read, and a text found wrong that way is
// checked whole, so that the message names the first damage in it. The other
// parts of the version are not read.
void ReadVersionDictionary(QByteArrayView storedText, TKORDataDictionary& dictionary);

// Makes the text its part from start, length long: in place, without a copy,
// when the text is not shared.
void KeepTextPart(QString& text, qsizetype start, qsizetype length);

// The longest text between two tags (a value) and the longest tag that a
// project file, a version or a pasted text may hold, in characters: 64 MB.
// The checks below refuse a longer one before anything is decoded or copied,
// which would take several times its size.
inline constexpr qsizetype kMaxProjectTextRun = qsizetype(64) << 20;

// Checks that the element text is whole: every start tag is closed by its own
// end tag in the right nesting and no tag is cut off, and no value or tag is
// longer than kMaxProjectTextRun. Declarations ("<?...?>") are skipped. Throws
// EKORFormatError "<what> is damaged: <reason>." where the reason names the
// element and the line.
void CheckElementText(const QString& text, const QString& what);

// CheckElementText in the same one pass, noting the tags of the first element
// of each name, in the order of the names, and every tag in `places` when given
// (the tags it gives then carry them).
std::vector<TKORElementTags> CheckElementText(QStringView text, const QString& what,
                                              std::initializer_list<QStringView> names,
                                              TXmlElementPlaces* places = nullptr);
// The same check of a text as the file stores it (Windows-1252), without
// decoding it: the same offsets, the same messages.
std::vector<TKORElementTags> CheckElementText(QByteArrayView storedText, const QString& what,
                                              std::initializer_list<QStringView> names,
                                              TXmlElementPlaces* places = nullptr);
// CheckElementText of a project file as it stores its text, for the tags of
// VERSION and DATADICT, passing over the contents of the elements `places`
// notes inside the first DATADICT element: each one's end tag is searched for,
// and places counts it (PassedOver). The reader of the model checks each of
// them as it reads it (TXmlOwnElementIndex::IsWholeWithout the same places,
// which note VERSION and DATADICT too) and counts it (NoteConfirmed); the text
// has been checked whole only when the counts agree. Throws EKORFormatError on
// a fault, but its message may not name the first one in the text, which can
// lie in a content passed over: CheckElementText names that.
std::vector<TKORElementTags> CheckProjectFileText(QByteArrayView storedText, const QString& what,
                                                  TXmlElementPlaces& places);
// The tags as offsets into the part of the text from `from`, `length` long;
// none when the element does not lie in it.
TKORElementTags ShiftedTags(const TKORElementTags& tags, qsizetype from, qsizetype length);
// XmlReadElementView from the start of a text that CheckElementText accepted
// with these tags of the name (upper case): the same value, without a search
// through the element when the tags give its end. `whole` tells whether the
// value is itself a whole element text (its end tag is the one that closes
// it); false also where that is not known (tags that are not the text's own).
QStringView CheckedElementView(const QString& name, QStringView text, const TKORElementTags& tags, qsizetype& position,
                               bool* whole);
QByteArrayView CheckedElementView(const QString& name, QByteArrayView storedText, const TKORElementTags& tags,
                                  qsizetype& position, bool* whole);

// The text without any element named PASSWORD (raw, or escaped inside another
// value), each with the CR LF before it, and without the PASSWORD=value entry
// of any parameter text ("HOST=h;PASSWORD=pw;PORT=1" keeps "HOST=h;PORT=1"):
// a password never reaches a file.
QString StripPasswords(const QString& text);
// The same, in place, on the text from the offset on; a text without any
// PASSWORD is left untouched (not even detached).
void StripPasswords(QString& text, qsizetype from);
// Whether the word "password", in any case, stands anywhere in the text: a
// text without it is one StripPasswords leaves as it is.
bool HoldsPasswordWord(QStringView text);

// One direct child element of a block's content.
struct TKORElementSpan {
  QString name;
  qsizetype start = 0;   // 0-based offset of its "<"
  qsizetype length = 0;  // up to and including its end tag
};
// The direct child elements of a block's content, in order; text between them
// is skipped. Expects text that CheckElementText accepts.
QList<TKORElementSpan> DirectChildElements(QStringView content);

// Removes the first direct child element of that name (with the CR LF before
// it) and returns its raw value through `value`; false when there is none.
bool TakeDirectChild(QString& content, const QString& name, QString* value = nullptr);
