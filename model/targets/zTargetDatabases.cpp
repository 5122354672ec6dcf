/*
 * Resolves where target definition files are read and written, and builds the sorted catalogue of
 * targets from them. Refresh walks the folders in the order DefinitionsFolders gives, reads a few
 * keys of each definition file, sorts the entries and then indexes them by folded ID and name. The
 * lookups go through those two indexes, and the import checks build on the lookups and on family
 * names. An override list shared by the whole process redirects reading and writing alike, so it
 * has to be set before a catalogue is built or refreshed.
 */
#include "zTargetDatabases.h"

#include "zExceptions.h"
#include "zFiles.h"
#include "zFolders.h"
#include "zIniFile.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("TargetDatabases", text); }

// An empty list means that no override is in force; the functions below test for exactly that.
QStringList& DefinitionsFoldersOverride() {
  static QStringList folders;
  return folders;
}

}  // namespace

QStringList DefinitionsFolders() {
  if (!DefinitionsFoldersOverride().isEmpty()) return DefinitionsFoldersOverride();
  const QString sub = QString::fromLatin1(KORFolder::Definitions);
  return {UserSubFolder(sub), ProgramSubFolder(sub)};
}

// The slash is added here because TargetFileForWriting joins folder and file name by plain
// concatenation.
void SetDefinitionsFolders(const QStringList& folders) {
  QStringList& current = DefinitionsFoldersOverride();
  current.clear();
  for (const QString& folder : folders) current.append(IncludeTrailingSlash(folder));
}

QString FindTargetFile(const QString& fileName) {
  if (DefinitionsFoldersOverride().isEmpty()) return FindDefinitionsFile(fileName);
  CheckPlainName(fileName, Tr("definitions file name"));
  for (const QString& folder : DefinitionsFoldersOverride()) {
    const QString found = FindFileNoCase(folder, fileName);
    if (!found.isEmpty()) return found;
  }
  return {};
}

QString TargetFileForWriting(const QString& fileName) {
  CheckPlainName(fileName, Tr("definitions file name"));
  const QString folder = DefinitionsFolders().constFirst();
  if (!QDir().mkpath(folder))
    throw EKORFileError(Tr("Unable to create directory \"%1\".").arg(QDir::toNativeSeparators(folder)));
  // An existing file keeps its spelling: with "Oracle.def" on disk, writing "oracle.def" goes to
  // "Oracle.def". On a case-sensitive file system a second file would otherwise appear beside it.
  const QString existing = FindFileNoCase(folder, fileName);
  return existing.isEmpty() ? folder + fileName : existing;
}

QString TargetFamilyName(const QString& name) {
  const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
  return blank < 0 ? name : name.left(blank);
}

TKORTargetType TargetTypeFromName(const QString& text) {
  // The index is cast straight to the enum, so TargetTypeNames must stay in the order of
  // TKORTargetType.
  for (size_t i = 0; i < TargetTypeNames.size(); ++i)
    if (SameText(TargetTypeNames[i], text)) return static_cast<TKORTargetType>(i);
  return TKORTargetType::SQL;
}

TTargetDatabases::TTargetDatabases() { Refresh(); }

// Rebuilding empties m_targets, so references handed out earlier by FindByID, FindByName or
// GetByIndex are no longer valid afterwards.
void TTargetDatabases::Refresh() {
  m_targets.clear();
  m_byID.clear();
  m_byName.clear();
  m_messages.clear();

  const QString extension = QStringLiteral(".def");
  QSet<QString> seen;
  for (const QString& folder : DefinitionsFolders()) {
    QStringList files;
    ListFiles(folder, QLatin1Char('*') + extension, files);
    // The listing order differs between file systems; sort for a stable result.
    std::sort(files.begin(), files.end());
    for (const QString& path : files) {
      const QFileInfo info(path);
      if (!info.isFile()) continue;
      // Cuts by length, not by text, so "Abc.DEF" gives the id "Abc" just as "Abc.def" does.
      const QString id = info.fileName().chopped(extension.size());
      // The user's folder comes first, so its copy of a target wins.
      if (seen.contains(FoldName(id))) continue;
      try {
        CheckPlainName(id, Tr("target id"));
        TKORIniFile ini;
        ini.LoadFromFile(path);
        TTargetInfo target;
        target.ID = id;
        target.Name = ini.ReadString(QStringLiteral("general"), QStringLiteral("dbmsname"), QStringLiteral("default target"));
        target.TargetType = TargetTypeFromName(ini.ReadString(QStringLiteral("general"), QStringLiteral("targettype"), QStringLiteral("SQL")));
        target.NativeImporter =
            ini.ReadBool(QStringLiteral("reverseengineering"), QStringLiteral("RENativeImporterAvailable"), false);
        // The id is marked only after the file was read. When the user's copy fails, the program's
        // copy of the same id can still enter the catalogue, and the message about the failure
        // stays.
        seen.insert(FoldName(id));
        m_targets.push_back(std::move(target));
      } catch (const EKORError& e) {
        m_messages.append(Tr("The target definition file \"%1\" was left out: %2")
                              .arg(QDir::toNativeSeparators(path), e.Message()));
      }
    }
  }

  // Sorting must come before the indexes are filled, since they store positions in m_targets.
  // Equal names are ordered by ID.
  std::stable_sort(m_targets.begin(), m_targets.end(), [](const TTargetInfo& a, const TTargetInfo& b) {
    const int byName = a.Name.compare(b.Name, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a.ID.compare(b.ID, Qt::CaseInsensitive) < 0;
  });
  for (int i = 0; i < Count(); ++i) {
    const TTargetInfo& target = m_targets[static_cast<size_t>(i)];
    m_byID.insert(FoldName(target.ID), i);
    const QString name = FoldName(target.Name);
    // When targets share a name, the first in sorted order is the one found by name; the others
    // are reachable by ID or index.
    if (!m_byName.contains(name)) m_byName.insert(name, i);
  }
}

QStringList TTargetDatabases::GetNames() const {
  QStringList names;
  names.reserve(Count());
  for (const TTargetInfo& target : m_targets) names.append(target.Name);
  return names;
}

// "Oracle 8" and "Oracle 9i" give one entry, "Oracle", in the spelling of whichever comes first in
// the catalogue.
QStringList TTargetDatabases::GetFamilies() const {
  QStringList families;
  QSet<QString> seen;
  for (const TTargetInfo& target : m_targets) {
    const QString family = TargetFamilyName(target.Name);
    if (seen.contains(FoldName(family))) continue;
    seen.insert(FoldName(family));
    families.append(family);
  }
  return families;
}

const TTargetInfo& TTargetDatabases::FindByID(const QString& id) const {
  const auto it = m_byID.constFind(FoldName(id));
  if (it == m_byID.cend()) throw EKORError(Tr("Unable to find target DBMS with id \"%1\".").arg(id));
  return m_targets[static_cast<size_t>(*it)];
}

int TTargetDatabases::IndexOfName(const QString& name) const { return m_byName.value(FoldName(name), -1); }

const TTargetInfo& TTargetDatabases::FindByName(const QString& name) const {
  const int index = IndexOfName(name);
  if (index < 0) throw EKORError(Tr("Unable to find target DBMS with name \"%1\".").arg(name));
  return m_targets[static_cast<size_t>(index)];
}

const TTargetInfo& TTargetDatabases::GetByIndex(int index) const {
  if (index < 0 || index >= Count()) throw EKORIndexError(Tr("Target DBMS not found. Index out of bounds."));
  return m_targets[static_cast<size_t>(index)];
}

namespace {
bool TargetCanImport(const TTargetInfo& target) {
  return target.TargetType == TKORTargetType::SQL || target.NativeImporter;
}
}  // namespace

bool TTargetDatabases::CanImport(const QString& name) const { return TargetCanImport(FindByName(name)); }

// One importable member is enough. An unknown family gives false, whereas CanImport throws for an
// unknown name.
bool TTargetDatabases::FamilyCanImport(const QString& family) const {
  const QString key = FoldName(family);
  return std::any_of(m_targets.cbegin(), m_targets.cend(), [&key](const TTargetInfo& target) {
    return FoldName(TargetFamilyName(target.Name)) == key && TargetCanImport(target);
  });
}
