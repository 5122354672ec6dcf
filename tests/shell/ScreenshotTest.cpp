#include "ScriptedPrompt.h"
#include "shellfixture.h"

#include <QPixmap>

// The main window with the sample model, saved as a PNG for a reviewer's look
// (tests/shell/screenshots.sh); skipped unless a folder is given.
TEST_F(ShellTest, ScreenshotOfTheMainWindow) {
  const QString folder = qEnvironmentVariable("QUINTOR_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "QUINTOR_SCREENSHOT_DIR is not set";
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  form->resize(1148, 836);
  QTest::qWait(200);
  EXPECT_TRUE(form->grab().save(folder + QLatin1String("/main-window.png")));
}
