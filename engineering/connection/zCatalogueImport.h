#pragma once

#include "zExceptions.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

// The current row of a catalogue query, read by column position.
class TCatalogueRow {
public:
  explicit TCatalogueRow(const QSqlQuery& query) : m_query(query) {}

  bool IsNull(int column) const { return m_query.isNull(column); }
  // The text as the server sent it; a text blob (Firebird's RDB$ sources)
  // arrives as bytes and is read as UTF-8.
  QString RawText(int column) const;
  // RawText without leading and trailing blanks: Firebird pads its CHAR names.
  QString Text(int column) const { return RawText(column).trimmed(); }
  // 0 for NULL and for a value that is no number.
  qint64 Integer(int column) const { return m_query.value(column).toLongLong(); }

private:
  const QSqlQuery& m_query;
};

// Runs one catalogue SELECT, read forward only, with the values bound to its
// "?" placeholders in order, and hands every row to `handleRow`. Names never
// enter the text of a statement: they are bound. Throws EDatabaseError with the
// driver's text (and the statement as detail) when the statement fails; what
// `handleRow` throws passes through.
void ForEachCatalogueRow(const QSqlDatabase& database, const QString& statement, const QVariantList& values,
                         const std::function<void(const TCatalogueRow&)>& handleRow);

// A column or domain default as a catalogue shows it, in the model's form: a
// quoted literal stays quoted (the import tidying unquotes it), a number stays
// as it is, an empty text or NULL means no default, and anything else is an
// expression (CURRENT_TIMESTAMP, current_timestamp(), NEXT VALUE FOR ...),
// kept as "[expression]" so that generation writes it unquoted again.
QString ImportedDefaultValue(const QString& text);

// The text of a CHECK clause without its keyword and one pair of enclosing
// parentheses: "CHECK (VALUE > 0)" gives "VALUE > 0". A text without the
// keyword only loses the parentheses.
QString StripCheckClause(const QString& text);

// The rows of one catalogue view, read once when first needed. A view that
// cannot be read gives its failure again on each later call, without a new
// query.
template <class T>
class TCatalogueView {
public:
  const T& Get(const std::function<void(T&)>& read) {
    if (!m_read) {
      m_read = true;
      try {
        read(m_data);
      } catch (const EDatabaseError& error) {
        m_failure = error.Message();
        m_detail = error.Detail();
        m_failed = true;
      }
    }
    if (m_failed) throw EDatabaseError(m_failure, m_detail);
    return m_data;
  }

private:
  bool m_read = false;
  bool m_failed = false;
  QString m_failure, m_detail;
  T m_data{};
};

// A new Qt connection of this driver under a name of its own made from the
// prefix, stored in `connectionName`; an invalid database, and an empty name,
// when Qt lacks the driver. ReleaseCatalogueDatabase undoes it.
QSqlDatabase AddCatalogueDatabase(const QString& driver, const QString& prefix, QString& connectionName);
// Closes the database, drops the handle and removes the Qt connection.
void ReleaseCatalogueDatabase(QSqlDatabase& database, const QString& connectionName);

// A code text with CR LF line ends, as the model keeps code.
QString CodeWithCRLF(QString text);
// Without trailing line ends and blanks: a code text that ended in a line
// break would leave an empty line before the script's own terminator line.
QString TrimmedEnd(const QString& text);

class TDBConnection;
class TKORAttributeIDs;
class TKORDataDictionary;
class TKOREntity;
class TKORLogger;
class TKORRelationship;

// One index as a catalogue describes it.
struct TImportedIndex {
  QString table;
  QString name;
  QString indexType;   // "UNIQUE", "FULLTEXT", ... or empty
  QString sortOption;  // "ASC", "DESC" or empty
  QString description;
  QStringList columns;
  QString indexOptions = QString();  // the target's words, "IGNORE NULL", ... or empty
  // Per column, where a column has its own: its direction ("ASC", "DESC")
  // and the length of the prefix it is indexed by (0 for the whole column).
  QStringList columnSortOptions = {};
  QList<int> columnPrefixLengths = {};
};

// Adds the index to its table and logs it; a part that cannot be set is an
// Error that names the index, and the import goes on.
void AddImportedIndex(TKORLogger& log, TKOREntity& entity, const TImportedIndex& index);

// Adds a table check constraint with the clause and logs it under the name the
// catalogue shows; `modelName` is empty for a name the server made up. A
// failure is an Error that names the constraint, and the import goes on.
void AddImportedCheck(TKORLogger& log, TKOREntity& entity, const QString& table, const QString& name,
                      const QString& modelName, const QString& clause);

// Appends the entity's columns of these names (ignoring case), in the order
// given, to the list; a name the entity lacks is passed over.
void AddColumnsByName(const TKOREntity& entity, const QStringList& names, TKORAttributeIDs& ids);

// The dictionary's relationship of that name; when it has none, a new one from
// parent to child whose foreign key bears the name, without pairs, logged and
// reported to the connection's OnObjectAdded.
TKORRelationship& FindOrAddImportedRelationship(TDBConnection& connection, TKORDataDictionary& dictionary,
                                                const QString& name, const TKOREntity& parent,
                                                const TKOREntity& child);

// After an imported relationship has its pairs: identifying when its foreign
// key columns all stand in the child's primary key (and the child is another
// table), else non-identifying; the parent is mandatory when every foreign key
// column is not null. A new relationship is identifying, so without this the
// key propagation would put an ordinary foreign key into the child's key.
void SetImportedRelationshipKind(TKORRelationship& relationship, const TKOREntity& child);
