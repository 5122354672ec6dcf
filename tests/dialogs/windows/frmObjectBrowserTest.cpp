/*
 * Runs the object browser form against a live project of the fixture target and compares its
 * trees, popup menus and drops with the model. SetUp routes the project's events into the form, so
 * a change made through the dictionary or the diagrams shows up in the tree without a rebuild. The
 * tests then find nodes by text or by object and read them back. Messages that reach the guard
 * handler are gathered in a list, and commands the main window would supply are replaced by
 * lambdas that record calls or do nothing. Package tests write real files under a temporary folder
 * and answer prompts from a script.
 */
#include "frmObjectBrowser.h"

#include "ScriptedPrompt.h"
#include "fixturetarget.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zDragData.h"
#include "zEntity.h"
#include "zGuarded.h"
#include "zOptions.h"
#include "zPackages.h"
#include "zProject.h"
#include "zProjects.h"
#include "zView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::TFixtureTarget;

namespace {

// A project of the fixture target with its main diagram, whose events reach
// the browser as the main window hooks them.
class ObjectBrowserTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(packagesFolder.isValid());
    // The options are shared beyond this fixture, so the old directory is kept for TearDown before
    // packages are sent to the temporary folder.
    savedPackagesDirectory = Options().packagesDirectory;
    Options().packagesDirectory = packagesFolder.path() + u'/';
    project = projects.NewProject();
    project->DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    // The main diagram is made before any event is hooked, so it enters the tree through
    // BuildModelTree below and not through DiagramAdded.
    project->Diagrams().NewMainDiagram();
    browser = std::make_unique<TFormObjectBrowser>(projects);
    TKORProject::TEvents& events = project->Events();
    events.OnObjectAdded = [this](TKORNamedObject* object) { browser->ObjectAdded(object); };
    events.OnObjectRenamed = [this](TKORNamedObject* object) { browser->ObjectRenamed(object); };
    events.OnObjectDeleted = [this](TKORNamedObject* object) { browser->ObjectDeleted(object); };
    events.OnDiagramAdded = [this](TKORDiagram* diagram) { browser->DiagramAdded(diagram); };
    events.OnDiagramRenamed = [this](TKORDiagram* diagram) { browser->DiagramRenamed(diagram); };
    events.OnDiagramRemoved = [this](TKORDiagram* diagram) { browser->DiagramRemoved(diagram); };
    // Replaces the guard's reporting, so an error message lands in the list where a test can
    // compare it. The lambda holds this fixture, which is why TearDown has to take it out again.
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
    browser->BuildModelTree();
    browser->show();
  }
  // The guard handler goes first because it captures the fixture. Once the browser is reset its
  // pointer is null, and the event lambdas above would dereference it, so a test must not change
  // the model after this point.
  void TearDown() override {
    SetGuardHandler({});
    browser.reset();
    Options().packagesDirectory = savedPackagesDirectory;
  }

  TKORDataDictionary& Dictionary() { return project->DataDictionary(); }
  // The new entity reaches the tree through OnObjectAdded, so its node can be looked up right
  // after this call unless an update is open.
  TKOREntity* AddEntity(const QString& name) {
    return Dictionary().AddNewObject<TKOREntity>(KORObjectType::Entity, name);
  }
  TKORAttribute* AddAttribute(TKOREntity* entity, const QString& name) { return entity->AddNamedAttribute(name); }
  // The texts of the children of the root with that text.
  QStringList ChildTexts(const TBrowserNode* node) {
    // Takes direct children only, in tree order, so comparing the list checks the sorting as well
    // as the content.
    QStringList texts;
    for (const auto& child : node->children) texts.append(child->text);
    return texts;
  }
  // Matches the text exactly and gives nullptr when the target has no such root; most callers go
  // on to use the result unchecked.
  TBrowserNode* Root(const QString& text) {
    for (const auto& root : browser->ModelTreeModel().Top()->children)
      if (root->text == text) return root.get();
    return nullptr;
  }
  // The node must not be null, so in nested calls every outer level has to exist. With equal texts
  // the first child wins; "abc" and "ABC" are different texts here.
  TBrowserNode* Child(TBrowserNode* node, const QString& text) {
    for (const auto& child : node->children)
      if (child->text == text) return child.get();
    return nullptr;
  }
  // Reads the visibility flag of each action, which is set whether or not the menu is open. Object
  // names are compared because they don't depend on the captions, and they come in menu order.
  QStringList VisibleItems(QMenu* menu) {
    QStringList names;
    for (QAction* action : menu->actions())
      if (action->isVisible()) names.append(action->objectName());
    return names;
  }
  // Drags the data onto the node and drops it there, through the tree's own
  // drag handling (Qt hands a drop only to the widget that took the drag in).
  void DropOn(const TBrowserNode* target, QMimeData* data) {
    TBrowserTreeView* tree = browser->ModelTree();
    // A row under a collapsed parent has no rectangle, so the tree is expanded before the drop
    // point is computed from it.
    tree->expandAll();
    const QPoint at = tree->visualRect(browser->ModelTreeModel().IndexOf(target)).center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // Enter, move and drop are sent in the order of a real drag, and to the viewport, which is
    // where an item view receives them.
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &move);
    QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &drop);
    // The events only borrow the data. Deleting it here lets callers pass the result of
    // EncodeDragData directly, and means they must not use it afterwards.
    delete data;
  }
  // The popup offers an item only when its command is set, so empty lambdas are enough to make the
  // items visible. Only the properties command records its arguments, for the double-click test.
  void SetAllCommands() {
    TObjectBrowserCommands& commands = browser->Commands();
    commands.editObjectProperties = [this](TKORNamedObject* object, TKORDiagram* diagram, int page) {
      edited.append({object, diagram, page});
      return true;
    };
    commands.newObject = [](TKORObjectType, TKOREntity*, QPoint) {};
    commands.newRelationship = [] {};
    commands.newSubDiagram = [] {};
    commands.deleteModelObject = [](TKORNamedObject*, TKORDiagram*) {};
    commands.diagramProperties = [](int) {};
  }

  // One call of the properties command, kept as it was received.
  struct TEdit {
    TKORNamedObject* object;
    TKORDiagram* diagram;
    int page;
  };

  // Declared before the projects, so the target exists when a project takes its id and is
  // destroyed after them.
  TFixtureTarget target;
  // Removes itself with all package files in it when the fixture is destroyed.
  QTemporaryDir packagesFolder;
  QString savedPackagesDirectory;
  TKORProjects projects;
  TKORProject* project = nullptr;
  // Holds a reference to the projects, so it is declared after them and also reset early in
  // TearDown.
  std::unique_ptr<TFormObjectBrowser> browser;
  QStringList errors;
  QList<TEdit> edited;
};

// Both lists are compared in order, so a root that is missing, extra or out of place fails the
// test.
TEST_F(ObjectBrowserTest, RootsFollowTheTarget) {
  EXPECT_EQ(ChildTexts(browser->ModelTreeModel().Top()),
            QStringList({"Diagrams", "Entities", "Relationships", "Domains", "Generators", "Procedures", "Views"}));
  EXPECT_EQ(ChildTexts(Root("Diagrams")), QStringList({"Main Diagram"}));
}

// Upper-cased order, names equal but for case in the order they were added;
// the same whether the tree is filled at once or grows node by node.
TEST_F(ObjectBrowserTest, EntitiesAreOrderedIgnoringCaseKeepingTheOrderOfEqualNames) {
  // Added out of order on purpose: "AB" comes last but must sort first, being the start of "ABC",
  // while "abc" stays ahead of "ABC" because it was added earlier.
  for (const char* name : {"zeta", "abc", "a_b", "ABC", "Beta", "AB"}) AddEntity(QLatin1String(name));
  // "_" sorts after the letters once upper-cased, before them in lower case.
  const QStringList expected({"AB", "abc", "ABC", "a_b", "Beta", "zeta"});
  EXPECT_EQ(ChildTexts(Root("Entities")), expected);
  // So far the nodes were inserted one by one by events; this fills the tree in one go and must
  // give the same order.
  browser->BuildModelTree();
  EXPECT_EQ(ChildTexts(Root("Entities")), expected);
  EXPECT_EQ(ChildTexts(Child(Root("Entities"), "abc")), QStringList({"Attributes", "Indexes", "Triggers"}));
}

TEST_F(ObjectBrowserTest, RenamingAnEntityMovesItsNodeRenamingAnAttributeDoesNot) {
  TKOREntity* alpha = AddEntity(QStringLiteral("Alpha"));
  AddEntity(QStringLiteral("Mid"));
  AddAttribute(alpha, QStringLiteral("Zed"));
  TKORAttribute* second = AddAttribute(alpha, QStringLiteral("Yak"));
  // The key changes from "ALPHA" to "OMEGA", which moves the node behind "MID".
  alpha->SetName(QStringLiteral("omega"));
  EXPECT_EQ(ChildTexts(Root("Entities")), QStringList({"Mid", "omega"}));
  for (const char* name : {"C", "E", "G"}) AddEntity(QLatin1String(name));
  struct Case {
    const char* from;
    const char* to;
    QStringList order;
  };
  // Each case starts from the order the one before it left. "C" to "F" moves past one neighbour,
  // "G" to "b" goes to the front, "Mid" to "mid" keeps its upper-cased key and so its place, and
  // "b" to "zz" goes from the front to the end.
  const Case cases[] = {{"C", "F", {"E", "F", "G", "Mid", "omega"}},
                        {"G", "b", {"b", "E", "F", "Mid", "omega"}},
                        {"Mid", "mid", {"b", "E", "F", "mid", "omega"}},
                        {"b", "zz", {"E", "F", "mid", "omega", "zz"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    // The entity is looked up by its current name, so the cases can't be reordered without
    // changing their names.
    Dictionary().FindEntity(QLatin1String(c.from))->SetName(QLatin1String(c.to));
    EXPECT_EQ(ChildTexts(Root("Entities")), c.order);
  }
  // Sorted by name, "Able" would come before "Zed". Attributes keep the order of the entity
  // instead, so it stays second.
  second->SetName(QStringLiteral("Able"));
  const TBrowserNode* attributes = Child(Child(Root("Entities"), "omega"), "Attributes");
  EXPECT_EQ(ChildTexts(attributes), QStringList({"Zed", "Able"}));
  // The lookup by object must still lead to the node in the tree after the renames of both the
  // entity and the attribute.
  EXPECT_EQ(browser->FindNodeByObject(second), attributes->children[1].get());
}

TEST_F(ObjectBrowserTest, DeletingAnEntityTakesTheNodesOfItsChildren) {
  TKOREntity* entity = AddEntity(QStringLiteral("Gone"));
  TKORAttribute* attribute = AddAttribute(entity, QStringLiteral("Id"));
  ASSERT_NE(browser->FindNodeByObject(attribute), nullptr);
  const int before = browser->ModelTreeModel().NodeCount();
  Dictionary().DeleteObject(entity);
  EXPECT_TRUE(Root("Entities")->children.empty());
  // The attribute was deleted along with its entity, so the pointer serves as a search key here
  // and must not be dereferenced.
  EXPECT_EQ(browser->FindNodeByObject(attribute), nullptr);
  // The expected drop is two, one for the entity and one for its attribute, with nothing for the
  // entity's folders.
  EXPECT_EQ(browser->ModelTreeModel().NodeCount(), before - 2);
  // The selection has to end on a node that still exists, and that is the main diagram.
  EXPECT_EQ(browser->SelectedNode(), Child(Root("Diagrams"), "Main Diagram"));
}

TEST_F(ObjectBrowserTest, DroppingAViewOnAViewExchangesNamesAndOrderNumbers) {
  auto* first = Dictionary().AddNewObject<TKORView>(KORObjectType::View, QStringLiteral("V1"));
  auto* second = Dictionary().AddNewObject<TKORView>(KORObjectType::View, QStringLiteral("V2"));
  // Gives the Domains root a node, so there is a target of another kind to drop on.
  Dictionary().AddNewObject(KORObjectType::Domain, QStringLiteral("D1"));
  first->SetPosNR(1);
  second->SetPosNR(2);
  // No mouse drag is started here, so the selected node stands for the dragged one; the drop data
  // has to carry the id of that same object.
  browser->SelectNode(browser->FindNodeByObject(first));

  // Onto a node of another root: refused, nothing moves.
  DropOn(Child(Root("Domains"), "D1"), EncodeDragData({TDragKind::ModelObject, first->ID(), {}, -1}));
  EXPECT_EQ(ChildTexts(Root("Views")), QStringList({"V1", "V2"}));

  DropOn(browser->FindNodeByObject(second), EncodeDragData({TDragKind::ModelObject, first->ID(), {}, -1}));
  EXPECT_EQ(ChildTexts(Root("Views")), QStringList({"V2", "V1"}));
  // The order numbers 1 and 2 have changed places, and the dictionary's own order must agree with
  // them, or the next rebuild could show another order than the drop did.
  EXPECT_EQ(first->PosNR(), 2);
  EXPECT_EQ(second->PosNR(), 1);
  EXPECT_LT(Dictionary().IndexOf(second), Dictionary().IndexOf(first));
  // The row showing "V1" is now the second one and still belongs to the first view, so the node
  // moved together with its object.
  EXPECT_EQ(Root("Views")->children[1]->object, first);
  // The refused drop on the domain was silent too: it moved nothing and reported nothing.
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ObjectBrowserTest, DiagramsExchangeIdsButTheMainDiagramStays) {
  TKORDiagrams& diagrams = project->Diagrams();
  TKORDiagram* main = diagrams.GetMainDiagram();
  TKORDiagram* one = diagrams.NewDiagram();
  TKORDiagram* two = diagrams.NewDiagram();
  // The exchange changes the ids of the objects themselves, so the old values are kept for the
  // comparison.
  const int oneID = one->ID();
  const int twoID = two->ID();
  EXPECT_EQ(ChildTexts(Root("Diagrams")), QStringList({"Main Diagram", one->Name(), two->Name()}));

  browser->SelectNode(browser->FindNodeByObject(main));
  DropOn(browser->FindNodeByObject(one), EncodeDragData({TDragKind::Diagram, main->ID(), {}, -1}));
  // Unlike a drop on another root, this refusal is reported, and the message arrives through the
  // guard handler set in SetUp.
  EXPECT_EQ(errors, QStringList({"The position of the main diagram cannot be changed"}));
  EXPECT_EQ(one->ID(), oneID);

  browser->SelectNode(browser->FindNodeByObject(one));
  DropOn(browser->FindNodeByObject(two), EncodeDragData({TDragKind::Diagram, oneID, {}, -1}));
  // The two diagrams have swapped ids, and since the first one now holds the higher id it is
  // listed last.
  EXPECT_EQ(one->ID(), twoID);
  EXPECT_EQ(two->ID(), oneID);
  EXPECT_EQ(ChildTexts(Root("Diagrams")), QStringList({"Main Diagram", two->Name(), one->Name()}));
  // A drop whose data is not the dragged node's (another window's drag) is refused.
  DropOn(browser->FindNodeByObject(one), EncodeDragData({TDragKind::Diagram, 999, {}, -1}));
  EXPECT_EQ(one->ID(), twoID);
}

TEST_F(ObjectBrowserTest, TreePopupShowsTheItemsOfTheNode) {
  // With the commands set, what the popup shows depends only on the kind of the selected node.
  SetAllCommands();
  TKOREntity* entity = AddEntity(QStringLiteral("Customer"));
  TKORAttribute* attribute = AddAttribute(entity, QStringLiteral("Id"));
  TKORDiagram* sub = project->Diagrams().NewDiagram();
  TBrowserNode* entityNode = browser->FindNodeByObject(entity);
  struct Case {
    const char* name;
    const TBrowserNode* node;
    QStringList items;
  };
  const QStringList entityItems({"putvNew", "putvNewAttribute", "putvNewIndex", "putvNewTrigger", "putvDelete",
                                 "putvProperties"});
  const Case cases[] = {
      {"entities root", Root("Entities"), {"putvNew"}},
      {"relationships root", Root("Relationships"), {"putvNew"}},
      {"entity", entityNode, entityItems},
      // No Delete on a folder: it would delete the whole entity.
      {"indexes folder", Child(entityNode, "Indexes"), {"putvNew", "putvNewAttribute", "putvNewIndex", "putvNewTrigger",
                                                        "putvProperties"}},
      {"attribute", browser->FindNodeByObject(attribute), {"putvNew", "putvDelete", "putvProperties"}},
      {"main diagram", browser->FindNodeByObject(project->Diagrams().GetMainDiagram()),
       {"putvNew", "putvDelete", "putvProperties"}},
      {"sub-diagram", browser->FindNodeByObject(sub), {"putvNew", "putvAddRemoveObjects", "putvDelete", "putvProperties"}},
  };
  // The whole list is compared for each node, so an item shown where it doesn't belong fails as
  // well as a missing one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops at a failed lookup, which would otherwise show up as the popup of some other
    // selection.
    ASSERT_NE(c.node, nullptr);
    browser->SelectNode(c.node);
    // Visibility is worked out for the current selection at this call. Without it the menu would
    // still show the state of the node before.
    browser->PrepareTreePopup();
    EXPECT_EQ(VisibleItems(browser->TreePopup()), c.items);
  }
  // A command no window provides is not offered.
  browser->Commands().deleteModelObject = nullptr;
  // The loop above left the sub-diagram selected, so the entity has to be selected again.
  browser->SelectNode(entityNode);
  browser->PrepareTreePopup();
  EXPECT_FALSE(VisibleItems(browser->TreePopup()).contains("putvDelete"));

  // Nor New for a kind that cannot be made yet: domains without their grid
  // dialog, diagrams without the sub-diagram command.
  browser->Commands().canCreate = [](TKORObjectType kind) { return kind != KORObjectType::Domain; };
  browser->Commands().newSubDiagram = nullptr;
  for (const char* root : {"Domains", "Diagrams"}) {
    SCOPED_TRACE(root);
    browser->SelectNode(Root(root));
    browser->PrepareTreePopup();
    // New is the only item a root offers, so without it nothing is left. Domains lose it through
    // canCreate, Diagrams through the missing sub-diagram command.
    EXPECT_TRUE(VisibleItems(browser->TreePopup()).isEmpty());
  }
  // The counter-check: canCreate says yes to entities, so their root keeps New under the same
  // commands.
  browser->SelectNode(Root("Entities"));
  browser->PrepareTreePopup();
  EXPECT_EQ(VisibleItems(browser->TreePopup()), QStringList{"putvNew"});
}

TEST_F(ObjectBrowserTest, DoubleClickOnAFolderOpensTheEntityOnItsPage) {
  SetAllCommands();
  TKOREntity* entity = AddEntity(QStringLiteral("Order"));
  TBrowserTreeView* tree = browser->ModelTree();
  tree->expandAll();
  // A folder has no dialog of its own: it opens the entity's properties on its own page, and the
  // three folders map to pages 1, 2 and 3.
  for (const auto& [folder, page] : {std::pair{"Attributes", 1}, {"Indexes", 2}, {"Triggers", 3}}) {
    SCOPED_TRACE(folder);
    edited.clear();
    const QModelIndex index = browser->ModelTreeModel().IndexOf(Child(browser->FindNodeByObject(entity), folder));
    const QPoint at = tree->visualRect(index).center();
    // An item view takes a double click only on the index that was pressed before it, so the
    // single click has to come first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Exactly one call shows that the single click alone opens nothing, and it protects the
    // indexing below.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0].object, entity);
    EXPECT_EQ(edited[0].page, page);
  }
}

TEST_F(ObjectBrowserTest, DeletingAPackageItemAsksThenRelinks) {
  TKORPackages& packages = Dictionary().Packages();
  TKORPackage* package = packages.AddPackage(QStringLiteral("Audit"));
  package->AddItem();
  TKORPackageItem* last = package->AddItem();
  package->SaveToFile();
  TKOREntity* entity = AddEntity(QStringLiteral("Invoice"));
  package->AddToEntity(*entity);
  // One attribute per package item: this link is what makes deleting an item more than a change to
  // the package.
  ASSERT_EQ(entity->Attributes().Count(), 2);
  // The package was added to the dictionary directly, so its tree has to be filled by hand.
  browser->BuildPackagesTree();
  TBrowserTreeModel& tree = browser->PackagesTreeModel();
  ASSERT_EQ(tree.Top()->children.size(), 1u);
  // Both the popup and DeletePackageItem act on the current row of the packages tree.
  browser->PackagesTree()->setCurrentIndex(tree.IndexOf(tree.FindNode(last)));
  browser->PreparePackagesPopup();
  EXPECT_EQ(VisibleItems(browser->PackagesPopup()), QStringList({"puDeletepackageitem"}));

  {
    // Answers the single question with No. The block ends this script before the next one is set
    // up.
    TScriptedPrompt prompt({TKORModalResult::No});
    browser->DeletePackageItem();
    EXPECT_EQ(prompt.Messages(), QStringList({"Are you sure you want to delete package item \"Attribute_2\"?"}));
  }
  EXPECT_EQ(package->Items().Count(), 2);

  // The first Yes confirms the deletion, the second agrees to deal with the attributes that have
  // lost their item.
  TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::Yes});
  browser->DeletePackageItem();
  ASSERT_EQ(prompt.Messages().size(), 2);
  EXPECT_TRUE(prompt.Messages()[1].startsWith("The project contains attributes linked to non existing packages"));
  EXPECT_EQ(package->Items().Count(), 1);
  // The attribute made from the deleted item is gone too, so the entity goes from two attributes
  // to one, like the package and its node.
  EXPECT_EQ(entity->Attributes().Count(), 1);
  EXPECT_EQ(tree.Top()->children[0]->children.size(), 1u);
  // The file no longer holds the item either.
  packages.Load(QString::fromLatin1(TFixtureTarget::kId));
  // The packages were just read from disk again, so the package is looked up by name and the
  // earlier pointer is no longer used.
  ASSERT_NE(packages.FindPackage(QStringLiteral("Audit")), nullptr);
  EXPECT_EQ(packages.FindPackage(QStringLiteral("Audit"))->Items().Count(), 1);
}

TEST_F(ObjectBrowserTest, NewPackageAsksForTheMissingFolderAndTakesTheFirstFreeName) {
  TKORPackages& packages = Dictionary().Packages();
  QStringList opened;
  bool answer = false;
  // Stands in for the package dialog. It captures by reference, so changing the answer later turns
  // the same command from cancel into OK.
  browser->Commands().editAttributePackage = [&](TKORPackage* package, TKORPackageItem* item, int page) {
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(page, 0);
    opened.append(package->GetName());
    return answer;
  };
  const QString folder = packages.GetFolder();
  // The test depends on a folder that doesn't exist yet, because only then is the question asked.
  ASSERT_FALSE(packages.FolderExists());
  {
    TScriptedPrompt prompt({TKORModalResult::No});
    browser->NewPackage();
    EXPECT_EQ(prompt.Messages(),
              QStringList({"Packages for this target DBMS will be saved in the following directory: \"" + folder +
                           "\". \n\nThis directory does not exist. Create this directory now?"}));
  }
  // Refusing the folder ends the command before the dialog opens, and nothing is created.
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_FALSE(packages.FolderExists());

  // One Yes is enough for both calls below: after the first the folder exists, so the second has
  // nothing to ask.
  TScriptedPrompt prompt({TKORModalResult::Yes});
  browser->NewPackage();  // cancelled in the dialog: the package goes again
  EXPECT_TRUE(packages.FolderExists());
  EXPECT_EQ(opened, QStringList({"Package1"}));
  EXPECT_EQ(packages.PackageList().Count(), 0);

  // A file is enough to take a name, even an empty one that no loaded package belongs to, so the
  // next free name is "Package2".
  TestSupport::WriteBytes(folder + "Package1.apk", QByteArray());
  answer = true;
  browser->NewPackage();
  EXPECT_EQ(opened.last(), QStringLiteral("Package2"));
  ASSERT_EQ(browser->PackagesTreeModel().Top()->children.size(), 1u);
  EXPECT_EQ(browser->PackagesTreeModel().Top()->children[0]->text, QStringLiteral("Package2"));
}

// The packages dialog renamed "Old" to "New" and left "Keep": the attributes
// of "Old" follow the new name, nothing is asked.
TEST_F(ObjectBrowserTest, AttributePackagesCommandRelinksRenamedPackages) {
  TKORPackages& packages = Dictionary().Packages();
  for (const char* name : {"Keep", "Old"}) {
    TKORPackage* package = packages.AddPackage(QLatin1String(name));
    package->AddItem();
    package->SaveToFile();
  }
  TKOREntity* entity = AddEntity(QStringLiteral("Ledger"));
  // Only "Old" has an attribute in the entity, so it is the one link that has to be carried over.
  packages.FindPackage(QStringLiteral("Old"))->AddToEntity(*entity);
  QString shownFor;
  // Plays the dialog by renaming and saving the package itself. The two lists are read in pairs by
  // position, so "Old" at index 1 became "New" at index 1, and an unchanged "Keep" appears in
  // both.
  browser->Commands().showPackages = [&](const QString& targetID, QStringList& newNames, QStringList& oldNames) {
    shownFor = targetID;
    TKORPackage* renamed = packages.FindPackage(QStringLiteral("Old"));
    renamed->SetName(QStringLiteral("New"));
    renamed->SaveToFile();
    oldNames = {"Keep", "Old"};
    newNames = {"Keep", "New"};
    return true;
  };
  // A script without answers: the command is expected to finish without asking anything.
  TScriptedPrompt prompt;
  browser->AttributePackagesCommand();
  EXPECT_EQ(shownFor, QString::fromLatin1(TFixtureTarget::kId));
  ASSERT_EQ(entity->Attributes().Count(), 1);
  EXPECT_EQ(static_cast<TKORAttribute*>(entity->Attributes().GetItem(0))->PackageName(), QStringLiteral("New"));
  QStringList shown;
  for (const auto& node : browser->PackagesTreeModel().Top()->children) shown.append(node->text);
  // Sorted so that the check covers which packages are shown and not their order.
  shown.sort();
  EXPECT_EQ(shown, QStringList({"Keep", "New"}));
}

TEST_F(ObjectBrowserTest, EventsDuringAnUpdateRebuildOnceAtTheEnd) {
  // Until EndUpdate the added entity leaves the tree untouched, so its node can't be found yet
  // although the dictionary already holds it.
  browser->BeginUpdate();
  TKOREntity* entity = AddEntity(QStringLiteral("Later"));
  EXPECT_EQ(browser->FindNodeByObject(entity), nullptr);
  browser->EndUpdate();
  EXPECT_EQ(ChildTexts(Root("Entities")), QStringList({"Later"}));
}

}  // namespace
