/*
 * Keeps the foreign key columns of a child entity in step with the primary key of its parent. A
 * relationship holds pairs that link a parent column to a child column by ID, and a pair can
 * record whether its column was made here, which decides whether removing the pair may take the
 * column along. Key changes are noted on the child, and SyncKeys of the relationships below reads
 * such notes from its own parent, so keys travel down the model level by level. The rest finds
 * cycles, maintains key indexes, checks the relationship and reads and writes it as XML.
 */
#include "zRelationship.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zModelLinks.h"
#include "zNameTemplate.h"
#include "zNamedObjectsList.h"
#include "zObjectCast.h"
#include "zOptions.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTableServices.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Relationship", text); }

void RegisterClass() {
  RegisterObjectClass(KORObjectType::Relationship,
                      [](TKOROwner* owner) { return std::make_unique<TKORRelationship>(owner); });
}

// The comma expression runs the registration while the statics of the program are initialised and
// yields a value to store. RegisterRelationshipClass runs the same step on request.
[[maybe_unused]] const bool registered = (RegisterClass(), true);

// Gives nullptr when the object has no root dictionary or the root is not a list of named objects;
// callers test for it before searching.
TKORNamedObjectsList* RootList(const TKORNamedObject* object) {
  return dynamic_cast<TKORNamedObjectsList*>(GetRootDictionary(object));
}

// An end object as an entity: itself, or the entity a subcategory stands for.
TKOREntity* EntityOf(const TKORNamedObjectsList* root, TKORNamedObject* object) {
  if (!object) return nullptr;
  if (auto* entity = ModelCast<TKOREntity>(object)) return entity;
  // A negative AOID means the object stands for nothing else. One step is followed and no more:
  // when the object found under that ID is not an entity itself, the answer is nullptr.
  if (root && object->AOID() >= 0) return ModelCast<TKOREntity>(root->FindByID(object->AOID()));
  return nullptr;
}

// The relationships (any key connection) whose child end is the entity or a
// subcategory standing for it, from the dictionary's index of connection ends.
template <class Visit>
void ForEachKeyConnectionInto(const TKORNamedObjectsList* root, const TKOREntity& entity, Visit visit) {
  if (!root) return;
  auto visitAll = [&](int id) {
    for (TKORConnection* connection : root->ConnectionsByChild(id))
      if (auto* keyConnection = dynamic_cast<TKORKeyConnection*>(connection)) visit(*keyConnection);
  };
  visitAll(entity.ID());
  // A connection may name the attached object's own ID as its child end, so each of these IDs is
  // looked up too. The entity is skipped if it is listed among its attached objects, as its
  // connections would otherwise be visited twice.
  for (TKORNamedObject* attached : root->AttachedObjects(entity.ID()))
    if (attached->ID() != entity.ID()) visitAll(attached->ID());
}

// An ID as the key lists hold it: plain decimal digits, which are read here
// without the locale machinery of QString::toInt; anything else goes to it.
int ParseID(const QString& text) {
  int value = 0;
  for (QChar c : text) {
    // The difference is stored unsigned, so a character below '0' wraps to a large number: '-'
    // gives 65533. The single test against 9 thus rejects characters on both sides of the digits.
    const char16_t digit = c.unicode() - u'0';
    // The bound keeps the next step inside an int: 214748363 * 10 + 9 is 2147483639, still below
    // the largest int, 2147483647. From 214748364 on another digit could overflow, so toInt takes
    // over; it returns 0 for text that is no int.
    if (digit > 9 || value > 214748363) return text.toInt();
    value = value * 10 + digit;
  }
  return text.isEmpty() ? 0 : value;
}

// The IDs of the entity's key columns, in key order.
QList<int> KeyIDs(const TKOREntity& entity) {
  const QStringList& ids = entity.PKConstraint().GetAttributeIDs();
  QList<int> keys;
  keys.reserve(ids.size());
  for (const QString& id : ids) keys.append(ParseID(id));
  return keys;
}

// The result always lies in 0 to count - 1 for a positive count, so ReadContent can cast it to an
// enumeration whose name table has count entries. With a count of 4, "3" gives 3, while "7" and
// "-1" give 0.
int ParseByte(QStringView raw, int count) {
  const int value = StrToIntSafe(raw.trimmed());
  return value >= 0 && value < count ? value : 0;
}

// Keeps the order of the columns, since UpdateKeyIndexes compares the result with the column list
// of an index, text by text and position by position.
QStringList IDTexts(const QList<TKORAttribute*>& attributes) {
  QStringList ids;
  ids.reserve(attributes.size());
  for (const TKORAttribute* attribute : attributes) ids.append(QString::number(attribute->ID()));
  return ids;
}

// "%columnname%" and "%column%", ignoring case, in one pass: a column name
// holding a placeholder comes out as it is. Asked twice for every foreign key
// column a relationship makes, so it scans for the percent signs itself.
QString ReplaceColumnPlaceholders(const QString& text, const QString& columnName) {
  QString result;
  qsizetype last = 0;
  // For "FK_%Column%_id" and the column Dept, the percent sign is found at 3 and the placeholder
  // is 8 long. "FK_" and "Dept" are appended, last becomes 11, and the tail "_id" follows after
  // the loop. The search runs over the template and never over the result, which is why inserted
  // names are not expanded again.
  for (qsizetype at = text.indexOf(u'%'); at >= 0;) {
    const QStringView rest = QStringView(text).mid(at);
    qsizetype length = 0;
    if (rest.startsWith(u"%column%", Qt::CaseInsensitive))
      length = 8;
    else if (rest.startsWith(u"%columnname%", Qt::CaseInsensitive))
      length = 12;
    if (length == 0) {
      // This percent sign opens no placeholder and stays in the text. The search goes on just one
      // character further, so in "50%%column%" the second sign is still found to start one.
      at = text.indexOf(u'%', at + 1);
      continue;
    }
    result += QStringView(text).mid(last, at - last);
    result += columnName;
    last = at + length;
    at = text.indexOf(u'%', last);
  }
  // A replacement moves last to 8 or more, so 0 means that nothing was replaced.
  if (last == 0) return text;
  result += QStringView(text).mid(last);
  return result;
}

// The entities joined by relationships, parent to child, split into strongly
// connected components. Kept for one dictionary while its structure stays the
// same: the model check asks IsInCycle of every relationship.
struct TCycleAnalysis {
  const TKORNamedObjectsList* root = nullptr;
  // The component map is keyed by bare entity pointers, so it may be used only while
  // ModelStructureVersion still returns this number. IsInCycle compares both root and version
  // before it reads the map, and rebuilds when either differs.
  quint64 version = 0;
  // The component of each entity in a cycle of relationships.
  QHash<const TKOREntity*, int> component;

  void Build(const TKORNamedObjectsList& dictionary);
};

// Numbers the entities that relationships join, records an edge from parent to child for each
// relationship, and then searches that graph. All earlier results are dropped first, as they may
// belong to another dictionary or an older structure.
void TCycleAnalysis::Build(const TKORNamedObjectsList& dictionary) {
  root = &dictionary;
  version = ModelStructureVersion();
  component.clear();

  QHash<const TKOREntity*, int> nodeOf;
  QList<QList<int>> edges;
  // Gives each entity a number the first time it is met. The size of edges is the next free
  // number, so a node and its list of edges must be added together.
  auto node = [&](const TKOREntity* entity) {
    auto it = nodeOf.constFind(entity);
    if (it != nodeOf.cend()) return *it;
    const int index = static_cast<int>(edges.size());
    nodeOf.insert(entity, index);
    edges.append(QList<int>());
    return index;
  };
  QList<const TKOREntity*> entities;
  for (TKORNamedObject* object : dictionary) {
    const auto* relationship = dynamic_cast<const TKORRelationship*>(object);
    // A relationship of an object to itself is left out: IsInCycle answers false for equal ends
    // without asking the analysis.
    if (!relationship || relationship->ParentObjectID() == relationship->ChildObjectID()) continue;
    const TKOREntity* parent = relationship->GetParentEntity();
    const TKOREntity* child = relationship->GetChildEntity();
    if (!parent || !child) continue;
    const int from = node(parent);
    const int to = node(child);
    // Two relationships between the same entities add the edge twice, and ends that resolve to one
    // entity give an edge from a node to itself. Neither changes which components come out.
    edges[from].append(to);
  }
  entities.resize(edges.size());
  // Turns the numbering round, so that the search can work with numbers alone and still store
  // entities in the result.
  for (auto it = nodeOf.cbegin(); it != nodeOf.cend(); ++it) entities[it.value()] = it.key();

  // Tarjan's algorithm without recursion: a chain of thousands of entities
  // must not exhaust the stack.
  const int count = static_cast<int>(edges.size());
  // index is the order in which a node was first reached, -1 before that. low is the smallest
  // index known to be reachable from it within its open component. stack holds the nodes reached
  // whose component is not settled yet, and onStack answers the question of membership without a
  // search.
  QList<int> index(count, -1), low(count, 0), stack;
  QList<bool> onStack(count, false);
  int next = 0;
  int components = 0;
  // Stands for one suspended call: the node and the position of the next edge to follow. When the
  // frame above it is removed, the node carries on from that edge.
  struct Frame {
    int node;
    int edge;
  };
  QList<Frame> calls;
  for (int start = 0; start < count; ++start) {
    if (index[start] >= 0) continue;
    calls.append({start, 0});
    index[start] = low[start] = next++;
    stack.append(start);
    onStack[start] = true;
    while (!calls.isEmpty()) {
      Frame& frame = calls.last();
      const int v = frame.node;
      if (frame.edge < edges[v].size()) {
        // The position is moved on before calls.append below, because appending may relocate the
        // frames and leave the reference to this one invalid. After the append only the copies v
        // and w may be used.
        const int w = edges[v][frame.edge++];
        if (index[w] < 0) {
          index[w] = low[w] = next++;
          stack.append(w);
          onStack[w] = true;
          calls.append({w, 0});
        } else if (onStack[w]) {
          // Only nodes still on the stack count. A node already taken off belongs to a settled
          // component, from which no path leads back to v.
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      // Equality means that v cannot reach a node met earlier that is still open, so v and what
      // lies above it on the stack form one component. With A to B, B to C and C to A, the indexes
      // are 0, 1 and 2; the edge back lowers C to 0, B and A follow, and at A all three are taken
      // off together.
      if (low[v] == index[v]) {
        // Only the entities of a cycle are kept: a relationship between two
        // tables lies in a cycle only when both share a component, and most
        // tables are alone in theirs.
        if (stack.last() == v) {
          stack.removeLast();
          onStack[v] = false;
        } else {
          int w;
          do {
            w = stack.takeLast();
            onStack[w] = false;
            component.insert(entities[w], components);
          } while (w != v);
        }
        // A table alone in its component uses up a number as well. The numbers are only compared
        // for equality, so gaps between them do no harm.
        ++components;
      }
      calls.removeLast();
      // Hands the result up to the node from which v was reached, as the return from a recursive
      // call would. The finished frame must be removed first, so that last() is the caller's.
      if (!calls.isEmpty()) low[calls.last().node] = std::min(low[calls.last().node], low[v]);
    }
  }
}

// One analysis serves all relationships of the program. It starts with no root, so the first
// question builds it, and questions that alternate between two dictionaries build it anew each
// time.
TCycleAnalysis& CycleAnalysis() {
  static TCycleAnalysis analysis;
  return analysis;
}

}  // namespace

void RegisterRelationshipClass() { RegisterClass(); }

// ---- Referential actions ------------------------------------------------------------------

TKORReferentialAction ReferentialActionFromName(const QString& name) {
  // The position of a name in the table is the value of the action, so the table and the
  // enumeration must keep the same order. Names are compared exactly, including case; an unknown
  // or empty one gives None unless the table lists it.
  for (size_t i = 0; i < ReferentialActionNames.size(); ++i)
    if (name == ReferentialActionNames[i]) return static_cast<TKORReferentialAction>(i);
  return TKORReferentialAction::None;
}

// Appends to what names already holds, in the order of the name table and not in that of the bits.
void GetReferentialActionNames(TKORReferentialActionSet actions, QStringList& names) {
  for (size_t i = 0; i < ReferentialActionNames.size(); ++i)
    if (actions & ReferentialActionBit(static_cast<TKORReferentialAction>(i)))
      names.append(QString(ReferentialActionNames[i]));
}

// ---- TKORPair ---------------------------------------------------------------------------

TKORPair::TKORPair(TKOROwner* owner) : TKORDatabaseObject(owner) {}

std::unique_ptr<TKORNamedObject> TKORPair::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORPair>(owner);
}

// The mark that the origin of the column is known is copied along with the origin itself. Without
// it, a recorded answer would be judged afresh by MadeForeignKey in the copy.
void TKORPair::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  if (const auto* other = dynamic_cast<const TKORPair*>(&source); other && other != this) {
    m_keyID = other->m_keyID;
    m_foreignKeyID = other->m_foreignKeyID;
    m_createdForeignKey = other->m_createdForeignKey;
    m_createdForeignKeyKnown = other->m_createdForeignKeyKnown;
  }
}

void TKORPair::WriteElementTo(QString& out, const QString&) const {
  XmlAppendBlockOpen(out, u"PAIR");
  WriteContentTo(out);
  XmlAppendBlockClose(out, u"PAIR");
}

void TKORPair::WriteContentTo(QString& out) const {
  TKORDatabaseObject::WriteContentTo(out);
  XmlAppendElement(out, u"KEYID", m_keyID);
  XmlAppendElement(out, u"FOREIGNKEYID", m_foreignKeyID);
  // Not known is written as the older files have it: absent.
  if (m_createdForeignKeyKnown) XmlAppendElement(out, u"CREATEDFK", BoolToOneZero(m_createdForeignKey));
}

bool TKORPair::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORDatabaseObject::ReadContent(text);
  m_keyID = StrToIntStrict(fields.OwnView(u"KEYID"_view));
  m_foreignKeyID = StrToIntStrict(fields.OwnView(u"FOREIGNKEYID"_view));
  QStringView created;
  // Whether the element exists is kept apart from its value: absent means not known, and
  // MadeForeignKey then judges the column by the model, while a 0 states that the column was not
  // made by the relationship.
  m_createdForeignKeyKnown = fields.FindOwn(u"CREATEDFK"_view, created);
  m_createdForeignKey = m_createdForeignKeyKnown && OneZeroToBool(created.trimmed());
  return result;
}

// ---- TKORRelationship -------------------------------------------------------------------

TKORRelationship::TKORRelationship(TKOROwner* owner)
    : TKORRelationshipBase(owner), m_fkConstraint(std::make_unique<TKORConstraint>(this)), m_pairs(this) {
  SetObjectType(KORObjectType::Relationship);
  SetUseTemplate(true);
  m_fkConstraint->SetType(ConstraintType::ForeignKey);
  m_fkConstraint->SetLevel(ConstraintLevel::TableConstraint);
  m_fkConstraint->SetID(1);
}

TKORRelationship::~TKORRelationship() = default;

std::unique_ptr<TKORNamedObject> TKORRelationship::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORRelationship>(owner);
}

TKORPair* TKORRelationship::GetPair(int index) const { return static_cast<TKORPair*>(m_pairs.GetItem(index)); }

// ---- Ends and pairs ---------------------------------------------------------------------

TKORNamedObjectsList* TKORRelationship::Root() const {
  // The owner chain of a model object never changes.
  if (!m_rootKnown) {
    m_root = RootList(this);
    m_rootKnown = true;
  }
  return m_root;
}

// Looks up both ends and keeps them, even when the answer is nullptr. The version covers changes
// in the dictionary, while the two remembered IDs cover a relationship whose ends were set to
// other objects; any difference brings a new lookup.
void TKORRelationship::ResolveEnds() const {
  const quint64 version = ModelStructureVersion();
  if (m_endsVersion == version && m_resolvedParentID == ParentObjectID() && m_resolvedChildID == ChildObjectID())
    return;
  const TKORNamedObjectsList* root = Root();
  m_parentEntity = root ? EntityOf(root, root->FindByID(ParentObjectID())) : nullptr;
  m_childEntity = root ? EntityOf(root, root->FindByID(ChildObjectID())) : nullptr;
  m_endsVersion = version;
  m_resolvedParentID = ParentObjectID();
  m_resolvedChildID = ChildObjectID();
}

TKOREntity* TKORRelationship::GetParentEntity() const {
  ResolveEnds();
  return m_parentEntity;
}

TKOREntity* TKORRelationship::GetChildEntity() const {
  ResolveEnds();
  return m_childEntity;
}

// In each result, first is the ID of the parent's column and second that of the child's.
// ForeignKeyUses and IsDerivedFrom rely on this order when they read the pairs of other
// connections.
QList<QPair<int, int>> TKORRelationship::GetKeyPairIDs() const {
  QList<QPair<int, int>> ids;
  ids.reserve(m_pairs.Count());
  for (TKORNamedObject* object : m_pairs) {
    const auto* pair = static_cast<const TKORPair*>(object);
    ids.append({pair->KeyID(), pair->ForeignKeyID()});
  }
  return ids;
}

TKORAttribute* TKORRelationship::FindParentAttribute(int id) const {
  const TKOREntity* parent = GetParentEntity();
  return parent ? parent->FindAttribute(id) : nullptr;
}

TKORAttribute* TKORRelationship::FindChildAttribute(int id) const {
  const TKOREntity* child = GetChildEntity();
  return child ? child->FindAttribute(id) : nullptr;
}

// Appends the columns in pair order and leaves out pairs whose column the parent no longer has.
// The list can therefore be shorter than the pairs, and its positions need not match those of
// GetForeignKeyAttributes.
void TKORRelationship::GetParentKeyAttributes(QList<TKORAttribute*>& attributes) const {
  const TKOREntity* parent = GetParentEntity();
  if (!parent) return;
  for (TKORNamedObject* object : m_pairs)
    if (TKORAttribute* attribute = parent->FindAttribute(static_cast<TKORPair*>(object)->KeyID()))
      attributes.append(attribute);
}

void TKORRelationship::GetForeignKeyAttributes(QList<TKORAttribute*>& attributes) const {
  const TKOREntity* child = GetChildEntity();
  if (!child) return;
  for (TKORNamedObject* object : m_pairs)
    if (TKORAttribute* attribute = child->FindAttribute(static_cast<TKORPair*>(object)->ForeignKeyID()))
      attributes.append(attribute);
}

QString TKORRelationship::GetParentKeyNames(bool bracketed) const {
  QList<TKORAttribute*> attributes;
  GetParentKeyAttributes(attributes);
  QStringList names;
  for (const TKORAttribute* attribute : attributes)
    names.append(bracketed ? attribute->GetBracketedName() : attribute->GetName());
  return names.join(u',');
}

QString TKORRelationship::GetForeignKeyNames() const {
  QList<TKORAttribute*> attributes;
  GetForeignKeyAttributes(attributes);
  QStringList names;
  for (const TKORAttribute* attribute : attributes) names.append(attribute->GetName());
  return names.join(u',');
}

TKORPair* TKORRelationship::FindPairByParentKey(int attributeID) const {
  for (TKORNamedObject* object : m_pairs) {
    auto* pair = static_cast<TKORPair*>(object);
    if (pair->KeyID() == attributeID) return pair;
  }
  return nullptr;
}

// The list owns the new pair, and the returned pointer is valid until the pair is removed. The
// origin of the column is left for the caller to record, as CreateForeignKey does straight
// afterwards.
TKORPair* TKORRelationship::AddPair(int keyID, int foreignKeyID) {
  auto pair = std::make_unique<TKORPair>(this);
  pair->SetKeyID(keyID);
  pair->SetForeignKeyID(foreignKeyID);
  TKORPair* added = m_pairs.Add(std::move(pair));
  Changed();
  return added;
}

// Returns whether the child's column was deleted too, not whether the pair went. A pair of this
// relationship is destroyed in either case, so the caller's pointer must not be used afterwards; a
// pointer that is not in the list changes nothing.
bool TKORRelationship::RemovePair(TKORPair* pair) {
  if (!m_pairs.Contains(pair)) return false;
  bool deleted = false;
  TKOREntity* child = GetChildEntity();
  TKORAttribute* foreignKey = child ? child->FindAttribute(pair->ForeignKeyID()) : nullptr;
  // This is judged while the pair is still in the list, so ForeignKeyUses counts it: a result of 1
  // means that no other pair needs the column.
  if (foreignKey && MadeForeignKey(*pair, *foreignKey) && CanDeleteForeignKey(*foreignKey)) {
    // An index of the relationship's own that only the column kept alive goes
    // with it, rather than stay without columns.
    QList<TKORNamedObject*> ownIndexes;
    // The indexes are gathered before the column is deleted, because afterwards its ID may no
    // longer be found in them. The pass below then deletes only those left without columns; an
    // index with further columns remains.
    for (TKORNamedObject* object : child->Indexes()) {
      const auto* index = static_cast<const TKORIndex*>(object);
      if (IsOwnIndex(*index) && index->AttributeIDs().ContainsID(foreignKey->ID())) ownIndexes.append(object);
    }
    child->Attributes().DeleteObject(foreignKey);
    for (TKORNamedObject* object : std::as_const(ownIndexes))
      if (static_cast<TKORIndex*>(object)->AttributeIDs().isEmpty()) child->Indexes().DeleteObject(object);
    deleted = true;
  }
  m_pairs.DeleteObject(pair);
  Changed();
  return deleted;
}

// An index counts as the relationship's own when it carries its ID and the foreign key kind, or
// when it has as many columns as there are pairs and contains each pair's child column. Order is
// ignored: for child columns 7 and 9 an index on 9, 7 qualifies, while one on 7, 9, 12 does not.
bool TKORRelationship::IsOwnIndex(const TKORIndex& index) const {
  if (index.RelationshipID() == ID() && index.AutoIndexKind() == KORAutoIndexKind::ForeignKeys) return true;
  if (index.AttributeIDs().size() != m_pairs.Count()) return false;
  for (TKORNamedObject* object : m_pairs)
    if (!index.AttributeIDs().ContainsID(static_cast<const TKORPair*>(object)->ForeignKeyID())) return false;
  return true;
}

// A recorded origin settles the matter. Without one the column is judged by its surroundings: any
// sign that it serves another purpose, such as numbering itself, a table constraint or an index
// that is not the relationship's own, makes the answer false, and the column is then kept when its
// pair goes.
bool TKORRelationship::MadeForeignKey(const TKORPair& pair, const TKORAttribute& column) const {
  if (pair.CreatedForeignKeyKnown()) return pair.CreatedForeignKey();
  const auto* child = dynamic_cast<const TKOREntity*>(column.GetEntity());
  if (!child) return false;
  if (column.GetDataType().AutoNumber() || column.GetSequenceID() != -1 || column.HasAutonumberTrigger())
    return false;
  for (const TKORNamedObject* object : child->TableConstraints())
    if (static_cast<const TKORConstraint*>(object)->GetAttributeIDs().ContainsID(column.ID())) return false;
  for (const TKORNamedObject* object : child->Indexes()) {
    const auto* index = static_cast<const TKORIndex*>(object);
    if (index->AttributeIDs().ContainsID(column.ID()) && !IsOwnIndex(*index)) return false;
  }
  return true;
}

void TKORRelationship::RemoveAllPairs() {
  // Decided for every pair before any column goes: the columns judged by the
  // model are judged as they stand together.
  DecideUnknownPairs();
  // Runs from the last pair to the first, since RemovePair deletes from the list and would shift
  // the positions still to come.
  for (int i = m_pairs.Count() - 1; i >= 0; --i) RemovePair(GetPair(i));
}

void TKORRelationship::DecideUnknownPairs() {
  const TKOREntity* child = GetChildEntity();
  QList<std::pair<TKORPair*, bool>> decided;
  for (TKORNamedObject* object : m_pairs) {
    auto* pair = static_cast<TKORPair*>(object);
    if (pair->CreatedForeignKeyKnown()) continue;
    const TKORAttribute* column = child ? child->FindAttribute(pair->ForeignKeyID()) : nullptr;
    // A pair whose child column cannot be found is recorded as not having made it. With no child
    // entity at all, that holds for each undecided pair.
    decided.append({pair, column && MadeForeignKey(*pair, *column)});
  }
  for (const auto& [pair, made] : std::as_const(decided)) pair->SetCreatedForeignKey(made);
}

// Counts the pairs that point at the column, over this relationship and all other key connections
// into its entity. A column shared by this relationship and one other gives 2, which is why the
// callers compare with 1.
int TKORRelationship::ForeignKeyUses(const TKORAttribute& attribute) const {
  const auto* entity = dynamic_cast<const TKOREntity*>(attribute.GetEntity());
  if (!entity) return 0;
  int uses = 0;
  // The relationship's own pairs are counted from its list, which works without a root dictionary
  // too. The visit below skips this relationship, or its pairs would count twice and no column
  // could ever be deleted.
  if (GetChildEntity() == entity)
    for (TKORNamedObject* object : m_pairs)
      if (static_cast<TKORPair*>(object)->ForeignKeyID() == attribute.ID()) ++uses;
  ForEachKeyConnectionInto(Root(), *entity, [&](const TKORKeyConnection& connection) {
    if (&connection == this) return;
    for (const auto& pair : connection.GetKeyPairIDs())
      if (pair.second == attribute.ID()) ++uses;
  });
  return uses;
}

// Expects the pair being removed to be still in the list, as that pair is the one use allowed. A
// column in the child's primary key is refused, so RemovePairWithKey takes it out of the key
// beforehand.
bool TKORRelationship::CanDeleteForeignKey(const TKORAttribute& attribute) const {
  return Options().fkPropagateOnDelete && !attribute.IsPrimaryKey() && ForeignKeyUses(attribute) <= 1;
}

bool TKORRelationship::RemovePairWithKey(TKORPair* pair) {
  // In a non-identifying relationship the child's key is left alone. A column that is in the key
  // there then stays, because RemovePair does not delete key columns.
  if (m_relationshipType != TKORRelationshipKind::NonIdentifying) {
    TKOREntity* child = GetChildEntity();
    TKORAttribute* foreignKey = child ? child->FindAttribute(pair->ForeignKeyID()) : nullptr;
    // The column leaves the key only when no other pair still needs it there.
    if (foreignKey && MadeForeignKey(*pair, *foreignKey) && foreignKey->IsPrimaryKey() &&
        ForeignKeyUses(*foreignKey) <= 1) {
      foreignKey->SetPrimaryKey(false);
      // Noted on the child because its own relationships further down read this list in SyncKeys
      // and drop the column from their children in turn. It must happen before RemovePair, which
      // may delete the column.
      child->AppendChangedPKAttribute(*foreignKey);
    }
  }
  return RemovePair(pair);
}

// ---- Creating foreign keys ----------------------------------------------------------------

void TKORRelationship::CreateForeignKeys() {
  // Set before any column is made, because CreateForeignKey reads the flag to decide whether the
  // new column refuses null. Key columns that already have a pair are passed over, so calling this
  // again adds no second pair for them.
  if (m_relationshipType != TKORRelationshipKind::NonIdentifying) m_mandatoryParent = true;
  if (const TKOREntity* parent = GetParentEntity()) {
    QList<TKORAttribute*> keys;
    parent->GetPrimaryKeyAttributes(keys);
    for (TKORAttribute* key : std::as_const(keys))
      if (!FindPairByParentKey(key->ID())) CreateForeignKey(*key);
  }
  Changed();
}

// Follows the pairs backwards from the parent's key column to the columns it was made from, and
// answers whether one of them lies in the entity. If A.id gave B.a_id and B is now to pass a_id on
// to A, the walk goes from B.a_id to A.id and returns true. The set of seen columns ends the walk
// where the pairs form a loop.
bool TKORRelationship::IsDerivedFrom(const TKORAttribute& parentKey, const TKOREntity& entity) const {
  const TKORNamedObjectsList* root = Root();
  QList<const TKORAttribute*> pending{&parentKey};
  QSet<const TKORAttribute*> seen{&parentKey};
  while (!pending.isEmpty()) {
    const TKORAttribute* attribute = pending.takeLast();
    const auto* table = dynamic_cast<const TKOREntity*>(attribute->GetEntity());
    if (!table) continue;
    if (table == &entity) return true;
    ForEachKeyConnectionInto(root, *table, [&](const TKORKeyConnection& connection) {
      const TKORTable* parent = nullptr;
      bool parentLooked = false;
      for (const auto& pair : connection.GetKeyPairIDs()) {
        if (pair.second != attribute->ID()) continue;
        // The parent is looked up at most once for a connection, and only if one of its pairs ends
        // in the column in question.
        if (!parentLooked) {
          parent = connection.GetParentEntity();
          parentLooked = true;
        }
        const auto* source = parent ? dynamic_cast<const TKORAttribute*>(parent->Attributes().FindByID(pair.first))
                                    : nullptr;
        if (source && !seen.contains(source)) {
          seen.insert(source);
          pending.append(source);
        }
      }
    });
  }
  return false;
}

// Finds or makes the child column for one key column of the parent and adds the pair for it. The
// result is nullptr when the child is missing or when an identifying key would come back to its
// source; no pair is added then. The caller makes sure that the key column has no pair yet.
TKORAttribute* TKORRelationship::CreateForeignKey(TKORAttribute& parentKey) {
  TKOREntity* child = GetChildEntity();
  if (!child) return nullptr;
  const TKOREntity* parent = GetParentEntity();
  const bool identifying = m_relationshipType != TKORRelationshipKind::NonIdentifying;

  TKORAttribute* foreignKey = nullptr;
  bool created = false;
  // Not done for an entity related to itself, where the search by name would find the parent's key
  // column and pair it with itself.
  if (Options().nameConflictResolution == TKORNameConflictMode::ReuseExisting && child != parent)
    foreignKey = dynamic_cast<TKORAttribute*>(child->Attributes().FindByName(parentKey.GetName()));
  if (!foreignKey) {
    // A new key column derived from the child's own key would come back to the
    // parent side on the next pass, and again on the one after, without end.
    if (identifying && IsDerivedFrom(parentKey, *child)) {
      m_blockedKeyName = parentKey.GetFullName();
      return nullptr;
    }
    // The name is worked out before the column is added, so the test for uniqueness looks at the
    // other columns alone.
    const QString name = GetForeignKeyName(parentKey);
    foreignKey = child->AddChild<TKORAttribute>();
    foreignKey->SetName(name);
    CopyForeignKeyType(parentKey, *foreignKey);
    created = true;
  }
  // A reused column is recorded as not made here, so that removing the pair later leaves it in the
  // child.
  AddPair(parentKey.ID(), foreignKey->ID())->SetCreatedForeignKey(created);
  // The flag can only tighten the column. When the parent is optional, a reused column that
  // refuses null stays as it is.
  if (m_mandatoryParent) foreignKey->SetNotNull(true);
  if (identifying) {
    foreignKey->SetPrimaryKey(true);
    child->AppendChangedPKAttribute(*foreignKey);
  }
  return foreignKey;
}

// Hands the name out once and leaves an empty one behind, so a caller learns of each blocked key a
// single time. Only the latest name is held if several were blocked in between.
QString TKORRelationship::TakeBlockedKeyName() {
  QString name;
  name.swap(m_blockedKeyName);
  return name;
}

QString TKORRelationship::GetForeignKeyName(const TKORAttribute& parentKey) const {
  const QString& nameTemplate = Options().fkColumnNameTemplate;
  // The usual template names the column alone: nothing of the relationship
  // to expand, which key propagation would otherwise do for every column.
  const bool relationshipPlaceholders = ReplaceColumnPlaceholders(nameTemplate, QString()).contains(u'%');
  QString name = ReplaceColumnPlaceholders(
      relationshipPlaceholders ? ExpandNameTemplate(*this, nameTemplate) : nameTemplate, parentKey.GetName());
  if (const TKOREntity* child = GetChildEntity(); child && !child->Attributes().IsNameUnique(name, nullptr))
    name = child->Attributes().GetUniqueName(name, true, nullptr);
  return name;
}

// Returns whether the type of the column, as text, differs from what it was before. The text is
// taken at the start, since the domain and the type are both changed on the way.
bool TKORRelationship::CopyForeignKeyType(const TKORAttribute& parentKey, TKORAttribute& foreignKey) const {
  const QString before = foreignKey.GetDataTypeText();
  const TKORDataType* source = &parentKey.GetDataType();
  if (parentKey.GetDomainID() != -1) {
    // A foreign key column never follows a domain; it takes the domain's type.
    foreignKey.SetDomainID(-1);
    if (const TKORDomainBase* domain = parentKey.GetDomain()) source = &domain->GetDomainDataType();
  }
  TKORDataType& target = foreignKey.GetDataType();
  const TSLDatatypes* types = GetDataTypes();
  const int index = types ? types->IndexOfName(source->ListName()) : -1;
  const bool autoNumberType = index >= 0 && types->GetDefinition(index).IsAutoNumber;
  // An autonumber type may name another type for the columns that refer to it. If that type is in
  // the list, the child column takes it with its defaults, so that the child does not number its
  // own rows; in all other cases the source type is copied.
  const int fkIndex = autoNumberType ? types->IndexOfName(types->GetDefinition(index).FKPhysName) : -1;
  if (fkIndex >= 0) {
    target.SetTypeName(types->GetDefinition(fkIndex).ListName);
    target.ApplyTypeDefaults();
  } else {
    target.AssignObject(*source, false);
    // An autonumber type the target names no foreign key type for is kept
    // whole: the column cannot be typed any better.
    if (!autoNumberType) target.SetAutoNumber(false);
    target.Changed();
  }
  return foreignKey.GetDataTypeText() != before;
}

// ---- Relationship type ------------------------------------------------------------------

bool TKORRelationship::HasIdentifyingKeys() const { return HasIdentifyingKeys(GetParentEntity(), GetChildEntity()); }

// Checks both directions: each pair must start in the parent's key, and each column of that key
// must have a pair that ends in the child's key. With parent key 1, 2 and pairs 1 to 7 and 2 to 8,
// a child key of 7, 8, 9 gives true and one of 7, 9 gives false. Key IDs without a column in the
// parent are passed over.
bool TKORRelationship::HasIdentifyingKeys(const TKOREntity* parent, const TKOREntity* child) const {
  if (!parent || !child || parent == child || !m_mandatoryParent) return false;
  // The keys' ID texts are read once (the synchronisation asks this of every
  // relationship it visits); keys are short, so plain lists serve.
  const QList<int> parentKey = KeyIDs(*parent);
  const QList<int> childKey = KeyIDs(*child);
  for (TKORNamedObject* object : m_pairs) {
    const int keyID = static_cast<const TKORPair*>(object)->KeyID();
    if (!parentKey.contains(keyID) || !parent->FindAttribute(keyID)) return false;
  }
  for (int keyID : parentKey) {
    if (!parent->FindAttribute(keyID)) continue;
    const TKORPair* pair = FindPairByParentKey(keyID);
    if (!pair || !childKey.contains(pair->ForeignKeyID()) || !child->FindAttribute(pair->ForeignKeyID()))
      return false;
  }
  return true;
}

// Goes backwards because the pairs are deleted on the way. Where the origin is already recorded
// that record stands, so a column made by the relationship may still go with its pair.
void TKORRelationship::RemovePairsOutsideParentKey(const TKOREntity& parent) {
  for (int i = m_pairs.Count() - 1; i >= 0; --i) {
    TKORPair* pair = GetPair(i);
    if (!parent.FindAttribute(pair->KeyID()) || !parent.IsInPrimaryKey(pair->KeyID())) {
      // A pair to a column outside the parent's key names an alternate key
      // (an import); its child column is the user's, whatever the model says.
      if (!pair->CreatedForeignKeyKnown()) pair->SetCreatedForeignKey(false);
      RemovePairWithKey(pair);
    }
  }
}

// First drops the pairs that do not start in the parent's key, then sees to it that each remaining
// key column has a child column in the child's key. Nothing is done if an end is missing or both
// ends are the same entity.
bool TKORRelationship::MakeIdentifying() {
  TKOREntity* parent = GetParentEntity();
  TKOREntity* child = GetChildEntity();
  if (!parent || !child || parent == child) return true;
  RemovePairsOutsideParentKey(*parent);
  QList<TKORAttribute*> keys;
  parent->GetPrimaryKeyAttributes(keys);
  for (TKORAttribute* key : std::as_const(keys)) {
    TKORAttribute* foreignKey = nullptr;
    if (const TKORPair* pair = FindPairByParentKey(key->ID())) {
      foreignKey = child->FindAttribute(pair->ForeignKeyID());
    } else {
      foreignKey = CreateForeignKey(*key);
    }
    // CreateForeignKey has already put its column in the key when the type is identifying, so the
    // test avoids noting the same change twice. The pointer is null if the column is gone or its
    // creation was blocked.
    if (foreignKey && !foreignKey->IsPrimaryKey()) {
      foreignKey->SetPrimaryKey(true);
      child->AppendChangedPKAttribute(*foreignKey);
    }
  }
  m_mandatoryParent = true;
  Changed();
  return true;
}

bool TKORRelationship::MakeNonIdentifying() {
  TKOREntity* parent = GetParentEntity();
  TKOREntity* child = GetChildEntity();
  if (!parent || !child) return true;
  RemovePairsOutsideParentKey(*parent);
  QList<TKORAttribute*> keys;
  parent->GetPrimaryKeyAttributes(keys);
  for (TKORAttribute* key : std::as_const(keys)) {
    if (const TKORPair* pair = FindPairByParentKey(key->ID())) {
      TKORAttribute* foreignKey = child->FindAttribute(pair->ForeignKeyID());
      if (foreignKey && foreignKey->IsPrimaryKey()) {
        foreignKey->SetPrimaryKey(false);
        child->AppendChangedPKAttribute(*foreignKey);
      }
    } else if (TKORAttribute* foreignKey = CreateForeignKey(*key)) {
      // A new column of a non-identifying relationship is not in the key, but a reused one may
      // have been there before, so the flag is cleared in either case.
      foreignKey->SetPrimaryKey(false);
      child->AppendChangedPKAttribute(*foreignKey);
    }
  }
  Changed();
  return true;
}

// The columns are moved only if the pairs do not match the chosen type yet, which
// HasIdentifyingKeys decides. A subcategory keeps its keys as they are.
bool TKORRelationship::ApplyRelationshipType() {
  switch (m_relationshipType) {
    case TKORRelationshipKind::Identifying:
      return HasIdentifyingKeys() || MakeIdentifying();
    case TKORRelationshipKind::NonIdentifying:
      return HasIdentifyingKeys() && MakeNonIdentifying();
    case TKORRelationshipKind::SubCategory:
      break;
  }
  return true;
}

// Works in one direction: a mandatory parent makes the columns refuse null, while an optional one
// leaves them unchanged. The comparison of the ends also stops here when neither of them is found.
void TKORRelationship::ApplyMandatoryParent() {
  if (!m_mandatoryParent || GetParentEntity() == GetChildEntity()) return;
  QList<TKORAttribute*> foreignKeys;
  GetForeignKeyAttributes(foreignKeys);
  for (TKORAttribute* foreignKey : std::as_const(foreignKeys)) foreignKey->SetNotNull(true);
  Changed();
}

// ---- Key synchronisation ------------------------------------------------------------------

bool TKORRelationship::SyncKeys(QList<TKOREntity*>& touched) {
  TKORTouchedEntities entities;
  // The entities handed in are entered first, because the caller's list is replaced by the
  // collected one at the end.
  for (TKOREntity* entity : std::as_const(touched)) entities.Touch(entity);
  const bool result = SyncKeys(entities);
  touched = entities.list;
  return result;
}

// Brings the pairs in line with both entities in a fixed order: pairs without a child column,
// pairs without a parent column, columns that left the parent's key, columns that joined it. The
// type is derived last, from the pairs that result. Returns whether a pair was removed or added;
// touched collects the entities affected.
bool TKORRelationship::SyncKeys(TKORTouchedEntities& touched) {
  TKOREntity* parent = GetParentEntity();
  TKOREntity* child = GetChildEntity();
  // Without both ends nothing can be judged; the pairs wait for the ends.
  if (!parent || !child) return false;
  bool result = false;
  auto touch = [&touched](TKOREntity* entity) { touched.Touch(entity); };

  for (int i = m_pairs.Count() - 1; i >= 0; --i) {
    TKORPair* pair = GetPair(i);
    if (child->FindAttribute(pair->ForeignKeyID())) continue;
    touch(child);
    touch(parent);
    // The child column is already gone, so there is nothing to judge or delete, and the pair is
    // taken straight from the list. The other removals go through RemovePairWithKey, which deals
    // with the column as well.
    m_pairs.DeleteObject(pair);
    m_syncMark = true;
    result = true;
  }
  for (int i = m_pairs.Count() - 1; i >= 0; --i) {
    TKORPair* pair = GetPair(i);
    if (parent->FindAttribute(pair->KeyID())) continue;
    // The entities are reported only if a column was really deleted, but the pair is gone either
    // way, which is why result is set outside the condition.
    if (RemovePairWithKey(pair)) {
      touch(child);
      touch(parent);
    }
    result = true;
  }

  // A copy: a column this loop deletes (a relationship of an entity to
  // itself) leaves the entity's list, so each is looked up there before use.
  const QList<TKORAttribute*> changed = parent->ChangedPKAttributes();
  auto stillListed = [parent](TKORAttribute* attribute) { return parent->ChangedPKAttributes().contains(attribute); };
  for (TKORAttribute* attribute : changed) {
    if (!stillListed(attribute) || parent->IsInPrimaryKey(attribute->ID())) continue;
    if (TKORPair* pair = FindPairByParentKey(attribute->ID())) {
      if (RemovePairWithKey(pair)) {
        touch(child);
        touch(parent);
      }
      result = true;
    }
  }
  for (TKORAttribute* attribute : changed) {
    if (!stillListed(attribute) || !parent->IsInPrimaryKey(attribute->ID())) continue;
    // A column that already has a pair needs no other, even if it is listed as changed more than
    // once. CreateForeignKey below may also return nullptr for a blocked key, and the pass then
    // reports no change for it.
    if (FindPairByParentKey(attribute->ID())) continue;
    if (CreateForeignKey(*attribute)) {
      touch(child);
      result = true;
    }
  }

  // The stored type follows the keys as they now stand, except for a subcategory, which is never
  // turned into another type here.
  if (m_relationshipType != TKORRelationshipKind::SubCategory)
    m_relationshipType =
        HasIdentifyingKeys(parent, child) ? TKORRelationshipKind::Identifying : TKORRelationshipKind::NonIdentifying;
  if (m_relationshipType == TKORRelationshipKind::NonIdentifying) {
    QList<TKORAttribute*> foreignKeys;
    GetForeignKeyAttributes(foreignKeys);
    // With no columns to judge by, the flag keeps its value; all_of would be true for an empty
    // list. Otherwise one column that allows null is enough to make the parent optional.
    if (!foreignKeys.isEmpty())
      m_mandatoryParent = std::all_of(foreignKeys.cbegin(), foreignKeys.cend(),
                                      [](const TKORAttribute* attribute) { return attribute->IsNotNull(); });
  }
  return result;
}

// ---- Cycles -------------------------------------------------------------------------------

bool TKORRelationship::IsCircular() const {
  if (m_relationshipType == TKORRelationshipKind::NonIdentifying) return false;
  const TKOREntity* parent = GetParentEntity();
  const TKOREntity* child = GetChildEntity();
  if (!parent || !child) return false;
  if (parent == child) return true;
  // Upwards from the parent through the relationships that carry keys: when
  // the child is among its ancestors, the new relationship closes a cycle.
  const TKORNamedObjectsList* root = RootList(this);
  QList<const TKOREntity*> pending{parent};
  QSet<const TKOREntity*> seen{parent};
  while (!pending.isEmpty()) {
    const TKOREntity* entity = pending.takeLast();
    bool found = false;
    ForEachKeyConnectionInto(root, *entity, [&](const TKORKeyConnection& connection) {
      const auto* relationship = dynamic_cast<const TKORRelationship*>(&connection);
      // The visit cannot be broken off, so once the child is found the remaining connections are
      // skipped here. This relationship is skipped too, since the walk looks for a way back that
      // does not use it.
      if (found || !relationship || relationship == this ||
          relationship->RelationshipType() == TKORRelationshipKind::NonIdentifying)
        return;
      const TKOREntity* above = relationship->GetParentEntity();
      if (!above) return;
      if (above == child) found = true;
      if (!seen.contains(above)) {
        seen.insert(above);
        pending.append(above);
      }
    });
    if (found) return true;
  }
  return false;
}

// Relationships of all types count here, and one that joins an entity to itself does not. Since
// the analysis is kept, checking a whole model builds it once as long as the structure does not
// change in between.
bool TKORRelationship::IsInCycle() const {
  const TKOREntity* parent = GetParentEntity();
  const TKOREntity* child = GetChildEntity();
  const TKORNamedObjectsList* root = RootList(this);
  if (!parent || !child || !root || parent == child) return false;
  TCycleAnalysis& analysis = CycleAnalysis();
  if (analysis.root != root || analysis.version != ModelStructureVersion()) analysis.Build(*root);
  const auto parentComponent = analysis.component.constFind(parent);
  const auto childComponent = analysis.component.constFind(child);
  // An entity outside all cycles is missing from the map, so both must be found before their
  // components are compared. Two entities that lie in different cycles have different numbers and
  // give false.
  return parentComponent != analysis.component.cend() && childComponent != analysis.component.cend() &&
         *parentComponent == *childComponent;
}

// ---- Key indexes --------------------------------------------------------------------------

bool TKORRelationship::IsParentIndexed() const {
  // Without pairs there is nothing to index, and the question counts as settled.
  if (m_pairs.IsEmpty()) return true;
  const TKOREntity* parent = GetParentEntity();
  if (!parent) return false;
  QList<TKORAttribute*> keys;
  GetParentKeyAttributes(keys);
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (settings && settings->pkautoindexed) {
    QList<TKORAttribute*> primaryKey;
    parent->GetPrimaryKeyAttributes(primaryKey);
    // The lists are compared in order. If the primary key is 1, 2 and the pairs name 2, 1, the
    // automatic index does not count, and an index of the parent is looked for instead.
    if (primaryKey == keys) return true;
  }
  QList<TKORIndex*> indexes;
  parent->FindIndexesByColumns(keys, indexes);
  return std::any_of(indexes.cbegin(), indexes.cend(), [](const TKORIndex* index) {
    return index->IndexType().toUpper() == QLatin1String("UNIQUE");
  });
}

bool TKORRelationship::IsChildIndexed() const {
  QList<TKORAttribute*> foreignKeys;
  GetForeignKeyAttributes(foreignKeys);
  if (foreignKeys.isEmpty()) return true;
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  // Answered before the child is looked up: when the database indexes foreign keys by itself, no
  // index of the model is needed.
  if (settings && settings->fkautoindexed) return true;
  const TKOREntity* child = GetChildEntity();
  if (!child) return false;
  if (settings && settings->pkautoindexed) {
    QList<TKORAttribute*> primaryKey;
    child->GetPrimaryKeyAttributes(primaryKey);
    if (primaryKey == foreignKeys) return true;
  }
  return child->HasIndexOnColumns(foreignKeys);
}

// Does nothing if the key is already indexed or none of its columns can be found. The new index
// belongs to the parent; created only refers to it.
void TKORRelationship::CreateParentKeyIndex(QList<TKORIndex*>& created) {
  if (IsParentIndexed()) return;
  TKOREntity* parent = GetParentEntity();
  QList<TKORAttribute*> keys;
  GetParentKeyAttributes(keys);
  if (!parent || keys.isEmpty()) return;
  TKORIndex* index = parent->AddChild<TKORIndex>();
  index->SetIndexType(QStringLiteral("UNIQUE"));
  // The relationship's ID and the kind mark the index as made for these keys. UpdateKeyIndexes
  // finds it again by these two values, and without them could not replace it when the columns
  // change.
  index->SetRelationshipID(ID());
  index->SetAutoIndexKind(KORAutoIndexKind::ParentKeys);
  for (const TKORAttribute* key : std::as_const(keys)) index->AttributeIDs().AddAttribute(*key);
  created.append(index);
}

void TKORRelationship::CreateForeignKeyIndex(QList<TKORIndex*>& created) {
  if (IsChildIndexed()) return;
  TKOREntity* child = GetChildEntity();
  QList<TKORAttribute*> foreignKeys;
  GetForeignKeyAttributes(foreignKeys);
  if (!child || foreignKeys.isEmpty()) return;
  TKORIndex* index = child->AddChild<TKORIndex>();
  // The index type is left at its default, not set to unique as for the parent, because many child
  // rows may refer to the same parent row.
  index->SetRelationshipID(ID());
  index->SetAutoIndexKind(KORAutoIndexKind::ForeignKeys);
  for (const TKORAttribute* foreignKey : std::as_const(foreignKeys)) index->AttributeIDs().AddAttribute(*foreignKey);
  created.append(index);
}

// Drops the relationship's own indexes whose columns are out of date, then makes those that are
// wanted and missing. The two flags govern only the making: an outdated index goes even if no new
// one is asked for. dropped is added to, not reset.
void TKORRelationship::UpdateKeyIndexes(QList<TKORIndex*>& created, int& dropped, bool parentWanted,
                                        bool childWanted) {
  auto dropStale = [&](TKOREntity* entity, quint8 kind, const QList<TKORAttribute*>& columns) {
    if (!entity) return;
    TKORIndex* index = entity->FindKeyIndex(kind, ID());
    // Order matters in this comparison: an index on 7, 9 is outdated when the pairs now give 9, 7.
    // A missing index needs no action.
    if (!index || static_cast<const QStringList&>(index->AttributeIDs()) == IDTexts(columns)) return;
    // Taken out of the caller's list before it is deleted, or the list would keep a pointer to an
    // index that no longer exists.
    created.removeAll(index);
    entity->Indexes().DeleteObject(index);
    ++dropped;
  };
  QList<TKORAttribute*> keys;
  GetParentKeyAttributes(keys);
  dropStale(GetParentEntity(), KORAutoIndexKind::ParentKeys, keys);
  QList<TKORAttribute*> foreignKeys;
  GetForeignKeyAttributes(foreignKeys);
  dropStale(GetChildEntity(), KORAutoIndexKind::ForeignKeys, foreignKeys);
  if (parentWanted && !IsParentIndexed()) CreateParentKeyIndex(created);
  if (childWanted && !IsChildIndexed()) CreateForeignKeyIndex(created);
}

// ---- Named object protocol ----------------------------------------------------------------

QString TKORRelationship::GetTemplateName() const { return ExpandOwnNameTemplate(*this); }

void TKORRelationship::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORConnection::AssignObject(source, copySymbols);
  const auto* other = SourceOfClass<TKORRelationship>(source, *this);
  if (!other || other == this) return;
  m_syncMark = other->m_syncMark;
  m_relationshipType = other->m_relationshipType;
  m_cardinality = other->m_cardinality;
  m_parentPhrase = other->m_parentPhrase;
  m_childPhrase = other->m_childPhrase;
  m_mandatoryParent = other->m_mandatoryParent;
  m_updateRule = other->m_updateRule;
  m_deleteRule = other->m_deleteRule;
  // Each pair is copied into a new object owned by this relationship, so that the two never share
  // one. The remembered ends are not copied: ResolveEnds compares the IDs it last used and looks
  // them up again if they differ.
  for (TKORNamedObject* pair : other->m_pairs) {
    auto copy = std::make_unique<TKORPair>(this);
    copy->AssignObject(*pair, copySymbols);
    m_pairs.Add(std::move(copy));
  }
  m_pairs.CheckLastID();
  m_fkConstraint->AssignObject(*other->m_fkConstraint, copySymbols);
}

// Does more than report: referential actions the target does not support are reset to None, and a
// relationship without its ends is removed from its list, which destroys this object. Errors make
// the result false, warnings do not.
bool TKORRelationship::Check(bool flag, const TKORMessageEvent& onMessage) {
  bool valid = true;
  auto warn = [&](const QString& text) { AddMessage(MessageKind::Warning, text, onMessage); };
  auto error = [&](const QString& text) {
    valid = false;
    AddMessage(MessageKind::Error, text, onMessage);
  };

  TKORNamedObjectsList* dictionary = RootList(this);
  if (!CheckName(GetName(), Tr("Relationship name"), dictionary, -1, onMessage)) valid = false;

  QString missing;
  // Only the first thing missing is reported, and the objects are asked for before the entities,
  // since an end object may exist and still stand for no entity.
  if (!GetParentObject())
    missing = Tr("Unable to find parent object with id \"%1\". Connection removed.").arg(ParentObjectID());
  else if (!GetChildObject())
    missing = Tr("Unable to find child object with id \"%1\". Connection removed.").arg(ChildObjectID());
  else if (!GetParentEntity())
    missing = Tr("Unable to find parent entity. Relationship removed.");
  else if (!GetChildEntity())
    missing = Tr("Unable to find child entity. Relationship removed.");
  if (!missing.isEmpty()) {
    AddMessage(MessageKind::Error, missing, onMessage);
    // The message promises the removal: a relationship of the dictionary goes
    // now (the model check walks from the last object to the first, so the
    // walk stays valid). Nothing of this object may be touched afterwards.
    if (TKORNamedObjectsList* list = OwningList()) list->DeleteObject(this);
    return false;
  }
  const TKOREntity* parent = GetParentEntity();
  const TKOREntity* child = GetChildEntity();

  if (m_pairs.IsEmpty()) warn(Tr("Relationship has no linked attributes."));
  if (IsInCycle())
    warn(Tr("\"%1\" entity circular relationship with entity \"%2\", although legal, is not recommended.")
             .arg(parent->GetName(), child->GetName()));

  QList<TKORAttribute*> foreignKeys;
  GetForeignKeyAttributes(foreignKeys);
  if (m_mandatoryParent)
    for (const TKORAttribute* foreignKey : std::as_const(foreignKeys))
      if (!foreignKey->IsNotNull())
        warn(Tr("Relationship has a cardinality of exactly one, yet foreign key \"%1\" allows null values.")
                 .arg(foreignKey->GetName()));

  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (settings && settings->enablerefint) {
    // Runs before unsupported actions are reset further down, so it judges the delete rule as the
    // user set it.
    for (const TKORAttribute* foreignKey : std::as_const(foreignKeys)) {
      if (m_deleteRule == TKORReferentialAction::SetDefault && foreignKey->GetDefaultValue().trimmed().isEmpty())
        error(Tr("Delete rule is \"set default\" but foreign key \"%1\" has no default specified.")
                  .arg(foreignKey->GetName()));
      else if (m_deleteRule == TKORReferentialAction::SetNull && foreignKey->IsNotNull())
        error(Tr("Delete rule is \"set null\" but foreign key \"%1\" is required (not null).")
                  .arg(foreignKey->GetName()));
    }
  }

  for (TKORNamedObject* object : m_pairs) {
    const auto* pair = static_cast<const TKORPair*>(object);
    const TKORAttribute* key = parent->FindAttribute(pair->KeyID());
    const TKORAttribute* foreignKey = child->FindAttribute(pair->ForeignKeyID());
    if (!key || !foreignKey) continue;
    const quint8 keyGroup = key->GetDataType().GetTypeGroup();
    // The child column of an autonumber key usually has another type on purpose, as
    // CopyForeignKeyType gives it the type meant for foreign keys, so neither group nor length is
    // compared.
    if (keyGroup == static_cast<quint8>(TKORTypeGroup::Autonumber)) continue;
    if (keyGroup != foreignKey->GetDataType().GetTypeGroup()) {
      warn(Tr("Child attribute \"%1\" data type not consistent with parent attribute \"%2\" data type.")
               .arg(foreignKey->GetName(), key->GetName()));
      continue;
    }
    const QString& keyLength = key->GetDataType().Length();
    const QString& foreignKeyLength = foreignKey->GetDataType().Length();
    // Lengths are compared only if both are plain digits and neither is "0". A key of length 50
    // with a foreign key of 30 brings the warning, 30 with 50 does not, and a length such as
    // "10,2" is passed over.
    if (IsDigitsOnly(keyLength) && IsDigitsOnly(foreignKeyLength) && keyLength != QLatin1String("0") &&
        foreignKeyLength != QLatin1String("0") && foreignKeyLength.toLongLong() < keyLength.toLongLong())
      warn(Tr("Child attribute \"%1\" data type length is lower than parent attribute \"%2\" data type length.")
               .arg(foreignKey->GetName(), key->GetName()));
  }

  if (settings) {
    if (settings->enablerefint) {
      // The settings hold the supported actions as a set of bits, one for each action. The rule is
      // reset as well as reported, so the next check no longer finds it.
      if (!(settings->refintonupdate & ReferentialActionBit(m_updateRule))) {
        m_updateRule = TKORReferentialAction::None;
        error(Tr("Update rule action not supported. Set to default."));
      }
      if (!(settings->refintondelete & ReferentialActionBit(m_deleteRule))) {
        m_deleteRule = TKORReferentialAction::None;
        error(Tr("Delete rule action not supported. Set to default."));
      }
    } else {
      const QString removed =
          Tr("Referential integrity is not supported by the target DBMS. Update/delete rule will be removed.");
      if (m_updateRule != TKORReferentialAction::None) {
        m_updateRule = TKORReferentialAction::None;
        warn(removed);
      }
      if (m_deleteRule != TKORReferentialAction::None) {
        m_deleteRule = TKORReferentialAction::None;
        warn(removed);
      }
    }
    if (!settings->enablefkconstraintnames) m_fkConstraint->SetNameTemplate(QString());
    if (settings->fkonlytopk) {
      QList<TKORAttribute*> primaryKey;
      parent->GetPrimaryKeyAttributes(primaryKey);
      bool matches = primaryKey.size() == m_pairs.Count();
      // The pairs must follow the primary key position by position: for key 1, 2 the pairs 2, 1
      // are an error even though the columns are the same. The sizes are compared first, so
      // GetPair is never asked for a pair beyond the last.
      for (int i = 0; matches && i < primaryKey.size(); ++i) matches = GetPair(i)->KeyID() == primaryKey[i]->ID();
      if (!matches) error(Tr("The parent attributes of a relationship do not correspond to the primary key of the parent."));
    }
    if (settings->indexesonkeysrequired) {
      if (!IsParentIndexed())
        error(Tr("Parent not indexed. Indexes on keys are required. Use the update indexes functionality in the data "
                 "dictionary menu to add those indexes automatically."));
      if (!IsChildIndexed())
        error(Tr("Child not indexed. Indexes on keys are required. Use the update indexes functionality in the data "
                 "dictionary menu to add those indexes automatically."));
    }
  }

  if (!m_fkConstraint->Check(flag, onMessage)) valid = false;
  return valid;
}

void TKORRelationship::FindText(const QString& text, bool caseSensitive, bool wholeWords,
                                const TKORMessageEvent& onMessage) {
  TKORRelationshipBase::FindText(text, caseSensitive, wholeWords, onMessage);
  MatchText(m_fkConstraint->GetName(), Tr("Text found in foreign key constraint name of object: "), text,
            caseSensitive, wholeWords, onMessage);
  MatchText(m_parentPhrase, Tr("Text found in parent phrase of object: "), text, caseSensitive, wholeWords,
            onMessage);
  MatchText(m_childPhrase, Tr("Text found in child phrase of object: "), text, caseSensitive, wholeWords,
            onMessage);
}

void TKORRelationship::WriteContentTo(QString& out) const {
  TKORConnection::WriteContentTo(out);
  // This and the other enumerations are written as numbers, so their order is part of the file
  // format. Moving a value would change the meaning of the files already saved.
  XmlAppendElement(out, u"CARDINALITY", static_cast<int>(m_cardinality));
  XmlAppendElement(out, u"RELTYPE", static_cast<int>(m_relationshipType));
  XmlAppendElement(out, u"MANDATORYPARENT", BoolToOneZero(m_mandatoryParent));
  XmlAppendNonEmpty(out, u"PARENTPHRASE", m_parentPhrase);
  XmlAppendNonEmpty(out, u"CHILDPHRASE", m_childPhrase);
  XmlAppendElement(out, u"UPDATERULE", static_cast<int>(m_updateRule));
  XmlAppendElement(out, u"DELETERULE", static_cast<int>(m_deleteRule));
  m_fkConstraint->WriteElementTo(out, QString());
  XmlAppendBlockOpen(out, u"PAIRS");
  for (const TKORNamedObject* pair : m_pairs) pair->WriteElementTo(out, QString());
  XmlAppendBlockClose(out, u"PAIRS");
}

// Reads the fields, the constraint and the pairs, then completes what files of the old format hold
// in another form. The index of elements is built once and serves the single lookups, in place of
// a search through the text for each tag.
bool TKORRelationship::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORConnection::ReadContent(text);
  // A missing element is read as "0", and ParseByte turns a number outside the name table into 0
  // as well, so each enumeration falls back to its first value.
  auto byte = [&fields](QStringView tag, int count) { return ParseByte(fields.OwnView(tag, u"0"_view), count); };
  m_cardinality = static_cast<TKORCardinality>(byte(u"CARDINALITY"_view, int(CardinalityNames.size())));
  m_relationshipType = static_cast<TKORRelationshipKind>(byte(u"RELTYPE"_view, int(RelationshipKindNames.size())));
  m_mandatoryParent = OneZeroToBool(fields.OwnView(u"MANDATORYPARENT"_view));
  m_updateRule = static_cast<TKORReferentialAction>(byte(u"UPDATERULE"_view, int(ReferentialActionNames.size())));
  m_deleteRule = static_cast<TKORReferentialAction>(byte(u"DELETERULE"_view, int(ReferentialActionNames.size())));
  m_parentPhrase = fields.OwnValue(u"PARENTPHRASE"_view);
  m_childPhrase = fields.OwnValue(u"CHILDPHRASE"_view);

  const QString constraint = fields.BorrowOwn(u"CONSTRAINT"_view);
  if (!constraint.isEmpty()) m_fkConstraint->ReadContent(constraint);
  // Set again after reading, so that the constraint stays a table-level foreign key whatever its
  // text contained.
  m_fkConstraint->SetType(ConstraintType::ForeignKey);
  m_fkConstraint->SetLevel(ConstraintLevel::TableConstraint);

  ReadPairs(fields.BorrowOwn(u"PAIRS"_view));

  if (IsReadingOldFileFormat(this)) {
    const TKORSettingsList* settings = GetDictionarySettings();
    auto setting = [settings](const char* key) {
      return settings ? settings->GetValue(QLatin1String(key)) : QString();
    };
    // The old format has a flag that tells whether the user chose the name. If so, the stored name
    // itself becomes the template; otherwise the template comes from the dictionary's settings, or
    // is empty without settings. The constraint's name below is treated the same way.
    SetNameTemplate(OneZeroToBool(XmlReadOwnElement(QStringLiteral("USERDEFRELNAME"), text, QStringLiteral("0")))
                        ? XmlReadOwnValue(QStringLiteral("NAME"), text)
                        : setting("RELNAMETEMPLATE"));
    m_fkConstraint->SetNameTemplate(
        OneZeroToBool(XmlReadOwnElement(QStringLiteral("USERDEFFKCONNAME"), text, QStringLiteral("0")))
            ? XmlReadOwnValue(QStringLiteral("FKCONNAME"), text)
            : setting("FKCONNAMETEMPLATE"));
    // The pairs of an old file are numbered afresh from 1 in the order read, so three pairs get 1,
    // 2 and 3. The last ID must be worked out again afterwards, or new pairs would be numbered
    // from the old value.
    int id = 0;
    for (TKORNamedObject* pair : m_pairs) pair->SetID(++id);
    m_pairs.RecalcLastID();
  }
  return result;
}

// Replaces all pairs the relationship had. The position advances with each element read, so the
// loop also moves on past an element whose content is rejected, and it ends when no further
// element is found.
void TKORRelationship::ReadPairs(const QString& text) {
  m_pairs.FreeAll();
  qsizetype position = 0;
  for (;;) {
    const QString element = XmlBorrowedText(XmlReadElementView(QStringLiteral("PAIR"), position, text));
    if (element.isEmpty()) break;
    auto pair = std::make_unique<TKORPair>(this);
    try {
      pair->ReadContent(element);
    } catch (const EKORError&) {
      // A damaged pair is left out; the relationship reads on.
      continue;
    }
    // Reached only by a pair that was read in full. One that failed is still held by the local
    // pointer and is freed there, so it never enters the list.
    m_pairs.Add(std::move(pair));
  }
  m_pairs.CheckLastID();
}
