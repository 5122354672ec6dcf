#pragma once

// Relationships and top-level objects for the tests of name templates and of
// the model graph, on the small dictionary of the table tests. The
// relationship stand-in resolves its ends as the real one does (the top-level
// tables of the dictionary, or the table a subcategory is attached to) and
// keeps its foreign key constraint; it carries no key pairs.

#include "zConstraint.h"
#include "zNameTemplate.h"
#include "zRelationshipBase.h"
#include "zTableFixture.h"

namespace GraphFixture {

class TRelationship : public TKORRelationshipBase {
public:
  explicit TRelationship(TKOROwner* owner) : TKORRelationshipBase(owner), m_fk(this), m_pairs(this) {
    SetObjectType(KORObjectType::Relationship);
    SetUseTemplate(true);
    m_fk.SetID(1);
    m_fk.SetType(ConstraintType::ForeignKey);
    m_fk.SetLevel(ConstraintLevel::TableConstraint);
  }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TRelationship>(owner);
  }
  QString GetTemplateName() const override { return ExpandOwnNameTemplate(*this); }

  TKORRelationshipKind RelationshipType() const override { return kind; }
  TKORTable* GetParentEntity() const override { return TableAt(GetParentObject()); }
  TKORTable* GetChildEntity() const override { return TableAt(GetChildObject()); }
  QList<QPair<int, int>> GetKeyPairIDs() const override { return {}; }
  QString GetParentKeyNames(bool) const override { return {}; }
  TKORConstraint& FKConstraint() override { return m_fk; }
  TKORDatabaseObjectsList& Pairs() override { return m_pairs; }
  const TKORDatabaseObjectsList& Pairs() const override { return m_pairs; }
  bool SyncMark() const override { return false; }
  void SetSyncMark(bool) override {}
  bool SyncKeys(QList<TKOREntity*>&) override { return false; }
  void ApplyMandatoryParent() override {}
  void RemoveAllPairs() override {}
  void GetForeignKeyAttributes(QList<TKORAttribute*>&) const override {}

  TKORRelationshipKind kind = TKORRelationshipKind::Identifying;

private:
  // The end itself, or the table a subcategory at the end is attached to.
  TKORTable* TableAt(TKORNamedObject* end) const {
    if (auto* table = dynamic_cast<TKORTable*>(end)) return table;
    const TKORNamedObjectsList* list = end ? end->OwningList() : nullptr;
    return list ? dynamic_cast<TKORTable*>(list->FindByID(end->AOID())) : nullptr;
  }

  TKORConstraint m_fk;
  TKORDatabaseObjectsList m_pairs;
};

// A top-level object of a given type with no fields of its own: a view, a
// sequence, a subcategory connection's end.
class TObject : public TKORDatabaseObject {
public:
  TObject(TKOROwner* owner, TKORObjectType type) : TKORDatabaseObject(owner) { SetObjectType(type); }
};

// The table fixture's dictionary with every kind of constraint name enabled.
class TRoot : public TableFixture::TRoot {
public:
  TRoot() {
    settings.enablecheckcolumnconstraintnames = true;
    settings.enablenotnullconstraintnames = true;
    settings.enabledefaultconstraintnames = true;
    settings.enablefkconstraintnames = true;
  }

  // A relationship from parent to child, its ends set before it joins the list.
  TRelationship* Relate(const TKORNamedObject* parent, const TKORNamedObject* child,
                        TKORRelationshipKind kind = TKORRelationshipKind::Identifying,
                        const QString& nameTemplate = QStringLiteral("%parent%_%child%")) {
    auto relationship = std::make_unique<TRelationship>(this);
    relationship->SetID(NextID());
    relationship->SetParentObjectID(parent ? parent->ID() : -1);
    relationship->SetChildObjectID(child ? child->ID() : -1);
    relationship->SetNameTemplate(nameTemplate);
    relationship->kind = kind;
    return Add(std::move(relationship));
  }
  TObject* NewObject(TKORObjectType type, const QString& name) {
    auto object = std::make_unique<TObject>(this, type);
    object->SetID(NextID());
    object->SetName(name);
    return Add(std::move(object));
  }
};

}  // namespace GraphFixture
