/*
 * Builds six windows in turn: labelled controls, colour buttons, the editor, a code panel, the
 * messages panel and links. Each is shown first and then passed to Look, which waits for it to be
 * exposed, measures it and returns a list of problems that must be empty. Further checks on
 * geometry, pixels or state cover what that measuring cannot tell, such as the side a glyph is on
 * or which row is selected. SampleGlyph and GreenArea belong together, as the one paints the exact
 * green the other searches for.
 */
#include "frmEditor.h"
#include "zButtonEdit.h"
#include "zCodeMemo.h"
#include "zCodePanel.h"
#include "zIntegerEdit.h"
#include "zLabeledPickers.h"
#include "zLayoutGroupBox.h"
#include "zMenuUtils.h"
#include "zMessagesBox.h"
#include "zMessagesPanel.h"
#include "zURLLabel.h"

#include "controlstest.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"

#include "WidgetLook.h"
#include "testsupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

// Every control as a user sees it: captions that fit, controls inside their
// window and clear of one another, and what each was set to show. The pictures
// are saved for a reviewer when QUINTOR_SCREENSHOT_DIR names a folder
// (tests/screenshots.sh runs this under Xvfb).
using testing::IsEmpty;

namespace {

// The name also becomes the picture's file name, so "CodePanel" is saved as CodePanel.png; two
// windows with the same name would overwrite one another.
QStringList Look(QWidget* window, const QString& name) { return WidgetLook::Look(window, name); }

// The columns and rows of the picture where the glyph's green shows.
QRect GreenArea(const QImage& image) {
  // Starts as a null rectangle, which a union ignores. Green pixels at (3, 4) and (10, 12) give
  // the area from one to the other. The colour must match exactly, so blended or greyed pixels do
  // not count.
  QRect area;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == qRgb(0x00, 0x80, 0x00)) area |= QRect(x, y, 1, 1);
  return area;
}

QPixmap SampleGlyph() {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(QColor(0x80, 0x80, 0x00));
  QPainter painter(&image);
  painter.setPen(Qt::black);
  painter.setBrush(QColor(0x00, 0x80, 0x00));
  // Drawn without antialiasing, the painter's default, so the inside of the ellipse is the pure
  // green that GreenArea looks for.
  painter.drawEllipse(2, 2, 11, 11);
  // Painting has to be finished before the image is converted.
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

// Controls made with new belong to their parent widget and go with the window, which is a local of
// the test. The EXPECT checks let the later windows run after a failure; the ASSERT checks end the
// test.
TEST(ControlsScreenshotTest, EveryControlShowsItsContentReadably) {
  // Labelled controls stacked by LayoutGroupBox, one hidden, one read-only.
  QWidget options;
  options.resize(440, 300);
  auto* box = new QGroupBox("Options", &options);
  box->move(10, 10);
  int order = 0;
  auto add = [&](QWidget* control, const QString& caption) {
    // Numbers follow the order of the calls: 0 for the name edit, 1 for the hidden one, up to 9
    // for the check box.
    SetTabOrderNumber(control, order++);
    // The check box is no labelled control and carries its own text, so its empty caption goes
    // unused.
    if (auto* labeled = dynamic_cast<TKORLabeledControl*>(control)) labeled->BoundLabel()->SetCaption(caption);
    return control;
  };
  auto* name = new TKORLabeledEdit(box);
  add(name, "&Name:");
  name->setText("CUSTOMER");
  auto* hidden = new TKORLabeledEdit(box);
  add(hidden, "Hidden:");
  // Hidden explicitly and before the layout, so showing the window later does not bring it back.
  hidden->hide();
  auto* target = new TKORLabeledComboBox(box);
  add(target, "&Target:");
  target->addItem("Test SQL 1");
  auto* port = new TKORLabeledIntegerEdit(box);
  add(port, "&Port:");
  port->SetValue(3306);
  auto* readOnly = new TKORLabeledEdit(box);
  add(readOnly, "Read only:");
  readOnly->setText("greyed");
  readOnly->SetReadOnlyEx(true);
  auto* file = new TKORLabeledFilePicker(box);
  add(file, "&Script file:");
  file->setText("/home/user/create.sql");
  auto* folder = new TKORLabeledDirectoryPicker(box);
  add(folder, "&Log folder:");
  folder->setText("/home/user/logs/");
  auto* color = new TKORLabeledColorPicker(box);
  add(color, "&Colour:");
  color->SetColor(QColor(0xFF, 0xFF, 0xC0));
  auto* font = new TKORLabeledFontPicker(box);
  add(font, "&Font:");
  font->setFont(QFont("DejaVu Sans", 10, QFont::Bold));
  auto* check = new QCheckBox("Create indexes on keys", box);
  add(check, QString());
  LayoutGroupBox(box, 420, 108);
  // The box stands at (10, 10), so adding 20 to its size leaves a margin of 10 pixels on all four
  // sides.
  options.resize(box->width() + 20, box->height() + 20);
  // Look waits for the window to be on screen but does not show it; without this call it would
  // wait out its deadline and report a problem.
  options.show();
  EXPECT_THAT(Look(&options, "LabeledControls"), IsEmpty());
  // Each label stands with its control: shown with it, and to its left or
  // above it; the hidden control's label is hidden too.
  for (auto* labeled : box->findChildren<QWidget*>()) {
    // The search returns plain widgets of all kinds, labels and inner parts included; the cast
    // picks out the labelled controls.
    auto* control = dynamic_cast<TKORLabeledControl*>(labeled);
    if (control == nullptr || control->BoundLabel() == nullptr) continue;
    const QWidget* label = control->BoundLabel();
    EXPECT_EQ(label->isVisible(), labeled->isVisible()) << label->objectName().toStdString();
    if (!labeled->isVisible()) continue;
    // right() and bottom() are the last pixels inside a rectangle, so the strict comparison allows
    // touching but no overlap: a label from 10 with width 50 ends at 59 and clears a control that
    // starts at 60.
    EXPECT_TRUE(label->geometry().right() < labeled->geometry().left() ||
                label->geometry().bottom() < labeled->geometry().top())
        << WidgetLook::Describe(label).toStdString();
  }

  // Colour buttons: glyph left, right, top; disabled; default; a font button.
  QWidget buttons;
  buttons.resize(420, 110);
  const struct {
    const char* caption;
    TButtonLayout layout;
    QColor color;
    bool enabled;
  } kinds[] = {{"&Left", TButtonLayout::blGlyphLeft, QColor(0xC0, 0xE0, 0xFF), true},
               {"Right", TButtonLayout::blGlyphRight, QColor(0xFF, 0xD0, 0xD0), true},
               {"Top", TButtonLayout::blGlyphTop, QColor(0xE0, 0xFF, 0xE0), true},
               {"Disabled", TButtonLayout::blGlyphLeft, QColor(0xF0, 0xF0, 0xF0), false}};
  int x = 10;
  for (const auto& kind : kinds) {
    auto* button = new TBitBtnWithColor(&buttons);
    button->setText(kind.caption);
    button->SetGlyph(SampleGlyph());
    button->SetLayout(kind.layout);
    button->SetColor(kind.color);
    button->setEnabled(kind.enabled);
    // Buttons 95 wide at steps of 100 start at 10, 110, 210 and 310 and end by 405 in a window of
    // 420. The tall one reaches down to 54, clear of the second row at 64.
    button->setGeometry(x, 10, 95, kind.layout == TButtonLayout::blGlyphTop ? 44 : 28);
    x += 100;
  }
  auto* ok = new TBitBtnWithColor(&buttons);
  ok->setText("OK");
  ok->SetKind(TBitBtnWithColorKind::bkOK);
  ok->setGeometry(10, 64, 95, 28);
  auto* plainFont = new TBitBtnWithColor(&buttons);
  plainFont->setText("Font");
  plainFont->SetColor(Qt::white);
  plainFont->setGeometry(110, 64, 95, 28);
  auto* picker = new TKORFilePicker(&buttons);
  picker->setText("/home/user/model.qtr");
  picker->setGeometry(210, 66, 170, 24);
  buttons.show();
  EXPECT_THAT(Look(&buttons, "ColourButtons"), IsEmpty());
  // The glyph stands where its layout puts it; a disabled button greys it.
  const QList<TBitBtnWithColor*> colourButtons = buttons.findChildren<TBitBtnWithColor*>();
  // The list also holds the OK and Font buttons, hence "at least". The four kinds were created
  // first and are taken from its front.
  ASSERT_GE(colourButtons.size(), 4);
  for (int i = 0; i < 4; ++i) {
    TBitBtnWithColor* button = colourButtons[i];
    // The button is grabbed alone, so positions in the picture count from its own corner.
    const QImage face = button->grab().toImage();
    const QRect green = GreenArea(face);
    SCOPED_TRACE(button->text().toStdString());
    if (!button->isEnabled()) {
      // The greyed glyph must have no pixel left in the exact green.
      EXPECT_TRUE(green.isEmpty());
      continue;
    }
    // An empty area has right and bottom at -1, which would pass the left and top checks below
    // without any glyph drawn.
    ASSERT_FALSE(green.isEmpty());
    switch (button->Layout()) {
    // For a face 95 pixels wide the middle is 47, and the whole green area must lie on the glyph's
    // side of it.
    case TButtonLayout::blGlyphLeft: EXPECT_LT(green.right(), face.width() / 2); break;
    case TButtonLayout::blGlyphRight: EXPECT_GT(green.left(), face.width() / 2); break;
    case TButtonLayout::blGlyphTop: EXPECT_LT(green.bottom(), face.height() / 2); break;
    default: break;
    }
  }

  // The editor on a script, with its find bar.
  TFormEditor editor;
  editor.setWindowTitle("SQL for Select");
  editor.AttachHighlighter();
  editor.Memo()->setText(
      "-- Customers with open orders\nSELECT C.ID, C.NAME, COUNT(O.ID) AS ORDERS\nFROM CUSTOMER C\n"
      "  JOIN ORDERS O ON O.CUSTOMER_ID = C.ID\nWHERE O.STATE = 'open'\nGROUP BY C.ID, C.NAME\nORDER BY 3 DESC;\n");
  ControlsTest::ShowActive(&editor);
  // The find bar is opened by its key, as a user would, and before Look so that it is measured and
  // in the picture.
  QTest::keyClick(editor.Memo(), Qt::Key_F, Qt::ControlModifier);
  editor.FindEdit()->setText("CUSTOMER");
  EXPECT_TRUE(editor.FindNext());
  EXPECT_THAT(Look(&editor, "FormEditor"), IsEmpty());
  EXPECT_TRUE(editor.FindEdit()->isVisible());
  // Compared in upper case because the script also holds "Customers" in its first line; a match on
  // either spelling passes.
  EXPECT_EQ(editor.Memo()->selectedText().toUpper(), "CUSTOMER");
  editor.hide();

  QWidget panelForm;
  panelForm.resize(420, 220);
  auto* panelLayout = new QVBoxLayout(&panelForm);
  auto* panel = new TCodePanel(&panelForm);
  panelLayout->addWidget(panel);
  panel->SetCodeText("CREATE TRIGGER T_ORDERS_BI FOR ORDERS\nBEFORE INSERT AS\nBEGIN\n  NEW.CREATED = "
                     "CURRENT_TIMESTAMP;\nEND");
  panelForm.show();
  EXPECT_THAT(Look(&panelForm, "CodePanel"), IsEmpty());

  // The messages panel with a selected row.
  TKORDataDictionary dictionary;
  // The dictionary is declared before the panel, so these objects outlive the panel that is given
  // pointers to them.
  auto* customer = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  customer->SetName("CUSTOMER");
  TKORAttribute* id = customer->AddChild<TKORAttribute>();
  id->SetName("ID");
  TKORMessagesPanel messages;
  messages.resize(520, 140);
  messages.AddMessage(MessageKind::Info, nullptr, "Model check started.");
  // Makes the error, the second message, the first new one; ShowFirstNewMessage must then select
  // row 1 rather than row 0.
  messages.MarkNextMessage();
  messages.AddMessage(MessageKind::Error, id, "The column has no data type.");
  messages.AddMessage(MessageKind::Warning, customer, "The table has no primary key.");
  messages.AddMessage(MessageKind::Hint, customer, "The table has no description.");
  messages.AddMessage(MessageKind::Found, customer, "Name: CUSTOMER");
  messages.show();
  messages.ShowFirstNewMessage();
  EXPECT_THAT(Look(&messages, "MessagesPanel"), IsEmpty());
  // The first new message is the selected row, and every row shows.
  EXPECT_EQ(messages.GetItemIndex(), 1);
  // Row 4 is the last of the five messages. Its rectangle is in viewport coordinates, so lying
  // inside the viewport means it shows without scrolling.
  const QRect lastRow = messages.ListBox()->visualRect(messages.ListBox()->model()->index(4, 0));
  EXPECT_TRUE(messages.ListBox()->viewport()->rect().contains(lastRow));

  // URL labels: plain, hovered, disabled, right-aligned.
  QWidget links;
  links.resize(320, 110);
  auto* plain = new TKORURLLabel(&links);
  plain->move(10, 10);
  plain->SetCaption(QString(MakerWebAddress));
  auto* hovered = new TKORURLLabel(&links);
  hovered->move(10, 35);
  hovered->SetCaption("info@korvanta.example");
  auto* disabled = new TKORURLLabel(&links);
  disabled->move(10, 60);
  disabled->SetCaption("&Disabled link");
  disabled->setEnabled(false);
  auto* right = new TKORURLLabel(&links);
  right->SetAlignment(Qt::AlignRight);
  // Ends at 310 across and 102 down, inside the window of 320 by 110.
  right->setGeometry(245, 85, 65, 17);
  right->SetCaption("Right-aligned");
  links.show();
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  // The enter event is sent directly, so the result does not hang on where the real pointer is. It
  // is handled before the call returns, and Look therefore pictures the hovered state.
  QApplication::sendEvent(hovered, &enter);
  EXPECT_THAT(Look(&links, "URLLabel"), IsEmpty());
  // The pointer over a link shows it in the link colour.
  EXPECT_EQ(hovered->FontColor(), hovered->LinkColor());
  // The plain link got no enter event and shows that the link colour comes from hovering.
  EXPECT_NE(plain->FontColor(), plain->LinkColor());
}
