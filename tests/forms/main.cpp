#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QStandardPaths>

// The forms need a widget application. Test discovery runs the program without
// ctest's environment, so without a display it falls back to the offscreen
// platform; a fixed style and font keep sizes and screenshots the same on every
// machine.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setOrganizationName(QStringLiteral("Korvanta"));
  QCoreApplication::setApplicationName(QStringLiteral("Quintor for Databases V4 Tests"));
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
