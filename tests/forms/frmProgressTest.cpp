#include "frmProgress.h"

#include "zGraphics.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

TEST(FormProgressTest, ShowsItsTextInBold) {
  TFormProgress plain;
  EXPECT_EQ(plain.Text(), "Generation database. Please wait.");
  EXPECT_EQ(plain.objectName(), "FormProgress");

  const std::unique_ptr<TFormProgress> progress = ShowProgressForm("Importing database. Please wait.");
  ASSERT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->windowModality(), Qt::ApplicationModal);
  const auto* label = progress->findChild<QLabel*>("label");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(label->geometry().left(), 20);
  EXPECT_GE(progress->width(), label->sizeHint().width() + 40);
  EXPECT_FALSE(progress->findChild<QPushButton*>("bCancel")->isVisible());

  // A longer text widens the window; a shorter one does not narrow it.
  const int width = progress->width();
  progress->SetText("Importing database. Please wait. Reading the tables of the schema and their columns.");
  EXPECT_GT(progress->width(), width);
  const int wider = progress->width();
  progress->SetText("Done.");
  EXPECT_EQ(progress->width(), wider);

  progress->SetCount(3, 12);
  const auto* bar = progress->findChild<QProgressBar*>("bar");
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(bar->maximum(), 12);
  EXPECT_EQ(bar->text(), u"3 of 12");
}

TEST(FormProgressTest, CancelStopsTheOperation) {
  const std::unique_ptr<TFormProgress> progress = ShowProgressForm("Generating database. Please wait.");
  progress->SetCancellable(true);
  auto* cancel = progress->findChild<QPushButton*>("bCancel");
  ASSERT_TRUE(cancel->isVisible());
  // The user clicks Cancel while the operation runs its steps.
  QTimer::singleShot(20, cancel, [cancel] { cancel->click(); });
  int steps = 0;
  while (progress->ProcessEvents() && steps < 2000) {
    ++steps;
    QThread::msleep(1);
  }
  EXPECT_TRUE(progress->Cancelled());
  EXPECT_LT(steps, 2000);
  EXPECT_FALSE(cancel->isEnabled());
  // The window kept for the next operation starts it not cancelled.
  progress->SetCancellable(true);
  EXPECT_FALSE(progress->Cancelled());
  EXPECT_TRUE(cancel->isEnabled());
}

TEST(FormProgressTest, OnlyTheOperationClosesIt) {
  const std::unique_ptr<TFormProgress> progress = ShowProgressForm("Working.");
  EXPECT_FALSE(progress->close());  // the window manager's close is refused
  EXPECT_TRUE(progress->isVisible());
  EXPECT_FALSE(progress->Cancelled());  // and means nothing when it cannot cancel
  progress->Cancel();
  EXPECT_FALSE(progress->Cancelled());
  EXPECT_TRUE(progress->ProcessEvents());

  progress->SetCancellable(true);
  EXPECT_FALSE(progress->close());
  EXPECT_TRUE(progress->Cancelled());  // closing a cancellable one asks to cancel
  EXPECT_FALSE(progress->ProcessEvents());
  progress->hide();
}
