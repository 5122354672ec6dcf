#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <vector>

class TXmlElementPlaces;

// The checks that find the element text of a project file, a version or a
// pasted text whole before anything is read from it, so that a damaged text
// never opens as an empty or partial model.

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
// CheckElementText of a text as the file stores it, passing over the contents
// of the elements `places` notes inside the first element of the last name:
// each one's end tag is searched for, and places counts it (PassedOver). The
// reader of the model checks each of them as it reads it
// (TXmlOwnElementIndex::IsWholeWithout the same places) and counts it
// (NoteConfirmed); the text has been checked whole only when the counts
// agree. Throws EKORFormatError on a fault, but its message may not name the
// first one in the text, which can lie in a content passed over:
// CheckElementText names that.
std::vector<TKORElementTags> CheckElementTextPassingOver(QByteArrayView storedText, const QString& what,
                                                         std::initializer_list<QStringView> names,
                                                         TXmlElementPlaces& places);
// CheckElementTextPassingOver of a project file, for the tags of VERSION and
// DATADICT, passing over the contents of the objects inside the first
// DATADICT element (places notes VERSION and DATADICT too).
std::vector<TKORElementTags> CheckProjectFileText(QByteArrayView storedText, const QString& what,
                                                  TXmlElementPlaces& places);
// A version's content as a project file or the version store holds it
// (Windows-1252), with the place of its model as the check of the text found
// it: what the version's reader reads it by, without looking for it again.
struct TKORCheckedVersion {
  QByteArrayView text;
  // The value of its DATADICT element, and where the element reader leaves
  // off after that element (XmlReadElementView's position); 0 where there is
  // none: the whole text is then the model.
  QByteArrayView dictionary;
  qsizetype dictionaryPosition = 0;
  // Whether that value is itself a whole element text (CheckedElementView).
  bool dictionaryWhole = false;
  // The object tags the check noted, `placesFrom` the offset in the checked
  // text at which `text` starts; none where the check met no DATADICT
  // element inside `text`.
  const TXmlElementPlaces* places = nullptr;
  qsizetype placesFrom = 0;
};
// The version's model found in its text, with the tags of its DATADICT element
// that a check gave as offsets into the text (ShiftedTags; none for none).
TKORCheckedVersion CheckedVersion(QByteArrayView text, const TKORElementTags& dictionaryTags);
// Checks a version's text as the version store holds it, as CheckElementText
// or, with `passOver`, CheckElementTextPassingOver does for the tags of
// DATADICT (places noting VERSION and DATADICT too then), and finds its model.
TKORCheckedVersion CheckVersionText(QByteArrayView storedText, const QString& what, TXmlElementPlaces& places,
                                    bool passOver);

// A project file's parts, as the check of its text found them.
struct TKORProjectFileParts {
  // The current version: the content of the file's first VERSION element,
  // with the place of its model, and whether that content is itself a whole
  // element text (CheckedElementView).
  TKORCheckedVersion current;
  bool currentWhole = false;
  // The archived versions: the text from the end tag of the current one on.
  QByteArrayView archived;
};
// Checks a project file's text as the file stores it and finds its parts:
// with `passOver` as CheckProjectFileText checks it, else whole as
// CheckElementText does for the tags of VERSION and DATADICT, `places`
// noting the object tags. Throws EKORFormatError "<what> is damaged:
// <reason>." for a text that is not whole, has no "quintor" element or holds
// no version.
TKORProjectFileParts CheckProjectFileParts(QByteArrayView storedText, const QString& what, TXmlElementPlaces& places,
                                           bool passOver);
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
