/*
 * Turns a folder of xBase tables into entities, columns and indexes of the model. ImportTables
 * lists the folder once and, for each selected table, has ReadTableFilesApart run
 * ReadXBaseTableJob in another process. There ReadTableFiles gathers structure, memo state and
 * index tags into one TXBaseTableFiles, which the two stream operators carry back. ImportColumns
 * must run before ImportIndexes, because key expressions are matched against the columns the
 * entity already has. Read errors of a single file travel as text inside that struct, so one bad
 * file does not hide what the others gave.
 */
#include "zXBaseConnection.h"

#include "zAttribute.h"
#include "zCatalogueImport.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zXBaseFiles.h"
#include "zFiles.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("XBaseConnection", text); }

// The letters every xBase target has a type of its own for; GENERAL only
// where the target lists it.
bool IsPlainType(char type, bool hasGeneral) {
  // This decides only whether ImportColumns logs a warning, not the type name. An 'I' field
  // becomes NUMBER without loss of its name, yet is still reported, because the target has no
  // integer type of its own.
  return type == 'C' || type == 'N' || type == 'F' || type == 'D' || type == 'L' || type == 'M' ||
         (type == 'G' && hasGeneral);
}

// Length and scale in the model for a field whose bytes are binary: the
// digits its values may take rather than the bytes they take.
void ModelSize(const TXBaseField& field, bool visualFoxPro, QString& length, int& precision) {
  // The header's length and no decimals stand for each type that the switch leaves alone, such as
  // 'C', 'D' and 'M'.
  length = QString::number(field.length);
  precision = 0;
  switch (field.type) {
    case 'N':
    case 'F': precision = field.decimals; break;
    case 'I':
    // Eleven characters hold the longest signed 32-bit value, -2147483648, with its sign; the
    // header's length would count bytes instead.
    case '+': length = QStringLiteral("11"); break;
    case 'Y':
      length = QStringLiteral("20");
      // The scale is fixed here, whatever decimals the header gives for the field.
      precision = 4;
      break;
    case 'O':
      length = QStringLiteral("20");
      precision = field.decimals;
      break;
    case 'B':
      // Outside Visual FoxPro a 'B' field is a memo, so it keeps the header's length and precision
      // 0.
      if (visualFoxPro) {
        length = QStringLiteral("20");
        precision = field.decimals;
      }
      break;
    default: break;
  }
}

// Splits on the "+" that stand outside parentheses and quotes.
QStringList SplitKeyParts(const QString& expression) {
  // UPPER(A+B)+C gives "UPPER(A+B)" and "C": the first "+" is met at depth 1 and stays in its
  // part. Blanks, quotes and parentheses are kept for KeyPartColumn to deal with.
  QStringList parts;
  QString part;
  int depth = 0;
  // Null means outside quotes. Otherwise it holds the opening character, and only the same one
  // closes the section, so an apostrophe inside double quotes changes nothing.
  QChar quote;
  for (const QChar c : expression) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      --depth;
    } else if (c == u'+' && depth == 0) {
      parts.append(part);
      part.clear();
      // Skips the append below, so the separating "+" belongs to neither part.
      continue;
    }
    part.append(c);
  }
  // The last part has no "+" after it. An empty expression therefore yields one empty part rather
  // than an empty list.
  parts.append(part);
  return parts;
}

// The empty test must come first, as front() needs a character. Letters and digits are Unicode
// ones, so names with accented letters pass too.
bool IsIdentifier(const QString& text) {
  if (text.isEmpty() || !(text.front().isLetter() || text.front() == u'_')) return false;
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

// The column a key part names: without an alias and without the functions
// around it (their first argument); empty when the part names none.
QString KeyPartColumn(QString part, bool& plain) {
  // Each pass removes blanks, one alias and one function level. UPPER(CUST->NAME) goes to
  // CUST->NAME in the first pass and to NAME in the second, with `plain` false because a function
  // was removed. An alias alone leaves `plain` true. The loop ends because each further pass works
  // on a shorter text.
  plain = true;
  for (;;) {
    part = part.trimmed();
    const qsizetype arrow = part.lastIndexOf(QStringLiteral("->"));
    // The text before the last arrow must be a bare name. In UPPER(CUST->NAME) it is "UPPER(CUST",
    // so the arrow waits until the function around it is gone.
    if (arrow >= 0 && IsIdentifier(part.left(arrow).trimmed())) part = part.mid(arrow + 2).trimmed();
    const qsizetype open = part.indexOf(u'(');
    // An `open` of -1 means no parenthesis and 0 means no function name before it, as in (NAME);
    // both end the loop.
    if (open <= 0 || !part.endsWith(u')') || !IsIdentifier(part.left(open).trimmed())) break;
    plain = false;
    // The first argument, up to a comma outside inner parentheses.
    const QString inner = part.mid(open + 1, part.size() - open - 2);
    // For SUBSTR(STR(A,5),1,2) the inner text is STR(A,5),1,2. The comma at 5 lies at depth 1 and
    // is passed over; the one at 8 ends the argument, leaving STR(A,5) for the next pass.
    int depth = 0;
    qsizetype end = inner.size();
    for (qsizetype i = 0; i < inner.size(); ++i) {
      if (inner.at(i) == u'(') ++depth;
      if (inner.at(i) == u')') --depth;
      if (inner.at(i) == u',' && depth == 0) {
        end = i;
        plain = false;
        break;
      }
    }
    part = inner.left(end);
  }
  // Numbers, quoted text and operators end here with an empty result. Whether a returned name is a
  // column of the table is left to ParseIndexExpression.
  if (!IsIdentifier(part)) {
    plain = false;
    return {};
  }
  return part;
}

}  // namespace

// A letter not listed becomes CHARACTER. IsPlainType rejects such a letter as well, so the column
// comes in with a warning instead of being dropped.
QString HalcyonFieldTypeName(char type, bool visualFoxPro, bool hasGeneral) {
  switch (type) {
    case 'N':
    case 'I':
    case '+': return QStringLiteral("NUMBER");
    case 'F':
    case 'Y':
    case 'O': return QStringLiteral("FLOAT");
    case 'B': return visualFoxPro ? QStringLiteral("FLOAT") : QStringLiteral("MEMO");
    case 'D':
    case 'T':
    case '@': return QStringLiteral("DATE");
    case 'L': return QStringLiteral("LOGICAL");
    case 'G':
    case 'P': return hasGeneral ? QStringLiteral("GENERAL") : QStringLiteral("MEMO");
    case 'M':
    case 'W':
    case 'Q': return QStringLiteral("MEMO");
    default: return QStringLiteral("CHARACTER");
  }
}

// ---- The connection ------------------------------------------------------------------------

THalcyonConnection::THalcyonConnection() { SetRestructure(std::make_unique<TXBaseRestructure>(this)); }

// Takes a fresh listing on each call. Later lookups of tables, memo and index files go through the
// folded names in `files`, so they work on file systems that tell case apart.
THalcyonConnection::TFolder THalcyonConnection::ReadFolder() const {
  TFolder folder;
  folder.path = Params().GetValue(QLatin1StringView(KORConnectionParam::DatabaseDirectory));
  // No folder is no folder: never the working folder of the program.
  if (folder.path.trimmed().isEmpty()) throw EKORFileError(Tr("No database directory is given."));
  const QDir dir(folder.path);
  if (!dir.exists())
    throw EKORFileError(Tr("The database directory \"%1\" does not exist.").arg(folder.path));
  // Hidden and system files are asked for by name because entryList leaves them out otherwise.
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  folder.files.reserve(names.size());
  for (const QString& name : names) {
    const QString key = FoldName(name);
    // Where two files differ only in case, the first one listed keeps the path. Both names still
    // enter `tables`, and ImportTables takes only the first.
    if (!folder.files.contains(key)) folder.files.insert(key, dir.filePath(name));
    if (name.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)) folder.tables.append(FileNameWithoutExt(name));
  }
  return folder;
}

void THalcyonConnection::GetTableNames(QStringList& names) { names.append(ReadFolder().tables); }

// What one table's files hold, read in a process of its own: an error text
// stands for a file that could not be read.
struct TXBaseTableFiles {
  // When this is set, `structure` must not be relied on.
  QString tableError;
  TXBaseTable structure;
  // An empty path means either that the table has no memo fields or that the file is missing;
  // ImportColumns tells them apart by HasMemoFields.
  QString memoPath, memoError;
  QString indexPath, indexError;
  QList<TXBaseIndexTag> tags;
};

// Found by argument lookup from the request and answer helpers, so outside
// the unnamed namespace.
static QDataStream& operator<<(QDataStream& out, const TXBaseTableFiles& files) {
  // The order and widths here must match operator>> exactly. The enum, the type letter and the
  // integers go out in fixed widths, and each list is preceded by its count.
  out << files.tableError << files.structure.version << files.structure.level7
      << quint8(files.structure.memoKind) << qint32(files.structure.fields.size());
  for (const TXBaseField& field : files.structure.fields)
    out << field.name << qint8(field.type) << qint32(field.length) << qint32(field.decimals) << field.system;
  out << files.memoPath << files.memoError << files.indexPath << files.indexError << qint32(files.tags.size());
  for (const TXBaseIndexTag& tag : files.tags)
    out << tag.name << tag.expression << tag.filter << tag.unique << tag.descending;
  return out;
}

static QDataStream& operator>>(QDataStream& in, TXBaseTableFiles& files) {
  // These locals have the widths operator<< wrote; the values are converted to the struct's own
  // types afterwards.
  quint8 memoKind = 0;
  qint32 count = 0;
  in >> files.tableError >> files.structure.version >> files.structure.level7 >> memoKind >> count;
  files.structure.memoKind = static_cast<TXBaseMemoKind>(memoKind);
  // The status test stops the loop when the data runs out, so a wrong count cannot keep it going.
  // A half-read entry may be appended, which is why ReadTableFilesApart checks the status before
  // using the result.
  for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    TXBaseField field;
    qint8 type = 0;
    qint32 length = 0, decimals = 0;
    in >> field.name >> type >> length >> decimals >> field.system;
    field.type = static_cast<char>(type);
    field.length = length;
    field.decimals = decimals;
    files.structure.fields.append(field);
  }
  in >> files.memoPath >> files.memoError >> files.indexPath >> files.indexError >> count;
  for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    TXBaseIndexTag tag;
    in >> tag.name >> tag.expression >> tag.filter >> tag.unique >> tag.descending;
    files.tags.append(tag);
  }
  return in;
}

namespace {

// The table, its memo file and its index file, read here.
TXBaseTableFiles ReadTableFiles(const QString& table, const QHash<QString, QString>& folderFiles) {
  TXBaseTableFiles files;
  try {
    files.structure = ReadXBaseTable(*OpenXBaseFile(folderFiles.value(FoldName(table + QStringLiteral(".dbf")))));
  } catch (const EKORError& error) {
    // The error is kept as text so that it can cross the process boundary and the index file is
    // still looked at.
    files.tableError = error.Message();
  }
  // The memo kind comes from the structure, so without a readable table there is no telling which
  // extension to look for.
  if (files.tableError.isEmpty() && files.structure.HasMemoFields()) {
    const QString extension =
        files.structure.memoKind == TXBaseMemoKind::FPT ? QStringLiteral(".fpt") : QStringLiteral(".dbt");
    files.memoPath = folderFiles.value(FoldName(table + extension));
    try {
      // Only whether the header can be read matters here; the block size itself is dropped.
      if (!files.memoPath.isEmpty()) ReadXBaseMemoBlockSize(*OpenXBaseFile(files.memoPath), files.structure.memoKind);
    } catch (const EKORError& error) {
      files.memoError = error.Message();
    }
  }
  // The order sets the priority: with both CUST.ndx and CUST.cdx in the folder, the .ndx is taken.
  // With none, the last lookup leaves the path empty.
  for (const char* extension : {".ndx", ".cdx", ".ntx", ".mdx", ".idx"}) {
    files.indexPath = folderFiles.value(FoldName(table + QLatin1StringView(extension)));
    if (!files.indexPath.isEmpty()) break;
  }
  if (!files.indexPath.isEmpty()) {
    TXBaseIndexKind kind = TXBaseIndexKind::NDX;
    XBaseIndexKindOf(files.indexPath, kind);
    try {
      files.tags = ReadXBaseIndexTags(*OpenXBaseFile(files.indexPath), kind, FileNameWithoutExt(files.indexPath));
    } catch (const EKORError& error) {
      files.indexError = error.Message();
    }
  }
  return files;
}

}  // namespace

QByteArray ReadXBaseTableJob(QDataStream& request) {
  // The values are read in the order ReadTableFilesApart packs them: table name, then the folder's
  // files.
  QString table;
  QHash<QString, QString> folderFiles;
  request >> table >> folderFiles;
  return DataStreamBytes(ReadTableFiles(table, folderFiles));
}

void THalcyonConnection::ImportTables(TKORDataDictionary& dictionary) {
  // Set before the first table, because ImportColumns uses it for both type names and warnings.
  m_hasGeneral = dictionary.DataTypes().IndexOfName(QStringLiteral("GENERAL")) >= 0;
  try {
    // Read inside the try, so a missing folder ends as a logged error and not as an exception to
    // the caller.
    const TFolder folder = ReadFolder();
    QSet<QString> selected;
    for (const QString& name : std::as_const(SelectedTables())) selected.insert(FoldName(name));
    QSet<QString> done;  // a table once, whatever the case of its file names
    for (const QString& name : folder.tables) {
      const QString key = FoldName(name);
      if (!selected.contains(key) || done.contains(key)) continue;
      done.insert(key);
      // The entity is in the dictionary before its files are read, so a table whose reading fails
      // remains there without columns.
      auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
      try {
        entity->SetName(name);
        Log(MessageKind::Info, entity, Tr("Adding table \"%1\".").arg(name));
        DoObjectAdded(entity);
        const TXBaseTableFiles files = ReadTableFilesApart(name, folder);
        ImportColumns(*entity, files);
        ImportIndexes(*entity, files);
      } catch (const EKORError& error) {
        // Caught per table, so the loop goes on with the next one.
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving table \"%1\".").arg(name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving tables.") + error.Message());
  }
}

TXBaseTableFiles THalcyonConnection::ReadTableFilesApart(const QString& table, const TFolder& folder) {
  // Our readers check every read against the file's size; a process of their
  // own still keeps a file that finds a fault in them from taking the
  // program down or holding it up.
  qint64 bytes = 0;
  // The total size sets the time limit below. Every index extension present is counted, though
  // only one index file is read.
  for (const char* extension : {".dbf", ".dbt", ".fpt", ".ndx", ".cdx", ".ntx", ".mdx", ".idx"}) {
    const QString path = folder.files.value(FoldName(table + QLatin1StringView(extension)));
    if (!path.isEmpty()) bytes += QFileInfo(path).size();
  }
  // The whole file map goes along, so the other process finds the memo and index files without
  // listing the folder again.
  const QByteArray answer =
      RunFileReader(Tr("the files of table \"%1\" in \"%2\"").arg(table, folder.path), kXBaseTableJob,
                    DataStreamBytes(table, folder.files), TChildRunLimits{FileReadTimeoutMs(bytes), OnWait()});
  QDataStream in(answer);
  TXBaseTableFiles files;
  in >> files;
  // A cut-short answer would otherwise pass for a table with fewer columns or indexes.
  if (in.status() != QDataStream::Ok)
    throw EDatabaseError(Tr("The files of table \"%1\" in \"%2\" cannot be read.").arg(table, folder.path));
  return files;
}

void THalcyonConnection::ImportColumns(TKOREntity& entity, const TXBaseTableFiles& files) {
  const QString table = entity.GetName();
  if (!files.tableError.isEmpty()) {
    // Logged rather than thrown, so ImportTables goes on to ImportIndexes.
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving columns for table \"%1\".").arg(table) + files.tableError);
    return;
  }
  const TXBaseTable& structure = files.structure;
  const bool visualFoxPro = IsVisualFoxProVersion(structure.version);
  for (const TXBaseField& field : std::as_const(structure.fields)) {
    // Visual FoxPro's hidden _NullFlags column is the engine's, not the user's.
    if (field.system) continue;
    // A table of a damaged or hand-made header may name two fields alike.
    if (entity.Attributes().NameExists(field.name))
      Log(MessageKind::Warning, &entity,
          Tr("Table \"%1\" has more than one field named \"%2\"; the model keeps each under that name.")
              .arg(table, field.name));
    // Added before its properties are set, so a column that fails below stays in the entity and
    // the next field is still imported.
    auto* attribute = entity.AddChild<TKORAttribute>();
    try {
      attribute->SetName(field.name);
      Log(MessageKind::Info, attribute, Tr("Adding column \"%1.%2\".").arg(table, field.name));
      // A DBF field has no required flag.
      attribute->SetNotNull(false);
      const QString typeName = HalcyonFieldTypeName(field.type, visualFoxPro, m_hasGeneral);
      QString length;
      int precision = 0;
      ModelSize(field, visualFoxPro, length, precision);
      TKORDataType& dataType = attribute->GetDataType();
      dataType.SetTypeName(typeName);
      dataType.SetLength(length);
      dataType.SetPrecision(precision);
      if (!IsPlainType(field.type, m_hasGeneral))
        Log(MessageKind::Warning, attribute,
            Tr("Column \"%1.%2\" has the field type %3, which the target has no type for; it is imported as %4.")
                .arg(table, field.name, QString(QLatin1Char(field.type)), typeName));
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving column \"%1.%2\".").arg(table, field.name) + error.Message());
    }
  }
  if (!structure.HasMemoFields()) return;
  // The structure is whole without the memo file; its values are not.
  if (files.memoPath.isEmpty()) {
    const QString extension =
        structure.memoKind == TXBaseMemoKind::FPT ? QStringLiteral(".fpt") : QStringLiteral(".dbt");
    Log(MessageKind::Warning, &entity,
        Tr("The memo file \"%1\" of table \"%2\" is missing.").arg(table + extension, table));
  } else if (!files.memoError.isEmpty()) {
    Log(MessageKind::Warning, &entity,
        Tr("The memo file of table \"%1\" cannot be read: ").arg(table) + files.memoError);
  }
}

void THalcyonConnection::ImportIndexes(TKOREntity& entity, const TXBaseTableFiles& files) {
  const QString table = entity.GetName();
  // A table without an index file is normal and is not reported.
  if (files.indexPath.isEmpty()) return;
  // A file that cannot be read fails the table, which keeps its columns.
  if (!files.indexError.isEmpty()) throw EKORFormatError(files.indexError);
  for (const TXBaseIndexTag& tag : files.tags) {
    TImportedIndex index;
    index.table = table;
    index.name = tag.name;
    index.indexType = tag.unique ? QStringLiteral("UNIQUE") : QString();
    index.sortOption = tag.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // Fills index.columns, so it has to run before the index is added.
    const bool plain = ParseIndexExpression(entity, tag.expression, index.columns);
    // The index is added even when its expression is more than a column list; the warnings after
    // it say what was lost.
    AddImportedIndex(*this, entity, index);
    if (!plain)
      Log(MessageKind::Warning, &entity,
          Tr("Index \"%1.%2\" has the key expression \"%3\"; it is imported on the columns (%4).")
              .arg(table, tag.name, tag.expression, index.columns.join(QStringLiteral(", "))));
    if (!tag.filter.isEmpty())
      Log(MessageKind::Warning, &entity,
          Tr("Index \"%1.%2\" has the condition \"FOR %3\", which is not imported.").arg(table, tag.name, tag.filter));
  }
}

bool THalcyonConnection::ParseIndexExpression(const TKOREntity& entity, const QString& expression,
                                              QStringList& names) {
  // NAME+CITY gives both columns and true; UPPER(NAME)+DTOS(BORN) gives NAME and BORN but false.
  // An empty expression gives no names and false.
  names.clear();
  bool plain = true;
  for (const QString& part : SplitKeyParts(expression)) {
    bool partPlain = true;
    const QString column = KeyPartColumn(part, partPlain);
    if (!column.isEmpty() && entity.Attributes().NameExists(column)) {
      // The entity's own spelling of the name is stored, not the expression's. The NameExists test
      // above is what allows the result to be used directly.
      names.append(entity.Attributes().FindByName(column)->GetName());
    } else {
      partPlain = false;
    }
    // One part that is not plain settles the result, but the loop continues so that the columns of
    // later parts are still collected.
    plain = plain && partPlain;
  }
  return plain;
}

// ---- Restructure ---------------------------------------------------------------------------

bool TXBaseRestructure::CreateDatabase() {
  const TKORDatabaseSettings* settings = GetSettings();
  // Without settings the message falls back to a general name. The function has no normal return:
  // it ends in the exception.
  const QString system = settings ? settings->dbmsname : QStringLiteral("xBase");
  throw EKORError(Tr("%1 tables cannot be generated: the %1 connection imports tables and their indexes only, "
                     "and the target has no statements to create them.")
                      .arg(system));
}
