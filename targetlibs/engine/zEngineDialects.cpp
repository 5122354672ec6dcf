/*
 * Builds the four dialects from which the engine takes its type names, type codes and index names.
 * One builder serves the two NexusDB versions and another the two DBISAM versions. Each public
 * accessor keeps its dialect in a function-local static, which is filled on the first call and
 * returned by reference from then on. TEngineDatabase holds such a reference and not a copy, so
 * the objects have to live as long as the program.
 */
#include "zEngine.h"

namespace {

QMap<int, QString> Names(std::initializer_list<std::pair<int, const char*>> pairs) {
  QMap<int, QString> names;
  for (const auto& [code, name] : pairs) names.insert(code, QString::fromLatin1(name));
  return names;
}

// The keys are stored exactly as listed, so the lists below have to spell them in upper case.
QMap<QString, int> Synonyms(std::initializer_list<std::pair<const char*, int>> pairs) {
  QMap<QString, int> synonyms;
  for (const auto& [name, code] : pairs) synonyms.insert(QString::fromLatin1(name), code);
  return synonyms;
}

TEngineDialect NexusDialect(QMap<int, QString> names, QMap<QString, int> synonyms, bool version2) {
  TEngineDialect d;
  d.tableExtension = QStringLiteral(".nx1");
  d.typeNames = std::move(names);
  d.synonyms = std::move(synonyms);
  // ShortString, NullString/VARCHAR and WideString/NVARCHAR keep a length
  // byte or a terminator in their units.
  d.terminatedCodes = {23, 24, 25};
  // The version 1 names stop at code 26, so that version has no scaled type and its set stays
  // empty.
  if (version2) d.scaledCodes = {28, 30};
  d.sequentialIndexName = QStringLiteral("Sequential Access Index");
  d.primaryIndexName = QStringLiteral("SQL generated key");
  d.constraintIndexPrefix = QStringLiteral("$SQL");
  d.systemTables = version2;
  return d;
}

// What is not set here keeps its default: there is no sequential index, there are no system
// tables, and no code is terminated. VARCHAR(20) therefore gets 20 units here and 21 in NexusDB 2.
TEngineDialect DBISAMDialect() {
  TEngineDialect d;
  d.tableExtension = QStringLiteral(".dat");
  // The data-access field types of the engine's fields.
  d.typeNames = Names({{1, "VARCHAR"}, {2, "SMALLINT"}, {3, "INTEGER"}, {4, "WORD"}, {5, "BOOLEAN"}, {6, "FLOAT"},
                       {7, "MONEY"}, {8, "DECIMAL"}, {9, "DATE"}, {10, "TIME"}, {11, "TIMESTAMP"}, {12, "BYTES"},
                       {14, "AUTOINC"}, {15, "BLOB"}, {16, "MEMO"}, {17, "GRAPHIC"}, {23, "CHAR"},
                       {25, "LARGEINT"}, {35, "GUID"}});
  // A name of several words has exactly one space between them, because the column parser joins
  // the words that way before the lookup.
  d.synonyms = Synonyms({{"INT", 3}, {"BIGINT", 25}, {"NUMERIC", 8}, {"BCD", 8}, {"CURRENCY", 7},
                         {"DATETIME", 11}, {"BOOL", 5}, {"DOUBLE", 6}, {"DOUBLE PRECISION", 6}, {"REAL", 6},
                         {"CHARACTER VARYING", 1}, {"CHARACTER", 23}, {"TEXT", 16}, {"CLOB", 16}, {"IMAGE", 17},
                         {"BINARY", 12}});
  d.scaledCodes = {8};
  d.primaryIndexName = QStringLiteral("PRIMARY");
  d.constraintIndexPrefix = QStringLiteral("UNIQUE_");
  return d;
}

}  // namespace

const TEngineDialect& NexusDB2Dialect() {
  static const TEngineDialect dialect = NexusDialect(
      Names({{0, "BOOL"},      {1, "CHAR"},      {2, "NCHAR"},    {3, "TINYINT"},     {4, "WORD"},
             {5, "DWORD"},     {6, "SHORTINT"},  {7, "SMALLINT"}, {8, "INT"},         {9, "LARGEINT"},
             {10, "AUTOINC"},  {11, "FLOAT"},    {12, "REAL"},    {13, "EXTENDED"},   {14, "MONEY"},
             {15, "DATE"},     {16, "TIME"},     {17, "DATETIME"}, {18, "INTERVAL"},  {19, "BLOB"},
             {20, "TEXT"},     {21, "IMAGE"},    {22, "BYTEARRAY"}, {23, "SHORTSTRING"}, {24, "VARCHAR"},
             {25, "NVARCHAR"}, {26, "RECREV"},   {27, "GUID"},    {28, "NUMERIC"},    {29, "NTEXT"},
             {30, "FMTBCD"}}),
      Synonyms({{"BOOLEAN", 0}, {"BYTE", 3}, {"INTEGER", 8}, {"BIGINT", 9}, {"DOUBLE PRECISION", 11},
                {"DECIMAL", 28}, {"CURRENCY", 14}, {"TIMESTAMP", 17}, {"CLOB", 20}, {"NCLOB", 29},
                {"CHARACTER VARYING", 24}, {"CHARACTER", 1}, {"BINARY", 22}}),
      true);
  return dialect;
}

// Codes 0 to 26 are shared with version 2 but carry other names, and there are no synonyms.
// INTEGER is therefore an unknown type here, while Int32 gives code 8.
const TEngineDialect& NexusDB1Dialect() {
  static const TEngineDialect dialect = NexusDialect(
      Names({{0, "Boolean"},    {1, "Char"},       {2, "Wide Char"},    {3, "Byte"},        {4, "Word16"},
             {5, "Word32"},     {6, "Int8"},       {7, "Int16"},        {8, "Int32"},       {9, "Int64"},
             {10, "AutoInc"},   {11, "Single"},    {12, "Double"},      {13, "Extended"},   {14, "Currency"},
             {15, "Date"},      {16, "Time"},      {17, "DateTime"},    {18, "Interval"},   {19, "BLOB"},
             {20, "BLOB Memo"}, {21, "BLOB Graphic"}, {22, "Byte Array"}, {23, "ShortString"}, {24, "NullString"},
             {25, "WideString"}, {26, "RecRev"}}),
      {}, false);
  return dialect;
}

const TEngineDialect& DBISAM4Dialect() {
  static const TEngineDialect dialect = DBISAMDialect();
  return dialect;
}

// Versions 3 and 4 have equal contents but are two separate objects.
const TEngineDialect& DBISAM3Dialect() {
  static const TEngineDialect dialect = DBISAMDialect();
  return dialect;
}
