// Round trip on the shipped targets: the statements the targets' templates
// write for a model with every object kind, written as a script, read back by
// the SQL script importer into the same objects.

#include "zSQLParser.h"
#include "zShippedTargetsFixture.h"
#include "zSQLParserTokens.h"
#include "zSqlText.h"

#include <gtest/gtest.h>

namespace {

using namespace ShippedTargets;

std::string Joined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

// The statements as a script: each closed by the terminator; bodies of code
// between SET TERM lines where the target closes blocks with another
// terminator.
QStringList Names(const TKORNamedObjectsList& list) {
  QStringList names;
  for (const TKORNamedObject* object : list) names.append(object->GetName());
  return names;
}

template <class T>
QStringList NamesOf(const TKORDataDictionary& dictionary) {
  QList<T*> objects;
  dictionary.GetObjectsOfClass(objects);
  QStringList names;
  for (const T* object : objects) names.append(object->GetName());
  return names;
}

class SQLRoundTripTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SQLRoundTripTest, TheTargetsOwnScriptReadsBackIntoTheModel) {
  TKORDataDictionary original;
  original.SetTargetDBMS(QLatin1StringView(GetParam()));
  TSampleModel sample(original);
  const QString script = GenerateScripts(original).creation;

  TKORDataDictionary imported;
  imported.SetTargetDBMS(QLatin1StringView(GetParam()));
  TKORSQLParser parser;
  parser.SetDictionary(&imported);
  parser.Script() = TextLines(script);
  parser.Prepare();
  parser.Parse();
  SCOPED_TRACE(script.toStdString());
  for (const QString& line : parser.Lines()) {
    EXPECT_FALSE(line.startsWith(QLatin1StringView("Error : "))) << Joined(parser.Lines());
  }

  EXPECT_EQ(NamesOf<TKOREntity>(imported), NamesOf<TKOREntity>(original));
  QList<TKOREntity*> entities;
  original.GetEntities(entities);
  for (const TKOREntity* entity : std::as_const(entities)) {
    SCOPED_TRACE(entity->GetName().toStdString());
    const TKOREntity* copy = imported.FindEntity(entity->GetName());
    ASSERT_TRUE(copy);
    EXPECT_EQ(Names(copy->Attributes()), Names(entity->Attributes()));
    for (const TKORNamedObject* object : entity->Attributes()) {
      const auto* attribute = static_cast<const TKORAttribute*>(object);
      const auto* back = dynamic_cast<const TKORAttribute*>(copy->Attributes().FindByName(attribute->GetName()));
      if (!back) continue;
      SCOPED_TRACE(attribute->GetName().toStdString());
      EXPECT_EQ(back->IsPrimaryKey(), attribute->IsPrimaryKey());
      EXPECT_EQ(back->IsNotNull(), attribute->IsNotNull());
      EXPECT_EQ(back->GetDomainName(), attribute->GetDomainName());
      // An autonumber type comes back as its base type with autonumber on
      // ("INT AUTO_INCREMENT").
      const bool autoNumberType =
          static_cast<TKORTypeGroup>(attribute->GetDataType().GetTypeGroup()) == TKORTypeGroup::Autonumber;
      if (autoNumberType) {
        EXPECT_TRUE(back->GetDataType().AutoNumber() ||
                    back->GetDataType().ListName() == attribute->GetDataType().ListName());
      } else if (attribute->GetDomainName().isEmpty()) {
        EXPECT_EQ(back->GetDataType().ListName(), attribute->GetDataType().ListName());
      }
    }
    QStringList indexes = Names(copy->Indexes());
    EXPECT_TRUE(Names(entity->Indexes()).isEmpty() || indexes.contains(entity->GetIndex(0)->GetName())) << Joined(indexes);
    // The generation copy writes the names of autonumber triggers as the
    // target folds them.
    EXPECT_EQ(Names(copy->Triggers()).join(u',').toUpper(), Names(entity->Triggers()).join(u',').toUpper());
  }
  EXPECT_EQ(NamesOf<TKORDomain>(imported), NamesOf<TKORDomain>(original));
  EXPECT_EQ(NamesOf<TKORSequence>(imported), NamesOf<TKORSequence>(original));
  EXPECT_EQ(NamesOf<TKORView>(imported), NamesOf<TKORView>(original));
  EXPECT_EQ(NamesOf<TKORProcedure>(imported), NamesOf<TKORProcedure>(original));

  QList<TKORRelationship*> relationships;
  imported.GetObjectsOfClass(relationships);
  QList<TKORRelationship*> expected;
  original.GetObjectsOfClass(expected);
  ASSERT_EQ(relationships.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(relationships.at(i)->FKConstraint().GetName(), expected.at(i)->FKConstraint().GetName());
    EXPECT_EQ(relationships.at(i)->DeleteRule(), expected.at(i)->DeleteRule());
    EXPECT_EQ(relationships.at(i)->GetForeignKeyNames(), expected.at(i)->GetForeignKeyNames());
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedTargets, SQLRoundTripTest, ::testing::Values("mysql5", "interbase6", "firebird3"));

}  // namespace
