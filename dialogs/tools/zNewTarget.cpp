#include "zNewTarget.h"

#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zFolders.h"
#include "zIniFile.h"
#include "zTargetDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("zNewTarget", text); }

// The base target's file, wherever the definitions folders hold it.
QString BaseFile(const QString& fileName) {
  const QString found = FindTargetFile(fileName);
  if (found.isEmpty())
    throw EKORFileError(
        Tr("Unable to find file \"%1\"").arg(QDir::toNativeSeparators(DefinitionsFolders().constLast() + fileName)));
  return found;
}

// A library driver is loaded from the program's folder by this name, so the
// copy takes it on only as a bare file name.
void CheckBaseDriver(const QString& baseDefinition) {
  TKORIniFile ini;
  ini.LoadFromFile(baseDefinition);
  const QString driver = ini.ReadString(QStringLiteral("general"), QStringLiteral("drivername"));
  if (driver.isEmpty()) return;
  try {
    CheckPlainName(driver, Tr("driver name"));
  } catch (const EKORNameError& e) {
    throw EKORNameError(
        Tr("Unable to create new target DBMS because the definition \"%1\" names a driver that is not a bare file name: %2")
            .arg(QDir::toNativeSeparators(baseDefinition), e.Message()));
  }
}

}  // namespace

void CopyTargetFiles(TTargetDatabases& targets, const QString& id, const QString& name, const QString& baseID) {
  if (targets.IndexOfName(name) >= 0)
    throw EKORError(
        Tr("Unable to create new target DBMS because there already exists a target DBMS with name \"%1\".").arg(name));
  CheckPlainName(id, Tr("target ID"));
  const QString definitionName = id + QLatin1String(".def");
  const QString typesName = id + QLatin1String(".typ");
  // A data-type file of the id without its definition would be overwritten too.
  if (!FindTargetFile(definitionName).isEmpty() || !FindTargetFile(typesName).isEmpty())
    throw EKORError(
        Tr("Unable to create new target DBMS because there already exists a target DBMS with ID \"%1\".").arg(id));
  const QString baseDefinition = BaseFile(baseID + QLatin1String(".def"));
  const QString baseTypes = BaseFile(baseID + QLatin1String(".typ"));
  CheckBaseDriver(baseDefinition);

  // Neither file existed above, so whatever is found there on a failure is ours.
  QStringList written;
  const auto removeWritten = [&written] {
    for (const QString& path : std::as_const(written)) QFile::remove(path);
  };
  try {
    const QString definition = TargetFileForWriting(definitionName);
    const QString types = TargetFileForWriting(typesName);
    written = {definition, types};
    CopyTextFile(baseDefinition, definition);
    CopyTextFile(baseTypes, types);
    TKORDatabaseSettings settings;
    settings.ID = id;
    settings.LoadFromFile();
    settings.dbmsname = name;
    settings.SaveToFile();
  } catch (const EKORFormatError&) {
    removeWritten();
    throw;
  } catch (const EKORError& e) {
    removeWritten();
    throw EKORFileError(Tr("Unable to save definition file(s) in the definitions directory. Please be sure you've got "
                           "write access to the definitions directory \"%1\".")
                            .arg(QDir::toNativeSeparators(DefinitionsFolders().constFirst())),
                        e.Message());
  }
  targets.Refresh();
}
