#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QFile;
class QObject;

// Small text and list operations shared by the whole program.
//
// Positions in texts are 1-based (0 means "not found"), as stored texts and the
// template and XML code count them; offsets in files are 0-based byte offsets.
//
// Case: every "ignoring case" operation and every upper/lower-casing here uses
// one fixed table, Windows-1252/Latin-1: the ASCII letters, the Latin-1 letters
// (à-þ <-> À-Þ, except ÷/×) and the Windows-1252 pairs š/Š, œ/Œ, ž/Ž, ÿ/Ÿ. Other
// characters (ß, µ, anything outside the table) are left as they are, so the
// result never depends on the locale of the machine.

// ---- Case --------------------------------------------------------------------

QChar UpperChar(QChar c);
QChar LowerChar(QChar c);
QString UpperText(const QString& text);
QString LowerText(const QString& text);

// The key under which names are compared and hashed across the model: the name
// upper-cased with the table above. Two names are the same name exactly when
// their folded keys are equal.
QString FoldName(const QString& name);

// True when the two texts are equal ignoring case.
bool SameText(const QString& a, const QString& b);
// A hash of the name's folded key (FoldName) without making it: equal for
// names SameText finds equal, so that a hash of names keys them as they are.
size_t FoldedNameHash(QStringView name, size_t seed);

// The text as a QString that shares its characters with the last equal short
// text asked for on this thread: the type names, lengths, name templates, ID
// texts and common column names that thousands of objects of a model hold
// alike then take one block between them instead of one each.
QString SharedText(QStringView text);

// The case modes of object names; the value is the index into CaseModeNames()
// and is what the naming tool shows and the definition files store.
enum class TCaseMode : int {
  Mixed = 0,                          // "Mixed case": left as it is
  Upper = 1,                          // "Upper case"
  Lower = 2,                          // "Lower case"
  FirstCharUpper = 3,                 // "First char upper case"
  FirstCharAfterUnderscoreUpper = 4,  // "First char after "_" upper case"
};

const QStringList& CaseModeNames();
QString ConvertCase(TCaseMode mode, const QString& text);
// The mode whose name equals the text exactly; TCaseMode::Mixed when none does.
TCaseMode CaseModeFromName(const QString& name);

// ---- Textual forms -------------------------------------------------------------

QString BoolToOneZero(bool value);
bool OneZeroToBool(const QString& text);  // true exactly for "1"
bool OneZeroToBool(QStringView text);
QString BoolToYesNo(bool value);
bool YesNoToBool(const QString& text);  // true for "Yes" ignoring case

// The value of an optional "-" and one to nine digits, read without the
// general number parse: the IDs and flags of every object of a model are such
// numbers. False for any other text, which the callers parse as before.
bool TryParseShortDecimal(QStringView text, int& value);
// False for the empty text; true when every character after an optional
// leading "-" is a digit (a lone "-" counts as true).
bool IsIntegerText(const QString& text);
// The value when the text is an integer that fits 32 bits; 0 otherwise. Never throws.
int StrToIntSafe(const QString& text);
int StrToIntSafe(QStringView text);
bool IsDigitsOnly(const QString& text);

// Reads the stored form "yyyy-mm-dd hh:mm". Never throws. An invalid date part
// gives 1980-01-01, an invalid time part 00:00; seconds are 0. A date alone
// ("yyyy-mm-dd") is that date at 00:00; any other text (the empty text too) gives
// the current date and time.
QDateTime TextToDateTime(const QString& text);

// ---- Text operations -------------------------------------------------------------

bool TextStartsWith(const QString& text, const QString& prefix);  // ignoring case; "" -> true
bool TextEndsWith(const QString& text, const QString& suffix);    // ignoring case
// Ends a folder path with the separator "/" unless it already ends with "/" or
// "\" (stored paths may carry either); the empty text stays empty.
QString AddTrailingBackslash(const QString& text);
QString DropLastChar(const QString& text);
QString UpperFirstChar(const QString& text);
QString PadRight(const QString& text, QChar fill, qsizetype width);

// Replaces every occurrence of the placeholder (ignoring case) by the value. An
// optional section in braces around the first occurrence ("{ COMMENT '%c%'}")
// is dropped whole when the value is empty, and loses only its braces otherwise;
// the nearest brace decides, nested braces are not supported. The substitution
// is one pass over the template: a value is never searched again, so a value
// holding a placeholder, "{", "}" or "&^" comes out literally.
QString ReplaceTemplateValue(const QString& text, const QString& placeholder, const QString& value);
// Whether braces in a template mark optional sections (statement templates) or
// are plain text (name templates).
enum class TTemplateSections : quint8 { Optional, None };
// The same for several placeholders at once, treated in list order as if
// ReplaceTemplateValue were called for each in turn, but without ever scanning
// a substituted value: the form for filling a whole template.
QString ReplaceTemplateValues(const QString& text, const QList<QPair<QString, QString>>& values,
                              TTemplateSections sections = TTemplateSections::Optional);
// The same, with plain replacements in the same pass: every occurrence
// (ignoring case) of each plain text among the characters of the template that
// no placeholder took is replaced, with no section rule. Templates write the
// characters they cannot hold this way ("#13#10" for a line break), and what
// the plain replacements put in is no more scanned than a value is.
QString ReplaceTemplateValues(const QString& text, const QList<QPair<QString, QString>>& values,
                              const QList<QPair<QString, QString>>& plainValues, TTemplateSections sections);
// The same, appended to `out`: a text built of many fills (the columns of a
// table) is written once, not copied from each fill.
void AppendTemplateValues(QString& out, const QString& text, const QList<QPair<QString, QString>>& values,
                          const QList<QPair<QString, QString>>& plainValues, TTemplateSections sections);

// The parts between occurrences of the delimiter (exact, any length), empty
// parts included; a trailing delimiter gives a final empty part; "" gives none.
QStringList SplitString(const QString& text, const QString& delimiter);
// CR LF pairs become blanks, then SplitString on a single blank.
QStringList SplitWords(const QString& text);
QString JoinStrings(const QStringList& strings, const QString& separator);
// Overlapping occurrences included; 0 for an empty pattern.
int CountOccurrences(const QString& text, const QString& pattern);
// Position of the last occurrence lying wholly within the first n characters; 0 when none.
qsizetype LastPosWithin(const QString& pattern, const QString& text, qsizetype n);
// Position of the first occurrence at or after start (0 and 1 mean the start); 0 when none.
qsizetype PosFrom(const QString& pattern, const QString& text, qsizetype start);
// Similarity of two names in percent (0..100), exact comparison.
int TextSimilarity(const QString& a, const QString& b);
// Removes blanks, CR and LF from both ends.
QString TrimBlanksAndLineBreaks(const QString& text);
// Removes one leading tab from every line; every line is ended by CR LF.
QString RemoveLeadingTabs(const QString& text);

// ---- File ranges -------------------------------------------------------------

// Opens the file (named by the QFile) for reading. Throws EKORFileError
// "File "<name>" does not exist." for a missing file, and EKORFileError naming
// the system's reason when it cannot be opened.
void OpenFileForReading(QFile& file);

// The bytes at offsets from..to inclusive. The range is clamped to the file:
// reading past the end never happens; empty when to < from or from lies past
// the end. Throws EKORFileError "File "<name>" does not exist." for a missing
// file, and EKORFileError when the file cannot be read.
QByteArray ReadFileBytes(const QString& fileName, qint64 from, qint64 to);
// ReadFileBytes decoded as Windows-1252, the encoding stored files are read in.
QString ReadFileRange(const QString& fileName, qint64 from, qint64 to);
// 0-based offset of the first occurrence of the bytes at or after start,
// scanning in 2048-byte blocks; -1 when absent (or the text is empty). Throws
// like ReadFileBytes for a missing file.
qint64 FindTextInFile(const QString& fileName, const QByteArray& text, qint64 start);

// A byte pattern matched one byte at a time, so that a stream read in blocks
// finds every occurrence, also one that straddles a block boundary or starts
// inside a failed partial match (prefix function, no backing up).
class TByteMatcher {
public:
  explicit TByteMatcher(QByteArray pattern);
  // Feeds the next byte; true when it completes an occurrence.
  bool Feed(char byte) {
    if (m_pattern.isEmpty()) return false;
    while (m_matched > 0 && m_pattern[m_matched] != byte) m_matched = m_fallback[m_matched - 1];
    if (m_pattern[m_matched] == byte) ++m_matched;
    if (m_matched < m_pattern.size()) return false;
    m_matched = m_fallback[m_matched - 1];
    return true;
  }
  qsizetype Length() const { return m_pattern.size(); }
  void Reset() { m_matched = 0; }

private:
  QByteArray m_pattern;
  std::vector<qsizetype> m_fallback;
  qsizetype m_matched = 0;
};

// ---- Substring search (positions 1-based, 0 = absent) ----------------------------

// Start must be at least 1; past the end gives 0.
qsizetype FindCharFrom(const QString& text, QChar c, qsizetype start);
qsizetype FindPattern(const QString& text, const QString& pattern, qsizetype start);
qsizetype FindPatternNoCase(const QString& text, const QString& pattern, qsizetype start);
// Last occurrence starting at or before start (0 = from the end), ignoring case.
qsizetype FindLastNoCase(const QString& text, const QString& pattern, qsizetype start);
// Non-overlapping, left to right; an empty `from` leaves the text unchanged.
QString ReplaceAll(const QString& text, const QString& from, const QString& to, bool caseSensitive);
// Every section from a start tag to the next end tag (tags included) becomes
// what the callback makes of the text between the tags. A start tag with no end
// tag after it is copied as it is.
QString ReplaceTaggedSections(const QString& text, const QString& startTag, const QString& endTag,
                              const std::function<QString(const QString&)>& callback);
// Count characters from start, clamped; empty when start or count < 1 or start is past the end.
QString SubText(const QString& text, qsizetype start, qsizetype count);
QString LeftText(const QString& text, qsizetype n);
// Parts between the separators; an empty part between two separators is kept,
// a trailing empty part is not.
QStringList SplitByChar(const QString& text, QChar separator);
// Non-overlapping occurrences; 0 for an empty pattern.
int CountPatternMatches(const QString& text, const QString& pattern, bool caseSensitive);

// ---- Lists and the program --------------------------------------------------------

// Deletes every item from the last to the first and empties the list.
template <typename T>
void FreeListObjects(QList<T*>& list) {
  while (!list.isEmpty()) delete list.takeLast();
}

template <typename T>
void CopyList(const QList<T>& source, QList<T>& destination) {
  destination = source;
}

// Appends the source's items in order; without allowDuplicates an item that
// the destination already holds is skipped.
template <typename T>
void AppendListItems(QList<T>& destination, const QList<T>& source, bool allowDuplicates) {
  destination.reserve(destination.size() + source.size());
  if (allowDuplicates) {
    destination.append(source);
    return;
  }
  QSet<T> present(destination.cbegin(), destination.cend());
  for (const T& item : source)
    if (!present.contains(item)) {
      present.insert(item);
      destination.append(item);
    }
}

template <typename T>
bool ListsEqual(const QList<T>& a, const QList<T>& b) {
  return a == b;
}

// The first descendant of the object whose objectName equals the name ignoring case.
QObject* FindComponentByName(QObject* form, const QString& name);

// The folder of the program file, ending with "/".
QString GetAppFolder();
// Replaces the program folder for the rest of the process (tests that lay out a
// program folder of their own); the empty text goes back to the program file's.
void SetAppFolder(const QString& folder);

inline int MaxInteger(int a, int b) { return a > b ? a : b; }
inline int MinInteger(int a, int b) { return a < b ? a : b; }
