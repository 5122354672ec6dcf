/*
 * Exercises the data dictionary, the model that owns the top-level objects: how it numbers, names
 * and finds them, which events it fires, and how it is written to XML, read back, copied and
 * merged. Small helpers make single objects, while BuildModel fills a whole model for the round
 * trips, which save a source to text, load that text elsewhere and compare. TDictLink replaces
 * real relationships where a test has to decide what key synchronisation does. IDs count up from 2
 * in a new dictionary, and many expected numbers below rest on that.
 */
#include "zDataDictionary.h"

#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zBenchModel.h"
#include "zConstraint.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEncoding.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGroupbox.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRelationshipBase.h"
#include "zSequence.h"
#include "zSettingsList.h"
#include "zStamp.h"
#include "zSubCategory.h"
#include "zSubCategoryConnection.h"
#include "zTextArea.h"
#include "zTrigger.h"
#include "zView.h"
#include "zXml.h"

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using TestSupport::TFixtureTarget;

namespace {

// A relationship for the dictionary's side of key propagation: its key
// synchronisation is whatever the test gives it.
class TDictLink : public TKORRelationshipBase {
public:
  // The link holds its constraint and its pair list as members and is passed to both as their
  // owner. The type set here is the one by which a later test picks foreign keys out of a table's
  // constraints.
  explicit TDictLink(TKOROwner* owner) : TKORRelationshipBase(owner), m_fk(this), m_pairs(this) {
    SetObjectType(KORObjectType::Relationship);
    m_fk.SetID(1);
    m_fk.SetType(ConstraintType::ForeignKey);
    m_fk.SetLevel(ConstraintLevel::TableConstraint);
  }
  // Gives a bare link: sync, foreignKeys and removals are not carried over.
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TDictLink>(owner);
  }

  // Both ends go through EntityAt, so a link placed at a subcategory reports the table behind it.
  TKORTable* GetParentEntity() const override { return EntityAt(GetParentObject()); }
  TKORTable* GetChildEntity() const override { return EntityAt(GetChildObject()); }
  QList<QPair<int, int>> GetKeyPairIDs() const override { return {}; }
  QString GetParentKeyNames(bool) const override { return {}; }
  TKORRelationshipKind RelationshipType() const override { return TKORRelationshipKind::NonIdentifying; }
  TKORConstraint& FKConstraint() override { return m_fk; }
  TKORDatabaseObjectsList& Pairs() override { return m_pairs; }
  const TKORDatabaseObjectsList& Pairs() const override { return m_pairs; }
  bool SyncMark() const override { return m_syncMark; }
  void SetSyncMark(bool value) override { m_syncMark = value; }
  // True means that something changed, and PropagateKeys has to go on until no link reports a
  // change. Without a sync function the link answers false, like one that is already in step.
  bool SyncKeys(QList<TKOREntity*>& touched) override { return sync ? sync(*this, touched) : false; }
  void ApplyMandatoryParent() override { ++mandatoryApplied; }
  // Counts in two places: pairsRemoved goes with the link when it is deleted, while the counter
  // behind removals belongs to the test and can still be read afterwards.
  void RemoveAllPairs() override {
    ++pairsRemoved;
    if (removals) ++*removals;
  }
  void GetForeignKeyAttributes(QList<TKORAttribute*>& attributes) const override {
    // Looks the IDs up in the child table and keeps the order of foreignKeys. An ID without a
    // column is skipped, and nothing is added when the child end is no entity.
    if (const auto* child = dynamic_cast<const TKOREntity*>(GetChildEntity()))
      for (int id : foreignKeys)
        if (TKORAttribute* attribute = child->FindAttribute(id)) attributes.append(attribute);
  }

  // Called in place of real key synchronisation. It gets the link itself and the list to which it
  // may add the tables it changed.
  std::function<bool(TDictLink&, QList<TKOREntity*>&)> sync;
  QList<int> foreignKeys;
  int mandatoryApplied = 0;
  int pairsRemoved = 0;
  int* removals = nullptr;

private:
  // A subcategory at an end stands for its supertype.
  TKORTable* EntityAt(TKORNamedObject* end) const {
    // A table is its own answer. For another object the AOID is looked up in the model root, as
    // with KIND in BuildModel, whose AOID is the ID of CUSTOMER. Null comes back for an unset end,
    // for a link without a root, and for an AOID under which no table is found.
    if (auto* table = dynamic_cast<TKORTable*>(end)) return table;
    const TKORModelRoot* root = GetModelRoot(this);
    return end && root ? dynamic_cast<TKORTable*>(root->FindByID(end->AOID())) : nullptr;
  }

  TKORConstraint m_fk;
  TKORDatabaseObjectsList m_pairs;
  // A new link starts marked for synchronisation; PropagateKeys is expected to take the mark off
  // the links once they are settled.
  bool m_syncMark = true;
};

// A top-level object of a kind whose class the test needs nothing of.
class TDictPlain : public TKORDatabaseObject {
public:
  // The caller gives the type, since one class can serve for several kinds. CreateNew passes it
  // on, so a new object made from this one keeps its kind.
  TDictPlain(TKOROwner* owner, TKORObjectType type) : TKORDatabaseObject(owner) { SetObjectType(type); }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TDictPlain>(owner, ObjectType());
  }
};

// Makes the object itself instead of leaving the choice of class to AddNewObject, so a test class
// can get in. The number and the name are therefore set by hand before Add, and args go to the
// constructor behind the dictionary.
template <class T, class... Args>
T* AddPlain(TKORDataDictionary& dictionary, const QString& name, Args... args) {
  auto object = std::make_unique<T>(&dictionary, args...);
  object->SetID(dictionary.NextID());
  object->SetName(name);
  return dictionary.Add(std::move(object));
}

// Ties the ends by ID, so each may be a table or a subcategory of the same dictionary. The
// dictionary owns the link, and the returned pointer is good until the link is deleted or one of
// its end tables is, as the connections at a table go with it.
TDictLink* Link(TKORDataDictionary& dictionary, const TKORNamedObject& parent, const TKORNamedObject& child,
                const QString& name) {
  auto link = std::make_unique<TDictLink>(&dictionary);
  link->SetID(dictionary.NextID());
  link->SetName(name);
  link->SetParentObjectID(parent.ID());
  link->SetChildObjectID(child.ID());
  return dictionary.Add(std::move(link));
}

// The table is first added under a default name such as Entity1 and then renamed, so listeners
// that are already set see both an added and a renamed event.
TKOREntity* NewEntity(TKORDataDictionary& dictionary, const QString& name) {
  auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  entity->SetName(name);
  return entity;
}

// Column IDs count within each table on their own and start at 2: the first column is 2, the
// second 3. Tests that name columns by number, such as foreignKeys = {3, 2}, depend on the order
// of these calls.
TKORAttribute* NewColumn(TKOREntity& entity, const QString& name, const QString& type = QStringLiteral("INTEGER")) {
  TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
  attribute->SetName(name);
  attribute->GetDataType().SetTypeName(type);
  return attribute;
}

template <class T>
T* NewObject(TKORDataDictionary& dictionary, TKORObjectType type, const QString& name) {
  auto* object = dictionary.AddNewObject<T>(type);
  object->SetName(name);
  return object;
}

// Every kind of top-level object the model has: entities with columns, keys,
// indexes, triggers and table constraints, a domain and a sequence the columns
// use, a procedure, views, notes, a group box, a stamp, a subcategory with its
// connections; texts that need escapes, character references and line breaks.
void BuildModel(TKORDataDictionary& dictionary) {
  // One setting with a path and one that ends in a line break; the round trip has to give back
  // both unchanged.
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("SQLCREATEFILE"), QStringLiteral("C:/out/create.sql"));
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("BeginDatabaseScript"), QStringLiteral("-- begin\r\n"));
  auto* money = NewObject<TKORDomain>(dictionary, KORObjectType::Domain, QStringLiteral("MONEY"));
  money->DataType().SetTypeName(QStringLiteral("NUMERIC"));
  money->DataType().SetLength(QStringLiteral("12"));
  money->SetCheckConstraint(QStringLiteral("VALUE >= 0"));
  money->SetDescription(QStringLiteral("Betr\u00E4ge in \u20AC"));

  TKOREntity* customer = NewEntity(dictionary, QStringLiteral("CUSTOMER"));
  customer->SetDescription(QStringLiteral("Kunden & Lieferanten <alle>\r\nzweite Zeile \u20AC"));
  customer->SetToDo(QStringLiteral("Pr\u00FCfen: \u65E5\u672C \"quoted\""));
  customer->SetAbbreviation(QStringLiteral("CUS"));
  TKORAttribute* id = NewColumn(*customer, QStringLiteral("ID"));
  id->SetPrimaryKey(true);
  id->SetNotNull(true);
  TKORAttribute* name = NewColumn(*customer, QStringLiteral("NAME"), QStringLiteral("VARCHAR"));
  name->GetDataType().SetLength(QStringLiteral("40"));
  name->SetDescription(QStringLiteral("Name \u0141\u00F3d\u017A"));
  name->SetDefaultValue(QStringLiteral("'n/a'"));
  name->SetCheckConstraint(QStringLiteral("NAME <> ''"));
  // The column refers to the domain by ID, so MONEY has to exist before the table is filled.
  NewColumn(*customer, QStringLiteral("BALANCE"))->SetDomainID(money->ID());
  TKORIndex* index = customer->AddChild<TKORIndex>();
  // An index lists its columns by ID written as text, not by name or pointer.
  index->AttributeIDs() << QString::number(name->ID());
  index->SetIndexType(QStringLiteral("UNIQUE"));
  TKORTrigger* trigger = customer->AddChild<TKORTrigger>();
  trigger->SetCode(QStringLiteral("CREATE TRIGGER %triggername%\r\nBEGIN\r\n  -- \u00BFqu\u00E9?\r\nEND"));
  TKORConstraint* check =
      customer->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  check->SetValue(QStringLiteral("ID > 0 AND NAME <> 'x'"));

  auto* numbers = NewObject<TKORSequence>(dictionary, KORObjectType::Sequence, QStringLiteral("ORDER_NO"));
  numbers->SetSeed(1000);
  numbers->SetMax(QStringLiteral("999999"));
  TKOREntity* orders = NewEntity(dictionary, QStringLiteral("ORDERS"));
  TKORAttribute* orderID = NewColumn(*orders, QStringLiteral("ORDER_ID"));
  orderID->SetPrimaryKey(true);
  orderID->SetSequenceID(numbers->ID());
  NewColumn(*orders, QStringLiteral("CUSTOMER_ID"))->SetToDo(QStringLiteral("foreign key"));
  // A new trigger's code ends with a line break.
  orders->AddChild<TKORTrigger>();
  NewEntity(dictionary, QStringLiteral("EMPTY"));

  auto* procedure = NewObject<TKORProcedure>(dictionary, KORObjectType::Procedure, QStringLiteral("CLEAN_UP"));
  // Code() already holds the text a new procedure starts with, which depends on the target, and
  // the body is added behind it. The < in the body has to be escaped in XML.
  procedure->SetCode(procedure->Code() + QStringLiteral("AS\r\nBEGIN\r\n  DELETE FROM ORDERS WHERE 1 < 0;\r\nEND"));
  NewObject<TKORView>(dictionary, KORObjectType::View, QStringLiteral("NEW_VIEW"));
  auto* view = NewObject<TKORView>(dictionary, KORObjectType::View, QStringLiteral("RICH"));
  view->SetCode(QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT * FROM CUSTOMER WHERE NAME > '\u00C6'\r\n"));
  auto* note = NewObject<TKORTextArea>(dictionary, KORObjectType::TextArea, QStringLiteral("NOTE"));
  note->SetText(QStringLiteral("\r\nKeep <ORDERS> & CUSTOMER in step.\r\n\u201Cquoted\u201D\r\n"));
  NewObject<TKORGroupbox>(dictionary, KORObjectType::Groupbox, QStringLiteral("SALES"));
  auto* stamp = NewObject<TKORStamp>(dictionary, KORObjectType::Stamp, QStringLiteral("STAMP"));
  stamp->SetProjectName(QStringLiteral("Caf\u00E9 \u00DCbersicht"));
  stamp->SetAuthor(QStringLiteral("J. D\u00F8e"));
  // Three entries, of which one holds a semicolon and one is empty. They must come back as the
  // same three, neither split nor dropped.
  stamp->Properties() = QStringList({QStringLiteral("A;B"), QString(), QStringLiteral("C")});
  auto* kind = NewObject<TKORSubCategory>(dictionary, KORObjectType::SubCategory, QStringLiteral("KIND"));
  // KIND stands for CUSTOMER, as its AOID is that table's ID. The loop below joins CUSTOMER to
  // KIND and KIND to ORDERS, so the subcategory is saved once as a child and once as a parent.
  kind->SetAOID(customer->ID());
  for (const auto& [parent, child] : {std::pair<TKORNamedObject*, TKORNamedObject*>{customer, kind}, {kind, orders}}) {
    auto* connection = dictionary.AddNewObject<TKORSubCategoryConnection>(KORObjectType::SubCategoryConnection);
    connection->SetParentObjectID(parent->ID());
    connection->SetChildObjectID(child->ID());
  }
}

// LoadFromXML takes what stands between the DATADICT tags and not the tags themselves, so saved
// text passes through here first. ReadObjects, in the import test, is given the whole text.
QString DataDictContent(const QString& saved) {
  qsizetype position = 0;
  return XmlReadElement(QStringLiteral("DATADICT"), position, saved);
}

// The dictionary as the project file holds it: written, then read back from disk.
QString WriteAndReadBack(const QTemporaryDir& folder, const QString& text, const QString& name) {
  const QString path = folder.filePath(name);
  TestSupport::WriteBytes(path, EncodeLatin1WithCharRefs(text));
  return DecodeWindows1252(TestSupport::ReadBytes(path));
}

// The action throws EKORError, with that message unless it is empty.
void ExpectError(const std::function<void()>& action, const QString& message) {
  try {
    action();
    ADD_FAILURE() << "expected an error";
  } catch (const EKORError& e) {
    if (!message.isEmpty()) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

QStringList Names(const TKORNamedObjectsList& list) {
  QStringList names;
  for (const TKORNamedObject* object : list) names.append(object->GetName());
  return names;
}

}  // namespace

TEST(DataDictionaryTest, NewDictionaryDefaults) {
  TKORDataDictionary dictionary;
  EXPECT_TRUE(dictionary.GetTargetDBMS().isEmpty());
  EXPECT_EQ(dictionary.GetDatabaseSettings(), nullptr) << "no target: objects skip the target's checks";
  // The counter holds the last number given out and starts at 1, so the first object below gets 2.
  EXPECT_EQ(dictionary.LastID(), 1);
  const TKORSettingsList& settings = dictionary.DDSETTINGS();
  ASSERT_EQ(settings.Count(), 28);
  const QStringList expectedFirst = {"PKCONNAMETEMPLATE", "FKCONNAMETEMPLATE", "CCONNAMETEMPLATE"};
  for (int i = 0; i < expectedFirst.size(); ++i) EXPECT_EQ(settings.GetName(i), expectedFirst[i]);
  EXPECT_EQ(settings.GetName(9), QStringLiteral("DefTableOptions"));
  EXPECT_EQ(settings.GetName(27), QStringLiteral("ConvertDomains"));
  EXPECT_EQ(settings.GetValue(QStringLiteral("relnametemplate")), QStringLiteral("%parent%_%child%"));
  EXPECT_EQ(settings.GetValue(QStringLiteral("GenComments")), QStringLiteral("1"));
  EXPECT_EQ(settings.GetValue(QStringLiteral("AUTOCREATEINDEXESONKEYS")), QStringLiteral("0"));

  TKORNamedObject* first = dictionary.AddNewObject(KORObjectType::Entity);
  TKORNamedObject* second = dictionary.AddNewObject(KORObjectType::Entity);
  EXPECT_EQ(first->GetName(), QStringLiteral("Entity1"));
  EXPECT_EQ(first->ID(), 2);
  EXPECT_EQ(second->GetName(), QStringLiteral("Entity2"));
  EXPECT_EQ(second->ID(), 3);
  EXPECT_NE(dynamic_cast<TKOREntity*>(first), nullptr);
  EXPECT_EQ(GetDataDictionary(first), &dictionary);
  // A column belongs to its table and not directly to the dictionary, so the lookup has to climb
  // through the owners.
  EXPECT_EQ(GetDataDictionary(static_cast<TKOREntity*>(first)->AddChild<TKORAttribute>()), &dictionary);
}

TEST(DataDictionaryTest, EmptyDictionaryElementText) {
  TKORDataDictionary dictionary;
  const QString crlf = QStringLiteral("\r\n");
  // The settings are written here by their own list, so this line checks where they stand and not
  // what they hold; the last check of the test pins one of them. The eleven lists are expected
  // even when empty, each as an opening and a closing tag on separate lines, in this fixed order.
  QString expected = crlf + QStringLiteral("<DATADICT>") + crlf + QStringLiteral("<DBID></DBID>") + crlf +
                     QStringLiteral("<LASTID>1</LASTID>") + dictionary.DDSETTINGS().SaveToXML(QStringLiteral("DDSETTINGS"));
  for (const char* tag : {"DOMAINS", "ENTITIES", "SUBCATEGORIES", "TEXTAREAS", "GROUPBOXES", "STAMPS", "SEQUENCES",
                          "PROCEDURES", "VIEWS", "RELATIONSHIPS", "SUBCATEGORYCONNECTIONS"})
    expected += crlf + u'<' + QLatin1String(tag) + u'>' + crlf + QStringLiteral("</") + QLatin1String(tag) + u'>';
  expected += crlf + QStringLiteral("</DATADICT>");
  EXPECT_EQ(dictionary.SaveToXML(), expected);
  EXPECT_TRUE(expected.contains(QStringLiteral("\r\n<PKCONNAMETEMPLATE>PK_%table%</PKCONNAMETEMPLATE>")));
}

TEST(DataDictionaryTest, EventsInOrder) {
  TKORDataDictionary dictionary;
  QStringList log;
  // Makes a listener that logs its label and the name the object has at the time of the event, so
  // a rename shows the new name. log is held by reference and collects from all four listeners;
  // what points to a string literal, which outlives them.
  const auto record = [&log](const char* what) {
    return [&log, what](TKORNamedObject* object) { log.append(QLatin1String(what) + u':' + object->GetName()); };
  };
  dictionary.SetOnObjectAdded(record("added"));
  dictionary.SetOnObjectNameChanged(record("renamed"));
  dictionary.SetOnObjectChanged(record("changed"));
  dictionary.SetOnDelete(record("deleted"));

  auto* customer = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  customer->SetName(QStringLiteral("CUSTOMER"));
  TKORAttribute* id = customer->AddChild<TKORAttribute>();
  id->SetName(QStringLiteral("ID"));
  // Adding fires one event under the default name, and naming fires renamed and then changed. What
  // happens to a column is reported as changed on its table: once before the new column is
  // announced, and once after it is renamed.
  EXPECT_EQ(log, QStringList({"added:Entity1", "renamed:CUSTOMER", "changed:CUSTOMER", "changed:CUSTOMER",
                              "added:Attribute_1", "renamed:ID", "changed:CUSTOMER"}));

  // Renaming an entity renames the connections at it (their names may be
  // built from it), each once, a self-reference too.
  log.clear();
  auto* orders = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  orders->SetName(QStringLiteral("ORDERS"));
  TDictLink* placed = Link(dictionary, *customer, *orders, QStringLiteral("PLACED"));
  TDictLink* self = Link(dictionary, *customer, *customer, QStringLiteral("SELF"));
  Link(dictionary, *orders, *orders, QStringLiteral("OTHER"));
  // Link adds ready-made objects, and the rename listener is set on these two by hand.
  for (TDictLink* link : {placed, self}) link->SetOnNameChange(record("renamed"));
  // Drops the events of the set-up, so that only those of the rename remain to be compared.
  log.clear();
  customer->SetName(QStringLiteral("CLIENT"));
  EXPECT_EQ(log, QStringList({"renamed:CLIENT", "renamed:PLACED", "renamed:SELF", "changed:CLIENT"}));

  // Deleting: a child through its entity; a table after the connections at it.
  log.clear();
  // After these two calls id, customer and the links at that table are gone, so only names are
  // compared from here on. SELF touches the table with both ends and yet must be reported once.
  customer->Attributes().DeleteObject(id);
  dictionary.DeleteObject(customer);
  EXPECT_EQ(log, QStringList({"deleted:ID", "changed:CLIENT", "deleted:PLACED", "deleted:SELF", "deleted:CLIENT"}));
  EXPECT_EQ(Names(dictionary), QStringList({"ORDERS", "OTHER"}));
}

TEST(DataDictionaryTest, ANewObjectNamedAtOnceIsAddedUnderItsName) {
  // As a new object renamed at once, but added under the name it is given:
  // the listener sees that name and no rename; the default names of later
  // objects count on as before.
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QStringLiteral("testsql"));
  QStringList log;
  dictionary.SetOnObjectAdded([&log](TKORNamedObject* object) { log.append(u"added:" + object->GetName()); });
  dictionary.SetOnObjectNameChanged([&log](TKORNamedObject* object) { log.append(u"renamed:" + object->GetName()); });
  auto* first = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  // The blanks around the name are cut off, as the log shows. The next unnamed table is Entity2
  // and not Entity3, since a given name uses up no default name. The ID is still the next one in
  // turn.
  auto* named = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral(" ORDERS "));
  auto* second = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  ASSERT_TRUE(first && named && second);
  EXPECT_EQ(log, QStringList({"added:Entity1", "added:ORDERS", "added:Entity2"}));
  EXPECT_EQ(named->ID(), first->ID() + 1);
  EXPECT_EQ(dictionary.FindEntity(QStringLiteral("orders")), named);
  // Named at once, it takes the same defaults as an object renamed after.
  auto* renamed = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  // ORDERS2 is only a stop on the way: the second SetName below gives both tables the same name.
  // With their own IDs masked by #, what still differs between the two texts would be a default
  // that one of them did not get.
  renamed->SetName(QStringLiteral("ORDERS2"));
  auto* direct = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("ORDERS3"));
  renamed->SetName(QStringLiteral("ORDERS3"));
  const QString renamedText = renamed->WriteContent().replace(QString::number(renamed->ID()), QStringLiteral("#"));
  const QString directText = direct->WriteContent().replace(QString::number(direct->ID()), QStringLiteral("#"));
  EXPECT_EQ(renamedText, directText);
}

TEST(DataDictionaryTest, AnObjectPreparedBeforeItIsListedIsFoundAsSet) {
  // What the step sets before the object is listed is indexed as if it had
  // been set after: the listener sees the object once, whole, and the model
  // holds the same as one set up after it was added.
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QStringLiteral("testsql"));
  auto* parent = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("PARENT"));
  auto* child = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("CHILD"));
  ASSERT_TRUE(parent && child);
  QStringList log;
  // The child's ID goes into the log to show whether the ends were set when the object was
  // announced. PARENT and CHILD were added before the listener was set, so only the two
  // relationships are logged.
  dictionary.SetOnObjectAdded([&log](TKORNamedObject* object) {
    const auto* connection = dynamic_cast<const TKORConnection*>(object);
    log.append(u"added:" + object->GetName() + u':' + QString::number(connection ? connection->ChildObjectID() : 0));
  });
  auto setUp = [&](TKORNamedObject& object, const QString& name) {
    auto& relationship = dynamic_cast<TKORRelationshipBase&>(object);
    relationship.SetNameTemplate(name);
    relationship.FKConstraint().SetNameTemplate(name);
    relationship.SetParentObjectID(parent->ID());
    relationship.SetChildObjectID(child->ID());
  };
  // The callback works on the new object before it is listed, so the lookups by name and by end
  // must pick up what it set. The second relationship gets the same set-up after it was listed,
  // when those lookups have to follow each change.
  TKORNamedObject* prepared = dictionary.AddNewObject(KORObjectType::Relationship, QString(), [&](TKORNamedObject& object) {
    setUp(object, QStringLiteral("FK_PREPARED"));
  });
  TKORNamedObject* after = dictionary.AddNewObject(KORObjectType::Relationship, QString());
  setUp(*after, QStringLiteral("FK_AFTER"));
  // The one set up after it was added was announced with no ends yet.
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log.first(), QStringLiteral("added:FK_PREPARED:") + QString::number(child->ID()));
  EXPECT_EQ(dictionary.FindRelationship(QStringLiteral("fk_prepared")), prepared);
  EXPECT_EQ(dictionary.ConnectionsByParent(parent->ID()).size(), 2);
  EXPECT_EQ(dictionary.ConnectionsByChild(child->ID()).size(), 2);
  // No object has the ID -1, so the relationship whose ends were set late must not turn up under
  // it.
  EXPECT_TRUE(dictionary.ConnectionsByChild(-1).isEmpty());
  // Masks the two things that must differ, the ID and the name, so the comparison covers the rest
  // of the text. The ID is replaced only as a whole element, because its bare digits could also
  // occur in another number.
  auto text = [](const TKORNamedObject* object, const QString& name) {
    return object->WriteContent()
        .replace(QStringLiteral("<ID>%1</ID>").arg(object->ID()), QStringLiteral("<ID>#</ID>"))
        .replace(name, QStringLiteral("FK"));
  };
  const QString preparedText = text(prepared, QStringLiteral("FK_PREPARED"));
  const QString afterText = text(after, QStringLiteral("FK_AFTER"));
  EXPECT_EQ(preparedText, afterText);
}

TEST(DataDictionaryTest, SwitchingTheTarget) {
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QStringLiteral("testsql"));
  EXPECT_EQ(dictionary.GetTargetDBMS(), QStringLiteral("testsql"));
  ASSERT_NE(dictionary.GetDatabaseSettings(), nullptr);
  EXPECT_EQ(dictionary.DatabaseSettings().dbmsname, QStringLiteral("Test SQL 1"));
  EXPECT_GT(dictionary.DataTypes().Count(), 0);
  auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  // Compares the address and not just the content: the table uses the dictionary's own definition
  // and so follows each switch. Once the target is cleared, the same table gets null.
  EXPECT_EQ(entity->GetDatabaseSettings(), &dictionary.DatabaseSettings());

  // Refused ids and missing targets leave the target in place whole.
  struct Case {
    const char* name;
    QString id;
    QString message;
  };
  const Case cases[] = {
      {"path out of the folder", QStringLiteral("../testsql"), {}},
      {"separator", QStringLiteral("sub/testsql"), {}},
      {"missing", QStringLiteral("nosuch"),
       QStringLiteral("Database definition file \"nosuch.def\" not found. Project is based on a non existing target "
                      "DBMS.")},
  };
  // Each failing call starts from testsql and must leave the ID, the definition and the type list
  // in place together. Because of that, one dictionary can serve all the cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectError([&] { dictionary.SetTargetDBMS(c.id); }, c.message);
    EXPECT_EQ(dictionary.GetTargetDBMS(), QStringLiteral("testsql"));
    EXPECT_EQ(dictionary.DatabaseSettings().dbmsname, QStringLiteral("Test SQL 1"));
    EXPECT_GT(dictionary.DataTypes().Count(), 0);
  }

  // No target empties the definition and the data types.
  dictionary.SetTargetDBMS(QString());
  EXPECT_TRUE(dictionary.GetTargetDBMS().isEmpty());
  EXPECT_TRUE(dictionary.DatabaseSettings().dbmsname.isEmpty());
  EXPECT_EQ(dictionary.DataTypes().Count(), 0);
  EXPECT_EQ(entity->GetDatabaseSettings(), nullptr);
}

TEST(DataDictionaryTest, NewObjectsTakeTheirClassDefaults) {
  TFixtureTarget target;
  QByteArray definition = TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.def"));
  // Makes a second target that differs from testsql in one switch, the one for table options.
  // DefTableOptions is stored before either target is chosen, yet only the table made under
  // withoptions takes it over.
  definition.replace("enabletableoptions=0", "enabletableoptions=1");
  target.WriteProgramFile(QStringLiteral("withoptions.def"), definition);

  TKORDataDictionary dictionary;
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("DefTableOptions"), QStringLiteral("ENGINE=InnoDB"));
  dictionary.SetTargetDBMS(QStringLiteral("testsql"));
  EXPECT_TRUE(dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity)->TableOptions().isEmpty());
  dictionary.SetTargetDBMS(QStringLiteral("withoptions"));
  EXPECT_EQ(dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity)->TableOptions(), QStringLiteral("ENGINE=InnoDB"));

  // A type without a class is refused and leaves no trace.
  EXPECT_THROW(dictionary.AddNewObject(KORObjectType::Diagram), EKORError);
  // Two tables were made, with the IDs 2 and 3. The refused Diagram has neither joined the list
  // nor used up a number.
  EXPECT_EQ(dictionary.Count(), 2);
  EXPECT_EQ(dictionary.LastID(), 3);
}

TEST(DataDictionaryTest, ModelSurvivesWriteReadWriteByteForByte) {
  TFixtureTarget target;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  TKORDataDictionary source;
  source.SetTargetDBMS(QStringLiteral("testsql"));
  BuildModel(source);
  const QString saved = source.SaveToXML();
  const QByteArray firstBytes = EncodeLatin1WithCharRefs(saved);

  TKORDataDictionary loaded;
  int progress = 0;
  loaded.SetOnReadProgress([&progress](TKORDataDictionary&, qint64 length) {
    EXPECT_GT(length, 0);
    ++progress;
  });
  // The text goes through a file on disk, so the comparison covers the encoding as well as the
  // XML.
  loaded.LoadFromXML(DataDictContent(WriteAndReadBack(folder, saved, QStringLiteral("first.qtr"))));
  // One report for each top-level object: BuildModel makes twelve, and its loop adds two
  // connections. Columns, indexes and triggers do not count. A top-level object added to
  // BuildModel raises this number.
  EXPECT_EQ(progress, 14);
  const QString again = loaded.SaveToXML();
  EXPECT_EQ(again, saved);
  EXPECT_EQ(EncodeLatin1WithCharRefs(again), firstBytes);

  EXPECT_EQ(loaded.GetTargetDBMS(), QStringLiteral("testsql"));
  EXPECT_EQ(loaded.LastID(), source.LastID());
  EXPECT_EQ(Names(loaded), Names(source));
  const TKOREntity* customer = loaded.FindEntity(QStringLiteral("customer"));
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->ToDo(), QStringLiteral("Pr\u00FCfen: \u65E5\u672C \"quoted\""));
  EXPECT_EQ(customer->Description(), source.FindEntity(QStringLiteral("CUSTOMER"))->Description());
  // Index 2 is BALANCE, the third column. Its domain is compared with the MONEY found in the
  // loaded model, so the reference has to lead to an object that was read along with it.
  EXPECT_EQ(customer->GetAttribute(2)->GetDomainID(), loaded.FindDomain(QStringLiteral("money"))->ID());
  EXPECT_EQ(loaded.FindView(QStringLiteral("NEW_VIEW"))->Code(), QStringLiteral("CREATE VIEW %viewname% AS\r\n"));
  EXPECT_EQ(static_cast<TKORTextArea*>(loaded.FindByName(QStringLiteral("NOTE")))->Text(),
            QStringLiteral("\r\nKeep <ORDERS> & CUSTOMER in step.\r\n\u201Cquoted\u201D\r\n"));
  EXPECT_EQ(static_cast<TKORStamp*>(loaded.FindByName(QStringLiteral("STAMP")))->Properties(),
            QStringList({"A;B", "", "C"}));
  EXPECT_EQ(loaded.DDSETTINGS().GetValue(QStringLiteral("SQLCREATEFILE")), QStringLiteral("C:/out/create.sql"));
  EXPECT_EQ(loaded.DDSETTINGS().GetValue(QStringLiteral("BeginDatabaseScript")), QStringLiteral("-- begin\r\n"));
}

TEST(DataDictionaryTest, ObjectsAreSortedByIDWhateverTheOrderOfTheText) {
  TKORDataDictionary source;
  BuildModel(source);
  const QStringList byID = Names(source);
  // Position 3 is ORDERS, which moves to the front and so stands before CUSTOMER in the list; the
  // last object then goes to second place. Loading and GetEntities both have to sort by ID, which
  // puts CUSTOMER before ORDERS again.
  source.Move(3, 0);
  source.Move(source.Count() - 1, 1);
  TKORDataDictionary loaded;
  loaded.LoadFromXML(DataDictContent(source.SaveToXML()));
  EXPECT_EQ(Names(loaded), byID);
  QList<TKOREntity*> entities;
  source.GetEntities(entities);
  ASSERT_EQ(entities.size(), 3);
  EXPECT_EQ(entities[0]->GetName(), QStringLiteral("CUSTOMER"));
  EXPECT_EQ(entities[2]->GetName(), QStringLiteral("EMPTY"));
}

TEST(DataDictionaryTest, FailedReadLeavesTheModelAsItWas) {
  TFixtureTarget target;
  TKORDataDictionary source;
  source.SetTargetDBMS(QStringLiteral("testsql"));
  BuildModel(source);
  const QString good = DataDictContent(source.SaveToXML());
  const qsizetype orders = good.indexOf(QStringLiteral("<NAME>ORDERS</NAME>"));
  ASSERT_GT(orders, 0);

  struct Case {
    const char* name;
    QString text;
    QString message;
  };
  QString badPosition = good;
  // Lands inside the element of ORDERS, just before its name. CUSTOMER stands earlier in the text,
  // so the error comes after a good part of the new model.
  badPosition.insert(orders, QStringLiteral("<POSNR>x</POSNR>"));
  QString badLastID = good;
  // The second character is the letter O, so the number cannot be parsed. The pattern begins with
  // the bracket and therefore leaves ATTRLASTID alone.
  badLastID.replace(QStringLiteral("<LASTID>"), QStringLiteral("<LASTID>1O"));
  // IDs at the integer limit: the next new object would overflow.
  const QString limitText = QString::number(std::numeric_limits<int>::max());
  QString lastIDAtLimit = good;
  lastIDAtLimit.replace(QRegularExpression(QStringLiteral("<LASTID>\\d+</LASTID>")),
                        QStringLiteral("<LASTID>") + limitText + QStringLiteral("</LASTID>"));
  QString columnIDsAtLimit = good;
  // This can hit more than one table; the expected error names CUSTOMER because its element comes
  // first in the text.
  columnIDsAtLimit.replace(QRegularExpression(QStringLiteral("<ATTRLASTID>\\d+</ATTRLASTID>")),
                           QStringLiteral("<ATTRLASTID>") + limitText + QStringLiteral("</ATTRLASTID>"));
  const QString beyondLimit = QStringLiteral("The object IDs of the file reach ") + limitText +
                              QStringLiteral(", beyond the largest ID a model can use (") +
                              QString::number(TKORNamedObjectsList::kLastIDLimit) + QStringLiteral(").");
  QString outside = good;
  outside.replace(QStringLiteral("<DBID>testsql<"), QStringLiteral("<DBID>../testsql<"));
  QString missing = good;
  missing.replace(QStringLiteral("<DBID>testsql<"), QStringLiteral("<DBID>nosuch<"));
  QString badIncrement = good;
  badIncrement.replace(QStringLiteral("<INCREMENT>1</INCREMENT>"), QStringLiteral("<INCREMENT>one</INCREMENT>"));
  // An error is wrapped by each element it passes through: the sequence case names SEQUENCE first
  // and INCREMENT inside it. The cut-off and the empty element are reported without an object
  // name, as the text breaks off before one or holds none.
  const Case cases[] = {
      {"an element that fails", badPosition,
       QStringLiteral("Error reading element \"ENT\" (Entity \"ORDERS\"): 'x' is not a valid integer value.")},
      {"a sequence element", badIncrement,
       QStringLiteral("Error reading element \"SEQUENCE\" (Sequence \"ORDER_NO\"): Error reading element "
                      "\"INCREMENT\" from XML: 'one' is not a valid integer value.")},
      {"a cut-off file", good.left(orders),
       QStringLiteral("Error reading element \"ENT\": the element is empty or not closed.")},
      {"an empty element", good + QStringLiteral("<ENT></ENT>"),
       QStringLiteral("Error reading element \"ENT\": the element is empty or not closed.")},
      {"last ID", badLastID,
       QStringLiteral("Error reading element \"LASTID\": '1O") + QString::number(source.LastID()) +
           QStringLiteral("' is not a valid integer value.")},
      {"last ID at the integer limit", lastIDAtLimit, beyondLimit},
      {"column IDs at the integer limit", columnIDsAtLimit,
       QStringLiteral("Error reading element \"ENT\" (Entity \"CUSTOMER\"): ") + beyondLimit},
      {"target outside the definitions", outside, {}},
      {"missing target", missing,
       QStringLiteral("Database definition file \"nosuch.def\" not found. Project is based on a non existing target "
                      "DBMS.")},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(QStringLiteral("testsql"));
    // The model that has to survive the failed read: a table with a column, and a setting changed
    // from its default.
    TKOREntity* old = NewEntity(dictionary, QStringLiteral("OLD"));
    NewColumn(*old, QStringLiteral("KEPT"));
    dictionary.DDSETTINGS().StoreValue(QStringLiteral("GlobalPrefix"), QStringLiteral("X_"));
    const QString before = dictionary.SaveToXML();
    int events = 0;
    // Set only now, so the count covers the load alone. Zero means that neither the removal of OLD
    // nor an object read before the error has reached a listener.
    dictionary.SetOnObjectAdded([&events](TKORNamedObject*) { ++events; });
    dictionary.SetOnDelete([&events](TKORNamedObject*) { ++events; });
    ExpectError([&] { dictionary.LoadFromXML(c.text); }, c.message);
    EXPECT_EQ(dictionary.SaveToXML(), before);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(dictionary.DatabaseSettings().dbmsname, QStringLiteral("Test SQL 1"));
    // The model put back is the one in force: found, hooked and written.
    ASSERT_EQ(dictionary.FindEntity(QStringLiteral("old")), old);
    old->SetName(QStringLiteral("RENAMED"));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(dictionary.SaveToXML().contains(QStringLiteral("<NAME>RENAMED</NAME>")));
  }
}

// A large model's objects are read on more than one thread, unless the read reports
// its progress: both ways give the same model, and a damaged model the same
// error, the first one in the text.
TEST(DataDictionaryTest, ALargeModelReadsTheSameApartAsInTurn) {
  TFixtureTarget target;
  TKORDataDictionary source;
  source.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  // Tables enough that a file cut off in the last ones still holds enough
  // objects to be read on more than one thread.
  GenerateBenchModel(source, 300);
  BuildModel(source);
  // Columns of tables read on either thread take their type from a domain
  // whose stored copy in them is out of date: the domain's type holds.
  TKORDomain* money = source.FindDomain(QStringLiteral("MONEY"));
  QList<TKOREntity*> entities;
  source.GetEntities(entities);
  // One table in ten gets a PAID column while MONEY is still 12 long. The length is raised to 14
  // only afterwards, so the text holds 12 in these columns and 14 in the domain, and a reader that
  // went by the columns would give 12.
  for (qsizetype i = 0; i < entities.size(); i += 10)
    NewColumn(*entities[i], QStringLiteral("PAID"))->SetDomainID(money->ID());
  money->DataType().SetLength(QStringLiteral("14"));
  const auto paidOf = [](const TKORNamedObject* entity) {
    return static_cast<const TKORAttribute*>(
        static_cast<const TKOREntity*>(entity)->Attributes().FindByName(QStringLiteral("PAID")));
  };
  // 290 is a multiple of ten, so this table has the column, and it stands late in the list.
  const TKORAttribute* paid = paidOf(entities[290]);
  ASSERT_NE(paid, nullptr);
  ASSERT_EQ(paid->GetDataType().Length(), QStringLiteral("12")) << "the columns' copy is out of date";
  const QString text = DataDictContent(source.SaveToXML());

  const auto read = [](TKORDataDictionary& dictionary, const QString& modelText, bool inTurn) {
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    // A progress listener, even one that does nothing, makes the read go one object after another.
    // Without it a model of this size may be read on more than one thread.
    if (inTurn) dictionary.SetOnReadProgress([](TKORDataDictionary&, qint64) {});
    dictionary.LoadFromXML(modelText);
  };
  TKORDataDictionary inTurn;
  read(inTurn, text, true);
  TKORDataDictionary apart;
  read(apart, text, false);
  EXPECT_EQ(apart.SaveToXML(), inTurn.SaveToXML());
  EXPECT_EQ(apart.LastID(), source.LastID());
  const TKORAttribute* paidRead = paidOf(apart.FindByID(entities[290]->ID()));
  ASSERT_NE(paidRead, nullptr);
  EXPECT_EQ(paidRead->GetDataType().Length(), QStringLiteral("14"));
  // The model read is whole: found by name and by ID, its relationships at their tables.
  EXPECT_EQ(apart.FindEntity(QStringLiteral("customer"))->ID(), source.FindEntity(QStringLiteral("CUSTOMER"))->ID());
  QList<TKORRelationshipBase*> relationships;
  apart.GetRelationships(relationships);
  ASSERT_FALSE(relationships.isEmpty());
  EXPECT_NE(relationships.last()->GetChildEntity(), nullptr);

  // Damaged elements early (read on the calling thread) and late (aside).
  const qsizetype early = text.indexOf(QStringLiteral("<ENT>")) + 5;
  const qsizetype late = text.lastIndexOf(QStringLiteral("<ENT>")) + 5;
  const QString badPosition = QStringLiteral("<POSNR>x</POSNR>");
  QString lateBad = text;
  lateBad.insert(late, badPosition);
  QString bothBad = lateBad;
  // The early value has to go in after the late one: inserted first, it would shift the text and
  // make the position in late wrong.
  bothBad.insert(early, badPosition);
  const struct {
    const char* name;
    QString text;
  } damaged[] = {
      {"late", lateBad},
      {"early and late", bothBad},
      {"cut off in a late table", text.left(late + 40)},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.name);
    // Indexed by the bool of the loop: 0 for the read on several threads, 1 for the read in turn.
    QString messages[2];
    for (const bool inTurnRead : {true, false}) {
      TKORDataDictionary dictionary;
      try {
        read(dictionary, c.text, inTurnRead);
        ADD_FAILURE() << "expected an error";
      } catch (const EKORError& e) {
        messages[inTurnRead] = e.Message();
      }
      // The dictionary was empty before the read, and a failed read has to put that state back.
      EXPECT_TRUE(dictionary.IsEmpty());
    }
    EXPECT_FALSE(messages[0].isEmpty());
    // Both damaged tables hold the same wrong value, so it is the table named in the message that
    // tells which error won.
    EXPECT_EQ(messages[0], messages[1]);
  }
}

TEST(DataDictionaryTest, ReadReplacesTheModelInPlace) {
  TFixtureTarget target;
  TKORDataDictionary source;
  source.SetTargetDBMS(QStringLiteral("testsql"));
  BuildModel(source);

  TKORDataDictionary dictionary;
  NewEntity(dictionary, QStringLiteral("OLD"));
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("GenDialogSelectedObjects"), QStringLiteral("2,3"));
  QStringList log;
  dictionary.SetOnObjectAdded([&log](TKORNamedObject* object) { log.append("added:" + object->GetName()); });
  dictionary.SetOnDelete([&log](TKORNamedObject* object) { log.append("deleted:" + object->GetName()); });
  dictionary.SetOnObjectChanged([&log](TKORNamedObject* object) { log.append("changed:" + object->GetName()); });
  dictionary.LoadFromXML(DataDictContent(source.SaveToXML()));
  QStringList expected{"deleted:OLD"};
  // New objects are announced in ID order, which is also the order of Names(source), as BuildModel
  // moves nothing. The log holds no changed event, although that listener is set too.
  for (const QString& name : Names(source)) expected.append("added:" + name);
  EXPECT_EQ(log, expected);
  EXPECT_EQ(dictionary.SaveToXML(), source.SaveToXML()) << "no setting of the replaced model stays";

  // The objects read are hooked to the events.
  log.clear();
  dictionary.FindEntity(QStringLiteral("ORDERS"))->AddChild<TKORAttribute>();
  EXPECT_EQ(log, QStringList({"changed:ORDERS", "added:Attribute_1"}));
}

TEST(DataDictionaryTest, ImportModeNamesAndNumbersAnew) {
  TKORDataDictionary source;
  TKOREntity* customer = NewEntity(source, QStringLiteral("CUSTOMER"));
  TKOREntity* other = NewEntity(source, QStringLiteral("ARTICLE"));
  Link(source, *customer, *other, QStringLiteral("SELLS"));
  const QString text = source.SaveToXML();

  TKORDataDictionary dictionary;
  // Eight numbers move the counter from 1 to 9, so the table Customer gets 10. In the import
  // CUSTOMER is made as 11 and renumbered to 12, and ARTICLE is made as 13 and renumbered to 14.
  for (int i = 0; i < 8; ++i) dictionary.NextID();
  NewEntity(dictionary, QStringLiteral("Customer"));
  QStringList added;
  dictionary.SetOnObjectAdded([&added](TKORNamedObject* object) { added.append(object->GetName()); });
  TIntegersList ids;
  dictionary.ReadObjects(text, true, &ids, false);
  // CUSTOMER clashes with Customer, since names compare without regard to case, and gets a 1
  // behind it. ARTICLE is free and keeps its name.
  EXPECT_EQ(Names(dictionary), QStringList({"Customer", "CUSTOMER1", "ARTICLE"}));
  // Each takes a number when it is made and the next when it is renumbered.
  EXPECT_EQ(ids.GetCommaText(), QStringLiteral("12,14"));
  // OldID keeps the number the object had in the text, so the imported table can still be matched
  // with its source.
  EXPECT_EQ(dictionary.GetItem(1)->OldID(), customer->ID());
  EXPECT_EQ(added, QStringList({"CUSTOMER1", "ARTICLE"}));

  // Connections come only when asked for.
  EXPECT_EQ(dictionary.RelationshipCount(), 0);
  // The list for the new IDs may be null when the caller has no use for it. The tables come in a
  // second time here, and SELLS comes with them.
  dictionary.ReadObjects(text, true, nullptr, true);
  EXPECT_EQ(dictionary.RelationshipCount(), 1);
}

TEST(DataDictionaryTest, DuplicateAttributeIDsAreRenumberedLaterFirst) {
  TKORDataDictionary dictionary;
  TKOREntity* entity = NewEntity(dictionary, QStringLiteral("T"));
  for (const char* name : {"A", "B", "C", "D"}) NewColumn(*entity, QLatin1String(name));
  TKOREntity* clean = NewEntity(dictionary, QStringLiteral("U"));
  NewColumn(*clean, QStringLiteral("X"));
  entity->GetAttribute(2)->SetID(3);
  entity->GetAttribute(3)->SetID(3);
  // The IDs are now 2, 3, 3, 3, and the last column number given out is 5. The first holder of 3
  // keeps it; working from the end, D gets 6 and then C gets 7. Table U has no duplicate and stays
  // as it was.
  dictionary.FixDuplicateAttributeIDs();
  QList<int> ids;
  for (const TKORNamedObject* attribute : entity->Attributes()) ids.append(attribute->ID());
  EXPECT_EQ(ids, QList<int>({2, 3, 7, 6}));
  EXPECT_EQ(clean->GetAttribute(0)->ID(), 2);
}

TEST(DataDictionaryTest, OldPlaceholdersOfNameTemplatesAreUpgraded) {
  EXPECT_EQ(TKORDataDictionary::UpgradeTemplatePlaceholders(QStringLiteral("PK_%TAB_NAME%_%Counter%")),
            QStringLiteral("PK_%table%_%counter%"));
  // Here the placeholders touch each other, so the closing percent sign of one must not be taken
  // together with the opening sign of the next.
  EXPECT_EQ(TKORDataDictionary::UpgradeTemplatePlaceholders(QStringLiteral("%parent_abb%%Child%%col_name%")),
            QStringLiteral("%parentabb%%child%%column%"));

  TKORDataDictionary source;
  // The same old placeholder goes into two settings. On load only the primary key template is
  // rewritten, and the index template has to stay as it was stored.
  source.DDSETTINGS().StoreValue(QStringLiteral("PKCONNAMETEMPLATE"), QStringLiteral("PK_%TAB_NAME%"));
  source.DDSETTINGS().StoreValue(QStringLiteral("INDEXNAMETEMPLATE"), QStringLiteral("IX_%TAB_NAME%"));
  TKORDataDictionary dictionary;
  dictionary.LoadFromXML(DataDictContent(source.SaveToXML()));
  EXPECT_EQ(dictionary.DDSETTINGS().GetValue(QStringLiteral("PKCONNAMETEMPLATE")), QStringLiteral("PK_%table%"));
  EXPECT_EQ(dictionary.DDSETTINGS().GetValue(QStringLiteral("INDEXNAMETEMPLATE")), QStringLiteral("IX_%TAB_NAME%"));
  EXPECT_EQ(dictionary.DDSETTINGS().IndexOf(QStringLiteral("UCONNAMETEMPLATE")), -1)
      << "no key is added, so a model read and written again stays the same";
}

TEST(DataDictionaryTest, FindersAndGetters) {
  TKORDataDictionary dictionary;
  TKOREntity* b = NewEntity(dictionary, QStringLiteral("B"));
  TKOREntity* a = NewEntity(dictionary, QStringLiteral("CUSTOMER"));
  NewColumn(*b, QStringLiteral("B1"));
  NewColumn(*a, QStringLiteral("A1"));
  NewColumn(*a, QStringLiteral("A2"));
  TDictLink* link = Link(dictionary, *a, *b, QStringLiteral("R"));
  link->foreignKeys = {2};
  // B was made first and has the lower ID, but now it stands last: the list is CUSTOMER, R, B.
  // From here on list order and ID order differ, and the checks show which getter follows which.
  dictionary.Move(0, 2);

  EXPECT_EQ(dictionary.FindEntity(QStringLiteral("customer")), a);
  EXPECT_EQ(dictionary.FindEntity(QStringLiteral("R")), nullptr);
  EXPECT_EQ(dictionary.FindRelationship(QStringLiteral("r")), link);
  EXPECT_EQ(dictionary.FindDomain(QStringLiteral("CUSTOMER")), nullptr);
  EXPECT_EQ(dictionary.GetObjectByID(b->ID()), b);
  EXPECT_EQ(dictionary.RelationshipCount(), 1);

  QList<TKOREntity*> entities{a};
  dictionary.GetEntities(entities);
  // a was in the list beforehand; the getter adds to what it is given and does not remove the
  // repeat.
  EXPECT_EQ(entities, QList<TKOREntity*>({b, a, a})) << "the whole list is sorted by ID";
  QList<TKORAttribute*> attributes;
  dictionary.GetAllAttributes(attributes);
  ASSERT_EQ(attributes.size(), 3);
  // Columns are collected from the tables in ID order, so B1 comes first although its table stands
  // last in the list.
  EXPECT_EQ(attributes[0]->GetName(), QStringLiteral("B1"));
  QList<TKORAttribute*> foreignKeys;
  dictionary.GetAllForeignKeyAttributes(foreignKeys);
  EXPECT_EQ(foreignKeys, QList<TKORAttribute*>({b->GetAttribute(0)}));
  QList<TKORNamedObject*> all;
  dictionary.GetAllObjects(all);
  EXPECT_EQ(all.size(), 3 + 3) << "top-level objects and the columns";
  // This getter follows the list and puts columns behind their table: CUSTOMER, A1, A2, R, B, B1.
  // So R is at index 3.
  EXPECT_EQ(all[0], a);
  EXPECT_EQ(all[3], link);

  // Into an empty list the same order; IDs repeated by a damaged file keep
  // their list order.
  TKOREntity* twin = NewEntity(dictionary, QStringLiteral("TWIN"));
  // twin takes the ID of a and is then moved in front of it. Objects with equal IDs must not
  // change places, so the sort has to be a stable one: B with its lower ID, then twin, then a.
  twin->SetID(a->ID());
  dictionary.Move(dictionary.IndexOf(twin), 0);
  entities.clear();
  dictionary.GetEntities(entities);
  EXPECT_EQ(entities, QList<TKOREntity*>({b, twin, a}));
}

TEST(DataDictionaryTest, ClearOfALargeModelFiresOneDeleteEach) {
  TKORDataDictionary dictionary;
  constexpr int kTables = 5000;
  TKOREntity* previous = nullptr;
  for (int i = 0; i < kTables; ++i) {
    TKOREntity* entity = NewEntity(dictionary, QStringLiteral("T%1").arg(i));
    NewColumn(*entity, QStringLiteral("ID"));
    // Each table but the first is joined to the one before it. That makes 4999 links for 5000
    // tables, or 9999 deletions in all.
    if (previous) Link(dictionary, *previous, *entity, QStringLiteral("R%1").arg(i));
    previous = entity;
  }
  QSet<TKORNamedObject*> deleted;
  int pairsRemoved = 0;
  dictionary.SetOnDelete([&](TKORNamedObject* object) {
    // The object is out of the list when the event fires but not yet destroyed, so the listener
    // can still read pairsRemoved from it.
    EXPECT_FALSE(dictionary.Contains(object));
    if (auto* link = dynamic_cast<TDictLink*>(object)) pairsRemoved += link->pairsRemoved;
    deleted.insert(object);
  });
  dictionary.Clear();
  EXPECT_EQ(deleted.size(), 2 * kTables - 1);
  EXPECT_EQ(pairsRemoved, 0) << "nothing is left to keep in step";
  EXPECT_TRUE(dictionary.IsEmpty());
  EXPECT_EQ(dictionary.FindEntity(QStringLiteral("T1")), nullptr);

  dictionary.SetOnDelete({});
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("GlobalPrefix"), QStringLiteral("X"));
  // Reset must bring back the counter and the default settings as well, so the next table is
  // Entity1 again, whatever was in the model before.
  dictionary.Reset();
  EXPECT_EQ(dictionary.LastID(), 1);
  EXPECT_TRUE(dictionary.DDSETTINGS().GetValue(QStringLiteral("GlobalPrefix")).isEmpty());
  EXPECT_EQ(dictionary.AddNewObject(KORObjectType::Entity)->GetName(), QStringLiteral("Entity1"));
}

TEST(DataDictionaryTest, CopyIsIndependentOfItsSource) {
  TFixtureTarget target;
  auto source = std::make_unique<TKORDataDictionary>();
  source->SetTargetDBMS(QStringLiteral("testsql"));
  BuildModel(*source);
  source->DDSETTINGS().StoreValue(QStringLiteral("GlobalPrefix"), QStringLiteral("Q_"));
  // Three numbers are given out and not used, so the counter runs ahead of the highest ID. The
  // copy has to take over the counter itself; one worked out from the objects would come out three
  // too low.
  for (int i = 0; i < 3; ++i) source->NextID();
  const QString saved = source->SaveToXML();

  TKORDataDictionary copy;
  NewEntity(copy, QStringLiteral("GONE"));
  int added = 0;
  copy.SetOnObjectAdded([&added](TKORNamedObject*) { ++added; });
  copy.CopyFrom(*source);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(copy.LastID(), source->LastID());
  const TKORNamedObject* original = source->FindEntity(QStringLiteral("ORDERS"));
  EXPECT_EQ(copy.FindCorresponding(original)->ID(), original->ID());
  // Each column comes over with its own type, as written and as generated,
  // not with the type list's default.
  const TKOREntity* customer = source->FindEntity(QStringLiteral("CUSTOMER"));
  const TKOREntity* copiedCustomer = copy.FindEntity(QStringLiteral("CUSTOMER"));
  for (int i = 0; i < customer->Attributes().Count(); ++i) {
    const TKORAttribute* column = customer->GetAttribute(i);
    const TKORAttribute* copied = copiedCustomer->GetAttribute(i);
    EXPECT_EQ(copied->GetDataType().ListName(), column->GetDataType().ListName());
    EXPECT_EQ(copied->GetDataType().Length(), column->GetDataType().Length());
    EXPECT_EQ(copied->GetDataTypeText(), column->GetDataTypeText());
    EXPECT_EQ(copied->GetDataType().GetTypeText(), column->GetDataType().GetTypeText());
  }

  // The source is destroyed before the copies are compared, so the copy may not lean on an object
  // or type of the source. customer and original must not be used after this line.
  source.reset();
  EXPECT_EQ(copy.SaveToXML(), saved);
  copy.FindEntity(QStringLiteral("CUSTOMER"))->GetAttribute(0)->SetName(QStringLiteral("KEY"));
  EXPECT_EQ(added, 0) << "copies are not hooked to the events";
}

TEST(DataDictionaryTest, InsertFromDictionaryRenumbersEveryReference) {
  TKORDataDictionary other;
  auto* domain = NewObject<TKORDomain>(other, KORObjectType::Domain, QStringLiteral("MONEY"));
  domain->DataType().SetTypeName(QStringLiteral("NUMERIC"));
  TKOREntity* customer = NewEntity(other, QStringLiteral("CUSTOMER"));
  TKOREntity* orders = NewEntity(other, QStringLiteral("ORDERS"));
  auto* sequence = NewObject<TKORSequence>(other, KORObjectType::Sequence, QStringLiteral("SEQ"));
  TKORAttribute* balance = NewColumn(*customer, QStringLiteral("BALANCE"));
  balance->SetDomainID(domain->ID());
  balance->SetSequenceID(sequence->ID());
  TDictLink* places = Link(other, *customer, *orders, QStringLiteral("PLACES"));
  TKORIndex* keyIndex = customer->AddChild<TKORIndex>();
  // The index refers to PLACES, which comes over after the table that holds the index. The
  // reference can be translated only when PLACES has its new number too.
  keyIndex->SetRelationshipID(places->ID());
  keyIndex->SetAutoIndexKind(1);
  TDictLink* broken = Link(other, *customer, *orders, QStringLiteral("BROKEN"));
  // No object has the number 99, so BROKEN lacks its parent and has to be left out with a warning.
  broken->SetParentObjectID(99);
  auto* subcategory = NewObject<TKORSubCategory>(other, KORObjectType::SubCategory, QStringLiteral("SUB"));
  subcategory->SetAOID(customer->ID());
  const QString otherBefore = other.SaveToXML();

  TKORDataDictionary dictionary;
  // Nine numbers bring the counter to 10, and Customer gets 11. The IDs in other run from 2 to 8,
  // so the new numbers cannot meet the old ones, and a reference left untranslated shows.
  for (int i = 0; i < 9; ++i) dictionary.NextID();
  NewEntity(dictionary, QStringLiteral("Customer"));
  QStringList messages;
  dictionary.SetOnMessage([&messages](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
    messages.append(MessageKindName(kind) + u':' + text);
  });
  dictionary.InsertFromDictionary(other);

  EXPECT_EQ(other.SaveToXML(), otherBefore) << "the inserted dictionary is not changed";
  EXPECT_EQ(Names(dictionary), QStringList({"Customer", "MONEY", "CUSTOMER1", "ORDERS", "SEQ", "PLACES", "SUB"}));
  EXPECT_EQ(messages, QStringList({"Warning:\"BROKEN\" was left out: one of the objects it connects is missing.",
                                   "Hint:\"CUSTOMER\" was inserted as \"CUSTOMER1\": the name is taken."}));
  const int newDomain = dictionary.FindDomain(QStringLiteral("MONEY"))->ID();
  TKOREntity* newCustomer = dictionary.FindEntity(QStringLiteral("CUSTOMER1"));
  TKOREntity* newOrders = dictionary.FindEntity(QStringLiteral("ORDERS"));
  EXPECT_GT(newDomain, 10);
  EXPECT_EQ(dictionary.GetItem(1)->OldID(), domain->ID());
  // Found by the old column ID: columns are numbered within their table and keep their numbers
  // when the table gets a new one. What has to change are the domain and sequence numbers stored
  // in the column.
  const auto* newBalance = static_cast<TKORAttribute*>(newCustomer->FindAttribute(balance->ID()));
  EXPECT_EQ(newBalance->StoredDomainID(), newDomain);
  EXPECT_EQ(newBalance->StoredSequenceID(), dictionary.FindSequence(QStringLiteral("SEQ"))->ID());
  const auto* newLink = dictionary.FindRelationship(QStringLiteral("PLACES"));
  EXPECT_EQ(newLink->ParentObjectID(), newCustomer->ID());
  EXPECT_EQ(newLink->ChildObjectID(), newOrders->ID());
  EXPECT_EQ(dictionary.ConnectionsByChild(newOrders->ID()).size(), 1) << "the connection index follows the ends";
  EXPECT_EQ(newCustomer->GetIndex(0)->RelationshipID(), newLink->ID());
  EXPECT_EQ(newCustomer->GetIndex(0)->AutoIndexKind(), 1);
  EXPECT_EQ(dictionary.FindByTypeAndName(KORObjectType::SubCategory, QStringLiteral("SUB"))->AOID(), newCustomer->ID());
  // Customer has 11, so seven numbers were taken since, but only six objects came over: one number
  // went unused.
  EXPECT_EQ(dictionary.LastID(), 18);
}

TEST(DataDictionaryTest, CounterpartsInAnotherDictionary) {
  TFixtureTarget target;
  TKORDataDictionary source;
  source.SetTargetDBMS(QStringLiteral("testsql"));
  BuildModel(source);
  TKOREntity* customer = source.FindEntity(QStringLiteral("CUSTOMER"));
  TKORDataDictionary copy;
  copy.CopyFrom(source);
  const TKOREntity* counterpart = copy.FindEntity(QStringLiteral("CUSTOMER"));

  EXPECT_EQ(copy.FindCorresponding(nullptr), nullptr);
  // A pointer from the source is answered with the object in the same place of the copy. This goes
  // down to parts that are not in the dictionary's own list, such as an index or the check
  // constraint inside a column.
  EXPECT_EQ(copy.FindCorresponding(customer), counterpart);
  EXPECT_EQ(copy.FindCorresponding(customer->GetAttribute(1)), counterpart->GetAttribute(1));
  EXPECT_EQ(copy.FindCorresponding(customer->GetIndex(0)), counterpart->GetIndex(0));
  EXPECT_EQ(copy.FindCorresponding(customer->GetTrigger(0)), counterpart->GetTrigger(0));
  EXPECT_EQ(copy.FindCorresponding(&customer->PKConstraint()), &counterpart->PKConstraint());
  EXPECT_EQ(copy.FindCorresponding(&customer->GetAttribute(1)->CheckConstraint()),
            &counterpart->GetAttribute(1)->CheckConstraint());
  EXPECT_EQ(copy.FindCorresponding(customer->GetTableConstraint(0)), counterpart->GetTableConstraint(0));

  // Gone from the copy: none.
  copy.DeleteObject(copy.FindEntity(QStringLiteral("CUSTOMER")));
  // With the table gone from the copy, its columns and constraints have no counterpart either,
  // though the source still has them. The lookup must then give null and not some other object.
  EXPECT_EQ(copy.FindCorresponding(customer->GetAttribute(1)), nullptr);
  EXPECT_EQ(copy.FindCorresponding(&customer->PKConstraint()), nullptr);
}

TEST(DataDictionaryTest, ChangeNameCaseReachesEveryName) {
  TKORDataDictionary dictionary;
  BuildModel(dictionary);
  TKOREntity* customer = dictionary.FindEntity(QStringLiteral("CUSTOMER"));
  customer->SetName(QStringLiteral("Customer"));
  customer->PKConstraint().SetNameTemplate(QStringLiteral("pk_%table%"));
  customer->GetAttribute(1)->SetName(QStringLiteral("Name"));
  customer->GetAttribute(1)->CheckConstraint().SetNameTemplate(QStringLiteral("cc_name"));

  // The argument picks the case: 0 leaves names as they are, 1 turns them to capitals and 2 to
  // small letters.
  dictionary.ChangeNameCase(0);
  EXPECT_EQ(customer->GetName(), QStringLiteral("Customer"));
  dictionary.ChangeNameCase(1);
  EXPECT_EQ(customer->GetName(), QStringLiteral("CUSTOMER"));
  EXPECT_EQ(customer->GetAttribute(1)->GetName(), QStringLiteral("NAME"));
  // Placeholders change case along with the rest of the template: pk_%table% becomes PK_%TABLE%.
  EXPECT_EQ(customer->PKConstraint().NameTemplate(), QStringLiteral("PK_%TABLE%"));
  EXPECT_EQ(customer->GetAttribute(1)->CheckConstraint().NameTemplate(), QStringLiteral("CC_NAME"));
  EXPECT_EQ(customer->GetIndex(0)->NameTemplate(), QStringLiteral("IDX_%TABLE%_%COUNTER%"));
  dictionary.ChangeNameCase(2);
  // The trigger name contains the name of its table, so the small letters have to reach both the
  // table's name and the trigger's own part.
  EXPECT_EQ(customer->GetTrigger(0)->GetName(), QStringLiteral("trg_customer1"));
}

TEST(DataDictionaryTest, PasswordIsNeverWritten) {
  TKORDataDictionary dictionary;
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("USERNAME"), QStringLiteral("sa"));
  // Stored in small letters and looked up in capitals below, so the key has to be recognised
  // whatever its case. Only the saved text lacks it, while USERNAME is written as usual.
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("password"), QStringLiteral("s3cret"));
  const QString saved = dictionary.SaveToXML();
  EXPECT_FALSE(saved.contains(QStringLiteral("s3cret")));
  EXPECT_FALSE(saved.contains(QStringLiteral("PASSWORD"), Qt::CaseInsensitive));
  EXPECT_TRUE(saved.contains(QStringLiteral("<USERNAME>sa</USERNAME>")));
  EXPECT_EQ(dictionary.DDSETTINGS().GetValue(QStringLiteral("PASSWORD")), QStringLiteral("s3cret"))
      << "the session keeps it";
}

// A model of several megabytes, written whole, after text already in the
// buffer, and taken out piece by piece as a project file writes it: the
// buffer taken at its expected size and the pages made ready for it change
// nothing in the text.
TEST(DataDictionaryTest, LargeModelTextIsTheSameHoweverItIsWritten) {
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  GenerateBenchModel(dictionary, 320);
  const QString whole = dictionary.SaveToXML();
  // 2 << 20 is 2,097,152 characters, each two bytes in a QString. This check and the next guard
  // the test itself: if the generated model became smaller, the handling meant for large texts
  // would go untested.
  ASSERT_GT(whole.size(), 2 << 20) << "large enough for huge pages";
  ASSERT_GE(dictionary.Count(), 512) << "large enough for its text to be estimated ahead";
  EXPECT_TRUE(whole.endsWith(QStringLiteral("</DATADICT>")));

  // SaveToXML with a buffer writes behind what the buffer already holds, so the version tag must
  // stay in front.
  QString after = QStringLiteral("<VERSION>");
  dictionary.SaveToXML(after);
  EXPECT_EQ(after, QStringLiteral("<VERSION>") + whole);

  QString out;
  QString taken;
  int pieces = 0;
  // The callback empties the buffer each time, and writing goes on in the emptied one. Text
  // written after the last call is still in out when SaveToXML returns, so out is added once more
  // below; leaving that out could lose the end of the model.
  dictionary.SaveToXML(out, [&] {
    taken += out;
    out.clear();
    ++pieces;
  });
  taken += out;
  EXPECT_GT(pieces, 320);
  EXPECT_EQ(taken, whole);
}

TEST(DataDictionaryTest, MessagesAreRelayedOrDropped) {
  TKORDataDictionary dictionary;
  TKORNamedObject* entity = dictionary.AddNewObject(KORObjectType::Entity);
  // Without a listener a message is dropped, even one of the kind Error, and it is not turned into
  // an exception.
  EXPECT_NO_THROW(dictionary.DoMessage(entity, MessageKind::Error, entity, QStringLiteral("dropped")));
  QStringList lines;
  dictionary.SetOnMessage([&](TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object, const QString& text) {
    EXPECT_EQ(sender, entity);
    EXPECT_EQ(object, entity);
    lines.append(MessageKindName(kind) + u':' + text);
  });
  dictionary.DoMessage(entity, MessageKind::Warning, entity, QStringLiteral("passed"));
  EXPECT_EQ(lines, QStringList({"Warning:passed"}));
}

TEST(DataDictionaryTest, DeletedRelationshipRemovesItsPairsOutsidePreparation) {
  TKORDataDictionary dictionary;
  TKOREntity* parent = NewEntity(dictionary, QStringLiteral("P"));
  TKOREntity* child = NewEntity(dictionary, QStringLiteral("C"));
  int removals = 0;
  bool deletedFirst = false;
  // Runs when the deletion is announced. A count of 0 at that moment means that RemoveAllPairs has
  // not been called yet.
  dictionary.SetOnDelete([&](TKORNamedObject*) { deletedFirst = removals == 0; });
  TDictLink* link = Link(dictionary, *parent, *child, QStringLiteral("R1"));
  link->removals = &removals;
  dictionary.DeleteObject(link);
  EXPECT_EQ(removals, 1);
  EXPECT_TRUE(deletedFirst) << "OnDelete fires before the pairs go";

  dictionary.SetPreparing(true);
  link = Link(dictionary, *parent, *child, QStringLiteral("R2"));
  link->removals = &removals;
  // Deleting the table takes R2 with it, but while the dictionary is preparing the pairs are left
  // alone, so the count stays at the 1 from R1.
  dictionary.DeleteObject(parent);
  EXPECT_EQ(removals, 1) << "the generation copy keeps its foreign key columns";
}

TEST(DataDictionaryTest, ForeignKeysOfATableComeFromTheRelationshipsWithPairs) {
  TKORDataDictionary dictionary;
  TKOREntity* parent = NewEntity(dictionary, QStringLiteral("P"));
  TKOREntity* child = NewEntity(dictionary, QStringLiteral("C"));
  NewColumn(*child, QStringLiteral("A"));
  NewColumn(*child, QStringLiteral("B"));
  TDictLink* empty = Link(dictionary, *parent, *child, QStringLiteral("EMPTY"));
  TDictLink* link = Link(dictionary, *parent, *child, QStringLiteral("R"));
  // One pair is enough for R to count as a foreign key of the child; the pair is a plain object
  // with nothing set. EMPTY joins the same two tables without a pair and gives no foreign key.
  link->Pairs().Add(std::make_unique<TKORDatabaseObject>(link));
  link->foreignKeys = {3, 2};
  QList<TKORConstraint*> foreignKeys;
  for (TKORConstraint* constraint : child->GetConstraints())
    if (constraint->Type() == ConstraintType::ForeignKey) foreignKeys.append(constraint);
  ASSERT_EQ(foreignKeys.size(), 1);
  EXPECT_EQ(foreignKeys[0], &link->FKConstraint());
  // The order given by the link holds, here B with ID 3 before A with ID 2, and not the order of
  // the columns in the table.
  EXPECT_EQ(static_cast<QStringList&>(foreignKeys[0]->GetAttributeIDs()), QStringList({"3", "2"}));
  QList<TKORConstraint*> all;
  EXPECT_TRUE(dictionary.GetAllFKConstraints(all));
  EXPECT_EQ(all, foreignKeys);
  EXPECT_EQ(empty->Pairs().Count(), 0);
}

namespace {

// Key propagation over links whose synchronisation carries a version number
// from parent to child, recording each change.
struct TVersionModel {
  QHash<int, int> versions;  // entity ID -> version
  QStringList changes;

  // The function stored in the link points to this very model. After a TVersionModel is copied,
  // the links must be attached to the copy, or they would go on changing the first one. The model
  // must also outlive each later call of SyncKeys.
  void Attach(TDictLink& link) {
    link.sync = [this](TDictLink& self, QList<TKOREntity*>& touched) {
      auto* parent = static_cast<TKOREntity*>(self.GetParentEntity());
      auto* child = static_cast<TKOREntity*>(self.GetChildEntity());
      // A table without an entry counts as version 0. Only a strictly higher parent passes its
      // version on, so versions rise at most to the highest one at the start, and the propagation
      // ends even when the links form a cycle.
      if (versions.value(parent->ID()) <= versions.value(child->ID())) return false;
      versions[child->ID()] = versions.value(parent->ID());
      if (!touched.contains(child)) touched.append(child);
      changes.append(self.GetName());
      return true;
    };
  }
};

// The propagation as the rule states it: after every change, start again from
// the first relationship.
QStringList PropagateOneAtATime(const QList<TDictLink*>& links, TVersionModel& model) {
  QList<TKOREntity*> touched;
  // Ends after a full pass without a change. With the links C_D, A_B, B_C and version 1 at A, the
  // first round changes B through A_B, the second C through B_C and the third D through C_D; the
  // fourth finds nothing.
  for (bool changed = true; changed;) {
    changed = false;
    for (TDictLink* link : links)
      if (link->SyncKeys(touched)) {
        changed = true;
        break;
      }
  }
  return model.changes;
}

}  // namespace

TEST(DataDictionaryTest, PropagateKeysAppliesChangesInRelationshipOrder) {
  TKORDataDictionary dictionary;
  QList<TKOREntity*> entities;
  for (const char* name : {"A", "B", "C", "D"}) entities.append(NewEntity(dictionary, QLatin1String(name)));
  TVersionModel model;
  // C_D stands first although its parent is reached only through the other two, so a single pass
  // over the links would not bring D into step. The braces are evaluated from left to right, which
  // gives the links rising IDs in this order.
  QList<TDictLink*> links = {Link(dictionary, *entities[2], *entities[3], QStringLiteral("C_D")),
                             Link(dictionary, *entities[0], *entities[1], QStringLiteral("A_B")),
                             Link(dictionary, *entities[1], *entities[2], QStringLiteral("B_C"))};
  for (TDictLink* link : links) model.Attach(*link);
  model.versions[entities[0]->ID()] = 1;
  TKORAttribute* key = NewColumn(*entities[0], QStringLiteral("ID"));
  // Enters the key of A as changed, so that there is a list for PropagateKeys to empty when it is
  // done.
  entities[0]->AppendChangedPKAttribute(*key);
  QStringList changed;
  dictionary.SetOnObjectChanged([&changed](TKORNamedObject* object) { changed.append(object->GetName()); });

  dictionary.PropagateKeys();
  EXPECT_EQ(model.changes, QStringList({"A_B", "B_C", "C_D"}));
  EXPECT_EQ(changed, QStringList({"B", "C", "D"})) << "the touched tables, in the order touched";
  EXPECT_TRUE(entities[0]->ChangedPKAttributes().isEmpty());
  for (TDictLink* link : links) EXPECT_FALSE(link->SyncMark());

  dictionary.RefreshRelationships();
  // One call for each link over PropagateKeys and RefreshRelationships together.
  for (TDictLink* link : links) EXPECT_EQ(link->mandatoryApplied, 1);
}

TEST(DataDictionaryTest, PropagateKeysMatchesOneChangeAtATimeOnLargerModels) {
  // Random models, subcategories standing for their supertypes among them;
  // the order of changes must be the one restarting from the first gives.
  qsizetype totalChanges = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    // A fixed seed makes each round repeatable with the same library, and the trace names the seed
    // that failed.
    srand(seed);
    TKORDataDictionary dictionary;
    QList<TKORNamedObject*> ends;
    for (int i = 0; i < 25; ++i) {
      ends.append(NewEntity(dictionary, QStringLiteral("E%1").arg(i)));
      // Tables 0, 5, 10, 15 and 20 each get a subcategory that stands for them, so there are 30
      // possible ends for 25 tables.
      if (i % 5 == 0) {
        auto* subcategory = AddPlain<TDictPlain>(dictionary, QStringLiteral("S%1").arg(i), KORObjectType::SubCategory);
        subcategory->SetAOID(ends.last()->ID());
        ends.append(subcategory);
      }
    }
    TVersionModel model;
    QList<TDictLink*> links;
    for (int i = 0; i < 60; ++i) {
      const int a = rand() % ends.size();
      const int b = rand() % ends.size();
      // Leaves out pairs whose two ends come down to one table: the same object twice, a
      // subcategory with its own supertype, or two subcategories of one supertype. The last test
      // asks for an AOID of 0 or more first, as the equal unset AOIDs of two plain tables do not
      // mean a common supertype.
      if (a == b || ends[a]->AOID() == ends[b]->ID() || ends[b]->AOID() == ends[a]->ID() ||
          (ends[a]->AOID() >= 0 && ends[a]->AOID() == ends[b]->AOID()))
        continue;
      links.append(Link(dictionary, *ends[a], *ends[b], QStringLiteral("L%1").arg(i)));
      model.Attach(*links.last());
    }
    for (int i = 0; i < 4; ++i) {
      const TKORNamedObject* end = ends[rand() % ends.size()];
      // Versions are kept by table ID, so a version drawn for a subcategory goes to its supertype,
      // the table that its links report. The values run from 1 to 5, and tables not drawn count as
      // 0.
      model.versions[end->AOID() >= 0 ? end->AOID() : end->ID()] = 1 + rand() % 5;
    }

    // Copied before either run, so both start from the same versions. A link can serve only one
    // model at a time: first the reference for the step-by-step run, then, attached again, the
    // model for PropagateKeys.
    TVersionModel reference = model;
    for (TDictLink* link : links) reference.Attach(*link);
    const QHash<int, int> start = model.versions;
    const QStringList expected = PropagateOneAtATime(links, reference);
    for (TDictLink* link : links) model.Attach(*link);
    model.versions = start;
    dictionary.PropagateKeys();
    // Both the order of the changes and the versions at the end have to match, as equal versions
    // alone could also be reached in another order.
    EXPECT_EQ(model.changes, expected);
    EXPECT_EQ(model.versions, reference.versions);
    totalChanges += expected.size();
  }
  // Guards against random models in which hardly anything changes, where equal lists would prove
  // little.
  EXPECT_GT(totalChanges, 100);
}

TEST(DataDictionaryTest, PropagateKeysStopsWhenRelationshipsKeepChanging) {
  TKORDataDictionary dictionary;
  TKOREntity* a = NewEntity(dictionary, QStringLiteral("A"));
  TKOREntity* b = NewEntity(dictionary, QStringLiteral("B"));
  // Both links report a change at each call, like a cycle of keys that does not settle, so
  // PropagateKeys has to give up by itself with an error. The error names A_B, which was made
  // first.
  for (TDictLink* link : {Link(dictionary, *a, *b, QStringLiteral("A_B")), Link(dictionary, *b, *a, QStringLiteral("B_A"))})
    link->sync = [](TDictLink&, QList<TKOREntity*>&) { return true; };
  ExpectError([&] { dictionary.PropagateKeys(); },
              QStringLiteral("The keys of relationship \"A_B\" keep changing; the foreign keys cannot be brought in "
                             "step. Look for a cycle of identifying relationships."));
}

TEST(DataDictionaryTest, NewSchemaObjectsTakeTheTargetsCodes) {
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QStringLiteral("testsql"));
  struct Case {
    const char* name;
    TKORObjectType type;
    QString name1;
  };
  // One dictionary serves all the cases, and each kind begins its own numbering at 1. The name
  // starts with the words for the kind, so a text area is called Text Area1, with a blank inside.
  const Case cases[] = {
      {"domain", KORObjectType::Domain, QStringLiteral("Domain1")},
      {"sequence", KORObjectType::Sequence, QStringLiteral("Sequence1")},
      {"view", KORObjectType::View, QStringLiteral("View1")},
      {"procedure", KORObjectType::Procedure, QStringLiteral("Procedure1")},
      {"text area", KORObjectType::TextArea, QStringLiteral("Text Area1")},
      {"group box", KORObjectType::Groupbox, QStringLiteral("Groupbox1")},
      {"stamp", KORObjectType::Stamp, QStringLiteral("Stamp1")},
      {"subcategory", KORObjectType::SubCategory, QStringLiteral("SubCategory1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* object = dynamic_cast<TKORDatabaseObject*>(dictionary.AddNewObject(c.type));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ObjectType(), c.type);
    EXPECT_EQ(object->GetName(), c.name1);
  }
  // The first of the target's cycle codes; no order codes, so none.
  const TKORSequence* sequence = dictionary.FindSequence(QStringLiteral("sequence1"));
  EXPECT_EQ(sequence->Cycle(), dictionary.DatabaseSettings().SeqCycleCodeList.first());
  EXPECT_TRUE(sequence->Order().isEmpty());
  EXPECT_EQ(dictionary.FindView(QStringLiteral("View1"))->Code(), QStringLiteral("CREATE VIEW %viewname% AS\r\n"));
  EXPECT_EQ(dictionary.FindProcedure(QStringLiteral("Procedure1"))->Code(),
            QStringLiteral("CREATE PROCEDURE %procname%\r\n"));
  QList<TKORView*> views;
  dictionary.GetViews(views);
  EXPECT_EQ(views.size(), 1);
}
