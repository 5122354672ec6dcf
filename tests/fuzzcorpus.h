#pragma once

// Replays the kept corpus of a fuzz target through the check the target runs
// (fuzz/*Check.h), so that a plain test run catches a regression on an input
// the fuzzer once found.

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QDir>
#include <QTemporaryDir>

namespace TestSupport {

template <class Check>
void ReplayFuzzCorpus(const QString& corpusFolder, Check check) {
  const QDir corpus(corpusFolder);
  const QStringList files = corpus.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << corpusFolder.toStdString();
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray bytes = ReadBytes(corpus.filePath(name));
    EXPECT_EQ(check(QByteArrayView(bytes), folder.path()), QString());
  }
}

}  // namespace TestSupport
