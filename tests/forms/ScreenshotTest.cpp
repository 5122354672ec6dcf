#include "frmDialog.h"
#include "frmProgress.h"
#include "frmSimple.h"
#include "zGraphics.h"

#include "WidgetLook.h"
#include "formstest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

// Every form as a user sees it: captions that fit, controls inside their
// window and clear of one another, and the texts and buttons it was given.
// The pictures are saved for a reviewer when QUINTOR_SCREENSHOT_DIR names a
// folder (tests/screenshots.sh runs this under Xvfb).
using testing::IsEmpty;

namespace {

void ExpectDialogLooksRight(const QString& name, const QString& ids, const QString& captions, const QString& message,
                            TKORDialogKind kind, const QStringList& buttons) {
  SCOPED_TRACE(name.toStdString());
  FormsTest::OnModalWindow([&](QWidget* window) {
    EXPECT_THAT(WidgetLook::Look(window, name), IsEmpty());
    auto* dialog = qobject_cast<TFormDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    QStringList shown;
    for (QPushButton* button : dialog->Buttons()) shown << button->text();
    EXPECT_EQ(shown, buttons);
    const auto* memo = window->findChild<QTextEdit*>();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText(), message);
    // Every line of the message shows without scrolling.
    EXPECT_LE(dialog->LineCount() * dialog->LineHeight(), memo->viewport()->height());
    FormsTest::PressKey(window, Qt::Key_Escape);
  });
  ShowMessageDialog(ids, captions, message, kind);
}

// The x of a button's right edge in its window.
int RightEdge(const QWidget* widget) { return widget->mapTo(widget->window(), QPoint(widget->width(), 0)).x(); }

// Whether the area holds a pixel other than white and the frame's grey.
bool HasInk(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (pixel != qRgb(255, 255, 255) && pixel != QColor(Qt::lightGray).rgb()) return true;
    }
  return false;
}

}  // namespace

TEST(FormsScreenshotTest, EveryFormShowsItsContentReadably) {
  ExpectDialogLooksRight("FormDialog-question", "mbYes,mbNo,mbCancel", "+&Yes,&No,&Cancel",
                         "Save changes to project Sales?", TKORDialogKind::Question, {"&Yes", "&No", "&Cancel"});
  ExpectDialogLooksRight("FormDialog-error", "mbOK", "+&OK",
                         "Model contains error(s). Please correct the errors first.\n\nEntity \"ORDER\": the primary key "
                         "has no columns.\nRelationship \"R_12\": the parent entity is missing.",
                         TKORDialogKind::Error, {"&OK"});
  ExpectDialogLooksRight("FormDialog-info", "mbYesToAll,mbNoToAll,mbHelp", "\"Yes to &all\",+\"&No to all\",&Help",
                         "Database imported. Do you want to view the log file?", TKORDialogKind::Information,
                         {"Yes to &all", "&No to all", "&Help"});

  // OK, Cancel and Help in a row at the right; a hidden Help gives its place
  // to Cancel.
  TFormSimple simple;
  simple.setWindowTitle("Entity");
  auto* form = new QFormLayout(simple.ClientPanel());
  form->addRow("&Name:", new QLineEdit("CUSTOMER"));
  form->addRow("&Schema:", new QLineEdit("SALES"));
  simple.show();
  EXPECT_THAT(WidgetLook::Look(&simple, "FormSimple"), IsEmpty());
  EXPECT_LT(RightEdge(simple.OkButton()), RightEdge(simple.CancelButton()));
  EXPECT_LT(RightEdge(simple.CancelButton()), RightEdge(simple.HelpButton()));
  const int helpEdge = RightEdge(simple.HelpButton());
  simple.HelpButton()->hide();
  simple.PlaceButtons();
  EXPECT_THAT(WidgetLook::Look(&simple, "FormSimple-nohelp"), IsEmpty());
  EXPECT_EQ(RightEdge(simple.CancelButton()), helpEdge);
  simple.close();

  const std::unique_ptr<TFormProgress> progress = ShowProgressForm("Generating database. Please wait.");
  EXPECT_THAT(WidgetLook::Look(progress.get(), "FormProgress"), IsEmpty());
  EXPECT_EQ(progress->findChild<QPushButton*>()->isVisible(), false);
  progress->SetCancellable(true);
  progress->SetCount(7, 20);
  progress->SetText("Importing database. Please wait. Reading table CUSTOMER.");
  progress->ProcessEvents();
  EXPECT_THAT(WidgetLook::Look(progress.get(), "FormProgress-cancellable"), IsEmpty());
  EXPECT_TRUE(progress->findChild<QPushButton*>()->isVisible());
  EXPECT_EQ(progress->findChild<QProgressBar*>()->value() * 20 / progress->findChild<QProgressBar*>()->maximum(), 7);
  progress->hide();
}

TEST(FormsScreenshotTest, EndSymbolsAndBoxesDrawInsideTheirPlace) {
  // The connector end symbols: a row per symbol, a column per direction
  // (right, left, bottom, top), at 100 % on the left and 200 % on the right.
  // The grey frame is the symbol's box.
  QImage sheet(420, 380, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  QList<QRect> frames;
  for (int zoom : {100, 200}) {
    const int cell = zoom == 100 ? 30 : 55;
    const int left = zoom == 100 ? 10 : 150;
    for (int symbol = 1; symbol <= 5; ++symbol) {
      for (int direction = 0; direction < 4; ++direction) {
        const TRect box = direction < 2 ? TRect{0, 0, 22, 14} : TRect{0, 0, 14, 22};
        const QPoint origin(left + direction * cell, 10 + (symbol - 1) * cell);
        TRect frame = box;
        ScaleRect(frame, zoom);
        painter.setPen(QPen(Qt::lightGray, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(origin.x() + frame.left, origin.y() + frame.top, frame.Width() - 1, frame.Height() - 1));
        frames.append(QRect(origin.x() + frame.left, origin.y() + frame.top, frame.Width(), frame.Height()));
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(0xFF, 0xFF, 0xC0));
        DrawRelationshipEnd(painter, box, static_cast<TEndSymbol>(symbol), static_cast<TEndDirection>(direction),
                            -origin, zoom);
      }
    }
  }
  painter.setBrush(QColor(0xE0, 0xF0, 0xFF));
  DrawBox(painter, {TPenStyle::Solid, 1, TPenMode::Copy, clNavy}, {10, 300, 100, 360}, 0);
  DrawBox(painter, {TPenStyle::Solid, 2, TPenMode::Copy, clMaroon}, {110, 300, 200, 360}, 16);
  DrawBox(painter, {TPenStyle::Dash, 1, TPenMode::Copy, clGreen}, {210, 300, 300, 360}, 0);
  DrawBox(painter, {TPenStyle::Solid, 4, TPenMode::Copy, clBlack}, {310, 300, 400, 360}, 8);
  painter.end();
  EXPECT_TRUE(WidgetLook::SaveForReviewer(sheet, "DrawRelationshipEnd"));

  // Each symbol leaves ink in its box and none beyond it (a pixel of slack for
  // the pen); each box shows its pen's colour on its edge.
  for (const QRect& frame : frames) {
    EXPECT_TRUE(HasInk(sheet, frame)) << frame.x() << "," << frame.y();
    QImage outside = sheet.copy(frame.adjusted(-5, -5, 5, 5));
    QPainter blank(&outside);
    blank.fillRect(QRect(QPoint(4, 4), frame.adjusted(-1, -1, 1, 1).size()), Qt::white);
    blank.end();
    EXPECT_FALSE(HasInk(outside, outside.rect())) << frame.x() << "," << frame.y();
  }
  for (const auto& [point, colour] : {std::pair{QPoint(10, 330), clNavy}, {QPoint(110, 330), clMaroon},
                                      {QPoint(310, 330), clBlack}})
    EXPECT_EQ(QColor(sheet.pixel(point)), ToQColor(colour)) << point.x();
}
