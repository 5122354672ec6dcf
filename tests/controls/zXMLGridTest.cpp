/*
 * Feeds XML text to a grid and checks the rows, filters, nesting, sorting and stored column widths
 * that come out. A grid is described by its columns, row tag and XML text, and takes up changes to
 * them when LoadRows is called, so tests set properties first and load afterwards. Values are
 * escaped when the XML is built and unescaped when a cell or the focused row is read. Rows are
 * addressed by model index in their displayed order.
 */
#include "zXMLGrid.h"

#include "controlstest.h"
#include "zXml.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// An empty status leaves the STATUS element out altogether, which gives the filter test a row
// where it is missing rather than empty.
QString Item(const QString& name, const QString& type, const QString& status = {}) {
  return XmlBlock("TODOITEM", XmlElement("NAME", name) + XmlElement("TYPE", type) +
                                  (status.isEmpty() ? QString() : XmlElement("STATUS", status)));
}

class XMLGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_grid.AddColumn("Name", "NAME", true, 120);
    m_grid.AddColumn("Type", "TYPE", true, 80);
    m_grid.AddColumn("Icon", "", true, 20);
    // The false makes the cells return no text, though the value stays in the row's XML and can
    // still be filtered on.
    m_grid.AddColumn("Status", "STATUS", false, 40);
    m_grid.RowTag = "TODOITEM";
    m_grid.XmlText = Item("orders", "Table", "open") + Item("<b> & c", "View", "done") + Item("Alpha", "Table") +
                     Item("beta", "Domain", "open");
  }

  // Reads the texts in displayed order, so the same helper checks loading and sorting. With a
  // parent it lists that row's children.
  QStringList Column(int column, const QModelIndex& parent = {}) const {
    QStringList texts;
    for (int i = 0; i < m_grid.RowCount(parent); ++i) texts << m_grid.CellText(m_grid.Row(i, parent), column);
    return texts;
  }

  TKORXMLGrid m_grid;
};

TEST_F(XMLGridTest, RowsShowTheirElementsUnescaped) {
  m_grid.LoadRows();
  EXPECT_EQ(Column(0), (QStringList{"orders", "<b> & c", "Alpha", "beta"}));
  EXPECT_EQ(Column(2), (QStringList{"", "", "", ""})) << "no XML name";
  EXPECT_EQ(Column(3), (QStringList{"", "", "", ""})) << "painted by the owner";
  EXPECT_TRUE(m_grid.RowXml(m_grid.Row(1)).contains("&lt;b&gt;")) << "the row keeps its text as read";

  // Without a focused row the value is an empty string, not an error.
  EXPECT_EQ(m_grid.GetFocusedValue("NAME"), "");
  m_grid.FocusRow(m_grid.Row(1));
  EXPECT_EQ(m_grid.GetFocusedValue("NAME"), "<b> & c");

  // SetNodeXml writes the row it is given, whatever has the focus.
  m_grid.SetNodeXml(m_grid.Row(3), Item("gamma", "Sequence"));
  EXPECT_EQ(Column(0), (QStringList{"orders", "<b> & c", "Alpha", "gamma"}));

  // Appends to the four loaded rows and returns the index of the last new one, hence "epsilon" and
  // a count of 6.
  const QModelIndex last = m_grid.AddRows(Item("delta", "Table") + Item("epsilon", "Table"));
  EXPECT_EQ(m_grid.CellText(last, 0), "epsilon");
  EXPECT_EQ(m_grid.RowCount(), 6);

  m_grid.RowTag.clear();
  m_grid.XmlText.clear();
  m_grid.LoadRows();
  EXPECT_EQ(m_grid.RowCount(), 6) << "no row tag leaves the rows alone";
}

TEST_F(XMLGridTest, FilterAndEmptyRows) {
  // The filter ignores case: "TABLE" finds the rows whose type is "Table".
  m_grid.Filter = QStringList{"TYPE=TABLE"};
  m_grid.LoadRows();
  EXPECT_EQ(Column(0), (QStringList{"orders", "Alpha"}));

  m_grid.Filter = QStringList{"STATUS="};
  m_grid.LoadRows();
  EXPECT_EQ(Column(0), QStringList{"Alpha"}) << "a missing element matches only the empty value";

  m_grid.Filter.clear();
  // The row named "two" lies behind the empty element and is therefore not read.
  m_grid.XmlText = Item("one", "Table") + "<TODOITEM></TODOITEM>" + Item("two", "Table");
  m_grid.LoadRows();
  EXPECT_EQ(Column(0), QStringList{"one"}) << "an empty row element ends the list";
}

TEST_F(XMLGridTest, NestedRowsKeepTheirOrderWhenTheTopLevelIsSorted) {
  int loads = 0;
  m_grid.OnBeforeLoad = [&loads](TKORXMLGrid* grid) {
    ++loads;
    // The callback runs after the old rows are gone. Loading twice proves it, as the second load
    // starts with rows in the grid.
    EXPECT_EQ(grid->RowCount(), 0);
  };
  // Every row whose type is not "Table" goes under the first row.
  m_grid.XmlText += Item("aardvark", "Index");
  m_grid.OnGetParentNode = [](TKORXMLGrid* grid, const QString& rowXml) {
    qsizetype position = 0;
    const bool table = XmlReadValue("TYPE", position, rowXml) == "Table";
    // An invalid index means top level. Row 0 can serve as parent because "orders", the first row
    // read, is itself a "Table" row and so exists before the others ask for it.
    return table ? QModelIndex() : grid->Row(0);
  };
  m_grid.LoadRows();
  m_grid.LoadRows();
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(Column(0), (QStringList{"orders", "Alpha"}));
  EXPECT_EQ(Column(0, m_grid.Row(0)), (QStringList{"<b> & c", "beta", "aardvark"}));

  m_grid.SortByColumn(0, Qt::AscendingOrder);
  EXPECT_EQ(Column(0), (QStringList{"Alpha", "orders"}));
  // Sorting has moved "orders" to position 1, and its children go with it. They keep their order
  // of loading, in which "aardvark" comes last.
  EXPECT_EQ(Column(0, m_grid.Row(1)), (QStringList{"<b> & c", "beta", "aardvark"}));
  m_grid.SortByColumn(0, Qt::DescendingOrder);
  EXPECT_EQ(Column(0), (QStringList{"orders", "Alpha"}));

  m_grid.SortByColumn(2, Qt::AscendingOrder);
  EXPECT_EQ(Column(0), (QStringList{"orders", "Alpha"})) << "a column without XML name never reorders";
}

TEST_F(XMLGridTest, HeaderClicksWithAnyButtonSortAndWidthsAreKeptUnderXmlNames) {
  m_grid.Sortable = true;
  m_grid.resize(400, 200);
  ControlsTest::ShowActive(&m_grid);
  m_grid.LoadRows();
  QHeaderView* header = m_grid.View()->header();
  // Ten pixels into the section keeps the click away from its border, where dragging would resize
  // the column.
  const QPoint nameHeader(header->sectionViewportPosition(0) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::RightButton, {}, nameHeader);
  EXPECT_EQ(Column(0), (QStringList{"<b> & c", "Alpha", "beta", "orders"}));
  QTest::mouseClick(header->viewport(), Qt::RightButton, {}, nameHeader);
  EXPECT_EQ(Column(0), (QStringList{"orders", "beta", "Alpha", "<b> & c"}));
  // The left button continues the sequence the right button began, so both share one sort state.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
  EXPECT_EQ(m_grid.SortOrder(), Qt::AscendingOrder) << "ascending, descending, ascending";

  QTemporaryDir folder;
  // Declared after the folder and so destroyed first: the settings are written out while the
  // folder still exists.
  QSettings settings(folder.filePath("grids.ini"), QSettings::IniFormat);
  header->resizeSection(1, 133);
  m_grid.SaveColumnWidths(settings, "Grids/todo");
  EXPECT_EQ(settings.value("Grids/todo/TYPE_width").toInt(), 133);
  TKORXMLGrid other;
  // Same XML name but another title, position and width. The stored 133 is found by "TYPE" and
  // replaces the 50.
  other.AddColumn("Kind", "TYPE", true, 50);
  other.LoadColumnWidths(settings, "Grids/todo");
  EXPECT_EQ(other.View()->header()->sectionSize(0), 133);
}

// The lists the dialogs build as text give back every value as it was written.
TEST(XMLGridRoundTrip, ValuesComeBackAsWritten) {
  const QString values[] = {"a < b && c > d", "\"quoted\" and 'single'", "Gr\u00FC\u00DFe \u20AC", "line one\nline two",
                            "&amp; stays &amp;", "  padded  "};
  for (const char* tag : {"TODOITEM", "DIFFITEM", "DATATYPEDEF", "PACKAGE"}) {
    TKORXMLGrid grid;
    grid.AddColumn("Value", "VALUE", true, 100);
    grid.RowTag = tag;
    for (const QString& value : values) grid.XmlText += XmlBlock(tag, XmlElement("VALUE", value) + XmlElement("ID", "1"));
    grid.LoadRows();
    // Stops here if the counts differ, since the loop below uses the row number as index into
    // values.
    ASSERT_EQ(grid.RowCount(), static_cast<int>(std::size(values))) << tag;
    for (int i = 0; i < grid.RowCount(); ++i) {
      grid.FocusRow(grid.Row(i));
      EXPECT_EQ(grid.GetFocusedValue("VALUE"), values[i]) << tag;
      EXPECT_EQ(grid.CellText(grid.Row(i), 0), values[i]) << tag;
      // The new XML comes without the row tag around it. The focused row reads it immediately,
      // with no reload.
      grid.SetNodeXml(grid.Row(i), XmlElement("VALUE", values[i] + "!"));
      EXPECT_EQ(grid.GetFocusedValue("VALUE"), values[i] + "!") << tag;
    }
  }
}

}  // namespace
