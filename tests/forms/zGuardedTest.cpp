/*
 * Checks that a throwing slot or action does not let its exception out but has it reported once,
 * with parent, message and detail. The fixture puts a recording handler in the place of the error
 * box before each test, and the tests read m_failures in the order of the throws. The last test
 * uses no fixture, so the default handler runs and the test itself closes the modal box.
 */
#include "zGuarded.h"

#include "formstest.h"
#include "zExceptions.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTextEdit>

#include <stdexcept>

namespace {

struct TFailure {
  QWidget* parent = nullptr;
  QString message;
  QString detail;
};

// Records what reaches the handler instead of showing the box.
class GuardedTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetGuardHandler([this](QWidget* parent, const QString& message, const QString& detail) {
      m_failures.append({parent, message, detail});
    });
  }
  // The handler captures this, so it has to go before the fixture is destroyed; GuardedDefaultTest
  // also needs the default box back.
  void TearDown() override { SetGuardHandler({}); }

  QList<TFailure> m_failures;
};

}  // namespace

TEST_F(GuardedTest, ExceptionsStopAtTheSlot) {
  QWidget window;
  QPushButton button(&window);
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, &window, Guarded(&window, [&] {
                     ++clicks;
                     throw EKORFileError("Unable to write \"a.sql\".", "disk full");
                   }));
  QObject::connect(&button, &QPushButton::clicked, &window,
                   Guarded(&window, [](bool) { throw std::runtime_error("bad state"); }));
  // An int carries no text, so this third failure gets the fixed message.
  QObject::connect(&button, &QPushButton::clicked, &window, Guarded(&window, [] { throw 42; }));
  button.click();
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(m_failures.size(), 3);
  EXPECT_EQ(m_failures[0].parent, &window);
  EXPECT_EQ(m_failures[0].message, "Unable to write \"a.sql\".");
  EXPECT_EQ(m_failures[0].detail, "disk full");
  EXPECT_EQ(m_failures[1].message, "bad state");
  EXPECT_EQ(m_failures[2].message, "An unexpected error occurred.");
}

TEST_F(GuardedTest, SlotGetsTheSignalArguments) {
  QPushButton button;
  button.setCheckable(true);
  bool seen = false;
  QObject::connect(&button, &QPushButton::toggled, &button, Guarded(&button, [&](bool checked) { seen = checked; }));
  button.click();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(RunGuarded(&button, [] {}));
  EXPECT_FALSE(RunGuarded(&button, [] { throw EKORError("no"); }));
  EXPECT_EQ(m_failures.size(), 1);
}

TEST(GuardedDefaultTest, ShowsTheErrorBox) {
  QString shown;
  // Set up before the throw: the box is modal, and RunGuarded returns only once Return has closed
  // it.
  FormsTest::OnModalWindow([&](QWidget* window) {
    if (auto* memo = window->findChild<QTextEdit*>("memo")) shown = memo->toPlainText();
    FormsTest::PressKey(window, Qt::Key_Return);
  });
  EXPECT_FALSE(RunGuarded(nullptr, [] { throw EKORError("Entity \"ORDER\" already exists."); }));
  EXPECT_EQ(shown, "Entity \"ORDER\" already exists.");
}
