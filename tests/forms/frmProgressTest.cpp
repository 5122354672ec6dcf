#include "frmProgress.h"

#include "zGraphics.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {
// Runs the event loop until the window shows the text and count last set;
// it shows them within 50 ms.
void WaitShown(TFormProgress& progress) {
  QElapsedTimer waited;
  waited.start();
  while (!progress.Shown() && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  ASSERT_TRUE(progress.Shown()) << "the window did not show its text and count within 5 s";
  EXPECT_EQ(progress.findChild<QLabel*>("label")->text(), progress.Text());
}
}  // namespace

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
  WaitShown(*progress);
  EXPECT_GT(progress->width(), width);
  const int wider = progress->width();
  progress->SetText("Done.");
  WaitShown(*progress);
  EXPECT_EQ(label->text(), "Done.");
  EXPECT_EQ(progress->width(), wider);

  progress->SetCount(3, 12);
  WaitShown(*progress);
  const auto* bar = progress->findChild<QProgressBar*>("bar");
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(bar->maximum(), 12);
  EXPECT_EQ(bar->text(), u"3 of 12");
}

// Counts the paint events a label receives, and the changes of its text they
// show.
class TPaintCounter : public QObject {
public:
  explicit TPaintCounter(QLabel* label) : m_label(label) { label->installEventFilter(this); }
  int paints = 0;
  int changes = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    ++paints;
    if (m_label->text() != m_painted) {
      ++changes;
      m_painted = m_label->text();
    }
    return false;
  }

private:
  QLabel* m_label;
  QString m_painted;
};

TEST(FormProgressTest, ShowsAtMostTwentyChangesASecondAndEndsOnTheExactCount) {
  const std::unique_ptr<TFormProgress> progress = ShowProgressForm("Importing database. Please wait.");
  auto* label = progress->findChild<QLabel*>("label");
  const auto* bar = progress->findChild<QProgressBar*>("bar");
  TPaintCounter painted(label);
  // An import of many small tables: a text and a count for each, and the
  // event loop run between them, as the operations do.
  constexpr int kTables = 20000;
  QElapsedTimer clock;
  clock.start();
  for (int i = 1; i <= kTables; ++i) {
    progress->SetText(QStringLiteral("Adding table T%1").arg(i));
    progress->SetCount(i, kTables);
    progress->ProcessEvents();
  }
  const qint64 elapsed = clock.elapsed();
  // Every change shown would be 20,000 changes and paints; at most one change
  // per 50 ms, plus the first and the last. A change is painted at once and
  // may be painted once more when the event loop next runs; the window gets a
  // few more paints as it is shown and exposed.
  EXPECT_LE(painted.changes, elapsed / 50 + 4) << "in " << elapsed << " ms";
  EXPECT_LE(painted.paints, 2 * painted.changes + 12) << painted.changes << " changes in " << elapsed << " ms";
  // The text set last is the window's, and the complete count shows at once.
  EXPECT_EQ(progress->Text(), QStringLiteral("Adding table T%1").arg(kTables));
  EXPECT_EQ(bar->value(), kTables);
  EXPECT_EQ(bar->text(), QStringLiteral("%1 of %1").arg(kTables));
  // The last text shows once the interval has passed, without another step.
  WaitShown(*progress);
  EXPECT_EQ(label->text(), progress->Text());
  progress->SetCount(0, 0);
  EXPECT_FALSE(bar->isVisible());
}

// The bar comes as soon as the operation knows its total, however soon after
// the text that came before it.
TEST(FormProgressTest, TheFirstCountShowsAtOnce) {
  const std::unique_ptr<TFormProgress> progress = ShowProgressForm("Altering database. Please wait.");
  const auto* bar = progress->findChild<QProgressBar*>("bar");
  progress->SetText(QStringLiteral("Reading the database"));
  progress->SetCount(1, 40);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 1);
  EXPECT_TRUE(progress->Shown());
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
