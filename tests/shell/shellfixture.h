#pragma once

#include "ModalAnswer.h"
#include "frmEntity.h"
#include "frmMain.h"
#include "testsupport.h"
#include "zOptions.h"
#include "zRegistry.h"
#include "zStrings.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

// A program folder of the test's own (the shipped definitions and the sample
// model) and an empty settings store; both go away with the test.
class ShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearSettings();
    ASSERT_TRUE(m_program.isValid());
    const QDir definitions(QStringLiteral(QUINTOR_SOURCE_DIR "/definitions"));
    ASSERT_TRUE(QDir().mkpath(ProgramFolder() + QLatin1String("definitions")));
    for (const QString& name : definitions.entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(definitions.filePath(name), ProgramFolder() + QLatin1String("definitions/") + name));
    ASSERT_TRUE(QDir().mkpath(ProgramFolder() + QLatin1String("sample models")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUINTOR_SOURCE_DIR "/sample models/licenses.qtr"), SampleModel()));
    SetAppFolder(ProgramFolder());
  }
  void TearDown() override {
    SetAppFolder(QString());
    ClearSettings();
  }

  static void ClearSettings() {
    TKORRegistryKey root{QString(RegistryRootKey)};
    root.DeleteKey();
    root.Flush();
    Options().Reset();
  }
  // Settings of an earlier start of this version: no first run.
  static void StoreLaterStart() {
    TKORRegistryKey application(RegistryRootKey + QLatin1String("\\Application"));
    application.WriteString(QStringLiteral("appversionnumber"), TFormMain::VersionText);
    application.WriteBool(QStringLiteral("firstrun"), false);
    application.Flush();
  }
  static void StoreOption(const QString& name, const QString& value) {
    TKORRegistryKey options(RegistryRootKey + QLatin1String("\\Options"));
    options.WriteString(name, value);
    options.Flush();
  }

  QString ProgramFolder() const { return m_program.path() + u'/'; }
  QString SampleModel() const { return ProgramFolder() + QLatin1String("sample models/licenses.qtr"); }

  // The main window shown with these command-line parameters, once its
  // deferred start-up has run.
  std::unique_ptr<TFormMain> Start(const QStringList& parameters = {}) {
    auto form = std::make_unique<TFormMain>(parameters);
    form->show();
    EXPECT_TRUE(WaitUntil([&] { return form->StartupDone(); }));
    return form;
  }

  // A later start with the sample model named on the command line, its
  // diagram on the window's canvas.
  std::unique_ptr<TFormMain> StartWithSample() {
    StoreLaterStart();
    auto form = Start({SampleModel()});
    EXPECT_NE(form->ActiveCanvas(), nullptr);
    return form;
  }

private:
  QTemporaryDir m_program;
};

// Confirms every entity dialog that comes up while it lives, as a user
// clicking OK: a new entity drawn on the diagram opens one.
inline TModalAnswer ConfirmEntityDialogs() {
  return TModalAnswer([](QWidget* modal) {
    auto* dialog = qobject_cast<TFormEntity*>(modal);
    if (!dialog || !dialog->isVisible()) return false;
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    return true;
  });
}
