// The InterBase restructure: which tables it rebuilds, and how.

#include "fixturetarget.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zInterBaseConnection.h"

#include <gtest/gtest.h>

namespace {

// The connection brings the InterBase restructure. A rename recreates the
// table; a change of case alone does so only where the target quotes its
// names, since the server folds unquoted names to upper case.
TEST(InterBaseRestructure, RecreatesOnlyTablesTheServerSeesRenamed) {
  TestSupport::TFixtureTarget target;
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QLatin1StringView(TestSupport::TFixtureTarget::kId));
  auto* oldTable = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  auto* newTable = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  TInterBaseConnection connection;
  auto* restructure = dynamic_cast<TInterBaseRestructure*>(connection.Restructure());
  ASSERT_TRUE(restructure);
  TKORDatabaseSettings& settings = connection.DatabaseSettings();
  struct Case {
    const char* name;
    const char* oldName;
    const char* newName;
    const char* bracket;
    bool recreate;
  };
  const Case cases[] = {
      {"same name", "ORDERS", "ORDERS", "", false},
      {"renamed", "ORDERS", "ORDERS2", "", true},
      {"case only, unquoted", "ORDERS", "Orders", "", false},
      {"case only, quoted", "ORDERS", "Orders", "\"", true},
      {"renamed, quoted", "ORDERS", "SALES", "\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.BRACKETBEGIN = settings.BRACKETEND = QLatin1StringView(c.bracket);
    oldTable->SetName(QLatin1StringView(c.oldName));
    newTable->SetName(QLatin1StringView(c.newName));
    EXPECT_EQ(restructure->NeedsRecreate(*newTable, *oldTable), c.recreate);
  }
}

}  // namespace
