/*
 * Checks how an entity symbol turns the columns of a model entity into lines of text, measures
 * them, sizes itself and paints. The fixture builds two related tables and a symbol for each; a
 * test then changes the model or a setting, calls Changed where the symbol has to measure again,
 * and compares the outcome with sizes worked out from the same fonts. Painting is checked by
 * counting pixels or against kept pictures. The symbols point at model objects and the display
 * preferences are lent to the panel, so the panel has to let go of both before they end. The
 * global Options() are shared by the tests and reset around each one.
 */
#include "cvEntity.h"
#include "cvSymbols.h"
#include "cvTestObjects.h"
#include "cvTestPictures.h"
#include "fixturetarget.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zOptions.h"
#include "zProjectSettings.h"
#include "zRelationship.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <memory>

namespace {

// Text sizes as the symbols measure them: units are pixels at 96 dpi.
QFontMetrics UnitMetrics(const TStoredFont& font) {
  // Font metrics depend on the resolution of the device they are made for. 3780 dots per metre
  // times 0.0254 metres per inch is about 96 dpi, which makes one pixel here one unit whatever
  // screen the test runs on. The image is static, so it is built once and serves the later calls
  // too.
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
  }();
  return QFontMetrics(font.ToQFont(), &device);
}
int UnitWidth(const TStoredFont& font, const QString& text) { return UnitMetrics(font).horizontalAdvance(text); }
int UnitHeight(const TStoredFont& font) { return UnitMetrics(font).height(); }

// Every field the tests rely on is set here, so widths do not depend on the default font of the
// machine.
TStoredFont DejaVu(int size, bool bold = false, bool italic = false) {
  TStoredFont font;
  font.name = QStringLiteral("DejaVu Sans");
  font.size = size;
  font.bold = bold;
  font.italic = italic;
  font.color = clBlack;
  return font;
}

// A model on the fixture target and a diagram without grid snapping: a parent
// table "Customer" (key "id", a not-null "name", a "code" that a relationship
// refers to without being a key, a "note") and a child table "Orders" (its
// own key "orderNo" and, through an identifying relationship, the foreign key
// "id" in its key), each shown by an entity symbol in fixed fonts.
class EntitySymbol : public ::testing::Test {
protected:
  // The tables and their relationship are finished before the symbols are made, so the first
  // measurement of Orders already includes its foreign key. Grid snapping is off because it could
  // shift the exact bounds the tests compare.
  void SetUp() override {
    Options().Reset();
    root->SetTargetDBMS(QStringLiteral("testsql"));
    panel.SetShowGrid(false);
    customer = Table("Customer");
    Column(*customer, "id", "INTEGER", true);
    Column(*customer, "name", "VARCHAR")->SetNotNull(true);
    code = Column(*customer, "code", "CHAR");
    Column(*customer, "note", "VARCHAR");
    orders = Table("Orders");
    Column(*orders, "orderNo", "INTEGER", true);
    identifying = Relate(*customer, *orders, TKORRelationshipKind::Identifying);
    customerSymbol = Symbol(*customer);
    orderSymbol = Symbol(*orders);
  }
  // The symbols are released while the entities they show still exist, and the options go back to
  // their defaults for whichever test runs next.
  void TearDown() override {
    panel.Release();
    Options().Reset();
  }

  TKOREntity* Table(const QString& name) {
    auto* entity = root->AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(name);
    return entity;
  }
  // Appends the column, so the order of the calls is the order of the lines: in Customer "id" is
  // attribute 0 and "note" is attribute 3.
  static TKORAttribute* Column(TKOREntity& entity, const QString& name, const QString& type, bool key = false) {
    TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
    attribute->SetName(name);
    attribute->GetDataType().SetTypeName(type);
    if (key) attribute->SetPrimaryKey(true);
    return attribute;
  }
  // The ends and the kind are set before CreateForeignKeys, which works from them. For Customer
  // and Orders this adds a column "id" to Orders, and as the kind is identifying, it joins the key
  // there as the second line.
  TKORRelationship* Relate(TKOREntity& parent, TKOREntity& child, TKORRelationshipKind kind) {
    auto* relationship = root->AddNewObject<TKORRelationship>(KORObjectType::Relationship);
    relationship->SetParentObjectID(parent.ID());
    relationship->SetChildObjectID(child.ID());
    relationship->SetRelationshipType(kind);
    relationship->CreateForeignKeys();
    root->PropagateKeys();
    return relationship;
  }
  // Updates are held back while the settings are made, and one call of Changed at the end lays the
  // symbol out. Fonts, pen, brush and shadow are all set explicitly, so the expected sizes follow
  // from UnitWidth and UnitHeight alone. The bounds of 100 by 100 are just a start: an autosized
  // symbol replaces them with the size of its content.
  TCVEntityControl* Symbol(TKOREntity& entity) {
    auto* symbol = panel.CreateObject<TCVEntityControl>();
    symbol->SetUpdatesOn(false);
    symbol->SetModelObject(&entity);
    symbol->SetFont(attributeFont);
    symbol->SetNameFont(nameFont);
    symbol->SetPKFont(pkFont);
    symbol->SetFKFont(fkFont);
    symbol->SetPen(TStoredPen{TPenStyle::Solid, 1, TPenMode::Copy, clBlack});
    symbol->SetBrush(TStoredBrush{TBrushStyle::Solid, clWhite});
    symbol->SetShadow(false);
    symbol->SetBounds(20, 20, 100, 100);
    symbol->SetUpdatesOn(true);
    symbol->Changed();
    return symbol;
  }

  // The four fonts differ in size, weight or slant, so a line measured in the wrong one tends to
  // give another width.
  const TStoredFont attributeFont = DejaVu(8);
  const TStoredFont nameFont = DejaVu(9, true);
  const TStoredFont pkFont = DejaVu(8, true);
  const TStoredFont fkFont = DejaVu(8, false, true);
  // Members are destroyed in reverse order: first the panel with its symbols, then the dictionary,
  // and the target last. Keep this order when adding members.
  TestSupport::TFixtureTarget target;
  std::unique_ptr<TKORDataDictionary> root = std::make_unique<TKORDataDictionary>();
  TCVPanel panel;
  TKOREntity* customer = nullptr;
  TKOREntity* orders = nullptr;
  TKORAttribute* code = nullptr;
  TKORRelationship* identifying = nullptr;
  TCVEntityControl* customerSymbol = nullptr;
  TCVEntityControl* orderSymbol = nullptr;
};

TEST_F(EntitySymbol, WithoutLinesIsItsCaptionInAFrame) {
  // The caption is one line of the name font plus 6 units of margin. The checks below add 2 for
  // the frame, one unit on either side, in height and in width.
  const int caption = UnitHeight(nameFont) + 6;
  TKOREntity* empty = Table("Empty");
  TCVEntityControl* symbol = Symbol(*empty);
  EXPECT_EQ(symbol->XMLTag(), "ENTC");
  EXPECT_TRUE(symbol->Lines().isEmpty());
  EXPECT_EQ(symbol->Height(), caption + 2);
  EXPECT_EQ(symbol->Width(), UnitWidth(nameFont, "Empty") + 6 + 2);

  // Level 3 hides the four columns of Customer, so a table that has columns must come out as low
  // as the empty one.
  customerSymbol->SetDisplayLevel(3);
  EXPECT_TRUE(customerSymbol->Lines().isEmpty());
  EXPECT_EQ(customerSymbol->Height(), caption + 2);
  // No separator: the row under the caption is the frame's bottom.
  panel.SetBackgroundColor(clWhite);
  // With the symbol at the origin and the zoom at 100, a pixel of the image has the same
  // coordinates as a unit of the symbol.
  customerSymbol->SetBounds(0, 0, customerSymbol->Width(), customerSymbol->Height());
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  panel.PaintObjects(painter, TRect{0, 0, 200, 100}, 0, 0, 100, false, false, false);
  painter.end();
  // The loops leave out the frame itself. A separator would darken all Width() - 2 inner pixels of
  // its row, whereas a row of caption text always leaves some light.
  for (int y = 1; y < customerSymbol->Height() - 1; ++y) {
    int dark = 0;
    for (int x = 1; x < customerSymbol->Width() - 1; ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_LT(dark, customerSymbol->Width() - 2) << y;
  }
}

TEST_F(EntitySymbol, DisplayLevelsChooseTheLinesAndPrefixesTellTheKeys) {
  // "code" is a parent key of a relationship from Customer, though in no key.
  TKOREntity* invoice = Table("Invoice");
  // The pair is added by hand instead of through CreateForeignKeys, because it has to refer to
  // "code", which is not in the primary key.
  TKORAttribute* customerCode = Column(*invoice, "customerCode", "CHAR");
  auto* byCode = root->AddNewObject<TKORRelationship>(KORObjectType::Relationship);
  byCode->SetParentObjectID(customer->ID());
  byCode->SetChildObjectID(invoice->ID());
  byCode->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
  byCode->AddPair(code->ID(), customerCode->ID());

  struct Case {
    const char* name;
    TCVEntityControl* symbol;
    int level;
    QStringList lines;
  };
  // A line starts with three fixed places before the name: P for a primary key column, F for a
  // foreign key column and R, which the key columns and the not-null "name" carry. A place that
  // does not apply holds a space, so "PFRid" has all three and "   code" none.
  const Case cases[] = {
      {"all", customerSymbol, 0, {"P Rid", "  Rname", "   code", "   note"}},
      {"keys, a parent key among them", customerSymbol, 1, {"P Rid", "   code"}},
      {"primary keys", customerSymbol, 2, {"P Rid"}},
      {"name only", customerSymbol, 3, {}},
      {"a foreign key in the key", orderSymbol, 0, {"P RorderNo", "PFRid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.symbol->SetDisplayLevel(c.level);
    EXPECT_EQ(c.symbol->Lines(), c.lines);
  }
  EXPECT_TRUE(orderSymbol->IsPrimaryKeyLine(1));
  EXPECT_TRUE(orderSymbol->IsForeignKeyLine(1));
  EXPECT_FALSE(orderSymbol->IsForeignKeyLine(0));
  EXPECT_EQ(orderSymbol->GetLineName(1), "id");
  // The addresses are compared, so GetLineFont has to return the symbol's own font by reference;
  // an equal copy would not pass.
  EXPECT_EQ(&orderSymbol->GetLineFont(0), &orderSymbol->PKFont());
  // Orders has two lines, so index 7 is out of range and has to answer false.
  EXPECT_FALSE(orderSymbol->IsPrimaryKeyLine(7));

  // The owner may rewrite each line.
  customerSymbol->SetOnGetAttributeText([](TCVEntityControl*, QString& line) { line += QStringLiteral("!"); });
  // The loop above left Customer at level 3 without lines. Going to level 2 brings the key line
  // back, now passed through the callback, which changes the text through its reference.
  customerSymbol->SetDisplayLevel(2);
  EXPECT_EQ(customerSymbol->Lines(), QStringList{"P Rid!"});
}

TEST_F(EntitySymbol, IndicatorTextsAndPicturesFollowTheSwitchesAndStyle) {
  // Line 1 of Orders is a key and a foreign key ("PF").
  struct Case {
    const char* name;
    bool pk, fk;
    QString indicator;
  };
  const Case cases[] = {
      {"both", true, true, "PF"}, {"PK only", true, false, "PK"}, {"FK only", false, true, "FK"}, {"none", false, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orderSymbol->SetShowPKIndicator(c.pk);
    orderSymbol->SetShowFKIndicator(c.fk);
    EXPECT_EQ(orderSymbol->GetIndicatorText(1), c.indicator);
    const int widest = std::max(c.pk ? UnitWidth(pkFont, "PK") : 0, c.indicator.isEmpty() ? 0 : UnitWidth(pkFont, c.indicator));
    EXPECT_EQ(orderSymbol->IndicatorColumnWidth(), widest > 0 ? widest + 6 : 0);
  }
  orderSymbol->SetShowPKIndicator(true);
  orderSymbol->SetShowFKIndicator(true);
  // A longer text for the combined case has to widen the column, which shows that the texts set on
  // the symbol are measured and not fixed ones.
  orderSymbol->SetPFText("KEY+FK");
  EXPECT_EQ(orderSymbol->IndicatorColumnWidth(), UnitWidth(pkFont, "KEY+FK") + 6);
  // The style is still the one with texts, so there is no picture to load.
  EXPECT_TRUE(orderSymbol->LoadIndicatorBitmap(1).isNull());

  // Pictures: 16 units each, every line at least as high.
  for (int style : {1, 2}) {
    SCOPED_TRACE(style);
    orderSymbol->SetIndicatorStyle(style);
    // The picture's 16 units plus the same margin of 6 as for texts.
    EXPECT_EQ(orderSymbol->IndicatorColumnWidth(), 22);
    const QImage picture = orderSymbol->LoadIndicatorBitmap(1);
    EXPECT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(picture.pixel(0, 15)), 0);  // the bottom-left colour is transparent
    EXPECT_GT(qAlpha(picture.pixel(8, 7)), 0);
    EXPECT_NE(picture, orderSymbol->LoadIndicatorBitmap(0));  // PF is not PK
    // A line takes the larger of picture and font height plus 1, and 9 more are added once for the
    // whole block. A font 15 units high would give 2 * (16 + 1) + 9 = 43.
    EXPECT_EQ(orderSymbol->LinesHeight(), 2 * (std::max(16, UnitHeight(pkFont)) + 1) + 9);
  }
  // The loop ended in style 2, so this is the picture of that style, kept to compare with the one
  // of style 1.
  const QImage second = orderSymbol->LoadIndicatorBitmap(1);
  orderSymbol->SetIndicatorStyle(1);
  EXPECT_NE(orderSymbol->LoadIndicatorBitmap(1), second);
}

TEST_F(EntitySymbol, MeasuresItsColumnsAndSizesItselfFromThem) {
  customerSymbol->SetVisibleAttributeInfo(1);
  EXPECT_EQ(customerSymbol->TypeTexts(), (QStringList{"INTEGER", "VARCHAR", "CHAR", "VARCHAR"}));
  // A type is measured in the font of its line: INTEGER belongs to the key line and counts in the
  // bold key font, the others in the attribute font.
  const int types = std::max(UnitWidth(pkFont, "INTEGER"), UnitWidth(attributeFont, "VARCHAR")) + 6;
  EXPECT_EQ(customerSymbol->TypeColumnWidth(), types);
  const int names = std::max({UnitWidth(pkFont, "id"), UnitWidth(attributeFont, "name"), UnitWidth(attributeFont, "code"),
                              UnitWidth(attributeFont, "note")}) + 6;
  EXPECT_EQ(customerSymbol->NameColumnWidth(), names);
  const int indicators = UnitWidth(pkFont, "PK") + 6;
  EXPECT_EQ(customerSymbol->IndicatorColumnWidth(), indicators);
  // The wider of the caption and the three columns side by side decides; the frame's 2 units are
  // added afterwards.
  EXPECT_EQ(customerSymbol->Width(), std::max(UnitWidth(nameFont, "Customer") + 6, indicators + names + types) + 2);
  // One key line and three plain ones, each its font's height plus 1, and the 9 units of the
  // block.
  const int lines = UnitHeight(pkFont) + 1 + 3 * (UnitHeight(attributeFont) + 1) + 9;
  // From the outside in: 2 for the frame, the caption with its margin of 6, 1 for the separator
  // under it, then the lines.
  EXPECT_EQ(customerSymbol->Height(), 2 + UnitHeight(nameFont) + 6 + 1 + lines);

  // Physical types expand the values; a domain names itself where asked to.
  auto* domain = root->AddNewObject<TKORDomain>(KORObjectType::Domain);
  domain->SetName("Money");
  // Attribute 3 is "note". Its own type stays VARCHAR, so the cases can tell when the domain's
  // name stands in for the type and when it does not.
  customer->GetAttribute(3)->SetDomainID(domain->ID());
  struct Case {
    int info;
    QString note;
  };
  // Settings 1 and 3 show the type itself, plain and with its value; 2 and 4 name the domain
  // instead; 0 shows nothing. The (50) is not set on the column by this fixture.
  for (const Case& c : {Case{0, ""}, Case{1, "VARCHAR"}, Case{2, "Money"}, Case{3, "VARCHAR(50)"}, Case{4, "Money"}}) {
    SCOPED_TRACE(c.info);
    customerSymbol->SetVisibleAttributeInfo(c.info);
    EXPECT_EQ(customerSymbol->GetTypeText(*customer->GetAttribute(3)), c.note);
  }
  // An id of -1 takes the domain off again, so the checks that follow see a column with a plain
  // type.
  customer->GetAttribute(3)->SetDomainID(-1);

  // The first line decides: without its type no type shows at all.
  customerSymbol->SetVisibleAttributeInfo(3);
  const int before = customerSymbol->TypeColumnWidth();
  EXPECT_GT(before, 0);
  customer->GetAttribute(0)->GetDataType().SetTypeName("");
  // The edit was made on the model, so the symbol is told to measure again before its texts are
  // read.
  customerSymbol->Changed();
  EXPECT_TRUE(customerSymbol->TypeTexts().first().isEmpty());
  EXPECT_FALSE(customerSymbol->TypeTexts()[1].isEmpty());
  EXPECT_EQ(customerSymbol->TypeColumnWidth(), 0);
}

TEST_F(EntitySymbol, TheNotNullTextShowsOnlyInRelationalNotationWhenSwitchedOn) {
  customerSymbol->SetNotNullText(QStringLiteral(" NOT NULL"));
  // Taken with the text already set but its switch still off, so the text alone must not add any
  // width.
  const int plain = customerSymbol->NameColumnWidth();
  customerSymbol->SetShowNotNullIndicator(true);
  // The text is joined to the name as it stands, which is why it begins with a space. Only "name"
  // is not null without being a key, and with the addition it is the widest of the names.
  EXPECT_EQ(customerSymbol->NameColumnWidth(), UnitWidth(attributeFont, "name NOT NULL") + 6);
  customerSymbol->SetNotation(1);
  customerSymbol->Changed();
  // Setting 1 leaves the text out although the switch is still on. The width equals the earlier
  // one even though "id" is no longer measured in bold, because a longer name decides the column.
  EXPECT_EQ(customerSymbol->NameColumnWidth(), plain);
  // IDEF1X: one font, "(FK)" room for the indicator column.
  EXPECT_EQ(customerSymbol->IndicatorColumnWidth(), UnitWidth(attributeFont, "(FK)") + 6);
  EXPECT_EQ(&customerSymbol->GetLineFont(0), &customerSymbol->Font());
}

TEST_F(EntitySymbol, AnAutosizedSymbolFollowsItsContentAndOneOfFixedWidthKeepsIt) {
  const int width = customerSymbol->Width();
  customer->GetAttribute(3)->SetName("a_much_longer_column_name_than_any_other");
  customerSymbol->Changed();
  // No types are shown here, so the width is the name column with its margin, the indicator column
  // and the frame.
  EXPECT_EQ(customerSymbol->Width(), UnitWidth(attributeFont, "a_much_longer_column_name_than_any_other") + 6 +
                                         customerSymbol->IndicatorColumnWidth() + 2);
  EXPECT_GT(customerSymbol->Width(), width);
  const int longWidth = customerSymbol->Width();
  const int height = customerSymbol->Height();
  customerSymbol->SetFont(DejaVu(14));
  EXPECT_GT(customerSymbol->Width(), longWidth);
  EXPECT_GT(customerSymbol->Height(), height);
  // The height always follows the lines, so it cannot be dragged, with autosize on or off; the
  // width becomes free once autosize is off.
  EXPECT_FALSE(customerSymbol->CanResizeHeight());

  customerSymbol->SetAutoSize(false);
  EXPECT_TRUE(customerSymbol->CanResizeWidth());
  EXPECT_FALSE(customerSymbol->CanResizeHeight());
  // A height of 10 is too low for the content. The change of font that follows must correct it and
  // leave the width at 60, which is too narrow for the texts.
  customerSymbol->SetBounds(20, 20, 60, 10);
  customerSymbol->SetFont(attributeFont);
  EXPECT_EQ(customerSymbol->Width(), 60);
  EXPECT_EQ(customerSymbol->Height(), customerSymbol->GetNaturalHeight());
  // FitWidth is a single adjustment: the symbol gets its natural width, but autosize stays off.
  customerSymbol->FitWidth();
  EXPECT_EQ(customerSymbol->Width(), customerSymbol->NaturalWidth());
  EXPECT_FALSE(customerSymbol->AutoSize());

  // Every symbol of the entity, on every diagram.
  TCVPanel other;
  // A second symbol of the same entity on a panel of its own. Both are made too narrow first, so
  // each has to be widened by the one call that is given just the entity.
  auto* second = other.CreateObject<TCVEntityControl>();
  second->SetModelObject(customer);
  second->SetAutoSize(false);
  second->SetBounds(0, 0, 5, 5);
  customerSymbol->SetBounds(20, 20, 60, 10);
  FitEntityControls(*customer);
  EXPECT_EQ(second->Width(), second->NaturalWidth());
  EXPECT_EQ(customerSymbol->Width(), customerSymbol->NaturalWidth());
  // The local panel lets its symbol go while the entity still exists.
  other.Release();
}

TEST_F(EntitySymbol, ReRoutesItsConnectorsOnlyWhenItsRectangleChanged) {
  TTestConnector* connector = AddConnector(panel, customerSymbol, orderSymbol, {{0, 0}, {1, 1}});
  // The count is read after the connector was attached, so changes made while setting it up do not
  // matter.
  const int before = connector->changes;
  // Nothing in the model changed, so the rectangle stays the same and the connector must not be
  // told.
  customerSymbol->Changed();
  EXPECT_EQ(connector->changes, before);
  customer->GetAttribute(1)->SetName("a_name_long_enough_to_widen");
  customerSymbol->Changed();
  // The longer name widens the autosized symbol, and that one change must reach the connector
  // exactly once.
  EXPECT_EQ(connector->changes, before + 1);
}

// Rows and columns of the image that hold a pixel darker than mid-grey.
bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST_F(EntitySymbol, AnIDEF1XChildOfAnIdentifyingRelationshipHasRoundCornersAtEveryZoom) {
  panel.SetBackgroundColor(clWhite);
  for (TCVEntityControl* symbol : {customerSymbol, orderSymbol}) symbol->SetNotation(1);
  orderSymbol->Changed();
  customerSymbol->Changed();
  EXPECT_TRUE(orderSymbol->IdentifyingChild());
  EXPECT_FALSE(customerSymbol->IdentifyingChild());
  // Two boxes of equal size on one height, one with square and one with round corners, so the same
  // row can be tested for both. At zoom 200 the second one ends at (300 + 200) * 2 = 1000 pixels,
  // which the image width of 1100 still holds.
  customerSymbol->SetBounds(20, 20, 200, 120);
  orderSymbol->SetBounds(300, 20, 200, 120);
  for (int zoom : {50, 100, 200}) {
    SCOPED_TRACE(zoom);
    QImage image(1100, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    panel.PaintObjects(painter, TRect{0, 0, 1100, 400}, 0, 0, zoom, false, true, false);
    painter.end();
    // The box starts under the caption; its corner pixel is ink only when square.
    const int boxTop = UnitsToPixels(20 + customerSymbol->CaptionHeight(), zoom);
    EXPECT_TRUE(Dark(image, UnitsToPixels(20, zoom), boxTop));
    EXPECT_FALSE(Dark(image, UnitsToPixels(300, zoom), boxTop));
    // 20 pixels is the corner's size whatever the zoom: the rounding ends
    // within ten pixels of the corner.
    EXPECT_TRUE(Dark(image, UnitsToPixels(300, zoom) + 11, boxTop));
  }
  // Relational notation uses the corner radius of the symbol.
  orderSymbol->SetNotation(0);
  orderSymbol->Changed();
  EXPECT_EQ(orderSymbol->CornerRadius(), 15);
}

TEST_F(EntitySymbol, PaintsNothingOutsideItsBoxAtAnyZoom) {
  panel.SetBackgroundColor(clWhite);
  customerSymbol->SetVisibleAttributeInfo(3);
  customerSymbol->SetShowNotNullIndicator(true);
  customerSymbol->SetBounds(40, 40, 10, 10);
  // The counts below compare all ink with the box of Customer, so Orders is moved far away from
  // it.
  orderSymbol->SetBounds(5000, 5000, 10, 10);
  // Narrow and not autosized, the texts are cut at the right border.
  for (const bool narrow : {false, true})
  for (int notation : {0, 1}) {
    customerSymbol->SetNotation(notation);
    // Autosized, the box is as wide as its texts; narrow, the texts have to be cut.
    customerSymbol->SetAutoSize(!narrow);
    for (int style : {0, 2}) {
      customerSymbol->SetIndicatorStyle(style);
      customerSymbol->Changed();
      // The narrowing comes after Changed, so the height is already that of the content and just
      // the width is forced down to 45.
      if (narrow) customerSymbol->SetBounds(40, 40, 45, customerSymbol->Height());
      for (int zoom : {10, 50, 75, 150, 200}) {
        SCOPED_TRACE(QStringLiteral("narrow %1, notation %2, style %3, zoom %4")
                         .arg(narrow)
                         .arg(notation)
                         .arg(style)
                         .arg(zoom)
                         .toStdString());
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        panel.PaintObjects(painter, TRect{0, 0, 800, 600}, 0, 0, zoom, false, false, false);
        painter.end();
        const TRect box = customerSymbol->GetUnitRect();
        // A frame wider than a pixel straddles the box's edge.
        const int frame = std::max(1, ScaleValue(customerSymbol->Pen().width, zoom));
        const QRect inside = QRect(UnitsToPixels(box.left, zoom), UnitsToPixels(box.top, zoom),
                                   UnitsToPixels(box.Width(), zoom), UnitsToPixels(box.Height(), zoom))
                                 .adjusted(-frame, -frame, frame, frame);
        int outside = 0;
        int ink = 0;
        // Any pixel that is not pure white counts, so faint edges of smoothed text outside the box
        // are found as well.
        for (int y = 0; y < image.height(); ++y)
          for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
              ++ink;
              if (!inside.contains(x, y)) ++outside;
            }
        EXPECT_EQ(outside, 0);
        // An empty picture has nothing outside the box either, so some ink is required.
        EXPECT_GT(ink, 0);
      }
    }
  }
}

TEST_F(EntitySymbol, ReadsTheCommonBodyAndTakesFontsAndAutosizeFromTheProject) {
  // These fonts differ from those of customerSymbol in size, colour or style, so the checks can
  // tell whether a value came from the project or from the symbol that was saved.
  TKORDisplayPreferences preferences;
  preferences.SetValue("EntAttrFont", "DejaVu Sans,10,,0,clBlack,0");
  preferences.SetValue("EntNameFont", "DejaVu Sans,12,B,0,clNavy,0");
  preferences.SetValue("EntPKFont", "DejaVu Sans,10,BU,0,clBlack,0");
  preferences.SetValue("EntFKFont", "DejaVu Sans,10,I,0,clMaroon,0");
  panel.SetDisplayPreferences(&preferences);
  // The option is switched off while the saved element says autosize is on; the copy has to follow
  // the option.
  Options().autoSizeEntities = false;
  QList<TCVObject*> loaded;
  // The panel reports each symbol it has read. The list must hold the copy exactly once.
  panel.OnControlLoaded = [&](TCVObject* object) { loaded.append(object); };

  customerSymbol->SetBounds(40, 50, 300, 77);
  const QString body = customerSymbol->SaveToXML();
  EXPECT_TRUE(body.contains("<AS>1</AS>")) << body.toStdString();
  auto* copy = panel.CreateObject<TCVEntityControl>();
  // The model object is set before reading, and the element supplies the rest.
  copy->SetModelObject(customer);
  copy->LoadFromXML(body);
  EXPECT_EQ(loaded, QList<TCVObject*>{copy});
  // Reading must not leave the updates switched off.
  EXPECT_TRUE(copy->UpdatesOn());
  EXPECT_FALSE(copy->AutoSize());
  EXPECT_EQ(copy->Font().size, 10);
  EXPECT_EQ(copy->NameFont().color, clNavy);
  EXPECT_TRUE(copy->PKFont().underline);
  EXPECT_EQ(copy->FKFont().color, clMaroon);
  // The rectangle holds right and bottom edges, not sizes: 40 + 300 = 340 and 50 + 77 = 127. The
  // height of 77 does not fit the content and is still kept as stored at this point.
  EXPECT_EQ(copy->GetUnitRect(), (TRect{40, 50, 340, 127}));
  // Changed gives it the height of its content, keeping the stored width.
  copy->Changed();
  EXPECT_EQ(copy->Width(), 300);
  EXPECT_EQ(copy->Height(), copy->GetNaturalHeight());

  // With the project's fonts and autosize the element reads back as written.
  Options().autoSizeEntities = true;
  // The attribute font is put back to the one customerSymbol was saved with. The other three
  // entries still differ from its fonts, and the text must be the same all the same.
  preferences.SetValue("EntAttrFont", FontToText(attributeFont));
  auto* again = panel.CreateObject<TCVEntityControl>();
  again->SetModelObject(customer);
  again->LoadFromXML(body);
  EXPECT_EQ(again->SaveToXML(), body);
  // The preferences are local to this test while the panel belongs to the fixture, so the panel
  // must drop its pointer before they end.
  panel.SetDisplayPreferences(nullptr);
}

// A project font that names the face only keeps each symbol's own size and
// styles, however many symbols read it; widths follow each symbol's font.
TEST_F(EntitySymbol, APartialProjectFontKeepsEachSymbolsOwnSize) {
  TKORDisplayPreferences preferences;
  preferences.SetValue("EntAttrFont", "DejaVu Sans");
  panel.SetDisplayPreferences(&preferences);
  const QString small = customerSymbol->SaveToXML();
  customerSymbol->SetFont(DejaVu(14));
  const QString large = customerSymbol->SaveToXML();
  QList<TCVEntityControl*> copies;
  // Small and large alternate, so a size that carried over from one symbol to the next would show
  // up in the following copy.
  for (const QString& body : {small, large, small, large}) {
    auto* copy = panel.CreateObject<TCVEntityControl>();
    copy->SetModelObject(customer);
    copy->LoadFromXML(body);
    copy->Changed();
    copies.append(copy);
  }
  for (int i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(i);
    // Copies 0 and 2 were read from the element with size 8, copies 1 and 3 from the one with size
    // 14.
    const TStoredFont expected = i % 2 == 0 ? attributeFont : DejaVu(14);
    EXPECT_EQ(copies[i]->Font().size, expected.size);
    EXPECT_EQ(copies[i]->Font().name, "DejaVu Sans");
    EXPECT_EQ(copies[i]->NameColumnWidth(),
              std::max({UnitWidth(pkFont, "id"), UnitWidth(expected, "name"), UnitWidth(expected, "code"),
                        UnitWidth(expected, "note")}) + 6);
  }
  // Detached for the same reason as in the test above: the preferences end with this function, the
  // panel later.
  panel.SetDisplayPreferences(nullptr);
}

}  // namespace

// ---------------------------------------------------------------- pictures

namespace {

// Customer and Orders side by side, every indicator kind, types shown.
QImage PaintEntitySheet(TCVPanel& panel, const QList<TCVEntityControl*>& symbols, int notation, QSize size) {
  // Changes the symbols it is given and leaves them that way, so a second call starts from the
  // settings of the first. Changed comes last for each symbol, when notation, types and shadow are
  // all in place, and gives it the size that is painted.
  panel.SetBackgroundColor(clWhite);
  for (TCVEntityControl* symbol : symbols) {
    symbol->SetNotation(notation);
    symbol->SetVisibleAttributeInfo(3);
    symbol->SetShadow(true);
    symbol->Changed();
  }
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  panel.PaintObjects(painter, TRect{0, 0, size.width(), size.height()}, 0, 0, 100, false, true, false);
  return image;
}

TEST_F(EntitySymbol, PaintsAsTheKeptPictureInEachNotation) {
  // These bounds matter for their position; the autosized symbols grow from 10 by 10 to their
  // content when the sheet calls Changed. Orders starts at 220 to leave room for Customer.
  customerSymbol->SetBounds(10, 10, 10, 10);
  orderSymbol->SetBounds(220, 10, 10, 10);
  customerSymbol->SetShowNotNullIndicator(true);
  for (int notation : {0, 1}) {
    SCOPED_TRACE(notation);
    const QImage image = PaintEntitySheet(panel, {customerSymbol, orderSymbol}, notation, QSize(400, 150));
    // Each notation has a picture of its own: entity-relational.png for 0 and entity-idef1x.png
    // for 1.
    ExpectLikeKeptPicture(image, QStringLiteral("entity-%1.png").arg(notation == 0 ? "relational" : "idef1x"));
  }
}

}  // namespace

// ---------------------------------------------------------------- screenshots for a reviewer


namespace {

// Each symbol kind in each notation drawn as its kept picture shows it (fonts
// DejaVu Sans); a PNG of each is saved for a reviewer when
// QUINTOR_SCREENSHOT_DIR names a folder (tests/diagram/screenshots.sh).
TEST_F(EntitySymbol, ScreenshotsOfEachSymbolKindInBothNotations) {
  // Without the variable the name is empty: the pictures are still compared, but none is written.
  const QString folder = qEnvironmentVariable("QUINTOR_SCREENSHOT_DIR");
  if (!folder.isEmpty()) ASSERT_TRUE(QDir().mkpath(folder));
  // These model objects are local, unlike the tables of the fixture, so the symbols showing them
  // cannot wait for TearDown to be released.
  TOtherSymbolObjects objects;
  panel.SetDiagramName("Main");
  panel.SetBackgroundColor(clWhite);
  customerSymbol->SetShowNotNullIndicator(true);
  customerSymbol->SetVisibleAttributeInfo(3);
  orderSymbol->SetVisibleAttributeInfo(3);

  auto* group = panel.CreateObject<TCVGroupBoxControl>();
  group->SetModelObject(&objects.box);
  auto* sub = panel.CreateObject<TCVSubCategoryControl>();
  sub->SetModelObject(&objects.subCategory);
  auto* text = panel.CreateObject<TCVTextAreaControl>();
  text->SetModelObject(&objects.area);
  auto* stampSymbol = panel.CreateObject<TCVStampControl>();
  stampSymbol->SetModelObject(&objects.stamp);
  // The casts give the list one common element type; without them the four pointer types could not
  // be deduced to a single one.
  for (TCVControl* control : {static_cast<TCVControl*>(group), static_cast<TCVControl*>(sub),
                              static_cast<TCVControl*>(text), static_cast<TCVControl*>(stampSymbol)})
    control->SetFont(attributeFont);
  // The group box gets a size here; later steps move the symbols but pass on the width and height
  // they have.
  group->SetBounds(10, 10, 160, 100);

  struct Shot {
    const char* name;
    QList<TCVControl*> shown;
    int style;
  };
  // The last value is the indicator style: 0 for texts, 1 and 2 for the two sets of pictures.
  // Shots without an entity take 0.
  const Shot shots[] = {
      {"entity", {customerSymbol, orderSymbol}, 0},
      {"entity-pictures-1", {customerSymbol, orderSymbol}, 1},
      {"entity-pictures-2", {customerSymbol, orderSymbol}, 2},
      {"subcategory", {sub}, 0},
      {"textarea", {text}, 0},
      {"groupbox", {group}, 0},
      {"stamp", {stampSymbol}, 0},
  };
  for (int notation : {0, 1}) {
    for (const Shot& shot : shots) {
      SCOPED_TRACE(shot.name);
      // Only the symbols of the shot lie in the painted area.
      for (TCVControl* control : panel.Controls()) {
        control->SetNotation(notation);
        control->SetBounds(5000, 5000, control->Width(), control->Height());
      }
      for (TCVEntityControl* symbol : {customerSymbol, orderSymbol}) symbol->SetIndicatorStyle(shot.style);
      int left = 10;
      for (TCVControl* control : shot.shown) {
        // Notation and style may alter the size, so the symbol is measured before its width is
        // used to place it and the next one.
        control->Changed();
        control->SetBounds(left, 10, control->Width(), control->Height());
        left += control->Width() + 30;
      }
      // After the loop, left is the end of the row plus a gap of 30, so it serves as the image
      // width: a single symbol 100 wide gives 10 + 100 + 30 = 140.
      QImage image(left, 160, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      panel.PaintObjects(painter, TRect{0, 0, image.width(), image.height()}, 0, 0, 100, false, true, true);
      painter.end();
      // Shot and notation together make the name, such as entity-pictures-1-idef1x.png, so the
      // seven shots in two notations give fourteen separate pictures.
      const QString name = QStringLiteral("%1-%2.png").arg(shot.name, notation == 0 ? "relational" : "idef1x");
      ExpectLikeKeptPicture(image, QStringLiteral("screenshots/") + name);
      // The saved file has the same name as the kept picture, so the two can be laid side by side.
      if (!folder.isEmpty()) EXPECT_TRUE(image.save(folder + u'/' + name)) << name.toStdString();
    }
  }
  // The symbols go before the model objects they show.
  panel.Release();
}

}  // namespace
