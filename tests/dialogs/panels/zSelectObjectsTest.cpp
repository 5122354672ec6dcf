/*
 * Tests a panel that lists named objects with check boxes and turns the checked items into IDs,
 * names, objects or a stored text. Fill() takes objects of the given classes from the dictionary
 * and AddItem() adds a name with its type; both keep the list sorted without regard to case. An
 * item is resolved to its object by type and name when the result is asked for, so items whose
 * object is gone or renamed drop out. Checks can be set by row, ID, stored text, object, the
 * buttons or the keyboard.
 */
#include "zSelectObjects.h"

#include "fixturetarget.h"
#include "testsupport.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zEntity.h"
#include "zSettingsList.h"
#include "zView.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QTest>
#include <QToolButton>

using TestSupport::TFixtureTarget;

namespace {

// Entities (one with brackets in its name), and a view, offered from the dictionary.
class SelectObjectsTest : public ::testing::Test {
protected:
  void SetUp() override {
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    // Created out of order so that sorting shows. The index into entities follows this order and
    // not the rows: ID(3) is "Archive", which stands on row 0.
    for (const char* name : {"orders", "Customers", "Items [old]", "Archive"})
      entities.append(dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QLatin1String(name)));
    view = dictionary.AddNewObject<TKORView>(KORObjectType::View, QStringLiteral("Totals"));
    // The panel needs its source of objects before Fill() can look for entities there.
    panel.SetObjects(&dictionary);
    panel.Fill<TKOREntity>();
  }

  QStringList Texts() const {
    QStringList texts;
    for (int row = 0; row < panel.ItemCount(); ++row) texts.append(panel.ItemText(row));
    return texts;
  }
  QStringList CheckedTexts() const {
    QStringList texts;
    for (int row = 0; row < panel.ItemCount(); ++row)
      if (panel.IsChecked(row)) texts.append(panel.ItemText(row));
    return texts;
  }
  QList<int> CheckedIDs() const {
    QList<int> ids;
    panel.GetCheckedIDs(ids);
    return ids;
  }
  // Saves into a settings list of its own, so that asking for the text leaves nothing behind for
  // the next call.
  QString Saved() const {
    TKORSettingsList settings;
    panel.SaveSelection(settings, QStringLiteral("GenerateDatabaseSelection"));
    return settings.GetValue(QStringLiteral("GenerateDatabaseSelection"));
  }
  // Items made by Fill in sorted order: Archive, Customers, Items [old], orders.
  int ID(int entity) const { return entities[entity]->ID(); }

  TFixtureTarget target;
  TKORDataDictionary dictionary;
  QList<TKOREntity*> entities;
  TKORView* view = nullptr;
  TSelectObjectsPanel panel;
};

TEST_F(SelectObjectsTest, FillSortsTheItemsOfTheClassesIgnoringCase) {
  EXPECT_EQ(Texts(), (QStringList{"Archive   [Entity]", "Customers   [Entity]", "Items [old]   [Entity]",
                                  "orders   [Entity]"}));
  EXPECT_EQ(panel.CheckedCount(), 0);

  // A view is a code object too: given both classes, it gets two items.
  panel.Fill<TKORView, TKORCodeObject>();
  EXPECT_EQ(Texts(), (QStringList{"Totals   [View]", "Totals   [View]"}));
  // One ID checks both items of the view, so the number of checked items can be higher than the
  // number of objects.
  panel.CheckIDs({view->ID()});
  EXPECT_EQ(panel.CheckedCount(), 2);
}

TEST_F(SelectObjectsTest, TheSelectionIsStoredEmptyWhenEverythingIsChecked) {
  panel.CheckAll(true);
  // The empty text stands for the whole selection, so no IDs are listed when all items are
  // checked.
  EXPECT_EQ(Saved(), QString());

  panel.SetChecked(1, false);  // Customers
  // The others in list order, the name with brackets among them.
  EXPECT_EQ(Saved(), QStringLiteral("%1,%2,%3").arg(ID(3)).arg(ID(2)).arg(ID(0)));

  panel.CheckAll(false);
  panel.SetChecked(2, true);
  // A single item is stored as its bare ID without a comma.
  EXPECT_EQ(Saved(), QString::number(ID(2)));
  QStringList names;
  panel.GetCheckedNames(names);
  EXPECT_EQ(names, QStringList{"Items [old]"});
}

TEST_F(SelectObjectsTest, AStoredTextChecksExactlyItsIDs) {
  // Starts with all items checked to show that the stored text replaces the selection and does not
  // add to it.
  panel.CheckAll(true);
  // Parts that are not integers and IDs no object has are passed over.
  panel.CheckIDsText(QStringLiteral("x, %1 ,,99999,%2").arg(ID(2)).arg(ID(0)));
  EXPECT_EQ(CheckedTexts(), (QStringList{"Items [old]   [Entity]", "orders   [Entity]"}));
  EXPECT_EQ(CheckedIDs(), (QList<int>{ID(2), ID(0)}));

  // Here an empty text checks nothing, although SaveSelection() writes an empty text when
  // everything is checked. Code that restores a selection has to treat the empty text itself
  // before it calls this.
  panel.CheckIDsText(QString());
  EXPECT_EQ(panel.CheckedCount(), 0);

  panel.CheckObjects({entities[1], view});  // the view has no item here
  EXPECT_EQ(CheckedTexts(), QStringList{"Customers   [Entity]"});
}

TEST_F(SelectObjectsTest, AnObjectDeletedOrRenamedSinceTheFillIsSkipped) {
  panel.CheckAll(true);
  dictionary.DeleteObject(entities[1]);               // Customers
  entities[3]->SetName(QStringLiteral("Old orders"));  // Archive
  entities[0]->SetName(QStringLiteral("ORDERS"));      // the same name ignoring case
  // All four items are still checked, but "Customers" no longer exists and "Archive" finds no
  // entity of that name. "orders" still finds "ORDERS", so two IDs remain, in list order.
  EXPECT_EQ(CheckedIDs(), (QList<int>{ID(2), ID(0)}));
  QList<TKORNamedObject*> unchecked;
  panel.GetUnchecked(unchecked);
  // Items that cannot be resolved do not move to the unchecked side; they are missing from both
  // results.
  EXPECT_TRUE(unchecked.isEmpty());
}

TEST_F(SelectObjectsTest, ItemsAddedByNameResolveByTypeAndName) {
  // Empties the list that SetUp filled.
  panel.FillWith({});
  panel.AddItem(QStringLiteral("Totals"), KORObjectType::View);
  panel.AddItem(QStringLiteral("Customers"), KORObjectType::Entity);
  panel.AddItem(QStringLiteral("Missing"), KORObjectType::Entity);
  // "Totals" was added first and still ends up last: AddItem() puts an item in its sorted place.
  EXPECT_EQ(Texts(), (QStringList{"Customers   [Entity]", "Missing   [Entity]", "Totals   [View]"}));
  panel.CheckAll(true);
  QList<TKORNamedObject*> checked;
  panel.GetChecked(checked);
  // "Missing" has no object and is left out here, while GetCheckedNames() below reads the names of
  // the items and so still reports it.
  EXPECT_EQ(checked, (QList<TKORNamedObject*>{entities[1], view}));
  QStringList names;
  panel.GetCheckedNames(names);
  EXPECT_EQ(names, (QStringList{"Customers", "Missing", "Totals"}));
}

TEST_F(SelectObjectsTest, TheButtonsCheckAllNoneAndTheObjectsOfTheDiagram) {
  panel.show();
  for (const QToolButton* button : {panel.SelectAllButton(), panel.UnselectAllButton(), panel.ActiveDiagramButton()})
    EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
  // Without a diagram there is nothing to select from, so the button stays hidden until
  // SetDiagramControl() is called.
  EXPECT_TRUE(panel.ActiveDiagramButton()->isHidden());
  TKORDiagram diagram;
  // A symbol refers to its object by ID: these two stand for "Customers" and "Archive".
  diagram.AddSymbol({QStringLiteral("ENTC"), ID(1), QString()});
  diagram.AddSymbol({QStringLiteral("ENTC"), ID(3), QString()});
  diagram.AddSymbol({QStringLiteral("VIEW"), view->ID(), QString()});  // no item: passed over
  panel.SetDiagramControl(&diagram);
  EXPECT_FALSE(panel.ActiveDiagramButton()->isHidden());
  EXPECT_EQ(panel.ActiveDiagramButton()->toolTip(), QStringLiteral("Select all objects in active diagram"));

  QTest::mouseClick(panel.SelectAllButton(), Qt::LeftButton);
  EXPECT_EQ(panel.CheckedCount(), 4);
  QTest::mouseClick(panel.ActiveDiagramButton(), Qt::LeftButton);
  // All four items were checked just before, so the button also unchecks what is not in the
  // diagram.
  EXPECT_EQ(CheckedTexts(), (QStringList{"Archive   [Entity]", "Customers   [Entity]"}));
  QTest::mouseClick(panel.UnselectAllButton(), Qt::LeftButton);
  EXPECT_EQ(panel.CheckedCount(), 0);

  // The user checks an item with the space bar.
  panel.ListView()->setCurrentIndex(panel.ListView()->model()->index(2, 0));
  // Nothing is checked at this point, so the key turns the check of row 2 on.
  QTest::keyClick(panel.ListView(), Qt::Key_Space);
  EXPECT_EQ(CheckedTexts(), QStringList{"Items [old]   [Entity]"});
}

}  // namespace
