// The kept inputs of the report-script fuzz target pass its check in every
// test run.

#include "ScriptCheck.h"
#include "fuzzcorpus.h"

#include <gtest/gtest.h>

TEST(ScriptFuzzCorpus, EveryKeptInputPassesTheCheck) {
  TestSupport::ReplayFuzzCorpus(QStringLiteral(QUINTOR_TEST_DATA "/fuzzcorpus-script"), FuzzChecks::CheckScript);
}
