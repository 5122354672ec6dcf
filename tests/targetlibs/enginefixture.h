#pragma once

#include "zAttribute.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zEngine.h"
#include "zEngineSql.h"
#include "zEntity.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// A database folder of the engine in a temporary folder, filled by statements
// and read by a driver's connection.
class EngineFolderTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

  void Run(const TEngineDialect& dialect, const char* statement) {
    TEngineDatabase database(m_dir.path(), dialect);
    TEngineSql sql(database);
    sql.Execute(QLatin1StringView(statement));
  }

  // Imports every table and object of the folder, named without a trailing
  // separator, through the connection of the target.
  void Import(TDBConnection& connection, const char* target, TKORDataDictionary& dictionary) {
    connection.Params().StoreValue(QStringLiteral("DatabaseDirectory"), m_dir.path());
    connection.SetDBID(QLatin1StringView(target));
    dictionary.SetTargetDBMS(connection.DBID());
    connection.Connect();
    connection.GetTableNames(connection.SelectedTables());
    connection.ImportTables(dictionary);
    connection.ImportTriggers(dictionary);
    connection.ImportViews(dictionary);
    connection.ImportProcedures(dictionary);
  }

  QTemporaryDir m_dir;
};

// What a column of an imported table should be; a precision below 0 is not
// checked.
struct TExpectedColumn {
  const char* name;
  const char* type;
  const char* length;
  int precision;
  bool key;
};

inline void ExpectColumns(const TKOREntity& entity, std::initializer_list<TExpectedColumn> columns) {
  for (const TExpectedColumn& c : columns) {
    SCOPED_TRACE(c.name);
    auto* attribute = dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(QLatin1StringView(c.name)));
    ASSERT_TRUE(attribute);
    EXPECT_EQ(attribute->GetDataType().ListName(), QLatin1StringView(c.type));
    EXPECT_EQ(attribute->GetDataType().Length(), QLatin1StringView(c.length));
    if (c.precision >= 0) {
      EXPECT_EQ(attribute->GetDataType().Precision(), c.precision);
    }
    EXPECT_EQ(attribute->IsPrimaryKey(), c.key);
  }
}
