#include "zNamedObjectsList.h"

#include "zConnection.h"
#include "zExceptions.h"
#include "zNameCheckScope.h"
#include "zStrings.h"
#include "zXml.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <typeinfo>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Model", text); }

// Shared by the models of every thread (two versions are loaded side by
// side): a change on any thread moves it on, which only costs the caches of
// the others a look again.
std::atomic<quint64> structureVersion{1};

}  // namespace

quint64 ModelStructureVersion() { return structureVersion.load(std::memory_order_relaxed); }

TKORNamedObjectsList::TKORNamedObjectsList(TKOROwner* owner)
    : m_owner(owner), m_topLevel(!owner || !owner->AsNamedObject()) {}

TKORNamedObjectsList::~TKORNamedObjectsList() { FreeAll(); }

TKORNamedObject* TKORNamedObjectsList::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EKORIndexError(Tr("List index out of bounds (%1).").arg(index));
  return m_items[index].get();
}

namespace {

// A list of a few objects (the columns of a table, the indexes of a table) is
// searched in place until some lookup has built its index: making a hash for
// it costs more than the comparisons it saves, and a model check or script
// run asks once or twice per object of many such lists.
constexpr size_t kSearchedInPlace = 16;

}  // namespace

int TKORNamedObjectsList::IndexOf(const TKORNamedObject* object) const {
  if (!Contains(object)) return -1;
  if (!m_positionsValid && m_items.size() <= kSearchedInPlace) {
    for (size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i].get() == object) return static_cast<int>(i);
    return -1;
  }
  QHash<const TKORNamedObject*, int>& positions = Lookups().positions;
  if (!m_positionsValid) {
    positions.clear();
    positions.reserve(Count());
    for (int i = 0; i < Count(); ++i) positions.insert(m_items[i].get(), i);
    m_positionsValid = true;
  }
  return positions.value(object, -1);
}

TKORNamedObject* TKORNamedObjectsList::Add(std::unique_ptr<TKORNamedObject> object) {
  return Insert(Count(), std::move(object));
}

TKORNamedObject* TKORNamedObjectsList::Insert(int index, std::unique_ptr<TKORNamedObject> object) {
  if (!object) throw EKORError(Tr("A list of model objects cannot hold an empty entry."));
  if (index < 0 || index > Count()) throw EKORIndexError(Tr("List index out of bounds (%1).").arg(index));
  TKORNamedObject* raw = object.get();
  if (raw->m_list) throw EKORError(Tr("The object \"%1\" is already in a list.").arg(raw->GetName()));
  m_items.insert(m_items.begin() + index, std::move(object));
  raw->m_list = this;
  const bool appended = index == Count() - 1;
  if (m_positionsValid && appended)
    m_lookups->positions.insert(raw, index);
  else
    InvalidatePositions();
  IndexObject(raw);
  // An object put before others moves them up one place.
  if (!appended) {
    if (const auto* connection = dynamic_cast<const TKORConnection*>(raw))
      RekeyConnectionsInto(connection->ChildObjectID());
    RekeyPositions(index + 1, Count() - 1);
  }
  return raw;
}

std::unique_ptr<TKORNamedObject> TKORNamedObjectsList::Take(TKORNamedObject* object) {
  const int index = IndexOf(object);
  if (index < 0) return nullptr;
  return Remove(index);
}

std::unique_ptr<TKORNamedObject> TKORNamedObjectsList::Remove(int index) {
  // Keyed while the list is still whole: the stale list names no object that
  // has left it.
  KeyStaleNames();
  std::unique_ptr<TKORNamedObject> object = std::move(m_items[index]);
  m_items.erase(m_items.begin() + index);
  UnindexObject(object.get());
  object->m_list = nullptr;
  const bool wasLast = index == Count();
  if (m_positionsValid && wasLast)
    m_lookups->positions.remove(object.get());
  else
    InvalidatePositions();
  // The objects after it move down one place.
  if (!wasLast) {
    if (const auto* connection = dynamic_cast<const TKORConnection*>(object.get()))
      RekeyConnectionsInto(connection->ChildObjectID());
    RekeyPositions(index, Count() - 1);
  }
  return object;
}

void TKORNamedObjectsList::Move(int from, int to) {
  if (from < 0 || from >= Count()) throw EKORIndexError(Tr("List index out of bounds (%1).").arg(from));
  if (to < 0 || to >= Count()) throw EKORIndexError(Tr("List index out of bounds (%1).").arg(to));
  if (from == to) return;
  if (from < to)
    std::rotate(m_items.begin() + from, m_items.begin() + from + 1, m_items.begin() + to + 1);
  else
    std::rotate(m_items.begin() + to, m_items.begin() + from, m_items.begin() + from + 1);
  InvalidatePositions();
  NameSourcesChanged();
  Reordered(m_items[to].get());
  RekeyPositions(std::min(from, to), std::max(from, to));
}

void TKORNamedObjectsList::Exchange(int index1, int index2) {
  GetItem(index1);
  GetItem(index2);
  std::swap(m_items[index1], m_items[index2]);
  NameSourcesChanged();
  if (m_positionsValid) {
    m_lookups->positions[m_items[index1].get()] = index1;
    m_lookups->positions[m_items[index2].get()] = index2;
  }
  Reordered(m_items[index1].get());
  Reordered(m_items[index2].get());
  RekeyPositions(index1, index1);
  RekeyPositions(index2, index2);
}

// ---- Indexes ----------------------------------------------------------------------------

void TKORNamedObjectsList::IndexObject(TKORNamedObject* object) {
  NameSourcesChanged();
  if (m_topLevel) structureVersion.fetch_add(1, std::memory_order_relaxed);
  if (m_idIndexed) m_lookups->byID.Insert(object->ID(), object);
  if (m_oldIdIndexed) m_lookups->byOldID.Insert(object->OldID(), object);
  if (m_aoidIndexed) m_lookups->byAOID.Insert(object->AOID(), object);
  if (object->DeleteWhenNotParent() || object->DeleteWhenNotChild()) Lookups().orphanCandidates.insert(object);
  // Ends before the name: a connection's name may count the connections into
  // its child, itself among them.
  if (auto* connection = object->AsConnection()) {
    Lookups().byParent.Insert(connection->ParentObjectID(), connection);
    m_lookups->byChild.Insert(connection->ChildObjectID(), connection);
  }
  if (m_nameIndexed) m_lookups->staleNames.push_back(object);
}

void TKORNamedObjectsList::IndexName(TKORNamedObject* object, const QString& key) const {
  TLookups& lookups = Lookups();
  lookups.nameKeys.insert(object, key);
  lookups.byName.Insert(key, object);
}

namespace {

// Indexes every object of the list by one of its numbers, once.
template <class KeyOf>
void BuildIndex(const std::vector<std::unique_ptr<TKORNamedObject>>& items, bool& built,
                TObjectIndex<int, TKORNamedObject>& index, KeyOf keyOf) {
  if (built) return;
  for (const auto& object : items) index.Insert(keyOf(*object), object.get());
  built = true;
}

}  // namespace

void TKORNamedObjectsList::EnsureIdIndex() const {
  if (m_idIndexed) return;
  BuildIndex(m_items, m_idIndexed, Lookups().byID, [](const TKORNamedObject& object) { return object.ID(); });
}

void TKORNamedObjectsList::IndexForFindingByID() const {
  EnsureIdIndex();
  EnsureAoidIndex();
  if (!m_items.empty()) IndexOf(m_items.back().get());
}

void TKORNamedObjectsList::EnsureOldIdIndex() const {
  if (m_oldIdIndexed) return;
  BuildIndex(m_items, m_oldIdIndexed, Lookups().byOldID, [](const TKORNamedObject& object) { return object.OldID(); });
}

void TKORNamedObjectsList::EnsureAoidIndex() const {
  if (m_aoidIndexed) return;
  BuildIndex(m_items, m_aoidIndexed, Lookups().byAOID, [](const TKORNamedObject& object) { return object.AOID(); });
}

void TKORNamedObjectsList::EnsureNameIndex() const {
  if (m_nameIndexed) return;
  // Sized once for the whole list: the dictionary of a large model indexes
  // tens of thousands of names here, and a hash grown step by step would
  // write each of them again at every step.
  const auto size = static_cast<qsizetype>(m_items.size());
  TLookups& lookups = Lookups();
  lookups.byName.Reserve(size);
  lookups.nameKeys.reserve(size);
  for (const auto& object : m_items) IndexName(object.get(), FoldName(object->GetName()));
  m_nameIndexed = true;
}

void TKORNamedObjectsList::UnindexObject(TKORNamedObject* object) {
  NameSourcesChanged();
  if (m_topLevel) structureVersion.fetch_add(1, std::memory_order_relaxed);
  if (!m_lookups) return;
  TLookups& lookups = *m_lookups;
  if (m_idIndexed) lookups.byID.Remove(object->ID(), object);
  if (m_oldIdIndexed) lookups.byOldID.Remove(object->OldID(), object);
  if (m_aoidIndexed) lookups.byAOID.Remove(object->AOID(), object);
  if (m_nameIndexed) lookups.byName.Remove(lookups.nameKeys.take(object), object);
  lookups.uniqueCounters.clear();
  lookups.orphanCandidates.remove(object);
  if (auto* connection = object->AsConnection()) {
    lookups.byParent.Remove(connection->ParentObjectID(), connection);
    lookups.byChild.Remove(connection->ChildObjectID(), connection);
  }
}

void TKORNamedObjectsList::IdChanged(TKORNamedObject* object, int oldID) {
  if (m_topLevel) structureVersion.fetch_add(1, std::memory_order_relaxed);
  if (m_idIndexed) {
    m_lookups->byID.Remove(oldID, object);
    m_lookups->byID.Insert(object->ID(), object);
  }
  // Connections find their ends by ID: those at the old and the new ID now
  // name other objects.
  RekeyConnectionsAt(oldID);
  RekeyConnectionsAt(object->ID());
}

void TKORNamedObjectsList::OldIdChanged(TKORNamedObject* object, int oldValue) {
  if (!m_oldIdIndexed) return;
  m_lookups->byOldID.Remove(oldValue, object);
  m_lookups->byOldID.Insert(object->OldID(), object);
}

void TKORNamedObjectsList::AoidChanged(TKORNamedObject* object, int oldValue) {
  if (m_topLevel) structureVersion.fetch_add(1, std::memory_order_relaxed);
  if (!m_aoidIndexed) return;
  m_lookups->byAOID.Remove(oldValue, object);
  m_lookups->byAOID.Insert(object->AOID(), object);
}

void TKORNamedObjectsList::NameChangedIn(TKORNamedObject* object) {
  // Everything below re-keys names: nothing to do before they are indexed,
  // but a name given up may be offered again.
  if (!m_nameIndexed) {
    ForgetUniqueCounters();
    return;
  }
  RekeyName(object);
  // Connections may build their names from their ends' names and
  // abbreviations; an end reports a change of either here. A subcategory at a
  // connection's end stands for the table it is attached to.
  if (dynamic_cast<const TKORConnection*>(object)) return;
  const int id = object->ID();
  RekeyConnectionsAt(id);
  // -1 is the AOID of every object attached to none.
  if (id == -1) return;
  EnsureAoidIndex();
  for (const TKORNamedObject* attached : m_lookups->byAOID.Values(id)) RekeyConnectionsAt(attached->ID());
}

void TKORNamedObjectsList::RekeyName(TKORNamedObject* object) {
  if (object->m_list != this) return;
  // A short list searched in place keeps no keys, yet a name given up may
  // be offered again.
  if (!m_nameIndexed) {
    ForgetUniqueCounters();
    return;
  }
  m_lookups->staleNames.push_back(object);
}

void TKORNamedObjectsList::KeyStaleNames() const {
  if (!m_nameIndexed || m_lookups->staleNames.empty()) return;
  // Taken out first: building a name may look up other objects.
  std::vector<TKORNamedObject*> stale;
  stale.swap(m_lookups->staleNames);
  std::sort(stale.begin(), stale.end());
  stale.erase(std::unique(stale.begin(), stale.end()), stale.end());
  for (TKORNamedObject* object : stale) KeyName(object);
}

void TKORNamedObjectsList::KeyName(TKORNamedObject* object) const {
  const QString key = FoldName(object->GetName());
  TLookups& lookups = *m_lookups;
  const auto known = lookups.nameKeys.find(object);
  if (known == lookups.nameKeys.end()) {
    IndexName(object, key);
    return;
  }
  if (*known == key) return;
  lookups.byName.Remove(*known, object);
  // A name given up may be offered again.
  lookups.uniqueCounters.clear();
  *known = key;
  lookups.byName.Insert(key, object);
}

void TKORNamedObjectsList::ReindexNames() {
  // Built again with the names as they are when next asked for.
  m_nameIndexed = false;
  if (!m_lookups) return;
  m_lookups->byName.Clear();
  m_lookups->nameKeys.clear();
  m_lookups->staleNames.clear();
  m_lookups->uniqueCounters.clear();
}

void TKORNamedObjectsList::OrphanFlagsChanged(TKORNamedObject* object) {
  if (object->DeleteWhenNotParent() || object->DeleteWhenNotChild())
    Lookups().orphanCandidates.insert(object);
  else if (m_lookups)
    m_lookups->orphanCandidates.remove(object);
}

void TKORNamedObjectsList::ConnectionEndsChanged(TKORConnection* connection, int oldParent, int oldChild) {
  NameSourcesChanged();
  if (m_topLevel) structureVersion.fetch_add(1, std::memory_order_relaxed);
  TLookups& lookups = Lookups();
  lookups.byParent.Remove(oldParent, connection);
  lookups.byParent.Insert(connection->ParentObjectID(), connection);
  lookups.byChild.Remove(oldChild, connection);
  lookups.byChild.Insert(connection->ChildObjectID(), connection);
  if (connection->UseTemplate()) RekeyName(connection);
  if (oldChild != connection->ChildObjectID()) {
    RekeyConnectionsInto(oldChild);
    RekeyConnectionsInto(connection->ChildObjectID());
  }
}

void TKORNamedObjectsList::RekeyConnectionsInto(int childID) {
  if (!m_lookups) return;
  for (TKORConnection* connection : m_lookups->byChild.Values(childID))
    if (connection->UseTemplate()) RekeyName(connection);
}

void TKORNamedObjectsList::RekeyConnectionsAt(int id) {
  if (!m_lookups) return;
  for (TKORConnection* connection : m_lookups->byParent.Values(id))
    if (connection->UseTemplate()) RekeyName(connection);
  RekeyConnectionsInto(id);
}

void TKORNamedObjectsList::RekeyPositions(int from, int to) {
  if (!m_namesCountPositions) return;
  for (int i = std::max(from, 0); i <= to && i < Count(); ++i)
    if (m_items[i]->UseTemplate()) RekeyName(m_items[i].get());
}

void TKORNamedObjectsList::Reordered(TKORNamedObject* object) {
  if (const auto* connection = dynamic_cast<const TKORConnection*>(object))
    RekeyConnectionsInto(connection->ChildObjectID());
}

template <class T>
QList<T*> TKORNamedObjectsList::InListOrder(QList<T*> objects) const {
  if (objects.size() > 1)
    std::sort(objects.begin(), objects.end(), [this](T* a, T* b) { return IndexOf(a) < IndexOf(b); });
  return objects;
}

// ---- IDs --------------------------------------------------------------------------------

int TKORNamedObjectsList::NextID() {
  if (m_lastID >= kLastIDLimit) throw EKORError(Tr("The model has no object IDs left."));
  return ++m_lastID;
}

void TKORNamedObjectsList::CheckLastID() {
  for (const auto& object : m_items)
    if (object->ID() > m_lastID) {
      RecalcLastID();
      break;
    }
  if (m_lastID > kLastIDLimit)
    throw EKORFormatError(Tr("The object IDs of the file reach %1, beyond the largest ID a model can use (%2).")
                              .arg(m_lastID)
                              .arg(kLastIDLimit));
}

void TKORNamedObjectsList::RecalcLastID() {
  int last = 1;
  for (const auto& object : m_items) last = std::max(last, object->ID());
  m_lastID = last;
}

TKORNamedObject* TKORNamedObjectsList::FindByID(int id) const {
  if (!m_idIndexed && m_items.size() <= kSearchedInPlace) {
    for (const auto& object : m_items)
      if (object->ID() == id) return object.get();
    return nullptr;
  }
  EnsureIdIndex();
  if (TKORNamedObject* single = m_lookups->byID.Single(id)) return single;
  const QList<TKORNamedObject*> found = FindAllByID(id);
  return found.isEmpty() ? nullptr : found.first();
}

QList<TKORNamedObject*> TKORNamedObjectsList::FindAllByID(int id) const {
  EnsureIdIndex();
  return InListOrder(m_lookups->byID.Values(id));
}

bool TKORNamedObjectsList::ContainsID(int id) const {
  if (!m_idIndexed && m_items.size() <= kSearchedInPlace)
    return std::any_of(m_items.cbegin(), m_items.cend(), [id](const auto& object) { return object->ID() == id; });
  EnsureIdIndex();
  return m_lookups->byID.Contains(id);
}

bool TKORNamedObjectsList::HasSharedIDs() const {
  EnsureIdIndex();
  return m_lookups->byID.HasSharedKeys();
}

bool TKORNamedObjectsList::IsIDUnique(int id, const TKORNamedObject* except) const {
  if (!m_idIndexed && m_items.size() <= kSearchedInPlace)
    return std::none_of(m_items.cbegin(), m_items.cend(),
                        [id, except](const auto& object) { return object.get() != except && object->ID() == id; });
  EnsureIdIndex();
  for (TKORNamedObject* object : m_lookups->byID.Values(id))
    if (object != except) return false;
  return true;
}

TKORNamedObject* TKORNamedObjectsList::FindByOldID(int oldID) const {
  EnsureOldIdIndex();
  if (TKORNamedObject* single = m_lookups->byOldID.Single(oldID)) return single;
  const QList<TKORNamedObject*> found = InListOrder(m_lookups->byOldID.Values(oldID));
  return found.isEmpty() ? nullptr : found.first();
}

void TKORNamedObjectsList::ResetOldIDs() {
  for (const auto& object : m_items) object->SetOldID(-1);
}

// ---- Names ------------------------------------------------------------------------------

QList<TKORNamedObject*> TKORNamedObjectsList::NamedLike(const QString& name) const {
  if (!m_nameIndexed && m_items.size() <= kSearchedInPlace) {
    QList<TKORNamedObject*> found;
    for (const auto& object : m_items)
      if (SameText(object->GetName(), name)) found.append(object.get());
    return found;
  }
  EnsureNameIndex();
  KeyStaleNames();
  const QString key = FoldName(name);
  QList<TKORNamedObject*> found = m_lookups->byName.Values(key);
  found.removeIf([&key](const TKORNamedObject* object) { return !HasNameKey(object, key); });
  return InListOrder(found);
}

bool TKORNamedObjectsList::HasNameKey(const TKORNamedObject* object, const QString& key) {
  // A name built from a template can change with another object; the entry is
  // trusted only while the object still answers to it.
  return !object->UseTemplate() || FoldName(object->GetName()) == key;
}

TKORNamedObject* TKORNamedObjectsList::FindByName(const QString& name) const {
  const QList<TKORNamedObject*> found = NamedLike(name);
  return found.isEmpty() ? nullptr : found.first();
}

bool TKORNamedObjectsList::NameExists(const QString& name) const { return !NamedLike(name).isEmpty(); }

bool TKORNamedObjectsList::IsNameUnique(const QString& name, const TKORNamedObject* except) const {
  if (!m_nameIndexed && m_items.size() <= kSearchedInPlace) {
    for (const auto& object : m_items)
      if (object.get() != except && SameText(object->GetName(), name)) return false;
    return true;
  }
  if (!m_nameIndexed)
    if (const std::optional<bool> unique = TKORNameCheckScope::IsNameUnique(*this, name, except)) return *unique;
  EnsureNameIndex();
  KeyStaleNames();
  const QString key = FoldName(name);
  return !m_lookups->byName.AnyOf(
      key, [&](const TKORNamedObject* object) { return object != except && HasNameKey(object, key); });
}

QString TKORNamedObjectsList::GetUniqueName(const QString& base, bool forceNumber,
                                            const TKORNamedObject* except) const {
  // An object outside this list takes no name here: naming a new object
  // before it is added may use the memo below.
  if (except && except->OwningList() != this) except = nullptr;
  if (!forceNumber && IsNameUnique(base, except)) return base;
  // The counters below the remembered one were taken when last tried, and no
  // name has been given up since: naming many objects from one base stays
  // linear. With an excepted object a taken name may count as free, so the
  // memo is neither used nor filled. A short list searched in place is tried
  // from 1, a few comparisons, and keeps no memo: every table would hold a
  // hash for the default names of its columns.
  const bool memo = !except && (m_nameIndexed || m_items.size() > kSearchedInPlace);
  // Names given up since the index was read clear the memo.
  KeyStaleNames();
  const QString baseKey = memo ? FoldName(base) : QString();
  QHash<QString, int>* counters = memo ? &Lookups().uniqueCounters : nullptr;
  int counter = counters ? std::max(1, counters->value(baseKey, 1)) : 1;
  // Ends: every taken candidate is the name of another object of the list.
  while (!IsNameUnique(base + QString::number(counter), except)) ++counter;
  if (counters) counters->insert(baseKey, counter);
  return base + QString::number(counter);
}

QString TKORNamedObjectsList::MakeUniqueName(const QString& base, int maxLength, bool forceNumber,
                                             const TKORNamedObject* except) const {
  QString result = GetUniqueName(base, forceNumber, except);
  if (maxLength < 0) return result;
  // Shorten the base so that the counter fits; a base is never cut to nothing,
  // which would make names of digits alone or an empty name.
  for (qsizetype cut = 1; result.size() > maxLength; ++cut) {
    if (base.size() - cut < 1)
      throw EKORNameError(Tr("No unique name of at most %1 characters can be made from \"%2\".")
                              .arg(QString::number(maxLength), base));
    result = GetUniqueName(base.left(base.size() - cut), forceNumber, except);
  }
  return result;
}

void TKORNamedObjectsList::GetNames(QStringList& names) const {
  names.reserve(names.size() + Count());
  for (const auto& object : m_items) names.append(object->GetName());
}

// ---- Sorting ----------------------------------------------------------------------------

namespace {

template <class Key, class Less>
void SortItems(std::vector<std::unique_ptr<TKORNamedObject>>& items, const std::vector<Key>& keys, Less less) {
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(keys[a], keys[b]); });
  std::vector<std::unique_ptr<TKORNamedObject>> sorted;
  sorted.reserve(items.size());
  for (size_t index : order) sorted.push_back(std::move(items[index]));
  items = std::move(sorted);
}

}  // namespace

void TKORNamedObjectsList::SortByName() {
  struct Key {
    QString folded;
    QString name;
  };
  std::vector<Key> keys;
  keys.reserve(m_items.size());
  for (const auto& object : m_items) {
    const QString name = object->GetName();
    keys.push_back({UpperText(name), name});
  }
  // Names equal but for case: the lower-case spelling first (a, A), so that a
  // list sorts the same however often it is sorted.
  SortItems(m_items, keys, [](const Key& a, const Key& b) {
    const int byFolded = a.folded.compare(b.folded);
    if (byFolded != 0) return byFolded < 0;
    return a.name.compare(b.name) > 0;
  });
  Resorted();
}

void TKORNamedObjectsList::SortByPosNR() {
  std::vector<int> keys;
  keys.reserve(m_items.size());
  for (const auto& object : m_items) keys.push_back(object->PosNR());
  SortItems(m_items, keys, std::less<int>());
  Resorted();
}

void TKORNamedObjectsList::SortByID() {
  std::vector<int> keys;
  keys.reserve(m_items.size());
  for (const auto& object : m_items) keys.push_back(object->ID());
  SortItems(m_items, keys, std::less<int>());
  Resorted();
}

void TKORNamedObjectsList::Resorted() {
  InvalidatePositions();
  NameSourcesChanged();
  // Any name built from a position may have moved.
  for (const auto& object : m_items)
    if (object->UseTemplate() && (m_namesCountPositions || dynamic_cast<const TKORConnection*>(object.get())))
      RekeyName(object.get());
}

// ---- Whole-list operations -------------------------------------------------------------

void TKORNamedObjectsList::ChangeNameCase(int caseMode) {
  if (caseMode <= 0 || caseMode >= CaseModeNames().size()) return;
  // By index: a name-change callback may not free objects, but it may look them up.
  for (int i = 0; i < Count(); ++i) {
    TKORNamedObject* object = m_items[i].get();
    ConvertNameCase(*object, object->GetName(), caseMode);
  }
}

void TKORNamedObjectsList::ConvertNameCase(TKORNamedObject& object, const QString& name, int caseMode) {
  const auto mode = static_cast<TCaseMode>(caseMode);
  const QString converted = ConvertCase(mode, name);
  object.SetName(converted);
  // A name fixed from its template shares the template's text.
  const QString& nameTemplate = object.NameTemplate();
  if (nameTemplate.size() == name.size() && nameTemplate.constData() == name.constData())
    object.SetNameTemplate(converted);
  else
    object.SetNameTemplate(ConvertCase(mode, nameTemplate));
}

void TKORNamedObjectsList::FindText(const QString& text, bool caseSensitive, bool wholeWords,
                                    const TKORMessageEvent& onMessage) {
  for (int i = 0; i < Count(); ++i) m_items[i]->FindText(text, caseSensitive, wholeWords, onMessage);
}

QString TKORNamedObjectsList::WriteCollection(const std::function<bool(const TKORNamedObject&)>& filter,
                                              const QString& tag) const {
  QString text;
  WriteCollectionTo(text, filter, tag);
  return text;
}

void TKORNamedObjectsList::WriteCollectionTo(QString& out, const std::function<bool(const TKORNamedObject&)>& filter,
                                             const QString& tag) const {
  XmlAppendBlockOpen(out, tag);
  for (const auto& object : m_items)
    if (filter(*object)) object->WriteElementTo(out, QString());
  XmlAppendBlockClose(out, tag);
}

// ---- Deleting ---------------------------------------------------------------------------

QList<TKORConnection*> TKORNamedObjectsList::ConnectionsByParent(int id) const {
  return m_lookups ? InListOrder(m_lookups->byParent.Values(id)) : QList<TKORConnection*>();
}

QList<TKORConnection*> TKORNamedObjectsList::ConnectionsByChild(int id) const {
  return m_lookups ? InListOrder(m_lookups->byChild.Values(id)) : QList<TKORConnection*>();
}

QList<TKORNamedObject*> TKORNamedObjectsList::AttachedObjects(int id) const {
  EnsureAoidIndex();
  QList<TKORNamedObject*> found = m_lookups->byAOID.Values(id);
  found.removeIf([](const TKORNamedObject* object) { return object->Deleting(); });
  return InListOrder(found);
}

QList<TKORNamedObject*> TKORNamedObjectsList::ObjectsWithoutParentConnection() const {
  QList<TKORNamedObject*> found;
  if (!m_lookups) return found;
  for (TKORNamedObject* object : m_lookups->orphanCandidates)
    if (!object->Deleting() && object->DeleteWhenNotParent() && !m_lookups->byParent.Contains(object->ID()))
      found.append(object);
  return InListOrder(found);
}

QList<TKORNamedObject*> TKORNamedObjectsList::ObjectsWithoutChildConnection() const {
  QList<TKORNamedObject*> found;
  if (!m_lookups) return found;
  for (TKORNamedObject* object : m_lookups->orphanCandidates)
    if (!object->Deleting() && object->DeleteWhenNotChild() && !m_lookups->byChild.Contains(object->ID()))
      found.append(object);
  return InListOrder(found);
}

void TKORNamedObjectsList::DeleteObject(TKORNamedObject* object) {
  if (!Contains(object)) return;
  object->m_deleting = true;
  const int id = object->ID();

  // Connections at the object go first. One already being deleted further up
  // the call chain is still in the list and is left to that call.
  auto nextConnection = [&]() -> TKORConnection* {
    QList<TKORConnection*> connections = ConnectionsByParent(id);
    connections.append(ConnectionsByChild(id));
    TKORConnection* first = nullptr;
    int firstIndex = -1;
    for (TKORConnection* connection : connections) {
      if (connection == object || connection->Deleting()) continue;
      const int index = IndexOf(connection);
      if (!first || index < firstIndex) {
        first = connection;
        firstIndex = index;
      }
    }
    return first;
  };
  while (TKORConnection* connection = nextConnection()) DeleteObject(connection);

  std::unique_ptr<TKORNamedObject> owned = Take(object);

  auto firstOf = [](const QList<TKORNamedObject*>& objects) { return objects.isEmpty() ? nullptr : objects.first(); };
  while (TKORNamedObject* attached = firstOf(AttachedObjects(id))) DeleteObject(attached);
  while (TKORNamedObject* orphan = firstOf(ObjectsWithoutParentConnection())) DeleteObject(orphan);
  while (TKORNamedObject* orphan = firstOf(ObjectsWithoutChildConnection())) DeleteObject(orphan);

  ObjectDeleted(object);
}

void TKORNamedObjectsList::DeleteByID(int id) {
  if (TKORNamedObject* object = FindByID(id)) DeleteObject(object);
}

void TKORNamedObjectsList::FreeAll() {
  if (m_topLevel) structureVersion.fetch_add(1, std::memory_order_relaxed);
  m_idIndexed = m_oldIdIndexed = m_aoidIndexed = m_nameIndexed = false;
  m_positionsValid = false;
  // The callback stays; every index goes.
  if (m_lookups) {
    TKORNotifyEvent onDelete = std::move(m_lookups->onDelete);
    m_lookups.reset();
    if (onDelete) Lookups().onDelete = std::move(onDelete);
  }
  // Last first: a later object may still refer to an earlier one.
  while (!m_items.empty()) {
    std::unique_ptr<TKORNamedObject> object = std::move(m_items.back());
    m_items.pop_back();
    object->m_list = nullptr;
  }
}

void TKORNamedObjectsList::ObjectDeleted(TKORNamedObject* object) {
  if (m_lookups && m_lookups->onDelete)
    m_lookups->onDelete(object);
  else if (m_ownerGetsDeletes && m_owner)
    m_owner->OwnedObjectDeleted(object);
}

const TKORNotifyEvent& TKORNamedObjectsList::OnDelete() const {
  static const TKORNotifyEvent none;
  return m_lookups ? m_lookups->onDelete : none;
}

void TKORNamedObjectsList::SetOnDelete(TKORNotifyEvent event) {
  if (!event && !m_lookups) return;
  Lookups().onDelete = std::move(event);
}

TKORNamedObjectsList::TLookups& TKORNamedObjectsList::Lookups() const {
  if (!m_lookups) m_lookups = std::make_unique<TLookups>();
  return *m_lookups;
}

// ---- TKORDatabaseObjectsList ----------------------------------------------------------------

void TKORDatabaseObjectsList::GetObjectsOfType(TKORObjectType objectType, QList<TKORDatabaseObject*>& out) const {
  for (TKORNamedObject* object : *this)
    if (auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object);
        databaseObject && databaseObject->ObjectType() == objectType)
      out.append(databaseObject);
}

TKORDatabaseObject* TKORDatabaseObjectsList::FindByTypeAndName(TKORObjectType objectType, const QString& name) const {
  for (TKORNamedObject* object : NamedLike(name))
    if (auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object);
        databaseObject && databaseObject->ObjectType() == objectType)
      return databaseObject;
  return nullptr;
}

void TKORDatabaseObjectsList::GetNamesOfType(TKORObjectType objectType, QStringList& names) const {
  for (TKORNamedObject* object : *this)
    if (auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object);
        databaseObject && databaseObject->ObjectType() == objectType)
      names.append(object->GetName());
}

TKORNamedObject* TKORDatabaseObjectsList::FindCorresponding(const TKORNamedObject* object) const {
  if (!object) return nullptr;
  // The first object of the ID in list order is nearly always the one: found
  // without listing every object of the ID.
  TKORNamedObject* first = FindByID(object->ID());
  if (!first || typeid(*first) == typeid(*object)) return first;
  for (TKORNamedObject* candidate : FindAllByID(object->ID()))
    if (typeid(*candidate) == typeid(*object)) return candidate;
  return nullptr;
}

void TKORDatabaseObjectsList::CheckUniqueIDs() const {
  // The list's own look-up by ID: in place for a short list, its index else.
  for (int i = 0; i < Count(); ++i) {
    const TKORNamedObject* object = GetItem(i);
    if (IsIDUnique(object->ID(), object)) continue;
    const QList<TKORNamedObject*> sharing = FindAllByID(object->ID());
    ThrowSharedID(*sharing.at(0), *sharing.at(1));
  }
}

void ThrowSharedID(const TKORNamedObject& first, const TKORNamedObject& second) {
  const auto typeName = [](const TKORNamedObject& object) {
    const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(&object);
    return ObjectTypeName(databaseObject ? databaseObject->ObjectType() : KORObjectType::None);
  };
  throw EKORFormatError(
      Tr("The object ID %1 is given to both %2 \"%3\" and %4 \"%5\"; each object needs an ID of its own.")
          .arg(QString::number(first.ID()), typeName(first), first.GetName(), typeName(second), second.GetName()));
}
