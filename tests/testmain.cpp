#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef QUINTOR_TEST_WIDGETS
#include <QApplication>
using TTestApplication = QApplication;
#else
using TTestApplication = QCoreApplication;
#endif

#if defined(__SANITIZE_ADDRESS__)
// GCC 12's sanitizer runtime records each thread-local block of a library
// loaded at run time, for the leak check to scan. Where such a block lies 16
// bytes past a page boundary, as a heap block often does, it takes the block's
// bounds from the bytes before it, which belong to something else: the leak
// check then scans a range that does not exist and its tracer dies at the
// end of the process ("Tracer caught signal 11"), after every test passed.
// The Firebird client's blocks meet that often enough to fail a full run.
// Not recorded, the blocks are still found: they are heap blocks that the
// thread's vector of blocks points to.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

// Every test program runs with Qt's test paths, so that nothing a test writes
// (settings, data folder) reaches the user's real configuration. QSettings does
// not follow the test paths: its store goes to a folder of this run.
int main(int argc, char** argv) {
#ifdef QUINTOR_TEST_WIDGETS
  // Windows of the tests are never shown on a screen (also while ctest lists
  // the tests at build time, without the tests' environment).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setOrganizationName(QStringLiteral("Korvanta"));
  QCoreApplication::setApplicationName(QStringLiteral("Quintor for Databases V4 Tests"));
  TTestApplication app(argc, argv);
  QTemporaryDir settingsFolder;
  if (!settingsFolder.isValid()) return 2;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
