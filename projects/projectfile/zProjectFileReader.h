#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;
class TKORDataDictionary;
class TKORDiagrams;
class TKOROldVersions;
class TKORSettingsList;
struct TKORElementTags;

// The parts of a project that its file fills: the current version's
// settings, model and diagrams, and the archived versions.
struct TKORProjectParts {
  TKORSettingsList& settings;
  TKORDataDictionary& dictionary;
  TKORDiagrams& diagrams;
  TKOROldVersions& versions;
};

// Reads a project file into the parts of a project in one pass down: the
// file's bytes, their format, the conversion of an older format, then the
// current version into the parts and the archived versions into their store.
// The owner of the parts is not known here: what it must do on the way is
// handed in as hooks, each of which may stay unassigned.
class TKORProjectFileReader {
public:
  struct THooks {
    // Frames the read of the current version, `size` characters long, which
    // `read` does: the owner holds its listeners back meanwhile and reports
    // progress. Unassigned, `read` runs bare.
    std::function<void(qsizetype size, const std::function<void()>& read)> loadVersion;
    // A file of an older format is about to be converted, its backup copy to
    // be made under that name.
    std::function<void(const QString& format, const QString& backupFileName)> conversionStarting;
    std::function<void()> conversionDone;
    // The target of a version-2 file's model; an empty one aborts the conversion.
    std::function<QString()> askTargetDBMS;
    // The percentage of a version-2 file converted.
    std::function<void(int percent)> progress;
    // The file's version is in place: its format, and whether it was converted.
    std::function<void(const QString& format, bool converted)> read;
  };

  TKORProjectFileReader(TKORProjectParts parts, THooks hooks);

  // Reads the file into the parts. The whole file is checked before anything
  // is read from it: an unknown format throws "Unsupported file format.", a
  // damaged file (an element not closed, a cut-off end, a value that must be
  // a number and is not) throws EKORFormatError saying what is wrong, and the
  // parts keep what they held. Files of the format "40" get the index name
  // template. Files of the older formats "30" and "20" are converted: a
  // backup copy beside the file (never over an existing file) and, for "20",
  // the target asked for and the 1:1 questions through the installed prompt.
  // The file itself is only read.
  void ReadFile(const QString& fileName);
  // Whether the file's version has been put in place: from then on an error
  // is no reason to read the file again, nor the file's damage.
  bool VersionReplaced() const { return m_versionReplaced; }

private:
  // What ReadFile does with the bytes of the file.
  void ReadBytes(const QString& fileName, QByteArrayView text);
  // The file's text of the format "41" or "40".
  void ReadCurrentFormat(const QString& fileName, QByteArrayView text);
  // The conversion to the current format, the backup copy, then the load of
  // the converted current version and the archived versions' store.
  void ReadOlderFormat(const QString& fileName, QByteArrayView text, const QString& format);
  // The version-2 file's text as one version of the format-3 layout, for the
  // target askTargetDBMS chooses, written to `out` as a file stores it
  // (TKOROldFormat::ConvertVersion2File); false when `out` does not take it.
  bool ConvertFromVersion2(QByteArrayView storedText, QIODevice& out);
  // Reads the stored text of a project file that CheckElementText or
  // CheckProjectFileText accepted with these tags of VERSION and DATADICT.
  // `passedOver`: the check passed over the model's objects, to be checked as
  // they are read; false, nothing read, when they would not be read that way.
  bool ReadProjectFile(QByteArrayView text, const QString& what, const std::vector<TKORElementTags>& tags,
                       bool passedOver);
  // The current version read by `read`, `size` characters long, in the owner's frame.
  void LoadVersion(qsizetype size, const std::function<void()>& read);

  TKORProjectParts m_parts;
  THooks m_hooks;
  bool m_versionReplaced = false;
};
