/*
 * Checks a project's diagram list: numbering, activation, removal, reading and writing as XML,
 * symbol lookup and syncing with the main diagram, and also the check that finds damage in element
 * text. Some tests build element text by hand and load it straight into a TKORDiagrams. Others
 * build a small model in a project, write it as version text, alter that text and load it into a
 * project. What loading must do is pinned through names, IDs, symbol bodies and the text written
 * back, and through listeners that note events in order.
 */
#include <gtest/gtest.h>

#include "zProjectFixture.h"
#include "zChildElements.h"
#include "zElementCheck.h"
#include "zVersionText.h"
#include "zXml.h"

using namespace TestSupport;

namespace {

// The body must already be markup, such as elements joined with %, because the tests nest whole
// elements in it.
QString DiagramElement(const QString& body) { return XmlBlock(QStringLiteral("DIAGRAM"), body); }

}  // namespace

// The main diagram takes ID 1, so the third numbered diagram has ID 4 while its name ends in 3.
// The name is expected to be Diagram_3 although the one before it was renamed to lower case.
TEST(DiagramsTest, NewDiagramsAreNumberedAndClearReleasesEachOnce) {
  TKORDiagrams diagrams;
  QStringList events;
  // The listeners read the name through the pointer, so a diagram must still be alive when its
  // removal is reported.
  diagrams.SetOnDiagramAdded([&](TKORDiagram* d) { events.append(u"added:" + d->Name()); });
  diagrams.SetOnDiagramRemoved([&](TKORDiagram* d) { events.append(u"removed:" + d->Name()); });
  TKORDiagram* main = diagrams.NewMainDiagram();
  EXPECT_EQ(main->Name(), QStringLiteral("Main Diagram"));
  EXPECT_EQ(diagrams.GetMainDiagram(), main);
  diagrams.NewDiagram()->SetName(QStringLiteral("Diagram_1"));
  diagrams.NewDiagram()->SetName(QStringLiteral("diagram_2"));
  TKORDiagram* third = diagrams.NewDiagram();
  EXPECT_EQ(third->Name(), QStringLiteral("Diagram_3"));
  EXPECT_EQ(third->ID(), 4);
  EXPECT_EQ(diagrams.ActiveDiagram(), third);
  EXPECT_EQ(diagrams.FindByName(QStringLiteral("DIAGRAM_3")), nullptr) << "finding by name is exact";
  EXPECT_FALSE(diagrams.IsNameUnique(QStringLiteral("DIAGRAM_3"), nullptr)) << "uniqueness ignores case";

  // Drops the "added" entries, so that the comparison below sees nothing but what Clear reports:
  // one removal for each diagram, the newest first and the main one last.
  events.clear();
  diagrams.Clear();
  EXPECT_EQ(events, QStringList({"removed:Diagram_3", "removed:diagram_2", "removed:Diagram_1", "removed:Main Diagram"}));
  EXPECT_EQ(diagrams.ActiveDiagram(), nullptr);
  EXPECT_EQ(diagrams.PreviousActiveDiagram(), nullptr);
  EXPECT_EQ(diagrams.NewDiagram()->ID(), 1) << "the ID counter starts again";
}

TEST(DiagramsTest, RemovingTheActiveDiagramActivatesTheMainOneAndLeavesNoDanglingPrevious) {
  TKORDiagrams diagrams;
  TKORDiagram* main = diagrams.NewMainDiagram();
  TKORDiagram* sub = diagrams.NewDiagram();
  QList<TKORDiagram*> activated;
  // Set after both diagrams exist, so their own activation is not noted and the list holds just
  // what the deletion causes.
  diagrams.SetOnActiveDiagramChanged([&](TKORDiagram* d) { activated.append(d); });
  // The deleted diagram is the active one and main was active before it. Main moves up to active,
  // and the previous one must become null: it may point neither to the freed diagram nor to the
  // one now active.
  diagrams.DeleteDiagram(sub);
  EXPECT_EQ(activated, QList<TKORDiagram*>({main}));
  EXPECT_EQ(diagrams.ActiveDiagram(), main);
  EXPECT_EQ(diagrams.PreviousActiveDiagram(), nullptr);
  // With no diagram left to fall back on, the active one is null.
  diagrams.DeleteDiagram(main);
  EXPECT_EQ(diagrams.ActiveDiagram(), nullptr);
}

TEST(DiagramsTest, TheDiagramsBlockRoundTripsWithItsSymbols) {
  TFixtureTarget target;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  // These values are set before the version text is written, so they pass through writing and
  // reading twice: once back into this project and once into the other one.
  model.sub->SetDescription(QStringLiteral("Only <sales> & such"));
  model.sub->SetDisplayLevel(2);
  model.sub->SetVisibleAttributeInfo(4);
  model.sub->SetCaptionStyle(1);
  model.sub->SetShowFKIndicator(false);
  model.sub->SetNotation(1);
  model.sub->SetBackgroundColor(255);
  model.sub->SetWidth(25000);
  model.sub->SetHeight(18000);
  // Elements a later version writes, in the block and in the preferences.
  project.LoadVersionText(WriteVersionXML(nullptr, nullptr, &project.DataDictionary(), &project.Diagrams()).replace(
      QStringLiteral("</CONTROLS>"), QStringLiteral("<NOTECONTROLS>\r\n<NOTEC>\r\n<ID>5</ID>\r\n</NOTEC>\r\n</NOTECONTROLS>\r\n</CONTROLS>\r\n<LAYERS>\r\n<LAYER>x &amp; y</LAYER>\r\n</LAYERS>")).replace(
      QStringLiteral("</DisplayPreferences>"), QStringLiteral("<SHADOWDEPTH>4</SHADOWDEPTH>\r\n</DisplayPreferences>")), false);
  // Loading puts newly read diagrams in place of the old ones, so the pointers from
  // BuildSmallModel must not be used after it and are looked up again.
  model.main = project.Diagrams().GetMainDiagram();
  model.sub = project.Diagrams().FindByName(QStringLiteral("Sales"));
  ASSERT_NE(model.sub, nullptr);
  model.sub->SetDescription(QStringLiteral("Only <sales> & such"));
  const QString written = project.Diagrams().SaveToXML();
  // Unknown elements return inside the parent they were read from, after its known children:
  // NOTECONTROLS at the end of CONTROLS, LAYERS at the end of DIAGRAMS. Their inner text must keep
  // its single escaping.
  EXPECT_TRUE(written.contains(QStringLiteral("</SUBCATEGORYCONNECTORS>\r\n<NOTECONTROLS>\r\n<NOTEC>\r\n<ID>5</ID>\r\n</NOTEC>\r\n</NOTECONTROLS>\r\n</CONTROLS>\r\n<LAYERS>\r\n<LAYER>x &amp; y</LAYER>\r\n</LAYERS>\r\n</DIAGRAMS>")));
  EXPECT_TRUE(written.contains(QStringLiteral("<DEFGROUPBOXTRANSPARENT>0</DEFGROUPBOXTRANSPARENT>\r\n<SHADOWDEPTH>4</SHADOWDEPTH>\r\n</DisplayPreferences>")));
  // The group of a kind no diagram shows is its two tags around a line break.
  EXPECT_TRUE(written.contains(QStringLiteral("\r\n<SUBCATEGORYCONTROLS>\r\n</SUBCATEGORYCONTROLS>")));
  // Symbols are counted per diagram, not per object: CUSTOMER on both diagrams and ORDERS on the
  // main one make three.
  EXPECT_EQ(written.count(QStringLiteral("<ENTC>")), 3);

  const QString version = WriteVersionXML(nullptr, nullptr, &project.DataDictionary(), &project.Diagrams());
  // A second project starts without any of these diagrams, so what it holds afterwards can have
  // come only through the text.
  TKORProject other;
  other.LoadVersionText(version, false);
  TKORDiagrams& read = other.Diagrams();
  ASSERT_EQ(read.Count(), 2);
  // Equal text proves that nothing was lost, but a value carried along as an unknown element would
  // pass too. The getters below show that the values reached their fields.
  EXPECT_EQ(read.SaveToXML(), written);
  TKORDiagram* sales = read.FindByName(QStringLiteral("Sales"));
  ASSERT_NE(sales, nullptr);
  EXPECT_EQ(sales->Description(), QStringLiteral("Only <sales> & such"));
  EXPECT_EQ(sales->Width(), 25000);
  EXPECT_EQ(sales->Notation(), 1);
  EXPECT_FALSE(sales->ShowFKIndicator());
  // Both diagrams show CUSTOMER, each with its own symbol body.
  const int customer = other.DataDictionary().FindEntity(QStringLiteral("CUSTOMER"))->ID();
  EXPECT_TRUE(sales->HasObject(customer));
  EXPECT_TRUE(read.GetMainDiagram()->HasObject(customer));
  EXPECT_EQ(sales->Symbols().first().body, QStringLiteral("<L>40</L>\r\n<T>50</T>"));
}

TEST(DiagramsTest, DiagramElementsAreReadWithTheirDefaultsAndMadeUnique) {
  // The second element repeats the first one's ID, and its name but for case; the third has an ID
  // that is no number. Settings other than ID and name are left out so that the defaults show.
  const QString text =
      DiagramElement(XmlElement(QStringLiteral("ID"), QStringLiteral("1")) %
                     XmlElement(QStringLiteral("NAME"), QStringLiteral("Main Diagram")) %
                     XmlElement(QStringLiteral("FUTURESETTING"), QStringLiteral("kept & sound"))) %
      DiagramElement(XmlElement(QStringLiteral("ID"), QStringLiteral("1")) %
                     XmlElement(QStringLiteral("NAME"), QStringLiteral("main diagram"))) %
      DiagramElement(XmlElement(QStringLiteral("ID"), QStringLiteral("seven")) %
                     XmlElement(QStringLiteral("NAME"), QStringLiteral("Odd")));
  TKORDiagrams diagrams;
  QStringList renamed;
  // Set before loading, because the rename happens while the elements are read.
  diagrams.SetOnDiagramRenamed([&](TKORDiagram* d) { renamed.append(d->Name()); });
  diagrams.LoadFromXML(text);
  ASSERT_EQ(diagrams.Count(), 3);
  EXPECT_EQ(diagrams.GetMainDiagram(), nullptr) << "no ISMAINDIAGRAM element: no main diagram";
  TKORDiagram* first = diagrams.GetItem(0);
  TKORDiagram* second = diagrams.GetItem(1);
  TKORDiagram* odd = diagrams.GetItem(2);
  EXPECT_EQ(second->Name(), QStringLiteral("main diagram1"));
  EXPECT_EQ(renamed, QStringList({"main diagram1"}));
  EXPECT_EQ(first->ID(), 1);
  // ID 1 is taken by the first diagram, so this one gets 2, and the third, read as 1 as well, gets
  // 3.
  EXPECT_EQ(second->ID(), 2);
  EXPECT_EQ(odd->ID(), 3) << "an ID that is not a number reads as 1, which is taken";
  EXPECT_EQ(first->BackgroundColor(), 8421440);
  EXPECT_TRUE(first->ShowPKIndicator());
  EXPECT_EQ(first->Width(), TKORDiagram::kDefaultWidth);
  EXPECT_TRUE(diagrams.SaveToXML().contains(QStringLiteral("\r\n<FUTURESETTING>kept &amp; sound</FUTURESETTING>")))
      << "elements this version does not know are written back";
  EXPECT_EQ(diagrams.ActiveDiagram(), odd);
}

// A diagram without a canvas finds its symbols by object, whether it holds a
// few or many, as symbols come and go across the number it looks through in
// turn.
TEST(DiagramsTest, SymbolsAreFoundByObjectAsTheyComeAndGo) {
  TKORDiagram diagram;
  QList<int> shown;
  for (int id = 1; id <= 40; ++id) {
    // Objects get the IDs 3, 6 and so on to 120, so the numbers between them must not be found.
    // The body holds the ID divided by 3, which lets a lookup prove that it returned the right
    // symbol: object 120 has the body "40".
    ASSERT_TRUE(diagram.AddSymbol({QStringLiteral("ENTC"), id * 3, QString::number(id)}, nullptr));
    shown.append(id * 3);
  }
  EXPECT_FALSE(diagram.AddSymbol({QStringLiteral("ENTC"), 30, QString()}, nullptr)) << "one symbol an object";
  // Down to a few and up again, checking every object each time.
  const QList<int> removals = {3, 120, 60, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 48, 51, 54, 57,
                               63, 66, 69, 72};
  // The first three removals take the first symbol, the last and one from the middle. After all 24
  // of them 16 symbols are left: object 6 and the objects 75 to 117.
  for (int id : removals) {
    ASSERT_EQ(diagram.RemoveSymbolsOf(id), 1);
    shown.removeOne(id);
    EXPECT_EQ(diagram.RemoveSymbolsOf(id), 0);
    // Runs one past the highest ID ever added, so a miss beyond the end is tried as well.
    for (int object = 1; object <= 121; ++object) {
      ASSERT_EQ(diagram.HasObject(object), shown.contains(object)) << object;
      if (shown.contains(object)) {
        ASSERT_EQ(diagram.FindSymbol(object)->body, QString::number(object / 3));
      }
    }
  }
  // Adds the objects 300 to 387, clear of those still shown. They are not put into the shown list,
  // hence the 30 added to its size in the last check: 16 + 30 = 46.
  for (int id = 100; id < 130; ++id) ASSERT_TRUE(diagram.AddSymbol({QStringLiteral("ENTC"), id * 3, QString()}, nullptr));
  EXPECT_TRUE(diagram.HasObject(387));
  EXPECT_FALSE(diagram.HasObject(390));
  EXPECT_TRUE(diagram.HasObject(75));
  EXPECT_EQ(diagram.Symbols().size(), shown.size() + 30);
}

// Names are numbered against every name taken before them, case aside, and
// taken IDs move past the highest; the last diagram read is active, the one
// before it the previous.
TEST(DiagramsTest, RepeatedNamesAndIDsAreNumberedInReadingOrder) {
  QString text;
  const QStringList names = {"D", "d", "D", "D1", "D", "Other"};
  const QList<int> ids = {1, 1, 5, 2, 5, 9};
  for (qsizetype i = 0; i < names.size(); ++i)
    text += DiagramElement(XmlElement(QStringLiteral("ID"), QString::number(ids[i])) %
                           XmlElement(QStringLiteral("NAME"), names[i]));
  TKORDiagrams diagrams;
  diagrams.LoadFromXML(text);
  QStringList readNames;
  QList<int> readIDs;
  for (int i = 0; i < diagrams.Count(); ++i) {
    readNames.append(diagrams.GetItem(i)->Name());
    readIDs.append(diagrams.GetItem(i)->ID());
  }
  // The second "D" gets no "D1", as "d1" is the same name but for case, and becomes "D2". The name
  // "D1" from the text clashes with "d1" too and gets its own suffix, "D11". The last "D" finds 1
  // and 2 taken and becomes "D3".
  EXPECT_EQ(readNames, QStringList({"D", "d1", "D2", "D11", "D3", "Other"}));
  // The second 1 becomes 2, so the 2 that the text gives later is taken by then. It moves past the
  // highest so far, 5, to 6; the repeated 5 then becomes 7. The 9 is free and stays.
  EXPECT_EQ(readIDs, QList<int>({1, 2, 5, 6, 7, 9}));
  EXPECT_EQ(diagrams.ActiveDiagram(), diagrams.GetItem(5));
  EXPECT_EQ(diagrams.PreviousActiveDiagram(), diagrams.GetItem(4));
}

// The model the symbols show is read after the diagrams are found whole and
// before they are put in place: a damaged block never reaches it, and what it
// throws leaves the list as it was.
TEST(DiagramsTest, TheModelIsReadBetweenTheCheckAndThePlacing) {
  const QString good = DiagramElement(XmlElement(QStringLiteral("ID"), QStringLiteral("1")) %
                                      XmlElement(QStringLiteral("NAME"), QStringLiteral("Read")));
  // The diagram element is whole here; the damage is a symbol whose ID is no number. The symbols
  // must therefore be checked before the model is read, too.
  const QString damaged = good % XmlBlock(QStringLiteral("CONTROLS"),
                                          XmlBlock(QStringLiteral("ENTC"), XmlElement(QStringLiteral("ID"), QStringLiteral("x"))));
  TKORDiagrams diagrams;
  diagrams.NewDiagram()->SetName(QStringLiteral("Kept"));
  int modelReads = 0;
  EXPECT_THROW(diagrams.LoadFromXML(damaged, [&] { ++modelReads; }), EKORFormatError);
  EXPECT_EQ(modelReads, 0);
  // This text passes the check, so the callback runs, and its exception must leave LoadFromXML
  // unchanged with the old diagram still in the list.
  EXPECT_THROW(diagrams.LoadFromXML(good, [&] {
    EXPECT_NE(diagrams.FindByName(QStringLiteral("Kept")), nullptr) << "nothing placed before the model is read";
    throw EKORFormatError(QStringLiteral("the model is damaged"));
  }), EKORFormatError);
  ASSERT_EQ(diagrams.Count(), 1);
  EXPECT_EQ(diagrams.GetItem(0)->Name(), QStringLiteral("Kept"));
  // The same list loads normally after two failed attempts, and the diagram read replaces "Kept"
  // instead of joining it.
  diagrams.LoadFromXML(good, [&] { ++modelReads; });
  EXPECT_EQ(modelReads, 1);
  ASSERT_EQ(diagrams.Count(), 1);
  EXPECT_EQ(diagrams.GetItem(0)->Name(), QStringLiteral("Read"));
}

TEST(DiagramsTest, SymbolsOfUnknownObjectsOrDiagramsAreSkipped) {
  TFixtureTarget target;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  const QString diagramID = XmlElement(QStringLiteral("DIAGRAMID"), QString::number(model.main->ID()));
  auto symbol = [](const QString& body) { return XmlBlock(QStringLiteral("ENTC"), body); };
  QString version = WriteVersionXML(nullptr, nullptr, &project.DataDictionary(), &project.Diagrams());
  // Adds three symbols at the end of the entity group: one for an object that is not in the model,
  // one for a diagram that does not exist, and a second one for ORDERS on the main diagram.
  // Loading must pass over them without an error.
  version.replace(QStringLiteral("</ENTITYCONTROLS>"),
                  symbol(XmlElement(QStringLiteral("ID"), QStringLiteral("999")) % diagramID) %
                      symbol(XmlElement(QStringLiteral("ID"), QString::number(model.orders->ID())) %
                             XmlElement(QStringLiteral("DIAGRAMID"), QStringLiteral("77"))) %
                      symbol(XmlElement(QStringLiteral("ID"), QString::number(model.orders->ID())) % diagramID %
                             XmlElement(QStringLiteral("L"), QStringLiteral("1"))) %
                      QStringLiteral("\r\n</ENTITYCONTROLS>"));
  TKORProject other;
  other.LoadVersionText(version, false);
  EXPECT_EQ(other.Diagrams().GetMainDiagram()->Symbols().size(), 4) << "no symbol added";
  EXPECT_EQ(other.Diagrams().GetMainDiagram()->Symbols().first().body, QStringLiteral("<L>10</L>\r\n<T>20</T>"));
}

// A sub-diagram drops a connector whose ends it does not both show; the main
// diagram keeps what it holds, and gets what a sub-diagram shows.
TEST(DiagramsTest, SyncDiagramsDropsConnectorsWithAnEndNotShownFromSubDiagrams) {
  TFixtureTarget target;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  model.sub->AddSymbol({QStringLiteral("RELC"), model.placed->ID(), QString()});
  // Now neither diagram shows ORDERS, so the connector lacks the same end on both, and the
  // different outcome comes from the kind of diagram alone.
  model.main->RemoveSymbolsOf(model.orders->ID());
  project.Diagrams().SyncDiagrams();
  EXPECT_TRUE(model.main->HasObject(model.placed->ID())) << "the main diagram keeps its connector";
  EXPECT_FALSE(model.sub->HasObject(model.placed->ID())) << "the diagram never showed ORDERS";
  EXPECT_TRUE(model.main->HasObject(model.customer->ID()));

  model.main->RemoveSymbolsOf(model.customer->ID());
  project.Diagrams().SyncDiagrams();
  EXPECT_TRUE(model.main->HasObject(model.customer->ID())) << "shown on Sales, so on the main diagram too";
}

TEST(ElementTextTest, DamageIsFoundAndNamed) {
  struct Case {
    const char* name;
    QString text;
    const char* message;  // empty: the text is whole
  };
  const Case cases[] = {
      {"whole", QStringLiteral("<?xml version=\"1.0\"?><A>\r\n<B>x &lt; y</B><C></C>\r\n</A>"), ""},
      {"text with a greater-than sign and a comment holding a tag", QStringLiteral("<A>a > b<!-- <B> --></A>"), ""},
      {"not closed", QStringLiteral("<A>\r\n<B>x</B>"), "the element \"A\" that starts on line 1 is not closed"},
      {"closed by another", QStringLiteral("<A>\r\n<B>x</A>"), "\"B\" that starts on line 2 is not closed before \"</A>\""},
      {"end without start", QStringLiteral("<A></A></B>"), "the end tag \"</B>\" on line 1 has no start tag"},
      {"end tag like a placeholder", QStringLiteral("<A></A>\r\n</%1>"),
       "the end tag \"</%1>\" on line 2 has no start tag"},
      {"cut in a tag", QStringLiteral("<A>\r\n</"), "the text ends inside a tag on line 2"},
      {"broken tag", QStringLiteral("<A><<B></A>"), "there is a broken tag on line 1"},
  };
  // Tags are found in blocks of characters: the same text at other offsets
  // puts its tags across the blocks' borders.
  for (const Case& c : cases) {
    // The padding is blanks without line breaks, so the line numbers expected in the messages hold
    // at every offset.
    for (int padding : {0, 5, 13, 16, 29}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << padding << " blanks before");
      const QString text = QString(padding, u' ') + c.text;
      if (!*c.message) {
        EXPECT_NO_THROW(CheckElementText(text, QStringLiteral("Text")));
        continue;
      }
      try {
        CheckElementText(text, QStringLiteral("The text"));
        // Records the failure without leaving the loop, so the remaining paddings and cases still
        // run.
        ADD_FAILURE() << "accepted";
      } catch (const EKORFormatError& e) {
        // The second argument of CheckElementText opens the message, so a caller can name the text
        // that is damaged.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The text is damaged: "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
      }
    }
  }
}
