/*
 * Tests copying entities and domains from a saved project file into the open project.
 * ListObjectNamesInFile supplies the names, TFormInsertFromFile lets the user tick them, and
 * InsertObjectsFromFile copies the chosen ones and returns how many objects it added. The fixture
 * gives both projects overlapping IDs on purpose, so a link carried over by number would silently
 * hit the wrong object; the tests check that links lead to the copies, or by name to the project's
 * own domain. Further tests cover name clashes, damaged files and the dialog's defaults.
 */
#include "frmInsertFromFile.h"
#include "zInsertFromFile.h"

#include "diagramsfixture.h"
#include "zDomain.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zSelectObjects.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>

namespace {

// The current project and a source project file built the same way from an
// empty model: their IDs collide. The source holds
//   D_MONEY (DECIMAL), a domain;
//   CUSTOMER and ORDERS with a relationship, PRODUCT related to ORDERS;
//   CUSTOMER.BALANCE on D_MONEY and CUSTOMER.REMARK from a package;
//   ITEM, a name the current project has too;
//   HIDDEN, an entity without a symbol.
// The current project holds D_CODE (VARCHAR), whose ID is D_MONEY's in the
// file, and entities and a relationship whose IDs are those of the file's.
class InsertFromFileTest : public DiagramsTest {
protected:
  void SetUp() override {
    // The base fixture goes first: it provides projects, project and main, which the rest builds
    // on.
    DiagramsTest::SetUp();
    source = projects.NewProject();
    source->DataDictionary().SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    TKORDiagram* sourceMain = source->Diagrams().NewMainDiagram();
    // The domain is the first object made in the source, as D_CODE is in the project below; this
    // order is what gives them the same ID. The number is kept because the source is closed before
    // the comparison.
    const int moneyID = Domain(*source, "D_MONEY", "DECIMAL")->ID();
    TKOREntity* customer = Entity(*source, sourceMain, "CUSTOMER", 10);
    TKORAttribute* balance = customer->AddNamedAttribute(QStringLiteral("BALANCE"));
    // A data type starting with @ names a domain, so this ties BALANCE to D_MONEY.
    balance->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("@D_MONEY"));
    TKORAttribute* remark = customer->AddNamedAttribute(QStringLiteral("REMARK"));
    remark->SetPackageName(QStringLiteral("Audit"));
    remark->SetPackageItem(0);
    TKOREntity* orders = Entity(*source, sourceMain, "ORDERS", 200);
    TKOREntity* product = Entity(*source, sourceMain, "PRODUCT", 400);
    Relate(*source, sourceMain, *customer, *orders);
    // Plain numbers, so they remain usable after the source project is closed.
    const QList<int> fileIDs{customer->ID(), orders->ID(), product->ID()};
    Relate(*source, sourceMain, *product, *orders);
    Entity(*source, sourceMain, "ITEM", 600);
    // Added to the data dictionary without going through a diagram, which is why it has no symbol.
    source->DataDictionary().AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("HIDDEN"));
    sourceFile = TempFile(QStringLiteral("source.qtr"));
    source->SetFileName(sourceFile);
    // The tests read the file, so the source has to be saved before it is closed; then the
    // fixture's own project becomes the active one again.
    source->SaveProject();
    source->Close();
    projects.SetActiveProject(project);

    code = Domain(*project, "D_CODE", "VARCHAR");
    TKOREntity* item = Entity(*project, main, "ITEM", 10);
    TKOREntity* other = Entity(*project, main, "OTHER", 200);
    Relate(*project, main, *item, *other);
    // The fillers use up further IDs until each ID in fileIDs belongs to something in this project
    // as well. The assertions below stop a test whose collisions no longer occur.
    for (int i = 0; i < 4; ++i) Entity(*project, main, "FILLER" + std::to_string(i), 400);
    // The collisions the tests are about.
    ASSERT_EQ(code->ID(), moneyID);
    for (int id : fileIDs) ASSERT_NE(project->DataDictionary().FindByID(id), nullptr) << id;
  }

  TKORDomain* Domain(TKORProject& in, const char* name, const char* type) {
    auto* domain = in.DataDictionary().AddNewObject<TKORDomain>(KORObjectType::Domain, QLatin1String(name));
    domain->SetPropertyValue(QStringLiteral("DataType"), QLatin1String(type));
    return domain;
  }
  // Each entity starts with a primary key named after it, such as CUSTOMER_ID. That key is
  // attribute 0, so BALANCE and REMARK are attributes 1 and 2 of CUSTOMER.
  TKOREntity* Entity(TKORProject& in, TKORDiagram* on, const std::string& name, int left) {
    auto* entity = static_cast<TKOREntity*>(in.AddObjectToDiagram(KORObjectType::Entity, on, left, 10, 0, 0));
    entity->SetName(QString::fromStdString(name));
    TKORAttribute* key = entity->AddNamedAttribute(QString::fromStdString(name) + QStringLiteral("_ID"));
    entity->AddToPrimaryKey(*key);
    return entity;
  }
  // The order of the entities matters: parent first, then child. PropagateKeys runs after the
  // foreign keys are created, so that the dictionary is settled before a test or a save uses it.
  void Relate(TKORProject& in, TKORDiagram* on, TKOREntity& parent, TKOREntity& child) {
    auto* relationship = static_cast<TKORRelationship*>(
        in.AddObjectToDiagram(KORObjectType::Relationship, on, 0, 0, parent.ID(), child.ID()));
    relationship->CreateForeignKeys();
    in.DataDictionary().PropagateKeys();
  }
  // Gives null when no entity has the name, which the tests use to show that an object did not
  // come along.
  TKOREntity* Find(const char* name) const {
    return dynamic_cast<TKOREntity*>(project->DataDictionary().FindByTypeAndName(KORObjectType::Entity,
                                                                                  QLatin1String(name)));
  }
  QList<TKORRelationshipBase*> Relationships() const {
    QList<TKORRelationshipBase*> list;
    project->DataDictionary().GetRelationships(list);
    return list;
  }

  // Closed again within SetUp; the tests work from sourceFile instead.
  TKORProject* source = nullptr;
  QString sourceFile;
  TKORDomain* code = nullptr;
};

TEST_F(InsertFromFileTest, ListsTheNamesOfTheFileIncludingThoseWithoutASymbol) {
  QStringList entities;
  QStringList domains;
  // Names are expected in the order the objects were created, not sorted.
  ListObjectNamesInFile(sourceFile, &entities, &domains);
  EXPECT_EQ(entities, QStringList({"CUSTOMER", "ORDERS", "PRODUCT", "ITEM", "HIDDEN"}));
  EXPECT_EQ(domains, QStringList({"D_MONEY"}));
}

TEST_F(InsertFromFileTest, CopiesLinkToEachOtherAndNeverToTheProjectsObjectsOfTheFilesIDs) {
  const int before = project->DataDictionary().Count();
  const QStringList names{"CUSTOMER", "ORDERS", "ITEM", "HIDDEN"};
  // HIDDEN is asked for but not copied, having no symbol. PRODUCT is not asked for, so its
  // relationship with ORDERS stays behind as well: CUSTOMER, ORDERS, ITEM and one relationship
  // make 4.
  EXPECT_EQ(InsertObjectsFromFile(*project, sourceFile, &names, nullptr, true), 4);  // three entities, one relationship
  // The same 4 in the dictionary shows that nothing came along uncounted, such as the domain
  // behind BALANCE.
  EXPECT_EQ(project->DataDictionary().Count(), before + 4);

  TKOREntity* customer = Find("CUSTOMER");
  TKOREntity* orders = Find("ORDERS");
  ASSERT_TRUE(customer && orders);
  EXPECT_FALSE(Find("HIDDEN"));
  EXPECT_FALSE(Find("PRODUCT"));
  // The clash: the copy takes another name, the project's own ITEM stays.
  EXPECT_EQ(Find("ITEM")->GetAttribute(0)->GetName(), QStringLiteral("ITEM_ID"));
  EXPECT_EQ(Find("ITEM")->Attributes().Count(), 1);

  // Only the relationship between the two copies came, joining the copies.
  int copied = 0;
  for (TKORRelationshipBase* relationship : Relationships()) {
    // Passes over the project's own relationship between ITEM and OTHER.
    if (relationship->GetChildEntity() != orders) continue;
    ++copied;
    EXPECT_EQ(relationship->GetParentEntity(), customer);
    EXPECT_TRUE(main->HasObject(relationship->ID()));
  }
  EXPECT_EQ(copied, 1);
  EXPECT_TRUE(main->HasObject(customer->ID()));
  EXPECT_TRUE(main->HasObject(orders->ID()));
  // The automatic key indexes name the copied relationship or none.
  for (TKORNamedObject* object : orders->Indexes()) {
    const auto* index = static_cast<const TKORIndex*>(object);
    // A relationship ID of 0 marks an index that belongs to no relationship; any other must lead
    // to one whose child is the copied ORDERS.
    if (index->RelationshipID() == 0) continue;
    const auto* relationship = dynamic_cast<const TKORRelationshipBase*>(
        project->DataDictionary().FindByID(index->RelationshipID()));
    ASSERT_TRUE(relationship);
    EXPECT_EQ(relationship->GetChildEntity(), orders);
  }

  // BALANCE was on the file's D_MONEY, whose ID is D_CODE's here: it keeps
  // its own type and no domain; REMARK lost its package.
  const TKORAttribute* balance = customer->GetAttribute(1);
  ASSERT_EQ(balance->GetName(), QStringLiteral("BALANCE"));
  // -1 stands for no domain. Had the ID been copied as it was, BALANCE would now be tied to D_CODE
  // and its VARCHAR.
  EXPECT_EQ(balance->GetDomainID(), -1);
  EXPECT_EQ(balance->GetDataType().ListName(), QStringLiteral("DECIMAL"));
  const TKORAttribute* remark = customer->GetAttribute(2);
  EXPECT_TRUE(remark->PackageName().isEmpty());
  EXPECT_EQ(remark->PackageItem(), -1);
  EXPECT_EQ(code->GetName(), QStringLiteral("D_CODE"));
}

TEST_F(InsertFromFileTest, DomainLinksGoByNameToTheProjectsDomain) {
  // Same name as the file's domain but another type: INTEGER on BALANCE proves that the link went
  // to this domain, where DECIMAL would have come from the file.
  TKORDomain* money = Domain(*project, "D_MONEY", "INTEGER");
  const QStringList names{"CUSTOMER"};
  InsertObjectsFromFile(*project, sourceFile, &names, nullptr, false);
  const TKORAttribute* balance = Find("CUSTOMER")->GetAttribute(1);
  EXPECT_EQ(balance->GetDomainID(), money->ID());
  EXPECT_EQ(balance->GetDataType().ListName(), QStringLiteral("INTEGER"));
  // The one left is the project's own, between ITEM and OTHER.
  EXPECT_TRUE(Relationships().size() == 1);  // without "Preserve relationships" none came
}

TEST_F(InsertFromFileTest, DomainsComeUnderUniqueNames) {
  Domain(*project, "D_MONEY", "INTEGER");
  const QStringList names{"D_MONEY"};
  // A null list means that no objects of that kind are wanted; here the entities are left out.
  EXPECT_EQ(InsertObjectsFromFile(*project, sourceFile, nullptr, &names, false), 1);
  QList<TKORDomain*> domains;
  project->DataDictionary().GetDomains(domains);
  // D_CODE, the project's D_MONEY and the new copy. The copy comes last, and its DECIMAL tells it
  // apart from the INTEGER domain already there.
  ASSERT_EQ(domains.size(), 3);
  EXPECT_NE(domains[2]->GetName(), QStringLiteral("D_MONEY"));
  EXPECT_EQ(domains[2]->DataType().ListName(), QStringLiteral("DECIMAL"));
}

TEST_F(InsertFromFileTest, ADamagedOrForeignFileIsRefusedAndChangesNothing) {
  QFile file(sourceFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray whole = file.readAll();
  file.close();
  // The first case ends just before the closing tag of the entities, the second drops the closing
  // tags of the attribute lists. The bytes are copied before replace(), which changes the array it
  // is called on.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {"cut off", whole.left(whole.indexOf("</ENTITIES>")), "is damaged"},
      {"an element left open", QByteArray(whole).replace("</ATTRIBUTES>", ""), "is damaged"},
      {"no project", "just some text", "holds no project model"},
  };
  const int before = project->DataDictionary().Count();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString broken = TempFile(QStringLiteral("broken.qtr"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.bytes);
    // Closed before reading, so that all bytes have reached the file.
    out.close();
    QStringList listed;
    EXPECT_THROW(ListObjectNamesInFile(broken, &listed, nullptr), EKORError);  // the dialog never opens
    const QStringList names{"CUSTOMER", "ORDERS"};
    try {
      InsertObjectsFromFile(*project, broken, &names, nullptr, true);
      ADD_FAILURE() << "no error";
    } catch (const EKORError& error) {
      EXPECT_TRUE(error.Message().contains(QLatin1String(c.message))) << error.Message().toStdString();
    }
    // The damaged files still hold readable entities ahead of the break, so an unchanged count
    // shows that nothing is inserted halfway.
    EXPECT_EQ(project->DataDictionary().Count(), before);
  }
}

TEST_F(InsertFromFileTest, TheDialogOffersEveryNameTickedAndInsertsWhatStaysTicked) {
  {
    TFormInsertFromFile dialog(*project, sourceFile, KORObjectType::Entity);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert Entities from Existing Project"));
    // All five entities of the file are offered, HIDDEN included, although it will not be copied.
    EXPECT_EQ(dialog.Selection()->ItemCount(), 5);
    EXPECT_EQ(dialog.Selection()->CheckedCount(), 5);
    EXPECT_FALSE(dialog.PreserveRelationships()->isChecked());
    EXPECT_TRUE(dialog.Info()->text().contains(sourceFile));
    // Nothing ticked: nothing inserted, no message.
    dialog.Selection()->CheckAll(false);
    // Created without answers, to show that accepting an empty selection asks and reports nothing.
    TScriptedPrompt silent;
    const int before = project->DataDictionary().Count();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(project->DataDictionary().Count(), before);
    EXPECT_TRUE(silent.Asked().isEmpty());
  }
  TFormInsertFromFile dialog(*project, sourceFile, KORObjectType::Entity);
  // The option starts unticked, so it is set here to bring the relationships along.
  dialog.PreserveRelationships()->setChecked(true);
  TScriptedPrompt prompt({TKORModalResult::OK});
  dialog.accept();
  EXPECT_EQ(prompt.Messages(), QStringList({"Selected objects added to the current project."}));
  EXPECT_EQ(dialog.Inserted(), 6);  // four entities with a symbol, two relationships
  EXPECT_TRUE(Find("PRODUCT"));
}

TEST_F(InsertFromFileTest, TheDomainDialogHidesPreserveRelationships) {
  TFormInsertFromFile dialog(*project, sourceFile, KORObjectType::Domain);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert Domains from Existing Project"));
  EXPECT_EQ(dialog.Selection()->ItemCount(), 1);
  // isHidden() is asked because the dialog is never shown: isVisible() would be false for every
  // control in it, whereas this is true just for one hidden explicitly.
  EXPECT_TRUE(dialog.PreserveRelationships()->isHidden());
}

}  // namespace
