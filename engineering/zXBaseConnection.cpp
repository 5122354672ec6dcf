/*
 * Imports the structure of xBase tables from a folder into a data dictionary. ImportTables lists
 * the folder once and hands that snapshot to the column, memo and index steps, which find a
 * table's companion files in it by folded name. Columns must be imported before indexes, because
 * key expressions are resolved against the attributes already added. Errors are logged per column,
 * per table or for the whole run, so one bad file does not stop the others. Creating a database is
 * refused with an error.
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
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("XBaseConnection", text); }

// The letters every xBase target has a type of its own for; GENERAL only
// where the target lists it.
bool IsPlainType(char type, bool hasGeneral) {
  // A false result does not stop the import; it makes ImportColumns warn that the type was
  // replaced.
  return type == 'C' || type == 'N' || type == 'F' || type == 'D' || type == 'L' || type == 'M' ||
         (type == 'G' && hasGeneral);
}

// Length and scale in the model for a field whose bytes are binary: the
// digits its values may take rather than the bytes they take.
void ModelSize(const TXBaseField& field, bool visualFoxPro, QString& length, int& precision) {
  // The default for types not handled below: the length in bytes and no decimals, so a character
  // field of 300 gives "300" and 0.
  length = QString::number(field.length);
  precision = 0;
  switch (field.type) {
    case 'N':
    case 'F': precision = field.decimals; break;
    // Eleven is the width of -2147483648, the longest 32-bit integer: ten digits and the sign.
    case 'I':
    case '+': length = QStringLiteral("11"); break;
    // The currency type has four decimals by definition, so the descriptor's own count is not
    // used.
    case 'Y':
      length = QStringLiteral("20");
      precision = 4;
      break;
    case 'O':
      length = QStringLiteral("20");
      precision = field.decimals;
      break;
    case 'B':
      // Outside Visual FoxPro a B field is a binary memo, which keeps the byte length set above.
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
  // UPPER(A+B)+C gives "UPPER(A+B)" and "C": the first plus sign is met at depth 1 and stays in
  // its part.
  QStringList parts;
  QString part;
  int depth = 0;
  QChar quote;
  for (const QChar c : expression) {
    // Inside quotes only the same quote character ends the text, so a plus sign, a parenthesis or
    // the other kind of quote is plain text there.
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
      continue;
    }
    part.append(c);
  }
  // The last part is added even when empty: "A+" gives "A" and "", and an empty expression gives
  // one empty part.
  parts.append(part);
  return parts;
}

bool IsIdentifier(const QString& text) {
  // The empty test must come first, since front() may not be called on an empty string.
  if (text.isEmpty() || !(text.front().isLetter() || text.front() == u'_')) return false;
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

// The column a key part names: without an alias and without the functions
// around it (their first argument); empty when the part names none.
QString KeyPartColumn(QString part, bool& plain) {
  // UPPER(CUST->NAME) takes two passes: the first removes the function and clears plain, the
  // second removes the alias and leaves NAME. An alias alone keeps plain true, because the column
  // is still the whole key.
  plain = true;
  for (;;) {
    part = part.trimmed();
    const qsizetype arrow = part.lastIndexOf(QStringLiteral("->"));
    // The text before the arrow must be an identifier. In UPPER(CUST->NAME) it is "UPPER(CUST", so
    // the call is not cut in half and the alias waits for the next pass.
    if (arrow >= 0 && IsIdentifier(part.left(arrow).trimmed())) part = part.mid(arrow + 2).trimmed();
    const qsizetype open = part.indexOf(u'(');
    // Stops when there is no parenthesis (-1) or nothing stands before it (0). Otherwise the part
    // gets shorter on each pass, so the loop ends.
    if (open <= 0 || !part.endsWith(u')') || !IsIdentifier(part.left(open).trimmed())) break;
    plain = false;
    // The first argument, up to a comma outside inner parentheses.
    const QString inner = part.mid(open + 1, part.size() - open - 2);
    int depth = 0;
    qsizetype end = inner.size();
    for (qsizetype i = 0; i < inner.size(); ++i) {
      if (inner.at(i) == u'(') ++depth;
      if (inner.at(i) == u')') --depth;
      // SUBSTR(NAME,1,5) is cut at its first comma and leaves NAME; a comma in a nested call is at
      // depth 1 or more and is passed over.
      if (inner.at(i) == u',' && depth == 0) {
        end = i;
        plain = false;
        break;
      }
    }
    part = inner.left(end);
  }
  // Constants and expressions such as A-B end here, and the caller gets an empty name.
  if (!IsIdentifier(part)) {
    plain = false;
    return {};
  }
  return part;
}

}  // namespace

// Letters not listed become CHARACTER. ImportColumns calls IsPlainType separately to decide
// whether the replacement needs a warning.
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

THalcyonConnection::TFolder THalcyonConnection::ReadFolder() const {
  TFolder folder;
  folder.path = Params().GetValue(QLatin1StringView(KORConnectionParam::DatabaseDirectory));
  // No folder is no folder: never the working folder of the program.
  if (folder.path.trimmed().isEmpty()) throw EKORFileError(Tr("No database directory is given."));
  const QDir dir(folder.path);
  if (!dir.exists())
    throw EKORFileError(Tr("The database directory \"%1\" does not exist.").arg(folder.path));
  // Hidden and system files are asked for because QDir leaves them out otherwise. The order is not
  // sorted, so tables are imported as the file system lists them.
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  folder.files.reserve(names.size());
  for (const QString& name : names) {
    const QString key = FoldName(name);
    // Where two names fold to the same key, the first one listed keeps it. Both still enter the
    // table list, and ImportTables skips the second.
    if (!folder.files.contains(key)) folder.files.insert(key, dir.filePath(name));
    if (name.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)) folder.tables.append(FileNameWithoutExt(name));
  }
  return folder;
}

// Appends to what the caller already has. An error from ReadFolder leaves this method, whereas
// ImportTables logs it.
void THalcyonConnection::GetTableNames(QStringList& names) { names.append(ReadFolder().tables); }

void THalcyonConnection::ImportTables(TKORDataDictionary& dictionary) {
  // Must be set before the first column is imported, since the type mapping and its warning both
  // depend on it.
  m_hasGeneral = dictionary.DataTypes().IndexOfName(QStringLiteral("GENERAL")) >= 0;
  try {
    const TFolder folder = ReadFolder();
    QSet<QString> selected;
    for (const QString& name : std::as_const(SelectedTables())) selected.insert(FoldName(name));
    QSet<QString> done;  // a table once, whatever the case of its file names
    for (const QString& name : folder.tables) {
      const QString key = FoldName(name);
      // With no tables selected, nothing is imported.
      if (!selected.contains(key) || done.contains(key)) continue;
      done.insert(key);
      // The entity is added before its file is opened, so a table that cannot be read stays in the
      // model without columns.
      auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
      try {
        entity->SetName(name);
        Log(MessageKind::Info, entity, Tr("Adding table \"%1\".").arg(name));
        DoObjectAdded(entity);
        ImportColumns(*entity, folder);
        ImportIndexes(*entity, folder);
      } catch (const EKORError& error) {
        // ImportColumns logs a table file it cannot read and returns, so that failure does not
        // arrive here; one from the index file does.
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving table \"%1\".").arg(name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving tables.") + error.Message());
  }
}

void THalcyonConnection::ImportColumns(TKOREntity& entity, const TFolder& folder) {
  const QString table = entity.GetName();
  TXBaseTable structure;
  try {
    const QString path = folder.files.value(FoldName(table + QStringLiteral(".dbf")));
    // The reader is a temporary, so the file is closed again at the end of this statement; the
    // structure holds its own values.
    structure = ReadXBaseTable(*OpenXBaseFile(path));
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving columns for table \"%1\".").arg(table) + error.Message());
    return;
  }
  const bool visualFoxPro = IsVisualFoxProVersion(structure.version);
  for (const TXBaseField& field : std::as_const(structure.fields)) {
    // Visual FoxPro's hidden _NullFlags column is the engine's, not the user's.
    if (field.system) continue;
    // A table of a damaged or hand-made header may name two fields alike.
    if (entity.Attributes().NameExists(field.name))
      Log(MessageKind::Warning, &entity,
          Tr("Table \"%1\" has more than one field named \"%2\"; the model keeps each under that name.")
              .arg(table, field.name));
    // The attribute joins the entity before it is filled. If a setter throws, the catch below logs
    // it, the attribute stays and the next field follows.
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
  // ReadXBaseTable picks a memo kind whenever a field needs one, so the kind passed here is not
  // None.
  if (structure.HasMemoFields()) CheckMemoFile(entity, folder, static_cast<int>(structure.memoKind));
}

void THalcyonConnection::CheckMemoFile(TKOREntity& entity, const TFolder& folder, int memoKind) {
  const auto kind = static_cast<TXBaseMemoKind>(memoKind);
  const QString extension = kind == TXBaseMemoKind::FPT ? QStringLiteral(".fpt") : QStringLiteral(".dbt");
  const QString path = folder.files.value(FoldName(entity.GetName() + extension));
  // The structure is whole without the memo file; its values are not.
  TKOREntity* object = &entity;
  // The lookup gives an empty path when the folder has no such file.
  if (path.isEmpty()) {
    Log(MessageKind::Warning, object,
        Tr("The memo file \"%1\" of table \"%2\" is missing.").arg(entity.GetName() + extension, entity.GetName()));
    return;
  }
  try {
    // The block size is not used; the call is made for its checks. It fails if the file cannot be
    // opened, is shorter than its 512-byte header, or, for DBT4, names a block size that is not a
    // multiple of 32.
    ReadXBaseMemoBlockSize(*OpenXBaseFile(path), kind);
  } catch (const EKORError& error) {
    Log(MessageKind::Warning, object,
        Tr("The memo file of table \"%1\" cannot be read: ").arg(entity.GetName()) + error.Message());
  }
}

void THalcyonConnection::ImportIndexes(TKOREntity& entity, const TFolder& folder) {
  const QString table = entity.GetName();
  QString path;
  // The order decides, because only the first file found is read: with both a .cdx and an .idx
  // beside the table, the .idx is ignored.
  for (const char* extension : {".ndx", ".cdx", ".ntx", ".mdx", ".idx"}) {
    path = folder.files.value(FoldName(table + QLatin1StringView(extension)));
    if (!path.isEmpty()) break;
  }
  if (path.isEmpty()) return;
  TXBaseIndexKind kind = TXBaseIndexKind::NDX;
  // The result needs no test, since the path was found under one of the five extensions this
  // function knows.
  XBaseIndexKindOf(path, kind);
  // A file that cannot be read fails the table, which keeps its columns.
  const QList<TXBaseIndexTag> tags = ReadXBaseIndexTags(*OpenXBaseFile(path), kind, FileNameWithoutExt(path));
  for (const TXBaseIndexTag& tag : tags) {
    TImportedIndex index;
    index.table = table;
    index.name = tag.name;
    index.indexType = tag.unique ? QStringLiteral("UNIQUE") : QString();
    index.sortOption = tag.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // The result only controls the warning below. The index is passed on either way, with whatever
    // columns were recognised.
    const bool plain = ParseIndexExpression(entity, tag.expression, index.columns);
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
  // UPPER(NAME)+DTOS(BORN) gives the columns NAME and BORN and returns false, as functions
  // surround them; NAME+CITY returns true if both columns exist.
  names.clear();
  bool plain = true;
  for (const QString& part : SplitKeyParts(expression)) {
    bool partPlain = true;
    const QString column = KeyPartColumn(part, partPlain);
    if (!column.isEmpty() && entity.Attributes().NameExists(column)) {
      // Takes the model's spelling of the name, not the expression's. NameExists has been tested
      // first because the result of FindByName is dereferenced at once.
      names.append(entity.Attributes().FindByName(column)->GetName());
    } else {
      partPlain = false;
    }
    // One part that is not plain makes the whole expression so, but the loop goes on to collect
    // the remaining columns.
    plain = plain && partPlain;
  }
  return plain;
}

// ---- Restructure ---------------------------------------------------------------------------

bool TXBaseRestructure::CreateDatabase() {
  // The settings serve only to name the system in the message, so null is allowed and gives
  // "xBase". The single arg call fills both places marked %1.
  const TKORDatabaseSettings* settings = GetSettings();
  const QString system = settings ? settings->dbmsname : QStringLiteral("xBase");
  throw EKORError(Tr("%1 tables cannot be generated: the %1 connection imports tables and their indexes only, "
                     "and the target has no statements to create them.")
                      .arg(system));
}
