/*
 * Drives the display preferences dialog against a live project and looks for the effects in four
 * places: the stored values, symbols already on a diagram, symbols made afterwards, and painted
 * pixels. Stored values and existing symbols are prepared before the dialog is constructed,
 * because there is no separate load call. The tests then work the dialog's controls and finish
 * with SaveSettings, accept or reject. Snapshots of the preferences' XML or of a picture, taken
 * beforehand, serve as the reference for what must stay equal or must differ.
 */
#include "frmDisplayPreferences.h"

#include "cvConnectorBase.h"
#include "cvEntity.h"
#include "cvSymbols.h"
#include "diagramsfixture.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zRadioGroup.h"
#include "zTextArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

namespace {

class DisplayPreferencesTest : public DiagramsTest {
protected:
  TKORDisplayPreferences& Preferences() { return project->Diagrams().DisplayPreferences(); }
  QString Value(const char* key) { return Preferences().GetValue(QLatin1String(key)); }
  TCVControl* AddTextArea(int left, int top) {
    TKORNamedObject* area = project->AddObjectToDiagram(KORObjectType::TextArea, main, left, top, 0, 0);
    return SymbolOn(main, area);
  }
  // Walks the bounds of a, so b must be at least as large as a. Each comparison yields a bool that
  // adds 0 or 1 to the count.
  static int DifferingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
  }
};

// Loading and saving are checked apart. CollectValues fills a separate preferences object, so the
// first comparison goes key by key without touching the project; SaveSettings then writes to the
// project itself.
TEST_F(DisplayPreferencesTest, WhatIsLoadedIsSavedUnchanged) {
  // Values no control can show as they are: a system colour, a line style
  // beyond the list, a font with a pitch and colour.
  Preferences().SetValue(QStringLiteral("DefEntColor"), QString::number(clWindow));
  Preferences().SetValue(QStringLiteral("DefStampLineStyle"), QStringLiteral("6"));
  Preferences().SetValue(QStringLiteral("EntNameFont"), QStringLiteral("Courier New,12,BI,2,clMaroon,0"));
  Preferences().SetValue(QStringLiteral("PKIndicator"), QStringLiteral("#"));
  Preferences().SetValue(QStringLiteral("IndicatorBitmaps"), QStringLiteral("2"));
  Preferences().SetValue(QStringLiteral("CaptionFont"), QStringLiteral("Arial,7,U,0,clRed,0"));
  // The whole written text is kept, so a value that is merely reformatted on saving, such as a
  // colour name turned into a number, counts as a change.
  const QString before = Preferences().WriteXML();
  TFormDisplayPreferences dialog(*project);
  TKORDisplayPreferences collected;
  dialog.CollectValues(collected);
  for (const QString& key : EditedDisplayPreferences()) {
    // Names the key in the failure message, since the loop runs the same expectation for every
    // one.
    SCOPED_TRACE(key.toStdString());
    EXPECT_EQ(collected.GetValue(key), Preferences().GetValue(key));
  }
  dialog.SaveSettings();
  EXPECT_EQ(Preferences().WriteXML(), before);
  // Pins the number of keys the loop went through; with an empty list the loop would pass without
  // comparing anything.
  EXPECT_EQ(EditedDisplayPreferences().size(), 32);
}

TEST_F(DisplayPreferencesTest, TheControlsValuesAreStoredAndReachTheSymbols) {
  // The entity is there before the dialog, so its symbol can show that saving also updates what is
  // already drawn.
  TKOREntity* customer = AddEntity(QStringLiteral("Customer"), 20, 20);
  auto* symbol = static_cast<TCVEntityControl*>(SymbolOn(main, customer));
  TFormDisplayPreferences dialog(*project);
  // Style 0 is the one with editable texts; styles 1 and 2 make the indicator edits read-only, so
  // it is chosen before a text is entered.
  dialog.IndicatorStyle()->SetItemIndex(0);
  dialog.PKIndicator()->setText(QStringLiteral("#"));
  dialog.IndicatorPosition()->SetItemIndex(1);
  dialog.IndicatorLine()->setChecked(true);
  TStoredFont big;
  big.name = QStringLiteral("Arial");
  big.size = 14;
  big.bold = true;
  big.color = clNavy;
  dialog.SetPickerFont(QStringLiteral("EntNameFont"), big);
  dialog.SetPickerFont(QStringLiteral("StampFont"), big);
  dialog.ColorPicker(QStringLiteral("DefStampColor"))->SetColor(QColor(0, 0, 255));
  // The list index itself is what gets stored: index 3 comes back as "3" and becomes a pen width
  // of 3 on the text area made further down.
  dialog.IndexList(QStringLiteral("DefTextAreaLineWidth"))->setCurrentIndex(3);
  dialog.IndexList(QStringLiteral("DefGroupBoxLineStyle"))->setCurrentIndex(2);
  dialog.CheckBox(QStringLiteral("DefTextAreaTransParent"))->setChecked(true);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Value("PKIndicator"), QStringLiteral("#"));
  EXPECT_EQ(Value("IndicatorPosition"), QStringLiteral("1"));
  EXPECT_EQ(Value("UseIndicatorLine"), QStringLiteral("1"));
  EXPECT_EQ(Value("EntNameFont"), FontToText(big));
  EXPECT_EQ(Value("StampFont"), FontToText(big));
  // Colours are stored as the decimal number of the TColor, so the picker's QColor(0, 0, 255) has
  // to arrive as the number of clBlue.
  EXPECT_EQ(Value("DefStampColor"), QString::number(clBlue));
  EXPECT_EQ(Value("DefTextAreaLineWidth"), QStringLiteral("3"));
  EXPECT_EQ(Value("DefGroupBoxLineStyle"), QStringLiteral("2"));
  EXPECT_EQ(Value("DefTextAreaTransParent"), QStringLiteral("1"));
  // The symbol is neither recreated nor reloaded here: accepting the dialog has to push the new
  // values to it.
  EXPECT_EQ(symbol->PKText(), QStringLiteral("#"));
  EXPECT_EQ(symbol->IndicatorPosition(), 1);
  EXPECT_TRUE(symbol->IndicatorLine());
  EXPECT_EQ(symbol->NameFont(), big);
  // A new text area takes the new defaults.
  TCVControl* area = AddTextArea(200, 200);
  EXPECT_EQ(area->Pen().width, 3);
  EXPECT_TRUE(area->GetTransparent());
}

// Following the default is decided property by property. The painted entity keeps its own yellow
// brush, yet its pen was never changed and so turns red like that of the plain one.
TEST_F(DisplayPreferencesTest, SymbolsOnTheOldDefaultColourFollowTheNewOneAndOthersKeepTheirs) {
  TCVControl* plain = SymbolOn(main, AddEntity(QStringLiteral("Plain"), 20, 20));
  TKOREntity* paintedEntity = AddEntity(QStringLiteral("Painted"), 300, 20);
  TCVControl* painted = SymbolOn(main, paintedEntity);
  // The brush is taken over whole and only its colour replaced, so the colour is the one thing
  // that sets this symbol apart from the default.
  TStoredBrush yellow = painted->Brush();
  yellow.color = clYellow;
  painted->SetBrush(yellow);
  Relate(*static_cast<TKOREntity*>(plain->ModelObject()), *paintedEntity);
  TCVControl* opaqueArea = AddTextArea(20, 200);
  TCVControl* clearArea = AddTextArea(300, 200);
  // Transparency is the only difference between the two text areas: the opaque one turns silver,
  // while this one must keep its white brush and stay transparent.
  clearArea->SetTransparent(true);
  // A symbol on a second diagram shows that recolouring covers the project and not just one
  // diagram.
  TKORDiagram* second = project->Diagrams().NewDiagram();
  TCVControl* elsewhere = SymbolOn(second, AddEntity(QStringLiteral("Elsewhere"), 20, 20, second));

  TFormDisplayPreferences dialog(*project);
  dialog.ColorPicker(QStringLiteral("DefEntColor"))->SetColor(QColor(0, 255, 255));
  dialog.ColorPicker(QStringLiteral("DefEntLineColor"))->SetColor(QColor(255, 0, 0));
  dialog.ColorPicker(QStringLiteral("DefTextAreaColor"))->SetColor(QColor(192, 192, 192));
  dialog.ColorPicker(QStringLiteral("DefConLineColor"))->SetColor(QColor(0, 128, 0));
  dialog.SaveSettings();
  EXPECT_EQ(plain->Brush().color, clAqua);
  EXPECT_EQ(plain->Pen().color, clRed);
  EXPECT_EQ(elsewhere->Brush().color, clAqua);
  EXPECT_EQ(painted->Brush().color, clYellow);
  EXPECT_EQ(painted->Pen().color, clRed);
  EXPECT_EQ(opaqueArea->Brush().color, clSilver);
  EXPECT_EQ(clearArea->Brush().color, clWhite);
  EXPECT_TRUE(clearArea->GetTransparent());
  EXPECT_EQ(PanelOf(main).Connectors().front()->Pen().color, clGreen);
}

TEST_F(DisplayPreferencesTest, CancelLeavesThePreferencesAndTheSymbolsAlone) {
  TCVControl* symbol = SymbolOn(main, AddEntity(QStringLiteral("Customer"), 20, 20));
  // Both references are taken before the dialog exists, so a change made while opening it or while
  // working its controls would be noticed as well.
  const QString before = Preferences().WriteXML();
  const QImage picture = Picture(main);
  TFormDisplayPreferences dialog(*project);
  dialog.ColorPicker(QStringLiteral("DefEntColor"))->SetColor(QColor(0, 255, 255));
  dialog.IndicatorStyle()->SetItemIndex(2);
  dialog.reject();
  EXPECT_EQ(Preferences().WriteXML(), before);
  EXPECT_EQ(symbol->Brush().color, clWhite);
  EXPECT_EQ(DifferingPixels(Picture(main), picture), 0);
}

TEST_F(DisplayPreferencesTest, PictureIndicatorsMakeTheTextsReadOnlyAndThePreviewShowsThem) {
  TFormDisplayPreferences dialog(*project);
  dialog.IndicatorStyle()->SetItemIndex(0);
  // The picture in text style is the reference for the rest of the test: styles 1 and 2 must
  // differ from it, and going back to style 0 must reproduce it exactly.
  const QImage texts = dialog.PreviewImage();
  EXPECT_FALSE(dialog.PKIndicator()->ReadOnlyEx());
  int drawn = 0;
  // Counts the pixels that are not white. Asking for more than 500 keeps an empty preview from
  // passing as a drawn one.
  for (int y = 0; y < texts.height(); ++y)
    for (int x = 0; x < texts.width(); ++x) drawn += texts.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(drawn, 500);
  for (int style : {1, 2}) {
    SCOPED_TRACE(style);
    dialog.IndicatorStyle()->SetItemIndex(style);
    for (TKORLabeledEdit* edit : {dialog.PKIndicator(), dialog.FKIndicator(), dialog.PFIndicator()})
      EXPECT_TRUE(edit->ReadOnlyEx());
    EXPECT_GT(DifferingPixels(dialog.PreviewImage(), texts), 0);
  }
  dialog.IndicatorStyle()->SetItemIndex(0);
  EXPECT_FALSE(dialog.FKIndicator()->ReadOnlyEx());
  EXPECT_EQ(DifferingPixels(dialog.PreviewImage(), texts), 0);
  // The sample entity is the dialog's own: the model has no "Customer".
  EXPECT_EQ(Dictionary().FindEntity(QStringLiteral("Customer")), nullptr);
}

TEST_F(DisplayPreferencesTest, AChangedPreferenceIsSeenOnTheCanvasAndSurvivesSaveAndReopen) {
  TKOREntity* customer = AddEntity(QStringLiteral("Customer"), 20, 20);
  TKOREntity* order = AddEntity(QStringLiteral("Order"), 300, 20);
  Relate(*customer, *order);
  // Clears whatever adding the objects may have selected, so that a selection cannot make the
  // compared pictures differ.
  PanelOf(main).Selection().Clear();
  const QImage before = Picture(main);
  {
    // The dialog lives in its own block and is gone before the next picture is taken, so what is
    // painted then comes from the project's own state.
    TFormDisplayPreferences dialog(*project);
    dialog.IndicatorStyle()->SetItemIndex(1);
    dialog.IndicatorLine()->setChecked(true);
    dialog.ColorPicker(QStringLiteral("DefEntColor"))->SetColor(QColor(255, 255, 0));
    dialog.accept();
  }
  const QImage after = Picture(main);
  EXPECT_GT(DifferingPixels(before, after), 200);

  const QString file = TempFile(QStringLiteral("preferences.qtr"));
  project->SetFileName(file);
  ASSERT_TRUE(project->SaveProject());
  // From here on the fixture's project and main belong to a closed project; the remaining steps
  // use reopened and reopenedMain instead.
  project->Close();
  TKORProject* reopened = projects.NewProject();
  reopened->OpenProject(file);
  TKORDiagram* reopenedMain = reopened->Diagrams().GetMainDiagram();
  ASSERT_NE(reopenedMain, nullptr);
  EXPECT_EQ(reopened->Diagrams().DisplayPreferences().GetValue(QStringLiteral("IndicatorBitmaps")), QStringLiteral("1"));
  // Compares with the picture taken before saving, so the loaded preferences and symbols must
  // paint the same down to the pixel.
  EXPECT_EQ(DifferingPixels(Picture(reopenedMain), after), 0);
}

}  // namespace
