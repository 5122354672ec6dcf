#include "frmDialog.h"
#include "frmProgress.h"
#include "frmSimple.h"
#include "zGraphics.h"

#include "formstest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

// Saves a picture of every form and of the drawing helpers' output for a
// reviewer to look at. Runs only when QUINTOR_SCREENSHOT_DIR names a folder;
// tests/forms/screenshots.sh runs it under Xvfb.
namespace {

QString ScreenshotFolder() { return qEnvironmentVariable("QUINTOR_SCREENSHOT_DIR"); }

void Save(QWidget* widget, const QString& name) {
  EXPECT_TRUE(widget->grab().save(QDir(ScreenshotFolder()).filePath(name + ".png"))) << name.toStdString();
}

void SaveDialog(const QString& name, const QString& ids, const QString& captions, const QString& message,
                TKORDialogKind kind) {
  FormsTest::OnModalWindow([name](QWidget* window) {
    Save(window, name);
    FormsTest::PressKey(window, Qt::Key_Escape);
  });
  ShowMessageDialog(ids, captions, message, kind);
}

}  // namespace

TEST(FormsScreenshotTest, SaveScreenshots) {
  if (ScreenshotFolder().isEmpty()) GTEST_SKIP() << "QUINTOR_SCREENSHOT_DIR is not set";
  ASSERT_TRUE(QDir().mkpath(ScreenshotFolder()));

  SaveDialog("FormDialog-question", "mbYes,mbNo,mbCancel", "+&Yes,&No,&Cancel",
             "Save changes to project Sales?", TKORDialogKind::Question);
  SaveDialog("FormDialog-error", "mbOK", "+&OK",
             "Model contains error(s). Please correct the errors first.\n\nEntity \"ORDER\": the primary key has no "
             "columns.\nRelationship \"R_12\": the parent entity is missing.",
             TKORDialogKind::Error);
  SaveDialog("FormDialog-info", "mbYesToAll,mbNoToAll,mbHelp", "\"Yes to &all\",+\"&No to all\",&Help",
             "Database imported. Do you want to view the log file?", TKORDialogKind::Information);

  TFormSimple simple;
  simple.setWindowTitle("Entity");
  auto* form = new QFormLayout(simple.ClientPanel());
  form->addRow("&Name:", new QLineEdit("CUSTOMER"));
  form->addRow("&Schema:", new QLineEdit("SALES"));
  simple.show();
  Save(&simple, "FormSimple");
  simple.HelpButton()->hide();
  simple.PlaceButtons();
  Save(&simple, "FormSimple-nohelp");
  simple.close();

  const std::unique_ptr<TFormProgress> progress = ShowProgressForm("Generating database. Please wait.");
  Save(progress.get(), "FormProgress");
  progress->SetCancellable(true);
  progress->SetCount(7, 20);
  progress->SetText("Importing database. Please wait. Reading table CUSTOMER.");
  progress->ProcessEvents();
  Save(progress.get(), "FormProgress-cancellable");
  progress->hide();

  // The connector end symbols: a row per symbol, a column per direction
  // (right, left, bottom, top), at 100 % on the left and 200 % on the right.
  // The grey frame is the symbol's box.
  QImage sheet(420, 380, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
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
  EXPECT_TRUE(sheet.save(QDir(ScreenshotFolder()).filePath("DrawRelationshipEnd.png")));
}
