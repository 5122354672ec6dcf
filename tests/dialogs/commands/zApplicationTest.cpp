/*
 * Drives the application's commands on a real project: creating, editing, deleting, searching,
 * copying, and opening or closing projects. The fixture registers the canvas, connects a host
 * holding the project list and the message panel, and makes a project with a main diagram. Tests
 * then call the free command functions, which find their project through that host. Object dialogs
 * are replaced by a recording fake, message boxes by scripted answers and modal windows by
 * handlers, each of which has to be installed before the command that opens it. Results are read
 * from the dictionary, the panel and the options.
 */
#include "zApplication.h"

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "cvControl.h"
#include "cvDiagramCanvas.h"
#include "cvPanel.h"
#include "fixturetarget.h"
#include "frmNewRelationship.h"
#include "frmSelectTarget.h"
#include "frmSearch.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zLabeledControls.h"
#include "zMessagesPanel.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zStamp.h"
#include "zSubCategory.h"
#include "zSubCategoryConnection.h"
#include "zTrigger.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;

namespace {

// Stands for the object dialog of a kind: records what it was asked and
// answers as told.
struct TFakeDialog {
  // False acts as Cancel and true as OK.
  bool answer = false;
  // The requests keep plain pointers. After a cancelled command the object may be gone, so a
  // pointer found here may be compared but not followed.
  QList<TKORObjectDialogRequest> requests;
  // The kind of each request's object, taken while it still exists.
  QList<TKORObjectType> objectKinds;
  // Runs while the dialog is up, as a user's edits would.
  std::function<void(const TKORObjectDialogRequest&)> edit;

  // The returned function refers to this fake, which therefore has to outlive each command that
  // may call it. Tests keep it as a local variable, and TearDown takes the registrations away.
  TKORObjectDialog Function() {
    return [this](const TKORObjectDialogRequest& request) {
      requests.append(request);
      objectKinds.append(ObjectKind(request.object));
      // Runs after the request and the kind are recorded and before the answer is given, so a
      // command sees the edits as made while the dialog was open.
      if (edit) edit(request);
      return answer;
    };
  }
};

class ApplicationTest : public ::testing::Test {
protected:
  // The canvas is registered and the host connected before the first project is made, because
  // making its main diagram and working on it depend on them.
  void SetUp() override {
    Options().Reset();
    ASSERT_TRUE(m_folder.isValid());
    RegisterDiagramCanvas();
    m_projects.SetNewProjectFolder(m_folder.path());
    host.projects = &m_projects;
    host.messages = &messages;
    SetApplicationHost(&host);
    project = NewTestProject();
  }
  void TearDown() override {
    // The host is disconnected before the projects close, and the canvas factory is removed after
    // them. Closing takes a project out of the list, so the loop keeps asking for item 0 until
    // none is left. The buffers and options are global and would leak into the next test.
    SetApplicationHost(nullptr);
    for (int kind = 0; kind < KORObjectType::Count; ++kind) RegisterObjectDialog(kind, {});
    while (m_projects.Count() > 0) m_projects.GetItem(0)->Close();
    SetDiagramCanvasFactory({});
    CopyBuffer().clear();
    DuplicateBuffer().clear();
    Options().Reset();
  }

  // Makes a further project in the same list. A test that goes on working with it assigns it to
  // the project member, since the helpers below go through that member.
  TKORProject* NewTestProject() {
    TKORProject* made = m_projects.NewProject();
    made->DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    made->Diagrams().NewMainDiagram();
    return made;
  }
  TKORDataDictionary& Dictionary() { return project->DataDictionary(); }
  TCVPanel& Panel() {
    // The cast is unchecked and relies on SetUp having registered the diagram canvas; it also
    // needs an active diagram control.
    return static_cast<TCVDiagramCanvas*>(project->GetActiveDiagramControl()->Canvas())->Panel();
  }
  // Joins the saved form of the dictionary and of the diagrams, so comparing two such texts covers
  // the objects as well as their symbols.
  QString ModelText() { return Dictionary().SaveToXML() + project->Diagrams().SaveToXML(); }
  TKOREntity* AddEntity(const QString& name, int left = 10) {
    // The two zeros at the end are the IDs of the objects to connect. They matter for kinds that
    // link two others, such as a subcategory connection, and an entity has none.
    auto* entity = static_cast<TKOREntity*>(
        project->AddObjectToDiagram(KORObjectType::Entity, project->GetActiveDiagramControl(), left, 10, 0, 0));
    entity->SetName(name);
    return entity;
  }
  TKORAttribute* AddAttribute(TKOREntity& entity, const QString& name, bool key = false) {
    TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
    attribute->SetName(name);
    if (key) entity.AddToPrimaryKey(*attribute);
    return attribute;
  }
  // Both entities need a symbol on the active diagram, because the connection is made between
  // symbols looked up by ID. The parent's primary key should be there before the call, as the
  // foreign key columns in the child come from it.
  TKORRelationship* Connect(TKOREntity& parent, TKOREntity& child, const QString& name) {
    auto* relationship = static_cast<TKORRelationship*>(
        NewConnection(KORObjectType::Relationship, 1, Panel().FindByObjectID(parent.ID())->AsControl(),
                      Panel().FindByObjectID(child.ID())->AsControl()));
    // Switched off before the name is set, so that the relationship carries the name the test gave
    // it.
    relationship->SetUseTemplate(false);
    relationship->SetName(name);
    relationship->CreateForeignKeys();
    Dictionary().PropagateKeys();
    return relationship;
  }
  QString TempFile(const QString& name) const { return m_folder.filePath(name); }

  // Members are destroyed in reverse order, so the projects go first, while the folder, the
  // message panel, the host and the target still exist.
  TFixtureTarget target;
  TKORApplicationHost host;
  TKORMessagesPanel messages;
  // Points into the project list and owns nothing. It has to be set again when a test closes the
  // project and opens another.
  TKORProject* project = nullptr;

private:
  QTemporaryDir m_folder;
  TKORProjects m_projects;
};

TEST_F(ApplicationTest, CancelledNewObjectLeavesTheModelAsItWas) {
  TKOREntity* entity = AddEntity(QStringLiteral("Customer"));
  AddAttribute(*entity, QStringLiteral("ID"), true);
  entity->AddChild<TKORIndex>();
  TFakeDialog entityDialog;
  TFakeDialog otherDialog;
  RegisterObjectDialog(KORObjectType::Entity, entityDialog.Function());
  for (TKORObjectType kind : {KORObjectType::TextArea, KORObjectType::Groupbox})
    RegisterObjectDialog(kind, otherDialog.Function());
  // The user changes the entity's children before cancelling.
  entityDialog.edit = [&](const TKORObjectDialogRequest& request) {
    // The request holds either the entity itself or one of its children, in which case the owner
    // is the entity to edit.
    auto* edited = dynamic_cast<TKOREntity*>(request.object);
    if (!edited) edited = dynamic_cast<TKOREntity*>(request.object->Owner());
    // A newly made entity has no attributes yet, hence the check on the count.
    if (edited->Attributes().Count() > 0) edited->GetAttribute(0)->SetName(QStringLiteral("Renamed"));
    edited->AddChild<TKORTrigger>();
  };

  const TKORObjectType kinds[] = {KORObjectType::Entity,    KORObjectType::TextArea,  KORObjectType::Groupbox,
                                  KORObjectType::Trigger,   KORObjectType::Index,     KORObjectType::Attribute,
                                  KORObjectType::TableConstraint};
  for (TKORObjectType kind : kinds) {
    SCOPED_TRACE(ObjectTypeName(kind).toStdString());
    const QString before = ModelText();
    // The requests of both fakes are added up, so the loop can ask for exactly one dialog without
    // knowing which of them serves the kind.
    const qsizetype asked = entityDialog.requests.size() + otherDialog.requests.size();
    EXPECT_EQ(NewObject(kind, true, entity), nullptr);
    EXPECT_EQ(entityDialog.requests.size() + otherDialog.requests.size(), asked + 1);
    // Equal texts mean that the new object is gone and that the rename and the added trigger were
    // undone with it.
    EXPECT_EQ(ModelText(), before);
  }
  // The children's dialog is the entity dialog, opened on the new child.
  EXPECT_EQ(entityDialog.requests.back().kind, KORObjectType::Entity);
  // Reads the recorded kind and not the object, which was removed on Cancel. The last kind in the
  // list was a table constraint, and the object made for it reports the general constraint kind.
  EXPECT_EQ(entityDialog.objectKinds.back(), KORObjectType::Constraint);
}

TEST_F(ApplicationTest, NewObjectKeptOnOkOrWithoutADialogAtTheGivenUnits) {
  TFakeDialog entityDialog;
  entityDialog.answer = true;
  RegisterObjectDialog(KORObjectType::Entity, entityDialog.Function());
  // At half zoom a mix-up of pixels and units would move the symbol to half or twice the position
  // given.
  Panel().SetZoom(50);
  TKORNamedObject* entity = NewObject(KORObjectType::Entity, true, nullptr, QPoint(200, 120));
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entityDialog.requests.size(), 1);
  // Units, whatever the zoom.
  const auto* symbol = Panel().FindByObjectID(entity->ID())->AsControl();
  EXPECT_EQ(QPoint(symbol->Left(), symbol->Top()), QPoint(200, 120));

  // A text area has no dialog yet: nothing opens and it stays.
  TKORNamedObject* textArea = NewObject(KORObjectType::TextArea, true);
  ASSERT_NE(textArea, nullptr);
  EXPECT_TRUE(Dictionary().Contains(textArea));
  // Grid kinds without their dialog make nothing.
  const int count = Dictionary().Count();
  // Unlike the text area, which stays without a dialog, a domain is not created at all when none
  // is registered, and the dictionary keeps its count.
  EXPECT_EQ(NewObject(KORObjectType::Domain, true), nullptr);
  EXPECT_EQ(Dictionary().Count(), count);
}

TEST_F(ApplicationTest, EditOpensTheDialogOfTheObjectsKind) {
  TKOREntity* parent = AddEntity(QStringLiteral("Parent"));
  TKOREntity* child = AddEntity(QStringLiteral("Child"), 300);
  TKORAttribute* key = AddAttribute(*parent, QStringLiteral("ID"), true);
  TKORRelationship* relationship = Connect(*parent, *child, QStringLiteral("Owns"));
  auto* subCategory = static_cast<TKORSubCategory*>(
      project->AddObjectToDiagram(KORObjectType::SubCategory, project->GetActiveDiagramControl(), 100, 200, 0, 0));
  auto* connection = static_cast<TKORSubCategoryConnection*>(project->AddObjectToDiagram(
      KORObjectType::SubCategoryConnection, project->GetActiveDiagramControl(), 0, 0, parent->ID(), subCategory->ID()));
  TFakeDialog entityDialog, relationshipDialog, subCategoryDialog;
  // With OK as the answer, EditObjectProperties returns true whenever a dialog was opened.
  entityDialog.answer = relationshipDialog.answer = subCategoryDialog.answer = true;
  RegisterObjectDialog(KORObjectType::Entity, entityDialog.Function());
  RegisterObjectDialog(KORObjectType::Relationship, relationshipDialog.Function());
  RegisterObjectDialog(KORObjectType::SubCategory, subCategoryDialog.Function());

  struct Case {
    const char* name;
    TKORNamedObject* object;
    TFakeDialog* dialog;
    TKORNamedObject* opened;
  };
  // The last column is the object the dialog receives. An attribute is passed as itself to the
  // entity dialog, whereas a foreign key is replaced by its relationship and a connection by its
  // subcategory.
  const Case cases[] = {
      {"entity", parent, &entityDialog, parent},
      {"attribute", key, &entityDialog, key},
      {"foreign key", &relationship->FKConstraint(), &relationshipDialog, relationship},
      {"relationship", relationship, &relationshipDialog, relationship},
      {"subcategory connection", connection, &subCategoryDialog, subCategory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(CanEditObject(c.object));
    EXPECT_TRUE(EditObjectProperties(c.object, 2));
    // Stops the test here if nothing was asked, since back() must not be called on an empty list.
    ASSERT_FALSE(c.dialog->requests.isEmpty());
    EXPECT_EQ(c.dialog->requests.back().object, c.opened);
    EXPECT_EQ(c.dialog->requests.back().page, 2);
  }
  // A kind whose dialog is not there opens nothing.
  TKORNamedObject* textArea =
      project->AddObjectToDiagram(KORObjectType::TextArea, project->GetActiveDiagramControl(), 10, 300, 0, 0);
  EXPECT_FALSE(CanEditObject(textArea));
  EXPECT_FALSE(EditObjectProperties(textArea));
  EXPECT_FALSE(EditObjectProperties(static_cast<TKORNamedObject*>(nullptr)));

  // By kind: the pick list's title and the chosen object.
  QStringList titles;
  host.pickFromList = [&](const QStringList& names, const QString& title) {
    titles.append(title);
    // The names come in the order of creation, not sorted. The answer below is in lower case and
    // still finds "Child", so the chosen name is matched without regard to case.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Parent"), QStringLiteral("Child")}));
    return QStringLiteral("child");
  };
  EXPECT_TRUE(EditObjectOfKind(KORObjectType::Entity));
  EXPECT_EQ(titles, QStringList{QStringLiteral("Available Entities")});
  EXPECT_EQ(entityDialog.requests.back().object, child);
}

TEST_F(ApplicationTest, DeletingOneItemOrSeveralAsksItsOwnQuestion) {
  TKOREntity* first = AddEntity(QStringLiteral("First"));
  TKOREntity* second = AddEntity(QStringLiteral("Second"), 300);
  AddEntity(QStringLiteral("Third"), 600);
  // No belongs to the question about the single entity and Yes to the one about the selection.
  TScriptedPrompt prompt({TKORModalResult::No, TKORModalResult::Yes});
  Panel().SelectControl(Panel().FindByObjectID(first->ID()));
  DeleteSelection();
  EXPECT_TRUE(Dictionary().FindEntity(QStringLiteral("First")));

  // The refused deletion left the first entity selected, so adding the second makes two selected
  // objects and brings up the general question.
  Panel().Selection().Add(Panel().FindByObjectID(second->ID()));
  DeleteSelection();
  EXPECT_EQ(prompt.Messages(),
            (QStringList{QStringLiteral("Are you sure that you want to delete Entity \"First\" ?"),
                         QStringLiteral("Are you sure that you want to delete the selected object(s) ?")}));
  EXPECT_FALSE(Dictionary().FindEntity(QStringLiteral("First")));
  EXPECT_FALSE(Dictionary().FindEntity(QStringLiteral("Second")));

  // With confirmations off nothing is asked.
  Options().confirmDeletions = false;
  EXPECT_TRUE(DeleteModelObject(Dictionary().FindEntity(QStringLiteral("Third")), true));
  // The count stays at the two questions asked earlier, so the third deletion went through in
  // silence.
  EXPECT_EQ(prompt.Asked().size(), 2);
  EXPECT_EQ(Dictionary().Count(), 0);
}

TEST_F(ApplicationTest, SelectAndDeleteAsksWithTheKindsTitleAndName) {
  AddEntity(QStringLiteral("Customer"));
  QStringList titles;
  // The pick function reads this variable by reference, so clearing it later makes the same
  // function act as a cancelled list.
  QString answer = QStringLiteral("Customer");
  host.pickFromList = [&](const QStringList&, const QString& title) {
    titles.append(title);
    return answer;
  };
  TScriptedPrompt prompt({TKORModalResult::Yes});
  SelectAndDeleteObject(KORObjectType::Entity);
  EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("Are you sure that you want to delete Entity \"Customer\" ?")});
  EXPECT_FALSE(Dictionary().FindEntity(QStringLiteral("Customer")));
  // Cancelling the pick list deletes nothing and asks nothing.
  answer.clear();
  SelectAndDeleteObject(KORObjectType::Diagram);
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Select Entity to delete"), QStringLiteral("Select Diagram to delete")}));
  EXPECT_EQ(prompt.Asked().size(), 1);
  EXPECT_EQ(project->Diagrams().Count(), 1);
}

TEST_F(ApplicationTest, TheMainDiagramIsNotDeletedASubDiagramIs) {
  // The single answer is for the sub diagram. The main diagram is refused with an error before any
  // question, as the one recorded message confirms.
  TScriptedPrompt prompt({TKORModalResult::Yes});
  TKORDiagram* main = project->Diagrams().GetMainDiagram();
  TKOREntity* entity = AddEntity(QStringLiteral("Kept"));
  try {
    DeleteModelObject(main, true);
    // Reached when no exception came. The try block is used in place of a throw check because the
    // message is compared as well.
    ADD_FAILURE() << "no error";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("You can not delete the main diagram."));
  }
  TKORDiagram* sub = project->Diagrams().NewDiagram();
  project->Diagrams().CreateObjectControl(entity, sub);
  // The result is false although the diagram is deleted, as the count below shows, so false must
  // not be read as a refusal here.
  EXPECT_FALSE(DeleteModelObject(sub, true));
  EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("Are you sure that you want to delete Diagram \"%1\" ?")
                                               .arg(QStringLiteral("Diagram_1"))});
  EXPECT_EQ(project->Diagrams().Count(), 1);
  // The entity had a symbol on the deleted diagram, and losing that symbol does not remove it from
  // the model.
  EXPECT_TRUE(Dictionary().Contains(entity));
}

TEST_F(ApplicationTest, APackageAttributeGoesAloneOrWithItsPackageOnYes) {
  // Turns off the ordinary question, yet the one about packages is still asked.
  Options().confirmDeletions = false;
  TKOREntity* entity = AddEntity(QStringLiteral("Address"));
  TKORAttribute* street = AddAttribute(*entity, QStringLiteral("Street"));
  TKORAttribute* city = AddAttribute(*entity, QStringLiteral("City"));
  TKORAttribute* single = AddAttribute(*entity, QStringLiteral("Note"));
  AddAttribute(*entity, QStringLiteral("Own"));
  street->SetPackageName(QStringLiteral("Place"));
  city->SetPackageName(QStringLiteral("Place"));
  single->SetPackageName(QStringLiteral("Remark"));

  TScriptedPrompt prompt({TKORModalResult::No, TKORModalResult::Yes});
  EXPECT_TRUE(DeleteModelObject(city, true));
  // After No all four attributes are still there, even though the call returned true.
  EXPECT_EQ(entity->Attributes().Count(), 4);
  EXPECT_EQ(prompt.Messages(),
            QStringList{QStringLiteral("Attribute is part of a package. When you delete this attribute, the following "
                                       "attributes will deleted: Street, City.\n\n Delete attributes?")});
  EXPECT_TRUE(DeleteModelObject(city, true));
  QStringList names;
  entity->Attributes().GetNames(names);
  // Yes removes Street along with City, since both carry the package name "Place".
  EXPECT_EQ(names, (QStringList{QStringLiteral("Note"), QStringLiteral("Own")}));
  // The only attribute of its package goes without a question.
  EXPECT_TRUE(DeleteModelObject(single, true));
  EXPECT_EQ(prompt.Asked().size(), 2);
  EXPECT_EQ(entity->Attributes().Count(), 1);
}

TEST_F(ApplicationTest, OrphanRelationshipsAreOfferedInDictionaryOrder) {
  Options().confirmDeletions = false;
  TKOREntity* parent = AddEntity(QStringLiteral("Parent"));
  TKOREntity* first = AddEntity(QStringLiteral("First"), 300);
  TKOREntity* second = AddEntity(QStringLiteral("Second"), 600);
  AddAttribute(*parent, QStringLiteral("ID"), true);
  // The IDs are kept instead of pointers because one relationship is deleted during the test. Zeta
  // is made before Alpha, so the dictionary's order differs from the alphabetical one.
  const int zetaID = Connect(*parent, *first, QStringLiteral("Zeta"))->ID();
  const int alphaID = Connect(*parent, *second, QStringLiteral("Alpha"))->ID();
  // Each child received one foreign key column for the parent's key; these are the columns deleted
  // below.
  ASSERT_EQ(first->Attributes().Count(), 1);
  ASSERT_EQ(second->Attributes().Count(), 1);

  TScriptedPrompt prompt({TKORModalResult::No, TKORModalResult::Yes});
  // Deleting the foreign key columns leaves both relationships without keys;
  // the second deletion asks about both, in the dictionary's order.
  second->Attributes().DeleteObject(second->GetAttribute(0));
  // Zeta's column is the last to go and Alpha's was first, yet the questions start with Zeta, so
  // the order of deletion plays no part.
  DeleteModelObject(first->GetAttribute(0), false);
  const QString question = QStringLiteral(
      "A foreign key attribute (child attribute) has been deleted. Now, relationship \"%1\" has got no linked "
      "attributes anymore. Delete relationship \"%1\"?");
  ASSERT_EQ(prompt.Messages().size(), 2);
  EXPECT_EQ(prompt.Messages(), (QStringList{question.arg(QStringLiteral("Zeta")), question.arg(QStringLiteral("Alpha"))}));
  // The first answer was No and keeps Zeta; the second was Yes and removes Alpha.
  EXPECT_TRUE(Dictionary().FindByID(zetaID));
  EXPECT_FALSE(Dictionary().FindByID(alphaID));
}

TEST_F(ApplicationTest, UpdateIndexesOnKeysCountsDeletedAndCreated) {
  TKOREntity* parent = AddEntity(QStringLiteral("Parent"));
  TKOREntity* child = AddEntity(QStringLiteral("Child"), 300);
  AddAttribute(*parent, QStringLiteral("ID"), true);
  Connect(*parent, *child, QStringLiteral("Owns"));
  // An index left behind by a relationship that is gone.
  TKORIndex* stale = parent->AddChild<TKORIndex>();
  // No relationship in this small model has the ID 9999, which makes the index a leftover.
  stale->SetRelationshipID(9999);

  TScriptedPrompt prompt({TKORModalResult::No});
  UpdateIndexesOnKeys();
  // No leaves the leftover index in place.
  EXPECT_EQ(parent->Indexes().Count(), 1);
  // The second run needs two answers: Yes to the question and OK to the report of the counts.
  prompt.AddAnswer(TKORModalResult::Yes);
  prompt.AddAnswer(TKORModalResult::OK);
  UpdateIndexesOnKeys();
  // The fixture target indexes primary keys itself, not foreign keys.
  EXPECT_EQ(prompt.Messages().back(), QStringLiteral("1 indexes were deleted. 1 indexes were created."));
  EXPECT_EQ(parent->Indexes().Count(), 0);
  EXPECT_EQ(child->Indexes().Count(), 1);
}

TEST_F(ApplicationTest, SearchInTheActiveDiagramStillFindsDomains) {
  AddEntity(QStringLiteral("Order"));
  // Added to the dictionary alone, without a symbol, so a search limited to the diagram must not
  // find it.
  Dictionary().AddNewObject(KORObjectType::Entity, QStringLiteral("OrderArchive"));
  Dictionary().AddNewObject(KORObjectType::Domain, QStringLiteral("OrderNumber"));
  Options().searchText = QStringLiteral("order");
  auto search = [&](int scope) {
    // Scope 1 stands for the active diagram and 0 for the whole project.
    Options().searchScope = scope;
    messages.Clear();
    // The search window is modal, so the handler has to be in place before SearchModel is called.
    // It returns false for windows of other classes and leaves those alone.
    TModalAnswer ok([](QWidget* modal) {
      if (!qobject_cast<TFormSearch*>(modal)) return false;
      static_cast<QDialog*>(modal)->accept();
      return true;
    });
    SearchModel();
    EXPECT_EQ(ok.Count(), 1);
    QStringList found;
    for (int row = 0; row < messages.Count(); ++row) found.append(messages.Message(row).Text);
    return found.join(u'|');
  };
  const QString diagramOnly = search(1);
  EXPECT_TRUE(diagramOnly.contains(QLatin1String("OrderNumber")));
  EXPECT_FALSE(diagramOnly.contains(QLatin1String("OrderArchive")));
  // This local name hides the fixture's project member for the rest of the test.
  const QString project = search(0);
  EXPECT_TRUE(project.contains(QLatin1String("OrderArchive")));
  EXPECT_TRUE(project.contains(QLatin1String("OrderNumber")));
}

TEST_F(ApplicationTest, CancellingTheSearchKeepsWhatWasTyped) {
  Options().searchText = QStringLiteral("old");
  TModalAnswer cancel([](QWidget* modal) {
    auto* form = qobject_cast<TFormSearch*>(modal);
    if (!form) return false;
    EXPECT_EQ(form->TextEdit()->text(), QStringLiteral("old"));
    form->TextEdit()->setText(QStringLiteral("new text"));
    form->findChild<QAbstractButton*>(QStringLiteral("chWholeWordsOnly"))->setChecked(true);
    form->SetScopeIndex(1);
    // Rejecting comes after the three changes. The options must still take them over, while the
    // empty message panel shows that no search ran.
    form->reject();
    return true;
  });
  SearchModel();
  EXPECT_EQ(cancel.Count(), 1);
  EXPECT_EQ(messages.Count(), 0);
  EXPECT_EQ(Options().searchText, QStringLiteral("new text"));
  EXPECT_TRUE(Options().searchWholeWordsOnly);
  EXPECT_EQ(Options().searchScope, 1);
}

TEST_F(ApplicationTest, NewRelationshipOffersTheDiagramsEntitiesAndRequiresBoth) {
  TKOREntity* parent = AddEntity(QStringLiteral("parent"));
  AddEntity(QStringLiteral("Child"), 300);
  AddAttribute(*parent, QStringLiteral("ID"), true);
  // Has no symbol on the diagram and must therefore be missing from the offered names.
  Dictionary().AddNewObject(KORObjectType::Entity, QStringLiteral("Elsewhere"));
  TScriptedPrompt prompt({TKORModalResult::OK, TKORModalResult::OK});
  QStringList offered;
  TModalAnswer create([&](QWidget* modal) {
    auto* form = qobject_cast<TFormNewRelationship*>(modal);
    if (!form) return false;
    for (int i = 0; i < form->ParentList()->count(); ++i) offered.append(form->ParentList()->itemText(i));
    // Three attempts are made on one window. The first lacks both entities and complains about the
    // parent, the second has a parent and complains about the child, and the third is complete and
    // closes the window.
    form->accept();
    form->ParentList()->setCurrentText(QStringLiteral("parent"));
    form->accept();
    form->ChildList()->setCurrentText(QStringLiteral("Child"));
    form->accept();
    return true;
  });
  TKORNamedObject* made = NewRelationship();
  EXPECT_EQ(create.Count(), 1);
  // The names are sorted, as "Child" was created after "parent".
  EXPECT_EQ(offered, (QStringList{QStringLiteral("Child"), QStringLiteral("parent")}));
  EXPECT_EQ(prompt.Messages(),
            (QStringList{QStringLiteral("Parent entity is required."), QStringLiteral("Child entity is required.")}));
  auto* relationship = dynamic_cast<TKORRelationship*>(made);
  ASSERT_NE(relationship, nullptr);
  EXPECT_EQ(relationship->RelationshipType(), TKORRelationshipKind::NonIdentifying);
  EXPECT_EQ(relationship->GetParentEntity(), parent);
  EXPECT_TRUE(Panel().FindByObjectID(relationship->ID()));
}

TEST_F(ApplicationTest, PasteInAnotherProjectRelinksDomainsAndSequencesByName) {
  Dictionary().AddNewObject(KORObjectType::Domain, QStringLiteral("Money"));
  Dictionary().AddNewObject(KORObjectType::Domain, QStringLiteral("OnlyHere"));
  Dictionary().AddNewObject(KORObjectType::Sequence, QStringLiteral("Numbers"));
  TKOREntity* entity = AddEntity(QStringLiteral("Invoice"));
  TKORAttribute* amount = AddAttribute(*entity, QStringLiteral("Amount"));
  amount->SetDomainByName(QStringLiteral("Money"));
  AddAttribute(*entity, QStringLiteral("Code"))->SetDomainByName(QStringLiteral("OnlyHere"));
  // A target whose autonumbers read sequences.
  Dictionary().DatabaseSettings().simulateautonumber = 3;
  TKORAttribute* number = AddAttribute(*entity, QStringLiteral("No"));
  // The column is made an integer before it is linked to the sequence, as an autonumber would be.
  number->GetDataType().SetTypeName(QStringLiteral("INTEGER"));
  number->SetSequenceByName(QStringLiteral("Numbers"));
  Panel().SelectAll();
  CopySelection(nullptr, CopyBuffer());

  // In the same project the links stay.
  PasteSelection();
  // The name "Invoice" is taken in this project, so the copy gets a number at the end.
  TKOREntity* copy = Dictionary().FindEntity(QStringLiteral("Invoice1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetAttribute(0)->GetDomainName(), QStringLiteral("Money"));
  EXPECT_EQ(copy->GetAttribute(2)->StoredSequenceID(), Dictionary().FindSequence(QStringLiteral("Numbers"))->ID());

  // The other project holds other objects under the copied IDs.
  project = NewTestProject();
  // The setting belongs to a project's own dictionary and has to be made again for the new one.
  Dictionary().DatabaseSettings().simulateautonumber = 3;
  // These objects are created in another order than in the first project, so an ID carried over
  // unchanged would point to the wrong one. Links can come out right by name alone.
  Dictionary().AddNewObject(KORObjectType::Domain, QStringLiteral("Other"));
  Dictionary().AddNewObject(KORObjectType::Sequence, QStringLiteral("Unrelated"));
  Dictionary().AddNewObject(KORObjectType::Sequence, QStringLiteral("Numbers"));
  const TKORNamedObject* money = Dictionary().AddNewObject(KORObjectType::Domain, QStringLiteral("Money"));
  PasteSelection();
  TKOREntity* pasted = Dictionary().FindEntity(QStringLiteral("Invoice"));
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->GetAttribute(0)->GetDomainID(), money->ID());
  // The new project has no domain called "OnlyHere", so the link is cleared to -1 and no domain is
  // created for it.
  EXPECT_EQ(pasted->GetAttribute(1)->GetDomainID(), -1);
  EXPECT_EQ(pasted->GetAttribute(2)->StoredSequenceID(), Dictionary().FindSequence(QStringLiteral("Numbers"))->ID());
}

TEST_F(ApplicationTest, DuplicateMakesCopiesWithTheirSymbols) {
  TKOREntity* entity = AddEntity(QStringLiteral("Item"));
  Panel().SelectControl(Panel().FindByObjectID(entity->ID()));
  DuplicateSelection();
  // Duplicating has a buffer of its own. The copy buffer stays empty, so something the user copied
  // earlier would not be replaced.
  EXPECT_EQ(DuplicateBuffer().size(), 1);
  TKOREntity* copy = Dictionary().FindEntity(QStringLiteral("Item1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Panel().FindByObjectID(copy->ID()));
  EXPECT_TRUE(CopyBuffer().isEmpty());
}

// ---- Projects ---------------------------------------------------------------------------

TEST_F(ApplicationTest, ANewStampListsTheStampItemsAndOpensNothing) {
  Options().stampFieldNames = {QStringLiteral("Project Name"), QStringLiteral("Author")};
  TFakeDialog stampDialog;
  RegisterObjectDialog(KORObjectType::Stamp, stampDialog.Function());
  // The result is null although a stamp is made, which is why the test looks it up by class
  // afterwards.
  EXPECT_EQ(NewObject(KORObjectType::Stamp, true), nullptr);
  auto* stamp = Dictionary().FindFirstOfClass<TKORStamp>();
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->Properties(), Options().stampFieldNames);
  EXPECT_TRUE(Panel().FindByObjectID(stamp->ID()));
  EXPECT_TRUE(stampDialog.requests.isEmpty());
}

TEST_F(ApplicationTest, TheNewProjectDialogOffersOkOnlyWithATarget) {
  // "Gone" is not among the offered targets, so no row is selected at first and OK stays disabled
  // until one is chosen.
  TFormSelectTarget dialog({QStringLiteral("Alpha"), QStringLiteral("Beta")}, QStringLiteral("Gone"));
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lbTargets"));
  list->setCurrentRow(1);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  EXPECT_EQ(dialog.GetSelectedTarget(), QStringLiteral("Beta"));
  TFormSelectTarget remembered({QStringLiteral("Alpha"), QStringLiteral("Beta")}, QStringLiteral("Alpha"));
  EXPECT_TRUE(remembered.OkButton()->isEnabled());
}

TEST_F(ApplicationTest, KeepingTheOpenProjectStillSetsTheToolWindows) {
  {
    // This project stands outside the fixture's list and serves to write a file. It is destroyed
    // at the end of the block, before that file is opened.
    TKORProject other;
    other.DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    other.Diagrams().NewMainDiagram();
    other.SetFileName(TempFile(QStringLiteral("other.qtr")));
    other.SaveProject();
  }
  // The unsaved change makes OpenProject ask about the current project; Cancel then keeps it open.
  AddEntity(QStringLiteral("Unsaved"));
  QList<bool> shown;
  host.showMessagesWindow = [&](bool visible) { shown.append(visible); };
  Options().messagesWindow = false;
  TScriptedPrompt prompt({TKORModalResult::Cancel});
  OpenProject(TempFile(QStringLiteral("other.qtr")));
  EXPECT_EQ(ActiveProject(), project);
  // The window setting was passed on once even though the other project was not opened.
  EXPECT_EQ(shown, QList<bool>{false});
}

TEST_F(ApplicationTest, ClosingAsksOnlyForChangesAndCancelKeepsTheProject) {
  const QString file = TempFile(QStringLiteral("kept.qtr"));
  project->SetFileName(file);
  project->SaveProject();
  TScriptedPrompt prompt({TKORModalResult::Cancel});
  // Made after the save, so the project counts as changed when it is closed.
  AddEntity(QStringLiteral("Changed"));
  EXPECT_FALSE(CloseProject());
  EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("Save changes to project \"%1\" ?").arg(file)});
  EXPECT_EQ(ActiveProject(), project);

  project->SaveProject();
  EXPECT_TRUE(CloseProject());
  // The count is still one: after the second save there was nothing to ask about.
  EXPECT_EQ(prompt.Asked().size(), 1);
  EXPECT_EQ(ActiveProject(), nullptr);
  // With no project open, closing still reports success.
  EXPECT_TRUE(CloseProject());
}

TEST_F(ApplicationTest, YesForANeverSavedProjectAsksForItsFileName) {
  AddEntity(QStringLiteral("New"));
  // A new project already has a file name, but no file by that name exists yet, and that is what
  // makes the save ask for one.
  const QString initial = project->FileName();
  ASSERT_FALSE(QFile::exists(initial));
  // One Yes for each of the two attempts to close.
  TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::Yes});
  {
    // The block limits this handler to the first attempt, so it cannot reject the file dialog of
    // the second.
    TModalAnswer cancel([](QWidget* modal) {
      if (modal->objectName() != QLatin1String("SaveProjectDialog")) return false;
      static_cast<QDialog*>(modal)->reject();
      return true;
    });
    // Cancelling the file dialog cancels the closing as well: the project stays active and nothing
    // is written under the initial name.
    EXPECT_FALSE(CloseProject());
    EXPECT_EQ(cancel.Count(), 1);
  }
  EXPECT_EQ(ActiveProject(), project);
  EXPECT_FALSE(QFile::exists(initial));

  const QString chosen = TempFile(QStringLiteral("chosen.qtr"));
  TModalAnswer save([&](QWidget* modal) { return AcceptFileDialog(qobject_cast<QFileDialog*>(modal), chosen); });
  EXPECT_TRUE(CloseProject());
  EXPECT_EQ(save.Count(), 1);
  EXPECT_TRUE(QFile::exists(chosen));
  EXPECT_EQ(ActiveProject(), nullptr);
}

TEST_F(ApplicationTest, OpenSaveRoundTripAndAFailedSaveKeepsTheProjectOpen) {
  TKOREntity* entity = AddEntity(QStringLiteral("Customer"));
  AddAttribute(*entity, QStringLiteral("ID"), true);
  const QString file = TempFile(QStringLiteral("fixture.qtr"));
  project->SetFileName(file);
  project->SaveProject();
  // Kept as text, because the project is closed next and its objects cannot be compared with the
  // reloaded ones.
  const QString saved = ModelText();
  project->Close();

  QStringList loaded;
  // Records the active project's file name at the moment of the call, so the check below shows
  // that the loaded project was already active and that the call came once.
  host.projectLoaded = [&] { loaded.append(ActiveProject() ? ActiveProject()->FileName() : QString()); };
  OpenProject(file);
  // The member still pointed to the closed project, and the helpers would have used it.
  project = ActiveProject();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(loaded, QStringList{file});
  EXPECT_EQ(ModelText(), saved);
  EXPECT_FALSE(project->IsModified());

  // A file name that is a folder cannot be written.
  AddEntity(QStringLiteral("Unsaved"));
  const QString folder = TempFile(QStringLiteral("folder.qtr"));
  ASSERT_TRUE(QDir().mkdir(folder));
  project->SetFileName(folder);
  TScriptedPrompt prompt({TKORModalResult::Yes});
  EXPECT_THROW(CloseProject(), EKORFileError);
  // The error leaves CloseProject before the project is closed, so the unsaved entity is still
  // there to be saved elsewhere.
  EXPECT_EQ(ActiveProject(), project);
  EXPECT_TRUE(Dictionary().FindEntity(QStringLiteral("Unsaved")));
}

TEST_F(ApplicationTest, AFileThatCannotBeReadLeavesNoProject) {
  project->Close();
  const QString file = TempFile(QStringLiteral("broken.qtr"));
  TestSupport::WriteBytes(file, "not a project");
  EXPECT_ANY_THROW(OpenProject(file));
  EXPECT_EQ(ActiveProject(), nullptr);
  // The busy flag has to be reset on the error path too, not just after a successful load.
  EXPECT_FALSE(Options().busy);
}

}  // namespace
