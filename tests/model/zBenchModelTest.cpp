#include "zBenchModel.h"

#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zRelationship.h"
#include "zXml.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestSupport::TFixtureTarget;

namespace {

constexpr int kTables = 200;

QString DataDictContent(const QString& saved) {
  qsizetype position = 0;
  return XmlReadElement(QStringLiteral("DATADICT"), position, saved);
}

class BenchModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    counts = GenerateBenchModel(dictionary, kTables);
  }

  TFixtureTarget target;
  TKORDataDictionary dictionary;
  TBenchModelCounts counts;
};

// The mix the benchmarks rely on: every kind of object is there in about the
// share that was asked for, and every table is sound.
TEST_F(BenchModelTest, HoldsTheMixOfARealModel) {
  EXPECT_EQ(counts.tables, kTables);
  EXPECT_GT(counts.relationships, kTables * 13 / 10);
  EXPECT_LT(counts.relationships, kTables * 17 / 10);
  EXPECT_GT(counts.identifying, 0);
  EXPECT_GT(counts.compositeForeignKeys, 0);
  EXPECT_GT(counts.selfReferences, 0);
  EXPECT_GT(counts.uniqueConstraints, 0);
  EXPECT_GT(counts.checkConstraints, 0);
  EXPECT_GT(counts.indexes, 0);
  EXPECT_EQ(counts.views, kTables / 100);
  EXPECT_EQ(dictionary.RelationshipCount(), counts.relationships);

  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  ASSERT_EQ(entities.size(), kTables);
  int columns = 0;
  for (const TKOREntity* entity : std::as_const(entities)) {
    SCOPED_TRACE(entity->GetName().toStdString());
    QList<TKORAttribute*> key;
    entity->GetPrimaryKeyAttributes(key);
    EXPECT_GE(key.size(), 1);
    EXPECT_LE(key.size(), 4);
    EXPECT_GE(entity->Attributes().Count(), 3);
    columns += static_cast<int>(entity->Attributes().Count());
  }
  EXPECT_EQ(columns, counts.columns);
  QList<TKORRelationshipBase*> relationships;
  dictionary.GetRelationships(relationships);
  for (TKORRelationshipBase* relationship : std::as_const(relationships)) {
    QList<TKORAttribute*> foreignKey;
    relationship->GetForeignKeyAttributes(foreignKey);
    EXPECT_FALSE(foreignKey.isEmpty()) << relationship->GetName().toStdString();
  }
}

// One seed, one model: two runs give the same text, and the text reads back
// into the same model.
TEST_F(BenchModelTest, IsTheSameOnEveryRunAndReadsBack) {
  const QString saved = dictionary.SaveToXML();
  TKORDataDictionary again;
  again.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  GenerateBenchModel(again, kTables);
  EXPECT_EQ(again.SaveToXML(), saved);

  TKORDataDictionary other;
  GenerateBenchModel(other, kTables, 7);
  EXPECT_NE(other.SaveToXML(), saved);

  TKORDataDictionary loaded;
  loaded.LoadFromXML(DataDictContent(saved));
  EXPECT_EQ(loaded.SaveToXML(), saved);

  // The benchmarks share one model: writing the tables' statements, which
  // binds each constraint to its columns, leaves it as it was made.
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  for (TKOREntity* entity : std::as_const(entities)) entity->GetCreateScript();
  EXPECT_EQ(dictionary.SaveToXML(), saved);
}

}  // namespace
