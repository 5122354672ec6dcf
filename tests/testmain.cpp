#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

// Every test program runs with Qt's test paths, so that nothing a test writes
// (settings, data folder) reaches the user's real configuration.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setOrganizationName(QStringLiteral("Korvanta"));
  QCoreApplication::setApplicationName(QStringLiteral("Quintor for Databases V4 Tests"));
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
