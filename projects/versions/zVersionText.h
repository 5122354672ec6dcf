#pragma once

#include "zElementCheck.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;
class TKORDataDictionary;
class TKORDiagrams;
class TKOROldVersions;
class TKORSettingsList;
class TKORStagedStore;
class TKORVersionInfo;

// The text of one project version (a VERSION block): written from the parts
// of a project, and read back into them.

// The VERSION block of the parts given, in this order: the entry's VERSIONINFO,
// the PROJECTSETTINGS block, the DATADICT element, the DIAGRAMS block. No
// password of the connection parameters that the settings hold is ever part
// of it (TKORSettingsList::SaveStoredToXML); every other text is written as
// it stands.
QString WriteVersionXML(const TKORVersionInfo* entry, const TKORSettingsList* settings,
                        const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams);
// The same block, written at the end of out; the text before it is left alone.
void WriteVersionXML(QString& out, const TKORVersionInfo* entry, const TKORSettingsList* settings,
                     const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams);

// Writes text into a project file as the file holds it: ISO-8859-1 with
// character references (EncodeLatin1WithCharRefs). A version goes out in
// pieces while it is being written, so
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
  // Writes the text so far, once it has grown enough or when all is set.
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
void ReadVersionXML(TKORVersionInfo* entry, TKORSettingsList* settings, TKORDataDictionary* dictionary,
                    QString text, TKORDiagrams* diagrams);

// A version's text as a project file or the version store holds it, found
// by its check, and the layout its parts are in.
struct TKORStoredVersion {
  TKORCheckedVersion checked;
  // A version of the older layout (format 30), as ConvertVersion3Text gives
  // it: the model is read in that layout and its name templates are given the
  // current placeholders; the version's other parts are `currentParts`, as the
  // current layout has them.
  bool olderLayout = false;
  QString currentParts;
};
// ReadVersionXML (without an entry) of a stored version: the model is read
// from the place its check found, decoded object by object as it is read,
// never whole; the other parts are read from the text around it, or from
// `currentParts` for the older layout. Nothing is looked for again.
void ReadStoredVersion(TKORSettingsList* settings, TKORDataDictionary* dictionary, const TKORStoredVersion& version,
                       TKORDiagrams* diagrams);

// Makes the text its part from start, length long: in place, without a copy,
// when the text is not shared.
void KeepTextPart(QString& text, qsizetype start, qsizetype length);

// The dictionary of a version text as the file stores it, checked and read
// object by object as a project file is (ReadVersionXML above): the objects'
// contents are checked as they are read, and a text found wrong that way is
// checked whole, so that the message names the first damage in it. The other
// parts of the version are not read.
void ReadVersionDictionary(QByteArrayView storedText, TKORDataDictionary& dictionary);

// The parts of a project that its file fills: the current version's
// settings, model and diagrams, and the archived versions.
struct TKORProjectParts {
  TKORSettingsList& settings;
  TKORDataDictionary& dictionary;
  TKORDiagrams& diagrams;
  TKOROldVersions& versions;
};

// Frames the read of a project file's current version, `size` characters
// long, which `read` does: the project holds its listeners back meanwhile and
// reports progress.
using TKORVersionFrame = std::function<void(qsizetype size, const std::function<void()>& read)>;

// Reads a project file's versions into the parts: the current version, in
// `frame`, then the archived versions, whose store takes the place of the
// parts' and whose list is read. Throws what the reads throw; the parts keep
// what they held when the current version cannot be read.
void ReadFileVersions(const TKORProjectParts& parts, const TKORStoredVersion& current, TKORStagedStore& archived,
                      const TKORVersionFrame& frame);
