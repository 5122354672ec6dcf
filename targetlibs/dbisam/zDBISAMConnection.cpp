/*
 * Connects DBISAM 3 and 4 to the file engine; the version number passed at construction picks the
 * dialect and the few differences. An import lists the table files, reads the selected ones and
 * turns each definition into an entity with attributes, primary key and indexes. Queries run
 * through the base class, while PrepareParams brings the parameters of an INSERT to the column
 * types. Renaming works on the table files and not through SQL.
 */
#include "zDBISAMConnection.h"

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("DBISAM", text); }

}  // namespace

QString DBISAMFieldTypeName(int code) {
  // Version 4's names serve both versions. A code the dialect does not list gives an empty name
  // and so becomes VARCHAR.
  const QString name = DBISAM4Dialect().typeNames.value(code);
  return name.isEmpty() ? QStringLiteral("VARCHAR") : name;
}

QString InsertTargetTable(const QString& statement) {
  const qsizetype into = statement.toUpper().indexOf(QStringLiteral("INTO "));
  if (into < 0) return {};
  // Skips the five characters of "INTO ": in "INSERT INTO T" the match is at 7 and the name starts
  // at 12.
  qsizetype i = into + 5;
  const qsizetype n = statement.size();
  while (i < n && statement.at(i).isSpace()) ++i;
  if (i >= n) return {};
  const QChar open = statement.at(i);
  if (open == u'"' || open == u'[') {
    // A quoted name ends at its closing character; a doubled one is part of it.
    const QChar close = open == u'[' ? u']' : u'"';
    QString name;
    for (++i; i < n; ++i) {
      if (statement.at(i) == close) {
        // In "a""b" the first inner quote is followed by another, so one is kept and both are
        // passed, giving a"b. A name without its closing character runs to the end of the
        // statement.
        if (i + 1 < n && statement.at(i + 1) == close) {
          name += close;
          ++i;
          continue;
        }
        break;
      }
      name += statement.at(i);
    }
    return name;
  }
  // A bare name ends at the first blank or "(": "INSERT INTO T VALUES (1)" is T.
  qsizetype end = i;
  while (end < n && !statement.at(end).isSpace() && statement.at(end) != u'(') ++end;
  return statement.mid(i, end - i);
}

// ---- Query ------------------------------------------------------------------------------------

TDBISAMQuery::TDBISAMQuery(TDBConnection* connection, int version)
    : TEngineQuery(connection, [connection] { return static_cast<TDBISAMConnection*>(connection)->Database(); }),
      m_version(version) {}

void TDBISAMQuery::PrepareParams() {
  if (m_version != 4) return;
  QStringList* sql = GetSQL();
  const QString table = sql ? InsertTargetTable(sql->join(u'\n')) : QString();
  if (table.isEmpty()) return;
  // Throws when the INSERT names a table that does not exist.
  const TEngineTable definition = static_cast<TDBISAMConnection*>(Connection())->Database().ReadTable(table);
  for (const TEngineField& field : definition.fields) {
    TDBParam* param = FindParam(field.name);
    if (!param || !param->value.isValid()) continue;
    QVariant value = param->value;
    const QString type = DBISAMFieldTypeName(field.typeCode);
    const QMetaType target = type == u"INTEGER" || type == u"SMALLINT" || type == u"WORD" || type == u"AUTOINC" ||
                                     type == u"LARGEINT"
                                 ? QMetaType::fromType<qlonglong>()
                             : type == u"FLOAT" || type == u"MONEY" || type == u"DECIMAL" ? QMetaType::fromType<double>()
                             : type == u"BOOLEAN"                                          ? QMetaType::fromType<bool>()
                                                                                           : QMetaType();
    // A column type outside the three groups leaves the target invalid and the value unchanged.
    // convert alters the variant even when it fails, so it works on a copy: the text "12" for an
    // INTEGER column becomes 12, while "abc" stays text.
    if (target.isValid() && value.convert(target)) param->value = value;
  }
}

// ---- Connection -------------------------------------------------------------------------------

TDBISAMConnection::TDBISAMConnection(int version)
    : TEngineConnection(version == 4 ? DBISAM4Dialect() : DBISAM3Dialect()), m_version(version) {
  // The query asks this connection for its database at each run, so the folder need not be known
  // yet.
  SetQuery(CreateQuery());
  SetRestructure(TDBRestructurePtr(new TDBISAMRestructure(this)));
}

TDBISAMConnection::~TDBISAMConnection() = default;

std::unique_ptr<TDBQuery> TDBISAMConnection::CreateQuery() { return std::make_unique<TDBISAMQuery>(this, m_version); }

void TDBISAMConnection::ImportTables(TKORDataDictionary& dictionary) {
  QStringList names;
  GetTableNames(names);
  const TEngineDatabase database = Database();
  for (const QString& name : std::as_const(names)) {
    if (!SelectedTables().contains(name, Qt::CaseInsensitive)) continue;
    // The entity is added before the read, so a table that cannot be read still appears in the
    // model under its name.
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(name);
    try {
      const TEngineTable table = database.ReadTable(name);
      entity->SetDescription(table.description);
      Log(MessageKind::Info, entity, Tr("Adding table \"%1\".").arg(name));
      // Version 3 reports the entity while it has no columns yet, version 4 when columns and
      // indexes are in place; if ReadTable throws, neither reports it.
      if (m_version == 3) DoObjectAdded(entity);
      ImportColumnsAndIndexes(*entity, table);
      if (m_version == 4) DoObjectAdded(entity);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving table \"%1\".").arg(name) + error.Message() +
              Tr(" The table is kept with the columns read before the error."));
    }
  }
}

void TDBISAMConnection::ImportColumnsAndIndexes(TKOREntity& entity, const TEngineTable& table) {
  // A primary index in first place becomes the key flag of its attributes and no index object: of
  // a primary index on ID and a second one ByName, only ByName is added below.
  const bool firstIsPrimary = !table.indexes.isEmpty() && table.indexes.first().primary;
  const QStringList keyFields = firstIsPrimary ? table.indexes.first().fields : QStringList();
  for (const TEngineField& field : table.fields) {
    auto* attribute = entity.AddChild<TKORAttribute>();
    attribute->SetName(field.name);
    attribute->SetNotNull(field.required);
    const QString type = DBISAMFieldTypeName(field.typeCode);
    // A DECIMAL keeps its digits and its scale; every other type its size.
    if (type == u"DECIMAL")
      attribute->GetDataType().SetTypeAndSize(type, QString::number(field.units), field.decimals);
    else
      attribute->GetDataType().SetTypeAndSize(type, QString::number(field.units), attribute->GetDataType().Precision());
    if (keyFields.contains(field.name, Qt::CaseInsensitive)) attribute->SetPrimaryKey(true);
  }
  for (qsizetype i = firstIsPrimary ? 1 : 0; i < table.indexes.size(); ++i) {
    const TEngineIndex& definition = table.indexes.at(i);
    auto* index = entity.AddChild<TKORIndex>();
    index->SetNameTemplate(definition.name);
    index->SetIndexType(definition.unique ? QStringLiteral("UNIQUE") : QString());
    index->SetSortOption(definition.Descending() ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    if (definition.caseInsensitive) index->SetCaseOption(QStringLiteral("NOCASE"));
    // The attributes were added above, so the names can be resolved here; a name without an
    // attribute is left out of the index.
    for (const QString& name : definition.fields)
      if (auto* attribute = dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(name)))
        index->AttributeIDs().AddAttribute(*attribute);
  }
}

// ---- Restructure ------------------------------------------------------------------------------

bool TDBISAMRestructure::CreateIndex(TKORIndex& index) {
  return ExecuteStatement(TemplateFiller().FillIndexAndMark(index, GetSettings()->SQLCreateIndex));
}

bool TDBISAMRestructure::RenameTable(TKOREntity& entity) {
  // The old model supplies the name the table still has in the folder; without a counterpart in it
  // there is nothing to rename.
  const auto* old = OldDictionary() ? dynamic_cast<const TKOREntity*>(OldDictionary()->FindCorresponding(&entity)) : nullptr;
  if (!old) return false;
  try {
    m_dbisam->Database().RenameTable(old->GetName(), entity.GetName());
    return true;
  } catch (const EKORError& error) {
    Log(MessageKind::Error, &entity,
        Tr("Error while renaming table from \"%1\" to \"%2\".").arg(old->GetName(), entity.GetName()) + error.Message());
  }
  return false;
}
