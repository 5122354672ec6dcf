#pragma once

#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zProject.h"
#include "zRelationshipBase.h"
#include "zXml.h"

// Puts every table of the project's (generated) model on the diagram, on a
// grid of 300 by 450 units, and every relationship between them; the diagram
// is made large enough for the grid.
inline void ShowModelOnDiagram(TKORProject& project, TKORDiagram* diagram) {
  constexpr int kColumnStep = 300;
  constexpr int kRowStep = 450;
  QList<TKOREntity*> entities;
  project.DataDictionary().GetEntities(entities);
  const int tables = static_cast<int>(entities.size());
  int columns = 1;
  while (columns * columns < tables) ++columns;
  diagram->SetWidth(columns * kColumnStep + 100);
  diagram->SetHeight((tables / columns + 1) * kRowStep + 100);
  for (qsizetype i = 0; i < entities.size(); ++i) {
    const QString body = XmlElement(QStringLiteral("L"), QString::number((i % columns) * kColumnStep + 20)) %
                         XmlElement(QStringLiteral("T"), QString::number((i / columns) * kRowStep + 20));
    project.Diagrams().CreateObjectControl(entities[i], diagram, body);
  }
  QList<TKORRelationshipBase*> relationships;
  project.DataDictionary().GetRelationships(relationships);
  for (TKORRelationshipBase* relationship : relationships) project.Diagrams().CreateObjectControl(relationship, diagram);
}
