/*
 * Sets up what the dialog and command tests share: a project in a temporary folder, reachable both
 * directly and through the application host. The helpers create objects by way of
 * AddObjectToDiagram, so that the object and its symbol come into being together, and SymbolOn
 * finds that symbol again by the object's ID. Options, host, object dialog and canvas factory are
 * global, so TearDown resets them for the next test.
 */
#pragma once

#include "ScriptedPrompt.h"
#include "cvControl.h"
#include "cvDiagramCanvas.h"
#include "cvPanel.h"
#include "fixturetarget.h"
#include "zApplication.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRelationship.h"
#include "zXml.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

// A project of the fixture target with its main diagram drawn on canvases,
// the active project of the application commands, and helpers that put
// entities and relationships on a diagram.
class DiagramsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Options().Reset();
    ASSERT_TRUE(m_folder.isValid());
    // Has to come before the project is made, so that its diagrams get canvases, whose panels
    // PanelOf dereferences without a check.
    RegisterDiagramCanvas();
    projects.SetNewProjectFolder(m_folder.path());
    host.projects = &projects;
    SetApplicationHost(&host);
    project = projects.NewProject();
    project->DataDictionary().SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    main = project->Diagrams().NewMainDiagram();
  }
  // The host goes first because it points to members of this fixture. Closing a project takes it
  // out of the list, which is what ends the loop over the first item.
  void TearDown() override {
    SetApplicationHost(nullptr);
    RegisterObjectDialog(KORObjectType::Diagram, {});
    while (projects.Count() > 0) projects.GetItem(0)->Close();
    SetDiagramCanvasFactory({});
    Options().Reset();
  }

  TKORDataDictionary& Dictionary() { return project->DataDictionary(); }
  static TCVPanel& PanelOf(const TKORDiagram* diagram) { return *DiagramPanel(diagram); }
  // An entity with a key attribute, its symbol at left, top on the diagram.
  TKOREntity* AddEntity(const QString& name, int left, int top, TKORDiagram* diagram = nullptr) {
    TKORDiagram* on = diagram ? diagram : main;
    auto* entity =
        static_cast<TKOREntity*>(project->AddObjectToDiagram(KORObjectType::Entity, on, left, top, 0, 0));
    entity->SetName(name);
    TKORAttribute* key = entity->AddChild<TKORAttribute>();
    key->SetName(name + QStringLiteral("_id"));
    // The key gives relationships something to carry over to the child entity.
    entity->AddToPrimaryKey(*key);
    return entity;
  }
  TKORRelationship* Relate(TKOREntity& parent, TKOREntity& child, TKORDiagram* diagram = nullptr) {
    auto* relationship = static_cast<TKORRelationship*>(project->AddObjectToDiagram(
        KORObjectType::Relationship, diagram ? diagram : main, 0, 0, parent.ID(), child.ID()));
    // The foreign keys are created first; PropagateKeys then runs over the whole dictionary.
    relationship->CreateForeignKeys();
    Dictionary().PropagateKeys();
    return relationship;
  }
  // Gives null when the object has no symbol on this diagram or when the symbol is not a control.
  TCVControl* SymbolOn(const TKORDiagram* diagram, const TKORNamedObject* object) {
    TCVObject* symbol = PanelOf(diagram).FindByObjectID(object->ID());
    return symbol ? symbol->AsControl() : nullptr;
  }
  // The whole diagram as the canvas paints it, at 100 %.
  static QImage Picture(const TKORDiagram* diagram, int width = 600, int height = 400) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined contents, so without the fill two pictures of the same diagram
    // could differ.
    image.fill(Qt::white);
    QPainter painter(&image);
    PanelOf(diagram).PaintArea(painter, TRect{0, 0, width, height});
    return image;
  }
  QString TempFile(const QString& name) const { return m_folder.filePath(name); }

  TestSupport::TFixtureTarget target;
  TKORApplicationHost host;
  TKORProjects projects;
  TKORProject* project = nullptr;
  TKORDiagram* main = nullptr;

private:
  QTemporaryDir m_folder;
};
