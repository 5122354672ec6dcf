/*
 * Checks the SELECT text that BuildSelectText makes from a query definition filled in by hand. A
 * test sets tables, joins and fields, calls the builder and compares the text, usually whole, so
 * line breaks and indentation count as well. Fields and joins point to a table by the number in
 * its first value, not by its place in the list. The fixture supplies two quoting styles, and no
 * database is involved.
 */
#include "zQuerySelect.h"

#include "zDatabaseSettings.h"

#include <gtest/gtest.h>

namespace {

class QuerySelectTest : public ::testing::Test {
protected:
  QuerySelectTest() {
    // Opening and closing mark are the same character here, so a quote inside a name has to be
    // doubled: Or"der is written "Or""der".
    quotes.BRACKETBEGIN = QStringLiteral("\"");
    quotes.BRACKETEND = QStringLiteral("\"");
    // With brackets the closing one is doubled, so To]tal becomes [To]]tal]; under the quotes
    // above the same name stays "To]tal".
    brackets.BRACKETBEGIN = QStringLiteral("[");
    brackets.BRACKETEND = QStringLiteral("]");
  }

  static TQueryField Field(int table, const QString& name, TQuerySort sort = TQuerySort::None,
                           const QString& criteria = {}, bool shown = true) {
    TQueryField field;
    field.table = table;
    field.field = name;
    field.sort = sort;
    field.criteria = criteria;
    field.shown = shown;
    return field;
  }

  TKORDatabaseSettings quotes, brackets;
};

TEST_F(QuerySelectTest, TwoTablesAndAJoin) {
  TQueryDefinition query;
  // The values are number, schema, name and alias; an empty schema or alias adds nothing to the
  // text.
  query.tables = {{1, {}, QStringLiteral("Customer"), {}}, {2, {}, QStringLiteral("Orders"), {}}};
  query.joins = {{1, QStringLiteral("ID"), 2, QStringLiteral("CustomerID")}};
  query.fields = {Field(1, QStringLiteral("Name")), Field(2, QStringLiteral("Total"))};
  EXPECT_EQ(BuildSelectText(query, &quotes),
            QStringLiteral("SELECT \"Customer\".\"Name\", \"Orders\".\"Total\"\n"
                           "FROM \"Customer\"\n"
                           "  INNER JOIN \"Orders\" ON \"Customer\".\"ID\" = \"Orders\".\"CustomerID\""));
}

TEST_F(QuerySelectTest, NamesGoThroughTheTargetsQuoting) {
  TQueryDefinition query;
  query.tables = {{1, QStringLiteral("sales]x"), QStringLiteral("Order]s"), QStringLiteral("o]")},
                  {2, {}, QStringLiteral("Line"), {}}};
  query.joins = {{2, QStringLiteral("Order]ID"), 1, QStringLiteral("ID")}};
  TQueryField total = Field(1, QStringLiteral("To]tal"));
  total.alias = QStringLiteral("Sum]");
  query.fields = {total};
  EXPECT_EQ(BuildSelectText(query, &brackets),
            QStringLiteral("SELECT [o]]].[To]]tal] AS [Sum]]]\n"
                           "FROM [sales]]x].[Order]]s] [o]]]\n"
                           "  INNER JOIN [Line] ON [Line].[Order]]ID] = [o]]].[ID]"));

  // With the alias gone, the columns are qualified by the table's own name, so the same field
  // changes from [o]]] to "Or""der" in front.
  query.tables[0].schema.clear();
  query.tables[0].alias.clear();
  query.tables[0].name = QStringLiteral("Or\"der");
  EXPECT_EQ(BuildSelectText(query, &quotes),
            QStringLiteral("SELECT \"Or\"\"der\".\"To]tal\" AS \"Sum]\"\n"
                           "FROM \"Or\"\"der\"\n"
                           "  INNER JOIN \"Line\" ON \"Line\".\"Order]ID\" = \"Or\"\"der\".\"ID\""));
  // A target without quoting leaves the names as they are.
  EXPECT_EQ(BuildSelectText(query, nullptr).section(u'\n', 0, 0), QStringLiteral("SELECT Or\"der.To]tal AS Sum]"));
}

TEST_F(QuerySelectTest, CriteriaStayAsTypedAndSortKeysFollowTheGrid) {
  TQueryDefinition query;
  query.tables = {{5, {}, QStringLiteral("Person"), {}}};
  // The blanks around the criterion are trimmed and the quoted column is put before it once; the
  // second Name, typed after OR, stays unquoted. The parentheses keep that OR from mixing with the
  // AND that follows.
  query.fields = {Field(5, QStringLiteral("Name"), TQuerySort::Descending, QStringLiteral("  LIKE 'a%' OR Name IS NULL ")),
                  Field(5, QStringLiteral("Age"), TQuerySort::Ascending, QStringLiteral(">= 18"), false),
                  Field(5, QStringLiteral("City"))};
  // Age is not shown, so it is missing from the select list, yet it still filters and sorts. With
  // a single table the columns carry no table name.
  EXPECT_EQ(BuildSelectText(query, &quotes),
            QStringLiteral("SELECT \"Name\", \"City\"\n"
                           "FROM \"Person\"\n"
                           "WHERE (\"Name\" LIKE 'a%' OR Name IS NULL) AND (\"Age\" >= 18)\n"
                           "ORDER BY \"Name\" DESC, \"Age\""));

  // One condition needs no parentheses; the group follows the shown fields.
  query.fields[0].criteria.clear();
  query.groupBy = true;
  EXPECT_EQ(BuildSelectText(query, &quotes),
            QStringLiteral("SELECT \"Name\", \"City\"\n"
                           "FROM \"Person\"\n"
                           "WHERE \"Age\" >= 18\n"
                           "GROUP BY \"Name\", \"City\"\n"
                           "ORDER BY \"Name\" DESC, \"Age\""));
}

TEST_F(QuerySelectTest, TablesJoinInTheOrderTheyWerePlaced) {
  // C joins A only through B, which comes later: B must be joined first. D is
  // joined by nothing; the second copy of A joins itself to the first.
  TQueryDefinition query;
  query.tables = {{1, {}, QStringLiteral("A"), {}},
                  {2, {}, QStringLiteral("C"), {}},
                  {3, {}, QStringLiteral("B"), {}},
                  {4, {}, QStringLiteral("D"), {}},
                  {5, {}, QStringLiteral("A"), QStringLiteral("A2")}};
  // The joins are listed out of order on purpose. Two of them link A and B and merge into one ON
  // with AND, D's join to itself can only become a WHERE condition, and the one naming table 9 is
  // dropped because no such table was placed.
  query.joins = {{2, QStringLiteral("b"), 3, QStringLiteral("id")},
                 {3, QStringLiteral("a"), 1, QStringLiteral("id")},
                 {1, QStringLiteral("k"), 3, QStringLiteral("k")},
                 {5, QStringLiteral("parent"), 1, QStringLiteral("id")},
                 {4, QStringLiteral("x"), 4, QStringLiteral("y")},
                 {9, QStringLiteral("gone"), 1, QStringLiteral("id")}};
  // The only field belongs to the absent table 9 as well, which leaves no column to list and gives
  // SELECT *.
  query.fields = {Field(9, QStringLiteral("gone"))};
  EXPECT_EQ(BuildSelectText(query, &quotes),
            QStringLiteral("SELECT *\n"
                           "FROM \"A\"\n"
                           "  INNER JOIN \"B\" ON \"B\".\"a\" = \"A\".\"id\" AND \"A\".\"k\" = \"B\".\"k\"\n"
                           "  INNER JOIN \"C\" ON \"C\".\"b\" = \"B\".\"id\"\n"
                           "  INNER JOIN \"A\" \"A2\" ON \"A2\".\"parent\" = \"A\".\"id\",\n"
                           "  \"D\"\n"
                           "WHERE \"D\".\"x\" = \"D\".\"y\""));
}

TEST_F(QuerySelectTest, NoTableNoStatement) {
  TQueryDefinition query;
  query.fields = {Field(1, QStringLiteral("Name"))};
  // A field alone is not enough: without a table the result is an empty string, not a partial
  // statement.
  EXPECT_EQ(BuildSelectText(query, &quotes), QString());
}

}  // namespace
