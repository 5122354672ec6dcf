#include <gtest/gtest.h>

#include "zProjectFixture.h"
#include "zProjects.h"
#include "zFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace TestSupport;

TEST(ProjectTest, OpeningFiresItsEventsInOrder) {
  TSavedProject saved;
  {
    TKORProject project;
    BuildSmallModel(project);
    project.SetFileName(saved.fileName);
    project.SaveProject();
  }
  TKORProjects projects;
  projects.SetNewProjectFolder(saved.dir.path());
  TKORProject* project = projects.NewProject();
  QStringList events;
  project->Events().OnFileNameChanged = [&](TKORProject& p) { events.append(u"file:" + QFileInfo(p.FileName()).fileName()); };
  project->Events().OnProgress = [&](TKORProject&, int percent) {
    if (events.isEmpty() || events.last() != u"progress") events.append(QStringLiteral("progress"));
    EXPECT_LE(percent, 100);
  };
  project->Events().OnLoaded = [&](TKORProject&) { events.append(QStringLiteral("loaded")); };
  project->Events().OnObjectAdded = [&](TKORNamedObject*) { events.append(QStringLiteral("added")); };
  project->OpenProject(saved.fileName);
  EXPECT_EQ(events, QStringList({"file:shop.qtr", "progress", "loaded"}));

  events.clear();
  project->SetFileName(saved.fileName);
  EXPECT_TRUE(events.isEmpty()) << "the same name again fires nothing";
  EXPECT_EQ(ActiveProject(), project);
  EXPECT_EQ(ActiveDataDictionary(), &project->DataDictionary());
  EXPECT_EQ(ActiveDiagramControl(), project->Diagrams().ActiveDiagram());
}

TEST(ProjectTest, AnErrorOfAListenerAfterTheLoadIsNotReadAgain) {
  // A whole file read the quick way: what a listener throws once the version
  // is in place reaches the caller, and the file is not read a second time.
  TSavedProject saved;
  {
    TKORProject project;
    BuildSmallModel(project);
    project.SetFileName(saved.fileName);
    project.SaveProject();
  }
  TKORProject project;
  int loaded = 0;
  project.Events().OnLoaded = [&](TKORProject&) {
    ++loaded;
    throw EKORError(QStringLiteral("listener failed"));
  };
  try {
    project.OpenProject(saved.fileName);
    ADD_FAILURE() << "the listener's error was lost";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("listener failed"));
  }
  EXPECT_EQ(loaded, 1);
}

TEST(ProjectTest, ClosingTheActiveProjectDeactivatesItBeforeItIsRemoved) {
  QTemporaryDir dir;
  TKORProjects projects;
  projects.SetNewProjectFolder(dir.path());
  WriteBytes(dir.filePath(QStringLiteral("Project1.qtr")), "x");
  WriteBytes(dir.filePath(QStringLiteral("Project2.qtr")), "x");
  TKORProject* first = projects.NewProject();
  EXPECT_EQ(QFileInfo(first->FileName()).fileName(), QStringLiteral("Project3.qtr"));
  EXPECT_EQ(first->ProjectSettings().GetValue(QStringLiteral("PROJECTFILENAME")), first->FileName());
  TKORProject* second = projects.NewProject();
  EXPECT_EQ(projects.PreviousProject(), first);

  QStringList events;
  projects.SetOnActiveChanged([&](TKORProject* active, TKORProject* previous) {
    events.append(QStringLiteral("active:%1,%2").arg(active == first ? "first" : active ? "second" : "nil",
                                                     previous == first ? "first" : previous ? "second" : "nil"));
  });
  projects.SetOnProjectRemoved([&](TKORProject* removed) {
    events.append(removed == second ? QStringLiteral("removed:second") : QStringLiteral("removed:first"));
  });
  second->Close();
  EXPECT_EQ(events, QStringList({"active:nil,second", "removed:second"}));
  EXPECT_EQ(projects.Count(), 1);
  EXPECT_EQ(projects.GetActiveProject(), nullptr);
  EXPECT_EQ(projects.PreviousProject(), nullptr) << "no dangling previous project";
  EXPECT_EQ(ActiveProject(), nullptr);
}

TEST(ProjectTest, ProjectSettingsReachEveryStamp) {
  TFixtureTarget target;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  auto* second = project.DataDictionary().AddNewObject<TKORStamp>(KORObjectType::Stamp);
  project.SetAuthor(QStringLiteral("New Author"));
  for (TKORStamp* stamp : {model.stamp, second}) {
    EXPECT_EQ(stamp->Author(), QStringLiteral("New Author"));
    EXPECT_EQ(stamp->ProjectName(), QStringLiteral("Shop & Co"));
    EXPECT_EQ(stamp->DbmsName(), QStringLiteral("Test SQL 1"));
  }
}

TEST(ProjectTest, DeletingAnObjectRemovesItsSymbolsFromEveryDiagram) {
  TFixtureTarget target;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  QList<TKORNamedObject*> deleted;
  project.Events().OnObjectDeleted = [&](TKORNamedObject* object) {
    EXPECT_FALSE(project.Diagrams().HasSymbolOnAnyDiagram(object->ID()));
    deleted.append(object);
  };
  const int customerID = model.customer->ID();
  project.DataDictionary().DeleteObject(model.customer);
  EXPECT_FALSE(model.main->HasObject(customerID));
  EXPECT_FALSE(model.sub->HasObject(customerID));
  EXPECT_EQ(model.main->Symbols().size(), 2) << "ORDERS and the stamp stay";
  EXPECT_EQ(deleted.size(), 2) << "the relationship goes with its parent";
}

TEST(ProjectTest, TheSampleModelOpens) {
  // The sample is a MySQL model on the target the program ships.
  const QString sample = ProgramSubFolder(QString::fromLatin1(KORFolder::SampleModels)) + QStringLiteral("licenses.qtr");
  ASSERT_TRUE(QFile::exists(sample));
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("licenses.qtr"));
  ASSERT_TRUE(QFile::copy(sample, copy));

  TKORProject project;
  project.OpenProject(copy);
  EXPECT_EQ(project.DataDictionary().GetTargetDBMS(), QStringLiteral("mysql5"));
  QList<TKOREntity*> entities;
  project.DataDictionary().GetEntities(entities);
  EXPECT_GE(entities.size(), 5);
  EXPECT_GE(project.DataDictionary().RelationshipCount(), 4);
  ASSERT_NE(project.Diagrams().GetMainDiagram(), nullptr);
  for (TKOREntity* entity : entities) {
    SCOPED_TRACE(entity->GetName().toStdString());
    EXPECT_TRUE(project.Diagrams().GetMainDiagram()->HasObject(entity->ID()));
  }
  EXPECT_GE(project.Versions().Count(), 1);
  EXPECT_FALSE(project.IsModified());
}

TEST(ProjectTest, ObjectsAddedToADiagramGetTheirSymbolAndTheMainDiagramItsMirror) {
  TFixtureTarget target;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  TKORProject other;
  TKORDiagram* foreign = other.Diagrams().NewMainDiagram();
  const int count = project.DataDictionary().Count();
  EXPECT_EQ(project.AddObjectToDiagram(KORObjectType::Entity, foreign, 1, 2, 0, 0), nullptr);
  EXPECT_EQ(project.DataDictionary().Count(), count) << "nothing made for another project's diagram";

  TKORNamedObject* entity = project.AddObjectToDiagram(KORObjectType::Entity, model.sub, 120, 240, 0, 0);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(model.sub->Symbols().last().body, QStringLiteral("<L>120</L>\r\n<T>240</T>"));
  EXPECT_TRUE(model.main->HasObject(entity->ID()));
  auto* link = dynamic_cast<TKORRelationship*>(project.AddObjectToDiagram(
      KORObjectType::Relationship, model.sub, 0, 0, model.customer->ID(), entity->ID()));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->ParentObjectID(), model.customer->ID());
  EXPECT_EQ(link->ChildObjectID(), entity->ID());
  EXPECT_TRUE(model.sub->Symbols().last().body.isEmpty()) << "a connector has no position of its own";
  // A text area is not mirrored on the main diagram.
  TKORNamedObject* note = project.AddObjectToDiagram(KORObjectType::TextArea, model.sub, 5, 5, 0, 0);
  EXPECT_FALSE(model.main->HasObject(note->ID()));
}

TEST(ProjectTest, CopiedObjectsPasteAsNewObjectsWithTheirSymbols) {
  TFixtureTarget target;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  const QString text =
      project.CopyObjectsAsText({model.customer, model.orders, model.placed}, model.main);
  EXPECT_EQ(text.count(QStringLiteral("<ENTC>")), 2);
  EXPECT_EQ(text.count(QStringLiteral("<RELC>")), 1);

  TKORDiagram* pasteDiagram = project.Diagrams().NewDiagram();
  QList<TKORNamedObject*> created;
  project.PasteObjects(text, pasteDiagram, true, &created);
  ASSERT_EQ(created.size(), 3);
  QSet<int> oldIDs = {model.customer->ID(), model.orders->ID(), model.placed->ID()};
  for (TKORNamedObject* object : created) {
    SCOPED_TRACE(object->GetName().toStdString());
    EXPECT_FALSE(oldIDs.contains(object->ID())) << "pasted objects get new IDs";
    EXPECT_TRUE(pasteDiagram->HasObject(object->ID()));
    EXPECT_TRUE(model.main->HasObject(object->ID())) << "the main diagram mirrors them";
  }
  auto* pastedLink = dynamic_cast<TKORRelationship*>(created.last());
  ASSERT_NE(pastedLink, nullptr);
  EXPECT_EQ(pastedLink->ParentObjectID(), created[0]->ID()) << "the copy joins the copies";
  EXPECT_EQ(pastedLink->ChildObjectID(), created[1]->ID());
  EXPECT_NE(created[0]->GetName(), QStringLiteral("CUSTOMER"));
  EXPECT_EQ(pasteDiagram->Symbols().first().body, QStringLiteral("<L>10</L>\r\n<T>20</T>")) << "symbols keep their places";

  // A cut-off clipboard text adds nothing.
  const int count = project.DataDictionary().Count();
  EXPECT_THROW(project.PasteObjects(text.left(text.size() / 2), pasteDiagram, true), EKORFormatError);
  EXPECT_EQ(project.DataDictionary().Count(), count);
}

TEST(ProjectTest, ObjectsWithoutSymbolsArePlaced) {
  TFixtureTarget target;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  auto* imported = project.DataDictionary().AddNewObject<TKOREntity>(KORObjectType::Entity);
  auto* note = project.DataDictionary().AddNewObject<TKORTextArea>(KORObjectType::TextArea);
  TIntegersList placed;
  project.PlaceObjectsWithoutControls(model.sub, placed);
  EXPECT_EQ(placed.GetCommaText(), QString::number(imported->ID())) << "CUSTOMER and ORDERS had symbols already";
  EXPECT_TRUE(model.sub->HasObject(imported->ID()));
  EXPECT_TRUE(model.main->HasObject(imported->ID()));
  EXPECT_TRUE(model.sub->HasObject(note->ID()));
  EXPECT_FALSE(model.sub->HasObject(model.orders->ID()));
}
