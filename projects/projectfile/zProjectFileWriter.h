#pragma once

#include "zFileStamp.h"

#include <QString>

class TKORDataDictionary;
class TKORDiagrams;
class TKOROldVersions;
class TKORSettingsList;

// Writes a project file of the current format ("41"): the settings, the model
// and the diagrams as its current version, then the archived versions that
// are not deleted. The file is replaced only once the new one is complete
// (QSaveFile) and every byte of it has reached the system: on any failure
// (EKORFileError naming the file and the system's reason, "No space left on
// device" for a full disk) the old file stays whole. The parts are only
// read. The stamp of the file written.
TKORFileStamp WriteProjectFile(const QString& fileName, const TKORSettingsList& settings,
                               const TKORDataDictionary& dictionary, const TKORDiagrams& diagrams,
                               const TKOROldVersions& versions);
