#pragma once

#include "ModalAnswer.h"
#include "main.h"
#include "testsupport.h"
#include "zOptions.h"
#include "zRegistry.h"
#include "zStrings.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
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

private:
  QTemporaryDir m_program;
};
