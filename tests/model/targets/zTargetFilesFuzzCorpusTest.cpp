#include <gtest/gtest.h>

#include "TargetFilesCheck.h"
#include "fuzzcorpus.h"

using namespace TestSupport;

// Every kept input is read or refused with a message; what is read and saved
// reads back the same.
TEST(DatabaseSettings, FuzzCorpusReplays) {
  ReplayFuzzCorpus(QStringLiteral(QUINTOR_TEST_DATA "/fuzzcorpus-definitions"), FuzzChecks::CheckDefinitionFile);
}

TEST(DataTypesFile, FuzzCorpusReplays) {
  ReplayFuzzCorpus(QStringLiteral(QUINTOR_TEST_DATA "/fuzzcorpus-datatypes"), FuzzChecks::CheckDataTypesFile);
}
