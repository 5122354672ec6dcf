// The diagrams of a project drawn on canvases: symbols read from and written
// to the project file as drawing objects, and kept in step with the model.

#include "../projects/zProjectFixture.h"
#include "cvConnectors.h"
#include "cvDiagramCanvas.h"
#include "cvEntity.h"
#include "cvSymbols.h"
#include "cvTestPictures.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zOptions.h"
#include "zPrinter.h"
#include "zProjectSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>

namespace {

using namespace TestSupport;

// Every diagram made while a test runs gets a canvas; the other tests of the
// program see diagrams that keep their symbols as text.
class DiagramCanvasBase : public ::testing::Test {
protected:
  void SetUp() override { RegisterDiagramCanvas(); }
  // Runs after the body even when an ASSERT left it early, so the factory, which outlives a single
  // test, is emptied each time.
  void TearDown() override { SetDiagramCanvasFactory({}); }

  // Throws instead of using an ASSERT, since the ASSERT macros return without a value and this
  // method must give a reference. The exception still ends the test as failed, so a diagram that
  // kept its symbols as text cannot pass unnoticed.
  static TCVDiagramCanvas& CanvasOf(TKORDiagram* diagram) {
    auto* canvas = dynamic_cast<TCVDiagramCanvas*>(diagram->Canvas());
    if (canvas == nullptr) throw std::runtime_error("the diagram has no canvas");
    return *canvas;
  }
  // Gives null both when the diagram shows no symbol of the object and when the symbol is not a
  // control; for a connector go through SymbolOf and AsConnector instead.
  static TCVControl* ControlOf(TKORDiagram* diagram, const TKORNamedObject* object) {
    TCVObject* symbol = CanvasOf(diagram).SymbolOf(object);
    return symbol != nullptr ? symbol->AsControl() : nullptr;
  }
  // Opened without the text flag, so line ends arrive as they are in the file and two saves can be
  // compared byte for byte. A file that does not open gives empty bytes, in which the searches
  // find nothing.
  static QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // ASSERT needs a void function and leaves only this helper; the calling test runs on. The file
  // is closed when the function returns, so a project can open it straight after.
  static void WriteAll(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  // The directory and the files saved in it are removed with the fixture, so tests can use the
  // same file names without meeting.
  QTemporaryDir m_dir;
};

// On the fixture target, at a fixed time.
class DiagramCanvasTest : public DiagramCanvasBase {
protected:
  // Two entities side by side on the diagram and a relationship between them.
  struct TLinkedPair {
    TKORNamedObject* parent;
    TKORNamedObject* child;
    TKORNamedObject* relationship;
  };
  // The entities come first because the relationship is made from their IDs, passed as the last
  // two arguments; for the entities those are 0. The relationship is given the position 0, 0,
  // since its course follows from its ends.
  static TLinkedPair AddLinkedPair(TKORProject& project, TKORDiagram* diagram) {
    TLinkedPair pair{};
    pair.parent = project.AddObjectToDiagram(KORObjectType::Entity, diagram, 120, 240, 0, 0);
    pair.child = project.AddObjectToDiagram(KORObjectType::Entity, diagram, 420, 240, 0, 0);
    pair.relationship = project.AddObjectToDiagram(KORObjectType::Relationship, diagram, 0, 0, pair.parent->ID(),
                                                   pair.child->ID());
    return pair;
  }

  TFixtureTarget m_target;
  TFixedClock m_clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
};

// On the targets the program ships.
using SampleDiagramsTest = DiagramCanvasBase;

TEST_F(DiagramCanvasTest, SymbolsAreDrawingObjectsThatSaveAndReadBackUnchanged) {
  QString first = m_dir.filePath(QStringLiteral("first.qtr"));
  {
    // The project lives in this block only, so nothing of the model in memory is shared with the
    // projects that read the file later.
    TKORProject project;
    TSmallModel model = BuildSmallModel(project);
    TCVPanel& main = CanvasOf(model.main).Panel();
    ASSERT_EQ(main.Controls().size(), 3);
    ASSERT_EQ(main.Connectors().size(), 1);
    EXPECT_EQ(main.Connectors().first()->FromControl(), ControlOf(model.main, model.customer));
    EXPECT_EQ(main.Connectors().first()->ToControl(), ControlOf(model.main, model.orders));
    EXPECT_FALSE(main.Connectors().first()->Points().isEmpty()) << "a new connector routes itself";
    EXPECT_NE(dynamic_cast<TCVEntityControl*>(ControlOf(model.main, model.customer)), nullptr);
    EXPECT_EQ(ControlOf(model.sub, model.customer)->Left(), 40);
    EXPECT_EQ(ControlOf(model.sub, model.customer)->Top(), 50);
    project.SetFileName(first);
    project.SaveProject();
  }

  // A later version's element inside a symbol and a symbol group of its own
  // are kept and written back.
  QByteArray bytes = ReadAll(first);
  // The first edit goes just before the closing tag of the first entity symbol, the second adds a
  // whole group at the end of every CONTROLS section.
  const qsizetype entity = bytes.indexOf("<ENTC>");
  ASSERT_GE(entity, 0);
  bytes.insert(bytes.indexOf("</ENTC>", entity), "<GLOW>3</GLOW>\r\n");
  bytes.replace("</CONTROLS>", "<HOLOGRAMS>\r\n<HOLO><ID>1</ID></HOLO>\r\n</HOLOGRAMS>\r\n</CONTROLS>");
  const QString edited = m_dir.filePath(QStringLiteral("edited.qtr"));
  WriteAll(edited, bytes);

  const QString second = m_dir.filePath(QStringLiteral("second.qtr"));
  QByteArray saved;
  // The first pass reads the edited file and writes the second; the next pass reads the second and
  // writes it over itself. Only the first pass fills saved, so the comparison after the loop sets
  // the second save against the first. The two added elements are looked for in the first save,
  // where they would already be missing if reading had dropped them.
  for (const QString& from : {edited, second}) {
    TKORProject project;
    project.OpenProject(from);
    TKORDiagram* main = project.Diagrams().GetMainDiagram();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CanvasOf(main).Panel().Controls().size(), 3);
    EXPECT_EQ(CanvasOf(main).Panel().Connectors().size(), 1);
    project.SetFileName(second);
    project.SaveProject();
    if (saved.isEmpty()) saved = ReadAll(second);
  }
  EXPECT_TRUE(saved.contains("<GLOW>3</GLOW>"));
  EXPECT_TRUE(saved.contains("<HOLO><ID>1</ID></HOLO>"));
  EXPECT_EQ(ReadAll(second), saved) << "a project read and saved again is written byte for byte as it was";
}

TEST_F(DiagramCanvasTest, ANewConnectionIsShownOnEveryDiagramThatShowsBothEnds) {
  TKORProject project;
  project.DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  TKORDiagram* main = project.Diagrams().NewMainDiagram();
  TKORDiagram* both = project.Diagrams().NewDiagram();
  TKORDiagram* parentOnly = project.Diagrams().NewDiagram();
  // Placing an entity on a sub-diagram also puts it on the main one. So main and both show the two
  // entities before the relationship is made, while parentOnly gets the parent alone, through
  // CreateObjectControl.
  TKORNamedObject* parent = project.AddObjectToDiagram(KORObjectType::Entity, both, 120, 240, 0, 0);
  TKORNamedObject* child = project.AddObjectToDiagram(KORObjectType::Entity, both, 420, 240, 0, 0);
  project.Diagrams().CreateObjectControl(parent, parentOnly, QStringLiteral("<L>5</L>\r\n<T>5</T>"));

  // Asked for on the main diagram only; the symbol on the other one, where both ends stand, has to
  // come from the project itself. Its ends must be that diagram's own controls, not those of the
  // main diagram.
  TKORNamedObject* relationship =
      project.AddObjectToDiagram(KORObjectType::Relationship, main, 0, 0, parent->ID(), child->ID());
  ASSERT_NE(CanvasOf(main).SymbolOf(relationship), nullptr);
  ASSERT_NE(CanvasOf(both).SymbolOf(relationship), nullptr);
  EXPECT_EQ(CanvasOf(both).SymbolOf(relationship)->AsConnector()->FromControl(), ControlOf(both, parent));
  EXPECT_EQ(CanvasOf(parentOnly).SymbolOf(relationship), nullptr);

  // Placing the child later and syncing draws the connection there as well.
  project.Diagrams().CreateObjectControl(child, parentOnly, QStringLiteral("<L>300</L>\r\n<T>5</T>"));
  // Syncing looks again for connections whose two ends a diagram shows. With it the relationship
  // has three symbols: on main, both and parentOnly.
  project.Diagrams().SyncDiagrams();
  EXPECT_NE(CanvasOf(parentOnly).SymbolOf(relationship), nullptr);
  EXPECT_EQ(relationship->Controls().size(), 3);
}

TEST_F(DiagramCanvasTest, ModelChangesReachTheSymbolsOnEveryDiagram) {
  TKORProject project;
  project.DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  TKORDiagram* main = project.Diagrams().NewMainDiagram();
  TKORDiagram* sub = project.Diagrams().NewDiagram();
  const auto [parent, child, relationship] = AddLinkedPair(project, sub);
  TKORNamedObject* note = project.AddObjectToDiagram(KORObjectType::TextArea, sub, 10, 10, 0, 0);

  // Adding: mirrored onto the main diagram where it stands, but for the note.
  ASSERT_NE(ControlOf(main, parent), nullptr);
  EXPECT_EQ(ControlOf(main, parent)->Left(), 120);
  EXPECT_EQ(ControlOf(main, parent)->Top(), 240);
  ASSERT_NE(CanvasOf(main).SymbolOf(relationship), nullptr);
  EXPECT_EQ(CanvasOf(main).SymbolOf(relationship)->AsConnector()->ToControl(), ControlOf(main, child));
  EXPECT_NE(CanvasOf(sub).SymbolOf(note), nullptr);
  EXPECT_EQ(CanvasOf(main).SymbolOf(note), nullptr);

  // Renaming and changing: both symbols re-measure.
  auto* entitySymbol = dynamic_cast<TCVEntityControl*>(ControlOf(sub, parent));
  ASSERT_NE(entitySymbol, nullptr);
  // Taken before the rename, since the symbol re-measures in place and the same pointer gives the
  // new width afterwards.
  const int captionWidth = entitySymbol->CaptionWidth();
  parent->SetName(QStringLiteral("A_NAME_FAR_LONGER_THAN_ANY_DEFAULT_NAME"));
  EXPECT_GT(entitySymbol->CaptionWidth(), captionWidth);
  EXPECT_EQ(dynamic_cast<TCVEntityControl*>(ControlOf(main, parent))->CaptionWidth(), entitySymbol->CaptionWidth());
  auto* entity = dynamic_cast<TKOREntity*>(parent);
  TKORAttribute* attribute = entity->AddChild<TKORAttribute>();
  attribute->SetName(QStringLiteral("CODE"));
  // Called after the attribute has its name, so that the symbols can take the finished name into
  // their lines. The check looks at the main diagram's symbol, which was mirrored rather than
  // placed.
  entity->Changed();
  EXPECT_TRUE(dynamic_cast<TCVEntityControl*>(ControlOf(main, parent))->Lines().join(u'|').contains(u"CODE"));

  // Deleting only a symbol leaves the object and its other symbols.
  EXPECT_EQ(sub->RemoveSymbolsOf(note->ID()), 1);
  EXPECT_NE(project.DataDictionary().FindByID(note->ID()), nullptr);

  // Deleting the object takes its symbols, the connectors at them and the
  // selection of them; nothing is left pointing at what is gone (the
  // sanitizer build checks).
  TCVPanel& mainPanel = CanvasOf(main).Panel();
  mainPanel.SelectControl(ControlOf(main, parent));
  ASSERT_EQ(mainPanel.Selection().Count(), 1);
  // Copied out because parent must not be used after DeleteObject, while the checks below still
  // need its number.
  const int parentID = parent->ID();
  project.DataDictionary().DeleteObject(parent);
  for (TKORDiagram* diagram : {main, sub}) {
    EXPECT_FALSE(diagram->HasObject(parentID));
    EXPECT_TRUE(CanvasOf(diagram).Panel().Connectors().isEmpty());
    EXPECT_TRUE(diagram->HasObject(child->ID()));
  }
  EXPECT_EQ(mainPanel.Selection().Count(), 0);
  // Selecting everything counts what the panel still holds: the child's symbol is the only control
  // left on the main diagram. A control left behind for the parent would raise the count.
  mainPanel.SelectAll();
  EXPECT_EQ(mainPanel.Selection().Count(), 1);
}

// The main diagram's symbol leads an object's symbol list, also when a
// sub-diagram comes first in the list of diagrams (and so in the file).
TEST_F(DiagramCanvasTest, TheMainDiagramSymbolComesFirstInTheObjectsSymbols) {
  const QString file = m_dir.filePath(QStringLiteral("mirror.qtr"));
  // Holds only for an object with exactly two symbols, one for each diagram, whose first belongs
  // to the main diagram's panel. An empty list or a failed cast gives false rather than a crash.
  auto mainFirst = [](const TKORNamedObject* object, TKORDiagram* main) {
    const TKORControlList& controls = object->Controls();
    const auto* first = controls.isEmpty() ? nullptr : dynamic_cast<const TCVObject*>(controls.first());
    return controls.size() == 2 && first != nullptr && first->Diagram() == &CanvasOf(main).Panel();
  };
  QStringList names;
  {
    TKORProject project;
    project.DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    // The sub-diagram is made first so that it precedes the main one in the list. The entities are
    // placed on it as well and only mirrored to the main diagram, so keeping the symbols in order
    // of creation would put the wrong one in front.
    TKORDiagram* sub = project.Diagrams().NewDiagram();
    TKORDiagram* main = project.Diagrams().NewMainDiagram();
    const TLinkedPair pair = AddLinkedPair(project, sub);
    for (const TKORNamedObject* object : {pair.parent, pair.child, pair.relationship})
      EXPECT_TRUE(mainFirst(object, main));
    // The names are copied out because the objects die with this project, and the project read
    // from the file has objects of its own.
    names = {pair.parent->GetName(), pair.relationship->GetName()};
    project.SetFileName(file);
    project.SaveProject();
  }
  TKORProject project;
  project.OpenProject(file);
  TKORDiagram* main = project.Diagrams().GetMainDiagram();
  ASSERT_NE(main, nullptr);
  // Makes sure the file kept the order of the diagrams; with the main diagram first, the checks
  // below would prove nothing.
  ASSERT_EQ(project.Diagrams().GetItem(0)->IsMainDiagram(), false);
  for (const TKORNamedObject* object : {static_cast<const TKORNamedObject*>(
                                            project.DataDictionary().FindEntity(names[0])),
                                        static_cast<const TKORNamedObject*>(
                                            project.DataDictionary().FindRelationship(names[1]))}) {
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(mainFirst(object, main)) << object->GetName().toStdString();
  }
}

TEST_F(DiagramCanvasTest, NewDiagramsTakeTheProgramsPrinterPage) {
  // The fixed page can be expected only on a machine without a default printer; with one, the
  // numbers may depend on that printer.
  if (QPrinterInfo::defaultPrinter().isNull()) {
    EXPECT_EQ(ProgramPrinterPage(), (TPrinterPage{2400, 3357, false}));
  }
  const TPrinterPage saved = ProgramPrinterPage();
  TKORProject project;
  TCVPanel& upright = CanvasOf(project.Diagrams().NewMainDiagram()).Panel();
  EXPECT_EQ(upright.PageWidth(), saved.width);
  EXPECT_EQ(upright.PageHeight(), saved.height);
  EXPECT_EQ(upright.PageLandscape(), saved.landscape);

  SetProgramPrinterPage(TPrinterPage{3357, 2400, true});
  TCVPanel& onItsSide = CanvasOf(project.Diagrams().NewDiagram()).Panel();
  // Put back before the checks, as the page belongs to the whole program and later tests would see
  // it. The diagram has already taken its own page, so the checks on it still hold.
  SetProgramPrinterPage(saved);
  EXPECT_TRUE(onItsSide.PageLandscape());
  // Both steps are three eighths of the page: 3357 * 3 / 8 is 1258.9, rounded to 1259, and 2400 *
  // 3 / 8 is 900.
  EXPECT_EQ(onItsSide.PageDividerSteps(), QSize(1259, 900));
  EXPECT_EQ(upright.PageLandscape(), saved.landscape) << "a diagram keeps the page it was made with";
}

TEST_F(DiagramCanvasTest, ReplacingTheModelRelinksTheSymbolsToTheNewObjects) {
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  const QString file = m_dir.filePath(QStringLiteral("model.qtr"));
  project.SetFileName(file);
  project.SaveProject();
  // Archived while ORDERS is still there. The deletion then takes the entity out of the model and
  // its symbols off the diagrams, so the restored model holds an object that the diagrams no
  // longer show.
  const QString number = project.ArchiveDictionaryVersion(project.DataDictionary());
  project.DataDictionary().DeleteObject(model.orders);

  // The current diagrams with the archived model: ORDERS comes back, without
  // a symbol; CUSTOMER's symbols link to the restored CUSTOMER.
  project.RestoreVersion(number);
  TKORDiagram* main = project.Diagrams().GetMainDiagram();
  TKORNamedObject* customer = project.DataDictionary().FindEntity(QStringLiteral("CUSTOMER"));
  ASSERT_NE(customer, nullptr);
  ASSERT_NE(ControlOf(main, customer), nullptr);
  EXPECT_EQ(ControlOf(main, customer)->ModelObject(), customer);
  EXPECT_EQ(CanvasOf(main).Panel().Controls().size(), 2) << "CUSTOMER and the stamp";

  // The file holds model and diagrams as they were saved before the deletion, so both entities,
  // the stamp and the connector are back. The main diagram is fetched again, since opening
  // replaces the diagrams.
  project.OpenProject(file);
  main = project.Diagrams().GetMainDiagram();
  EXPECT_EQ(CanvasOf(main).Panel().Controls().size(), 3);
  EXPECT_EQ(CanvasOf(main).Panel().Connectors().size(), 1);
}

TEST_F(DiagramCanvasTest, PastedObjectsAreDrawnWhereTheyWereAndMirroredWithTheirConnector) {
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  // The relationship first: its connector must still find both ends.
  const QString text =
      project.CopyObjectsAsText({model.placed, model.customer, model.orders}, model.main);
  QList<TKORNamedObject*> created;
  project.PasteObjects(text, model.sub, true, &created);
  ASSERT_EQ(created.size(), 3);
  TCVPanel& sub = CanvasOf(model.sub).Panel();
  TCVPanel& main = CanvasOf(model.main).Panel();
  // The sub-diagram had no connector before, so its one is the pasted copy. The main diagram has
  // the original and the mirrored copy, two in all.
  EXPECT_EQ(sub.Connectors().size(), 1);
  EXPECT_EQ(main.Connectors().size(), 2);
  for (TKOREntity* original : {model.customer, model.orders}) {
    // The copy is named after the original, made unique.
    const auto copy = std::find_if(created.begin(), created.end(), [&](TKORNamedObject* object) {
      // Connections are left out because a relationship's name may begin with an entity's name as
      // well; the original is excluded since its name starts with itself.
      return object != original && object->AsConnection() == nullptr && object->GetName().startsWith(original->GetName());
    });
    ASSERT_NE(copy, created.end());
    ASSERT_NE(ControlOf(model.sub, *copy), nullptr);
    // Left is compared on the diagram pasted into, Top on the one mirrored to, both against the
    // original's place on the main diagram, from which the text was copied.
    EXPECT_EQ(ControlOf(model.sub, *copy)->Left(), ControlOf(model.main, original)->Left());
    EXPECT_EQ(ControlOf(model.main, *copy)->Top(), ControlOf(model.main, original)->Top());
  }
}

TEST_F(DiagramCanvasTest, SymbolsPlacedBeyondTheDiagramSizeStayWhereTheyAreAfterSaving) {
  const QString file = m_dir.filePath(QStringLiteral("grown.qtr"));
  {
    TKORProject project;
    TSmallModel model = BuildSmallModel(project);
    // What the automatic layout does with a large model.
    TCVPanel& panel = CanvasOf(model.main).Panel();
    // Grown before the symbol is placed: a control is kept inside its diagram, and 25000 would lie
    // beyond a width of 9900. The same holds on reading, so the saved size has to be in force by
    // the time the symbol's position is limited.
    ASSERT_TRUE(panel.SetDiagramWidth(30000));
    ASSERT_TRUE(panel.SetDiagramHeight(25000));
    TCVControl* orders = ControlOf(model.main, model.orders);
    orders->SetBounds(25000, 20000, orders->Width(), orders->Height());
    project.SetFileName(file);
    project.SaveProject();
  }
  TKORProject project;
  project.OpenProject(file);
  TKORDiagram* main = project.Diagrams().GetMainDiagram();
  const TCVControl* orders = ControlOf(main, project.DataDictionary().FindEntity(QStringLiteral("ORDERS")));
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->Left(), 25000);
  EXPECT_EQ(orders->Top(), 20000);
}

TEST_F(DiagramCanvasTest, DisplayPreferencesReachTheSymbolsOfEveryDiagram) {
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  TKORDisplayPreferences& preferences = project.Diagrams().DisplayPreferences();
  preferences.SetValue(QStringLiteral("EntNameFont"), QStringLiteral("Courier New,14,B,0,clRed,0"));
  preferences.SetValue(QStringLiteral("PKIndicator"), QStringLiteral("#"));
  project.Diagrams().ApplyDisplayPreferences();
  TStoredFont expected;
  // Parsed from the same text the preference was given, so the comparison covers the whole font
  // and not only its name.
  ASSERT_TRUE(TextToFont(QStringLiteral("Courier New,14,B,0,clRed,0"), expected));
  for (TKORDiagram* diagram : {model.main, model.sub}) {
    auto* symbol = dynamic_cast<TCVEntityControl*>(ControlOf(diagram, model.customer));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->NameFont(), expected);
    EXPECT_EQ(symbol->PKText(), QStringLiteral("#"));
  }
}

// A symbol body that cannot be read stops the open and says which symbol:
// dropped quietly, the symbol and its connectors would be gone at the next
// save. Pasted text with such a symbol adds nothing.
TEST_F(DiagramCanvasTest, ADamagedSymbolBodyIsRefusedWithItsElementNamed) {
  const QString file = m_dir.filePath(QStringLiteral("good.qtr"));
  QString copied;
  {
    TKORProject project;
    TSmallModel model = BuildSmallModel(project);
    project.SetFileName(file);
    project.SaveProject();
    copied = project.CopyObjectsAsText({model.customer}, model.main);
  }
  const QByteArray good = ReadAll(file);
  // The value goes right behind the opening tag, found by searching from the element on. With
  // "wide" a width of 120 would read wide120, which is no number any more. A tag that is not found
  // throws, since a file left undamaged would make the case meaningless.
  auto damaged = [&good](const char* element, const char* inside, const QByteArray& value) {
    QByteArray bytes = good;
    const qsizetype at = bytes.indexOf(inside, bytes.indexOf(element));
    if (at < 0) throw std::runtime_error(inside);
    return bytes.insert(at + qstrlen(inside), value);
  };
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* element;
  };
  const Case cases[] = {{"entity width", damaged("<ENTC>", "<W>", "wide"), "Symbol element \"ENTC\""},
                        {"connector point", damaged("<RELC>", "<POINT>", "<X>left</X>"), "Symbol element \"RELC\""},
                        {"stamp top", damaged("<STAMPC>", "<L>", "x"), "Symbol element \"STAMPC\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString broken = m_dir.filePath(QStringLiteral("broken.qtr"));
    WriteAll(broken, c.bytes);
    TKORProject project;
    try {
      project.OpenProject(broken);
      ADD_FAILURE() << "opened";
    } catch (const EKORFormatError& error) {
      EXPECT_TRUE(error.Message().contains(QLatin1String(c.element))) << error.Message().toStdString();
      EXPECT_TRUE(error.Message().contains(QLatin1String("cannot be read"))) << error.Message().toStdString();
    }
    EXPECT_EQ(project.DataDictionary().Count(), 0);
    EXPECT_EQ(project.Diagrams().Count(), 0);
  }

  TKORProject project;
  project.OpenProject(file);
  const int objects = project.DataDictionary().Count();
  QString pasted = copied;
  pasted.insert(pasted.indexOf(QLatin1String("<W>"), pasted.indexOf(QLatin1String("<ENTC>"))) + 3, QLatin1String("wide"));
  EXPECT_THROW(project.PasteObjects(pasted, project.Diagrams().GetMainDiagram(), true), EKORFormatError);
  EXPECT_EQ(project.DataDictionary().Count(), objects) << "nothing of the pasted text was added";
}

// The indicators of the display preferences reach every entity symbol, read
// from the file or made now; applying the preferences leaves the fonts the
// user gave text areas, group boxes and stamps.
TEST_F(DiagramCanvasTest, IndicatorPreferencesReachEntitiesAndOtherFontsAreKept) {
  const QString file = m_dir.filePath(QStringLiteral("indicators.qtr"));
  auto expectIndicators = [](const TCVEntityControl* symbol) {
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->PKText(), QStringLiteral("#"));
    EXPECT_EQ(symbol->FKText(), QStringLiteral("->"));
    EXPECT_EQ(symbol->IndicatorStyle(), 2);
    EXPECT_EQ(symbol->IndicatorPosition(), 1);
    EXPECT_TRUE(symbol->IndicatorLine());
  };
  {
    TKORProject project;
    TSmallModel model = BuildSmallModel(project);
    TKORDisplayPreferences& preferences = project.Diagrams().DisplayPreferences();
    preferences.SetValue(QStringLiteral("PKIndicator"), QStringLiteral("#"));
    preferences.SetValue(QStringLiteral("FKIndicator"), QStringLiteral("->"));
    preferences.SetValue(QStringLiteral("IndicatorBitmaps"), QStringLiteral("2"));
    preferences.SetValue(QStringLiteral("IndicatorPosition"), QStringLiteral("1"));
    preferences.SetValue(QStringLiteral("UseIndicatorLine"), QStringLiteral("1"));
    // Made after the preferences are set and without a call of ApplyDisplayPreferences, so a new
    // symbol has to pick them up by itself.
    TKORNamedObject* made = project.AddObjectToDiagram(KORObjectType::Entity, model.main, 600, 600, 0, 0);
    expectIndicators(dynamic_cast<TCVEntityControl*>(ControlOf(model.main, made)));
    project.SetFileName(file);
    project.SaveProject();
  }
  TKORProject project;
  project.OpenProject(file);
  TKORDiagram* main = project.Diagrams().GetMainDiagram();
  // Here the values come from the file: this project has set none of them, so they must have been
  // saved with the first one.
  expectIndicators(dynamic_cast<TCVEntityControl*>(ControlOf(main, project.DataDictionary().FindEntity("CUSTOMER"))));

  TKORNamedObject* note = project.AddObjectToDiagram(KORObjectType::TextArea, main, 10, 400, 0, 0);
  TKORNamedObject* box = project.AddObjectToDiagram(KORObjectType::Groupbox, main, 10, 500, 0, 0);
  TStoredFont chosen;
  ASSERT_TRUE(TextToFont(QStringLiteral("Courier New,12,I,0,clGreen,0"), chosen));
  // The chosen font and the preferences set next differ in name, size and style, so an overwritten
  // font cannot be mistaken for a kept one.
  for (TKORNamedObject* object : {note, box}) ControlOf(main, object)->SetFont(chosen);
  project.Diagrams().DisplayPreferences().SetValue(QStringLiteral("TextAreaFont"), QStringLiteral("Arial,20,B,0,0,0"));
  project.Diagrams().DisplayPreferences().SetValue(QStringLiteral("GroupBoxFont"), QStringLiteral("Arial,20,B,0,0,0"));
  project.Diagrams().ApplyDisplayPreferences();
  for (TKORNamedObject* object : {note, box}) EXPECT_EQ(ControlOf(main, object)->Font(), chosen);
}

// A symbol made through the project is in the state its kind is made in, with
// the display defaults: text areas size themselves, group boxes are 200 by
// 200, the transparency defaults count, and only entities cast a shadow. A
// new diagram leaves the not-null mark off.
TEST_F(DiagramCanvasTest, NewSymbolsTakeTheirKindsStateAndTheDisplayDefaults) {
  TKORProject project;
  project.DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  TKORDisplayPreferences& preferences = project.Diagrams().DisplayPreferences();
  preferences.SetValue(QStringLiteral("DefTextAreaTransParent"), QStringLiteral("1"));
  preferences.SetValue(QStringLiteral("DefStampTransparent"), QStringLiteral("1"));
  TKORDiagram* main = project.Diagrams().NewMainDiagram();
  EXPECT_FALSE(main->ShowNotNullIndicator());
  // The option belongs to the whole program, so this guard puts it back when the test ends, also
  // when an ASSERT leaves it early. The member takes the old value before the constructor's body
  // turns the option on, because member initialisers run first.
  struct TShadows {
    bool saved = Options().displayShadows;
    TShadows() { Options().displayShadows = true; }
    ~TShadows() { Options().displayShadows = saved; }
  } shadows;
  TKORNamedObject* entity = project.AddObjectToDiagram(KORObjectType::Entity, main, 30, 40, 0, 0);
  TKORNamedObject* note = project.AddObjectToDiagram(KORObjectType::TextArea, main, 300, 40, 0, 0);
  TKORNamedObject* box = project.AddObjectToDiagram(KORObjectType::Groupbox, main, 500, 40, 0, 0);
  TKORNamedObject* stamp = project.AddObjectToDiagram(KORObjectType::Stamp, main, 700, 40, 0, 0);
  TKORNamedObject* subCategory = project.AddObjectToDiagram(KORObjectType::SubCategory, main, 900, 40, 0, 0);

  const TCVControl* noteSymbol = ControlOf(main, note);
  ASSERT_NE(noteSymbol, nullptr);
  EXPECT_EQ(noteSymbol->Left(), 300);
  EXPECT_EQ(noteSymbol->Top(), 40);
  EXPECT_TRUE(noteSymbol->AutoSize());
  EXPECT_LT(noteSymbol->Width(), 100) << "sized to its one blank, not the reader's 100";
  EXPECT_TRUE(noteSymbol->GetTransparent());
  EXPECT_EQ(ControlOf(main, box)->Width(), 200);
  EXPECT_EQ(ControlOf(main, box)->Height(), 200);
  EXPECT_FALSE(ControlOf(main, box)->GetTransparent());
  EXPECT_TRUE(ControlOf(main, stamp)->GetTransparent());
  EXPECT_TRUE(ControlOf(main, entity)->Shadow());
  for (TKORNamedObject* object : {note, box, stamp, subCategory}) EXPECT_FALSE(ControlOf(main, object)->Shadow());
  EXPECT_EQ(ControlOf(main, subCategory)->Width(), 30);
}

// Step 1 of the synchronisation: an entity placed only on a sub-diagram is
// drawn on the main diagram too. A connector read from a file whose end the
// diagram does not show is kept, unrouted, and written back.
TEST_F(DiagramCanvasTest, SyncDrawsSubDiagramEntitiesOnTheMainDiagramAndHalfConnectorsAreKept) {
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  TKOREntity* lonely = project.DataDictionary().AddNewObject<TKOREntity>(KORObjectType::Entity);
  lonely->SetName(QStringLiteral("ONLY_ON_SALES"));
  // Added to the sub-diagram directly, because placing through the project mirrors an entity to
  // the main diagram at once and would leave nothing for the synchronisation to do. The assertion
  // below makes sure of that.
  model.sub->AddSymbol({QStringLiteral("ENTC"), lonely->ID(), QStringLiteral("<L>600</L>\r\n<T>70</T>")});
  ASSERT_FALSE(model.main->HasObject(lonely->ID()));
  project.Diagrams().SyncDiagrams();
  ASSERT_TRUE(model.main->HasObject(lonely->ID()));
  EXPECT_EQ(ControlOf(model.main, lonely)->Left(), 600);

  const int placedID = model.placed->ID();
  const QString file = m_dir.filePath(QStringLiteral("half.qtr"));
  project.SetFileName(file);
  project.SaveProject();
  // The ORDERS symbol of the main diagram taken out of the file by hand.
  QByteArray bytes = ReadAll(file);
  const QByteArray ordersID = "<ID>" + QByteArray::number(model.orders->ID()) + "</ID>";
  // Steps from one entity symbol to the next until the ID of ORDERS comes before the closing tag,
  // which means that it lies inside this element and not in a later one.
  qsizetype start = bytes.indexOf("<ENTC>");
  while (start >= 0 && bytes.indexOf(ordersID, start) > bytes.indexOf("</ENTC>", start)) start = bytes.indexOf("<ENTC>", start + 1);
  ASSERT_GE(start, 0);
  // The 7 is the length of the closing tag, so the element is cut out whole, with both its tags.
  bytes.remove(start, bytes.indexOf("</ENTC>", start) + 7 - start);
  WriteAll(file, bytes);

  TKORProject reread;
  reread.OpenProject(file);
  TKORDiagram* main = reread.Diagrams().GetMainDiagram();
  TKORNamedObject* placed = reread.DataDictionary().FindByID(placedID);
  ASSERT_NE(placed, nullptr);
  ASSERT_TRUE(main->HasObject(placed->ID())) << "kept without its child's symbol";
  // The diagram shows no ORDERS, the child end, so that end is null, and code that walks the
  // connectors must allow for it.
  EXPECT_EQ(CanvasOf(main).SymbolOf(placed)->AsConnector()->ToControl(), nullptr);
  reread.SaveProject();
  // Exactly one: the half connector was neither dropped nor doubled by the second save.
  EXPECT_EQ(ReadAll(file).count("<RELC>"), 1);
}

TEST_F(SampleDiagramsTest, TheSampleModelOpensWithItsDiagramsDrawn) {
  const QString sample = ProgramSubFolder(QString::fromLatin1(KORFolder::SampleModels)) + QStringLiteral("licenses.qtr");
  ASSERT_TRUE(QFile::exists(sample));
  const QString copy = m_dir.filePath(QStringLiteral("licenses.qtr"));
  ASSERT_TRUE(QFile::copy(sample, copy));
  TKORProject project;
  project.OpenProject(copy);
  ASSERT_GT(project.Diagrams().Count(), 0);
  // Drawn as the kept pictures show them (the sample's fonts are DejaVu Sans,
  // which the program's dependencies install); a copy stays beside the test
  // program for a look by eye.
  const QString pictures = QCoreApplication::applicationDirPath() + QStringLiteral("/sample-diagrams");
  QDir().mkpath(pictures);
  for (int i = 0; i < project.Diagrams().Count(); ++i) {
    TKORDiagram* diagram = project.Diagrams().GetItem(i);
    TCVPanel& panel = CanvasOf(diagram).Panel();
    ASSERT_FALSE(panel.Controls().isEmpty()) << diagram->Name().toStdString();
    // Leaves a margin of 20 past the last symbol and stops at 4000, which bounds the memory needed
    // for a very large diagram.
    const int width = std::min(panel.GetExtentRight(false, true) + 20, 4000);
    const int height = std::min(panel.GetExtentBottom(false, true) + 20, 4000);
    QImage image(width, height, QImage::Format_RGB32);
    {
      // The painter ends with this block; the image should not be read or saved while a painter is
      // still active on it.
      QPainter painter(&image);
      panel.PaintArea(painter, TRect{0, 0, width, height});
    }
    // More than the background and the grid: the symbols' faces are white.
    int white = 0;
    // Only every second pixel of every second row is looked at, a quarter of them all, so 100
    // white samples stand for about 400 white pixels.
    for (int y = 0; y < height; y += 2)
      for (int x = 0; x < width; x += 2) white += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 100) << diagram->Name().toStdString();
    EXPECT_TRUE(image.save(pictures + QStringLiteral("/diagram-%1.png").arg(diagram->ID())));
    ExpectLikeKeptPicture(image, QStringLiteral("screenshots/sample-licenses-diagram-%1.png").arg(diagram->ID()));
  }
}

}  // namespace
