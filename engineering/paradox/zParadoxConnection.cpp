/*
 * Works on Paradox tables that lie as files in one folder, through a small SQL subset and through
 * an import into the data dictionary. TLocalSql splits a statement into tokens;
 * TParadoxDataSet::Open then answers a SELECT from a table read whole into memory, while Exec runs
 * CREATE, DROP and DELETE on the files. ImportTables has to run before ImportRelationships,
 * because it empties the header cache both use and adds the entities that relationships are
 * matched to. The restructure class goes the other way: it turns an entity into CREATE TABLE text,
 * then adds validity checks and referential integrity to the finished file.
 */
#include "zParadoxConnection.h"

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zCatalogueImport.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zFolders.h"
#include "zIndex.h"
#include "zParadoxStore.h"
#include "zRelationship.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTableRestructure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ParadoxConnection", text); }

const QString kCRLF = QStringLiteral("\r\n");

QString FolderFrom(const TDBConnection& connection) {
  // Read from the parameters on each call, so a changed folder counts from the next use on. The
  // trailing separator matters because CreateTable builds its path by plain concatenation; an
  // unset parameter stays an empty string, which callers test for.
  const QString value = connection.Params().GetValue(QLatin1StringView(KORConnectionParam::DatabaseDirectory));
  return value.isEmpty() ? QString() : AddTrailingBackslash(QDir::fromNativeSeparators(value));
}

// A table name from a statement or a model becomes a file of the folder: it
// must be a plain name, never a path.
QString TableFileName(const QString& name) {
  QString fileName = name;
  // "orders" becomes "orders.db", while "Orders.DB" stays as it is, since the ending is compared
  // without case.
  if (!fileName.endsWith(u".db", Qt::CaseInsensitive)) fileName += u".db";
  try {
    CheckPlainName(fileName, QStringLiteral("table name"));
  } catch (const EKORError& error) {
    // Callers get the same error type as for any other failed statement, with the message
    // unchanged.
    throw EDatabaseError(error.Message());
  }
  return fileName;
}

// The file of an existing table: any name of a file of the folder, a path never.
QString ExistingTableFileName(const QString& name) {
  const QString fileName = name.endsWith(u".db", Qt::CaseInsensitive) ? name : name + u".db";
  // Tests only the form of the name, after the ending is added. Whether such a file exists is for
  // the caller to find out with FindParadoxFile.
  if (!IsFolderFileName(fileName)) throw EDatabaseError(Tr("\"%1\" is no table of the folder.").arg(name));
  return fileName;
}

// ---- The local SQL subset -----------------------------------------------------------------------

// The words, names and signs of one statement.
class TLocalSql {
public:
  // Splits the whole text at once, so an unclosed quote is reported before any part of the
  // statement runs. DROP TABLE "a b.db"; gives the three tokens DROP, TABLE and a b.db.
  explicit TLocalSql(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
      const QChar c = text.at(i);
      // Semicolons are dropped like blanks, so a closing one does not keep AtEnd from being true.
      if (c.isSpace() || c == u';') {
        ++i;
      } else if (c == u'"') {
        QString name;
        ++i;
        for (;;) {
          if (i >= n) throw EDatabaseError(Tr("A quoted name is not closed."));
          if (text.at(i) == u'"') {
            // A doubled quote stands for one quote inside the name: "a""b" reads as a"b.
            // QuotedName writes names the same way, so the two must stay in step.
            if (i + 1 < n && text.at(i + 1) == u'"') {
              name += u'"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          name += text.at(i++);
        }
        m_tokens.append({name, true});
      } else if (c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'#') {
        // The dot counts as part of a word, so an unquoted orders.db is one token. A sign such as
        // a hyphen is not, so a name holding one has to be quoted.
        const qsizetype start = i;
        while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == u'_' || text.at(i) == u'.' ||
                         text.at(i) == u'$' || text.at(i) == u'#'))
          ++i;
        m_tokens.append({text.mid(start, i - start), false});
      } else {
        m_tokens.append({QString(c), false});
        ++i;
      }
    }
  }

  bool AtEnd() const { return m_pos >= m_tokens.size(); }
  // The next token is this word or sign (any case); it is taken.
  bool Take(QStringView word) {
    // A quoted token never matches, which lets a column be called "PRIMARY". The position moves
    // only on a match, so callers can try one word after another.
    if (AtEnd() || m_tokens.at(m_pos).quoted || m_tokens.at(m_pos).text.compare(word, Qt::CaseInsensitive) != 0)
      return false;
    ++m_pos;
    return true;
  }
  void Expect(QStringView word) {
    if (!Take(word)) Unsupported();
  }
  QString Name() {
    // Takes whatever token comes next, quoted or not, even a keyword or a sign; callers therefore
    // try the words and signs they expect with Take first.
    if (AtEnd()) Unsupported();
    return m_tokens.at(m_pos++).text;
  }
  int Number() {
    bool ok = false;
    // The whole token must be an integer: 10.5 is a single token and is refused, and a minus sign
    // is a token of its own, so negative sizes are refused too.
    const int value = Name().toInt(&ok);
    if (!ok) Unsupported();
    return value;
  }
  // Must not return: Name reads the token list right after its AtEnd test and relies on this call
  // to leave.
  [[noreturn]] void Unsupported() const {
    throw EDatabaseError(Tr("This statement is not supported by the Paradox local SQL of this program."));
  }

private:
  struct TToken {
    QString text;
    bool quoted;
  };
  QList<TToken> m_tokens;
  // Index of the next token. It only moves forward, so a statement can be read once.
  qsizetype m_pos = 0;
};

// A field of the type a CREATE TABLE names, in the data types' physical names.
TPxField FieldOfType(TLocalSql& sql, const QString& name) {
  TPxField field;
  field.name = name;
  const QString type = sql.Name().toUpper();
  // The numbers in brackets after the type: VARCHAR(30) gives {30}, BLOB(20,1) gives {20, 1}, and
  // a type without brackets leaves the list empty. Empty brackets are refused, because at least
  // one number is read after the opening one.
  QList<int> sizes;
  if (sql.Take(u"(")) {
    do sizes.append(sql.Number());
    while (sql.Take(u","));
    sql.Expect(u")");
  }
  const int size = sizes.value(0, 0);
  if (type == u"CHAR" || type == u"VARCHAR" || type == u"ALPHA") {
    field.type = PxType::Alpha;
    // A missing or zero length becomes 20 characters.
    field.size = size > 0 ? size : 20;
    if (field.size > 255) throw EDatabaseError(Tr("The field \"%1\" is longer than 255 characters.").arg(name));
  } else if (type == u"SMALLINT") {
    field = {name, PxType::Short, 2};
  } else if (type == u"INTEGER" || type == u"INT") {
    // From here on the last number of a plain type is its fixed size in the record. Open steps
    // through a record by these sizes, so they must match what the table file holds.
    field = {name, PxType::Long, 4};
  } else if (type == u"FLOAT" || (type == u"NUMERIC" && sizes.isEmpty())) {
    field = {name, PxType::Number, 8};
  } else if (type == u"MONEY") {
    field = {name, PxType::Currency, 8};
  } else if (type == u"DECIMAL" || type == u"NUMERIC") {
    // Only the second number is kept, as the decimals: DECIMAL(10,2) gives a BCD field with 2
    // decimals, DECIMAL(10) one with 0. Values outside 0 to 32 are pulled to the nearer end.
    field = {name, PxType::BCD, 17, std::clamp(sizes.value(1, 0), 0, 32)};
  } else if (type == u"DATE") {
    field = {name, PxType::Date, 4};
  } else if (type == u"TIME") {
    field = {name, PxType::Time, 4};
  } else if (type == u"TIMESTAMP") {
    field = {name, PxType::Timestamp, 8};
  } else if (type == u"BOOLEAN") {
    field = {name, PxType::Logical, 1};
  } else if (type == u"AUTOINC") {
    field = {name, PxType::AutoInc, 4};
  } else if (type == u"BYTES") {
    // BYTES without a length becomes a single byte, and a length above 255 is cut to 255.
    field = {name, PxType::Bytes, std::clamp(size, 1, 255)};
  } else if (type == u"BLOB") {
    static const int kBlobTypes[] = {PxType::Memo, PxType::Blob, PxType::FmtMemo, PxType::OLE, PxType::Graphic};
    // The second number picks the kind of blob, 1 to 5 in the order of the array, and counts as 2
    // when left out. BLOB(20,1) is a Memo of size 30, plain BLOB a Blob of size 10.
    const int kind = sizes.value(1, 2);
    if (kind < 1 || kind > 5) sql.Unsupported();
    field = {name, kBlobTypes[kind - 1], std::clamp(size, 0, 240) + 10};
  } else {
    throw EDatabaseError(Tr("The data type \"%1\" of the field \"%2\" is not a Paradox type.").arg(type, name));
  }
  return field;
}

// Reads and checks the whole statement before it writes anything, so a refused statement leaves
// the folder as it was.
void CreateTable(TLocalSql& sql, const QString& folder) {
  const QString fileName = TableFileName(sql.Name());
  // Has to come before the write: the clean-up at the end deletes this path, so it must never be
  // reached for a table that was already there.
  if (!FindParadoxFile(folder, fileName).isEmpty())
    throw EDatabaseError(Tr("The table \"%1\" already exists.").arg(fileName));
  sql.Expect(u"(");
  TPxTable table;
  table.fileVersion = 70;
  QStringList key;
  do {
    // The key clause may stand anywhere in the list, even before the fields it names. Its names
    // are therefore only gathered here and compared with the fields after the loop.
    if (sql.Take(u"PRIMARY")) {
      sql.Expect(u"KEY");
      sql.Expect(u"(");
      do key.append(sql.Name());
      while (sql.Take(u","));
      sql.Expect(u")");
      // In a do-while loop, continue jumps to the condition, so the comma after the key clause is
      // still taken.
      continue;
    }
    const QString name = sql.Name();
    // Compared without case: Id and ID count as the same field.
    for (const TPxField& field : std::as_const(table.fields))
      if (field.name.compare(name, Qt::CaseInsensitive) == 0)
        throw EDatabaseError(Tr("The field \"%1\" is named twice.").arg(name));
    if (name.size() > 25) throw EDatabaseError(Tr("The field name \"%1\" is longer than 25 characters.").arg(name));
    table.fields.append(FieldOfType(sql, name));
  } while (sql.Take(u","));
  sql.Expect(u")");
  // Anything after the closing bracket is refused, not ignored.
  if (!sql.AtEnd()) sql.Unsupported();
  // A list that holds only a PRIMARY KEY clause gets this far without any field.
  if (table.fields.isEmpty()) sql.Unsupported();
  // A Paradox key is always the table's first fields, in table order.
  for (qsizetype k = 0; k < key.size(); ++k)
    if (k >= table.fields.size() || table.fields.at(k).name.compare(key.at(k), Qt::CaseInsensitive) != 0)
      throw EDatabaseError(Tr("The key fields of the table \"%1\" must be its first fields, in key order.").arg(fileName));
  // The table keeps the key as a mere count of leading fields: with fields A, B, C, the clause
  // PRIMARY KEY (A, B) gives 2, and (B, A) has been refused above. No clause gives 0.
  table.primaryKeyFields = static_cast<int>(key.size());
  const QString path = folder + fileName;
  try {
    WriteParadoxTable(path, table);
  } catch (...) {
    // Whatever was written before the failure is removed, table and key file alike; a table file
    // left behind would make the next CREATE TABLE report that the table exists.
    QFile::remove(path);
    QFile::remove(FindFamilyFile(path, QStringLiteral(".px")));
    throw;
  }
}

QString ExistingTable(TLocalSql& sql, const QString& folder) {
  const QString fileName = ExistingTableFileName(sql.Name());
  const QString path = FindParadoxFile(folder, fileName);
  if (path.isEmpty()) throw EDatabaseError(Tr("The table \"%1\" does not exist.").arg(fileName));
  // The table name must be the last token. This is what stops DELETE FROM orders WHERE ... with an
  // error instead of letting it empty the whole table.
  if (!sql.AtEnd()) sql.Unsupported();
  return path;
}

// Empties a table by writing a new one with the same structure and no records, then putting it in
// the old one's place.
void EmptyTableFile(const QString& path) {
  // Passing false leaves the records out, so writing this same object back gives the empty table.
  TPxTable table = ReadParadoxTable(path, false);
  // Tested before any file is written, so a table refused here keeps its records.
  if (!ReadSecondaryIndexes(path, table).isEmpty())
    throw EDatabaseError(Tr("The table \"%1\" has secondary indexes, which cannot be rebuilt here.")
                             .arg(QFileInfo(path).fileName()));
  // The new table is written beside the old one under a name with 12 random hex digits. The old
  // files stay untouched until ReplaceFiles, and two runs do not meet on one name.
  const QString temporary = QFileInfo(path).absolutePath() + u"/_qtr" +
                            QUuid::createUuid().toString(QUuid::Id128).left(12) + u".db";
  const QString temporaryPx = FamilyFilePath(temporary, QStringLiteral(".px"));
  try {
    WriteParadoxTable(temporary, table);
    QList<std::pair<QString, QString>> moves{{temporary, path}};
    // A table with a key has its .px file replaced in the same call, since the old one belongs to
    // the records that are now gone.
    if (table.primaryKeyFields > 0) moves.append({temporaryPx, FamilyFilePath(path, QStringLiteral(".px"))});
    ReplaceFiles(moves, {});
  } catch (...) {
    QFile::remove(temporary);
    // For a table without a key there may be no such file; removing a missing file only returns
    // false.
    QFile::remove(temporaryPx);
    throw;
  }
}

}  // namespace

// ---- Query ------------------------------------------------------------------------------------------

QString TParadoxDataSet::Folder() const {
  const QString folder = m_connection ? FolderFrom(*m_connection) : QString();
  // A missing connection, an unset parameter and a folder that is gone all end here, so callers
  // always get a folder that existed a moment ago.
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    throw EDatabaseError(Tr("The database folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder)));
  return folder;
}

// Knows exactly two forms, SELECT COUNT(*) FROM table and SELECT * FROM table; a column list, a
// WHERE or an ORDER BY throws.
void TParadoxDataSet::Open() {
  Close();
  // The lines are joined with a line feed, which the tokenizer treats as a blank, so the last word
  // of one line does not run into the first of the next.
  TLocalSql sql(m_sql.join(u'\n'));
  sql.Expect(u"SELECT");
  const QString folder = Folder();
  QStringList names;
  QList<QVariantList> rows;
  if (sql.Take(u"COUNT")) {
    sql.Expect(u"(");
    sql.Expect(u"*");
    sql.Expect(u")");
    sql.Expect(u"FROM");
    // The count is taken from the records themselves, so counting reads the table just as fully as
    // selecting from it.
    const TPxTable table = ReadParadoxTable(ExistingTable(sql, folder), true);
    names = {QStringLiteral("COUNT")};
    rows.append({QVariant(static_cast<qint64>(table.records.size()))});
  } else {
    sql.Expect(u"*");
    sql.Expect(u"FROM");
    const TPxTable table = ReadParadoxTable(ExistingTable(sql, folder), true);
    for (const TPxField& field : table.fields) names.append(field.name);
    for (const QByteArray& record : table.records) {
      QVariantList row;
      // The fields of a record lie back to back in table order: with sizes 4 and 20, the first
      // takes bytes 0 to 3 and the second 4 to 23.
      int offset = 0;
      for (const TPxField& field : table.fields) {
        const QString text = PxValueToText(field, record.mid(offset, field.size));
        // Only a null string becomes NULL. An empty string that is not null stays a text value, so
        // isEmpty would be the wrong test here.
        row.append(text.isNull() ? QVariant() : QVariant(text));
        offset += field.size;
      }
      rows.append(row);
    }
  }
  SetResult(names, std::move(rows));
}

void TParadoxDataSet::Exec() {
  Close();
  TLocalSql sql(m_sql.join(u'\n'));
  const QString folder = Folder();
  if (sql.Take(u"CREATE")) {
    sql.Expect(u"TABLE");
    CreateTable(sql, folder);
  } else if (sql.Take(u"DROP")) {
    sql.Expect(u"TABLE");
    // DROP removes the table file together with its family files. It stops at the first one that
    // cannot be removed; those before it are gone by then.
    for (const QString& path : FamilyFiles(ExistingTable(sql, folder)))
      if (!QFile::remove(path)) throw EDatabaseError(Tr("The file \"%1\" could not be removed.").arg(path));
  } else if (sql.Take(u"DELETE")) {
    sql.Expect(u"FROM");
    EmptyTableFile(ExistingTable(sql, folder));
  } else {
    sql.Unsupported();
  }
}

TParadoxQuery::TParadoxQuery(TDBConnection* connection) : TDBParamsQuery(connection) { CreateDataSet(); }

void TParadoxQuery::CreateDataSet() { SetDataSet(std::make_unique<TParadoxDataSet>(Connection())); }

// The cast is unchecked and holds only because CreateDataSet gives this query a TParadoxDataSet; a
// different data set there would make it undefined behaviour.
void TParadoxQuery::ExecQuery() { static_cast<TParadoxDataSet*>(DataSet())->Exec(); }

// ---- Connection ------------------------------------------------------------------------------------

TParadoxConnection::TParadoxConnection() {
  // Inside a constructor this call runs the CreateQuery of this class, even for an object of a
  // derived one.
  SetQuery(CreateQuery());
  // The restructure object keeps working through this connection, so it must not be used after the
  // connection is gone.
  SetRestructure(std::make_unique<TParadoxRestructure>(this));
}

TParadoxConnection::~TParadoxConnection() = default;

// Gives an empty string when no folder is set, where the data set's method of the same name
// throws; callers here have to test for it.
QString TParadoxConnection::Folder() const { return FolderFrom(*this); }

QString TParadoxConnection::GetDatabaseName() { return QDir::toNativeSeparators(Folder()); }

std::unique_ptr<TDBQuery> TParadoxConnection::CreateQuery() { return std::make_unique<TParadoxQuery>(this); }

// Appends to the list without clearing it first. Names come without their ending: orders.db gives
// orders.
void TParadoxConnection::GetTableNames(QStringList& names) {
  const QString folder = Folder();
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    throw EDatabaseError(Tr("The database folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder)));
  QStringList files;
  ListFiles(folder, QStringLiteral("*") + TableExtension, files);
  // A directory whose name ends like a table file matches the pattern too and is left out here.
  for (const QString& file : std::as_const(files))
    if (QFileInfo(file).isFile()) names.append(FileNameWithoutExt(file));
}

QString TParadoxConnection::TablePath(const QString& tableName) const {
  const QString path = FindParadoxFile(Folder(), ExistingTableFileName(tableName));
  if (path.isEmpty()) throw EDatabaseError(Tr("Table could not be opened"));
  return path;
}

// Reads each table's header once per import and keeps it by path, as columns, indexes, key and
// relationships all ask for it. The cache is emptied only at the start of ImportTables.
TPxTable TParadoxConnection::TableHeader(const QString& path) {
  // Failures are kept as well: a table that could not be read is not tried again, and each later
  // caller gets the first message, always as an EDatabaseError.
  if (const auto error = m_headerErrors.constFind(path); error != m_headerErrors.cend())
    throw EDatabaseError(error.value());
  if (const auto header = m_headers.constFind(path); header != m_headers.cend()) return header.value();
  try {
    return m_headers.insert(path, ReadParadoxTable(path, false, OnWait())).value();
  } catch (const EKORError& error) {
    m_headerErrors.insert(path, error.Message());
    throw;
  }
}

void TParadoxConnection::ImportTables(TKORDataDictionary& dictionary) {
  // Without this a second import would work on the headers of the first, even if the table files
  // had changed since.
  m_headers.clear();
  m_headerErrors.clear();
  QStringList names;
  try {
    GetTableNames(names);
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving tables.") + error.Message());
    return;
  }
  QSet<QString> selected;
  // Both the chosen names and the file names pass through FoldName, so they are compared in the
  // same folded form.
  for (const QString& name : std::as_const(SelectedTables())) selected.insert(FoldName(name));
  for (const QString& name : std::as_const(names)) {
    if (!selected.contains(FoldName(name))) continue;
    // The entity is added before its file is read. When reading fails, it stays in the dictionary
    // with whatever was imported up to then, and the loop goes on with the next table.
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    try {
      entity->SetName(name);
      Log(MessageKind::Info, entity, Tr("Adding table \"%1\".").arg(name));
      DoObjectAdded(entity);
      // The columns must come first: the indexes and validity checks find their attributes by
      // position, the primary key by name.
      ImportColumns(*entity);
      ImportIndexes(*entity);
      ImportPrimaryKey(*entity);
      ImportValidityChecks(*entity);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr, Tr("Error while retrieving table \"%1\".").arg(name) + error.Message());
    }
  }
}

// These are the model's type names, not the words FieldOfType reads: a Logical field is BIT here
// but BOOLEAN in a CREATE TABLE. A type code without a case becomes VARCHAR.
QString ParadoxFieldTypeName(int pxType) {
  switch (pxType) {
    case PxType::Alpha: return QStringLiteral("VARCHAR");
    case PxType::Short: return QStringLiteral("SMALLINT");
    case PxType::Long: return QStringLiteral("INTEGER");
    case PxType::Logical: return QStringLiteral("BIT");
    case PxType::Number: return QStringLiteral("FLOAT");
    // The model holds a BCD field's decimals; as FLOAT they would be lost.
    case PxType::BCD: return QStringLiteral("BCD");
    case PxType::Currency: return QStringLiteral("MONEY");
    case PxType::Date: return QStringLiteral("DATE");
    case PxType::Time: return QStringLiteral("TIME");
    case PxType::Timestamp: return QStringLiteral("DATETIME");
    case PxType::Blob: return QStringLiteral("BINARY");
    // Bytes, OLE and formatted memos are types of their own in the model.
    case PxType::Bytes: return QStringLiteral("BYTES");
    case PxType::OLE: return QStringLiteral("OLE");
    case PxType::FmtMemo: return QStringLiteral("FMTMEMO");
    case PxType::AutoInc: return QStringLiteral("AUTOINC");
    case PxType::Memo: return QStringLiteral("TEXT");
    case PxType::Graphic: return QStringLiteral("IMAGE");
    default: return QStringLiteral("VARCHAR");
  }
}

void TParadoxConnection::ImportColumns(TKOREntity& entity) {
  const QString table = entity.GetName();
  QList<TPxField> fields;
  try {
    fields = TableHeader(TablePath(table)).fields;
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving columns for table \"%1\".").arg(table) + error.Message());
    // Thrown on so that ImportTables skips the indexes, key and checks of this table, which would
    // have no columns to refer to.
    throw;
  }
  for (const TPxField& field : std::as_const(fields)) {
    // Added before it is filled, so a column that fails below still holds its place. Field numbers
    // are later turned into attributes by position, and a gap would shift all that follow.
    auto* attribute = entity.AddChild<TKORAttribute>();
    try {
      attribute->SetName(field.name);
      Log(MessageKind::Info, attribute, Tr("Adding column \"%1.%2\".").arg(table, field.name));
      TKORDataType& dataType = attribute->GetDataType();
      dataType.SetTypeName(ParadoxFieldTypeName(field.type));
      const TFldDesc units = FieldDescriptor(field, 0);
      // The length the model keeps: characters, the blob part in the record,
      // a BCD's digits; the decimals as the precision.
      dataType.SetLength(QString::number(units.units1));
      dataType.SetPrecision(units.units2);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving column \"%1.%2\".").arg(table, field.name) + error.Message());
    }
  }
}

void TParadoxConnection::ImportIndexes(TKOREntity& entity) {
  // A table without readable indexes is still a table: a Warning, and on.
  try {
    const QString path = TablePath(entity.GetName());
    const TPxTable table = TableHeader(path);
    // All indexes are read before the first pass of the loop, so a read error here leaves the
    // entity without any index, not with some of them.
    for (const TPxSecondaryIndex& index : ReadSecondaryIndexes(path, table, OnWait())) {
      if (!index.fieldsDisagree.isEmpty())
        Log(MessageKind::Warning, &entity,
            Tr("The index file \"%1\" of table \"%2\" is damaged: %3. The index is imported on the fields its "
               "numbers name; check its columns.")
                .arg(index.fileName, entity.GetName(), index.fieldsDisagree));
      auto* model = entity.AddChild<TKORIndex>();
      model->SetNameTemplate(index.name);
      model->SetIndexType(index.unique ? QStringLiteral("UNIQUE") : QString());
      model->SetSortOption(index.descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
      // Field numbers count from 1 and attributes from 0, so field 3 is item 2. A number outside
      // the entity's columns is skipped, and the index keeps its other columns.
      for (const int field : index.fields)
        if (auto* attribute = field >= 1 && field <= entity.Attributes().Count()
                                  ? dynamic_cast<TKORAttribute*>(entity.Attributes().GetItem(field - 1))
                                  : nullptr)
          model->AttributeIDs().AddAttribute(*attribute);
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Warning, &entity,
        Tr("The indexes of table \"%1\" cannot be read and are not imported: ").arg(entity.GetName()) +
            error.Message());
  }
}

void TParadoxConnection::ImportPrimaryKey(TKOREntity& entity) {
  const QString table = entity.GetName();
  TKORConstraint& key = entity.PKConstraint();
  key.SetNameTemplate(QString());
  try {
    const TPxTable file = TableHeader(TablePath(table));
    if (file.primaryKeyFields <= 0) return;
    Log(MessageKind::Info, &entity, Tr("Adding primary key constraint for table \"%1\".").arg(table));
    // The key is the first primaryKeyFields fields of the table: a count of 2 with fields A, B, C
    // gives A and B. The second test keeps a count larger than the field list from reading past
    // its end.
    for (int k = 0; k < file.primaryKeyFields && k < file.fields.size(); ++k) {
      auto* attribute = dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(file.fields.at(k).name));
      if (!attribute) continue;
      key.GetAttributeIDs().AddAttribute(*attribute);
      // Key columns become not-null here; ImportValidityChecks runs later and never takes the mark
      // away.
      attribute->SetNotNull(true);
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving primary key for table \"%1\".").arg(table) + error.Message());
  }
}

void TParadoxConnection::ImportValidityChecks(TKOREntity& entity) {
  const QString table = entity.GetName();
  try {
    // Serves only to read here: selecting a field shows its checks in ValCheck, and as
    // DoRestructure is not called, nothing is applied.
    TRestructure restructure;
    restructure.SetDatabaseName(Folder());
    restructure.SetTableName(ExistingTableFileName(table));
    // The smaller count keeps both sides in range should the entity and the table file differ in
    // their number of columns.
    const int count = std::min(entity.Attributes().Count(), restructure.FieldCount());
    for (int k = 1; k <= count; ++k) {
      auto* attribute = dynamic_cast<TKORAttribute*>(entity.Attributes().GetItem(k - 1));
      if (!attribute) continue;
      // Fields are numbered from 1, the attributes above from 0. The references taken below point
      // into ValCheck and are used only until the next field is selected.
      restructure.SelectField(k);
      const TValCheckDesc& check = restructure.ValCheck;
      if (check.Required) attribute->SetNotNull(true);
      attribute->SetDefaultValue(check.DefaultValue);
      // A minimum of 1 and a maximum of 10 give VALUE >= 1 AND VALUE <= 10, a maximum alone VALUE
      // <= 10. With neither, the check constraint is left alone. The limits are put in as the
      // file's text, without quotes.
      const QString& minimum = check.MinimumValue;
      const QString& maximum = check.MaximumValue;
      if (!minimum.isEmpty() && !maximum.isEmpty())
        attribute->CheckConstraint().SetValue(u"VALUE >= " + minimum + u" AND VALUE <= " + maximum);
      else if (!minimum.isEmpty())
        attribute->CheckConstraint().SetValue(u"VALUE >= " + minimum);
      else if (!maximum.isEmpty())
        attribute->CheckConstraint().SetValue(u"VALUE <= " + maximum);
      if (!check.Picture.isEmpty())
        Log(MessageKind::Warning, attribute,
            Tr("Column \"%1.%2\" has the picture \"%3\", which the model cannot hold.")
                .arg(table, attribute->GetName(), check.Picture));
      if (!check.LookupTableName.isEmpty())
        Log(MessageKind::Warning, attribute,
            Tr("Column \"%1.%2\" looks its values up in the table \"%3\", which the model cannot hold.")
                .arg(table, attribute->GetName(), check.LookupTableName));
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving advanced column settings for table \"%1\".").arg(table) + error.Message());
  }
}

void TParadoxConnection::ImportRelationships(TKORDataDictionary& dictionary) {
  // Goes through every entity of the dictionary, not just those of the last import. The list is
  // taken beforehand, since the loop adds relationships to the same dictionary.
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  for (TKOREntity* entity : std::as_const(entities)) ImportTableRelationships(dictionary, *entity);
}

void TParadoxConnection::ImportTableRelationships(TKORDataDictionary& dictionary, TKOREntity& entity) {
  // Relationship import fails silently, as the index import does.
  try {
    const QString path = TablePath(entity.GetName());
    const TPxTable table = TableHeader(path);
    // The integrity rules lie in the child table's .val file, so each relationship is found from
    // its child, and the master is known only by its file name.
    const TPxValFile val = ReadValFile(FindFamilyFile(path, QStringLiteral(".val")), table.fields);
    for (const TPxRefInt& refInt : val.refInts) {
      TKOREntity* master = dictionary.FindEntity(FileNameWithoutExt(refInt.masterTable));
      // A master table that is not in the model, for instance because it was not selected, drops
      // this relationship without a message.
      if (!master) continue;
      TPxTable masterTable;
      try {
        // The rule names the master's fields by number only, so its header is needed to turn them
        // into names. This is done before the relationship is created, so an unreadable master
        // leaves no half-made one behind.
        masterTable = TableHeader(TablePath(master->GetName()));
      } catch (const EKORError&) {
        continue;
      }
      auto* relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
      relationship->SetParentObjectID(master->ID());
      relationship->SetChildObjectID(entity.ID());
      relationship->SetNameTemplate(refInt.name);
      relationship->FKConstraint().SetNameTemplate(refInt.name);
      Log(MessageKind::Info, relationship, Tr("Adding relationship \"%1\".").arg(refInt.name));
      DoObjectAdded(relationship);
      // The engine's rules: 1 cascades, 0 restricts.
      relationship->SetUpdateRule(refInt.modifyRule == 1 ? TKORReferentialAction::Cascade
                                                         : TKORReferentialAction::Restrict);
      relationship->SetDeleteRule(refInt.deleteRule == 1 ? TKORReferentialAction::Cascade
                                                         : TKORReferentialAction::Restrict);
      // Each pair goes from field number to field name to attribute: child field 2 is
      // table.fields.at(1), then looked up by name in the entity.
      for (qsizetype k = 0; k < refInt.fields.size(); ++k) {
        const int childField = refInt.fields.at(k);
        // Gives 0 when the master's list is shorter than the child's, and the range test below
        // then skips the pair.
        const int parentField = refInt.masterFields.value(k);
        if (childField < 1 || childField > table.fields.size() || parentField < 1 ||
            parentField > masterTable.fields.size())
          continue;
        auto* child = dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(table.fields.at(childField - 1).name));
        auto* parent =
            dynamic_cast<TKORAttribute*>(master->Attributes().FindByName(masterTable.fields.at(parentField - 1).name));
        if (child && parent) relationship->AddPair(parent->ID(), child->ID());
      }
      SetImportedRelationshipKind(*relationship, entity);
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Warning, &entity,
        Tr("The referential integrity of table \"%1\" cannot be read and is not imported: ").arg(entity.GetName()) +
            error.Message());
  }
}

// ---- Creation ----------------------------------------------------------------------------------------

namespace {

QString QuotedName(const QString& name, const QString& quote) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  // A name that is no plain word is quoted all the same: the statement must
  // read back as written.
  const QString q = quote.isEmpty() && !plain.match(name).hasMatch() ? QStringLiteral("\"") : quote;
  if (q.isEmpty()) return name;
  QString escaped = name;
  escaped.replace(q, q + q);
  return q + escaped + q;
}

}  // namespace

QString GetParadoxCreateTableSQL(const TKOREntity& entity, const QString& tableQuote, const QString& columnQuote,
                                 const QString& extension) {
  // The ending goes inside the quotes, as it is part of the table name: CREATE TABLE "orders.db"
  // (.
  QStringList lines{u"CREATE TABLE " + QuotedName(entity.GetName() + extension, tableQuote) + u" ("};
  for (int i = 0; i < entity.Attributes().Count(); ++i) {
    const auto* attribute = dynamic_cast<const TKORAttribute*>(entity.Attributes().GetItem(i));
    if (!attribute) continue;
    lines.append(QuotedName(attribute->GetName(), columnQuote) + u' ' + attribute->GetDataTypeText() + u',');
  }
  QList<TKORAttribute*> key;
  // The key keeps the constraint's order. CreateTable in this program accepts it only when these
  // columns are also the table's first ones, in the same order.
  entity.PKConstraint().GetAttributeIDs().GetAttributes(key);
  if (!key.isEmpty()) {
    QStringList names;
    for (const TKORAttribute* attribute : std::as_const(key)) names.append(QuotedName(attribute->GetName(), columnQuote));
    lines.append(u"PRIMARY KEY (" + names.join(u", ") + u"),");
  }
  // Each column and key line was given a comma, and the last one must go. The size test spares the
  // opening line of an entity without columns, which would lose its bracket.
  if (lines.size() > 1) lines.last().chop(1);
  lines.append(QStringLiteral(");"));
  return lines.join(kCRLF) + kCRLF;
}

QString TParadoxRestructure::Folder() const { return Connection() ? FolderFrom(*Connection()) : QString(); }

// First makes the table with a statement, then reopens the file for what the statement cannot say:
// the defaults and not-null marks, which are validity checks.
bool TParadoxRestructure::CreateTable(TKOREntity& entity) {
  const auto* paradox = dynamic_cast<const TParadoxConnection*>(Connection());
  // Without a Paradox connection the same text is made with double quotes around the table name,
  // column names quoted only where needed, and the ending .db.
  const bool result = ExecuteStatement(
      paradox ? GetParadoxCreateTableSQL(entity, paradox->TableQuote, paradox->ColumnQuote, paradox->TableExtension)
              : GetParadoxCreateTableSQL(entity, QStringLiteral("\""), QString(), QStringLiteral(".db")));
  // Gathered before the script test, because a script needs the list too, to warn of what it
  // leaves out.
  QList<TKORAttribute*> checked;
  for (int i = 0; i < entity.Attributes().Count(); ++i) {
    auto* attribute = dynamic_cast<TKORAttribute*>(entity.Attributes().GetItem(i));
    if (attribute && (!attribute->GetDefaultValue().isEmpty() || attribute->IsNotNull())) checked.append(attribute);
  }
  // A script holds statements only; the folder is not touched.
  if (ScriptOnly()) {
    if (!checked.isEmpty())
      Log(MessageKind::Warning, &entity,
          Tr("The not-null and default values of table \"%1\" are validity checks of the table file, which a script "
             "cannot carry.")
              .arg(entity.GetName()));
    return result;
  }
  // The checks below are written into the table file, so without a table there is nothing more to
  // do.
  if (!result) return result;
  for (TKORAttribute* attribute : std::as_const(checked)) {
    try {
      // One restructure per column: a default that is refused is logged for its column, and the
      // others still get theirs.
      TRestructure restructure;
      restructure.SetDatabaseName(Folder());
      restructure.SetTableName(TableFileName(entity.GetName()));
      restructure.ValCheck.DefaultValue = attribute->GetDefaultValue();
      restructure.ValCheck.Required = attribute->IsNotNull();
      restructure.AddValCheck(attribute->GetName());
      restructure.DoRestructure();
    } catch (const EKORError& error) {
      Log(MessageKind::Error, attribute,
          Tr("Error while setting not null and/or default value for column \"%1\". ").arg(attribute->GetFullName()) +
              error.Message());
    }
  }
  // Adds nothing to the file; it marks the key as done, since the statement above already held it.
  if (entity.PKConstraint().GetAttributeIDs().isEmpty() == false) AddPKConstraint(entity.PKConstraint());
  return result;
}

bool TParadoxRestructure::CreateIndex(TKORIndex& index) {
  // A script holds only the statement text, which the generic engine supplies; no index file has
  // to be written for it.
  if (ScriptOnly()) return TDBRestructure::CreateIndex(index);
  auto* entity = dynamic_cast<TKOREntity*>(index.Owner());
  Log(MessageKind::Warning, &index,
      Tr("Index \"%1.%2\" is not made: secondary index files cannot be written on this platform.")
          .arg(entity ? entity->GetName() : QString(), index.GetName()));
  return false;
}

bool TParadoxRestructure::AddPKConstraint(TKORConstraint& constraint) {
  // The key comes with the CREATE TABLE statement, in a script too; nothing
  // is left to do but to keep the later pass over the constraints from
  // making it again.
  constraint.SetGeneratedMark(2);
  return false;
}

// Finds the child table's index on the foreign key columns, the first one when several fit. Null
// means no such index, no foreign key constraint, or a relationship without a child.
TKORIndex* TParadoxRestructure::FindForeignKeyIndex(TKORConstraint& constraint) {
  if (constraint.Type() != ConstraintType::ForeignKey) return nullptr;
  auto* relationship = dynamic_cast<TKORRelationship*>(constraint.Owner());
  TKOREntity* child = relationship ? relationship->GetChildEntity() : nullptr;
  if (!child) return nullptr;
  QList<TKORAttribute*> columns;
  relationship->GetForeignKeyAttributes(columns);
  QList<TKORIndex*> indexes;
  child->FindIndexesByColumns(columns, indexes);
  return indexes.isEmpty() ? nullptr : indexes.first();
}

bool TParadoxRestructure::AddFKConstraint(TKORConstraint& constraint) {
  auto* relationship = dynamic_cast<TKORRelationship*>(constraint.Owner());
  TKOREntity* child = relationship ? relationship->GetChildEntity() : nullptr;
  TKOREntity* parent = relationship ? relationship->GetParentEntity() : nullptr;
  if (!relationship || !child || !parent) return false;
  if (ScriptOnly()) {
    Log(MessageKind::Warning, relationship,
        Tr("The referential integrity \"%1\" is part of the table file \"%2\", which a script cannot carry.")
            .arg(constraint.GetName(), child->GetName()));
    return false;
  }
  TKORIndex* index = FindForeignKeyIndex(constraint);
  if (!index) return false;
  const QString folder = Folder();
  const QString fileName = TableFileName(child->GetName());
  // The integrity is stored with the child table, so its file has to be in the folder already.
  if (FindParadoxFile(folder, fileName).isEmpty()) return false;
  TRestructure restructure;
  restructure.SetDatabaseName(folder);
  restructure.SetTableName(fileName);
  restructure.RefInt.MasterTableName = TableFileName(parent->GetName());
  // No action restricts as the standard has it; only a cascade cascades.
  switch (relationship->UpdateRule()) {
    case TKORReferentialAction::None:
    case TKORReferentialAction::Restrict:
      restructure.RefInt.ModifyOperation = TUpdateRule::urRestrict;
      break;
    case TKORReferentialAction::Cascade:
      restructure.RefInt.ModifyOperation = TUpdateRule::urCascade;
      break;
    default:
      Log(MessageKind::Warning, relationship,
          Tr("The update rule of \"%1\" has no Paradox counterpart; the integrity restricts.").arg(constraint.GetName()));
      restructure.RefInt.ModifyOperation = TUpdateRule::urRestrict;
  }
  // Deletes restrict whatever the model says; any rule other than None or Restrict only brings the
  // warning below.
  restructure.RefInt.DeleteOperation = TUpdateRule::urRestrict;
  if (relationship->DeleteRule() != TKORReferentialAction::None &&
      relationship->DeleteRule() != TKORReferentialAction::Restrict)
    Log(MessageKind::Warning, relationship,
        Tr("Paradox deletes restrict only; the delete rule of \"%1\" is not kept.").arg(constraint.GetName()));
  bool hasIndex = false;
  // Looks in the table file itself, as an index in the model does not mean the file has it:
  // outside scripts CreateIndex writes none. The primary index does not count, and names are
  // compared without case.
  for (const TIdxDesc& candidate : restructure.Indexes())
    hasIndex = hasIndex || (!candidate.primary && candidate.name.compare(index->GetName(), Qt::CaseInsensitive) == 0);
  if (!hasIndex) {
    Log(MessageKind::Warning, relationship,
        Tr("The referential integrity \"%1\" needs the index \"%2\" in the table file \"%3\", which it lacks.")
            .arg(constraint.GetName(), index->GetName(), fileName));
    return false;
  }
  // Takes up the master table and rules set in RefInt above, so those must be filled in first;
  // DoRestructure then applies the change. Errors from either call are not caught here and go to
  // the caller.
  restructure.AddRefInt(constraint.GetName(), index->GetName());
  restructure.DoRestructure();
  return false;
}
