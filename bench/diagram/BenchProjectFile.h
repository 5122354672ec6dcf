#pragma once

#include "BenchProjectDiagram.h"
#include "BenchSupport.h"
#include "cvDiagramCanvas.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zProject.h"
#include "zRelationshipBase.h"
#include "zXml.h"

#include <QString>

// Writes the project file of a generated model of that many tables (on the
// benchmarks' fixture target) whose main diagram shows every table, on a grid,
// and every relationship: what a user opens who keeps the whole model on one
// diagram.
inline void WriteBenchProjectFile(int tables, const QString& fileName) {
  RegisterDiagramCanvas();
  BenchSupport::TargetID();
  TKORProject project;
  project.DataDictionary().SetTargetDBMS(BenchSupport::TargetID());
  GenerateBenchModel(project.DataDictionary(), tables);
  ShowModelOnDiagram(project, project.Diagrams().NewMainDiagram());
  project.SetFileName(fileName);
  project.SaveProject();
}
