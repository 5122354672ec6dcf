/*
 * Builds a small model with one related pair of tables and one unrelated pair, then uses the query
 * builder on it as a user would and compares the SELECT text it gives. ShowQueryBuilder doesn't
 * return until its dialog closes, so those tests hand over a callback beforehand that finds the
 * open form, works it and closes it. The last test creates the form itself and calls it directly.
 * Tables are addressed by the key AddTable returns and fields by their position in the entity.
 */
#include "frmQueryBuilder.h"

#include "ModalAnswer.h"
#include "fixturetarget.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zQueryWorkArea.h"
#include "zRelationship.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using TestSupport::TFixtureTarget;

namespace {

class QueryBuilderFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    customer = Entity(QStringLiteral("Customer"), {QStringLiteral("ID"), QStringLiteral("Name")});
    // Has to be set before CreateForeignKeys below, which takes the parent's key column into the
    // child.
    static_cast<TKORAttribute*>(customer->Attributes()[0])->SetPrimaryKey(true);
    orders = Entity(QStringLiteral("Orders"), {QStringLiteral("OrderNo"), QStringLiteral("Total")});
    auto* relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
    relationship->SetParentObjectID(customer->ID());
    relationship->SetChildObjectID(orders->ID());
    relationship->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
    // Needs the parent, the child and the kind set first. It gives Orders a third attribute, the
    // one at index 2 that the join test reads.
    relationship->CreateForeignKeys();
    // Two tables the model does not relate: the user draws their join.
    Entity(QStringLiteral("Product"), {QStringLiteral("Code"), QStringLiteral("Label")});
    Entity(QStringLiteral("Stock"), {QStringLiteral("Place"), QStringLiteral("ProductCode"), QStringLiteral("Amount")});
  }

  // Columns are added in the order given, and the tests rely on it: the index passed to FieldPoint
  // or ToggleField is the position in this list.
  TKOREntity* Entity(const QString& name, const QStringList& columns) {
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, name);
    for (const QString& column : columns) entity->AddChild<TKORAttribute>()->SetName(column);
    return entity;
  }

  // A failed ASSERT only leaves this helper, so callers check the resulting tables themselves. The
  // plain click comes first because the list accepts a double click only on an item already
  // pressed.
  static void DoubleClickTable(TFormQueryBuilder& form, const QString& name) {
    QListWidget* list = form.TableList();
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    const QPoint point = list->visualItemRect(items.front()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
  }

  // Declared ahead of the dictionary, so it outlives the dictionary that uses its id.
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  TKOREntity* customer = nullptr;
  TKOREntity* orders = nullptr;
};

TEST_F(QueryBuilderFormTest, TablesJoinedAndFieldsPickedByMouseGiveTheSelectOnOK) {
  std::optional<QString> result;
  bool driven = false;
  // Set up before the dialog is shown, since the call that shows it blocks. Returning false means
  // this was not the moment to answer; returning true counts as an answer.
  TModalAnswer answer([&](QWidget* modal) {
    auto* form = qobject_cast<TFormQueryBuilder*>(modal);
    // The mouse events below run the event loop, and with it this answer again.
    if (!form || driven) return false;
    // Set before the first mouse event, so a nested call of this lambda returns at once.
    driven = true;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Query Builder"));
    EXPECT_EQ(form->TableList()->count(), 4);
    EXPECT_EQ(form->TableList()->item(0)->text(), QStringLiteral("Customer"));
    DoubleClickTable(*form, QStringLiteral("Product"));
    DoubleClickTable(*form, QStringLiteral("Stock"));
    const QList<TQueryTable>& tables = form->Query().tables;
    EXPECT_EQ(tables.size(), 2);
    // ASSERT can't be used in a lambda that returns a value, so the size is tested by hand. The
    // dialog must be closed on this path as well, or ShowQueryBuilder would never return.
    if (tables.size() != 2) {
      form->reject();
      return true;
    }
    const int product = tables[0].key, stock = tables[1].key;
    TQueryWorkArea* area = form->WorkArea();
    QWidget* viewport = area->viewport();
    // Product.Code dragged onto Stock.ProductCode.
    QTest::mousePress(viewport, Qt::LeftButton, {}, area->FieldPoint(product, 0));
    // Field 1 of Stock is ProductCode, so the drag from field 0 of Product joins Code to
    // ProductCode.
    QTest::mouseMove(viewport, area->FieldPoint(stock, 1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, area->FieldPoint(stock, 1));
    EXPECT_EQ(area->JoinLineCount(), 1);
    // A click on a field ticks it and adds a row to the grid. The order of the clicks is the order
    // of the rows: Label becomes row 0 and Amount row 1.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, area->FieldPoint(product, 1));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, area->FieldPoint(stock, 2));
    EXPECT_TRUE(area->IsFieldChecked(stock, 2));
    QTableWidget* grid = form->FieldGrid();
    EXPECT_EQ(grid->rowCount(), 2);
    if (grid->rowCount() != 2) {
      form->reject();
      return true;
    }
    EXPECT_EQ(grid->item(1, TFormQueryBuilder::ColTable)->text(), QStringLiteral("Stock"));
    // The criterion is typed without its column; the builder puts the column in front, giving
    // "Stock"."Amount" > 0 in the WHERE clause.
    grid->item(1, TFormQueryBuilder::ColCriteria)->setText(QStringLiteral("> 0"));
    grid->item(1, TFormQueryBuilder::ColAlias)->setText(QStringLiteral("On hand"));
    // Index 2 of the sort list is descending, which gives the ORDER BY ... DESC on Label.
    qobject_cast<QComboBox*>(grid->cellWidget(0, TFormQueryBuilder::ColSort))->setCurrentIndex(2);
    form->OkButton()->click();
    return true;
  });
  result = ShowQueryBuilder(dictionary);
  // One answer means the dialog was opened and driven once, however often the callback was called.
  EXPECT_EQ(answer.Count(), 1);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, QStringLiteral("SELECT \"Product\".\"Label\", \"Stock\".\"Amount\" AS \"On hand\"\n"
                                    "FROM \"Product\"\n"
                                    "  INNER JOIN \"Stock\" ON \"Product\".\"Code\" = \"Stock\".\"ProductCode\"\n"
                                    "WHERE \"Stock\".\"Amount\" > 0\n"
                                    "ORDER BY \"Product\".\"Label\" DESC"));
}

TEST_F(QueryBuilderFormTest, CancelGivesNothing) {
  TModalAnswer answer([](QWidget* modal) {
    auto* form = qobject_cast<TFormQueryBuilder*>(modal);
    if (!form) return false;
    // A table is added first, so the query isn't empty when Cancel throws it away.
    form->AddTable(QStringLiteral("Customer"));
    form->CancelButton()->click();
    return true;
  });
  EXPECT_FALSE(ShowQueryBuilder(dictionary).has_value());
  EXPECT_EQ(answer.Count(), 1);
}

TEST_F(QueryBuilderFormTest, RelationshipsJoinTheTablesTheyRelate) {
  // The name of the foreign key column is generated, so it is read from the model and not written
  // out here.
  const QString foreignKey = orders->Attributes()[2]->GetName();
  TFormQueryBuilder form(dictionary);
  form.show();
  const int first = form.AddTable(QStringLiteral("Orders"), QPointF(10, 10));
  const int second = form.AddTable(QStringLiteral("Customer"));
  // Orders alone has nothing to join; the join appears when Customer is added. The parent is on
  // the left although it came second, so the sides follow the relationship and not the order of
  // adding.
  ASSERT_EQ(form.Query().joins.size(), 1);
  const TQueryJoin& join = form.Query().joins.front();
  EXPECT_EQ(join.leftTable, second);
  EXPECT_EQ(join.leftField, QStringLiteral("ID"));
  EXPECT_EQ(join.rightTable, first);
  EXPECT_EQ(join.rightField, foreignKey);
  EXPECT_EQ(form.WorkArea()->JoinLineCount(), 1);

  // A second copy gets a name of its own and no join of the first copy's.
  const int copy = form.AddTable(QStringLiteral("customer"));
  EXPECT_EQ(form.Query().tables.back().alias, QStringLiteral("Customer_1"));
  EXPECT_EQ(form.Query().joins.size(), 1);
  // An unknown table gives key 0 and adds nothing.
  EXPECT_EQ(form.AddTable(QStringLiteral("Nothing")), 0);

  // The selected table box and Delete: its join and its fields go with it.
  form.ToggleField(second, 1);
  form.ToggleField(copy, 1);
  ASSERT_EQ(form.FieldGrid()->rowCount(), 2);
  TQueryWorkArea* area = form.WorkArea();
  // Index -1 aims at the table box and not at a field, so the click selects the box without
  // ticking anything.
  QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, area->FieldPoint(second, -1));
  QTest::keyClick(area, Qt::Key_Delete);
  // Of the three tables Orders and the second copy remain, so the only join has lost one end and
  // goes too.
  EXPECT_EQ(form.Query().tables.size(), 2);
  EXPECT_TRUE(form.Query().joins.isEmpty());
  EXPECT_EQ(area->JoinLineCount(), 0);
  ASSERT_EQ(form.FieldGrid()->rowCount(), 1);
  EXPECT_EQ(form.FieldGrid()->item(0, TFormQueryBuilder::ColTable)->text(), QStringLiteral("Customer_1"));
  // Without a join the tables are listed with a comma, and the copy is named by its alias wherever
  // its columns are used.
  EXPECT_EQ(form.SQLText(), QStringLiteral("SELECT \"Customer_1\".\"Name\"\n"
                                           "FROM \"Orders\",\n"
                                           "  \"Customer\" \"Customer_1\""));

  // Delete in the grid takes the selected field out of the query and its tick off the box.
  QTableWidget* grid = form.FieldGrid();
  // Delete works on the selected row, and the focus is moved from the work area to the grid so
  // that the key means a field and not a table.
  grid->selectRow(0);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Delete);
  EXPECT_EQ(grid->rowCount(), 0);
  EXPECT_FALSE(area->IsFieldChecked(copy, 1));
  // With no field left the select list falls back to an asterisk; the tables stay in the query.
  EXPECT_TRUE(form.SQLText().startsWith(QLatin1String("SELECT *\n")));
}

}  // namespace
