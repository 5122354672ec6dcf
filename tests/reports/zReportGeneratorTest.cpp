#include "reportfixture.h"
#include "zExceptions.h"
#include "zReportGenerator.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace ReportTest;

namespace {

const QDate kToday(2024, 8, 1);

// A fixed map of two areas: where the pages put it, and what the markers become.
const QString kImageMap =
    QStringLiteral("<map name=\"QUINTOR_MAP\"><area shape=\"rect\" coords=\"1,2,3,4\" href=\"<entfile>#CUSTOMER\">"
                   "<area shape=\"rect\" coords=\"5,6,7,8\" href=\"<relfile>#CUSTOMER_ORDERS\"></map>");

class ReportGeneratorTest : public TShopReportTest {
protected:
  // With a fixed diagram image and, for the pages, its map.
  TKORReportSettings Settings(TKORReportKind kind, const QString& name, TKORReportOptions options) const {
    TKORReportSettings settings = ShopSettings(kind, name, options);
    settings.imageFile = QStringLiteral("shop_Main_Diagram.GIF");
    settings.imageWidth = 640;
    settings.imageHeight = 480;
    settings.imageMap = kind == TKORReportKind::Html ? kImageMap : QString();
    return settings;
  }
  // Runs the generator on a copy of the shop with the settings file given
  // (a shipped one by its name, or a path).
  void Generate(const TKORReportSettings& settings, const QString& definition) {
    TKORDataDictionary copy;
    copy.CopyFrom(shop->Dictionary());
    const QString file = definition.contains(u'/') ? definition : ReportTemplatesFolder() + definition;
    TKORReportGen generator(copy, file, settings);
    TKORReportGen::TProjectTexts& texts = generator.ProjectTexts();
    texts.name = shop->project->GetProjectName();
    texts.description = shop->project->GetDescription();
    texts.author = shop->project->GetAuthor();
    texts.copyright = shop->project->GetCopyRight();
    texts.targetDbms = copy.DatabaseSettings().dbmsname;
    texts.created = shop->project->GetCreated();
    texts.modified = shop->project->GetModified();
    generator.SetToday(kToday);
    generator.Generate();
  }
  QString Page(const char* name) const { return ReadText(out + QLatin1String(name)); }
  // The lines of the page between the first line that starts with `from` and
  // the next that starts with `to`, both included.
  QStringList Lines(const char* name, const QString& from, const QString& to) const {
    const QStringList lines = Page(name).split(u'\n');
    qsizetype first = 0;
    while (first < lines.size() && !lines[first].startsWith(from)) ++first;
    qsizetype last = first + 1;
    while (last < lines.size() && !lines[last].startsWith(to)) ++last;
    return lines.mid(first, last - first + 1);
  }
  QString SettingsFile(const QByteArray& text) const {
    const QString file = folder.filePath(QStringLiteral("settings.ini"));
    TestSupport::WriteBytes(file, "[settings]\r\n" + text);
    return file;
  }

  // Compares with the expected file of the test data (QUINTOR_UPDATE_GOLDEN=1
  // writes it instead). The date, which the system's locale writes, is
  // compared as a mark.
  void ExpectGolden(QString actual, const QString& name) const {
    actual.replace(QLocale::system().toString(kToday, QLocale::ShortFormat), QStringLiteral("<today>"));
    const QString file = QStringLiteral(QUINTOR_TEST_DATA "/golden/") + name;
    if (qEnvironmentVariableIsSet("QUINTOR_UPDATE_GOLDEN")) {
      QDir().mkpath(QFileInfo(file).absolutePath());
      TestSupport::WriteBytes(file, actual.toUtf8());
    }
    const QStringList expected = ReadText(file).split(u'\n');
    const QStringList lines = actual.split(u'\n');
    for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
      ASSERT_EQ(lines[i], expected[i]) << name.toStdString() << " line " << i + 1;
    EXPECT_EQ(lines.size(), expected.size()) << name.toStdString();
  }
  // Every page of the folder, each after a line naming it.
  QString AllPages() const {
    QString all;
    for (const QString& file : OutputFiles()) all += QStringLiteral("==== ") + file + QStringLiteral(" ====\n") + ReadText(out + file);
    return all;
  }
};

TEST_F(ReportGeneratorTest, EveryPageAndTheOneDocumentInBothWordings) {
  for (const char* wording : {"physical", "logical"}) {
    SCOPED_TRACE(wording);
    const QString settingsFile = QLatin1String(wording) + QStringLiteral(".ini");
    EmptyOutput();
    Generate(Settings(TKORReportKind::Html, QStringLiteral("Shop report"), AllOptions()), settingsFile);
    ExpectGolden(AllPages(), QLatin1String(wording) + QStringLiteral("-pages.html"));
    Generate(Settings(TKORReportKind::Rtf, QStringLiteral("Shop report"), AllOptions()), settingsFile);
    ExpectGolden(Page("shop.doc.html"), QLatin1String(wording) + QStringLiteral("-document.html"));
  }
}

TEST_F(ReportGeneratorTest, TheMenuAndTabsFollowTheOptions) {
  using O = TKORReportOption;
  // Only the details of tables: the menu leads to them, their page has one tab.
  Generate(Settings(TKORReportKind::Html, {}, ReportOptionBit(O::EntityDetails)), QStringLiteral("physical.ini"));
  EXPECT_EQ(OutputFiles(), (QStringList{"entd.html", "index.html"}));
  const QStringList menu = {"<ul id=\"menu\">", "<li><a href=\"index.html\">Project details</a></li>",
                            "<li><a href=\"entd.html\">Tables</a></li>", "</ul>"};
  EXPECT_EQ(Lines("index.html", menu.first(), menu.last()), menu);
  EXPECT_EQ(Lines("entd.html", QStringLiteral("<div class=\"row\">"), QStringLiteral("</div>")),
            (QStringList{"<div class=\"row\">", "<div class=\"activetab\">Table details</div>", "</div>"}));
  // The object browser is asked for separately.
  EXPECT_FALSE(Page("entd.html").contains(u"objectbrowser"));

  // List and details: each page shows the other as a tab.
  EmptyOutput();
  Generate(Settings(TKORReportKind::Html, {}, ReportOptionBit(O::ViewsList) | ReportOptionBit(O::ViewDetails)),
           QStringLiteral("physical.ini"));
  EXPECT_EQ(Lines("viewl.html", QStringLiteral("<div class=\"row\">"), QStringLiteral("</div>")),
            (QStringList{"<div class=\"row\">", "<div class=\"activetab\">List of views</div>",
                         "<div class=\"tab\"><a href=\"viewd.html\">View details</a></div>", "</div>"}));
  EXPECT_EQ(Lines("viewd.html", QStringLiteral("<div class=\"row\">"), QStringLiteral("</div>")),
            (QStringList{"<div class=\"row\">", "<div class=\"tab\"><a href=\"viewl.html\">List of views</a></div>",
                         "<div class=\"activetab\">View details</div>", "</div>"}));
  EXPECT_TRUE(Page("index.html").contains(u"<li><a href=\"viewl.html\">Views</a></li>"));

  // A caption holding a comma is still one tab, and the active one.
  EmptyOutput();
  Generate(Settings(TKORReportKind::Html, {}, ReportOptionBit(O::EntitiesList) | ReportOptionBit(O::EntityDetails)),
           SettingsFile("CAPTION_ENTITIESLIST=Tables, views\r\n"));
  EXPECT_EQ(Lines("entl.html", QStringLiteral("<div class=\"row\">"), QStringLiteral("</div>")),
            (QStringList{"<div class=\"row\">", "<div class=\"activetab\">Tables, views</div>",
                         "<div class=\"tab\"><a href=\"entd.html\">Entity details</a></div>", "</div>"}));
}

TEST_F(ReportGeneratorTest, AnEmptyModelStillHasItsProjectPageAndEmptyLists) {
  shop->Dictionary().Clear();
  using O = TKORReportOption;
  Generate(Settings(TKORReportKind::Html, {}, ReportOptionBit(O::EntitiesList) | ReportOptionBit(O::EntityDetails)),
           QStringLiteral("logical.ini"));
  EXPECT_EQ(OutputFiles(), (QStringList{"entd.html", "entl.html", "index.html"}));
  EXPECT_TRUE(Page("index.html").contains(u"<tr><td width=20% class=\"fieldname\">Project name</td>"
                                          u"<td class=\"fielddata\">Shop</td></tr>"));
  EXPECT_EQ(Lines("entl.html", QStringLiteral("<td class=\"right\" valign=top>"), QStringLiteral("</td>")),
            (QStringList{"<td class=\"right\" valign=top>", "", "</td>"}));
  EXPECT_FALSE(Page("entd.html").contains(u"<table width=\"100%\""));
  // The one document writes nothing into the folder, the pages nothing into the file.
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("shop.doc.html")));
  Generate(Settings(TKORReportKind::Rtf, {}, ReportOptionBit(O::EntitiesList)), QStringLiteral("logical.ini"));
  EXPECT_EQ(OutputFiles(), (QStringList{"entd.html", "entl.html", "index.html", "shop.doc.html"}));
}

TEST_F(ReportGeneratorTest, ThePrimaryKeyConstraintRowIsThereWhenTheTargetNamesPrimaryKeys) {
  // A second fixture target that names no primary key.
  QByteArray definition = TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.def"));
  definition.replace("enablepkconstraintnames=1", "enablepkconstraintnames=0");
  target.WriteProgramFile(QStringLiteral("nopknames.def"), definition);
  target.WriteProgramFile(QStringLiteral("nopknames.typ"),
                          TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.typ")));
  const QString row = QStringLiteral("<tr><td class=\"fieldname\">Primary key constraint name</td>"
                                     "<td class=\"fielddata\">PK_CUSTOMER</td></tr>");
  for (const char* targetID : {"testsql", "nopknames"}) {
    shop->Dictionary().SetTargetDBMS(QLatin1String(targetID));
    for (const char* wording : {"physical.ini", "logical.ini"}) {
      SCOPED_TRACE(std::string(targetID) + " " + wording);
      Generate(Settings(TKORReportKind::Html, {}, ReportOptionBit(TKORReportOption::EntityDetails)),
               QLatin1String(wording));
      EXPECT_EQ(Page("entd.html").contains(row), targetID == std::string("testsql"));
    }
  }
}

TEST_F(ReportGeneratorTest, NoTextOfTheModelReachesThePagesUnescaped) {
  // with control characters that HTML text may not hold: they are left out
  shop->customer->SetDescription(QStringLiteral("<script>alert(1)</script>") + QChar(0) + QStringLiteral("bell") +
                                 QChar(7) + QChar(0x1B) + QStringLiteral("end"));
  Generate(Settings(TKORReportKind::Html, {}, AllOptions()), QStringLiteral("physical.ini"));
  const QString pages = AllPages();
  EXPECT_TRUE(pages.contains(u"&lt;/script&gt;bellend"));
  for (const QChar c : pages) {
    ASSERT_TRUE(c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') << "character " << int(c.unicode());
  }
  EXPECT_FALSE(pages.contains(u"<script>"));
  EXPECT_FALSE(pages.contains(u"A<B"));
  EXPECT_FALSE(pages.contains(u"x<y"));
  EXPECT_FALSE(pages.contains(u"Day & hour"));
  EXPECT_TRUE(pages.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"));
  // Each column's section has its own anchor, whatever other tables' columns are called.
  EXPECT_TRUE(Page("attrd.html").contains(u"<A NAME=\"CUSTOMER.NOTE\"></A>"));
  EXPECT_TRUE(Page("attrd.html").contains(u"<A NAME=\"ORDERS.NOTE\"></A>"));
  EXPECT_TRUE(Page("entd.html").contains(u"<A HREF=\"attrd.html#A%3CB%20%26%20C.x%3Cy\">x&lt;y</A>"));
}

TEST_F(ReportGeneratorTest, AFileNameOfTheSettingsMustBeAPlainName) {
  EXPECT_THROW(Generate(Settings(TKORReportKind::Html, {}, AllOptions()),
                        SettingsFile("FILE_ENTITYDETAILS=../entd.html\r\n")),
               EKORNameError);
  EXPECT_EQ(OutputFiles(), QStringList());
}

}  // namespace
