#pragma once

#include "zObjectTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// ---- Where target definitions live --------------------------------------------

// The folders that hold target definition (".def"), data-type (".typ") and
// reserved-words files, searched in this order: the user's definitions folder
// (targets made or edited by the user), then the program's. Each ends with "/".
QStringList DefinitionsFolders();
// Replaces the definitions folders for the rest of the process (tests point them
// at fixtures; the first folder is the one written); an empty list goes back to
// the user's and the program's folders.
void SetDefinitionsFolders(const QStringList& folders);
// The file found without regard to case in the first definitions folder that
// holds it; empty when none does. Throws EKORNameError unless the name is a
// plain file name.
QString FindTargetFile(const QString& fileName);
// The path a target file is written to: in the first (the user's) definitions
// folder, which is created when missing, under the spelling a file of that name
// there already has. Throws EKORNameError unless the name is a plain file name
// and EKORFileError when the folder cannot be made.
QString TargetFileForWriting(const QString& fileName);

// ---- The catalogue -------------------------------------------------------------

// One target of the catalogue.
struct TTargetInfo {
  QString ID;    // the definition file's name without ".def", kept whole
  QString Name;  // dbmsname of section general, kept whole
  TKORTargetType TargetType = TKORTargetType::SQL;
  bool NativeImporter = false;  // RENativeImporterAvailable of section reverseengineering
};

// The part of a target name before its last blank ("Oracle 9i" -> "Oracle");
// a name without a blank is returned whole.
QString TargetFamilyName(const QString& name);
// The index of the text among TargetTypeNames, compared without regard to case;
// SQL when unknown.
TKORTargetType TargetTypeFromName(const QString& text);

// The catalogue of targets: every "*.def" of the definitions folders (".def" in
// any case), sorted by name without regard to case. A target in both folders
// is the user's. Ids and names are compared without regard to case.
class TTargetDatabases {
public:
  // Fills the catalogue (Refresh).
  TTargetDatabases();

  // Rebuilds the catalogue from the definitions folders. A file whose id is not
  // a plain name or that cannot be read is left out, with a line in Messages().
  void Refresh();
  // Problems found by the last Refresh, one sentence each.
  const QStringList& Messages() const { return m_messages; }

  int Count() const { return static_cast<int>(m_targets.size()); }
  // The names of all targets, in catalogue order.
  QStringList GetNames() const;
  // The distinct family names (TargetFamilyName), in catalogue order; duplicates
  // are found without regard to case.
  QStringList GetFamilies() const;
  // Throws EKORError "Unable to find target DBMS with id "<id>"." when absent.
  const TTargetInfo& FindByID(const QString& id) const;
  // Catalogue index of the target of that name; -1 when absent.
  int IndexOfName(const QString& name) const;
  // Throws EKORError "Unable to find target DBMS with name "<name>"." when absent.
  const TTargetInfo& FindByName(const QString& name) const;
  // Throws EKORIndexError "Target DBMS not found. Index out of bounds." outside the list.
  const TTargetInfo& GetByIndex(int index) const;
  // True when the target of that name can be imported: an SQL target (an SQL
  // script is read) or one with a native importer. Throws as FindByName.
  bool CanImport(const QString& name) const;
  // True when a target of that family (compared without regard to case) can be imported.
  bool FamilyCanImport(const QString& family) const;

private:
  std::vector<TTargetInfo> m_targets;
  QHash<QString, int> m_byID;    // FoldName(ID) -> index
  QHash<QString, int> m_byName;  // FoldName(Name) -> first index
  QStringList m_messages;
};
