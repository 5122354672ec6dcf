/*
 * Proposes foreign keys by comparing column names, and turns the accepted proposals into
 * relationships. The search first reduces each table to name numbers, primary key flags and index
 * positions. It then holds each table's whole primary key against the other tables, once by
 * columns and once per index. Proposals only point at columns of the dictionary, and their tables
 * are worked out from the first column when asked for. Nothing in the dictionary changes until the
 * ticked proposals are added, where tables and columns are recorded by ID.
 */
#include "zRelationshipFinder.h"

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zNameMatcher.h"
#include "zRelationship.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// The cast gives null when the first column's owner is not an entity, just as an empty list does,
// so callers must test the result.
TKOREntity* OwnerOf(const QList<TKORAttribute*>& attributes) {
  return attributes.isEmpty() ? nullptr : dynamic_cast<TKOREntity*>(attributes.first()->GetEntity());
}

QString NamesText(const QList<TKORAttribute*>& attributes) {
  QStringList names;
  names.reserve(attributes.size());
  for (const TKORAttribute* attribute : attributes) names.append(attribute->GetName());
  return names.join(QStringLiteral(", "));
}

// Both AttributesMatch and the full search build their key side here, so the two judge a key
// column by the same facts. Without an owning entity the table name and abbreviation are empty.
TNameMatcher::TKey KeyOf(const TKORAttribute& key) {
  const auto* entity = dynamic_cast<const TKOREntity*>(key.GetEntity());
  return TNameMatcher::Key(key.GetName(), entity ? entity->GetName() : QString(),
                           entity ? entity->Abbreviation() : QString(), key.IsPrimaryKey());
}

// A table prepared once: its columns as the rule sees them and each index as
// column positions (an index naming a column the table lacks is left out, as
// it can never match a whole key).
struct TChildTable {
  TKOREntity* entity = nullptr;
  QList<TKORAttribute*> attributes;
  std::vector<int> names;     // numbers in the name table
  // Kept beside names, with the same positions: names[i], inKey[i] and attributes[i] describe one
  // column, and the indexes store that same i.
  std::vector<char> inKey;    // in the table's own primary key
  std::vector<std::vector<int>> indexes;
};

// The name table is shared by all tables of a search, so a number stored here can be compared with
// keys built later from another table.
TChildTable PrepareTable(TKOREntity& entity, TNameTable& nameTable) {
  TChildTable table;
  table.entity = &entity;
  const TKORDatabaseObjectsList& attributes = entity.Attributes();
  table.names.reserve(static_cast<size_t>(attributes.Count()));
  for (int i = 0; i < attributes.Count(); ++i) {
    auto* attribute = static_cast<TKORAttribute*>(attributes[i]);
    table.attributes.append(attribute);
    table.names.push_back(nameTable.Intern(attribute->GetName()));
    table.inKey.push_back(attribute->IsPrimaryKey() ? 1 : 0);
  }
  QStringList names;
  for (int i = 0; i < entity.Indexes().Count(); ++i) {
    static_cast<TKORIndex*>(entity.Indexes()[i])->AttributeIDs().GetNames(names);
    std::vector<int> columns;
    for (const QString& name : std::as_const(names)) {
      // The first unknown name ends the walk. For an index of three names whose second is unknown,
      // columns holds 1 entry against 3 names, and the test below drops the index.
      auto* column = static_cast<TKORAttribute*>(attributes.FindByName(name));
      if (!column) break;
      columns.push_back(static_cast<int>(table.attributes.indexOf(column)));
    }
    // An index without names passes this test with no columns. It does no harm, as the search
    // skips indexes whose size differs from the key's and a searched key is never empty.
    if (columns.size() == static_cast<size_t>(names.size())) table.indexes.push_back(std::move(columns));
  }
  return table;
}

}  // namespace

TKOREntity* TPotentialRelationship::ParentEntity() const { return OwnerOf(parentAttributes); }
TKOREntity* TPotentialRelationship::ChildEntity() const { return OwnerOf(childAttributes); }
QString TPotentialRelationship::ParentText() const { return NamesText(parentAttributes); }
QString TPotentialRelationship::ChildText() const { return NamesText(childAttributes); }

bool AttributesMatch(const TKORAttribute& key, const TKORAttribute& candidate) {
  return TNameMatcher::Matches(KeyOf(key),
                               TNameMatcher::Candidate(candidate.GetName(), candidate.IsPrimaryKey()));
}

// The work grows with the number of table pairs, so everything that depends on one table alone is
// prepared before the pairs are walked.
void FindPotentialRelationships(const TKORDataDictionary& dictionary, TPotentialRelationships& proposals) {
  proposals.clear();
  TNameTable nameTable;
  std::vector<TChildTable> tables;
  for (TKORNamedObject* object : dictionary)
    if (auto* entity = dynamic_cast<TKOREntity*>(object)) tables.push_back(PrepareTable(*entity, nameTable));

  // An existing relationship rules out every proposal between its two tables
  // in its direction, so those pairs are not looked at.
  using TPair = QPair<const TKORTable*, const TKORTable*>;
  // The pair is ordered parent first: a relationship from A to B stops proposals with A as parent
  // and B as child, while B as parent of A is still examined.
  QSet<TPair> joined;
  QList<TKORRelationshipBase*> relationships;
  dictionary.GetRelationships(relationships);
  for (const TKORRelationshipBase* relationship : std::as_const(relationships))
    joined.insert(TPair(relationship->GetParentEntity(), relationship->GetChildEntity()));

  QList<TKORAttribute*> key;
  std::vector<TNameTable::TKeyMatches> keys;
  TPotentialRelationships found;
  for (const TChildTable& parent : tables) {
    parent.entity->GetPrimaryKeyAttributes(key);
    if (key.isEmpty()) continue;
    keys.clear();
    // One matcher per key column, in key order, reused for every child table. keys[i] therefore
    // always stands for key[i].
    for (const TKORAttribute* attribute : std::as_const(key)) keys.emplace_back(nameTable, KeyOf(*attribute));
    for (const TChildTable& child : tables) {
      // A table is never proposed as its own parent, so self-references are not found here.
      if (child.entity == parent.entity || joined.contains(TPair(parent.entity, child.entity))) continue;
      found.clear();
      // Each key column takes the first column of the child that matches it;
      // two key columns taking the same one make no proposal.
      QList<TKORAttribute*> matched;
      // The matches are appended in key order, which lets childAttributes[i] pair with
      // parentAttributes[i]. If both columns of a two-column key pick child column 3, matched
      // holds one entry, the sizes 1 and 2 differ, and nothing is proposed.
      for (TNameTable::TKeyMatches& k : keys) {
        for (size_t i = 0; i < child.names.size(); ++i) {
          if (!k.Matches(child.names[i], child.inKey[i])) continue;
          if (!matched.contains(child.attributes[static_cast<int>(i)])) matched.append(child.attributes[static_cast<int>(i)]);
          break;
        }
      }
      if (matched.size() == key.size()) {
        auto proposal = std::make_unique<TPotentialRelationship>();
        proposal->parentAttributes = key;
        proposal->childAttributes = matched;
        found.push_back(std::move(proposal));
      }
      for (const std::vector<int>& index : child.indexes) {
        // An index must cover exactly the key and in the key's order: for a two-column key, index
        // positions {4, 1} need column 4 to match the first key column and column 1 the second.
        // This can find pairings that the first-match walk above misses.
        if (index.size() != keys.size()) continue;
        bool all = true;
        for (size_t i = 0; all && i < index.size(); ++i)
          all = keys[i].Matches(child.names[static_cast<size_t>(index[i])], child.inKey[static_cast<size_t>(index[i])]);
        if (!all) continue;
        auto proposal = std::make_unique<TPotentialRelationship>();
        proposal->parentAttributes = key;
        for (const int position : index) proposal->childAttributes.append(child.attributes[position]);
        found.push_back(std::move(proposal));
      }
      // Equal proposals share parent and child tables, so they stand in the
      // same group; of equal ones the last is kept, in its place.
      for (size_t i = 0; i < found.size(); ++i) {
        // With child texts X, Y, X in found, the first X is dropped and Y, X are handed on. Moving
        // an entry out is harmless to later rounds, as they look only at entries behind it.
        bool later = false;
        for (size_t j = i + 1; !later && j < found.size(); ++j)
          later = found[j]->ChildText() == found[i]->ChildText();
        if (!later) proposals.push_back(std::move(found[i]));
      }
    }
  }
}

int AddCheckedRelationships(TKORDataDictionary& dictionary, const TPotentialRelationships& proposals) {
  int added = 0;
  for (const auto& proposal : proposals) {
    if (!proposal->ticked) continue;
    TKOREntity* parent = proposal->ParentEntity();
    TKOREntity* child = proposal->ChildEntity();
    // A proposal whose tables cannot be told is passed over and not counted.
    if (!parent || !child) continue;
    auto* relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
    if (!relationship) continue;
    relationship->SetParentObjectID(parent->ID());
    relationship->SetChildObjectID(child->ID());
    // Columns are paired by position. The search makes both lists equally long; for lists filled
    // otherwise, the shorter one sets the number of pairs.
    for (int i = 0; i < proposal->childAttributes.size() && i < proposal->parentAttributes.size(); ++i)
      relationship->AddPair(proposal->parentAttributes[i]->ID(), proposal->childAttributes[i]->ID());
    ++added;
  }
  return added;
}
