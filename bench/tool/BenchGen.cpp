// Writes a generated model of N tables in the forms the tools compared by
// bench/compare.sh read: the model text of the data dictionary, its SQL
// script, and a pgModeler model of the same tables.
//
//   quintor_benchgen TABLES FOLDER
//
// FOLDER gets model.xml, model.sql and model.dbm.

#include "BenchSupport.h"
#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zDataType.h"
#include "zIndex.h"
#include "zRelationship.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Throws on failure instead of returning a status, so callers need no checks; main's catch turns
// the exception into exit status 1. QSaveFile collects the text in a temporary file and puts it in
// place of the target only at commit, so a failed run leaves no half-written file under the final
// name.
void WriteFile(const QString& path, const QString& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
  file.write(text.toUtf8());
  // The result of write needs no test of its own: QSaveFile remembers a write error, and commit
  // then returns false.
  if (!file.commit()) throw std::runtime_error("cannot write " + path.toStdString());
}

// Quotes are escaped as well as angle brackets and ampersands, which matters because the result is
// put inside a double-quoted attribute: a<"b" becomes a&lt;&quot;b&quot;.
QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

// PostgreSQL's names for the types of the generated columns.
QString PgType(const TKORDataType& type) {
  const QString& name = type.ListName();
  // The result is pasted between name=" and the closing quote that the caller writes, so a type
  // with a length closes the name itself and leaves its last attribute open. Length 40 gives
  // varchar" length="40, which ends up as <type name="varchar" length="40"/>. Passing this result
  // through Escaped would destroy those quotes.
  if (name == QLatin1String("VARCHAR")) return QStringLiteral("varchar\" length=\"") + type.Length();
  if (name == QLatin1String("CHAR")) return QStringLiteral("char\" length=\"") + type.Length();
  // Two further attributes are opened here: length 12 with precision 2 gives numeric" length="12"
  // precision="2, again without the final quote.
  if (name == QLatin1String("DECIMAL"))
    return QStringLiteral("numeric\" length=\"") + type.Length() + QStringLiteral("\" precision=\"") +
           QString::number(type.Precision());
  if (name == QLatin1String("DOUBLE PRECISION")) return QStringLiteral("double precision");
  // PostgreSQL has no BLOB type; bytea is its type for binary data.
  if (name == QLatin1String("BLOB")) return QStringLiteral("bytea");
  // Any other type passes through in lower case and without its length, so INTEGER becomes
  // integer. A generated type that PostgreSQL names differently, or that needs a length, must get
  // a branch above.
  return name.toLower();
}

// Keeps the order of the list, which matters for composite keys: ORDER_ID and LINE_NO give
// order_id,line_no. The lower case has to match the column elements, which PgModelerModel writes
// in lower case too.
QString ColumnNames(const QList<TKORAttribute*>& attributes) {
  QStringList names;
  for (const TKORAttribute* attribute : attributes) names.append(attribute->GetName().toLower());
  return names.join(QLatin1Char(','));
}

// The tables with their columns, keys, unique constraints and indexes, then
// the foreign keys, in pgModeler's model format.
QString PgModelerModel(TKORDataDictionary& dictionary) {
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  QString text;
  // Only an estimate of 3000 characters per table, to spare repeated reallocation; longer text
  // still grows the string.
  text.reserve(entities.size() * 3000);
  // Leaves the dbmodel element open; it is closed after the last foreign key. The schema public is
  // declared here because each table below refers to it by name.
  text += QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dbmodel pgmodeler-ver=\"1.0.0-beta1\" use-changelog=\"false\" "
      "last-position=\"0,0\" last-zoom=\"1\" max-obj-count=\"4\" default-owner=\"postgres\" layers=\"Default layer\" "
      "active-layers=\"0\" layer-name-colors=\"#000000\" layer-rect-colors=\"#b4b4b4\" show-layer-names=\"false\" "
      "show-layer-rects=\"false\">\n<database name=\"bench\" is-template=\"false\" allow-conns=\"true\">\n</database>\n"
      "<schema name=\"public\" layers=\"0\" fill-color=\"#e1e1e1\" sql-disabled=\"true\">\n</schema>\n");
  int position = 0;
  for (TKOREntity* entity : std::as_const(entities)) {
    const QString table = entity->GetName().toLower();
    text += QStringLiteral("<table name=\"") + table + QStringLiteral("\" layers=\"0\" collapse-mode=\"2\" max-obj-count=\"") +
            QString::number(entity->Attributes().Count() + 1) + QStringLiteral("\" z-value=\"0\">\n<schema name=\"public\"/>\n");
    if (!entity->Description().isEmpty())
      text += QStringLiteral("<comment><![CDATA[") + entity->Description() + QStringLiteral("]]></comment>\n");
    // Lays the tables out in a grid of 100 per row, 300 apart across and 400 down. The integer
    // division must come before the multiplication: position 250 gives x = 50 * 300 = 15000 and y
    // = 2 * 400 = 800.
    text += QStringLiteral("<position x=\"") + QString::number(position % 100 * 300) + QStringLiteral("\" y=\"") +
            QString::number(position / 100 * 400) + QStringLiteral("\"/>\n");
    ++position;
    for (qsizetype c = 0; c < entity->Attributes().Count(); ++c) {
      const TKORAttribute* attribute = entity->GetAttribute(static_cast<int>(c));
      text += QStringLiteral("<column name=\"") + attribute->GetName().toLower() + QLatin1Char('"') +
              (attribute->IsNotNull() ? QStringLiteral(" not-null=\"true\"") : QString());
      if (!attribute->GetDefaultValue().isEmpty())
        text += QStringLiteral(" default-value=\"") + Escaped(attribute->GetDefaultValue()) + QLatin1Char('"');
      text += QStringLiteral(">\n<type name=\"") + PgType(attribute->GetDataType()) + QStringLiteral("\"/>\n</column>\n");
    }
    // Written without a test for an empty key, so this relies on each table having a primary key.
    QList<TKORAttribute*> key;
    entity->GetPrimaryKeyAttributes(key);
    text += QStringLiteral("<constraint name=\"pk_") + table + QStringLiteral("\" type=\"pk-constr\" table=\"public.") +
            table + QStringLiteral("\">\n<columns names=\"") + ColumnNames(key) +
            QStringLiteral("\" ref-type=\"src-columns\"/>\n</constraint>\n");
    for (TKORConstraint* constraint : entity->GetConstraints()) {
      // Constraints of other types are left out of the pgModeler model.
      if (constraint->Type() != ConstraintType::Unique) continue;
      QList<TKORAttribute*> columns;
      constraint->GetAttributeIDs().GetAttributes(columns);
      text += QStringLiteral("<constraint name=\"") + constraint->GetName().toLower() +
              QStringLiteral("\" type=\"uq-constr\" table=\"public.") + table + QStringLiteral("\">\n<columns names=\"") +
              ColumnNames(columns) + QStringLiteral("\" ref-type=\"src-columns\"/>\n</constraint>\n");
    }
    // The table is closed before its indexes, which are elements beside it and name it through
    // their table attribute.
    text += QStringLiteral("</table>\n");
    for (qsizetype i = 0; i < entity->Indexes().Count(); ++i) {
      TKORIndex* index = entity->GetIndex(static_cast<int>(i));
      QList<TKORAttribute*> columns;
      index->AttributeIDs().GetAttributes(columns);
      text += QStringLiteral("<index name=\"") + index->GetName().toLower() + QStringLiteral("\" table=\"public.") + table +
              QStringLiteral("\" concurrent=\"false\" unique=\"false\" fast-update=\"false\" buffering=\"false\" "
                             "index-type=\"btree\" factor=\"0\">\n");
      for (const TKORAttribute* column : std::as_const(columns))
        text += QStringLiteral("<idxelement use-sorting=\"false\">\n<column name=\"") + column->GetName().toLower() +
                QStringLiteral("\"/>\n</idxelement>\n");
      text += QStringLiteral("</index>\n");
    }
  }
  // Foreign keys wait until all tables are written, since a relationship may point to a later
  // table or close a cycle; this way both tables it names already stand in the text.
  QList<TKORRelationshipBase*> relationships;
  dictionary.GetRelationships(relationships);
  for (TKORRelationshipBase* base : std::as_const(relationships)) {
    auto* relationship = dynamic_cast<TKORRelationship*>(base);
    // Skips other kinds of relationship, and those lacking an end, because both entities are
    // dereferenced for their names below.
    if (!relationship || !relationship->GetParentEntity() || !relationship->GetChildEntity()) continue;
    QList<TKORAttribute*> parentColumns;
    QList<TKORAttribute*> childColumns;
    relationship->GetParentKeyAttributes(parentColumns);
    relationship->GetForeignKeyAttributes(childColumns);
    // The child is the table that holds the constraint and the parent is the ref-table; likewise
    // src-columns are the child's and dst-columns the parent's. The two column lists pair up by
    // position, so neither may be reordered alone.
    text += QStringLiteral("<constraint name=\"") + relationship->GetName().toLower() +
            QStringLiteral("\" type=\"fk-constr\" comparison-type=\"MATCH SIMPLE\" upd-action=\"NO ACTION\" "
                           "del-action=\"NO ACTION\" ref-table=\"public.") +
            relationship->GetParentEntity()->GetName().toLower() + QStringLiteral("\" table=\"public.") +
            relationship->GetChildEntity()->GetName().toLower() + QStringLiteral("\">\n<columns names=\"") +
            ColumnNames(childColumns) + QStringLiteral("\" ref-type=\"src-columns\"/>\n<columns names=\"") +
            ColumnNames(parentColumns) + QStringLiteral("\" ref-type=\"dst-columns\"/>\n</constraint>\n");
  }
  text += QStringLiteral("</dbmodel>\n");
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Switches QStandardPaths to its test locations, apart from the user's real settings and data.
  // It has to come before anything that looks up such a path.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  bool ok = false;
  // With a wrong number of arguments ok stays false, and toInt also clears it for text such as
  // 12x. Zero and negative numbers do parse, hence the separate test for less than 1.
  const int tables = arguments.size() == 3 ? arguments[1].toInt(&ok) : 0;
  if (!ok || tables < 1) {
    std::fputs("usage: quintor_benchgen TABLES FOLDER\n", stderr);
    return 2;
  }
  try {
    const QDir folder(arguments[2]);
    // Creates the folder with any missing parents, and also succeeds when it already exists.
    if (!folder.mkpath(QStringLiteral("."))) throw std::runtime_error("cannot make the folder");
    // All three files are written from this one model, so the tools compared read the same tables.
    // They are written in turn: if a later one fails, the earlier ones remain.
    TKORDataDictionary& model = BenchSupport::Model(tables);
    WriteFile(folder.filePath(QStringLiteral("model.xml")), model.SaveToXML());
    WriteFile(folder.filePath(QStringLiteral("model.sql")), BenchSupport::ModelScript(model));
    WriteFile(folder.filePath(QStringLiteral("model.dbm")), PgModelerModel(model));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quintor_benchgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
