/*
 * Runs catalogue SELECTs and turns what they return into objects of the data model.
 * ForEachCatalogueRow drives a query and passes the current row to a callback; the text helpers
 * bring defaults, check clauses and code into the model's form. The remaining functions add
 * indexes, checks and relationships to entities that already exist. For a relationship the order
 * matters: find or add it, give it its column pairs, and only then set its kind, which is worked
 * out from those pairs.
 */
#include "zCatalogueImport.h"

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zConstraint.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zLogger.h"
#include "zRelationship.h"
#include "zServerWatch.h"
#include "zStrings.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlError>

QString TCatalogueRow::RawText(int column) const {
  const QVariant value = m_query.value(column);
  if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
  return value.toString();
}

void ForEachCatalogueRow(const QSqlDatabase& database, const QString& statement, const QVariantList& values,
                         const std::function<void(const TCatalogueRow&)>& handleRow) {
  TDBServerWatch* watch = TDBServerWatch::Of(database);
  // Declared before the guard that refers to it: locals are destroyed in reverse order, so the
  // guard still finds a live query, also when handleRow throws.
  QSqlQuery query(database);
  // Qt's Firebird driver ends the query's transaction as it lets go of it.
  const auto release =
      qScopeGuard([&] { WaitOnServerQuietly(watch, TDBServerStage::Ending, [&] { query = QSqlQuery(); }); });
  // Forward only: the driver need not keep rows already read, which matters
  // for the column list of a database of thousands of tables.
  query.setForwardOnly(true);
  // Values are bound after the prepare, by position. A failed prepare skips binding and exec, so
  // lastError still holds its reason.
  bool ok = WaitOnServer(watch, TDBServerStage::Running, [&] { return query.prepare(statement); });
  if (ok) {
    for (const QVariant& value : values) query.addBindValue(value);
    ok = WaitOnServer(watch, TDBServerStage::Running, [&] { return query.exec(); });
  }
  if (!ok) throw EDatabaseError(query.lastError().text().trimmed(), statement);
  // One object serves the whole loop and reads through to the query, so handleRow must copy what
  // it wants to keep beyond its call.
  const TCatalogueRow row(query);
  while (WaitOnServer(watch, TDBServerStage::Reading, [&] { return query.next(); })) handleRow(row);
  // next() returns false both after the last row and on a failure; only lastError tells them
  // apart. Rows read before the failure have already been handled.
  if (query.lastError().isValid()) throw EDatabaseError(query.lastError().text().trimmed(), statement);
}

QString ImportedDefaultValue(const QString& text) {
  const QString value = text.trimmed();
  if (value.isEmpty() || value.compare(u"NULL", Qt::CaseInsensitive) == 0) return {};
  // The size test stops a lone quote from counting as its own closing quote.
  if (value.size() >= 2 && (value.front() == u'\'' || value.front() == u'"') && value.back() == value.front())
    return value;
  bool number = false;
  // Only the flag is used: "0.50" comes back as written, not as 0.5, while CURRENT_DATE fails here
  // and becomes "[CURRENT_DATE]".
  value.toDouble(&number);
  if (number) return value;
  return u'[' + value + u']';
}

QString StripCheckClause(const QString& text) {
  QString value = text.trimmed();
  // The character after the keyword must end the word, so "CHECKED = 1" stays whole.
  if (TextStartsWith(value, QStringLiteral("CHECK")) &&
      (value.size() == 5 || value.at(5).isSpace() || value.at(5) == u'('))
    value = value.mid(5).trimmed();
  if (value.startsWith(u'(') && value.endsWith(u')')) {
    // Only parentheses that enclose the whole text: "(A > 0) AND (B > 0)" keeps its own.
    int depth = 0;
    bool enclosing = true;
    for (qsizetype i = 0; i < value.size() && enclosing; ++i) {
      if (value.at(i) == u'(') ++depth;
      // In "(A > 0) AND (B > 0)" the depth is back at 0 at index 6 while the last index is 18, so
      // the outer characters are no pair. "((A))" first reaches 0 at its end and loses one pair.
      if (value.at(i) == u')' && --depth == 0 && i != value.size() - 1) enclosing = false;
    }
    if (enclosing) value = value.mid(1, value.size() - 2).trimmed();
  }
  return value;
}

void SetImportedRelationshipKind(TKORRelationship& relationship, const TKOREntity& child) {
  QList<TKORAttribute*> columns;
  relationship.GetForeignKeyAttributes(columns);
  // Both flags start false without columns; otherwise a relationship with no pairs would pass the
  // loop as identifying and mandatory.
  bool inKey = !columns.isEmpty() && relationship.ParentObjectID() != child.ID();
  bool notNull = !columns.isEmpty();
  for (const TKORAttribute* column : std::as_const(columns)) {
    inKey = inKey && child.IsInPrimaryKey(column->ID());
    notNull = notNull && column->IsNotNull();
  }
  relationship.SetRelationshipType(inKey ? TKORRelationshipKind::Identifying : TKORRelationshipKind::NonIdentifying);
  relationship.SetMandatoryParent(notNull);
}

TKORRelationship& FindOrAddImportedRelationship(TDBConnection& connection, TKORDataDictionary& dictionary,
                                                const QString& name, const TKOREntity& parent,
                                                const TKOREntity& child) {
  // The cast gives null for an unknown name and for another type of object alike; parent and child
  // matter only for a new relationship.
  if (auto* found = dynamic_cast<TKORRelationship*>(dictionary.FindRelationship(name))) return *found;
  auto* relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
  relationship->SetParentObjectID(parent.ID());
  relationship->SetChildObjectID(child.ID());
  relationship->FKConstraint().SetNameTemplate(name);
  relationship->SetNameTemplate(name);
  connection.Log(MessageKind::Info, relationship,
                 QCoreApplication::translate("CatalogueImport", "Adding relationship \"%1\".").arg(name));
  // Reported last, so that a handler sees the relationship with its ends and names set.
  connection.DoObjectAdded(relationship);
  return *relationship;
}

void AddColumnsByName(const TKOREntity& entity, const QStringList& names, TKORAttributeIDs& ids) {
  for (const QString& name : names)
    if (const auto* attribute = dynamic_cast<const TKORAttribute*>(entity.Attributes().FindByName(name)))
      ids.AddAttribute(*attribute);
}

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CatalogueImport", text); }

}  // namespace

void AddImportedIndex(TKORLogger& log, TKOREntity& entity, const TImportedIndex& imported) {
  // Outside the try: a later EKORError is logged, but the index stays in the entity with the parts
  // set so far.
  auto* index = entity.AddChild<TKORIndex>();
  try {
    index->SetNameTemplate(imported.name);
    log.Log(MessageKind::Info, index, Tr("Adding index \"%1.%2\".").arg(imported.table, imported.name));
    index->SetDescription(imported.description);
    index->SetIndexType(imported.indexType);
    index->SetSortOption(imported.sortOption);
    index->SetIndexOptions(imported.indexOptions);
    AddColumnsByName(entity, imported.columns, index->AttributeIDs());
    for (qsizetype k = 0; k < imported.columns.size(); ++k) {
      const TKORNamedObject* column = entity.Attributes().FindByName(imported.columns.at(k));
      if (!column) continue;
      // k counts the catalogue's columns, including names skipped above, so the lists stay
      // aligned. value(k) past a list's end gives an empty text or 0, so either list may be short
      // or empty.
      index->Columns().SetSortOption(column->ID(), imported.columnSortOptions.value(k));
      index->Columns().SetPrefixLength(column->ID(), imported.columnPrefixLengths.value(k));
    }
  } catch (const EKORError& error) {
    log.Log(MessageKind::Error, nullptr,
            Tr("Error while retrieving index \"%1.%2\".").arg(imported.table, imported.name) + error.Message());
  }
}

void AddImportedCheck(TKORLogger& log, TKOREntity& entity, const QString& table, const QString& name,
                      const QString& modelName, const QString& clause) {
  try {
    TKORConstraint* check = entity.AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
    check->SetNameTemplate(modelName);
    check->SetValue(clause);
    log.Log(MessageKind::Info, check, Tr("Adding check constraint \"%1.%2\".").arg(table, name));
  } catch (const EKORError& error) {
    log.Log(MessageKind::Error, nullptr,
            Tr("Error while retrieving constraint \"%1.%2\".").arg(table, name) + error.Message());
  }
}

QSqlDatabase AddCatalogueDatabase(const QString& driver, const QString& prefix, QString& connectionName) {
  connectionName.clear();
  if (!QSqlDatabase::isDriverAvailable(driver)) return {};
  static QAtomicInteger<quint64> counter;
  // The atomic counter keeps names distinct across threads; addDatabase would replace a connection
  // whose name is already in use.
  connectionName = prefix + QString::number(++counter);
  return QSqlDatabase::addDatabase(driver, connectionName);
}

void ReleaseCatalogueDatabase(QSqlDatabase& database, const QString& connectionName) {
  database.close();
  // The handle must go before removeDatabase, which expects no open use of the connection; queries
  // on it must be gone too.
  database = QSqlDatabase();
  if (!connectionName.isEmpty()) QSqlDatabase::removeDatabase(connectionName);
}

QString CodeWithCRLF(QString text) {
  // Pairs first: otherwise the CR and LF of one line end would become two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  text.replace(u'\n', QStringLiteral("\r\n"));
  return text;
}

QString TrimmedEnd(const QString& text) {
  // Unlike trimmed(), this keeps leading indentation; a text of blanks only ends at 0 and gives an
  // empty one.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}
