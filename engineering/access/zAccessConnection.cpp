/*
 * Reads the schema of an Access database file into the data dictionary, and turns model changes
 * into Jet SQL for a script, since nothing can be run on the file itself. Connect opens the file
 * and keeps its schema rowsets; the import methods draw on them through Rowsets, which throws
 * while none are held. ImportTables has to come before ImportRelationships, because relationships
 * look up their tables and columns in the dictionary by name. An import error on one object is
 * logged and the import goes on with the next. On the restructure side, changes that Jet SQL
 * cannot express become warnings that tell the user what to do in Access.
 */
#include "zAccessConnection.h"

#include "zAttribute.h"
#include "zCatalogueImport.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zJetSchemaRowsets.h"
#include "zRelationship.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTemplateFiller.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// The context is part of the key under which a text is looked up, so changing it would detach the
// texts here from their translations.
QString Tr(const char* text) { return QCoreApplication::translate("MSAccessConnection", text); }

// One wording for LiveRunRefusal, CreateDatabase and RecreateTable, which all refuse for the same
// reason.
QString NoJetEngine() {
  return Tr("Creating or altering an Access database file needs Microsoft's Jet engine, which this platform lacks; "
            "name an SQL file to write a script instead.");
}

// The dataset of an Access query: it holds the SQL text but cannot run it.
class TMSAccessDataSet : public TDBDataSet {
public:
  // Hands out the member itself, so what the caller writes through the pointer is the dataset's
  // text. The pointer is good only as long as the dataset lives.
  QStringList* SQL() override { return &m_sql; }
  // TMSAccessQuery::ExecQuery goes through here too, so a statement without a result is refused in
  // the same way as a query.
  void Open() override { throw EDatabaseError(Tr("Running SQL on an Access database file needs Microsoft's Jet engine, which this platform lacks.")); }
  void Close() override {}
  bool Active() const override { return false; }
  void First() override {}
  void Next() override {}
  // A loop that reads until Eof ends before its first row, in step with Active, which stays false.
  bool Eof() const override { return true; }

private:
  QStringList m_sql;
};

// A value of an OLE DB connection string: in double quotes, its own doubled,
// when it could end the value or start another attribute.
QString ConnectionValue(const QString& value) {
  // The size comparison finds blanks at either end; a blank inside does not count. So my file.mdb
  // stays as it is, while a;b becomes "a;b" and a"b becomes "a""b".
  const bool plain = !value.contains(u';') && !value.contains(u'"') && !value.contains(u'\'') &&
                     value.trimmed().size() == value.size();
  if (plain) return value;
  QString quoted = value;
  // Inner quotes are doubled before the outer pair is added; the other way round, the outer pair
  // would be doubled as well.
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// Tests for the Unicode category of control characters, which takes in NUL, tab, line feed and
// U+007F to U+009F. An empty text has none.
bool HasControlCharacter(const QString& text) {
  return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

}  // namespace

// ---- Query --------------------------------------------------------------------------------

TMSAccessQuery::TMSAccessQuery(TDBConnection* connection) : TDBParamsQuery(connection) { CreateDataSet(); }

// The constructor calls this, so a subclass that makes another dataset must set it itself: during
// construction this version runs.
void TMSAccessQuery::CreateDataSet() { SetDataSet(std::make_unique<TMSAccessDataSet>()); }

// Ends in the exception of TMSAccessDataSet::Open, so code after a call to this is not reached
// while that dataset is in place.
void TMSAccessQuery::ExecQuery() { DataSet()->Open(); }

// ---- Restructure --------------------------------------------------------------------------

QString TMSAccessRestructure::LiveRunRefusal() const { return NoJetEngine(); }

// In script mode this succeeds without writing a statement; otherwise it stops before any work is
// done.
bool TMSAccessRestructure::CreateDatabase() {
  if (!ScriptOnly()) throw EKORError(NoJetEngine());
  return true;
}

// Speaks up only for a rule owned by a column. A table constraint, or an owner that is not an
// attribute, returns without a message.
void TMSAccessRestructure::WarnValidationRule(TKORConstraint& constraint, bool adding) {
  const auto* attribute = dynamic_cast<const TKORAttribute*>(constraint.Owner());
  if (constraint.Level() == ConstraintLevel::TableConstraint || !attribute) return;
  // Both values go into one arg call, which fills the places in a single pass. With chained calls,
  // a rule text that holds %1 or %2 could be taken for a place to fill.
  Log(MessageKind::Warning, &constraint,
      adding ? Tr("The validation rule of column \"%1\" is a column property that Jet SQL cannot set; set it in "
                  "Access: %2")
                   .arg(attribute->GetFullName(), constraint.Value())
             : Tr("The validation rule of column \"%1\" is a column property that Jet SQL cannot remove; remove "
                  "it in Access.")
                   .arg(attribute->GetFullName()));
}

// False in every case, since no statement is written, also when WarnValidationRule had nothing to
// say.
bool TMSAccessRestructure::AddCheckConstraint(TKORConstraint& constraint) {
  WarnValidationRule(constraint, true);
  return false;
}

bool TMSAccessRestructure::DropCheckConstraint(TKORConstraint& constraint) {
  WarnValidationRule(constraint, false);
  return false;
}

// The old table is found through its counterpart in the old dictionary, because its name is just
// what differs. Without an old dictionary or a counterpart there is no old name to report, so no
// warning is logged. The result is false either way, as no rename has been written.
bool TMSAccessRestructure::RenameTable(TKOREntity& entity) {
  const auto* old = OldDictionary() ? dynamic_cast<const TKOREntity*>(OldDictionary()->FindCorresponding(&entity))
                                    : nullptr;
  if (!old) return false;
  Log(MessageKind::Warning, &entity,
      Tr("Jet SQL cannot rename a table; rename table \"%1\" to \"%2\" in Access.").arg(old->GetName(), entity.GetName()));
  return false;
}

// For a table Orders the steps are: create Orders_TMP, copy the rows of Orders into it, drop
// Orders, create it in its new form, copy the rows back, drop Orders_TMP, then add keys and
// indexes. Each step relies on the one before; dropping Orders ahead of the first copy would lose
// its rows.
bool TMSAccessRestructure::RecreateTable(TKOREntity& newEntity, TKOREntity& oldEntity) {
  if (!ScriptOnly()) throw EKORError(NoJetEngine());
  // Jet SQL cannot rename a table: the rows wait in a copy while the table is
  // created again under its own name, then come back from the copy.
  const QString copyName = newEntity.GetName() + QStringLiteral("_TMP");
  {
    // The block limits how long the entity goes by the copy's name. CreateTable below needs the
    // real name again, so the block must close before it.
    TTemporaryName copy(newEntity, copyName);
    ExecuteStatement(TemplateFiller().FillTable(newEntity, Settings().SQLCreateTempTable));
    CopyRows(newEntity, oldEntity, copyName);
  }
  // Takes all constraints of the old table, foreign keys included, and then its indexes, and drops
  // them ahead of the table itself.
  QList<TKORNamedObject*> dropped;
  for (TKORConstraint* constraint : oldEntity.GetConstraints()) dropped.append(constraint);
  for (TKORNamedObject* index : oldEntity.Indexes()) dropped.append(index);
  DropObjectList(dropped);
  DropObject(&oldEntity);
  CreateTable(newEntity);
  {
    QStringList fields;
    for (TKORNamedObject* column : newEntity.Attributes())
      fields.append(TemplateFiller().BracketedName(*static_cast<TKORAttribute*>(column)));
    // The filler names the counterpart in the old model as the source.
    TTemporaryName source(oldEntity, copyName);
    // Both lists are the same because the copy was created from the new entity and so has the new
    // table's columns. Naming the columns on both sides pairs them by name rather than by their
    // place in the table.
    ExecuteStatement(ReplaceTemplateValues(TemplateFiller().FillTable(newEntity, Settings().SQLCopyData),
                                           {{QStringLiteral("%intofields%"), fields.join(u',')},
                                            {QStringLiteral("%selectfields%"), fields.join(u',')}},
                                           TTemplateSections::None));
  }
  {
    // Under the copy's name, DropTable removes the copy. Without this line it would remove the
    // table that has just been filled.
    TTemporaryName copy(newEntity, copyName);
    DropTable(newEntity);
  }
  // Keys and checks follow once the rows are back. Foreign keys are skipped, so this method does
  // not restore those it dropped above.
  for (TKORConstraint* constraint : newEntity.GetConstraints())
    if (constraint->Type() != ConstraintType::ForeignKey) AddObject(constraint);
  for (TKORNamedObject* index : newEntity.Indexes()) AddObject(index);
  return true;
}

// ---- Connection ---------------------------------------------------------------------------

TMSAccessConnection::TMSAccessConnection() : TMSAccessConnection(QString()) {}

// CreateQuery runs here as this class defines it, also when one of the version classes below is
// being built, because their part of the object does not exist yet.
TMSAccessConnection::TMSAccessConnection(QString engineTypeSuffix) : m_engineTypeSuffix(std::move(engineTypeSuffix)) {
  SetQuery(CreateQuery());
  SetRestructure(std::make_unique<TMSAccessRestructure>(this));
}

// Defined here, where the rowset class is complete, as deleting it through its owning pointer
// requires.
TMSAccessConnection::~TMSAccessConnection() = default;

// The suffix brings its own leading semicolon because ConnectionString appends it directly behind
// the data source.
TMSAccessConnection97::TMSAccessConnection97() : TMSAccessConnection(QStringLiteral(";Jet OLEDB:Engine Type=4")) {}
TMSAccessConnection2000::TMSAccessConnection2000()
    : TMSAccessConnection(QStringLiteral(";Jet OLEDB:Engine Type=5")) {}
TMSAccessConnection2003::TMSAccessConnection2003() : TMSAccessConnection(QString()) {}

// Password, user and file each pass through ConnectionValue, so a file C:\a;b.mdb gives Data
// Source="C:\a;b.mdb" and its semicolon does not start a new attribute. The flag chooses the
// ending: the engine type suffix when true, the Persist Security Info attribute when false.
QString TMSAccessConnection::ConnectionString(bool forFile) const {
  const TKORSettingsList& params = Params();
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=") %
         ConnectionValue(params.GetValue(QLatin1StringView(KORConnectionParam::Password))) %
         QStringLiteral(";User ID=") % ConnectionValue(params.GetValue(QLatin1StringView(KORConnectionParam::UserName))) %
         QStringLiteral(";Data Source=") %
         ConnectionValue(params.GetValue(QLatin1StringView(KORConnectionParam::DatabaseFile))) %
         (forFile ? m_engineTypeSuffix : QStringLiteral(";Persist Security Info=False"));
}

QString TMSAccessConnection::GetConnectionString() const { return ConnectionString(true); }

QString TMSAccessConnection::GetOpenConnectionString() const { return ConnectionString(false); }

QString TMSAccessConnection::GetDatabaseName() {
  return Params().GetValue(QLatin1StringView(KORConnectionParam::DatabaseFile));
}

std::unique_ptr<TDBQuery> TMSAccessConnection::CreateQuery() { return std::make_unique<TMSAccessQuery>(this); }

// Old rowsets go first, so a failed attempt leaves the connection closed rather than still showing
// the previous file.
void TMSAccessConnection::Connect() {
  m_rowsets.reset();
  const QString file = GetDatabaseName();
  if (file.trimmed().isEmpty()) throw EDatabaseError(Tr("No Access database file is named."));
  // Looks at the name as given, not trimmed: a trailing line feed is refused, while trailing
  // blanks pass.
  if (HasControlCharacter(file))
    throw EDatabaseError(Tr("The name of the Access database file holds a control character."));
  // Jet's database password guards Access's own user interface; the file
  // reads without it, so it is never passed on.
  QStringList readerMessages;
  // Captures by reference, so it logs what the reader has collected by the time of the call, not
  // at this point.
  const auto logReader = [&] {
    for (const QString& message : std::as_const(readerMessages))
      Log(MessageKind::Warning, nullptr, Tr("mdbtools reports on \"%1\": %2").arg(file, message));
  };
  try {
    m_rowsets = TMdbSchemaRowsets::Open(file, -1, OnWait(), &readerMessages);
  } catch (const EKORError&) {
    // What the reader reported before it failed often explains the failure, so it is logged before
    // the exception goes on. The call after the block serves the successful case.
    logReader();
    throw;
  }
  logReader();
}

void TMSAccessConnection::Disconnect() { m_rowsets.reset(); }

// Takes ownership and replaces what Connect opened. With a null pointer the connection counts as
// not open.
void TMSAccessConnection::SetSchemaRowsets(std::unique_ptr<TJetSchemaRowsets> rowsets) {
  m_rowsets = std::move(rowsets);
}

// The reference holds until Connect, Disconnect or SetSchemaRowsets replaces the rowsets; do not
// keep it across those calls.
TJetSchemaRowsets& TMSAccessConnection::Rowsets() {
  if (!m_rowsets) throw EDatabaseError(Tr("The Access database file is not open."));
  return *m_rowsets;
}

// The list is cleared before Rowsets can throw, so a caller does not go on with names from an
// earlier file. Linked tables and queries carry other types and stay out.
void TMSAccessConnection::GetTableNames(QStringList& names) {
  names.clear();
  for (const TJetTableRow& row : Rowsets().Tables())
    if (row.type == u"TABLE") names.append(row.name);
}

// The code gives a first name, which flags and length then refine. Code 130 with length 50 stays
// TEXT, with length 0 it becomes MEMO; code 128 with length 0 becomes LONGBINARY. The length tests
// work on the name, so they cover every code that maps to TEXT or BINARY.
QString TMSAccessConnection::AdoTypeName(int dataType, unsigned flags, qint64 maxLength) {
  QString name;
  switch (dataType) {
    case 2: name = QStringLiteral("SMALLINT"); break;
    case 3: name = QStringLiteral("INTEGER"); break;
    case 4: name = QStringLiteral("REAL"); break;
    case 5: name = QStringLiteral("FLOAT"); break;
    case 6: name = QStringLiteral("MONEY"); break;
    case 7: name = QStringLiteral("DATETIME"); break;
    case 11: name = QStringLiteral("BOOLEAN"); break;
    case 12: name = QStringLiteral("TEXT"); break;
    case 14: name = QStringLiteral("DECIMAL"); break;
    case 17: name = QStringLiteral("TINYINT"); break;
    case 20: name = QStringLiteral("INTEGER"); break;
    case 72: name = QStringLiteral("UNIQUEIDENTIFIER"); break;
    case 128: name = QStringLiteral("BINARY"); break;
    case 129: name = QStringLiteral("VARCHAR"); break;
    case 130: name = QStringLiteral("TEXT"); break;
    case 131: name = QStringLiteral("DECIMAL"); break;
    case 135: name = QStringLiteral("DATETIME"); break;
    case 200: name = QStringLiteral("TEXT"); break;
    case 201: name = QStringLiteral("MEMO"); break;
    case 202: name = QStringLiteral("TEXT"); break;
    case 203: name = QStringLiteral("MEMO"); break;
    case 204: name = QStringLiteral("BINARY"); break;
    case 205: name = QStringLiteral("BINARY"); break;
    // Returns at once, past the refinements below. ImportColumns recognises such a type by the
    // start of this text, so the two must change together. Code 999 gives UNKNOWN [999].
    default: return QStringLiteral("UNKNOWN [") % QString::number(dataType) % u']';
  }
  // Compares the whole flags value, not single bits: an INTEGER column with any other value stays
  // INTEGER.
  if (flags == 90 && dataType == 3) name = QStringLiteral("COUNTER");
  if (flags == 234 && dataType == 130) name = QStringLiteral("TEXT");
  if (name == u"TEXT" && maxLength <= 0) name = QStringLiteral("MEMO");
  // An OLE Object: binary without a length. BINARY would give it a length of
  // at most 255 bytes.
  if (name == u"BINARY" && maxLength <= 0) name = QStringLiteral("LONGBINARY");
  return name;
}

// Only CASCADE, in upper or lower case, is carried over; any other text, an empty one included,
// gives None.
TKORReferentialAction TMSAccessConnection::RuleCode(const QString& rule) {
  return rule.compare(u"CASCADE", Qt::CaseInsensitive) == 0 ? TKORReferentialAction::Cascade
                                                            : TKORReferentialAction::None;
}

// ---- Import -------------------------------------------------------------------------------

void TMSAccessConnection::ImportTables(TKORDataDictionary& dictionary) {
  // Selected names and row names go through the same folding, so they are compared in the same
  // form.
  QSet<QString> selected;
  for (const QString& name : std::as_const(SelectedTables())) selected.insert(FoldName(name));
  TJetSchemaRowsets& rowsets = Rowsets();
  // The details come in one read; the tables' descriptions with them.
  rowsets.Columns();
  for (const TJetTableRow& row : rowsets.Tables()) {
    // Linked tables and queries are reported before the selection is looked at, so these warnings
    // come whether or not the user chose them.
    if (row.type == u"LINK") {
      Log(MessageKind::Warning, nullptr,
          Tr("Table \"%1\" is linked from another database and is not imported.").arg(row.name));
      continue;
    }
    if (row.type == u"VIEW") {
      Log(MessageKind::Warning, nullptr, Tr("Query \"%1\" is not imported: the model holds no Access queries.").arg(row.name));
      continue;
    }
    // Rows of any further type are passed over without a message.
    if (row.type != u"TABLE" || !selected.contains(FoldName(row.name))) continue;
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    // The entity is already in the dictionary here, so an error further on leaves it there with
    // what was read up to then.
    try {
      entity->SetName(row.name);
      entity->SetDescription(row.description);
      Log(MessageKind::Info, entity, Tr("Adding table \"%1\".").arg(row.name));
      DoObjectAdded(entity);
      // Columns come first because indexes and the primary key refer to them by name. The primary
      // key must be in place before the loop below asks each column whether it belongs to it.
      ImportColumns(*entity);
      ImportIndexes(*entity);
      ImportPrimaryKey(*entity);
      for (TKORNamedObject* object : entity->Attributes()) {
        auto* attribute = static_cast<TKORAttribute*>(object);
        if (attribute->GetDataType().ListName().compare(u"COUNTER", Qt::CaseInsensitive) != 0 ||
            attribute->IsPrimaryKey())
          continue;
        // Only a COUNTER column outside the key gets here; one in the key keeps its type.
        attribute->GetDataType().SetTypeName(QStringLiteral("INTEGER"));
        Log(MessageKind::Warning, attribute,
            Tr("Column \"%1.%2\" is an AutoNumber outside the primary key; the model holds it as INTEGER.")
                .arg(row.name, attribute->GetName()));
      }
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr, Tr("Error while retrieving table \"%1\".").arg(row.name) + error.Message());
    }
  }
}

// Looks its rows up under the entity's name, so the entity must still bear the name the file uses.
// A table without rows simply gets no columns.
void TMSAccessConnection::ImportColumns(TKOREntity& entity) {
  const QString table = entity.GetName();
  for (const TJetColumnRow& row : Rowsets().Columns().value(table)) {
    auto* attribute = entity.AddChild<TKORAttribute>();
    try {
      attribute->SetName(row.name);
      const QString typeName = AdoTypeName(row.dataType, row.flags, row.maxLength);
      // An exact number's size is its precision, which the model keeps as
      // the length.
      const bool exact = row.dataType == JetAdoType::Numeric || row.dataType == 14;
      // A decimal with precision 10 and scale 2 passes "10" and 2; a text of 50 characters passes
      // "50".
      attribute->GetDataType().SetTypeAndSize(
          typeName, QString::number(exact ? row.numericPrecision : row.maxLength), row.numericScale);
      Log(MessageKind::Info, attribute, Tr("Adding column \"%1.%2\".").arg(table, row.name));
      // Tests the name made from the file's type, not the attribute's type, which by now may be a
      // different one.
      if (typeName.startsWith(u"UNKNOWN ["))
        Log(MessageKind::Warning, attribute,
            Tr("Column \"%1.%2\" is of a type the model cannot hold (ADO type %3); it takes another type.")
                .arg(table, row.name, QString::number(row.dataType)));
      if (row.generatedGuid)
        Log(MessageKind::Warning, attribute,
            Tr("Column \"%1.%2\" is a GUID AutoNumber; the model holds it as a GUID that Access does not fill.")
                .arg(table, row.name));
      attribute->GetDataType().SetAllowZeroLength(row.allowZeroLength);
      attribute->SetNotNull(!row.nullable);
      // Keeps a column without a default apart from one whose default is an empty text.
      if (row.hasDefault) attribute->SetDefaultValue(ImportedDefaultValue(row.defaultValue));
      attribute->SetDescription(row.description);
      attribute->SetPosNR(row.ordinal);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving column \"%1.%2\".").arg(table, row.name) + error.Message());
    }
  }
  // The rows need not arrive in table order; the ordinals set above decide.
  entity.Attributes().SortByPosNR();

  // For a table Orders the prefix is [ORDERS]. and the rule of its column Qty is named
  // [ORDERS].[QTY].VALIDATIONRULE. The brackets keep a table Order from picking up the rules of
  // Orders. Upper case on both sides makes the comparison ignore case.
  const QString tablePrefix = u'[' + table.toUpper() + QStringLiteral("].");
  const QString tableRule = u'[' + table.toUpper() + QStringLiteral("].VALIDATIONRULE");
  for (const TJetCheckRow& row : Rowsets().CheckConstraints()) {
    const QString name = row.name.toUpper();
    if (!name.startsWith(tablePrefix)) continue;
    try {
      if (name == tableRule) {
        Log(MessageKind::Warning, &entity,
            Tr("Table \"%1\" has the validation rule %2, which is not imported: the target sets only column "
               "validation rules.")
                .arg(table, row.clause));
        continue;
      }
      // A name under the prefix that fits no column leaves the loop without a message.
      for (TKORNamedObject* object : entity.Attributes()) {
        auto* attribute = static_cast<TKORAttribute*>(object);
        if (name != (tablePrefix + u'[' + attribute->GetName().toUpper() + QStringLiteral("].VALIDATIONRULE")))
          continue;
        attribute->SetCheckConstraint(row.clause);
        break;
      }
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving check constraint \"%1\".").arg(row.name) + error.Message());
    }
  }
}

// Takes the rows in runs with the same index name: for A, A, B the first pass covers rows 0 and 1,
// the second row 2. The rows of one index must therefore stand together; split up, they would be
// taken for two indexes.
void TMSAccessConnection::ImportIndexes(TKOREntity& entity) {
  const QString table = entity.GetName();
  const QList<TJetIndexRow> rows = Rowsets().Indexes().value(table);
  for (qsizetype i = 0; i < rows.size();) {
    const TJetIndexRow& first = rows.at(i);
    qsizetype end = i;
    while (end < rows.size() && rows.at(end).index == first.index) ++end;
    // An empty column name in the first row marks an index whose columns could not be read. A
    // primary key with readable columns matches neither branch and is left to ImportPrimaryKey.
    if (first.column.isEmpty()) {
      Log(MessageKind::Warning, &entity,
          first.primaryKey
              ? Tr("The columns of the primary key \"%1.%2\" cannot be read from the file; the table is imported "
                   "without its primary key.")
                    .arg(table, first.index)
              : Tr("The columns of index \"%1.%2\" cannot be read from the file; the index is not imported.")
                    .arg(table, first.index));
    } else if (!first.primaryKey) {
      TImportedIndex index{table, first.index, first.unique ? QStringLiteral("UNIQUE") : QString(), QString(),
                           QString(), {}, QString()};
      // With two columns, a count of 2 gives DESC, 1 gives the warning and ascending order, and 0
      // leaves the option as it was.
      int descending = 0;
      for (qsizetype k = i; k < end; ++k) {
        index.columns.append(rows.at(k).column);
        if (rows.at(k).descending) ++descending;
      }
      // The model keeps one order for the whole index.
      if (descending == index.columns.size()) {
        index.sortOption = QStringLiteral("DESC");
      } else if (descending > 0) {
        Log(MessageKind::Warning, &entity,
            Tr("Index \"%1.%2\" mixes ascending and descending columns; the model holds it as ascending.")
                .arg(table, first.index));
      }
      // Jet takes one of the two options.
      if (first.required)
        index.indexOptions = QStringLiteral("DISALLOW NULL");
      else if (first.ignoreNulls)
        index.indexOptions = QStringLiteral("IGNORE NULL");
      AddImportedIndex(*this, entity, index);
    }
    // Every branch has to reach this line, or the loop would stay on the same index.
    i = end;
  }
}

void TMSAccessConnection::ImportPrimaryKey(TKOREntity& entity) {
  const QString table = entity.GetName();
  TKORConstraint& key = entity.PKConstraint();
  try {
    // Clears the name first, so a table whose file shows no usable key does not keep a template
    // from before.
    key.SetNameTemplate(QString());
    bool first = true;
    QStringList columns;
    for (const TJetIndexRow& row : Rowsets().Indexes().value(table)) {
      // Rows without a column name are skipped; ImportIndexes has already warned about a key that
      // starts with one.
      if (!row.primaryKey || row.column.isEmpty()) continue;
      if (first) {
        key.SetNameTemplate(row.index);
        Log(MessageKind::Info, &key, Tr("Adding primary key constraint \"%1.%2\".").arg(table, row.index));
        first = false;
      }
      columns.append(row.column);
    }
    // Finds the attributes by name, which is why ImportColumns must have run. The names are passed
    // in the order of the rows.
    AddColumnsByName(entity, columns, key.GetAttributeIDs());
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving primary key constraint for table \"%1\".").arg(table) + error.Message());
  }
}

// Works in runs of equal names like ImportIndexes, so the rows of one relationship must stand
// together.
void TMSAccessConnection::ImportRelationships(TKORDataDictionary& dictionary) {
  const QList<TJetForeignKeyRow> rows = Rowsets().ForeignKeys();
  // Each relationship on its own: one that cannot be read costs no other.
  for (qsizetype i = 0; i < rows.size();) {
    const TJetForeignKeyRow& first = rows.at(i);
    qsizetype end = i;
    while (end < rows.size() && rows.at(end).name == first.name) ++end;
    const qsizetype begin = i;
    // Moves on before the body runs, because the body can leave early by continue or an exception
    // and would otherwise meet the same relationship again without end.
    i = end;
    try {
      TKOREntity* child = dictionary.FindEntity(first.childTable);
      TKOREntity* parent = dictionary.FindEntity(first.parentTable);
      // A relationship with an end that was not imported, such as a table the user did not select,
      // is dropped silently. As this comes before the test for enforcement, that warning appears
      // only when both tables are in the dictionary.
      if (!child || !parent) continue;
      if (!first.enforced) {
        Log(MessageKind::Warning, child,
            Tr("Relationship \"%1\" is not enforced by Access and is not imported: the model holds enforced foreign "
               "keys only.")
                .arg(first.name));
        continue;
      }
      // Created only when the first pair of columns has been found, so a relationship without any
      // such pair adds nothing to the model. Its delete and update rules come from that same row.
      TKORRelationship* relationship = nullptr;
      for (qsizetype k = begin; k < end; ++k) {
        const TJetForeignKeyRow& row = rows.at(k);
        auto* childColumn = dynamic_cast<TKORAttribute*>(child->Attributes().FindByName(row.childColumn));
        auto* parentColumn = dynamic_cast<TKORAttribute*>(parent->Attributes().FindByName(row.parentColumn));
        if (!childColumn || !parentColumn) continue;
        if (!relationship) {
          relationship = &FindOrAddImportedRelationship(*this, dictionary, row.name, *parent, *child);
          relationship->SetDeleteRule(RuleCode(row.deleteRule));
          relationship->SetUpdateRule(RuleCode(row.updateRule));
        }
        relationship->AddPair(parentColumn->ID(), childColumn->ID());
      }
      // Waits until all pairs are in, and is skipped when no pair was found.
      if (relationship) SetImportedRelationshipKind(*relationship, *child);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving relationship \"%1\".").arg(first.name) + error.Message());
    }
  }
}
