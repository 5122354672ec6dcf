#pragma once

#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zNamedObjectsList.h"
#include "zObjectTypes.h"
#include "zRelationshipBase.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class TKORAttribute;
class TKORConstraint;
class TKORIndex;

// The entities whose columns one key propagation changed, in the order they
// were first touched, each once.
struct TKORTouchedEntities {
  QList<TKOREntity*> list;
  QSet<TKOREntity*> set;

  void Touch(TKOREntity* entity) {
    if (entity && !set.contains(entity)) {
      set.insert(entity);
      list.append(entity);
    }
  }
};

// One key pair of a relationship: the parent key column and the child column
// that refers to it, by their IDs. Owned by its relationship; written as "PAIR".
class TKORPair : public TKORDatabaseObject {
public:
  explicit TKORPair(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  int KeyID() const { return m_keyID; }
  void SetKeyID(int value) { m_keyID = value; }
  int ForeignKeyID() const { return m_foreignKeyID; }
  void SetForeignKeyID(int value) { m_foreignKeyID = value; }
  // Set when the relationship made the child column itself. A column it only
  // adopted because it already bore the parent key column's name belongs to
  // the user and is never deleted with the pair. Absent from older files and
  // never set by an import: then it reads as not set and is not known
  // (CreatedForeignKeyKnown), and the relationship decides from the model.
  bool CreatedForeignKey() const { return m_createdForeignKey; }
  bool CreatedForeignKeyKnown() const { return m_createdForeignKeyKnown; }
  void SetCreatedForeignKey(bool value) {
    m_createdForeignKey = value;
    m_createdForeignKeyKnown = true;
  }

  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  // Always the tag "PAIR".
  void WriteElementTo(QString& out, const QString& tag) const override;
  void WriteContentTo(QString& out) const override;
  // Throws EKORError when KEYID or FOREIGNKEYID is missing or not an integer.
  bool ReadContent(const QString& text) override;

private:
  int m_keyID = 0;
  int m_foreignKeyID = 0;
  bool m_createdForeignKey = false;
  bool m_createdForeignKeyKnown = false;
};

// A relationship between a parent and a child entity (or a subcategory, which
// stands for its supertype): the foreign key of the child as key pairs, its
// constraint, the relationship type that decides whether the foreign key
// columns belong to the child's primary key, cardinality, verb phrases and
// referential rules. It creates, types and removes the foreign key columns in
// the child and keeps them in step with the parent's key.
//
// Every lookup of the ends goes through the dictionary's hash indexes (by ID
// and by connection end); without a dictionary or an end the operations do
// nothing and the queries answer none, false or the empty text.
class TKORRelationship : public TKORRelationshipBase {
public:
  explicit TKORRelationship(TKOROwner* owner);
  ~TKORRelationship() override;
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  TKORConstraint& FKConstraint() override { return *m_fkConstraint; }
  const TKORConstraint& FKConstraint() const { return *m_fkConstraint; }
  TKORDatabaseObjectsList& Pairs() override { return m_pairs; }
  const TKORDatabaseObjectsList& Pairs() const override { return m_pairs; }
  // The pair at a 0-based index; EKORIndexError outside the list.
  TKORPair* GetPair(int index) const;
  bool SyncMark() const override { return m_syncMark; }
  void SetSyncMark(bool value) override { m_syncMark = value; }

  // The setters store the value; nothing else follows.
  TKORRelationshipKind RelationshipType() const override { return m_relationshipType; }
  void SetRelationshipType(TKORRelationshipKind value) { m_relationshipType = value; }
  TKORCardinality Cardinality() const { return m_cardinality; }
  void SetCardinality(TKORCardinality value) { m_cardinality = value; }
  const QString& ParentPhrase() const { return m_parentPhrase; }
  void SetParentPhrase(const QString& value) { m_parentPhrase = value; }
  const QString& ChildPhrase() const { return m_childPhrase; }
  void SetChildPhrase(const QString& value) { m_childPhrase = value; }
  bool MandatoryParent() const { return m_mandatoryParent; }
  void SetMandatoryParent(bool value) { m_mandatoryParent = value; }
  TKORReferentialAction UpdateRule() const { return m_updateRule; }
  void SetUpdateRule(TKORReferentialAction value) { m_updateRule = value; }
  TKORReferentialAction DeleteRule() const { return m_deleteRule; }
  void SetDeleteRule(TKORReferentialAction value) { m_deleteRule = value; }

  // ---- Ends and pairs -------------------------------------------------------------------

  // The end object when it is an entity; else the entity a subcategory stands
  // for (its AOID); none otherwise.
  TKOREntity* GetParentEntity() const override;
  TKOREntity* GetChildEntity() const override;
  QList<QPair<int, int>> GetKeyPairIDs() const override;
  // By ID in the parent's or child's columns; none without that entity.
  TKORAttribute* FindParentAttribute(int id) const;
  TKORAttribute* FindChildAttribute(int id) const;
  // Appended in pair order; a column that is missing is skipped.
  void GetParentKeyAttributes(QList<TKORAttribute*>& attributes) const;
  void GetForeignKeyAttributes(QList<TKORAttribute*>& attributes) const override;
  // Names joined by "," (no blank); bracketed: each as GetBracketedName.
  QString GetParentKeyNames(bool bracketed) const override;
  QString GetForeignKeyNames() const;
  TKORPair* FindPairByParentKey(int attributeID) const;
  // Appends a pair with these IDs (ID 0, not marked as a created column); Changed.
  TKORPair* AddPair(int keyID, int foreignKeyID);
  // Deletes the pair's child column when the pair created it and
  // CanDeleteForeignKey allows; then the pair goes; Changed. True when the
  // column was deleted. Nothing for a pair of another relationship.
  bool RemovePair(TKORPair* pair);
  // RemovePair of every pair, last first.
  void RemoveAllPairs() override;
  // The option "fkpropagateondelete" is on, the column is not in its table's
  // key, and no more than one pair of the relationships into its table (this
  // one's pairs counted whether or not it is still in the dictionary) names it.
  bool CanDeleteForeignKey(const TKORAttribute& attribute) const;

  // ---- Creating foreign keys ------------------------------------------------------------

  // Not non-identifying: the parent becomes mandatory. Then a foreign key
  // column for every parent key column no pair names yet, in key order; Changed.
  void CreateForeignKeys();
  // The child column for one parent key column: a child column of the same
  // name (ignoring case) with "Reuse existing", taken as it is; else a new
  // column named by GetForeignKeyName and typed by CopyForeignKeyType. Then
  // the pair; not null when the parent is mandatory; in the child's key (and
  // recorded as a changed key column) unless non-identifying. None, and
  // nothing changed, when no child entity, or when the new key column would be
  // derived from a column of the child itself: the relationships then form a
  // cycle of identifying relationships along which the key would grow without
  // end (KeyCycleBlocked tells).
  TKORAttribute* CreateForeignKey(TKORAttribute& parentKey);
  // The option "fkcolumnnamegenerationoption3" expanded for this relationship,
  // "%columnname%" and "%column%" (ignoring case) replaced by the parent key
  // column's name, made unique among the child's columns with a number.
  QString GetForeignKeyName(const TKORAttribute& parentKey) const;
  // Gives the foreign key column the parent key column's type: never a domain;
  // an autonumber parent type becomes the type the target names for foreign
  // keys to it (with its defaults) when it knows that type. True when the
  // column's type text changed.
  bool CopyForeignKeyType(const TKORAttribute& parentKey, TKORAttribute& foreignKey) const;

  // ---- Relationship type ----------------------------------------------------------------

  // Parent and child differ, the parent is mandatory, every pair's parent key
  // column is in the parent's key, and every parent key column has a pair whose
  // child column exists and is in the child's key.
  bool HasIdentifyingKeys() const;
  // Bring the pairs and the child's key in line with the type: pairs to columns
  // outside the parent key go; the foreign key columns enter (leave) the
  // child's key and are recorded as changed key columns; missing ones are made.
  bool MakeIdentifying();
  bool MakeNonIdentifying();
  // After the type changed: the keys follow it. True when the keys match the type.
  bool ApplyRelationshipType();
  // A mandatory parent makes every foreign key column not null (not for a
  // relationship of an entity to itself).
  void ApplyMandatoryParent() override;

  // ---- Key synchronisation --------------------------------------------------------------

  // Drops pairs whose columns are gone, carries the parent's changed key
  // columns into the child (new pairs and columns, removed pairs), then derives
  // the type and, for a non-identifying relationship, the mandatory flag from
  // the keys. Entities whose columns changed are appended to `touched` once.
  // True when something changed.
  bool SyncKeys(QList<TKOREntity*>& touched) override;
  bool SyncKeys(TKORTouchedEntities& touched);
  // Set when CreateForeignKey refused a column because it would close a cycle
  // of identifying relationships; the parent key column it refused. Taking it
  // clears it.
  bool KeyCycleBlocked() const { return !m_blockedKeyName.isEmpty(); }
  QString TakeBlockedKeyName();

  // ---- Cycles ---------------------------------------------------------------------------

  // Not non-identifying, and the child can be reached from the parent by
  // following identifying and subcategory relationships upwards (or the
  // relationship joins an entity to itself): making it would give an entity a
  // key derived from its own key. The user interface refuses such a relationship.
  bool IsCircular() const;
  // The relationship lies on a cycle of relationships of any type (one joining
  // an entity to itself aside). Answered from one analysis of the whole
  // dictionary, kept until the dictionary's objects or connections change, so
  // that a model check asking it for every relationship stays linear.
  bool IsInCycle() const;

  // ---- Key indexes ----------------------------------------------------------------------

  bool IsParentIndexed() const;
  bool IsChildIndexed() const;
  // A unique index of the parent on the parent key columns (a default-typed
  // index of the child on the foreign key columns) serving this relationship,
  // unless already indexed; appended to `created`.
  void CreateParentKeyIndex(QList<TKORIndex*>& created);
  void CreateForeignKeyIndex(QList<TKORIndex*>& created);
  // Deletes this relationship's key indexes whose columns no longer match
  // (counting them in `dropped`), then creates the wanted ones that are missing.
  void UpdateKeyIndexes(QList<TKORIndex*>& created, int& dropped, bool parentWanted, bool childWanted);

  // ---- Named object protocol ------------------------------------------------------------

  QString GetTemplateName() const override;
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  // Reports through AddMessage; repairs the referential rules the target
  // cannot take and the foreign key constraint's template where the target
  // names no foreign keys.
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
  void FindText(const QString& text, bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage) override;
  void WriteContentTo(QString& out) const override;
  // Reads the current and the older layout. A pair element that cannot be
  // read is skipped.
  bool ReadContent(const QString& text) override;

private:
  // The removal of a pair whose parent column left the parent's key or
  // vanished: a key column this relationship made first leaves the child's key
  // (recorded as changed), so that the change travels on to the child's own
  // children; then RemovePair.
  bool RemovePairWithKey(TKORPair* pair);
  // Whether the pair's child column is one the relationship made: the pair's
  // flag where it is known; otherwise (an older file, an import) when the
  // column serves nothing else: no autonumber, no unique or check constraint
  // of its table, no index but the relationship's own (its automatic index,
  // or one on exactly its foreign key columns).
  bool MadeForeignKey(const TKORPair& pair, const TKORAttribute& column) const;
  // Of the indexes of the child, those that are this relationship's own.
  bool IsOwnIndex(const TKORIndex& index) const;
  // Records MadeForeignKey for every pair that does not know, all judged on
  // the model as it stands before any of them goes.
  void DecideUnknownPairs();
  bool HasIdentifyingKeys(const TKOREntity* parent, const TKOREntity* child) const;
  // The pairs whose parent column is missing or outside the parent's key, last first.
  void RemovePairsOutsideParentKey(const TKOREntity& parent);
  // How many pairs of the relationships into the column's table name it as
  // their foreign key; this one's pairs are counted whether or not it is still
  // in the dictionary's list (a relationship being deleted has left it).
  int ForeignKeyUses(const TKORAttribute& attribute) const;
  // True when the parent key column, followed upwards through the key pairs of
  // the dictionary, comes from a column of the entity.
  bool IsDerivedFrom(const TKORAttribute& parentKey, const TKOREntity& entity) const;
  void ReadPairs(const QString& text);
  // Resolves both ends, or takes them from the last resolution while the
  // model's shape and the end IDs are unchanged: the synchronisation asks for
  // them at every step.
  void ResolveEnds() const;
  // The dictionary at the root of the owner chain, looked up once.
  TKORNamedObjectsList* Root() const;

  std::unique_ptr<TKORConstraint> m_fkConstraint;
  bool m_syncMark = false;
  TKORRelationshipKind m_relationshipType = TKORRelationshipKind::Identifying;
  TKORDatabaseObjectsList m_pairs;
  TKORCardinality m_cardinality = TKORCardinality::ZeroOrMore;
  QString m_parentPhrase;
  QString m_childPhrase;
  bool m_mandatoryParent = false;
  TKORReferentialAction m_updateRule = TKORReferentialAction::None;
  TKORReferentialAction m_deleteRule = TKORReferentialAction::None;
  QString m_blockedKeyName;
  mutable TKORNamedObjectsList* m_root = nullptr;
  mutable bool m_rootKnown = false;
  mutable quint64 m_endsVersion = 0;
  mutable int m_resolvedParentID = -1;
  mutable int m_resolvedChildID = -1;
  mutable TKOREntity* m_parentEntity = nullptr;
  mutable TKOREntity* m_childEntity = nullptr;
};

// The action of that name in ReferentialActionNames (exact comparison); None
// when unknown.
TKORReferentialAction ReferentialActionFromName(const QString& name);
// Appends the name of every action in the set, in action order.
void GetReferentialActionNames(TKORReferentialActionSet actions, QStringList& names);

// Registers the relationship class with the class factory (object type 4).
// Loading the model library does it already; calling it again is harmless.
void RegisterRelationshipClass();
