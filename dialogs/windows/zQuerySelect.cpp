#include "zQuerySelect.h"

#include "zDatabaseSettings.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

class TSelectWriter {
public:
  TSelectWriter(const TQueryDefinition& query, const TKORDatabaseSettings* settings)
      : m_query(query), m_settings(settings) {
    for (const TQueryTable& table : query.tables) m_tables.insert(table.key, &table);
  }

  QString Write() const {
    if (m_query.tables.isEmpty()) return QString();
    QString text = QStringLiteral("SELECT ") % SelectList() % u'\n' % QStringLiteral("FROM ") % FromList();
    const QStringList conditions = Conditions();
    if (!conditions.isEmpty()) text += u'\n' % QStringLiteral("WHERE ") % conditions.join(QStringLiteral(" AND "));
    if (m_query.groupBy) {
      const QStringList groups = ShownColumns(false);
      if (!groups.isEmpty()) text += u'\n' % QStringLiteral("GROUP BY ") % groups.join(QStringLiteral(", "));
    }
    const QStringList order = SortKeys();
    if (!order.isEmpty()) text += u'\n' % QStringLiteral("ORDER BY ") % order.join(QStringLiteral(", "));
    return text;
  }

private:
  QString Quoted(const QString& name) const { return m_settings ? m_settings->BracketName(name) : name; }

  QString TableName(const TQueryTable& table) const {
    const QString schema = table.schema.trimmed();
    return schema.isEmpty() ? Quoted(table.name) : Quoted(schema) % u'.' % Quoted(table.name);
  }

  QString TableReference(const TQueryTable& table) const {
    return table.alias.isEmpty() ? TableName(table) : TableName(table) % u' ' % Quoted(table.alias);
  }

  // With one table every field is its own; with more each names its table.
  QString Column(const TQueryTable& table, const QString& field) const {
    if (m_query.tables.size() == 1) return Quoted(field);
    const QString qualifier = table.alias.isEmpty() ? TableName(table) : Quoted(table.alias);
    return qualifier % u'.' % Quoted(field);
  }

  QString JoinCondition(const TQueryJoin& join) const {
    return Column(*m_tables.value(join.leftTable), join.leftField) % QStringLiteral(" = ") %
           Column(*m_tables.value(join.rightTable), join.rightField);
  }

  bool Known(const TQueryJoin& join) const {
    return m_tables.contains(join.leftTable) && m_tables.contains(join.rightTable);
  }

  QStringList ShownColumns(bool withAliases) const {
    QStringList columns;
    for (const TQueryField& field : m_query.fields) {
      const TQueryTable* table = m_tables.value(field.table);
      if (!table || !field.shown) continue;
      QString column = Column(*table, field.field);
      if (withAliases && !field.alias.isEmpty()) column += QStringLiteral(" AS ") % Quoted(field.alias);
      columns.append(column);
    }
    return columns;
  }

  QString SelectList() const {
    const QStringList columns = ShownColumns(true);
    return columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "));
  }

  // Each group of tables that joins link is one item of the FROM list: its
  // first table, then, in the order they were placed, every table that joins
  // one already in the group, on all the conditions it shares with them. A
  // later table may only name tables before it in the ON clause, and a comma
  // between complete groups reads the same on every target.
  QString FromList() const {
    QSet<int> placed;
    QStringList groups;
    for (const TQueryTable& first : m_query.tables) {
      if (placed.contains(first.key)) continue;
      placed.insert(first.key);
      QString group = TableReference(first);
      for (bool grown = true; grown;) {
        grown = false;
        for (const TQueryTable& table : m_query.tables) {
          if (placed.contains(table.key)) continue;
          QStringList on;
          for (const TQueryJoin& join : m_query.joins) {
            if (!Known(join) || join.leftTable == join.rightTable) continue;
            if ((join.leftTable == table.key && placed.contains(join.rightTable)) ||
                (join.rightTable == table.key && placed.contains(join.leftTable)))
              on.append(JoinCondition(join));
          }
          if (on.isEmpty()) continue;
          placed.insert(table.key);
          group += QStringLiteral("\n  INNER JOIN ") % TableReference(table) % QStringLiteral(" ON ") %
                   on.join(QStringLiteral(" AND "));
          grown = true;
          break;  // start again from the first table, so tables join in the order they were placed
        }
      }
      groups.append(group);
    }
    return groups.join(QStringLiteral(",\n  "));
  }

  QStringList Conditions() const {
    QStringList conditions;
    for (const TQueryJoin& join : m_query.joins)
      if (Known(join) && join.leftTable == join.rightTable) conditions.append(JoinCondition(join));
    for (const TQueryField& field : m_query.fields) {
      const TQueryTable* table = m_tables.value(field.table);
      const QString criteria = field.criteria.trimmed();
      if (table && !criteria.isEmpty()) conditions.append(Column(*table, field.field) % u' ' % criteria);
    }
    // The user's criteria may hold an OR: each keeps its own meaning.
    if (conditions.size() > 1)
      for (QString& condition : conditions) condition = u'(' % condition % u')';
    return conditions;
  }

  QStringList SortKeys() const {
    QStringList keys;
    for (const TQueryField& field : m_query.fields) {
      const TQueryTable* table = m_tables.value(field.table);
      if (!table || field.sort == TQuerySort::None) continue;
      const QString column = Column(*table, field.field);
      keys.append(field.sort == TQuerySort::Descending ? column % QStringLiteral(" DESC") : column);
    }
    return keys;
  }

  const TQueryDefinition& m_query;
  const TKORDatabaseSettings* m_settings;
  QHash<int, const TQueryTable*> m_tables;
};

}  // namespace

QString BuildSelectText(const TQueryDefinition& query, const TKORDatabaseSettings* settings) {
  return TSelectWriter(query, settings).Write();
}
