/*
 * Reads the schema of a NexusDB database into a data dictionary, for either of two engine
 * versions. ImportTables adds an entity per selected table and fills it with columns, then
 * indexes; triggers attach to entities already in the dictionary, so they need the tables imported
 * before them. Views and procedures go through one shared template, fed by SystemRows. The version
 * given to the constructor picks the dialect and decides which engine objects are passed over.
 * Failures raised as EKORError while an object is filled are logged, and the import goes on with
 * the next one.
 */
#include "zNexusDBConnection.h"

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRestructure.h"
#include "zTrigger.h"
#include "zView.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("NexusDB", text); }

// Type codes whose length and precision the model does not keep.
bool IsUnsizedCode(int code) {
  // Codes 1, 2, 11 to 14, 18 and those from 22 up fall through, so their length and precision are
  // kept.
  return code == 0 || (code >= 3 && code <= 10) || (code >= 15 && code <= 17) || (code >= 19 && code <= 21);
}

}  // namespace

// The V2 dialect supplies the name whatever the connection's version. Code 28 with units 10 and
// decimals 2 gives a space, the name and "(10, 2)"; code 11 with decimals 0 gives the bare name
// after the space. A code without a name gives an empty text.
QString NexusFieldTypeToSQL(int code, int decimals, int units) {
  const QString name = NexusDB2Dialect().typeNames.value(code);
  if (name.isEmpty()) return {};
  QString text = u' ' + name;
  if (code >= 11 && code <= 14 && decimals != 0) text += u'(' + QString::number(decimals) + u')';
  if (code >= 23 && code <= 25) text += u'(' + QString::number(units) + u')';
  if (code == 28 || code == 30) text += u'(' + QString::number(units) + QStringLiteral(", ") + QString::number(decimals) + u')';
  return text;
}

// The second trim removes a blank before the bracket: " CHAR (20)" becomes "CHAR".
QString StripTypeSize(const QString& text) {
  QString result = text.trimmed();
  const qsizetype open = result.indexOf(u'(');
  if (open >= 0) result = result.left(open).trimmed();
  return result;
}

// From "A; B;C" it returns "A" and leaves " B;C". The last item leaves the list empty, which is
// what ends a caller's loop.
QString NextListItem(QString& list) {
  const qsizetype separator = list.indexOf(u';');
  const QString item = (separator < 0 ? list : list.left(separator)).trimmed();
  list = separator < 0 ? QString() : list.mid(separator + 1);
  return item;
}

TNexusDBConnection::TNexusDBConnection(int version)
    : TEngineConnection(version == 2 ? NexusDB2Dialect() : NexusDB1Dialect()), m_version(version) {
  // A virtual call from a constructor reaches this class's CreateQuery, not an override in a
  // derived class.
  SetQuery(CreateQuery());
  SetRestructure(TDBRestructurePtr(new TEngineRestructure(this)));
}

TNexusDBConnection::~TNexusDBConnection() = default;

std::unique_ptr<TDBQuery> TNexusDBConnection::CreateQuery() {
  // The query gets a function, not a database, so Database() is first called when the query needs
  // it. The function holds this connection's pointer and must not be run after the connection is
  // gone.
  return std::make_unique<TEngineQuery>(this, [this] { return Database(); });
}

void TNexusDBConnection::ImportTables(TKORDataDictionary& dictionary) {
  QStringList names;
  GetTableNames(names);
  for (const QString& name : std::as_const(names)) {
    if (!SelectedTables().contains(name, Qt::CaseInsensitive)) continue;
    // The engine's own tables.
    if (m_version == 2 && name.left(4).toUpper() == u"$SQL") continue;
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    try {
      entity->SetName(name);
      Log(MessageKind::Info, entity, Tr("Adding table \"%1\".").arg(name));
      DoObjectAdded(entity);
      // Columns come first because ImportIndexes looks up its fields among the entity's
      // attributes.
      ImportColumns(*entity);
      ImportIndexes(*entity);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr, Tr("Error while retrieving table \"%1\".").arg(name) + error.Message());
    }
  }
}

void TNexusDBConnection::ImportColumns(TKOREntity& entity) {
  // An error here is not caught in this method; it ends the table in ImportTables, while an error
  // inside the loop below costs one column.
  const TEngineTable table = Database().ReadTable(entity.GetName());
  entity.SetDescription(table.description);
  QStringList keyFields;
  for (const TEngineIndex& index : table.indexes)
    if (index.name == u"SQL generated key") {
      // The key is recognised by this exact index name, case included; without such an index no
      // attribute is marked as primary key.
      keyFields = index.fields;
      break;
    }
  for (const TEngineField& field : table.fields) {
    auto* attribute = entity.AddChild<TKORAttribute>();
    attribute->SetName(field.name);
    Log(MessageKind::Info, attribute, Tr("Adding column \"%1.%2\".").arg(entity.GetName(), field.name));
    try {
      TKORDataType& dataType = attribute->GetDataType();
      // With zero sizes the V2 text still has a leading space and, for some codes, "(0)" or "(0,
      // 0)"; StripTypeSize takes these off and leaves the bare type name.
      dataType.SetTypeName(m_version == 2 ? StripTypeSize(NexusFieldTypeToSQL(field.typeCode, 0, 0))
                                          : NexusDB1Dialect().typeNames.value(field.typeCode));
      if (IsUnsizedCode(field.typeCode)) {
        dataType.SetLength(QStringLiteral("0"));
        dataType.SetPrecision(0);
      } else if (field.typeCode >= 23 && field.typeCode <= 25) {
        // The model's length is one less than the engine's units for these codes: units 21 give
        // length 20.
        dataType.SetLength(QString::number(field.units - 1));
        dataType.SetPrecision(0);
      } else {
        dataType.SetLength(QString::number(field.units));
        dataType.SetPrecision(field.decimals);
      }
      attribute->SetNotNull(field.required);
      attribute->SetDescription(field.description);
      if (keyFields.contains(field.name, Qt::CaseInsensitive)) attribute->SetPrimaryKey(true);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving column \"%1\" for table \"%2\".").arg(field.name, entity.GetName()) +
              error.Message());
    }
  }
}

void TNexusDBConnection::ImportIndexes(TKOREntity& entity) {
  const TEngineTable table = Database().ReadTable(entity.GetName());
  for (const TEngineIndex& definition : table.indexes) {
    // Primary indexes get no index object; the key is shown by the attributes that ImportColumns
    // marks.
    if (definition.primary) continue;
    if (m_version == 2 && (definition.name.toUpper() == u"SEQUENTIAL ACCESS INDEX" ||
                           definition.name.left(4).toUpper() == u"$SQL"))
      continue;
    // V1 knows no sequential index of its own in its index list.
    if (m_version == 1 && definition.fields.isEmpty()) continue;
    auto* index = entity.AddChild<TKORIndex>();
    try {
      index->SetNameTemplate(definition.name);
      // The sort option below is one word for the whole index, so the names of the descending
      // fields are kept here, as in "A;B".
      index->SetDescription(definition.descendingFields.join(u';'));
      index->SetIndexType(definition.unique ? QStringLiteral("UNIQUE") : QString());
      index->SetSortOption(definition.Descending() ? QStringLiteral("DESC") : QStringLiteral("ASC"));
      QString fields = definition.fields.join(u';');
      while (!fields.isEmpty()) {
        const QString name = NextListItem(fields);
        // Attributes are added in the order of the index fields. A field with no attribute of that
        // name is left out without a message.
        if (auto* attribute = dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(name)))
          index->AttributeIDs().AddAttribute(*attribute);
      }
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving index \"%1.%2\".").arg(entity.GetName(), definition.name) + error.Message());
    }
  }
}

QList<TEngineRecord> TNexusDBConnection::SystemRows(const char* table, const QString& failure) {
  try {
    // Caught here because the callers fetch their rows outside their own try blocks; the empty
    // list then makes their loops do nothing.
    return Database().SystemRows(QLatin1StringView(table));
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, failure + error.Message());
  }
  return {};
}

void TNexusDBConnection::ImportTriggers(TKORDataDictionary& dictionary) {
  if (m_version != 2) return;
  for (const TEngineRecord& row : SystemRows("#triggers", Tr("Error while retrieving triggers."))) {
    TKOREntity* entity = dictionary.FindEntity(row.value(QStringLiteral("TRIGGER_TARGET")).toString());
    // Triggers of tables that were not imported are skipped silently.
    if (!entity) continue;
    const QString name = row.value(QStringLiteral("TRIGGER_NAME")).toString().trimmed();
    try {
      auto* trigger = entity->AddChild<TKORTrigger>();
      trigger->SetName(name);
      Log(MessageKind::Info, trigger, Tr("Adding trigger \"%1.%2\".").arg(entity->GetName(), name));
      trigger->SetCode(row.value(QStringLiteral("TRIGGER_SOURCE")).toString());
      trigger->SetDescription(row.value(QStringLiteral("TRIGGER_DESCRIPTION")).toString());
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving trigger \"%1.%2\".").arg(entity->GetName(), name) + error.Message());
    }
  }
}

namespace {

// Views and procedures come from their system tables alike.
template <typename TObject>
void ImportCodeObjects(TNexusDBConnection& connection, TKORDataDictionary& dictionary, TKORObjectType type,
                       const char* prefix, const QList<TEngineRecord>& rows, const QString& added,
                       const QString& failed) {
  // The prefix builds the column names: "VIEW" reads VIEW_NAME, VIEW_SOURCE and VIEW_DESCRIPTION.
  const QString p = QLatin1StringView(prefix);
  for (const TEngineRecord& row : rows) {
    const QString name = StripSchemaName(row.value(p + QStringLiteral("_NAME")).toString().trimmed());
    try {
      auto* object = dictionary.AddNewObject<TObject>(type);
      object->SetName(name);
      connection.Log(MessageKind::Info, object, added.arg(name));
      // The object is announced once it has its name, before its code and description are set.
      connection.DoObjectAdded(object);
      object->SetCode(row.value(p + QStringLiteral("_SOURCE")).toString());
      object->SetDescription(row.value(p + QStringLiteral("_DESCRIPTION")).toString());
    } catch (const EKORError& error) {
      connection.Log(MessageKind::Error, nullptr, failed.arg(name) + error.Message());
    }
  }
}

}  // namespace

void TNexusDBConnection::ImportViews(TKORDataDictionary& dictionary) {
  if (m_version != 2) return;
  ImportCodeObjects<TKORView>(*this, dictionary, KORObjectType::View, "VIEW",
                              SystemRows("#views", Tr("Error while retrieving views.")), Tr("Adding view \"%1\"."),
                              Tr("Error while retrieving view \"%1\"."));
}

void TNexusDBConnection::ImportProcedures(TKORDataDictionary& dictionary) {
  if (m_version != 2) return;
  ImportCodeObjects<TKORProcedure>(*this, dictionary, KORObjectType::Procedure, "PROCEDURE",
                                   SystemRows("#procedures", Tr("Error while retrieving procedures.")),
                                   Tr("Adding procedure \"%1\"."), Tr("Error while retrieving procedure \"%1\"."));
}
