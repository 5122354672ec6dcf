#pragma once

#include "BenchSupport.h"
#include "cvDiagramCanvas.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zProject.h"
#include "zRelationshipBase.h"
#include "zXml.h"

#include <QString>

// Writes the project of a generated model of that many tables whose main
// diagram shows every table (on a grid) and every relationship, symbols made
// by the canvas: what the project benchmarks open and save and the PNG tool
// exports. Needs a QApplication.
inline void WriteBenchProjectWithDiagram(int tables, const QString& file) {
  constexpr int kColumnStep = 300;
  constexpr int kRowStep = 450;
  RegisterDiagramCanvas();
  TKORProject project;
  project.DataDictionary().SetTargetDBMS(BenchSupport::TargetID());
  GenerateBenchModel(project.DataDictionary(), tables);
  int columns = 1;
  while (columns * columns < tables) ++columns;
  TKORDiagram* main = project.Diagrams().NewMainDiagram();
  main->SetWidth(columns * kColumnStep + 100);
  main->SetHeight((tables / columns + 1) * kRowStep + 100);
  QList<TKOREntity*> entities;
  project.DataDictionary().GetEntities(entities);
  for (qsizetype i = 0; i < entities.size(); ++i) {
    const QString body = XmlElement(QStringLiteral("L"), QString::number((i % columns) * kColumnStep + 20)) %
                         XmlElement(QStringLiteral("T"), QString::number((i / columns) * kRowStep + 20));
    project.Diagrams().CreateObjectControl(entities[i], main, body);
  }
  QList<TKORRelationshipBase*> relationships;
  project.DataDictionary().GetRelationships(relationships);
  for (TKORRelationshipBase* relationship : relationships) project.Diagrams().CreateObjectControl(relationship, main);
  project.SetFileName(file);
  project.SaveProject();
}
