/*
 * Implements a table of the model, which owns its columns, indexes, triggers and table constraints
 * in four lists and holds its primary key constraint apart from them. New children get an ID, join
 * their list, are hooked to the table's change events and are then announced to a listener. Keys,
 * indexes and constraints name their columns by ID, kept as text, so deleting a column has to
 * strip its ID from them. The element text serves both for storage and for the undo snapshot, and
 * the last part builds SQL statements from the table.
 */
#include "zEntity.h"

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zObjectCast.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTableServices.h"
#include "zTrigger.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Translate(const char* text) { return QCoreApplication::translate("Entity", text); }

// A name-length limit as MakeUniqueName takes it: a definition without one
// (zero) sets none.
int NameLimit(int maxLength) { return maxLength > 0 ? maxLength : -1; }

// The block that holds children, or, where a text has no such block (or an
// empty one, which holds nothing, and neither does the text around it), the
// text itself.
QStringView ChildrenBlock(const QString& text, const QString& blockTag) {
  // The result is a view into text, which must outlive it. ReadChildren recognizes the fallback by
  // the view having the same start and size as the text.
  QStringView block;
  XmlFindOwnElement(blockTag, text, block);
  return block.isEmpty() ? QStringView(text) : block;
}

// The children of one kind: the elements with the tag inside the block that
// holds them, or directly in the text.
QList<QStringView> ChildElements(const QString& text, const QString& blockTag, const QString& tag) {
  // One tag is asked for, so the result holds one list, the first.
  return XmlDirectChildElements(ChildrenBlock(text, blockTag), {tag}).first();
}

// Whether an element holds nothing but layout.
bool IsBlankElement(QStringView element) {
  // An empty element counts as blank too, since all_of is true for no characters. A tab does not
  // count as layout here.
  return std::all_of(element.cbegin(), element.cend(),
                     [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; });
}

// Every element with the tag anywhere in the text, for the blocks of the
// older layout whose tags nothing else uses.
QStringList AllElements(const QString& text, const QString& tag) {
  QStringList elements;
  // The same position goes into each call, which moves it past the element found; that is what
  // ends the loop.
  qsizetype position = 0;
  QString value;
  while (XmlHasElement(tag, position, text, &value)) elements.append(value);
  return elements;
}

// Without dictionary settings the answer is an empty text, not an error, so the constructor can
// ask in any case.
QString DictionarySetting(const TKORDatabaseObject& object, const QString& name) {
  const TKORSettingsList* settings = object.GetDictionarySettings();
  return settings ? settings->GetValue(name) : QString();
}

// A missing element is read as -1, which ReadContent takes as the sign to work out the last ID
// from the children.
int LastIDFromText(const TXmlOwnElementIndex& fields, QStringView tag) {
  QString unescaped;
  return StrToIntStrict(fields.OwnValueView(tag, unescaped, u"-1"_view));
}

// Generation marks taken before a statement is built and put back afterwards,
// also when building fails, so that asking for a text leaves no trace.
class TMarkKeeper {
public:
  // The mark is copied at this moment, so an object must be kept before the first call that may
  // mark it. Only the pointer is held: the object has to outlive the keeper.
  void Keep(TKORDatabaseObject* object) { m_marks.append({object, object->GeneratedMark()}); }
  ~TMarkKeeper() {
    // Only a mark that changed is written back: the marks kept include those
    // of other objects' constraints, which others may read meanwhile.
    for (const auto& [object, mark] : m_marks)
      if (object->GeneratedMark() != mark) object->SetGeneratedMark(mark);
  }

private:
  QList<QPair<TKORDatabaseObject*, quint8>> m_marks;
};

// Runs from the static initializer below and again from RegisterTableClasses, so registering a
// type a second time has to be harmless.
void RegisterClasses() {
  RegisterObjectClass(KORObjectType::Entity, [](TKOROwner* owner) { return std::make_unique<TKOREntity>(owner); });
  RegisterObjectClass(KORObjectType::Index, [](TKOROwner* owner) { return std::make_unique<TKORIndex>(owner); });
  RegisterObjectClass(KORObjectType::Trigger, [](TKOROwner* owner) { return std::make_unique<TKORTrigger>(owner); });
}

// The comma expression runs the registration and leaves true to be stored. The constructor
// mentions the constant so that it counts as used.
const bool kRegistered = (RegisterClasses(), true);

}  // namespace

void RegisterTableClasses() { RegisterClasses(); }

// ---- Construction ---------------------------------------------------------------------

TKOREntity::TKOREntity(TKOROwner* owner)
    : TKORTable(owner),
      m_attributes(this),
      m_indexes(this),
      m_triggers(this),
      m_tableConstraints(std::make_unique<TKORConstraintsList>(this)) {
  (void)kRegistered;
  SetObjectType(KORObjectType::Entity);
  // The key constraint exists for as long as the table does, also when there is no key: an empty
  // ID list means no key. That is why the code below uses m_pkConstraint without testing it for
  // null.
  m_pkConstraint = std::make_unique<TKORConstraint>(this);
  FixPKConstraintKind();
  m_pkConstraint->SetNameTemplate(DictionarySetting(*this, QStringLiteral("PKCONNAMETEMPLATE")));
  // With this a deleted child is reported to the table through OwnedObjectDeleted, which leads to
  // the clean-up in ChildDeleted.
  m_attributes.NotifyOwnerOfDeletes();
  m_indexes.NotifyOwnerOfDeletes();
  m_triggers.NotifyOwnerOfDeletes();
  // Index and table-constraint names may hold their positions (%counter%).
  m_indexes.SetNamesCountPositions(true);
  m_tableConstraints->SetNamesCountPositions(true);
}

TKOREntity::~TKOREntity() {
  // The list of changed key columns holds plain pointers, so it is emptied before the columns are
  // freed. The columns go last, after the objects whose ID lists name them.
  ClearChangedPKAttributes();
  m_tableConstraints->FreeAll();
  m_triggers.FreeAll();
  m_indexes.FreeAll();
  m_attributes.FreeAll();
}

std::unique_ptr<TKORNamedObject> TKOREntity::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKOREntity>(owner);
}

// Makes the block of rarely used fields when it is first written to. Code that only reads must not
// call this, or each table asked would get a block; it goes through accessors that cope with a
// missing one.
TKOREntity::TTableExtras& TKOREntity::TableExtras() {
  if (!m_tableExtras) m_tableExtras = std::make_unique<TTableExtras>();
  return *m_tableExtras;
}

void TKOREntity::SetOnChildAdded(TKORNotifyEvent event) {
  // Clearing a callback on a table without extras has nothing to clear and must not create them.
  if (!event && !m_tableExtras) return;
  TableExtras().onChildAdded = std::move(event);
}

void TKOREntity::SetOnChildDeleted(TKORNotifyEvent event) {
  if (!event && !m_tableExtras) return;
  TableExtras().onChildDeleted = std::move(event);
}

void TKOREntity::SetAbbreviation(const QString& value) {
  // An equal value stops here, so the lists are not indexed again and nobody is told of a name
  // change.
  if (value == Abbreviation()) return;
  SetRareText(m_tableExtras, &TTableExtras::abbreviation, value);
  // Name templates use the abbreviation: names built from it change with it.
  NameChanged();
}

void TKOREntity::NameChanged() {
  // The names of the indexes and constraints are built from the table's name
  // and abbreviation; their lists are keyed by what they were.
  m_indexes.ReindexNames();
  m_tableConstraints->ReindexNames();
  // Comes after the two lists, so that whoever hears of the change finds them keyed by the new
  // names.
  TKORTable::NameChanged();
}

// The key's ID, type and level are fixed, whatever a text says. The constructor, ReadContent and
// RestoreChildren call this once the key has been made or read.
void TKOREntity::FixPKConstraintKind() {
  m_pkConstraint->SetID(1);
  m_pkConstraint->SetType(ConstraintType::PrimaryKey);
  m_pkConstraint->SetLevel(ConstraintLevel::TableConstraint);
}

// ---- Children -------------------------------------------------------------------------

TKORAttribute* TKOREntity::GetAttribute(int index) const {
  // The cast is unchecked and relies on each list holding one class of child: whoever adds to a
  // list must keep to that, as NewChild does.
  return static_cast<TKORAttribute*>(m_attributes.GetItem(index));
}

TKORIndex* TKOREntity::GetIndex(int index) const { return static_cast<TKORIndex*>(m_indexes.GetItem(index)); }

TKORTrigger* TKOREntity::GetTrigger(int index) const { return static_cast<TKORTrigger*>(m_triggers.GetItem(index)); }

TKORConstraint* TKOREntity::GetTableConstraint(int index) const {
  return static_cast<TKORConstraint*>(m_tableConstraints->GetItem(index));
}

// IDs are counted per list: column 3 and index 3 of one table can both exist, so an ID means
// something only together with the kind of child.
TKORAttribute* TKOREntity::FindAttribute(int id) const {
  return static_cast<TKORAttribute*>(m_attributes.FindByID(id));
}

// Chooses by class alone and does not test whether the child is in the list. The primary key
// constraint, which is in none, would also give the list of table constraints.
TKORNamedObjectsList* TKOREntity::GetChildList(const TKORNamedObject* child) {
  if (ModelCast<TKORAttribute>(child)) return &m_attributes;
  if (ModelCast<TKORTrigger>(child)) return &m_triggers;
  if (ModelCast<TKORIndex>(child)) return &m_indexes;
  if (ModelCast<TKORConstraint>(child)) return m_tableConstraints.get();
  return nullptr;
}

// A child owned by the table reports through the OwnedObject methods below. One with another owner
// gets callbacks leading to the same handlers; they capture the table, so it must still exist when
// they fire.
void TKOREntity::HookChild(TKORNamedObject* child) {
  if (child->Owner() == this) {
    child->NotifyOwner();
    return;
  }
  child->SetOnChange([this](TKORNamedObject*) { ChildChanged(); });
  child->SetOnNameChange([this](TKORNamedObject* renamed) { ChildNameChanged(renamed); });
}

void TKOREntity::OwnedObjectChanged(TKORNamedObject*) { ChildChanged(); }

void TKOREntity::OwnedObjectNameChanged(TKORNamedObject* object) { ChildNameChanged(object); }

void TKOREntity::OwnedObjectDeleted(TKORNamedObject* object) { ChildDeleted(object); }

TKORDatabaseObject* TKOREntity::AddChildOfType(TKORObjectType objectType) { return NewChild(objectType, true); }

// Makes a child of the given type with the next ID of its list. With named false the child is
// about to be read from a text that brings its own name, so the search for a unique one is spared.
// The child is in its list, numbered and hooked before ChildAdded tells the listener.
TKORDatabaseObject* TKOREntity::NewChild(TKORObjectType objectType, bool named) {
  // May be null. The length limit is then 0, which NameLimit turns into -1, and an index keeps the
  // options it was constructed with.
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  TKORDatabaseObject* child = nullptr;
  switch (objectType) {
    case KORObjectType::Attribute: {
      // A column about to be read takes its whole type from its element, or
      // from its domain (TKORAttribute::ApplyDomain): the type list's default
      // would only be overwritten.
      auto attribute = std::make_unique<TKORAttribute>(this, named ? DataTypeStart::ListDefault : DataTypeStart::Unset);
      attribute->SetID(m_attributes.NextID());
      if (named)
        attribute->SetName(m_attributes.MakeUniqueName(QStringLiteral("Attribute_"),
                                                       NameLimit(settings ? settings->maxcolumnnamelength : 0), true,
                                                       attribute.get()));
      child = m_attributes.Add(std::move(attribute));
      break;
    }
    case KORObjectType::Index: {
      auto index = std::make_unique<TKORIndex>(this);
      index->SetID(m_indexes.NextID());
      // The named flag plays no part for an index: it gets the dictionary's name template instead
      // of a name.
      index->SetNameTemplate(DictionarySetting(*this, QStringLiteral("INDEXNAMETEMPLATE")));
      TKORIndex* added = m_indexes.Add(std::move(index));
      // The first code of each list serves as the default. The tests are needed because first()
      // must not be called on an empty list; the option then stays as it was.
      if (settings) {
        if (!settings->IdxOrderCodeList.isEmpty()) added->SetSortOption(settings->IdxOrderCodeList.first());
        if (!settings->IdxTypeCodeList.isEmpty()) added->SetIndexType(settings->IdxTypeCodeList.first());
        if (!settings->IdxCaseCodeList.isEmpty()) added->SetCaseOption(settings->IdxCaseCodeList.first());
        if (!settings->IdxCompressionCodeList.isEmpty())
          added->SetCompression(settings->IdxCompressionCodeList.first());
      }
      child = added;
      break;
    }
    case KORObjectType::Trigger: {
      auto trigger = std::make_unique<TKORTrigger>(this);
      trigger->SetID(m_triggers.NextID());
      if (named)
        trigger->SetName(m_triggers.MakeUniqueName(QStringLiteral("Trg_") + GetName(),
                                                   NameLimit(settings ? settings->maxtriggernamelength : 0), true,
                                                   trigger.get()));
      TKORTrigger* added = m_triggers.Add(std::move(trigger));
      added->SetCode(QStringLiteral("CREATE TRIGGER %triggername%\r\n"));
      child = added;
      break;
    }
    // Both codes lead to the same kind of child in the same list.
    case KORObjectType::Constraint:
    case KORObjectType::TableConstraint: {
      auto constraint = std::make_unique<TKORConstraint>(this);
      constraint->SetID(m_tableConstraints->NextID());
      if (named)
        constraint->SetName(m_tableConstraints->MakeUniqueName(
            QStringLiteral("TabCon_"), NameLimit(settings ? settings->maxconstraintnamelength : 0), true,
            constraint.get()));
      child = m_tableConstraints->Add(std::move(constraint));
      break;
    }
    default:
      // Thrown before anything is added or announced, so the table is left as it was.
      throw EKORError(Translate("A table has no children of the type \"%1\".").arg(ObjectTypeName(objectType)));
  }
  // Hooked before it is announced: a listener may change the child at once, and the table has to
  // hear of it.
  HookChild(child);
  Changed();
  ChildAdded(child);
  return child;
}

// Takes the name as it is, without making it unique or cutting it to the target's limit; the
// caller has to supply a suitable one.
TKORAttribute* TKOREntity::AddNamedAttribute(const QString& name, DataTypeStart typeStart) {
  auto attribute = std::make_unique<TKORAttribute>(this, typeStart);
  attribute->SetID(m_attributes.NextID());
  // Named before it joins the list: no index or callback sees the change.
  attribute->SetName(name);
  TKORAttribute* added = m_attributes.Add(std::move(attribute));
  HookChild(added);
  Changed();
  ChildAdded(added);
  return added;
}

// Each specialization ties a class to its type code. The unchecked cast holds only as long as
// NewChild makes exactly that class for the code.
template <>
TKORAttribute* TKOREntity::AddChild<TKORAttribute>() {
  return static_cast<TKORAttribute*>(AddChildOfType(KORObjectType::Attribute));
}

template <>
TKORIndex* TKOREntity::AddChild<TKORIndex>() {
  return static_cast<TKORIndex*>(AddChildOfType(KORObjectType::Index));
}

template <>
TKORTrigger* TKOREntity::AddChild<TKORTrigger>() {
  return static_cast<TKORTrigger*>(AddChildOfType(KORObjectType::Trigger));
}

template <>
TKORConstraint* TKOREntity::AddChild<TKORConstraint>() {
  return static_cast<TKORConstraint*>(AddChildOfType(KORObjectType::TableConstraint));
}

TKORCodeObject* TKOREntity::AddTrigger() { return AddChild<TKORTrigger>(); }

// AddChild announces the constraint before its type and level are set here, so a listener for
// added children cannot rely on them yet.
TKORConstraint* TKOREntity::NewTableConstraint(ConstraintType type, ConstraintLevel level) {
  TKORConstraint* constraint = AddChild<TKORConstraint>();
  constraint->SetType(type);
  constraint->SetLevel(level);
  return constraint;
}

TKORConstraint* TKOREntity::AddTableConstraint(ConstraintType type, ConstraintLevel level,
                                               const QString& nameTemplate) {
  // A blank template cannot serve as a name, so this branch takes the default one that NewChild
  // makes unique from "TabCon_".
  if (nameTemplate.trimmed().isEmpty()) {
    TKORConstraint* constraint = NewTableConstraint(type, level);
    constraint->SetNameTemplate(nameTemplate);
    return constraint;
  }
  // Named before it joins the list, as AddNamedAttribute does: a default name
  // made unique would only be dropped, and cost a search of the list.
  auto constraint = std::make_unique<TKORConstraint>(this);
  constraint->SetID(m_tableConstraints->NextID());
  // The template also becomes the name, as given: no search makes it unique.
  constraint->SetName(nameTemplate);
  constraint->SetNameTemplate(nameTemplate);
  constraint->SetType(type);
  constraint->SetLevel(level);
  TKORConstraint* added = m_tableConstraints->Add(std::move(constraint));
  HookChild(added);
  Changed();
  ChildAdded(added);
  return added;
}

TKORConstraint* TKOREntity::AddTableConstraint(ConstraintType type, ConstraintLevel level) {
  TKORConstraint* constraint = NewTableConstraint(type, level);
  // Only a table-level constraint takes a template from the dictionary. Checks have their own; any
  // other type gets the one for unique constraints.
  if (level == ConstraintLevel::TableConstraint)
    constraint->SetNameTemplate(DictionarySetting(*this, type == ConstraintType::Check
                                                             ? QStringLiteral("TCCONNAMETEMPLATE")
                                                             : QStringLiteral("TUCONNAMETEMPLATE")));
  return constraint;
}

// Copies by way of the element text, which carries the source's ID and name as well. If the source
// has ID 3 and the new column was given 8, reading sets 3 and the later SetID puts 8 back;
// otherwise keys and indexes could not tell the two columns apart.
TKORAttribute* TKOREntity::CopyAttribute(const TKORAttribute& source) {
  const QString content = source.WriteContent();
  TKORAttribute* copy = AddChild<TKORAttribute>();
  const int newID = copy->ID();
  copy->ReadContent(content);
  // The copy itself is passed along so that its own name does not count as taken.
  copy->SetName(m_attributes.GetUniqueName(copy->GetName(), true, copy));
  copy->SetID(newID);
  // The text also brought the source's place in a package. The copy belongs to none: empty name,
  // item -1.
  copy->SetPackageName(QString());
  copy->SetPackageItem(-1);
  Changed();
  return copy;
}

// ---- Child events ---------------------------------------------------------------------

void TKOREntity::ChildChanged() { Changed(); }

void TKOREntity::ChildNameChanged(TKORNamedObject* child) {
  // A unique constraint on one column is named after the column.
  if (ModelCast<TKORAttribute>(child)) m_tableConstraints->ReindexNames();
  NotifyNameChange(child);
}

// Has to run while the child still exists: its ID is read here and the listener is given the
// pointer.
void TKOREntity::ChildDeleted(TKORNamedObject* child) {
  if (auto* attribute = dynamic_cast<TKORAttribute*>(child)) {
    if (m_tableExtras) m_tableExtras->changedPKAttributes.removeAll(attribute);
    // The ID lists hold texts, so the number is converted once and compared as text.
    const QString idText = QString::number(attribute->ID());
    // An index that loses its last column stays in the table, unlike a table constraint below.
    for (TKORNamedObject* index : m_indexes) static_cast<TKORIndex*>(index)->AttributeIDs().removeAll(idText);
    m_pkConstraint->GetAttributeIDs().removeAll(idText);
    // Goes backwards because DeleteObject shortens the list; going forwards would skip the
    // constraint that moves into the freed place.
    for (int i = m_tableConstraints->Count() - 1; i >= 0; --i) {
      auto* constraint = static_cast<TKORConstraint*>(m_tableConstraints->GetItem(i));
      TKORAttributeIDs& ids = constraint->GetAttributeIDs();
      // Constraints that never named the column are passed over. Without this, one that had no
      // columns to begin with would be deleted by the empty test below.
      if (!ids.contains(idText)) continue;
      ids.removeAll(idText);
      // A column-level constraint goes with its column, a table-level one only with its last
      // column. A unique constraint on 3 and 5 lives on with 5 when column 3 is deleted; one on 3
      // alone is deleted.
      if (constraint->Level() == ConstraintLevel::ColumnConstraint || ids.isEmpty())
        m_tableConstraints->DeleteObject(constraint);
    }
  }
  // Told after the clean-up, so the listener sees a table whose keys, indexes and constraints no
  // longer name the column.
  if (const TKORNotifyEvent& onChildDeleted = OnChildDeleted()) onChildDeleted(child);
  Changed();
}

void TKOREntity::ChildAdded(TKORNamedObject* child) {
  if (const TKORNotifyEvent& onChildAdded = OnChildAdded()) onChildAdded(child);
}

// ---- Primary key ----------------------------------------------------------------------

bool TKOREntity::IsInPrimaryKey(int attributeID) const {
  return m_pkConstraint->GetAttributeIDs().ContainsID(attributeID);
}

// Notes a column once, and only while tracking is on. A column removed from the key and put back
// stays listed: the list says that its membership was touched, not what it is now.
void TKOREntity::RecordPKChange(TKORAttribute& attribute) {
  if (m_trackPKChanges && !ChangedPKAttributes().contains(&attribute))
    TableExtras().changedPKAttributes.append(&attribute);
}

// Adding a column puts the whole key into column order, so an order of its own that was read from
// a file is lost. A column already in the key returns early and leaves that order alone.
void TKOREntity::AddToPrimaryKey(TKORAttribute& attribute) {
  TKORAttributeIDs& key = m_pkConstraint->GetAttributeIDs();
  if (key.ContainsAttribute(attribute)) return;
  key.AddAttribute(attribute);
  SortPrimaryKey();
  RecordPKChange(attribute);
}

// No sorting is needed here, since the columns that remain keep their order.
void TKOREntity::RemoveFromPrimaryKey(TKORAttribute& attribute) {
  TKORAttributeIDs& key = m_pkConstraint->GetAttributeIDs();
  if (!key.ContainsAttribute(attribute)) return;
  key.RemoveAttribute(attribute);
  RecordPKChange(attribute);
}

// Rebuilds the key in the order of the columns. With columns 4, 2, 7 a key of 7, 4 becomes 4, 7.
// Repeated IDs merge into one, and texts that are no number or name no column drop out.
void TKOREntity::SortPrimaryKey() {
  TKORAttributeIDs& key = m_pkConstraint->GetAttributeIDs();
  // Collected first, because the key is emptied and refilled in place.
  QSet<int> keyIDs;
  for (const QString& idText : std::as_const(key)) {
    bool isNumber = false;
    const int id = idText.toInt(&isNumber);
    if (isNumber) keyIDs.insert(id);
  }
  key.clear();
  for (TKORNamedObject* attribute : m_attributes)
    if (keyIDs.contains(attribute->ID())) key.append(QString::number(attribute->ID()));
}

// Cleans the key without changing its order, unlike SortPrimaryKey. With columns 4 and 7, a key of
// 7, 9, 7, 4 becomes 7, 4: 9 names no column and the second 7 is a repeat.
void TKOREntity::DropUnknownKeyColumns() {
  TKORAttributeIDs& key = m_pkConstraint->GetAttributeIDs();
  QStringList known;
  known.reserve(key.size());
  for (const QString& idText : std::as_const(key)) {
    bool isNumber = false;
    const int id = idText.toInt(&isNumber);
    if (isNumber && m_attributes.FindByID(id) && !known.contains(idText)) known.append(idText);
  }
  // IDs are only ever left out, so equal sizes mean that nothing was dropped and the key need not
  // be touched.
  if (known.size() == key.size()) return;
  key.clear();
  for (const QString& idText : std::as_const(known)) key.append(idText);
}

void TKOREntity::GetPrimaryKeyAttributes(QList<TKORAttribute*>& attributes) const {
  m_pkConstraint->GetAttributeIDs().GetAttributes(attributes);
}

// True when the key columns are the first columns of the table in the same order. With columns 4,
// 2, 7 a key of 4, 2 passes, while 2, 4 and 4, 7 do not. An empty key passes.
bool TKOREntity::IsPrimaryKeyOnTop() const {
  const TKORAttributeIDs& key = m_pkConstraint->GetAttributeIDs();
  // Also keeps the loop below from asking for a column past the end of the list.
  if (key.size() > m_attributes.Count()) return false;
  for (int i = 0; i < key.size(); ++i)
    if (QString::number(m_attributes.GetItem(i)->ID()) != key.at(i)) return false;
  return true;
}

void TKOREntity::SetTrackPKChanges(bool value) {
  // Turning tracking on while it is already on returns here and so does not lose the changes
  // recorded so far.
  if (value == m_trackPKChanges) return;
  m_trackPKChanges = value;
  // Turning on starts from an empty list. Turning off keeps the list, so the recorded columns can
  // still be read afterwards.
  if (value) ClearChangedPKAttributes();
}

void TKOREntity::AppendChangedPKAttribute(TKORAttribute& attribute) {
  // Only a column this table owns can be guaranteed to leave the list before it is freed.
  if (!m_attributes.Contains(&attribute))
    throw EKORError(Translate("Attribute \"%1\" is not a column of table \"%2\".").arg(attribute.GetName(), GetName()));
  // Unlike RecordPKChange, this appends whether or not tracking is on, and without looking for an
  // earlier entry.
  TableExtras().changedPKAttributes.append(&attribute);
}

void TKOREntity::FreeAllAttributes() {
  ClearChangedPKAttributes();
  m_attributes.FreeAll();
}

// ---- Sorting --------------------------------------------------------------------------

void TKOREntity::SortAttributes(const QString& sortCode) {
  // The letters P, R and U stand for key, required and unique columns, most important first. The
  // places weigh 4, 2 and 1, so an earlier letter beats all later ones together. With "RPU" a
  // required key column weighs 4 + 2 = 6, a required unique one 4 + 1 = 5, and a nullable unique
  // one 1. A letter not given weighs 0.
  int keyWeight = 0;
  int requiredWeight = 0;
  int uniqueWeight = 0;
  static const int kWeights[] = {4, 2, 1};
  // Letters after the third are ignored, which also keeps i inside kWeights.
  for (int i = 0; i < std::min<qsizetype>(sortCode.size(), 3); ++i) {
    const QChar letter = sortCode.at(i).toUpper();
    if (letter == u'P') keyWeight = kWeights[i];
    if (letter == u'R') requiredWeight = kWeights[i];
    if (letter == u'U') uniqueWeight = kWeights[i];
  }

  // A column counts as unique when a unique table constraint covers it alone.
  QSet<QString> uniqueIDs;
  for (TKORNamedObject* object : std::as_const(*m_tableConstraints)) {
    auto* constraint = static_cast<TKORConstraint*>(object);
    const TKORAttributeIDs& ids = constraint->GetAttributeIDs();
    if (constraint->Type() == ConstraintType::Unique && ids.size() == 1) uniqueIDs.insert(ids.first());
  }

  struct Weighted {
    int weight;
    TKORNamedObject* attribute;
  };
  QList<Weighted> order;
  order.reserve(m_attributes.Count());
  for (TKORNamedObject* object : m_attributes) {
    const auto* attribute = static_cast<TKORAttribute*>(object);
    int weight = 0;
    if (IsInPrimaryKey(attribute->ID())) weight += keyWeight;
    if (attribute->IsNotNull()) weight += requiredWeight;
    if (uniqueIDs.contains(QString::number(attribute->ID()))) weight += uniqueWeight;
    order.append({weight, object});
  }
  // Stable: columns of equal weight keep the order the user gave them.
  std::stable_sort(order.begin(), order.end(),
                   [](const Weighted& a, const Weighted& b) { return a.weight > b.weight; });
  // Places 0 to i - 1 are final when place i is filled, so each column is moved forward from
  // behind them and disturbs none already placed.
  for (int i = 0; i < order.size(); ++i) {
    const int from = m_attributes.IndexOf(order[i].attribute);
    if (from != i) m_attributes.Move(from, i);
  }
  Changed();
}

// ---- Constraints and indexes ----------------------------------------------------------

QList<TKORConstraint*> TKOREntity::GetConstraints() {
  QList<TKORConstraint*> constraints;
  ForEachConstraint([&constraints](TKORConstraint* constraint) { constraints.append(constraint); });
  return constraints;
}

// Visits the columns' own constraints first, then foreign keys, the primary key and the table
// constraints; GetCreateScript adds its separate statements in this order. The lists are walked
// directly, so a visitor must not add or delete columns or constraints.
void TKOREntity::ForEachConstraint(const std::function<void(TKORConstraint*)>& visit) {
  for (TKORNamedObject* object : m_attributes) {
    auto* attribute = static_cast<TKORAttribute*>(object);
    // A column constraint not made yet is not in force.
    for (TKORConstraint* constraint : {attribute->NotNullConstraintIfAny(), attribute->CheckConstraintIfAny(),
                                       attribute->DefaultConstraintIfAny()}) {
      if (!constraint || !constraint->IsInForce()) continue;
      // Set on each visit, so the constraint follows the column's present ID and a visitor can ask
      // any constraint for its columns in the same way.
      constraint->GetAttributeIDs().SetID(attribute->ID());
      visit(constraint);
    }
  }
  // Foreign keys come from the table services; without them they are left out and the rest is
  // still visited.
  if (TKORTableServices* services = GetTableServices(this))
    for (TKORConstraint* constraint : services->GetForeignKeyConstraints(*this)) visit(constraint);
  if (m_pkConstraint->IsInForce()) visit(m_pkConstraint.get());
  for (TKORNamedObject* object : std::as_const(*m_tableConstraints)) {
    auto* constraint = static_cast<TKORConstraint*>(object);
    BindTableCheckColumns(*constraint);
    visit(constraint);
  }
}

// Does the column binding of ForEachConstraint without visiting anything or asking for foreign
// keys. The two must agree on which constraints are bound and how.
void TKOREntity::BindConstraintColumns() {
  for (TKORNamedObject* object : m_attributes) {
    auto* attribute = static_cast<TKORAttribute*>(object);
    for (TKORConstraint* constraint : {attribute->NotNullConstraintIfAny(), attribute->CheckConstraintIfAny(),
                                       attribute->DefaultConstraintIfAny()})
      if (constraint && constraint->IsInForce()) constraint->GetAttributeIDs().SetID(attribute->ID());
  }
  for (TKORNamedObject* object : std::as_const(*m_tableConstraints))
    BindTableCheckColumns(*static_cast<TKORConstraint*>(object));
}

// The columns of a table check are derived from its expression, so IDs put into its list by other
// means are replaced here. Other constraints keep their lists.
void TKOREntity::BindTableCheckColumns(TKORConstraint& constraint) {
  if (constraint.Type() != ConstraintType::Check || constraint.Level() != ConstraintLevel::TableConstraint) return;
  QStringList columns;
  constraint.GetCheckAttributes(constraint.Value(), columns);
  constraint.GetAttributeIDs().SetIDs(columns);
}

// Finds the indexes on exactly these columns in this order: for columns 3, 5 an index on 5, 3 or
// on 3, 5, 8 does not match. The cast selects the plain comparison of text lists. Matches are
// appended to what the result already holds.
void TKOREntity::FindIndexesByColumns(const QList<TKORAttribute*>& attributes, QList<TKORIndex*>& result) const {
  QStringList ids;
  ids.reserve(attributes.size());
  for (const TKORAttribute* attribute : attributes) ids.append(QString::number(attribute->ID()));
  for (TKORNamedObject* object : m_indexes) {
    auto* index = static_cast<TKORIndex*>(object);
    if (static_cast<const QStringList&>(index->AttributeIDs()) == ids) result.append(index);
  }
}

bool TKOREntity::HasIndexOnColumns(const QList<TKORAttribute*>& attributes) const {
  QList<TKORIndex*> found;
  FindIndexesByColumns(attributes, found);
  return !found.isEmpty();
}

// Both values have to match. The first such index is returned, or nullptr when there is none.
TKORIndex* TKOREntity::FindKeyIndex(quint8 autoIndexKind, int relationshipID) const {
  for (TKORNamedObject* object : m_indexes) {
    auto* index = static_cast<TKORIndex*>(object);
    if (index->AutoIndexKind() == autoIndexKind && index->RelationshipID() == relationshipID) return index;
  }
  return nullptr;
}

// Appends in column order to what the list already holds. The name is compared exactly, including
// case.
void TKOREntity::GetAttributesOfPackage(const QString& packageName, QList<TKORAttribute*>& attributes) const {
  for (TKORNamedObject* object : m_attributes) {
    auto* attribute = static_cast<TKORAttribute*>(object);
    if (attribute->PackageName() == packageName) attributes.append(attribute);
  }
}

QString TKOREntity::GetPackageAttributeNames(const QString& packageName) const {
  QList<TKORAttribute*> attributes;
  GetAttributesOfPackage(packageName, attributes);
  QStringList names;
  names.reserve(attributes.size());
  for (const TKORAttribute* attribute : std::as_const(attributes)) names.append(attribute->GetName());
  return names.join(QStringLiteral(", "));
}

// ---- Check and search -----------------------------------------------------------------

bool TKOREntity::Check(bool flag, const TKORMessageEvent& onMessage) {
  // More than a test: table options, scripts and triggers that the target does not support are
  // emptied or removed from the model along the way. The result is true whatever was found; the
  // findings go out through onMessage. Without settings the target-dependent parts are skipped and
  // triggers are kept.
  TKORDatabaseSettings* settings = GetDatabaseSettings();
  const auto error = [&](const QString& text) { AddMessage(MessageKind::Error, text, onMessage); };
  const auto warning = [&](const QString& text) { AddMessage(MessageKind::Warning, text, onMessage); };
  const TKORConstraintNameScope constraintNames(this);

  CheckName(GetName(), QStringLiteral("Entity name"),
            dynamic_cast<const TKORNamedObjectsList*>(GetRootDictionary(this)),
            settings ? settings->maxtablenamelength : -1, onMessage);
  if (settings) {
    if (settings->pkontop && !IsPrimaryKeyOnTop()) error(Translate("Entity's primary key attributes not on top."));
    if (!settings->enabletableoptions && !TableOptions().isEmpty()) {
      SetTableOptions({});
      warning(Translate("Table options are not supported by the target DBMS. Table options made empty."));
    }
    if (!settings->enablebeginendtablescripts && !BeginTableScript().isEmpty()) {
      SetBeginTableScript({});
      warning(Translate("Pre table scripts are not supported by the target DBMS. Pre table scripts made empty."));
    }
    if (!settings->enablebeginendtablescripts && !EndTableScript().isEmpty()) {
      SetEndTableScript({});
      warning(Translate("Post table scripts are not supported by the target DBMS. Post table scripts made empty."));
    }
  }

  const TKORAttributeIDs& key = m_pkConstraint->GetAttributeIDs();
  if (key.isEmpty()) {
    warning(Translate("Entity has no primary key."));
  } else {
    // What the target cannot write of the key stays in the model for a
    // target that can.
    if (settings && !KeyColumns().PrefixLengthsText(key).isEmpty() &&
        !settings->TemplateHas(&TKORDatabaseSettings::SQLKeyColumn, u"%keycolumnprefix%"))
      warning(Translate("Primary key columns by prefix are not supported by the target DBMS: the whole columns are "
                        "keyed."));
    if (settings && !KeyType().isEmpty() &&
        !settings->TemplateHas(&TKORDatabaseSettings::SQLCreatePKConstraint, u"%keytype%"))
      warning(Translate("The primary key's index type \"%1\" is not supported by the target DBMS.").arg(KeyType()));
    if (settings && !KeyOptions().isEmpty() &&
        !settings->TemplateHas(&TKORDatabaseSettings::SQLCreatePKConstraint, u"%keyoptions%"))
      warning(Translate("The primary key's index options are not supported by the target DBMS: %1").arg(KeyOptions()));
    const QString keyName = m_pkConstraint->GetName();
    if (!TKORConstraintNameScope::IsNameUnique(this, keyName, m_pkConstraint.get()))
      error(Translate("%1 constraint name \"%2\" is not unique.").arg(ConstraintTypeName(3), keyName));
    m_pkConstraint->Check(flag, onMessage);
  }
  if (m_attributes.IsEmpty()) warning(Translate("Entity has no attributes."));

  // Matters only when the key has a single column. With key 3 a unique constraint on 3 is an
  // error; with key 3, 5 it is not, as 3 alone may then repeat.
  if (settings && settings->pkimplicitunique && key.size() == 1) {
    for (TKORNamedObject* object : std::as_const(*m_tableConstraints)) {
      auto* constraint = static_cast<TKORConstraint*>(object);
      const TKORAttributeIDs& ids = constraint->GetAttributeIDs();
      if (constraint->Type() == ConstraintType::Unique && ids.size() == 1 && ids.first() == key.first())
        error(Translate("Unique constraint \"%1\" not allowed because the constraint's attribute is the only attribute "
                        "in the primary key. Primary key is already unique.")
                  .arg(constraint->GetName()));
    }
  }

  // Counted during the pass over the columns and reported once, however many there are.
  int identities = 0;
  for (TKORNamedObject* object : m_attributes) {
    auto* attribute = static_cast<TKORAttribute*>(object);
    attribute->Check(flag, onMessage);
    if (attribute->GetDataType().AutoNumber()) ++identities;
  }
  if (identities > 1) error(Translate("Entity has more than one identity attribute."));

  for (TKORNamedObject* index : m_indexes) index->Check(flag, onMessage);
  for (TKORNamedObject* constraint : std::as_const(*m_tableConstraints)) constraint->Check(flag, onMessage);

  // Backwards, since triggers may be deleted on the way.
  for (int i = m_triggers.Count() - 1; i >= 0; --i) {
    TKORNamedObject* trigger = m_triggers.GetItem(i);
    if (!settings || settings->enabletriggers) {
      trigger->Check(flag, onMessage);
    } else {
      error(Translate("Target DBMS does not support triggers. Trigger will be removed."));
      m_triggers.DeleteObject(trigger);
    }
  }
  return true;
}

void TKOREntity::FindText(const QString& text, bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage) {
  TKORTable::FindText(text, caseSensitive, wholeWords, onMessage);
  MatchText(TableOptions(), QStringLiteral("Text found in table options of object: "), text, caseSensitive, wholeWords,
            onMessage);
  MatchText(BeginTableScript(), QStringLiteral("Text found in begin table script of object: "), text, caseSensitive,
            wholeWords, onMessage);
  MatchText(EndTableScript(), QStringLiteral("Text found in end table script of object: "), text, caseSensitive,
            wholeWords, onMessage);
  MatchText(Abbreviation(), QStringLiteral("Text found in abbreviation of object: "), text, caseSensitive, wholeWords,
            onMessage);
  // The lists are of different classes, and the casts give the braces one pointer type. Each child
  // searches its own texts.
  for (const TKORNamedObjectsList* list :
       {static_cast<const TKORNamedObjectsList*>(&m_attributes), static_cast<const TKORNamedObjectsList*>(&m_triggers),
        static_cast<const TKORNamedObjectsList*>(&m_indexes),
        static_cast<const TKORNamedObjectsList*>(m_tableConstraints.get())})
    for (TKORNamedObject* child : *list) child->FindText(text, caseSensitive, wholeWords, onMessage);
}

// ---- Copying --------------------------------------------------------------------------

void TKOREntity::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORTable::AssignObject(source, copySymbols);
  const auto* other = SourceOfClass<TKOREntity>(source, *this);
  if (!other || other == this) return;
  SetAbbreviation(other->Abbreviation());
  SetBeginTableScript(other->BeginTableScript());
  SetEndTableScript(other->EndTableScript());
  SetTableOptions(other->TableOptions());
  // Skipped when neither side has prefixes, so a plain table is not given extras for nothing. The
  // target's own are tested as well because an empty source has to clear them.
  if (!other->KeyColumns().IsEmpty() || !KeyColumns().IsEmpty()) KeyColumns() = other->KeyColumns();
  SetKeyType(other->KeyType());
  SetKeyOptions(other->KeyOptions());
  m_pkConstraint->AssignObject(*other->m_pkConstraint, false);
  // A last ID can be higher than any ID in the list, when the newest child has been deleted.
  // Taking it over lets the copy go on numbering where the source would.
  m_attributes.SetLastID(other->m_attributes.LastID());
  m_indexes.SetLastID(other->m_indexes.LastID());
  m_triggers.SetLastID(other->m_triggers.LastID());
  m_tableConstraints->SetLastID(other->m_tableConstraints->LastID());
  // Copies are appended, and nothing here empties the target's lists, so the target is expected to
  // have no children yet. Each copy is filled before it joins its list, and ChildAdded is not
  // called for it.
  const auto copyList = [this, copySymbols](const TKORNamedObjectsList& from, TKORNamedObjectsList& to) {
    for (TKORNamedObject* child : from) {
      std::unique_ptr<TKORNamedObject> copy = CreateObjectOfClass(*child, this);
      copy->AssignObject(*child, copySymbols);
      to.Add(std::move(copy));
    }
  };
  copyList(other->m_attributes, m_attributes);
  copyList(other->m_indexes, m_indexes);
  copyList(other->m_triggers, m_triggers);
  copyList(*other->m_tableConstraints, *m_tableConstraints);
}

// ---- Element text ---------------------------------------------------------------------

QString TKOREntity::ChildrenText() const {
  // The key is kept whole, also without columns, so that a cancelled edit
  // gives back its name template too.
  return m_pkConstraint->WriteElement(QStringLiteral("PKCON")) %
         m_attributes.WriteCollection([](const TKORNamedObject&) { return true; }, QStringLiteral("ATTRIBUTES")) %
         m_indexes.WriteCollection([](const TKORNamedObject&) { return true; }, QStringLiteral("INDEXES")) %
         m_triggers.WriteCollection([](const TKORNamedObject&) { return true; }, QStringLiteral("TRIGGERS")) %
         m_tableConstraints->WriteCollection([](const TKORNamedObject&) { return true; },
                                             QStringLiteral("CONSTRAINTS"));
}

// Empty texts and lists leave no element, to keep the text small; the last IDs and the ATTRIBUTES
// block are written in any case.
void TKOREntity::WriteContentTo(QString& out) const {
  const auto all = [](const TKORNamedObject&) { return true; };
  TKORTable::WriteContentTo(out);
  XmlAppendNonEmpty(out, u"ABBR", Abbreviation());
  XmlAppendNonEmpty(out, u"BEGINTABLESCR", BeginTableScript());
  XmlAppendNonEmpty(out, u"ENDTABLESCR", EndTableScript());
  XmlAppendNonEmpty(out, u"TABOPT", TableOptions());
  // The children alone would not give the last IDs: if column 7 was the newest and is deleted, the
  // next one must still become 8, not 7 again.
  XmlAppendElement(out, u"ATTRLASTID", m_attributes.LastID());
  XmlAppendElement(out, u"IDXLASTID", m_indexes.LastID());
  XmlAppendElement(out, u"TRGLASTID", m_triggers.LastID());
  XmlAppendElement(out, u"CONLASTID", m_tableConstraints->LastID());
  // Prefixes, type and options describe the key's index, so they are written only with a key that
  // has columns. ChildrenText differs and writes the key constraint in any case.
  if (!m_pkConstraint->GetAttributeIDs().isEmpty()) {
    m_pkConstraint->WriteElementTo(out, QStringLiteral("PKCON"));
    XmlAppendNonEmpty(out, u"PKPREFIX", KeyColumns().PrefixLengthsText(m_pkConstraint->AttributeIDItems()));
    XmlAppendNonEmpty(out, u"PKTYPE", KeyType());
    XmlAppendNonEmpty(out, u"PKOPT", KeyOptions());
  }
  m_attributes.WriteCollectionTo(out, all, QStringLiteral("ATTRIBUTES"));
  if (!m_indexes.IsEmpty()) m_indexes.WriteCollectionTo(out, all, QStringLiteral("INDEXES"));
  if (!m_triggers.IsEmpty()) m_triggers.WriteCollectionTo(out, all, QStringLiteral("TRIGGERS"));
  if (!m_tableConstraints->IsEmpty()) m_tableConstraints->WriteCollectionTo(out, all, QStringLiteral("CONSTRAINTS"));
}

bool TKOREntity::ReadContent(const QString& text) {
  // Has to stay alive until the end: ReadChildren looks for the index of this same text and then
  // spares itself further walks.
  const TXmlOwnElementIndex fields(text);
  // Only the inherited part decides the result; the steps below do not change it.
  const bool result = TKORTable::ReadContent(text);
  // Starts the numbering afresh, since NewChild takes IDs from these lists while the children are
  // read.
  for (TKORNamedObjectsList* list :
       {static_cast<TKORNamedObjectsList*>(&m_attributes), static_cast<TKORNamedObjectsList*>(&m_indexes),
        static_cast<TKORNamedObjectsList*>(&m_triggers), static_cast<TKORNamedObjectsList*>(m_tableConstraints.get())})
    list->SetLastID(-1);
  FreeAllAttributes();
  m_indexes.FreeAll();
  m_triggers.FreeAll();
  m_tableConstraints->FreeAll();
  // Emptied by hand, because a text without PKCON leaves the constraint unread below and it would
  // keep the IDs of the old columns.
  m_pkConstraint->GetAttributeIDs().clear();

  SetAbbreviation(fields.OwnValue(u"ABBR"_view));
  SetBeginTableScript(fields.OwnValue(u"BEGINTABLESCR"_view));
  SetEndTableScript(fields.OwnValue(u"ENDTABLESCR"_view));
  SetTableOptions(fields.OwnValue(u"TABOPT"_view));
  // A table written without a key has no PKCON: its key keeps the name
  // template it was made with, ready for the first key column.
  const QString keyText = fields.BorrowOwn(u"PKCON"_view);
  if (!keyText.isEmpty()) m_pkConstraint->ReadContent(keyText);
  FixPKConstraintKind();
  // With extras present even an empty text is read, to wipe prefixes left from before. Without
  // them there is nothing to wipe and no need to create them.
  if (const QString prefixes = fields.OwnValue(u"PKPREFIX"_view); !prefixes.isEmpty() || m_tableExtras)
    KeyColumns().ReadTexts(QString(), prefixes);
  SetKeyType(fields.OwnValue(u"PKTYPE"_view));
  SetKeyOptions(fields.OwnValue(u"PKOPT"_view));

  // Follows the reading of the key, whose IDs are compared there with the columns just read.
  ReadChildren(text, false);

  // Set only now, because making the children has moved these counters.
  m_attributes.SetLastID(LastIDFromText(fields, u"ATTRLASTID"_view));
  m_indexes.SetLastID(LastIDFromText(fields, u"IDXLASTID"_view));
  m_triggers.SetLastID(LastIDFromText(fields, u"TRGLASTID"_view));
  m_tableConstraints->SetLastID(LastIDFromText(fields, u"CONLASTID"_view));
  for (TKORNamedObjectsList* list :
       {static_cast<TKORNamedObjectsList*>(&m_attributes), static_cast<TKORNamedObjectsList*>(&m_indexes),
        static_cast<TKORNamedObjectsList*>(&m_triggers),
        static_cast<TKORNamedObjectsList*>(m_tableConstraints.get())}) {
    // No last ID was stored, so it is worked out from the children.
    if (list->LastID() == -1) list->RecalcLastID();
    // A stored last ID below an ID read would issue that ID a second time.
    list->CheckLastID();
  }
  // Comes after the counters are settled: it adds unique constraints, which take their IDs from
  // them.
  if (IsReadingOldFileFormat(this)) ReadOldLayoutContent(text);
  return result;
}

// First collects the elements of each kind, then makes and fills a child for each. With keepNewIDs
// a child keeps the number NewChild gave it; otherwise it takes the ID in the text, by which the
// key, indexes and constraints name their columns.
void TKOREntity::ReadChildren(const QString& text, bool keepNewIDs) {
  struct Kind {
    TKORObjectType type;
    const char* block;
  };
  static const Kind kKinds[] = {{KORObjectType::Trigger, "TRIGGERS"},
                                {KORObjectType::Index, "INDEXES"},
                                {KORObjectType::Attribute, "ATTRIBUTES"},
                                {KORObjectType::TableConstraint, "CONSTRAINTS"}};
  // Kinds without a block of their own are looked for in the text itself, all
  // in one walk over it.
  QList<QList<QStringView>> elements(std::size(kKinds));
  // The two lists run in parallel. If only triggers and indexes lack a block, looseKinds holds 0
  // and 1, and the second result of the shared walk goes to elements[1], the indexes.
  QStringList looseTags;
  QList<qsizetype> looseKinds;
  // Read from the table's own text, which its index has walked already, the
  // elements come from that walk.
  const bool walked = TXmlOwnElementIndex::For(text) != nullptr;
  for (qsizetype k = 0; k < qsizetype(std::size(kKinds)); ++k) {
    const QStringView block = ChildrenBlock(text, QLatin1String(kKinds[k].block));
    const QString tag = ObjectTypeCode(kKinds[k].type);
    // Same start and same size: ChildrenBlock found no block and gave back the text itself.
    if (block.data() == text.constData() && block.size() == text.size()) {
      // A table without indexes or triggers has no block for them: a search
      // for the tag spares the walk over all of its columns.
      if (!walked && !text.contains(u'<' % tag % u'>')) continue;
      looseTags.append(tag);
      looseKinds.append(k);
    } else {
      elements[k] = XmlDirectChildElements(block, {tag}).first();
    }
  }
  const QList<QList<QStringView>> loose = XmlDirectChildElements(text, looseTags);
  for (qsizetype i = 0; i < looseKinds.size(); ++i) elements[looseKinds[i]] = loose[i];

  for (qsizetype k = 0; k < qsizetype(std::size(kKinds)); ++k) {
    const Kind& kind = kKinds[k];
    for (const QStringView element : elements[k]) {
      // Such an element makes no child and uses up no ID.
      if (IsBlankElement(element)) continue;
      TKORDatabaseObject* child = NewChild(kind.type, false);
      // Remembered now because ReadContent replaces it.
      const int newID = child->ID();
      const QString borrowed = XmlBorrowedText(element);
      child->ReadContent(borrowed);
      // A damaged element without an ID keeps the one it was made with, not
      // the reader's default that every such sibling would share.
      QStringView ownID;
      // An ID of 1 may be real or the reader's default, so only then is the element searched for
      // an ID of its own. A child made as 6 whose element has no ID reads as 1 and is set back to
      // 6.
      if (keepNewIDs || (child->ID() == 1 && !XmlFindOwnElement(QStringLiteral("ID"), borrowed, ownID)))
        child->SetID(newID);
    }
  }
  // A key read from a file keeps the order it was written in: an imported key
  // follows its index, not the column order. Older files wrote no key order.
  if (IsReadingOldFileFormat(this)) {
    ReadOldLayoutChildren(text);
    SortPrimaryKey();
  } else {
    DropUnknownKeyColumns();
  }
  // IDs taken from a text may repeat, while those issued by the lists themselves do not, so the
  // test is needed only for the former.
  if (!keepNewIDs) {
    m_attributes.CheckUniqueIDs();
    m_indexes.CheckUniqueIDs();
    m_triggers.CheckUniqueIDs();
    m_tableConstraints->CheckUniqueIDs();
  }
  Changed();
}

void TKOREntity::ReadOldLayoutContent(const QString& text) {
  // The older layout has a flag for a key name set by the user. Only "1" makes the stored name
  // count; otherwise the dictionary's template applies.
  if (XmlReadOwnValue(QStringLiteral("USRDEFPKCONNAME"), text, QStringLiteral("0")) == QLatin1String("1"))
    m_pkConstraint->SetNameTemplate(XmlReadOwnValue(QStringLiteral("PKCONNAME"), text));
  else
    m_pkConstraint->SetNameTemplate(DictionarySetting(*this, QStringLiteral("PKCONNAMETEMPLATE")));

  // In the older layout uniqueness is a flag on the column. Each column with UN set to "1" becomes
  // a unique table constraint on that single column.
  for (const QStringView view : ChildElements(text, QStringLiteral("ATTRIBUTES"), QStringLiteral("ATTR"))) {
    const QString element = XmlBorrowedText(view);
    if (XmlReadOwnValue(QStringLiteral("UN"), element, QStringLiteral("0")) != QLatin1String("1")) continue;
    TKORConstraint* unique = AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
    if (XmlReadOwnValue(QStringLiteral("USRDEFUCON"), element, QStringLiteral("0")) == QLatin1String("1"))
      unique->SetNameTemplate(XmlReadOwnValue(QStringLiteral("UCONNAME"), element));
    else
      unique->SetNameTemplate(DictionarySetting(*this, QStringLiteral("UCONNAMETEMPLATE")));
    // Appended as text, the form in which the ID lists hold their columns.
    unique->GetAttributeIDs().append(XmlReadOwnElement(QStringLiteral("ID"), element));
  }
  m_tableConstraints->RecalcLastID();
}

void TKOREntity::ReadOldLayoutChildren(const QString& text) {
  for (const QString& element : AllElements(text, QStringLiteral("TABLECHECKCONSTRAINT"))) {
    TKORConstraint* check = AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
    check->ReadContent(element);
    // The template, type and level are set after ReadContent, which may have replaced what
    // AddTableConstraint gave them. The stored name serves as the template.
    check->SetNameTemplate(XmlReadOwnValue(QStringLiteral("NAME"), element));
    check->SetType(ConstraintType::Check);
    check->SetLevel(ConstraintLevel::TableConstraint);
    check->SetValue(XmlReadOwnValue(QStringLiteral("CHECKCONSTRAINT"), element));
  }
  for (const QString& element : AllElements(text, QStringLiteral("TABLEUNIQUECONSTRAINT"))) {
    TKORConstraint* unique = AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
    unique->ReadContent(element);
    unique->SetNameTemplate(XmlReadOwnValue(QStringLiteral("NAME"), element));
    unique->SetType(ConstraintType::Unique);
    unique->SetLevel(ConstraintLevel::TableConstraint);
  }
}

// ---- Undo snapshot --------------------------------------------------------------------

void TKOREntity::SaveChildren() {
  // Holds one snapshot: a second call replaces the first. The last IDs are kept beside the text
  // because ReadChildren does not restore them.
  TTableExtras& extras = TableExtras();
  extras.childrenSnapshot = ChildrenText();
  extras.savedAttributeLastID = m_attributes.LastID();
  extras.savedIndexLastID = m_indexes.LastID();
  extras.savedTriggerLastID = m_triggers.LastID();
  extras.savedConstraintLastID = m_tableConstraints->LastID();
}

void TKOREntity::RestoreChildren() {
  // Without a snapshot there is nothing to go back to: the children stay.
  if (ChildrenSnapshot().isEmpty()) return;
  // The edit is undone, so there is no key change left to propagate; and the
  // columns the list names may be freed below.
  ClearChangedPKAttributes();
  // Rebuilt only when something differs, so after an edit without effect the child objects, and
  // pointers to them, stay valid.
  if (ChildrenText() != ChildrenSnapshot()) {
    const QString snapshot = ChildrenSnapshot();
    const QString keyText = XmlReadOwnElement(QStringLiteral("PKCON"), snapshot);
    if (keyText.isEmpty())
      m_pkConstraint->GetAttributeIDs().clear();
    else
      m_pkConstraint->ReadContent(keyText);
    FixPKConstraintKind();
    // The columns and table constraints go without their delete cascade (the
    // snapshot puts back all they refer to), but whoever shows them (a tree
    // node, a message) hears of each before it is freed.
    if (const TKORNotifyEvent& onChildDeleted = OnChildDeleted()) {
      for (int i = m_attributes.Count() - 1; i >= 0; --i) onChildDeleted(m_attributes.GetItem(i));
      for (int i = m_tableConstraints->Count() - 1; i >= 0; --i) onChildDeleted(m_tableConstraints->GetItem(i));
    }
    FreeAllAttributes();
    // Deleted one by one, which reports each to the table; so the loops above name only columns
    // and table constraints.
    for (int i = m_indexes.Count() - 1; i >= 0; --i) m_indexes.DeleteObject(m_indexes.GetItem(i));
    for (int i = m_triggers.Count() - 1; i >= 0; --i) m_triggers.DeleteObject(m_triggers.GetItem(i));
    m_tableConstraints->FreeAll();
    // With false the children get back the IDs of the snapshot, which the key read above refers
    // to.
    ReadChildren(snapshot, false);
  }
  // Also when the children came back to what they were (a column added and
  // deleted again): the IDs handed out meanwhile are free again, and the
  // entity's text, which holds the last IDs, is as before.
  m_attributes.SetLastID(RareField(m_tableExtras, &TTableExtras::savedAttributeLastID));
  m_indexes.SetLastID(RareField(m_tableExtras, &TTableExtras::savedIndexLastID));
  m_triggers.SetLastID(RareField(m_tableExtras, &TTableExtras::savedTriggerLastID));
  m_tableConstraints->SetLastID(RareField(m_tableExtras, &TTableExtras::savedConstraintLastID));
  // A second restore then does nothing until SaveChildren has been called again.
  ClearChildrenSnapshot();
}

// ---- Statements -----------------------------------------------------------------------

QString TKOREntity::GetCreateScript() {
  TKORDatabaseSettings* settings = GetDatabaseSettings();
  const TKORTableServices* services = GetTableServices(this);
  if (!settings || !services) return QString();

  // Gathered once and used both for keeping the marks and for writing. The marks must be kept
  // before FillTable, the first call that may change them.
  const QList<TKORConstraint*> constraints = GetConstraints();
  TMarkKeeper marks;
  for (TKORConstraint* constraint : constraints) marks.Keep(constraint);
  for (TKORNamedObject* index : m_indexes) marks.Keep(static_cast<TKORIndex*>(index));

  QString script = services->FillTable(*this, settings->SQLCreateTable);
  // Each statement already begins with a line break and this adds one more, so groups stand apart
  // by an empty line. A group without statements adds nothing.
  const auto appendPart = [&script](const QString& part) {
    if (!part.isEmpty()) script += kCrLf % part;
  };
  QString part;
  // What FillTable has already placed inside the table statement carries the mark 2 and is not
  // written again. Foreign keys are passed over whatever their mark, so this script adds no
  // separate statement for them.
  for (TKORConstraint* constraint : constraints)
    if (constraint->Type() != ConstraintType::ForeignKey && constraint->GeneratedMark() != 2)
      part += kCrLf % services->FillConstraintAndMark(*constraint, constraint->GetAddTemplate());
  appendPart(part);
  part.clear();
  // The same rule for indexes: only those not yet marked 2 get a statement of their own.
  for (TKORNamedObject* object : m_indexes) {
    auto* index = static_cast<TKORIndex*>(object);
    if (index->GeneratedMark() != 2) part += kCrLf % services->FillIndexAndMark(*index, settings->SQLCreateIndex);
  }
  appendPart(part);
  part.clear();
  for (TKORNamedObject* object : m_triggers) {
    auto* trigger = static_cast<TKORTrigger*>(object);
    if (trigger->GeneratedMark() != 2) part += kCrLf % services->FillTrigger(*trigger, settings->SQLCreateTrigger);
  }
  appendPart(part);
  return script;
}

// Builds a starting text for a query: 0 gives SELECT, 1 INSERT, 2 UPDATE, and any other kind an
// empty text.
QString TKOREntity::GetSqlStatement(int kind) const {
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  // Names go through the target's quoting, so a bracket inside a name cannot end
  // the identifier early.
  const auto quoted = [settings](const QString& name) { return settings ? settings->BracketName(name) : name; };
  const QString table = quoted(GetName());
  const QString indent = kCrLf % QStringLiteral("    ");
  // Puts each column on its own indented line with commas between them and none after the last.
  // The lambdas passed in name QString as their result because a bare % expression yields a
  // builder that may refer to temporaries already gone on return.
  const auto lines = [&](const auto& line) -> QString {
    QStringList parts;
    parts.reserve(m_attributes.Count());
    for (const TKORNamedObject* attribute : m_attributes)
      parts.append(indent % line(quoted(attribute->GetName())));
    return parts.join(u',');
  };
  switch (kind) {
    case 0:
      return QStringLiteral("SELECT") % lines([](const QString& column) -> QString { return column; }) % kCrLf %
             QStringLiteral("FROM ") % table;
    case 1:
      return QStringLiteral("INSERT INTO ") % table % kCrLf % u'(' %
             lines([](const QString& column) -> QString { return column; }) % kCrLf % QStringLiteral(") VALUES") %
             kCrLf % u'(' % lines([](const QString& column) -> QString { return u':' % column; }) % kCrLf % u')';
    // The condition is a placeholder to be filled in by hand; the statement is not meant to run as
    // it stands.
    case 2:
      return QStringLiteral("UPDATE ") % table % kCrLf % QStringLiteral("SET") %
             lines([](const QString& column) -> QString { return column % QStringLiteral(" = :") % column; }) % kCrLf %
             QStringLiteral("WHERE <condition>");
    default:
      return QString();
  }
}
