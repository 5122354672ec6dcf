#include "zDataDictionary.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zGroupbox.h"
#include "zIndex.h"
#include "zKeyPropagation.h"
#include "zLargeMemory.h"
#include "zObjectCast.h"
#include "zPackages.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zRelationshipBase.h"
#include "zSequence.h"
#include "zSettingsList.h"
#include "zSideBySide.h"
#include "zStamp.h"
#include "zStrings.h"
#include "zSubCategory.h"
#include "zSubCategoryConnection.h"
#include "zTablesSideBySide.h"
#include "zTextArea.h"
#include "zTrigger.h"
#include "zView.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <set>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("DataDictionary", text); }

const QString kCrLf = QStringLiteral("\r\n");

// The collections of the DATADICT element in the order they are written.
struct TCollection {
  const char* tag;
  TKORObjectType type;
};
constexpr std::array<TCollection, 11> kCollections = {{
    {"DOMAINS", KORObjectType::Domain},
    {"ENTITIES", KORObjectType::Entity},
    {"SUBCATEGORIES", KORObjectType::SubCategory},
    {"TEXTAREAS", KORObjectType::TextArea},
    {"GROUPBOXES", KORObjectType::Groupbox},
    {"STAMPS", KORObjectType::Stamp},
    {"SEQUENCES", KORObjectType::Sequence},
    {"PROCEDURES", KORObjectType::Procedure},
    {"VIEWS", KORObjectType::View},
    {"RELATIONSHIPS", KORObjectType::Relationship},
    {"SUBCATEGORYCONNECTIONS", KORObjectType::SubCategoryConnection},
}};

// The objects of each collection, in list order.
using TCollectionMembers = std::array<QList<const TKORNamedObject*>, kCollections.size()>;

// About the length of the DATADICT text, from the elements of every 32nd
// object of each collection: a few percent of the writing. A collection of
// few objects is written whole, so that one object far larger than the rest
// (a procedure of megabytes) is not counted for all of them. An estimate
// short of the text costs one more step of growth, nothing else.
qsizetype EstimatedElementsSize(const TCollectionMembers& members) {
  constexpr qsizetype kSampledFrom = 256;
  // Tags, settings and the end of the text.
  qsizetype estimate = 4096;
  QString sample;
  for (const QList<const TKORNamedObject*>& list : members) {
    const qsizetype stride = list.size() > kSampledFrom ? 32 : 1;
    qsizetype sampled = 0;
    qsizetype written = 0;
    for (qsizetype i = 0; i < list.size(); i += stride, ++sampled) {
      sample.resize(0);
      list[i]->WriteElementTo(sample, QString());
      written += sample.size();
    }
    if (sampled > 0) estimate += written * list.size() / sampled;
  }
  return estimate;
}

// The order objects are read in: what an object refers to is read before it
// (domains before the entities using them, entities before connections).
constexpr std::array<TKORObjectType, 11> kObjectReadOrder = {
    KORObjectType::Domain,       KORObjectType::Entity,    KORObjectType::SubCategory,
    KORObjectType::TextArea,     KORObjectType::Groupbox,  KORObjectType::Sequence,
    KORObjectType::Procedure,    KORObjectType::View,      KORObjectType::Relationship,
    KORObjectType::SubCategoryConnection, KORObjectType::Stamp,
};

bool IsConnectionType(TKORObjectType type) {
  return type == KORObjectType::Relationship || type == KORObjectType::SubCategoryConnection;
}

template <class T>
void SortListByID(QList<T*>& list) {
  std::stable_sort(list.begin(), list.end(), [](const T* a, const T* b) { return a->ID() < b->ID(); });
}

// The name an object element holds, for messages about it; empty when it
// cannot be read either.
QString ElementName(const QString& content) {
  try {
    return XmlReadOwnValue(QStringLiteral("NAME"), content);
  } catch (const EKORError&) {
    return QString();
  }
}

const QList<QPair<QString, QString>> kTemplatePlaceholders = {
    {QStringLiteral("%TAB_NAME%"), QStringLiteral("%table%")},
    {QStringLiteral("%TAB_ABB%"), QStringLiteral("%tableabb%")},
    {QStringLiteral("%TRIG_NAME%"), QStringLiteral("%triggername%")},
    {QStringLiteral("%TRIG_EVENT%"), QStringLiteral("%triggerevent%")},
    {QStringLiteral("%TRIG_WHEN%"), QStringLiteral("%triggerwhen%")},
    {QStringLiteral("%TRIG_TYPE%"), QStringLiteral("%triggertype%")},
    {QStringLiteral("%COUNTER%"), QStringLiteral("%counter%")},
    {QStringLiteral("%SEQ_NAME%"), QStringLiteral("%seqname%")},
    {QStringLiteral("%REL_NAME%"), QStringLiteral("%relname%")},
    {QStringLiteral("%PARENT%"), QStringLiteral("%parent%")},
    {QStringLiteral("%PARENT_ABB%"), QStringLiteral("%parentabb%")},
    {QStringLiteral("%CHILD%"), QStringLiteral("%child%")},
    {QStringLiteral("%CHILD_ABB%"), QStringLiteral("%childabb%")},
    {QStringLiteral("%COL_NAME%"), QStringLiteral("%column%")},
};

const QStringList kNameTemplateKeys = {
    QStringLiteral("PKCONNAMETEMPLATE"),      QStringLiteral("FKCONNAMETEMPLATE"),
    QStringLiteral("CCONNAMETEMPLATE"),       QStringLiteral("UCONNAMETEMPLATE"),
    QStringLiteral("NOTNULLCONNAMETEMPLATE"), QStringLiteral("DEFAULTCONNAMETEMPLATE"),
    QStringLiteral("TUCONNAMETEMPLATE"),      QStringLiteral("TCCONNAMETEMPLATE"),
    QStringLiteral("RELNAMETEMPLATE"),
};

}  // namespace

// The parts that depend on the target, switched together so that a failed
// switch leaves the former target whole.
struct TKORDataDictionary::TOwnedParts {
  std::unique_ptr<TKORDatabaseSettings> databaseSettings = std::make_unique<TKORDatabaseSettings>();
  std::unique_ptr<TSLDatatypes> dataTypes = std::make_unique<TSLDatatypes>();
  std::unique_ptr<TKORPackages> packages;
};

TKORDataDictionary* GetDataDictionary(const TKORNamedObject* object) {
  return dynamic_cast<TKORDataDictionary*>(GetRootDictionary(object));
}

const QList<QPair<QString, QString>>& TKORDataDictionary::DefaultSettings() {
  static const QList<QPair<QString, QString>> defaults = {
      {QStringLiteral("PKCONNAMETEMPLATE"), QStringLiteral("PK_%table%")},
      {QStringLiteral("FKCONNAMETEMPLATE"), QStringLiteral("%relname%")},
      {QStringLiteral("CCONNAMETEMPLATE"), QStringLiteral("CC_%table%_%column%")},
      {QStringLiteral("NOTNULLCONNAMETEMPLATE"), QStringLiteral("NN_%column%")},
      {QStringLiteral("DEFAULTCONNAMETEMPLATE"), QStringLiteral("DEF_%table%_%column%")},
      {QStringLiteral("TUCONNAMETEMPLATE"), QStringLiteral("TUC_%table%_%counter%")},
      {QStringLiteral("TCCONNAMETEMPLATE"), QStringLiteral("TCC_%table%_%counter%")},
      {QStringLiteral("RELNAMETEMPLATE"), QStringLiteral("%parent%_%child%")},
      {QStringLiteral("INDEXNAMETEMPLATE"), QStringLiteral("IDX_%table%_%counter%")},
      {QStringLiteral("DefTableOptions"), QString()},
      {QStringLiteral("BeginDatabaseScript"), QString()},
      {QStringLiteral("EndDatabaseScript"), QString()},
      {QStringLiteral("GenDialogSelectedObjects"), QString()},
      {QStringLiteral("GenTables"), QStringLiteral("1")},
      {QStringLiteral("GenTableOptions"), QStringLiteral("1")},
      {QStringLiteral("GenConstraints"), QStringLiteral("1")},
      {QStringLiteral("GenIndexes"), QStringLiteral("1")},
      {QStringLiteral("GenTriggers"), QStringLiteral("1")},
      {QStringLiteral("GenViews"), QStringLiteral("1")},
      {QStringLiteral("GenProcedures"), QStringLiteral("1")},
      {QStringLiteral("GenSequences"), QStringLiteral("1")},
      {QStringLiteral("GenRelationships"), QStringLiteral("1")},
      {QStringLiteral("GenComments"), QStringLiteral("1")},
      {QStringLiteral("GenBeginEndTableScripts"), QStringLiteral("1")},
      {QStringLiteral("GenBeginEndDBScripts"), QStringLiteral("1")},
      {QStringLiteral("GlobalPrefix"), QString()},
      {QStringLiteral("AUTOCREATEINDEXESONKEYS"), QStringLiteral("0")},
      {QStringLiteral("ConvertDomains"), QStringLiteral("0")},
  };
  return defaults;
}

// ---- Construction -----------------------------------------------------------------------

TKORDataDictionary::TKORDataDictionary()
    : m_databaseSettings(std::make_unique<TKORDatabaseSettings>()),
      m_dataTypes(std::make_unique<TSLDatatypes>()),
      m_packages(std::make_unique<TKORPackages>(this)),
      m_ddSettings(std::make_unique<TKORSettingsList>()) {
  // The reader makes the class of each element's type; the registrations of a
  // static library run only when their unit is linked, so they are made here,
  // once: a dictionary made on another thread meanwhile reads the classes.
  static std::once_flag registered;
  std::call_once(registered, [] {
    RegisterColumnClasses();
    RegisterTableClasses();
    RegisterRelationshipClass();
    RegisterDomainClass();
    RegisterSequenceClass();
    RegisterViewClass();
    RegisterProcedureClass();
    RegisterTextAreaClass();
    RegisterGroupboxClass();
    RegisterStampClass();
    RegisterSubCategoryClass();
    RegisterSubCategoryConnectionClass();
  });
  SetDefaultSettings();
}

TKORDataDictionary::~TKORDataDictionary() {
  // Objects may still ask the dictionary for its target while they are freed.
  FreeAll();
}

// ---- Events ---------------------------------------------------------------------------

void TKORDataDictionary::DoMessage(TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object,
                                   const QString& text) const {
  if (m_onMessage) m_onMessage(sender, kind, object, text);
}

void TKORDataDictionary::HookObject(TKORNamedObject* object) {
  if (object->Owner() == this) {
    object->NotifyOwner();
  } else {
    object->SetOnChange([this](TKORNamedObject* changed) { OwnedObjectChanged(changed); });
    object->SetOnNameChange([this](TKORNamedObject* renamed) { ObjectNameChanged(renamed); });
  }
  if (auto* entity = ModelCast<TKOREntity>(object)) {
    entity->SetOnChildAdded([this](TKORNamedObject* child) {
      if (m_onObjectAdded) m_onObjectAdded(child);
    });
    entity->SetOnChildDeleted([this](TKORNamedObject* child) {
      if (OnDelete()) OnDelete()(child);
    });
  }
}

void TKORDataDictionary::OwnedObjectChanged(TKORNamedObject* object) {
  if (m_onObjectChanged) m_onObjectChanged(object);
}

void TKORDataDictionary::OwnedObjectNameChanged(TKORNamedObject* object) { ObjectNameChanged(object); }

void TKORDataDictionary::ObjectNameChanged(TKORNamedObject* object) {
  if (m_onObjectNameChanged) m_onObjectNameChanged(object);
  // A connection's name may be built from its ends' names. An entity's own
  // children report through here too; only a top-level entity renames them.
  if (!Contains(object) || ObjectTypeOf(object) != KORObjectType::Entity) return;
  QList<TKORConnection*> connections = ConnectionsByParent(object->ID());
  for (TKORConnection* connection : ConnectionsByChild(object->ID()))
    if (!connections.contains(connection)) connections.append(connection);
  for (TKORConnection* connection : connections) {
    connection->NameChanged();
    if (auto* relationship = dynamic_cast<TKORRelationshipBase*>(connection)) relationship->FKConstraint().NameChanged();
  }
}

// ---- Target and state -----------------------------------------------------------------

void TKORDataDictionary::SetTarget(TOwnedParts& parts, const QString& id) const {
  parts.packages = std::make_unique<TKORPackages>(const_cast<TKORDataDictionary*>(this));
  if (id.isEmpty()) return;
  // The id comes from project files: only a plain name can reach a file, and
  // only in the definitions folders.
  CheckPlainName(id, Tr("target id"));
  parts.databaseSettings->ID = id;
  parts.databaseSettings->LoadFromFile();
  if (const QString typeFile = TSLDatatypes::FindFileForTarget(id); !typeFile.isEmpty())
    parts.dataTypes->LoadFromFile(typeFile);
  parts.packages->Load(id);
}

void TKORDataDictionary::SwapParts(TOwnedParts& parts) {
  // Names are built without the target's brackets, and constraints named only where it allows.
  NameSourcesChanged();
  std::swap(m_databaseSettings, parts.databaseSettings);
  std::swap(m_dataTypes, parts.dataTypes);
  std::swap(m_packages, parts.packages);
}

void TKORDataDictionary::SetTargetDBMS(const QString& id) {
  TOwnedParts parts;
  SetTarget(parts, id);
  SwapParts(parts);
}

QString TKORDataDictionary::GetTargetDBMS() const { return m_databaseSettings->ID; }

void TKORDataDictionary::Reset() {
  Clear();
  SetTargetDBMS(QString());
  SetDefaultSettings();
  SetLastID(1);
}

void TKORDataDictionary::Clear() {
  // Everything goes, so the cascade has nothing to find: each object leaves
  // from the end of the list, which keeps the indexes in step in constant time.
  while (!IsEmpty()) {
    std::unique_ptr<TKORNamedObject> object = Take(GetItem(Count() - 1));
    TKORModelRoot::ObjectDeleted(object.get());
  }
}

void TKORDataDictionary::SetDefaultSettings() {
  m_ddSettings->Clear();
  for (const auto& [name, value] : DefaultSettings()) m_ddSettings->StoreValue(name, value);
}

QString TKORDataDictionary::UpgradeTemplatePlaceholders(const QString& nameTemplate) {
  QString result = nameTemplate;
  for (const auto& [oldText, newText] : kTemplatePlaceholders) result = ReplaceAll(result, oldText, newText, false);
  return result;
}

void TKORDataDictionary::UpgradeNameTemplates() {
  // Only keys the settings hold: adding absent ones would make a model read
  // and written again differ from the file it came from.
  for (const QString& key : kNameTemplateKeys)
    if (m_ddSettings->IndexOf(key) >= 0)
      m_ddSettings->StoreValue(key, UpgradeTemplatePlaceholders(m_ddSettings->GetValue(key)));
}

// ---- Creating objects -----------------------------------------------------------------

TKORNamedObject* TKORDataDictionary::CreateObject(TKORObjectType objectType, bool named) {
  return Add(MakeObject(objectType, named));
}

std::unique_ptr<TKORNamedObject> TKORDataDictionary::MakeObject(TKORObjectType objectType, bool named) {
  std::unique_ptr<TKORNamedObject> object = CreateObjectOfType(objectType, this);
  if (named) object->SetName(GetUniqueName(ObjectTypeName(objectType), true, nullptr));
  object->SetID(NextID());
  SetClassDefaults(*object, objectType);
  return object;
}

void TKORDataDictionary::SetClassDefaults(TKORNamedObject& object, TKORObjectType objectType) const {
  switch (objectType) {
    case KORObjectType::Entity:
      if (m_databaseSettings->enabletableoptions)
        static_cast<TKOREntity&>(object).SetTableOptions(m_ddSettings->GetValue(QStringLiteral("DefTableOptions")));
      break;
    case KORObjectType::Relationship:
      object.SetNameTemplate(m_ddSettings->GetValue(QStringLiteral("RELNAMETEMPLATE")));
      if (auto* relationship = dynamic_cast<TKORRelationshipBase*>(&object))
        relationship->FKConstraint().SetNameTemplate(m_ddSettings->GetValue(QStringLiteral("FKCONNAMETEMPLATE")));
      break;
    case KORObjectType::Sequence:
      if (auto* sequence = dynamic_cast<TKORSequence*>(&object)) {
        if (!m_databaseSettings->SeqCycleCodeList.isEmpty())
          sequence->SetCycle(m_databaseSettings->SeqCycleCodeList.constFirst());
        if (!m_databaseSettings->SeqOrderCodeList.isEmpty())
          sequence->SetOrder(m_databaseSettings->SeqOrderCodeList.constFirst());
      }
      break;
    case KORObjectType::View:
      if (auto* view = dynamic_cast<TKORView*>(&object))
        view->SetCode(QStringLiteral("CREATE VIEW %viewname% AS") % kCrLf);
      break;
    case KORObjectType::Procedure:
      if (auto* procedure = dynamic_cast<TKORProcedure*>(&object))
        procedure->SetCode(QStringLiteral("CREATE PROCEDURE %procname%") % kCrLf);
      break;
    default:
      break;
  }
}

TKORNamedObject* TKORDataDictionary::AddNewObject(TKORObjectType objectType) {
  TKORNamedObject* object = CreateObject(objectType);
  HookObject(object);
  if (m_onObjectAdded) m_onObjectAdded(object);
  return object;
}

TKORNamedObject* TKORDataDictionary::AddNewObject(TKORObjectType objectType, const QString& name) {
  TKORNamedObject* object = CreateObject(objectType, false);
  object->SetName(name);
  HookObject(object);
  if (m_onObjectAdded) m_onObjectAdded(object);
  return object;
}

TKORNamedObject* TKORDataDictionary::AddNewObject(TKORObjectType objectType, const QString& name,
                                                  const std::function<void(TKORNamedObject&)>& prepare) {
  std::unique_ptr<TKORNamedObject> made = MakeObject(objectType, false);
  made->SetName(name);
  prepare(*made);
  TKORNamedObject* object = Add(std::move(made));
  HookObject(object);
  if (m_onObjectAdded) m_onObjectAdded(object);
  return object;
}

TKORNamedObject* TKORDataDictionary::AddCopy(const TKORNamedObject& object) {
  std::unique_ptr<TKORNamedObject> copy = CreateObjectOfClass(object, this);
  copy->AssignObject(object, false);
  return Add(std::move(copy));
}

// ---- Finders and getters ----------------------------------------------------------------

TKOREntity* TKORDataDictionary::FindEntity(const QString& name) const {
  return dynamic_cast<TKOREntity*>(FindByTypeAndName(KORObjectType::Entity, name));
}

TKORProcedure* TKORDataDictionary::FindProcedure(const QString& name) const {
  return dynamic_cast<TKORProcedure*>(FindByTypeAndName(KORObjectType::Procedure, name));
}

TKORView* TKORDataDictionary::FindView(const QString& name) const {
  return dynamic_cast<TKORView*>(FindByTypeAndName(KORObjectType::View, name));
}

TKORSequence* TKORDataDictionary::FindSequence(const QString& name) const {
  return dynamic_cast<TKORSequence*>(FindByTypeAndName(KORObjectType::Sequence, name));
}

TKORDomain* TKORDataDictionary::FindDomain(const QString& name) const {
  return dynamic_cast<TKORDomain*>(FindByTypeAndName(KORObjectType::Domain, name));
}

TKORRelationshipBase* TKORDataDictionary::FindRelationship(const QString& name) const {
  return dynamic_cast<TKORRelationshipBase*>(FindByTypeAndName(KORObjectType::Relationship, name));
}

int TKORDataDictionary::RelationshipCount() const {
  int count = 0;
  for (const TKORNamedObject* object : *this)
    if (ObjectTypeOf(object) == KORObjectType::Relationship) ++count;
  return count;
}

template <class T>
void TKORDataDictionary::GetSortedOfType(TKORObjectType objectType, QList<T*>& list) const {
  // Each ID is read once, while its object is at hand: sorting by the objects
  // themselves would visit objects scattered over the whole model again and
  // again. Objects mostly stand in the list in the order of their IDs already.
  std::vector<std::pair<int, T*>> found;
  for (TKORNamedObject* object : *this)
    if (ObjectTypeOf(object) == objectType)
      if (T* typed = ModelCast<T>(object)) found.emplace_back(typed->ID(), typed);
  const auto byID = [](const std::pair<int, T*>& a, const std::pair<int, T*>& b) { return a.first < b.first; };
  if (!std::is_sorted(found.begin(), found.end(), byID)) std::stable_sort(found.begin(), found.end(), byID);
  list.reserve(list.size() + static_cast<qsizetype>(found.size()));
  // Objects the list held before are sorted in with the others.
  const bool sortAll = !list.isEmpty();
  for (const auto& [id, typed] : found) list.append(typed);
  if (sortAll) SortListByID(list);
}

void TKORDataDictionary::GetTextAreas(QList<TKORTextArea*>& list) const {
  GetSortedOfType(KORObjectType::TextArea, list);
}

void TKORDataDictionary::GetRelationships(QList<TKORRelationshipBase*>& list) const {
  GetSortedOfType(KORObjectType::Relationship, list);
}

void TKORDataDictionary::GetEntities(QList<TKOREntity*>& list) const { GetSortedOfType(KORObjectType::Entity, list); }

void TKORDataDictionary::GetDomains(QList<TKORDomain*>& list) const {
  GetSortedOfType(KORObjectType::Domain, list);
}

void TKORDataDictionary::GetViews(QList<TKORView*>& list) const { GetSortedOfType(KORObjectType::View, list); }

void TKORDataDictionary::GetProcedures(QList<TKORProcedure*>& list) const {
  GetSortedOfType(KORObjectType::Procedure, list);
}

void TKORDataDictionary::GetSequences(QList<TKORSequence*>& list) const {
  GetSortedOfType(KORObjectType::Sequence, list);
}

QList<TKOREntity*> TKORDataDictionary::EntitiesByID() const {
  QList<TKOREntity*> entities;
  GetEntities(entities);
  return entities;
}

QList<TKORRelationshipBase*> TKORDataDictionary::RelationshipsByID() const {
  QList<TKORRelationshipBase*> relationships;
  GetRelationships(relationships);
  return relationships;
}

void TKORDataDictionary::GetAllAttributes(QList<TKORAttribute*>& list) const {
  VisitAllAttributes([&list](TKORAttribute* attribute) { list.append(attribute); });
}

void TKORDataDictionary::VisitAllAttributes(const std::function<void(TKORAttribute*)>& visit) const {
  for (TKOREntity* entity : EntitiesByID())
    for (TKORNamedObject* attribute : entity->Attributes()) visit(static_cast<TKORAttribute*>(attribute));
}

void TKORDataDictionary::GetAllTriggers(QList<TKORTrigger*>& list) const {
  for (TKOREntity* entity : EntitiesByID())
    for (TKORNamedObject* trigger : entity->Triggers()) list.append(static_cast<TKORTrigger*>(trigger));
}

void TKORDataDictionary::GetAllIndexes(QList<TKORIndex*>& list) const {
  for (TKOREntity* entity : EntitiesByID())
    for (TKORNamedObject* index : entity->Indexes()) list.append(static_cast<TKORIndex*>(index));
}

void TKORDataDictionary::GetAllConstraints(QList<TKORConstraint*>& list) const {
  for (TKOREntity* entity : EntitiesByID()) list.append(entity->GetConstraints());
}

bool TKORDataDictionary::GetAllFKConstraints(QList<TKORConstraint*>& list) const {
  // In the order GetConstraints lists them, without binding every other
  // constraint of every table to its columns.
  list.clear();
  for (TKOREntity* entity : EntitiesByID()) {
    if (TKORTableServices* services = GetTableServices(entity))
      list.append(services->GetForeignKeyConstraints(*entity));
    for (TKORNamedObject* object : entity->TableConstraints())
      if (auto* constraint = static_cast<TKORConstraint*>(object); constraint->Type() == ConstraintType::ForeignKey)
        list.append(constraint);
  }
  return !list.isEmpty();
}

void TKORDataDictionary::GetAllForeignKeyAttributes(QList<TKORAttribute*>& list) const {
  for (TKORRelationshipBase* relationship : RelationshipsByID()) relationship->GetForeignKeyAttributes(list);
}

void TKORDataDictionary::GetAllPairs(QList<TKORNamedObject*>& list) const {
  for (TKORRelationshipBase* relationship : RelationshipsByID())
    for (TKORNamedObject* pair : relationship->Pairs()) list.append(pair);
}

void TKORDataDictionary::GetAllObjects(QList<TKORNamedObject*>& list) const {
  ForEachObject([&list](TKORNamedObject* object) { list.append(object); });
}

void TKORDataDictionary::ForEachObject(const std::function<void(TKORNamedObject*)>& visit) const {
  for (TKORNamedObject* object : *this) {
    visit(object);
    auto* entity = dynamic_cast<TKOREntity*>(object);
    if (!entity) continue;
    for (TKORNamedObject* attribute : entity->Attributes()) visit(attribute);
    for (TKORNamedObject* trigger : entity->Triggers()) visit(trigger);
    for (TKORConstraint* constraint : entity->GetConstraints()) visit(constraint);
    for (TKORNamedObject* index : entity->Indexes()) visit(index);
  }
}

// ---- Element text -------------------------------------------------------------------------

QString TKORDataDictionary::SaveToXML() const {
  QString text;
  SaveToXML(text);
  return text;
}

void TKORDataDictionary::SaveToXML(QString& out, const std::function<void()>& between) const {
  // One pass sorts the objects into their collections, in list order.
  TCollectionMembers members;
  for (const TKORNamedObject* object : *this) {
    const TKORObjectType type = ObjectTypeOf(object);
    for (std::size_t i = 0; i < kCollections.size(); ++i) {
      if (kCollections[i].type != type) continue;
      members[i].append(object);
      break;
    }
  }
  // Every object is written straight into the one buffer: a model of many
  // megabytes is not built object by object and copied into its owner. Where
  // the whole text stays in out, the buffer is taken once, with a margin, and
  // the part the text is expected to fill is made ready in one call: a
  // buffer doubling as it fills would copy the text at each step and fault
  // in twice its size in fresh pages, page by page.
  // Small models are left to grow as they are written.
  constexpr qsizetype kEstimatedFrom = 512;
  if (!between && Count() >= kEstimatedFrom) {
    const qsizetype expected = EstimatedElementsSize(members);
    ReserveLargeText(out, out.size() + expected + expected / 8);
    AdviseLargeBuffer(out.data() + out.size(), expected * qsizetype(sizeof(QChar)));
  }
  XmlAppendBlockOpen(out, u"DATADICT");
  XmlAppendElement(out, u"DBID", GetTargetDBMS());
  XmlAppendElement(out, u"LASTID", LastID());
  // The settings hold the connection parameters a run was given: none of
  // their passwords is written.
  m_ddSettings->SaveStoredToXML(out, QStringLiteral("DDSETTINGS"));
  for (std::size_t i = 0; i < kCollections.size(); ++i) {
    const QString tag = QLatin1String(kCollections[i].tag);
    XmlAppendBlockOpen(out, tag);
    for (const TKORNamedObject* object : members[i]) {
      object->WriteElementTo(out, QString());
      if (between) between();
    }
    XmlAppendBlockClose(out, tag);
  }
  XmlAppendBlockClose(out, u"DATADICT");
}

QStringList TKORDataDictionary::ObjectElementTags() {
  QStringList tags;
  for (TKORObjectType type : kObjectReadOrder) tags.append(ObjectTypeCode(type));
  return tags;
}

namespace {

// An object element of a model text, where it stands.
struct TObjectElement {
  TKORObjectType type;
  qsizetype start;
  qsizetype end;
};

// From this many objects on, a model's objects are read on more than one thread.
constexpr std::size_t kObjectsReadApart = 256;

}  // namespace

void TKORDataDictionary::ReadObjectsInto(TXmlModelText& text, bool importMode, TIntegersList* ids,
                                         bool readConnections, QList<TKORNamedObject*>& added,
                                         const TXmlElementPlaces* places, qsizetype placesFrom) {
  CheckLastID();
  const int lastID = LastID();
  try {
    // One pass finds the objects of every kind (or the check of the file has
    // found them); they are still read kind by kind.
    const TXmlElementFinder finder = text.Finder(ObjectElementTags(), places, placesFrom);
    // A check that passed over the objects' contents left them to be checked here.
    const bool checkObjects = places && places->PassedOver() > 0;
    // The elements in reading order. The search ends at the first element it
    // cannot take; one left standing (empty, or never closed as in a cut-off
    // file) would be lost silently: it fails the read once the elements before
    // it are read, as their errors come first.
    std::vector<TObjectElement> elements;
    std::optional<QString> unreadTag;
    for (TKORObjectType type : kObjectReadOrder) {
      if (importMode && IsConnectionType(type) && !readConnections) continue;
      const QString tag = ObjectTypeCode(type);
      qsizetype position = 0;
      while (true) {
        const qsizetype before = position;
        qsizetype start = 0;
        qsizetype end = 0;
        if (finder.FindElement(tag, position, start, end) && !text.IsEmptyValue(start, end)) {
          elements.push_back({type, start, end});
          continue;
        }
        if (position != before || finder.HasOpeningTag(tag, before)) unreadTag = tag;
        break;
      }
      if (unreadTag) break;
    }

    // Reads an element's content into its object; the error names the element.
    const auto readElement = [&](const TObjectElement& element, const QString& content,
                                 const std::function<TKORNamedObject&()>& make) {
      try {
        // The walk that checks the element is the one its fields are read from.
        std::optional<TXmlOwnElementIndex> checked;
        if (checkObjects) {
          checked.emplace(content);
          if (!checked->IsWholeWithout(*places)) throw EKORFormatError(Tr("The element is damaged."));
        }
        TKORNamedObject& object = make();
        object.ReadContent(content);
        if (importMode) {
          object.SetName(GetUniqueName(object.GetName(), false, &object));
          object.SetID(NextID());
        }
        if (ids) ids->Add(object.ID());
      } catch (const EKORError& e) {
        throw EKORFormatError(Tr("Error reading element \"%1\" (%2 \"%3\"): %4")
                                  .arg(ObjectTypeCode(element.type), ObjectTypeName(element.type),
                                       ElementName(content), e.Message()),
                              e.Detail());
      }
    };

    // Objects read in turn stand in the model as each is read (an imported
    // one takes a name no other has).
    const auto readInTurn = [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) {
        const TObjectElement& element = elements[i];
        // Read where it stands: a model's objects are not copied out one by one.
        const QString& content = text.Value(element.start, element.end);
        if (m_onReadProgress) m_onReadProgress(*this, content.size());
        readElement(element, content, [&]() -> TKORNamedObject& {
          // The name is read from the element: a default one would be made
          // only to be dropped.
          TKORNamedObject* object = CreateObject(element.type, false);
          added.append(object);
          return *object;
        });
        if (checkObjects) places->NoteConfirmed();
      }
    };
    // A model's own objects, read whole, are read on up to four threads into
    // objects aside, listed once all are read. The domains are read first,
    // in turn: the columns read after them take their types from them.
    std::size_t firstApart = 0;
    while (firstApart < elements.size() && elements[firstApart].type == KORObjectType::Domain) ++firstApart;
    const std::size_t apartCount = elements.size() - firstApart;
    const bool apart = !importMode && !ids && !m_onReadProgress && apartCount >= kObjectsReadApart &&
                       lastID <= kLastIDLimit - qsizetype(elements.size());
    readInTurn(0, apart ? firstApart : elements.size());
    if (apart) {
      // What the objects look up while they are read is indexed before they
      // are: the threads only read the model.
      if (!IsEmpty()) IndexForFindingByID();
      // Each object takes the ID it would have taken read in turn, until the
      // element gives its own.
      std::vector<std::unique_ptr<TKORNamedObject>> read(elements.size());
      const auto readPart = [&](TXmlModelText& from, std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
          const TObjectElement& element = elements[i];
          readElement(element, from.Value(element.start, element.end), [&]() -> TKORNamedObject& {
            read[i] = CreateObjectOfType(element.type, this);
            read[i]->SetID(lastID + int(i) + 1);
            SetClassDefaults(*read[i], element.type);
            return *read[i];
          });
        }
      };
      // In chunks that the threads take in turn: tables and relationships
      // differ much in what reading one costs. The calling thread reads with
      // the reader it was given, the others each with one of their own.
      constexpr std::size_t kChunk = 64;
      RunInChunks(apartCount, kChunk, [&](int lane, std::size_t first, std::size_t last) {
        if (lane == 0) {
          readPart(text, firstApart + first, firstApart + last);
          return;
        }
        TXmlModelText other = text.OtherReader();
        readPart(other, firstApart + first, firstApart + last);
      });
      for (std::size_t i = firstApart; i < elements.size(); ++i) added.append(Add(std::move(read[i])));
      SetLastID(lastID + int(elements.size()));
      if (checkObjects) places->NoteConfirmed(qsizetype(apartCount));
    }
    if (unreadTag)
      throw EKORFormatError(Tr("Error reading element \"%1\": the element is empty or not closed.").arg(*unreadTag));
    if (checkObjects && places->Confirmed() != places->PassedOver())
      throw EKORFormatError(Tr("Not every object of the data dictionary was read."));
    if (!importMode) {
      SortByID();
      CheckUniqueIDs();
    }
  } catch (...) {
    for (qsizetype i = added.size() - 1; i >= 0; --i) Take(added[i]);
    added.clear();
    SetLastID(lastID);
    throw;
  }
}

void TKORDataDictionary::CheckUniqueIDs() const {
  // Objects refer to each other, and symbols to objects, by ID: of two objects
  // with one ID, deleting one would take the other's symbols and
  // relationships with it. Sorted by ID, such a pair stands side by side.
  for (int i = 1; i < Count(); ++i) {
    const TKORNamedObject* first = GetItem(i - 1);
    const TKORNamedObject* second = GetItem(i);
    if (first->ID() == second->ID()) ThrowSharedID(*first, *second);
  }
}

void TKORDataDictionary::AnnounceObjects(QList<TKORNamedObject*> objects) {
  // Objects read are in the list, each once: as many as the list holds are
  // all of it (a whole model read), taken in list order instead of sorted by a
  // look-up of their places for every comparison.
  if (objects.size() == Count()) {
    for (qsizetype i = 0; i < objects.size(); ++i) objects[i] = GetItem(int(i));
  } else {
    std::sort(objects.begin(), objects.end(),
              [this](const TKORNamedObject* a, const TKORNamedObject* b) { return IndexOf(a) < IndexOf(b); });
  }
  for (TKORNamedObject* object : objects) {
    HookObject(object);
    if (m_onObjectAdded) m_onObjectAdded(object);
  }
}

void TKORDataDictionary::ReadObjects(const QString& text, bool importMode, TIntegersList* ids,
                                     bool readConnections) {
  QList<TKORNamedObject*> added;
  TXmlModelText model(text);
  ReadObjectsInto(model, importMode, ids, readConnections, added);
  AnnounceObjects(added);
}

void TKORDataDictionary::LoadFromXML(const QString& text) { LoadFromXML(text, nullptr, 0); }

void TKORDataDictionary::LoadFromXML(const QString& text, const TXmlElementPlaces* places, qsizetype from) {
  TXmlModelText model(text);
  LoadFromXML(model, places, from);
}

void TKORDataDictionary::LoadFromXML(TXmlModelText& text, const TXmlElementPlaces* places, qsizetype from) {
  // The model in place stays aside, whole, until the text has been read: a
  // failed read puts it back as it was, so a later save never writes a part
  // of the file over the whole.
  std::vector<std::unique_ptr<TKORNamedObject>> previous;
  previous.reserve(Count());
  while (!IsEmpty()) previous.push_back(Take(GetItem(Count() - 1)));
  std::reverse(previous.begin(), previous.end());
  const int previousLastID = LastID();
  TKORSettingsList previousSettings;
  previousSettings.Assign(*m_ddSettings);
  TOwnedParts previousParts;
  bool targetSwitched = false;

  QList<TKORNamedObject*> added;
  try {
    SetLastID(1);
    const QString id = XmlUnescape(text.ReadElement(QStringLiteral("DBID"), QStringLiteral("oracle9")));
    SetTarget(previousParts, id);
    SwapParts(previousParts);
    targetSwitched = true;

    SetDefaultSettings();
    try {
      m_ddSettings->LoadFromXML(text.ReadElement(QStringLiteral("DDSETTINGS")));
    } catch (const EKORError& e) {
      throw EKORFormatError(Tr("Error reading element \"%1\": %2").arg(QStringLiteral("DDSETTINGS"), e.Message()));
    }
    UpgradeNameTemplates();

    ReadObjectsInto(text, false, nullptr, true, added, places, from);

    const QString lastID = text.ReadElement(QStringLiteral("LASTID"), QStringLiteral("-1"));
    try {
      SetLastID(StrToIntStrict(lastID));
    } catch (const EKORError& e) {
      throw EKORFormatError(Tr("Error reading element \"%1\": %2").arg(QStringLiteral("LASTID"), e.Message()));
    }
    CheckLastID();
    FixDuplicateAttributeIDs();
    PropagateKeys();
  } catch (...) {
    FreeAll();
    if (targetSwitched) SwapParts(previousParts);
    m_ddSettings->Assign(previousSettings);
    SetLastID(previousLastID);
    for (std::unique_ptr<TKORNamedObject>& object : previous) Add(std::move(object));
    throw;
  }

  // The replaced model leaves as Clear lets it go.
  while (!previous.empty()) {
    std::unique_ptr<TKORNamedObject> object = std::move(previous.back());
    previous.pop_back();
    TKORModelRoot::ObjectDeleted(object.get());
  }
  AnnounceObjects(added);
}

void TKORDataDictionary::FixDuplicateAttributeIDs() {
  for (TKORNamedObject* object : *this) {
    auto* entity = ModelCast<TKOREntity>(object);
    if (!entity) continue;
    TKORDatabaseObjectsList& attributes = entity->Attributes();
    QSet<int> seen;
    seen.reserve(attributes.Count());
    bool duplicate = false;
    for (const TKORNamedObject* attribute : attributes) {
      if (seen.contains(attribute->ID())) {
        duplicate = true;
        break;
      }
      seen.insert(attribute->ID());
    }
    if (!duplicate) continue;
    // From the last: of two sharing an ID the later one moves, the earlier keeps it.
    for (int i = attributes.Count() - 1; i >= 0; --i) {
      TKORNamedObject* attribute = attributes.GetItem(i);
      if (!attributes.IsIDUnique(attribute->ID(), attribute)) attribute->SetID(attributes.NextID());
    }
  }
}

// ---- Model operations -------------------------------------------------------------------

QList<TKORRelationshipBase*> TKORDataDictionary::RelationshipsInListOrder() const {
  QList<TKORRelationshipBase*> relationships;
  for (TKORNamedObject* object : *this)
    if (auto* relationship = ModelCast<TKORRelationshipBase>(object)) relationships.append(relationship);
  return relationships;
}

void TKORDataDictionary::PropagateKeys() {
  // A relationship refusing a key that would run round a cycle is reported
  // like any model message.
  PropagateRelationshipKeys(*this, [this](TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object,
                                          const QString& text) { DoMessage(sender, kind, object, text); });
}

void TKORDataDictionary::RefreshRelationships() {
  for (TKORRelationshipBase* relationship : RelationshipsInListOrder()) relationship->ApplyMandatoryParent();
  PropagateKeys();
}

void TKORDataDictionary::ObjectDeleted(TKORNamedObject* object) {
  TKORModelRoot::ObjectDeleted(object);
  if (m_preparing) return;
  if (auto* relationship = dynamic_cast<TKORRelationshipBase*>(object)) relationship->RemoveAllPairs();
}

void TKORDataDictionary::CopyFrom(const TKORDataDictionary& other) {
  if (&other == this) return;
  Reset();
  SetTargetDBMS(other.GetTargetDBMS());
  m_ddSettings->Assign(*other.m_ddSettings);
  for (const TKORNamedObject* object : other) AddCopy(*object);
  SetLastID(other.LastID());
}

void TKORDataDictionary::InsertFromDictionary(const TKORDataDictionary& other) {
  // A snapshot: inserting a dictionary into itself must not meet its own copies.
  QList<TKORNamedObject*> sources;
  sources.reserve(other.Count());
  for (TKORNamedObject* object : other) sources.append(object);
  QHash<int, int> newIDs;
  newIDs.reserve(sources.size());
  QHash<const TKORNamedObject*, int> ownIDs;
  ownIDs.reserve(sources.size());
  for (const TKORNamedObject* source : sources) {
    const int id = NextID();
    ownIDs.insert(source, id);
    // IDs repeated in a damaged model: references go to the first holder.
    if (!newIDs.contains(source->ID())) newIDs.insert(source->ID(), id);
  }
  const auto mapped = [&newIDs](int id) { return newIDs.value(id, -1); };

  QList<QPair<const TKORNamedObject*, TKORNamedObject*>> copies;
  copies.reserve(sources.size());
  for (const TKORNamedObject* source : sources) {
    if (const auto* connection = dynamic_cast<const TKORConnection*>(source);
        connection && (!newIDs.contains(connection->ParentObjectID()) || !newIDs.contains(connection->ChildObjectID()))) {
      DoMessage(nullptr, MessageKind::Warning, nullptr,
                Tr("\"%1\" was left out: one of the objects it connects is missing.").arg(source->GetName()));
      continue;
    }
    TKORNamedObject* copy = AddCopy(*source);
    copy->SetOldID(source->ID());
    copy->SetID(ownIDs.value(source));
    copies.append({source, copy});
  }

  for (const auto& [source, copy] : copies) {
    if (auto* connection = dynamic_cast<TKORConnection*>(copy)) {
      connection->SetParentObjectID(mapped(connection->ParentObjectID()));
      connection->SetChildObjectID(mapped(connection->ChildObjectID()));
    }
    if (copy->AOID() >= 0) copy->SetAOID(mapped(copy->AOID()));
    if (!copy->UseTemplate() && !IsNameUnique(copy->GetName(), copy)) {
      const QString name = GetUniqueName(copy->GetName(), false, copy);
      DoMessage(copy, MessageKind::Hint, copy,
                Tr("\"%1\" was inserted as \"%2\": the name is taken.").arg(copy->GetName(), name));
      copy->SetName(name);
    }
    auto* entity = dynamic_cast<TKOREntity*>(copy);
    if (!entity) continue;
    for (TKORNamedObject* object : entity->Attributes()) {
      auto* attribute = static_cast<TKORAttribute*>(object);
      if (attribute->StoredDomainID() > 0) attribute->SetDomainID(mapped(attribute->StoredDomainID()));
      if (attribute->StoredSequenceID() > 0) attribute->SetSequenceID(mapped(attribute->StoredSequenceID()));
    }
    // The automatic key indexes name the relationship they serve.
    const auto* sourceEntity = static_cast<const TKOREntity*>(source);
    for (int i = 0; i < entity->Indexes().Count() && i < sourceEntity->Indexes().Count(); ++i) {
      auto* index = static_cast<TKORIndex*>(entity->Indexes().GetItem(i));
      const auto* sourceIndex = static_cast<const TKORIndex*>(sourceEntity->Indexes().GetItem(i));
      index->SetAutoIndexKind(sourceIndex->AutoIndexKind());
      index->SetRelationshipID(sourceIndex->RelationshipID() > 0 ? mapped(sourceIndex->RelationshipID())
                                                                  : sourceIndex->RelationshipID());
    }
  }
}

TKORNamedObject* TKORDataDictionary::FindCorresponding(const TKORNamedObject* object) const {
  if (!object) return nullptr;
  if (const auto* constraint = dynamic_cast<const TKORConstraint*>(object)) {
    const TKORTable* table = constraint->GetOwnerTable();
    auto* counterpart = dynamic_cast<TKOREntity*>(table ? FindCorresponding(table) : nullptr);
    return counterpart ? FindCorrespondingConstraint(counterpart->GetConstraints(), *constraint) : nullptr;
  }
  if (const auto* owner = dynamic_cast<const TKOREntity*>(object->Owner())) {
    auto* counterpart = dynamic_cast<TKOREntity*>(FindCorresponding(owner));
    if (!counterpart) return nullptr;
    switch (ObjectTypeOf(object)) {
      case KORObjectType::Attribute:
        return counterpart->Attributes().FindCorresponding(object);
      case KORObjectType::Index:
        return counterpart->Indexes().FindCorresponding(object);
      case KORObjectType::Trigger:
        return counterpart->Triggers().FindCorresponding(object);
      default:
        return nullptr;
    }
  }
  if (const auto* owner = dynamic_cast<const TKORRelationshipBase*>(object->Owner())) {
    auto* counterpart = dynamic_cast<TKORRelationshipBase*>(FindCorresponding(owner));
    return counterpart ? counterpart->Pairs().FindCorresponding(object) : nullptr;
  }
  return TKORModelRoot::FindCorresponding(object);
}

void TKORDataDictionary::ChangeNameCase(int caseMode) { ChangeNameCaseOf(caseMode, nullptr, nullptr, false); }

void TKORDataDictionary::ChangeNameCaseOf(int caseMode, const QList<TKOREntity*>* listedEntities,
                                          const std::vector<QList<TKORConstraint*>>* constraintsOf,
                                          bool sideBySide) {
  TKORModelRoot::ChangeNameCase(caseMode);
  if (caseMode <= 0 || caseMode >= CaseModeNames().size()) return;
  const auto mode = static_cast<TCaseMode>(caseMode);
  const TKORDatabaseSettings* target = GetDatabaseSettings();
  const auto convertTemplate = [mode](TKORNamedObject& object) {
    object.SetNameTemplate(ConvertCase(mode, object.NameTemplate()));
  };
  const auto convert = [target, caseMode](TKORConstraint& constraint) {
    ConvertNameCase(constraint, constraint.GetNameFor(target), caseMode);
  };
  const QList<TKOREntity*> entities = listedEntities ? *listedEntities : EntitiesByID();
  // The tables' own objects, table by table: with the tables and
  // relationships renamed above, no table's names are built from another's
  // objects.
  const auto changeTable = [&](qsizetype i) {
    TKOREntity* entity = entities.at(i);
    entity->Attributes().ChangeNameCase(caseMode);
    for (TKORNamedObject* object : entity->Attributes()) {
      auto* attribute = static_cast<TKORAttribute*>(object);
      // A column constraint not made yet has no template to convert.
      if (TKORConstraint* check = attribute->CheckConstraintIfAny()) convertTemplate(*check);
      if (TKORConstraint* notNull = attribute->NotNullConstraintIfAny()) convertTemplate(*notNull);
      if (TKORConstraint* defaultConstraint = attribute->DefaultConstraintIfAny()) convertTemplate(*defaultConstraint);
    }
    entity->Triggers().ChangeNameCase(caseMode);
    entity->Indexes().ChangeNameCase(caseMode);
    if (constraintsOf) {
      for (TKORConstraint* constraint : (*constraintsOf)[static_cast<std::size_t>(i)]) convert(*constraint);
    } else {
      for (TKORConstraint* constraint : entity->GetConstraints()) convert(*constraint);
    }
    convertTemplate(entity->PKConstraint());
  };
  if (sideBySide) {
    ForEachTableSideBySide(*this, entities, changeTable);
  } else {
    for (qsizetype i = 0; i < entities.size(); ++i) changeTable(i);
  }
  for (TKORRelationshipBase* relationship : RelationshipsByID()) convertTemplate(relationship->FKConstraint());
}

// ---- Services of the model's objects --------------------------------------------------------

// Asked for by every object, over and over: the target's ID is looked at, not copied.
TKORDatabaseSettings* TKORDataDictionary::GetDatabaseSettings() const {
  return m_databaseSettings->ID.isEmpty() ? nullptr : m_databaseSettings.get();
}

TSLDatatypes* TKORDataDictionary::GetDataTypes() const {
  return m_databaseSettings->ID.isEmpty() ? nullptr : m_dataTypes.get();
}

TKORSettingsList* TKORDataDictionary::GetDictionarySettings() const { return m_ddSettings.get(); }

const TKORNamedObject* TKORDataDictionary::FindPackageItem(const QString& packageName, int item) const {
  return m_packages->FindPackageItem(packageName, item);
}

QList<TKORConstraint*> TKORDataDictionary::GetForeignKeyConstraints(const TKOREntity& child) {
  QList<TKORConnection*> connections = ConnectionsByChild(child.ID());
  for (const TKORNamedObject* attached : AttachedObjects(child.ID()))
    connections.append(ConnectionsByChild(attached->ID()));
  // One parent or none: nothing to order, and no list positions to look up.
  if (connections.size() > 1)
    std::sort(connections.begin(), connections.end(),
              [this](const TKORConnection* a, const TKORConnection* b) { return IndexOf(a) < IndexOf(b); });
  QList<TKORConstraint*> constraints;
  for (TKORConnection* connection : connections) {
    auto* relationship = dynamic_cast<TKORRelationshipBase*>(connection);
    if (!relationship || relationship->Pairs().IsEmpty() || relationship->GetChildEntity() != &child) continue;
    BindForeignKeyColumns(*relationship);
    constraints.append(&relationship->FKConstraint());
  }
  return constraints;
}

void TKORDataDictionary::BindForeignKeyColumns(TKORRelationshipBase& relationship) {
  QList<TKORAttribute*> columns;
  relationship.GetForeignKeyAttributes(columns);
  QList<int> ids;
  ids.reserve(columns.size());
  for (const TKORAttribute* column : std::as_const(columns)) ids.append(column->ID());
  relationship.FKConstraint().GetAttributeIDs().SetIDs(ids);
}
