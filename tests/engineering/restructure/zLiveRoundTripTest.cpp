// The round trip on both servers: a model is created live through the
// restructure engine, imported back into a new model and compared with the
// original. The model is built in the order the import reads the catalogue
// (sequences, domains, tables by name with their columns, indexes and
// constraints by name, then triggers, procedures, views and the foreign keys
// by child table and name), so that each imported object has the ID of its
// original and the comparison pairs them.

#include "liveimport.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDomain.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zRestructure.h"
#include "zSequence.h"
#include "zTrigger.h"
#include "zView.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::TServerKind;

// One column as Table() takes it. The text fields are stored on the attribute as written, even
// when they are empty or "0". For example {"AMOUNT", "NUMERIC", "9", 2, false, ""} becomes a
// nullable NUMERIC with length 9, precision 2 and an empty default.
struct TColumn {
  const char* name;
  const char* type;
  const char* length;
  int precision;
  bool notNull;
  // A literal stands bare, without SQL quotes (x, it's, 1), while an expression of the server
  // stands in square brackets, as in [CURRENT_TIMESTAMP].
  const char* defaultValue;
};

// Builds tables, keys and relationships as an import makes them.
class TModelBuilder {
public:
  // The builder keeps a reference only, so the dictionary must outlive it.
  explicit TModelBuilder(TKORDataDictionary& dictionary) : m_dictionary(dictionary) {}

  // Adds the table to the dictionary first, then its columns in the order given, then the key. The
  // returned reference is what the later calls for indexes, triggers and foreign keys work on.
  TKOREntity& Table(const char* name, std::initializer_list<TColumn> columns, std::initializer_list<const char*> key,
                    const QString& tableOptions = {}) {
    auto* entity = m_dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(QString::fromUtf8(name));
    entity->SetTableOptions(tableOptions);
    for (const TColumn& column : columns) {
      auto* attribute = entity->AddChild<TKORAttribute>();
      attribute->SetName(QString::fromUtf8(column.name));
      TKORDataType& type = attribute->GetDataType();
      type.SetTypeName(QString::fromUtf8(column.type));
      type.SetLength(QString::fromUtf8(column.length));
      type.SetPrecision(column.precision);
      attribute->SetNotNull(column.notNull);
      attribute->SetDefaultValue(QString::fromUtf8(column.defaultValue));
    }
    // This has to follow the column loop, because each key name is looked up among the columns
    // just added. The order of the list becomes the order of the key, so {"ORDER_ID", "LINE_NO"}
    // puts ORDER_ID first.
    for (const char* column : key) entity->PKConstraint().GetAttributeIDs().AddAttribute(Column(*entity, column));
    return *entity;
  }

  // Throws instead of returning null, so a misspelt name in a model ends the test with that name
  // in the message. It needs no dictionary, and the model functions also call it directly for
  // settings that TColumn has no field for.
  static TKORAttribute& Column(TKOREntity& entity, const char* name) {
    auto* attribute = dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(QString::fromUtf8(name)));
    if (!attribute) throw std::runtime_error(std::string("no column ") + name);
    return *attribute;
  }

  // The columns must already be in the table, and their order is the index's order. Type and sort
  // word are set even when empty, as the MySQL model passes them.
  TKORIndex& Index(TKOREntity& entity, const char* name, std::initializer_list<const char*> columns,
                   const char* type, const char* sort) {
    auto* index = entity.AddChild<TKORIndex>();
    index->SetNameTemplate(QString::fromUtf8(name));
    index->SetIndexType(QString::fromUtf8(type));
    index->SetSortOption(QString::fromUtf8(sort));
    for (const char* column : columns) index->AttributeIDs().AddAttribute(Column(entity, column));
    return *index;
  }

  // Each pair names the parent's column first and the child's second. Both tables must exist with
  // their columns, which is why the models add their foreign keys last.
  TKORRelationship& ForeignKey(const char* name, TKOREntity& parent, TKOREntity& child,
                               std::initializer_list<std::pair<const char*, const char*>> pairs,
                               TKORReferentialAction onDelete) {
    auto* relationship = m_dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
    relationship->SetParentObjectID(parent.ID());
    relationship->SetChildObjectID(child.ID());
    relationship->SetNameTemplate(QString::fromUtf8(name));
    // The relationship and its constraint each carry a name, and both get the same one.
    relationship->FKConstraint().SetNameTemplate(QString::fromUtf8(name));
    for (const auto& [parentColumn, childColumn] : pairs)
      relationship->AddPair(Column(parent, parentColumn).ID(), Column(child, childColumn).ID());
    relationship->SetDeleteRule(onDelete);
    // A relationship is identifying when it joins two different tables and every child column is
    // part of the child's primary key. FK_ORDERLINE_ORDERS is, as ORDER_ID belongs to the key
    // (ORDER_ID, LINE_NO); FK_ORDERS_CUSTOMER is not, as CUSTOMER_ID is outside the key.
    // FK_ORDERS_PARENT starts out false because ORDERS refers to itself.
    bool inKey = parent.ID() != child.ID();
    for (const auto& pair : pairs) inKey = inKey && child.IsInPrimaryKey(Column(child, pair.second).ID());
    relationship->SetRelationshipType(inKey ? TKORRelationshipKind::Identifying : TKORRelationshipKind::NonIdentifying);
    return *relationship;
  }

  // The caller must pass the object type that belongs to T, since both go to the dictionary
  // separately. The code may hold placeholders such as %procname% in place of the object's own
  // name.
  template <class T>
  T& Code(TKORObjectType type, const char* name, const QString& code) {
    auto* object = m_dictionary.AddNewObject<T>(type);
    object->SetName(QString::fromUtf8(name));
    object->SetCode(code);
    return *object;
  }

private:
  TKORDataDictionary& m_dictionary;
};

// The objects the comparison marked, as "name: added/removed/changed".
QStringList MarkedObjects(const TKORDataDictionary& imported, const TKORDataDictionary& original) {
  QStringList marks;
  // Runs once for each dictionary. Only the changed mark tells the side, so an object changed on
  // both sides gives two entries, "ORDERS: changed in import" and "ORDERS: changed in original".
  auto collect = [&marks](const TKORDataDictionary& dictionary, const char* side) {
    for (TKORNamedObject* object : dictionary) {
      auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object);
      if (!databaseObject) continue;
      if (databaseObject->AddedMark()) marks.append(object->GetName() + QStringLiteral(": added"));
      if (databaseObject->RemovedMark()) marks.append(object->GetName() + QStringLiteral(": removed"));
      if (databaseObject->ChangedMark())
        marks.append(object->GetName() + QStringLiteral(": changed in ") + QLatin1StringView(side));
    }
  };
  collect(imported, "import");
  collect(original, "original");
  // Sorting makes the list independent of the order of the objects in the dictionaries.
  marks.sort();
  return marks;
}

// The two scripts of every changed entity, for a readable failure.
std::string ChangedScripts(TKORDataDictionary& imported, TKORDataDictionary& original) {
  std::string text;
  // Walks the original only, so a table that exists just in the import gets no script here;
  // MarkedObjects still names it if it is marked.
  for (TKORNamedObject* object : original) {
    auto* entity = dynamic_cast<TKOREntity*>(object);
    if (!entity || !entity->ChangedMark()) continue;
    // A changed table may have no partner in the import, and its second script then reads
    // "(none)".
    auto* counterpart = dynamic_cast<TKOREntity*>(imported.FindCorresponding(entity));
    text += "--- original\n" + entity->GetCreateScript().toStdString() + "\n--- imported\n" +
            (counterpart ? counterpart->GetCreateScript().toStdString() : std::string("(none)")) + "\n";
  }
  return text;
}

class LiveRoundTripTest : public ::testing::TestWithParam<TServerKind> {
protected:
  // Without access data for the server the test is skipped and m_scratch stays null. The test body
  // does not run after a skip here, so it can use m_scratch without a check.
  void SetUp() override {
    const auto access = TestSupport::ServerAccess(GetParam());
    if (!access) GTEST_SKIP() << TestSupport::SkipHint(GetParam());
    m_scratch = std::make_unique<TestSupport::TScratchDatabase>(GetParam(), *access);
  }
  bool IsMySQL() const { return GetParam() == TServerKind::MariaDB; }
  // Both dictionaries and both connections of the test get this same ID, so the model is written
  // and read back under the same target.
  QString TargetID() const { return IsMySQL() ? QStringLiteral("mysql5") : QStringLiteral("firebird3"); }

  // A pointer, because the database can only be made once SetUp has the access data.
  std::unique_ptr<TestSupport::TScratchDatabase> m_scratch;
};

// Tables are added in name order, CUSTOMER, ORDERLINE, ORDERS, and foreign keys by child table and
// then name, so the one of ORDERLINE precedes the two of ORDERS. A new object has to go in at its
// place in this order, or the IDs of the import no longer match.
void BuildFirebirdModel(TKORDataDictionary& dictionary) {
  TModelBuilder model(dictionary);
  dictionary.AddNewObject<TKORSequence>(KORObjectType::Sequence)->SetName(QStringLiteral("SEQ_ORDERS"));
  auto* amount = dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain);
  amount->SetName(QStringLiteral("D_AMOUNT"));
  amount->DataType().SetTypeName(QStringLiteral("NUMERIC"));
  amount->DataType().SetLength(QStringLiteral("9"));
  amount->DataType().SetPrecision(2);
  amount->SetCheckConstraint(QStringLiteral("VALUE > 0"));

  TKOREntity& customer = model.Table("CUSTOMER",
                                     {{"ID", "INTEGER", "0", 0, true, ""},
                                      {"NAME", "VARCHAR", "40", 0, true, "x"},
                                      {"NOTE", "BLOB TEXT", "0", 0, false, ""}},
                                     {"ID"});
  // ORDERLINE refers to ORDERS but comes before it, since the name decides the place. The
  // reference itself is added further down, when both tables exist.
  TKOREntity& line = model.Table("ORDERLINE",
                                 {{"ORDER_ID", "INTEGER", "0", 0, true, ""},
                                  {"LINE_NO", "INTEGER", "0", 0, true, ""},
                                  {"QTY", "INTEGER", "0", 0, false, "1"}},
                                 {"ORDER_ID", "LINE_NO"});
  TKOREntity& orders = model.Table("ORDERS",
                                   {{"ID", "INTEGER", "0", 0, true, ""},
                                    {"CUSTOMER_ID", "INTEGER", "0", 0, false, ""},
                                    {"PARENT_ID", "INTEGER", "0", 0, false, ""},
                                    {"AMOUNT", "NUMERIC", "9", 2, false, ""},
                                    {"CREATED", "TIMESTAMP", "0", 0, false, "[CURRENT_TIMESTAMP]"}},
                                   {"ID"});
  // The column repeats the domain's type, NUMERIC 9,2, and also points to the domain by ID, so the
  // domain must have been added before.
  TModelBuilder::Column(orders, "AMOUNT").SetDomainID(amount->ID());
  model.Index(orders, "IX_ORDERS_CREATED", {"CREATED"}, "", "DESCENDING");  // the sort words of the firebird3 target
  auto* check = orders.AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  check->SetNameTemplate(QStringLiteral("CK_ORDERS_ID"));
  check->SetValue(QStringLiteral("ID > 0"));
  auto* trigger = orders.AddChild<TKORTrigger>();
  trigger->SetName(QStringLiteral("ORDERS_BI"));
  trigger->SetCode(QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename%\r\nACTIVE BEFORE INSERT POSITION 0\r\n"
                                  "AS\r\nBEGIN\r\n  IF (NEW.CREATED IS NULL) THEN NEW.CREATED = CURRENT_TIMESTAMP;\r\n"
                                  "END"));
  model.Code<TKORProcedure>(KORObjectType::Procedure, "ORDER_TOTAL",
                            QStringLiteral("CREATE PROCEDURE %procname% (ORDER_ID INTEGER)\r\nRETURNS (TOTAL INTEGER)\r\n"
                                           "AS\r\nBEGIN\r\n  SELECT SUM(QTY) FROM ORDERLINE WHERE ORDER_ID = :ORDER_ID "
                                           "INTO :TOTAL;\r\n  SUSPEND;\r\nEND"));
  model.Code<TKORView>(KORObjectType::View, "V_ORDERS",
                       QStringLiteral("CREATE VIEW %viewname%\r\nAS\r\nSELECT ID, AMOUNT FROM ORDERS"));
  model.ForeignKey("FK_ORDERLINE_ORDERS", orders, line, {{"ID", "ORDER_ID"}}, TKORReferentialAction::Cascade);
  model.ForeignKey("FK_ORDERS_CUSTOMER", customer, orders, {{"ID", "CUSTOMER_ID"}}, TKORReferentialAction::None);
  // ON DELETE SET NULL needs a nullable child column, which PARENT_ID is.
  model.ForeignKey("FK_ORDERS_PARENT", orders, orders, {{"ID", "PARENT_ID"}}, TKORReferentialAction::SetNull);
}

// The counterpart for MariaDB, with names and values that need quoting: a table name with a space
// and a default with an apostrophe. In name order "order line" comes before "orders", because a
// space sorts before the letter s.
void BuildMySQLModel(TKORDataDictionary& dictionary) {
  TModelBuilder model(dictionary);
  // InnoDB enforces foreign keys, and all three tables take part in one.
  const QString innoDB = QStringLiteral("ENGINE = INNODB");
  TKOREntity& customer = model.Table("customer",
                                     {{"id", "INT", "11", 0, true, ""},
                                      {"name", "VARCHAR", "40", 0, true, "it's"},
                                      {"note", "TEXT", "0", 0, false, ""}},
                                     {"id"}, innoDB);
  // TColumn has no field for autonumbering, so it is set on the finished column.
  TModelBuilder::Column(customer, "id").GetDataType().SetAutoNumber(true);
  TKOREntity& line = model.Table("order line",
                                 {{"order_id", "INT", "11", 0, true, ""},
                                  {"line_no", "INT", "11", 0, true, ""},
                                  {"qty", "INT", "11", 0, false, "1"}},
                                 {"order_id", "line_no"}, innoDB);
  TKOREntity& orders = model.Table("orders",
                                   {{"id", "INT", "11", 0, true, ""},
                                    {"customer_id", "INT", "11", 0, false, ""},
                                    {"parent_id", "INT", "11", 0, false, ""},
                                    {"amount", "DECIMAL", "9", 2, false, "0.00"},
                                    {"created", "DATETIME", "0", 0, false, "[current_timestamp()]"}},
                                   {"id"}, innoDB);
  model.Index(orders, "ix_orders_created", {"created"}, "", "");
  // InnoDB needs an index on the child columns of a foreign key and makes one itself where none
  // exists. Here parent_id has its own index and customer_id has none, so the round trip covers
  // both cases.
  model.Index(orders, "ix_orders_parent", {"parent_id"}, "", "");
  auto* check = orders.AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  check->SetNameTemplate(QStringLiteral("ck_orders_id"));
  check->SetValue(QStringLiteral("`id` > 0"));
  // The trigger sits on the table with a space in its name, so the name put in for %tablename%
  // must be quoted for the statement to parse.
  auto* trigger = line.AddChild<TKORTrigger>();
  trigger->SetName(QStringLiteral("order_line_bi"));
  trigger->SetCode(QStringLiteral("CREATE TRIGGER %triggername%\r\nBEFORE INSERT ON %tablename%\r\nFOR EACH ROW\r\n"
                                  "SET NEW.qty = IFNULL(NEW.qty, 1)"));
  model.Code<TKORProcedure>(KORObjectType::Procedure, "order_total",
                            QStringLiteral("CREATE PROCEDURE %procname%(IN `wanted` int(11))\r\n"
                                           "BEGIN\r\n  SELECT SUM(qty) FROM `order line` WHERE order_id = wanted;\r\nEND"));
  // MariaDB keeps a rewritten select with quoted, qualified columns and aliases, not the text it
  // was sent. The model is written in that form so that the import can compare equal.
  model.Code<TKORView>(KORObjectType::View, "v_orders",
                       QStringLiteral("CREATE VIEW %viewname% AS\r\nselect `orders`.`id` AS `id`,`orders`.`amount` AS "
                                      "`amount` from `orders`"));
  model.ForeignKey("fk_line_orders", orders, line, {{"id", "order_id"}}, TKORReferentialAction::Cascade);
  model.ForeignKey("fk_orders_customer", customer, orders, {{"id", "customer_id"}}, TKORReferentialAction::None);
  model.ForeignKey("fk_orders_parent", orders, orders, {{"id", "parent_id"}}, TKORReferentialAction::SetNull);
}

// One connection creates the database from a prepared copy of the model, and a second one reads it
// back. The comparison then runs between the untouched original and the import.
TEST_P(LiveRoundTripTest, AModelCreatedLiveImportsBackTheSame) {
  TKORDataDictionary original;
  original.SetTargetDBMS(TargetID());
  if (IsMySQL())
    BuildMySQLModel(original);
  else
    BuildFirebirdModel(original);

  std::unique_ptr<TDBConnection> creator = CreateConnection(TestSupport::ServerDriverName(GetParam()));
  TKORSettingsList& params = creator->Params();
  const TestSupport::TServerAccess& access = m_scratch->Access();
  params.StoreValue(QStringLiteral("Host"), access.host);
  params.StoreValue(QStringLiteral("Port"), access.port);
  params.StoreValue(QStringLiteral("DatabaseName"), access.database);
  params.StoreValue(QStringLiteral("UserName"), access.user);
  params.StoreValue(QStringLiteral("Password"), access.password);
  creator->SetDBID(TargetID());
  // The engine works on this copy, while the original remains the side to compare with. The copy
  // must live until BuildDatabase has returned.
  std::unique_ptr<TKORDataDictionary> copy = original.PrepareForGeneration(false);
  // Restructure() gives a pointer that is used on the next line, so a null one ends the test here.
  ASSERT_TRUE(creator->Restructure());
  const bool built = creator->Restructure()->BuildDatabase(copy.get(), false);
  ASSERT_TRUE(built) << creator->Restructure()->Lines().join(u'\n').toStdString();

  std::unique_ptr<TDBConnection> reader = TestSupport::ConnectTo(GetParam(), access, TargetID());
  TKORDataDictionary imported;
  imported.SetTargetDBMS(TargetID());
  ASSERT_TRUE(TestSupport::ImportAll(*reader, imported));
  // Not fatal, so the comparison below still runs and shows what the logged errors led to.
  EXPECT_EQ(reader->ErrorCount(), 0) << TestSupport::LogText(*reader);

  // Sets the marks that MarkedObjects and ChangedScripts read, so it has to come before them.
  imported.MarkDifferences(original);
  // Both servers give back everything the model says; an INT AUTO_INCREMENT
  // key stays INT (the type tidying after the import keeps a type that may be
  // an autonumber column).
  const QStringList expected;
  // Comparing with an empty list, not a count of zero, makes a failure print the name and mark of
  // each differing object.
  EXPECT_EQ(MarkedObjects(imported, original), expected) << ChangedScripts(imported, original);
}

INSTANTIATE_TEST_SUITE_P(Servers, LiveRoundTripTest, ::testing::Values(TServerKind::MariaDB, TServerKind::Firebird),
                         [](const ::testing::TestParamInfo<TServerKind>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names.
                           return info.param == TServerKind::MariaDB ? std::string("MariaDB") : std::string("Firebird");
                         });

}  // namespace
