#include <gtest/gtest.h>

#include "ProjectFileCheck.h"
#include "fuzzcorpus.h"
#include "zProjectFixture.h"

using namespace TestSupport;

namespace {

// The folders the fuzz target looks targets up in.
struct TFuzzTargets {
  TFuzzTargets() {
    SetDefinitionsFolders({QStringLiteral(QUINTOR_FIXTURE_TARGETS) + u'/', QStringLiteral(QUINTOR_DEFINITIONS) + u'/'});
  }
  ~TFuzzTargets() { SetDefinitionsFolders({}); }
};

}  // namespace

// Every kept input opens or is refused with a message; one that opens saves,
// reopens and saves again to the same bytes.
TEST(ProjectFileTest, FuzzCorpusReplays) {
  const TFuzzTargets targets;
  const TFixedClock clock(QDateTime(QDate(2024, 6, 10), QTime(12, 0)));
  ReplayFuzzCorpus(QStringLiteral(QUINTOR_TEST_DATA "/fuzzcorpus"), FuzzChecks::CheckProjectFile);
}
