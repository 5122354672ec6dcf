#pragma once

#include "zDBConnection.h"
#include "zRestructure.h"

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QString>
#include <QStringList>

class TKORDataDictionary;
class TKOREntity;
struct TXBaseField;
struct TXBaseTableFiles;

// The model's type name of an xBase field: CHARACTER, NUMBER, FLOAT, DATE,
// LOGICAL, MEMO, or GENERAL for an OLE field where the target has that type
// (`hasGeneral`). `visualFoxPro` tells Visual FoxPro's double B from dBase's
// binary memo B.
QString HalcyonFieldTypeName(char type, bool visualFoxPro, bool hasGeneral);

// The connection of the xBase drivers ("dbase", "clipper", "foxpro"): a
// folder (DATABASEDIRECTORY) of ".DBF" tables, read by this program's own
// header readers (zXBaseFiles.h). It imports tables, their columns and the
// index tags of each table's index file; it has no query and cannot create or
// alter tables: its restructure refuses every generation with a message.
//
// File names are matched without regard to case, as the systems that write
// these files do. The index file of a table is the first of table + ".ndx",
// ".cdx", ".ntx", ".mdx" and ".idx" that the folder holds. What a model
// cannot hold (a tag's FOR condition, a key expression beyond a list of
// columns, a field type the target lacks, a missing memo file) is logged as a
// Warning naming it.
class THalcyonConnection : public TDBConnection {
public:
  THalcyonConnection();

  // Appends the folder's table names (the ".DBF" files without extension), in
  // the order the file system lists them. Throws EKORFileError when no folder
  // is given or it does not exist.
  void GetTableNames(QStringList& names) override;
  void ImportTables(TKORDataDictionary& dictionary) override;

  // The format's own index-file extension: ".MDX", ".NTX" or ".CDX".
  virtual QString IndexFileExtension() const = 0;

  // Fills `names` with the entity's columns that a key expression names, in
  // order: the expression is split on "+" and each part loses its blanks, an
  // alias ("ALIAS->") and any function around it (UPPER(NAME), DTOS(BORN),
  // STR(AMOUNT,10,2): the first argument). Parts that name no column of the
  // entity are dropped. Returns true when the expression is exactly a list of
  // the entity's columns, so that the index says all that it says.
  static bool ParseIndexExpression(const TKOREntity& entity, const QString& expression, QStringList& names);

private:
  // The folder's files: folded name -> path.
  struct TFolder {
    QString path;
    QStringList tables;  // table names, in listing order
    QHash<QString, QString> files;
  };

  TFolder ReadFolder() const;
  // The table's files read in a process of its own with a time limit.
  // Throws EDatabaseError when that process does not answer in time or fails.
  TXBaseTableFiles ReadTableFilesApart(const QString& table, const TFolder& folder);
  // A Warning too when the table's memo file is missing or unreadable.
  void ImportColumns(TKOREntity& entity, const TXBaseTableFiles& files);
  void ImportIndexes(TKOREntity& entity, const TXBaseTableFiles& files);

  bool m_hasGeneral = false;
};

class TdBaseIVConnection : public THalcyonConnection {
public:
  QString IndexFileExtension() const override { return QStringLiteral(".MDX"); }
};

class TClipperConnection : public THalcyonConnection {
public:
  QString IndexFileExtension() const override { return QStringLiteral(".NTX"); }
};

class TFoxProConnection : public THalcyonConnection {
public:
  QString IndexFileExtension() const override { return QStringLiteral(".CDX"); }
};

// The restructure of the xBase connections: these tables are written by their
// own systems, never by a script of ours, so every creation is refused with
// the Error "Problem creating database." and the reason, and nothing else runs.
class TXBaseRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;

  bool CreateDatabase() override;
};

// The file reader's job that reads a table's files (its request: the table's
// name and the folder's files by folded name), in the program the tables are
// read apart in.
inline constexpr char kXBaseTableJob[] = "xbase-table";
QByteArray ReadXBaseTableJob(QDataStream& request);
