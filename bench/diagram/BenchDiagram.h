#pragma once

#include "cvConnectors.h"
#include "cvControl.h"
#include "cvPanel.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zRelationship.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <memory>

// The diagram of a generated model (bench/generator) as the diagram layer
// shows it: one entity symbol per table and one relationship connector per
// relationship. Shared by the diagram benchmarks and tests.

// An entity symbol as wide and high as a table's name and columns need: a
// caption and a line of 15 units per column, 7 units per character of the
// longest name and room for a data type. It starts 100 units wide, as a
// symbol that was never fitted.
class TBenchEntityControl : public TCVControl {
public:
  explicit TBenchEntityControl(TCVPanel* diagram) : TCVControl(diagram) { SetXMLTag(QStringLiteral("ENTC")); }

  int natural = 100;
  int NaturalWidth() const override { return natural; }

protected:
  void PaintContents(QPainter& painter, const TRect& rect, int zoom) override { PaintShape(painter, rect); }
};

// The panel holds the connectors linked to the dictionary's relationships:
// free it before the dictionary.
inline std::unique_ptr<TCVPanel> MakeBenchDiagram(const TKORDataDictionary& dictionary) {
  auto panel = std::make_unique<TCVPanel>();
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  QHash<int, TCVControl*> symbols;
  symbols.reserve(entities.size());
  for (TKOREntity* entity : std::as_const(entities)) {
    auto* control = panel->CreateObject<TBenchEntityControl>();
    control->SetModelObject(entity);
    qsizetype longest = entity->GetName().size();
    for (const TKORNamedObject* attribute : entity->Attributes()) longest = std::max(longest, attribute->GetName().size());
    control->natural = 90 + 7 * static_cast<int>(longest);
    control->SetBounds(0, 0, 100, 26 + 15 * entity->Attributes().Count());
    symbols.insert(entity->ID(), control);
  }
  QList<TKORRelationshipBase*> relationships;
  dictionary.GetRelationships(relationships);
  for (TKORRelationshipBase* relationship : std::as_const(relationships)) {
    TCVControl* parent = symbols.value(relationship->ParentObjectID());
    TCVControl* child = symbols.value(relationship->ChildObjectID());
    if (parent == nullptr || child == nullptr) continue;
    auto* connector = panel->CreateObject<TCVRelationshipConnector>();
    connector->SetModelObject(relationship);
    connector->SetEnds(parent, child);
  }
  return panel;
}
