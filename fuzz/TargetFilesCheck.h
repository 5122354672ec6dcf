#pragma once

// What the definition-file and data-type-file fuzz targets ask of every input,
// shared with the tests that replay their corpora: the file is read, or refused
// with an EKORError; a file that is read and can be saved is saved and read
// back to the same definition, so that a save loses nothing that was read.

#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "FuzzFiles.h"
#include "zExceptions.h"
#include "zTargetDatabases.h"

#include <QDir>

namespace FuzzChecks {

// Checks one input as the definition file "fuzz.def" of `folder`, which
// becomes the only definitions folder while it runs (the caller's folders are
// put back). Returns what went wrong, empty when nothing did; a crash, a hang or
// an exception other than EKORError is left to the caller to see.
inline QString CheckDefinitionFile(QByteArrayView bytes, const QString& folder) {
  const QString definitions = QDir(folder).absolutePath() + u'/';
  if (!WriteFileBytes(definitions + QStringLiteral("fuzz.def"), bytes))
    return QStringLiteral("cannot write the input file");
  const QStringList before = DefinitionsFolders();
  SetDefinitionsFolders({definitions});
  struct TRestore {
    QStringList folders;
    ~TRestore() { SetDefinitionsFolders(folders); }
  } restore{before};

  TKORDatabaseSettings read;
  read.ID = QStringLiteral("fuzz");
  try {
    read.LoadFromFile();
    (void)read.TargetType();
    (void)read.LibraryFileName();
    (void)read.BracketName(QStringLiteral("a]\"`b"));
    (void)read.QuoteLiteral(QStringLiteral("it's \\ \"so\""));
  } catch (const EKORError&) {
    return {};  // refused with a message, as a damaged file must be
  }
  try {
    read.SaveToFile();
  } catch (const EKORFormatError&) {
    return {};  // a text the file format cannot hold, refused with a message
  } catch (const EKORError& e) {
    return QStringLiteral("a definition that was read cannot be saved: ") + e.Message();
  }
  TKORDatabaseSettings reread;
  reread.ID = read.ID;
  try {
    reread.LoadFromFile();
  } catch (const EKORError& e) {
    return QStringLiteral("the saved definition file cannot be read: ") + e.Message();
  }
  // A password given in the connection parameters stays in memory and is
  // never written: the file read back holds the key with an empty value.
  for (TKORSettingsList* parameters : {&read.redbparams, &read.fedbparams, &read.moddbparams})
    if (parameters->IndexOf(QStringLiteral("PASSWORD")) >= 0)
      parameters->StoreValue(QStringLiteral("PASSWORD"), QString());
  if (!read.SameDefinition(reread)) return QStringLiteral("the saved definition file reads differently");
  return {};
}

// Checks one input as the data-type file "fuzz.typ" of `folder`, as
// CheckDefinitionFile does.
inline QString CheckDataTypesFile(QByteArrayView bytes, const QString& folder) {
  const QDir dir(folder);
  const QString input = dir.filePath(QStringLiteral("fuzz.typ"));
  const QString saved = dir.filePath(QStringLiteral("saved.typ"));
  if (!WriteFileBytes(input, bytes)) return QStringLiteral("cannot write the input file");
  TSLDatatypes read;
  try {
    read.LoadFromFile(input);
    TDefRec record;
    (void)read.GetDefaultDefinition(record);
    (void)read.GetSortedNamesText();
    for (const QString& name : read.GetListNames()) {
      (void)read.BuildTypeText(true, name, TKORTypeValues{});
      (void)read.LengthRequired(name);
      (void)read.PrecisionRequired(name, QStringLiteral("10"));
    }
  } catch (const EKORError&) {
    return {};
  }
  try {
    read.SaveToFile(saved);
  } catch (const EKORFormatError&) {
    return {};
  } catch (const EKORError& e) {
    return QStringLiteral("data types that were read cannot be saved: ") + e.Message();
  }
  TSLDatatypes reread;
  try {
    reread.LoadFromFile(saved);
  } catch (const EKORError& e) {
    return QStringLiteral("the saved data-type file cannot be read: ") + e.Message();
  }
  if (!read.SameTypes(reread)) return QStringLiteral("the saved data-type file reads differently");
  return {};
}

}  // namespace FuzzChecks
