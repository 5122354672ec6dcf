#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

// One style and one installed font for every controls test, so that sizes and
// pictures come out the same on every machine.
namespace {

class TControlsEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new TControlsEnvironment);

}  // namespace
