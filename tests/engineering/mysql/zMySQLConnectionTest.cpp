// The MySQL connection on the MariaDB server of the test script: a schema
// made by plain SQL is imported and checked object by object.

#include "fixturetarget.h"
#include "liveimport.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zIndex.h"
#include "zMySQLConnection.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zTrigger.h"
#include "zView.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::TServerKind;

// Calls ReadRule directly with plain text, so it needs no server and runs where the import test
// below is skipped. The lower-case "set default" row requires matching without regard to case, and
// the empty row requires that a missing rule reads as None and does not fail.
TEST(MySQLRules, InformationSchemaRuleNames) {
  struct Case {
    const char* text;
    TKORReferentialAction rule;
  };
  // RESTRICT is the server's default, which SHOW CREATE TABLE leaves out.
  const Case cases[] = {{"CASCADE", TKORReferentialAction::Cascade},   {"SET NULL", TKORReferentialAction::SetNull},
                        {"set default", TKORReferentialAction::SetDefault}, {"RESTRICT", TKORReferentialAction::None},
                        {"NO ACTION", TKORReferentialAction::None},      {"", TKORReferentialAction::None}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TMySQLConnection::ReadRule(QLatin1StringView(c.text)), c.rule);
  }
}

// Gives each test two fresh databases on the same server and a dictionary whose target is set
// before anything is imported. m_target is declared first, so it exists before SetUp uses its id
// and is destroyed after the dictionary.
class MySQLImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto access = TestSupport::ServerAccess(TServerKind::MariaDB);
    // A skip here leaves SetUp at once and the test body does not run, so the null database
    // pointers are not reached and the access is dereferenced only when it is there.
    if (!access) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::MariaDB);
    m_scratch = std::make_unique<TestSupport::TScratchDatabase>(TServerKind::MariaDB, *access);
    m_other = std::make_unique<TestSupport::TScratchDatabase>(TServerKind::MariaDB, *access);
    m_dictionary.SetTargetDBMS(QLatin1StringView(TestSupport::TFixtureTarget::kId));
  }
  // Connects to m_scratch, under the same target id as the dictionary. A statement that means
  // m_other has to qualify the table with that database's name. The caller owns the connection.
  std::unique_ptr<TDBConnection> Connect() {
    return TestSupport::ConnectTo(TServerKind::MariaDB, m_scratch->Access(),
                                  QLatin1StringView(TestSupport::TFixtureTarget::kId));
  }

  TestSupport::TFixtureTarget m_target;
  std::unique_ptr<TestSupport::TScratchDatabase> m_scratch;
  std::unique_ptr<TestSupport::TScratchDatabase> m_other;  // for a foreign key into another database
  TKORDataDictionary m_dictionary;
};

// Gives null when the item found is not an attribute. The test asserts the columns whose names
// hold quoting characters before it looks into them, because those names depend on the unquoting
// being right.
TKORAttribute* Column(TKOREntity& entity, const char* name) {
  return dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(QString::fromUtf8(name)));
}

TEST_F(MySQLImportTest, ImportsADatabaseMadeBySomeoneElse) {
  std::unique_ptr<TDBConnection> connection = Connect();
  const QString other = m_other->Access().database;
  // The order matters: remote and parent come before `odd name`, whose foreign keys refer to them,
  // and the view and trigger come after parent. fk_a and fk_b use the same columns with opposite
  // rules, so delete and update rules mixed up would show. The key two lists the columns the other
  // way round, (q_id, p_id), and so cannot serve as the index fk_a needs; the server has to make
  // one.
  TestSupport::RunStatements(
      *connection,
      QStringList{
          QStringLiteral("CREATE TABLE `%1`.remote (id INT NOT NULL PRIMARY KEY) ENGINE=InnoDB").arg(other),
          "CREATE TABLE parent (id INT NOT NULL, qid INT NOT NULL, name VARCHAR(20) DEFAULT 'it''s',"
          " ts TIMESTAMP NULL DEFAULT current_timestamp(), n INT DEFAULT NULL, PRIMARY KEY (id, qid))"
          " ENGINE=InnoDB COMMENT='The parents'",
          QStringLiteral(
              "CREATE TABLE `odd name` (`cid` INT(10) UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
              " p_id INT, q_id INT, `back``tick` VARCHAR(5) DEFAULT 'x', `quo'te` DECIMAL(10,2) DEFAULT 1.50,"
              " color ENUM('red','green') NOT NULL DEFAULT 'red', t INT CHECK (t < 5), remote_id INT,"
              " CONSTRAINT fk_a FOREIGN KEY (p_id, q_id) REFERENCES parent (id, qid)"
              " ON DELETE CASCADE ON UPDATE SET NULL,"
              " CONSTRAINT fk_b FOREIGN KEY (p_id, q_id) REFERENCES parent (id, qid)"
              " ON DELETE SET NULL ON UPDATE CASCADE,"
              " CONSTRAINT fk_remote FOREIGN KEY (remote_id) REFERENCES `%1`.remote (id),"
              " CONSTRAINT ck_s CHECK (`back``tick` <> 'y'), FULLTEXT KEY ft (`back``tick`),"
              " KEY two (q_id, p_id)) ENGINE=InnoDB")
              .arg(other),
          "CREATE TABLE bare (a INT) ENGINE=MyISAM",
          "CREATE TABLE node (id INT NOT NULL PRIMARY KEY, parent_id INT, UNIQUE KEY uq_parent (parent_id),"
          " CONSTRAINT fk_node FOREIGN KEY (parent_id) REFERENCES node (id)) ENGINE=InnoDB",
          "CREATE TABLE noprim (a INT, b INT, KEY ix_a (a DESC))",
          "CREATE VIEW v_parent AS SELECT p.id, p.name FROM parent p WHERE p.name <> 'x.y'",
          "CREATE TRIGGER parent_bi BEFORE INSERT ON parent FOR EACH ROW SET NEW.n = 1",
          "CREATE PROCEDURE count_parents(IN min_id INT, OUT total INT)\nBEGIN\n"
          "  SELECT COUNT(*) INTO total FROM parent WHERE id >= min_id;\nEND",
      });
  // No selection is passed, so ImportAll first fills it with the connection's table names. A
  // failed import ends the test here, as the checks below read what it put into the dictionary.
  ASSERT_TRUE(TestSupport::ImportAll(*connection, m_dictionary));
  const std::string log = TestSupport::LogText(*connection);
  EXPECT_EQ(connection->ErrorCount(), 0) << log;

  TKOREntity* parent = m_dictionary.FindEntity(QStringLiteral("parent"));
  TKOREntity* odd = m_dictionary.FindEntity(QStringLiteral("odd name"));
  TKOREntity* bare = m_dictionary.FindEntity(QStringLiteral("bare"));
  TKOREntity* node = m_dictionary.FindEntity(QStringLiteral("node"));
  TKOREntity* noprim = m_dictionary.FindEntity(QStringLiteral("noprim"));
  ASSERT_TRUE(parent && odd && bare && node && noprim) << log;
  // The view must not turn up as a table as well; it is looked up among the views at the end.
  EXPECT_FALSE(m_dictionary.FindEntity(QStringLiteral("v_parent")));
  // The engine comes back in upper case with spaces round the sign, and the table's comment goes
  // to the description, not into the options.
  EXPECT_EQ(parent->TableOptions(), QStringLiteral("ENGINE = INNODB"));
  EXPECT_EQ(bare->TableOptions(), QStringLiteral("ENGINE = MYISAM"));
  EXPECT_EQ(parent->Description(), QStringLiteral("The parents"));

  // Columns: types, flags and defaults as the model keeps them.
  const TKORDataType& cid = Column(*odd, "cid")->GetDataType();
  EXPECT_TRUE(cid.Unsigned());
  EXPECT_TRUE(cid.AutoNumber());
  EXPECT_TRUE(Column(*odd, "cid")->IsNotNull());
  EXPECT_FALSE(Column(*odd, "p_id")->IsNotNull());
  // The stored default 'it''s' loses its outer quotes and the doubled quote becomes one.
  EXPECT_EQ(Column(*parent, "name")->GetDefaultValue(), QStringLiteral("it's"));
  // Square brackets mark an expression, so that current_timestamp() is not taken for literal text
  // such as the default of name above.
  EXPECT_EQ(Column(*parent, "ts")->GetDefaultValue(), QStringLiteral("[current_timestamp()]"));
  // An explicit DEFAULT NULL on a nullable column reads like no default.
  EXPECT_TRUE(Column(*parent, "n")->GetDefaultValue().isEmpty());
  // The doubled backtick of the SQL stands for one in the name, so the model must know the column
  // as back`tick.
  ASSERT_TRUE(Column(*odd, "back`tick"));
  EXPECT_EQ(Column(*odd, "back`tick")->GetDefaultValue(), QStringLiteral("x"));
  ASSERT_TRUE(Column(*odd, "quo'te"));
  // Compared as text: the trailing zero of 1.50 has to survive, which a trip through a number
  // would lose.
  EXPECT_EQ(Column(*odd, "quo'te")->GetDefaultValue(), QStringLiteral("1.50"));
  EXPECT_EQ(Column(*odd, "color")->GetDataType().Items(), QStringLiteral("'red','green'"));
  // A check written on the column stays with the column. That is why the table's own constraints,
  // counted further down, hold ck_s alone.
  EXPECT_EQ(Column(*odd, "t")->GetCheckConstraint(), QStringLiteral("`t` < 5"));

  // Keys and indexes.
  EXPECT_EQ(parent->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("id, qid"));
  // MySQL names each primary key PRIMARY, so there is no name of its own to keep.
  EXPECT_TRUE(parent->PKConstraint().NameTemplate().isEmpty());
  EXPECT_TRUE(noprim->PKConstraint().GetAttributeIDs().isEmpty());
  EXPECT_EQ(bare->Indexes().Count(), 0);
  QStringList indexes;
  odd->Indexes().GetNames(indexes);
  // Sorted so that the comparison does not depend on the order in which the server lists the
  // indexes.
  indexes.sort();
  // The indexes the server made for fk_a and fk_remote come back with the keys.
  EXPECT_EQ(indexes, (QStringList{"ft", "two"})) << log;
  auto* two = dynamic_cast<TKORIndex*>(odd->Indexes().FindByName(QStringLiteral("two")));
  // The index keeps its own column order, q_id before p_id, although the foreign keys name the
  // same columns the other way round.
  EXPECT_EQ(two->AttributeIDs().GetNamesText(), QStringLiteral("q_id, p_id"));
  EXPECT_TRUE(two->IndexType().isEmpty());
  EXPECT_TRUE(two->SortOption().isEmpty());
  auto* ft = dynamic_cast<TKORIndex*>(odd->Indexes().FindByName(QStringLiteral("ft")));
  EXPECT_EQ(ft->IndexType(), QStringLiteral("FULLTEXT"));
  EXPECT_TRUE(ft->SortOption().isEmpty());
  auto* uq = dynamic_cast<TKORIndex*>(node->Indexes().FindByName(QStringLiteral("uq_parent")));
  ASSERT_TRUE(uq);
  // InnoDB can use this index for fk_node, yet it was declared in the table and must stay, unlike
  // the ones the server adds for a key by itself.
  EXPECT_EQ(uq->IndexType(), QStringLiteral("UNIQUE"));
  auto* ixA = dynamic_cast<TKORIndex*>(noprim->Indexes().FindByName(QStringLiteral("ix_a")));
  ASSERT_TRUE(ixA);
  EXPECT_EQ(ixA->SortOption(), QStringLiteral("DESC"));
  ASSERT_EQ(odd->TableConstraints().Count(), 1);
  auto* check = dynamic_cast<TKORConstraint*>(odd->GetTableConstraint(0));
  EXPECT_EQ(check->GetName(), QStringLiteral("ck_s"));
  // The value is SQL text, so the backtick stays doubled here, while the column's name in the
  // model has a single one.
  EXPECT_EQ(check->Value(), QStringLiteral("`back``tick` <> 'y'"));

  // Relationships: rules both ways, a self-reference, none into the other database.
  auto* fkA = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("fk_a")));
  ASSERT_TRUE(fkA) << log;
  EXPECT_EQ(fkA->ParentObjectID(), parent->ID());
  EXPECT_EQ(fkA->ChildObjectID(), odd->ID());
  EXPECT_EQ(fkA->Pairs().Count(), 2);
  EXPECT_EQ(fkA->GetForeignKeyNames(), QStringLiteral("p_id,q_id"));
  EXPECT_EQ(fkA->DeleteRule(), TKORReferentialAction::Cascade);
  EXPECT_EQ(fkA->UpdateRule(), TKORReferentialAction::SetNull);
  // p_id and q_id are outside the child's primary key, which is cid alone, so the relationship
  // does not identify the child.
  EXPECT_EQ(fkA->RelationshipType(), TKORRelationshipKind::NonIdentifying);
  auto* fkB = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("fk_b")));
  ASSERT_TRUE(fkB);
  EXPECT_EQ(fkB->DeleteRule(), TKORReferentialAction::SetNull);
  EXPECT_EQ(fkB->UpdateRule(), TKORReferentialAction::Cascade);
  auto* fkNode = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("fk_node")));
  ASSERT_TRUE(fkNode);
  EXPECT_EQ(fkNode->ParentObjectID(), node->ID());
  EXPECT_EQ(fkNode->ChildObjectID(), node->ID());
  // The parent lies in the other database and has no entity here. Leaving the key out is no error:
  // the error count above is still zero.
  EXPECT_FALSE(m_dictionary.FindRelationship(QStringLiteral("fk_remote")));
  EXPECT_EQ(m_dictionary.RelationshipCount(), 3);
  // The eight are cid, p_id, q_id, back`tick, quo'te, color, t and remote_id. fk_a and fk_b share
  // p_id and q_id, so a relationship that added its own key columns would raise the count.
  EXPECT_EQ(odd->Attributes().Count(), 8);  // no column made or lost by the relationships

  // Code: no database name, parameters kept.
  ASSERT_EQ(parent->Triggers().Count(), 1);
  // The names of the trigger and its table become placeholders, and the header is laid out in
  // lines ending in CR LF.
  EXPECT_EQ(dynamic_cast<TKORTrigger*>(parent->GetTrigger(0))->Code(),
            QStringLiteral("CREATE TRIGGER %triggername%\r\nBEFORE INSERT ON %tablename%\r\nFOR EACH ROW\r\n"
                           "SET NEW.n = 1"));
  TKORProcedure* procedure = m_dictionary.FindProcedure(QStringLiteral("count_parents"));
  ASSERT_TRUE(procedure);
  // Only the header is rewritten, with the parameters in the server's spelling, int(11) for INT.
  // The body keeps the plain line feeds it was created with.
  EXPECT_EQ(procedure->Code(), QStringLiteral("CREATE PROCEDURE %procname%(IN `min_id` int(11), OUT `total` int(11))\r\n"
                                              "BEGIN\n  SELECT COUNT(*) INTO total FROM parent WHERE id >= min_id;\nEND"));
  TKORView* view = m_dictionary.FindView(QStringLiteral("v_parent"));
  ASSERT_TRUE(view);
  // The server's form of the query qualifies names with the database, which must go. The literal
  // 'x.y' looks like a qualified name, so it shows that text inside quotes is left alone.
  EXPECT_EQ(view->Code(), QStringLiteral("CREATE VIEW %viewname% AS\r\nselect `p`.`id` AS `id`,`p`.`name` AS `name` "
                                         "from `parent` `p` where `p`.`name` <> 'x.y'"));
}

}  // namespace
