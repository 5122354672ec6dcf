// The differences view: the line and object alignment as pure functions, and
// the view on two versions of a small project as the versions dialog's
// "Compare..." and the alter dialog's "List differences..." open it.

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "engineering/zRestructureFixture.h"
#include "fixturetarget.h"
#include "frmDifferences.h"
#include "frmModifyDatabase.h"
#include "frmProgress.h"
#include "frmReportDifferences.h"
#include "frmVersions2.h"
#include "testsupport.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zGuarded.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRegistry.h"
#include "zSettingsList.h"
#include "zVersions.h"
#include "zXMLGrid.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using TestSupport::TFixtureTarget;

namespace {

// "old|new|status" per row; the pure functions' results in one text each.
QStringList Rows(const TKORDiffItems& items) {
  // A row without text and status comes out as "||", the form in which empty separator lines
  // appear in the expectations below.
  QStringList rows;
  for (const TKORDiffItem& item : items) rows.append(item.oldObject + u'|' + item.newObject + u'|' + item.status);
  return rows;
}

TEST(DifferencesAlignmentTest, LinesFaceTheirEqualsAndTheRestGetTheirStatus) {
  // In the first case the lists are padded to A, "", B, C and A, X, "", C, and the status follows
  // from each facing pair. Of swapped lines only one can be paired without crossing, so the other
  // shows as deleted and as new. In the last case the old empty line stands opposite the new B,
  // which makes that row New, and the old B is left alone as Deleted.
  struct TCase {
    const char* name;
    QStringList oldLines;
    QStringList newLines;
    QStringList rows;
  } cases[] = {
      {"a new line in the middle",
       {"A", "B", "C"},
       {"A", "X", "C"},
       {"A|A|Unchanged", "|X|New", "B||Deleted", "C|C|Unchanged"}},
      {"swapped lines", {"A", "B"}, {"B", "A"}, {"A||Deleted", "B|B|Unchanged", "|A|New"}},
      {"only the letter case differs", {"select x"}, {"SELECT X"}, {"select x||Deleted", "|SELECT X|New"}},
      {"a new object", {}, {"CREATE X", "", "END"}, {"|CREATE X|New", "||", "|END|New"}},
      {"a dropped object", {"CREATE X", "END"}, {}, {"CREATE X||Deleted", "END||Deleted"}},
      // An empty line is compared with nothing: it faces whatever stands opposite.
      {"an empty line", {"A", "", "B"}, {"", "B"}, {"A||Deleted", "|B|New", "B||Deleted"}},
  };
  for (const TCase& c : cases) {
    // The alignment pads the lists in place, so it works on copies and the constant case stays as
    // written.
    QStringList oldLines = c.oldLines;
    QStringList newLines = c.newLines;
    AlignLines(oldLines, newLines);
    // The items are made from lines at the same position, so lists of different length must not
    // get that far.
    ASSERT_EQ(oldLines.size(), newLines.size()) << c.name;
    TKORDiffItems items;
    MakeLineDiffItems(items, oldLines, newLines);
    EXPECT_EQ(Rows(items), c.rows) << c.name;
  }
}

TEST(DifferencesAlignmentTest, ThousandsOfLinesAlignInOnePass) {
  QStringList oldLines;
  QStringList newLines;
  // Every 100th line is left out of the new text, 20000 / 100 = 200 of them, and after every 250th
  // position a line is added, 20000 / 250 = 80. Where both meet, as at 500, the old and the new
  // line are different texts and count as one deletion and one addition.
  for (int i = 0; i < 20000; ++i) {
    oldLines.append(QStringLiteral("line %1").arg(i));
    if (i % 100 != 0) newLines.append(QStringLiteral("line %1").arg(i));
    if (i % 250 == 0) newLines.append(QStringLiteral("added %1").arg(i));
  }
  AlignLines(oldLines, newLines);
  TKORDiffItems items;
  MakeLineDiffItems(items, oldLines, newLines);
  int deleted = 0, added = 0;
  for (const TKORDiffItem& item : items) {
    deleted += item.status == u"Deleted";
    added += item.status == u"New";
  }
  EXPECT_EQ(deleted, 200);
  EXPECT_EQ(added, 80);
  // All 20000 old lines keep a row, and the 80 added lines take one each.
  EXPECT_EQ(items.size(), 20080u);
}

// A project whose archived version 1 is the shop model with two more tables,
// and whose current model differs from it by exactly:
//   CUSTOMER  column NAME renamed FULL_NAME
//   ORDERS    only its foreign key's delete rule (cascade -> none)
//   PRODUCT   column PRICE from DECIMAL to INTEGER
//   STOCK     a new index
//   LEGACY    dropped
//   INVOICE   new
//   V_OPEN    the view's code
// The domain D_CODE, the sequence GEN_ORDERS and the procedure stay.
class DifferencesViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The options are shared by the whole program, so each test starts from the defaults and
    // TearDown restores them.
    Options().Reset();
    ASSERT_TRUE(m_folder.isValid());
    Options().dataDirectory = m_folder.path();
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
    m_projects.SetNewProjectFolder(m_folder.path());
    host.projects = &m_projects;
    // The host is a member of the fixture and is handed over by address, so TearDown has to
    // withdraw it before the fixture goes.
    SetApplicationHost(&host);
    project = m_projects.NewProject();
    // A reference to the project's current model: what is changed through it after the archiving
    // below reaches the current version only.
    TKORDataDictionary& model = project->DataDictionary();
    model.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    // Created before the archiving, so that version 1 has a diagram as well. The global prefix is
    // applied to versions with diagrams only, and the prefix tests need it on both sides.
    project->Diagrams().NewMainDiagram();
    RestructureFixture::TShopModel shop(
        model, {QStringLiteral("CREATE VIEW V_OPEN AS SELECT * FROM ORDERS WHERE STATUS = 'N'"),
                QStringLiteral("CREATE PROCEDURE P_CLOSE AS BEGIN END"), QString()});
    using Shop = RestructureFixture::TShopModel;
    TKOREntity* product = shop.NewEntity(QStringLiteral("PRODUCT"));
    Shop::Column(*product, QStringLiteral("PRODUCT_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
    TKORAttribute* price = Shop::Column(*product, QStringLiteral("PRICE"), QStringLiteral("DECIMAL"), QStringLiteral("10"));
    TKOREntity* stock = shop.NewEntity(QStringLiteral("STOCK"));
    Shop::Column(*stock, QStringLiteral("STOCK_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
    TKORAttribute* place = Shop::Column(*stock, QStringLiteral("PLACE"), QStringLiteral("VARCHAR"), QStringLiteral("20"));
    // Has no primary key on purpose: its script then has no constraint block, and the test of the
    // details can expect its three lines exactly.
    TKOREntity* legacy = shop.NewEntity(QStringLiteral("LEGACY"));
    Shop::Column(*legacy, QStringLiteral("OLD_DATA"), QStringLiteral("VARCHAR"), QStringLiteral("10"));
    // The dividing line of this method: everything built above is in version 1, everything changed
    // below is in the current model alone. A step moved across it changes the differences that the
    // tests expect.
    project->ArchiveVersion(project->Versions().NewVersionInfo());
    // The label takes the place of the version number in window titles and reports.
    project->Versions().FindByNumber(QStringLiteral("1"))->SetVersionLabel(QStringLiteral("Release 1"));

    shop.customer->Attributes().FindByName(QStringLiteral("NAME"))->SetName(QStringLiteral("FULL_NAME"));
    shop.relationship->SetDeleteRule(TKORReferentialAction::None);
    price->GetDataType().SetTypeName(QStringLiteral("INTEGER"));
    // Comes after the type name, since the defaults applied are those of the type just set.
    price->GetDataType().ApplyTypeDefaults();
    auto* index = stock->AddChild<TKORIndex>();
    index->SetNameTemplate(QStringLiteral("IDX_PLACE"));
    index->AttributeIDs().AddAttribute(*place);
    model.DeleteObject(legacy);
    TKOREntity* invoice = shop.NewEntity(QStringLiteral("INVOICE"));
    Shop::Column(*invoice, QStringLiteral("INVOICE_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
    // The markup in the string literal is there for the HTML report, which has to show it as text.
    // If it were written out as it stands, it would close the table cell and start a script.
    shop.view->SetCode(QStringLiteral("CREATE VIEW V_OPEN AS SELECT * FROM ORDERS WHERE NOTE <> '</TD><script>x</script>'"));
  }
  // The handler and the host refer to the fixture and are withdrawn first. Closing a project takes
  // it off the list, so closing the first entry until the count is zero reaches them all.
  void TearDown() override {
    SetGuardHandler({});
    SetApplicationHost(nullptr);
    while (m_projects.Count() > 0) m_projects.GetItem(0)->Close();
    Options().Reset();
  }

  // The main list as "type old status new" rows.
  static QStringList MainRows(const TFormDifferences& view) {
    // The side on which an object does not exist is empty, but its blank stays: a dropped table
    // ends in a blank, and a new one has two blanks after its type.
    QStringList rows;
    for (const TKORDiffItem& item : view.MainItems())
      rows.append(item.objectType + u' ' + item.oldObject + u' ' + item.status + u' ' + item.newObject);
    return rows;
  }
  // Focuses the main row of the object named in either version; its details.
  static TKORDiffItems DetailsOf(TFormDifferences& view, const QString& name) {
    // Columns 1 and 3 of the main grid hold the old and the new name, so a dropped object is found
    // by the first and a new one by the second.
    TKORXMLGrid* grid = view.MainGrid();
    for (int row = 0; row < grid->RowCount(); ++row)
      if (grid->CellText(grid->Row(row), 1) == name || grid->CellText(grid->Row(row), 3) == name) {
        grid->FocusRow(grid->Row(row));
        // The details follow the focused row, so they are read after the focus has moved. They are
        // returned by value: a test can keep the list, and pointers into it, while it focuses the
        // next object.
        return view.DetailItems();
      }
    ADD_FAILURE() << "no row of " << name.toStdString();
    // With an empty list the test carries on to its own assertions, which stop it before an
    // element is used.
    return {};
  }
  // Gives the first line that contains the text on either side, or null. The pointer leads into
  // the list passed in, so that list must be a named variable that outlives it. Tests subtract the
  // list's start from it to get the line's position.
  static const TKORDiffItem* Find(const TKORDiffItems& items, const QString& text) {
    for (const TKORDiffItem& item : items)
      if (item.oldObject.contains(text) || item.newObject.contains(text)) return &item;
    return nullptr;
  }
  QString Path(const QString& name) const { return m_folder.filePath(name); }

  TFixtureTarget target;
  TKORApplicationHost host;
  TKORProject* project = nullptr;
  QStringList errors;

private:
  // Declared before the projects, so the folder is removed only after they have been destroyed.
  QTemporaryDir m_folder;
  TKORProjects m_projects;
};

TEST_F(DifferencesViewTest, ListsExactlyWhatChangedWithTheOldAndNewScriptsSideBySide) {
  // The null QString given as the new version's number stands for the current model, as the window
  // title below confirms.
  TKORComparedVersions compared = LoadComparedVersions(*project, QStringLiteral("1"), QString(), QString());
  // The new model comes first, but the old label does: the two pairs of arguments run in opposite
  // order. The view takes the models by reference, so the loaded versions must outlive it.
  TFormDifferences view(*compared.newModel, *compared.oldModel, compared.oldLabel, compared.newLabel);
  view.show();
  EXPECT_EQ(view.windowTitle(), u"Differences between Release 1 and current version");
  // The list follows the model and includes unchanged objects. The dropped LEGACY keeps the place
  // it had, after STOCK and before the new INVOICE.
  EXPECT_EQ(MainRows(view), (QStringList{
                                "Domain D_CODE Unchanged D_CODE",
                                "Sequence GEN_ORDERS Unchanged GEN_ORDERS",
                                "Entity CUSTOMER Changed CUSTOMER",
                                "Entity ORDERS Changed ORDERS",
                                "View V_OPEN Changed V_OPEN",
                                "Procedure P_CLOSE Unchanged P_CLOSE",
                                "Entity PRODUCT Changed PRODUCT",
                                "Entity STOCK Changed STOCK",
                                "Entity LEGACY Deleted ",
                                "Entity  New INVOICE",
                            }));
  // Showing focuses the first row, whose details are listed.
  EXPECT_EQ(view.MainGrid()->View()->currentIndex().row(), 0);
  EXPECT_EQ(view.DetailsGrid()->RowCount(), static_cast<int>(view.DetailItems().size()));
  EXPECT_GT(view.DetailsGrid()->RowCount(), 0);

  // The renamed column faces its old name; the table's head is the same.
  TKORDiffItems customer = DetailsOf(view, QStringLiteral("CUSTOMER"));
  ASSERT_FALSE(customer.empty());
  EXPECT_EQ(Rows({customer[0]}), QStringList{"CREATE TABLE CUSTOMER (|CREATE TABLE CUSTOMER (|Unchanged"});
  // The closing quote is part of the search text, so it finds a quoted name ending in NAME, which
  // fits both the old and the new column name.
  const TKORDiffItem* renamed = Find(customer, QStringLiteral("NAME\""));
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->status, u"Changed");
  EXPECT_TRUE(renamed->oldObject.startsWith(u"\"NAME\" VARCHAR(40)")) << renamed->oldObject.toStdString();
  EXPECT_TRUE(renamed->newObject.startsWith(u"\"FULL_NAME\" VARCHAR(40)")) << renamed->newObject.toStdString();
  // The detail grid has one row per item in the same order, so the item's position in the list is
  // also its row. Column 2 shows the new text.
  EXPECT_EQ(view.DetailsGrid()->CellText(view.DetailsGrid()->Row(static_cast<int>(renamed - customer.data())), 2),
            renamed->newObject);

  // Only the foreign key changed, and the table says so.
  TKORDiffItems orders = DetailsOf(view, QStringLiteral("ORDERS"));
  const TKORDiffItem* key = Find(orders, QStringLiteral("FOREIGN KEY"));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->status, u"Changed");
  EXPECT_TRUE(key->oldObject.contains(u"ON DELETE CASCADE"));
  // A delete rule of None leaves the clause out of the script altogether.
  EXPECT_FALSE(key->newObject.contains(u"ON DELETE"));
  // The foreign key is recognised by its address, so the loop has to run over the same list that
  // it was found in, by reference.
  for (const TKORDiffItem& line : orders)
    if (&line != key) {
      EXPECT_NE(line.status, u"Changed") << line.oldObject.toStdString();
    }

  TKORDiffItems product = DetailsOf(view, QStringLiteral("PRODUCT"));
  const TKORDiffItem* price = Find(product, QStringLiteral("PRICE"));
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->status, u"Changed");
  // The parenthesis is left open, so the check holds whether or not a scale follows the length.
  EXPECT_TRUE(price->oldObject.contains(u"DECIMAL(10"));
  EXPECT_TRUE(price->newObject.contains(u"INTEGER"));

  // The new index stands after two empty lines, on the new side only.
  TKORDiffItems stock = DetailsOf(view, QStringLiteral("STOCK"));
  const TKORDiffItem* index = Find(stock, QStringLiteral("IDX_PLACE"));
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->status, u"New");
  EXPECT_TRUE(index->oldObject.isEmpty());
  EXPECT_TRUE(index->newObject.startsWith(u"CREATE INDEX \"IDX_PLACE\" ON \"STOCK\""));
  const auto at = index - stock.data();
  // The two rows before the index are read next, so there must be at least two.
  ASSERT_GE(at, 2);
  EXPECT_EQ(Rows({stock[at - 2], stock[at - 1]}), (QStringList{"||", "||"}));

  // A dropped table without constraints: its lines, all deleted, no separator.
  EXPECT_EQ(Rows(DetailsOf(view, QStringLiteral("LEGACY"))),
            (QStringList{"CREATE TABLE LEGACY (||Deleted", "\"OLD_DATA\" VARCHAR(10)||Deleted", ");||Deleted"}));
  TKORDiffItems invoice = DetailsOf(view, QStringLiteral("INVOICE"));
  ASSERT_FALSE(invoice.empty());
  for (const TKORDiffItem& line : invoice) {
    EXPECT_TRUE(line.oldObject.isEmpty());
    // Lines of a new table are New, except for the empty separators, which carry no status.
    EXPECT_TRUE(line.status == u"New" || line.newObject.isEmpty()) << line.newObject.toStdString();
  }
  // The table with a key has the constraint block after two empty lines.
  const TKORDiffItem* primaryKey = Find(invoice, QStringLiteral("PRIMARY KEY"));
  ASSERT_NE(primaryKey, nullptr);
  const auto keyAt = primaryKey - invoice.data();
  // Position 4 follows from the script: the CREATE TABLE line at 0, the single column at 1, two
  // empty lines at 2 and 3, then the key.
  ASSERT_EQ(keyAt, 4);
  EXPECT_TRUE(invoice[1].newObject.startsWith(u"\"INVOICE_ID\" INTEGER"));
  EXPECT_EQ(Rows({invoice[2], invoice[3]}), (QStringList{"||", "||"}));
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Each loaded version is prepared where it stands, with no copy of its own:
// it must come out as a prepared copy of it would.
TEST_F(DifferencesViewTest, EachVersionIsPreparedAsACopyOfItWouldBe) {
  const TKORComparedVersions compared = LoadComparedVersions(*project, QStringLiteral("1"), QString(), QString());
  // Pairs each version number with the model that the loader prepared for it. The pointers are
  // borrowed; the compared versions keep ownership.
  for (const auto& [number, prepared] : {std::pair{QStringLiteral("1"), compared.oldModel.get()},
                                         std::pair{QString(), compared.newModel.get()}}) {
    TKORDataDictionary loaded;
    project->LoadVersionDictionary(number, loaded);
    // Repeats by hand what the loader was asked to do with an empty prefix. The settings have to
    // be in place before the options are adjusted and the copy is prepared, as both steps come
    // after them in the loader's counterpart below, too.
    loaded.DDSETTINGS().StoreValue(QStringLiteral("GlobalPrefix"), QString());
    loaded.AdjustGenerationOptions();
    const std::unique_ptr<TKORDataDictionary> copy = loaded.PrepareForGeneration(true);
    EXPECT_EQ(prepared->SaveToXML(), copy->SaveToXML()) << number.toStdString();
    QList<TKOREntity*> entities;
    QList<TKOREntity*> copied;
    prepared->GetEntities(entities);
    copy->GetEntities(copied);
    // The loop walks both lists with one index, so equal length is a precondition and not just
    // another check.
    ASSERT_EQ(entities.size(), copied.size());
    for (qsizetype i = 0; i < entities.size(); ++i)
      EXPECT_EQ(entities[i]->GetCreateScript(), copied[i]->GetCreateScript());
  }
}

// The two versions are loaded and prepared side by side: the differences
// and the report are those of loading them one after the other, for an
// archived version against the current one, two archived ones either way
// round, and with a global prefix.
TEST_F(DifferencesViewTest, VersionsLoadedSideBySideDifferAsWhenLoadedInTurn) {
  const QString second = project->ArchiveVersion(project->Versions().NewVersionInfo())->VersionNumber();
  // Made after the second archiving, so that version 2 and the current model differ in something.
  // Without it the last case would compare two equal models and fail the check for a changed
  // object.
  project->DataDictionary().FindEntity(QStringLiteral("INVOICE"))->SetName(QStringLiteral("BILL"));
  // Puts the main rows and the full HTML report into one text, so a single comparison covers the
  // object list as well as the scripts.
  const auto report = [](TKORDataDictionary& newModel, TKORDataDictionary& oldModel) -> QString {
    TKORModelDifferences differences(newModel, oldModel);
    QString rows;
    for (const TKORDiffItem& item : differences.MainItems())
      rows += item.objectType + u' ' + item.oldObject + u' ' + item.status + u' ' + item.newObject + u'\n';
    return rows + differences.HtmlReport(QStringLiteral("Differences"), true);
  };
  // The reference result: each side is loaded and prepared completely before the next begins.
  // Index 0 is the new model and index 1 the old one, the order in which the marking and the
  // report take them.
  const auto inTurn = [&](const QString& oldNumber, const QString& newNumber, const QString& prefix) {
    TKORDataDictionary models[2];
    for (int side = 0; side < 2; ++side) {
      const QString& number = side == 0 ? newNumber : oldNumber;
      project->LoadVersionDictionary(number, models[side]);
      // A version without diagrams goes into the comparison as loaded, without prefix and
      // preparation.
      if (!project->Versions().HasDiagrams(number)) continue;
      models[side].DDSETTINGS().StoreValue(QStringLiteral("GlobalPrefix"), prefix);
      models[side].AdjustGenerationOptions();
      models[side].PrepareCopyForGeneration(true);
    }
    // Comes after both sides are prepared, so that the prefixed names and final scripts are what
    // is compared.
    models[0].MarkDifferences(models[1]);
    return report(models[0], models[1]);
  };
  struct TCase {
    QString oldNumber;
    QString newNumber;
    QString prefix;
  };
  const TCase cases[] = {{QStringLiteral("1"), QString(), QString()},
                         {QStringLiteral("1"), second, QString()},
                         {second, QStringLiteral("1"), QString()},
                         {second, QString(), QStringLiteral("PRE_")}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(QString(c.oldNumber + u'/' + c.newNumber + u'/' + c.prefix).toStdString());
    TKORComparedVersions compared = LoadComparedVersions(*project, c.oldNumber, c.newNumber, c.prefix);
    const QString expected = inTurn(c.oldNumber, c.newNumber, c.prefix);
    // Two results without any difference would be equal as well, so the expected text must contain
    // at least one changed object.
    EXPECT_TRUE(expected.contains(u" Changed ")) << expected.left(600).toStdString();
    EXPECT_EQ(report(*compared.newModel, *compared.oldModel), expected);
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(DifferencesViewTest, TheHtmlReportEscapesTheScriptsAndLeavesUnchangedObjectsOutUnlessAsked) {
  TKORComparedVersions compared = LoadComparedVersions(*project, QStringLiteral("1"), QString(), QString());
  TFormDifferences view(*compared.newModel, *compared.oldModel, compared.oldLabel, compared.newLabel);
  // Runs the export twice with a file for each answer, so the second check cannot read the first
  // report.
  for (const bool includeUnchanged : {false, true}) {
    const QString file = Path(includeUnchanged ? QStringLiteral("all.html") : QStringLiteral("changes.html"));
    TModalAnswer save([&](QWidget* modal) { return AcceptFileDialog(qobject_cast<QFileDialog*>(modal), file); });
    // Include unchanged objects? Then: view the report now? No.
    TScriptedPrompt prompt({includeUnchanged ? TKORModalResult::Yes : TKORModalResult::No, TKORModalResult::No});
    view.ExportButton()->click();
    // Without exactly one file dialog there is no report of this round to read, so the test stops
    // here.
    ASSERT_EQ(save.Count(), 1);
    const QString html = QString::fromUtf8(TestSupport::ReadBytes(file));
    EXPECT_TRUE(html.startsWith(u"<html><head><title>Quintor for Databases - Differences report</title>"));
    EXPECT_TRUE(html.contains(u"Differences between Release 1 and current version"));
    // The report writes blanks in scripts as non-breaking spaces, so the clause has to be searched
    // for in that form.
    EXPECT_TRUE(html.contains(u"ON&nbsp;DELETE&nbsp;CASCADE"));
    EXPECT_TRUE(html.contains(u"&lt;/TD&gt;&lt;script&gt;x&lt;/script&gt;"));
    EXPECT_FALSE(html.contains(u"<script>"));
    // The domain is the same in both versions, so its script shows up only when unchanged objects
    // were asked for.
    EXPECT_EQ(html.contains(u"CREATE&nbsp;DOMAIN"), includeUnchanged);
    // One separator row per object: the main list has ten, and three of them, the domain, the
    // sequence and the procedure, are unchanged, which leaves seven.
    EXPECT_EQ(html.count(u"<TR><TD colspan=2><BR><HR><BR></TD></TR>"), includeUnchanged ? 10 : 7);
    EXPECT_TRUE(html.endsWith(u"</TABLE>\n</BODY>\n</HTML>\n"));
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(DifferencesViewTest, TheMainPanelKeepsItsHeight) {
  // Stored before the view is created, which is when a saved height can still take effect.
  WriteRegistryInteger(RegistryRootKey + QLatin1String("\\Splitters"), QStringLiteral("FrmDifferencesPanelMainHeight"),
                       150);
  TKORComparedVersions compared = LoadComparedVersions(*project, QStringLiteral("1"), QString(), QString());
  {
    TFormDifferences view(*compared.newModel, *compared.oldModel, compared.oldLabel, compared.newLabel);
    view.show();
    EXPECT_EQ(view.Splitter()->sizes().value(0), 150);
    view.Splitter()->setSizes({210, 300});
    // The view is closed and then destroyed at the end of this block, so the height is read back
    // only when the view is gone.
    view.reject();
  }
  // The default of 0 differs from both heights, so a missing value cannot pass for a saved one.
  EXPECT_EQ(ReadRegistryInteger(RegistryRootKey + QLatin1String("\\Splitters"),
                                QStringLiteral("FrmDifferencesPanelMainHeight"), 0),
            210);
}

// Answers the windows of a comparison: the view's main rows are noted, the
// view closed; `answer` takes the rest.
class TCompareUser {
public:
  explicit TCompareUser(std::function<bool(QWidget*)> answer) : m_answer(std::move(answer)) {}
  QStringList rows;
  QString caption;

private:
  // Has to stay ahead of the modal answer: members are initialised in the order of declaration,
  // and the function below calls this one. That function also captures the object's address, so
  // the object must stay where it was created.
  std::function<bool(QWidget*)> m_answer;
  TModalAnswer m_modal{[this](QWidget* modal) {
    if (auto* view = qobject_cast<TFormDifferences*>(modal)) {
      caption = view->windowTitle();
      // Only the old name is noted, so a new object leaves just its status behind a blank.
      for (const TKORDiffItem& item : view->MainItems()) rows.append(item.oldObject + u' ' + item.status);
      view->reject();
      return true;
    }
    // False leaves the progress window unanswered: it is not a question and goes away by itself
    // when the work is done.
    if (qobject_cast<TFormProgress*>(modal)) return false;
    return m_answer(modal);
  }};
};

TEST_F(DifferencesViewTest, TheVersionsDialogsCompareOpensTheView) {
  // The versions dialog is answered twice, first to start the comparison and again, once the view
  // is closed, to leave the dialog. The flag tells the two apart.
  bool compareChosen = false;
  TCompareUser user([&](QWidget* modal) {
    if (auto* versions = qobject_cast<TFormVersions2*>(modal)) {
      if (compareChosen) {
        versions->reject();
        return true;
      }
      EXPECT_TRUE(versions->CompareButton()->isVisible());
      versions->FocusEntry(versions->EntryAt(0));
      compareChosen = true;
      // Clicked from the dialog's own loop: the windows it opens are answered too.
      QTimer::singleShot(0, versions->CompareButton(), &QPushButton::click);
      return true;
    }
    if (auto* compare = qobject_cast<TFormReportDifferences*>(modal)) {
      // Accepted as it comes up, so the test also fixes the versions it offers: the focused one
      // against the current model.
      compare->accept();
      return true;
    }
    return RejectUnexpected(modal);
  });
  // Returns only when the versions dialog has been closed, so caption and rows are complete
  // afterwards.
  ManageVersions();
  EXPECT_EQ(user.caption, u"Differences between Release 1 and current version");
  EXPECT_TRUE(user.rows.contains(u"LEGACY Deleted"));
  EXPECT_TRUE(user.rows.contains(u"ORDERS Changed"));
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(DifferencesViewTest, TheAlterDialogsListDifferencesOpensTheView) {
  // Set once the button click is on its way; when the dialog is answered again, the flag makes it
  // close instead of listing a second time.
  bool listed = false;
  TCompareUser user([&](QWidget* modal) {
    if (auto* alter = qobject_cast<TFormModifyDatabase*>(modal)) {
      if (listed) {
        alter->reject();
        return true;
      }
      EXPECT_TRUE(alter->ListDifferencesButton()->isVisible());
      alter->PrefixEdit()->setText(QStringLiteral("X_"));
      listed = true;
      // The click is queued, so this answer returns first and the view opened by the click can be
      // answered in its turn.
      QTimer::singleShot(0, alter->ListDifferencesButton(), &QPushButton::click);
      return true;
    }
    return RejectUnexpected(modal);
  });
  QString from;
  QString to;
  TKORSettingsList settings;
  // False because the dialog is cancelled: listing the differences alone does not count as a
  // choice to alter the database.
  EXPECT_FALSE(ShowAlterDatabaseDialog(*project, from, to, settings));
  EXPECT_EQ(user.caption, u"Differences between Release 1 and current version");
  // Both versions have diagrams: the prefix names their tables.
  EXPECT_TRUE(user.rows.contains(u"X_LEGACY Deleted")) << user.rows.join(u", ").toStdString();
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

}  // namespace
