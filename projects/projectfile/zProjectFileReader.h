#pragma once

#include "zConversion.h"
#include "zFileStamp.h"
#include "zVersionText.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// Reads a project file into the parts of a project in one pass down: the
// file's bytes, their format, the conversion of an older format, the check
// that finds the file's parts, then the current version into the parts and
// the archived versions into their store. The owner of the parts is not known
// here: what it must do on the way is handed in as hooks, each of which may
// stay unassigned.
class TKORProjectFileReader {
public:
  struct THooks {
    // Frames the read of the current version: the owner holds its listeners
    // back meanwhile and reports progress. Unassigned, the read runs bare.
    TKORVersionFrame loadVersion;
    // What the conversion of a file of an older format tells and asks.
    TKORConversionHooks conversion;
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
  // The file as ReadFile read it.
  const TKORFileStamp& Stamp() const { return m_stamp; }

private:
  // What ReadFile does with the bytes of the file.
  void ReadBytes(const QString& fileName, QByteArrayView bytes);
  // The current version read by `read`, `size` characters long, in the owner's frame.
  void LoadVersion(qsizetype size, const std::function<void()>& read);

  TKORProjectParts m_parts;
  THooks m_hooks;
  bool m_versionReplaced = false;
  TKORFileStamp m_stamp;
};
