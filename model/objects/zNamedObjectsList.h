#pragma once

#include "zNamedObject.h"
#include "zObjectIndex.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

class TKORConnection;

// A process-wide counter that grows whenever an object enters or leaves a list
// of top-level objects (a list not owned by a model object: the dictionary),
// or changes its ID, AOID or connection ends there. What is derived from the
// shape of a model (the entities at a relationship's ends, cycles of
// relationships) is kept while it stays the same; columns, indexes and key
// pairs coming and going leave it alone.
quint64 ModelStructureVersion();

// An ordered, owning list of named objects: issues IDs (a new list issues 2
// first), finds objects by ID and by name through hash indexes kept in step on
// insert, rename and delete, makes unique names, deletes with the cascade over
// connections and attached objects, sorts, and writes the collection block.
class TKORNamedObjectsList : public TKOROwner {
public:
  class const_iterator {
  public:
    using Base = std::vector<std::unique_ptr<TKORNamedObject>>::const_iterator;
    explicit const_iterator(Base it) : m_it(it) {}
    TKORNamedObject* operator*() const { return m_it->get(); }
    const_iterator& operator++() {
      ++m_it;
      return *this;
    }
    bool operator!=(const const_iterator& other) const { return m_it != other.m_it; }
    bool operator==(const const_iterator& other) const { return m_it == other.m_it; }

  private:
    Base m_it;
  };

  // `owner` is the object the list belongs to, if any (an entity for its
  // attributes); the objects' own owners are set when they are created.
  explicit TKORNamedObjectsList(TKOROwner* owner = nullptr);
  // Frees the objects from the last to the first: a later object may still
  // refer to an earlier one. No OnDelete fires.
  ~TKORNamedObjectsList() override;
  TKORNamedObjectsList(const TKORNamedObjectsList&) = delete;
  TKORNamedObjectsList& operator=(const TKORNamedObjectsList&) = delete;

  TKOROwner* Owner() const { return m_owner; }

  int Count() const { return static_cast<int>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  // Throws EKORIndexError for an index outside the list.
  TKORNamedObject* GetItem(int index) const;
  TKORNamedObject* operator[](int index) const { return GetItem(index); }
  const_iterator begin() const { return const_iterator(m_items.begin()); }
  const_iterator end() const { return const_iterator(m_items.end()); }
  // -1 when the object is not in this list.
  int IndexOf(const TKORNamedObject* object) const;
  bool Contains(const TKORNamedObject* object) const { return object && object->OwningList() == this; }

  // Takes ownership; the object keeps its ID (give it NextID first when new).
  TKORNamedObject* Add(std::unique_ptr<TKORNamedObject> object);
  template <class T>
  T* Add(std::unique_ptr<T> object) {
    T* raw = object.get();
    Add(std::unique_ptr<TKORNamedObject>(std::move(object)));
    return raw;
  }
  TKORNamedObject* Insert(int index, std::unique_ptr<TKORNamedObject> object);
  // Removes the object without freeing it and without cascade; none when it is
  // not in this list.
  std::unique_ptr<TKORNamedObject> Take(TKORNamedObject* object);
  // Moves the object at `from` to `to`; the others shift.
  void Move(int from, int to);
  void Exchange(int index1, int index2);

  // IDs.
  int LastID() const { return m_lastID; }
  void SetLastID(int value) { m_lastID = value; }
  // The largest ID a list hands out or reads: far below the integer limit, so
  // that a model read from a file still has room for every object it may gain.
  static constexpr int kLastIDLimit = 2147483647 - (1 << 24);
  // Raises EKORError instead of passing kLastIDLimit.
  int NextID();
  // Raises LastID when an object has a larger ID, so IDs read are never issued
  // again; raises EKORFormatError when LastID is then beyond kLastIDLimit (a
  // damaged or forged file), as no further ID could be issued without overflow.
  void CheckLastID();
  // LastID := the largest ID in the list, at least 1.
  void RecalcLastID();
  // The first object in list order with the ID; none when there is none.
  TKORNamedObject* FindByID(int id) const;
  // Every object with the ID, in list order (IDs read from a damaged file may repeat).
  QList<TKORNamedObject*> FindAllByID(int id) const;
  bool ContainsID(int id) const;
  bool IsIDUnique(int id, const TKORNamedObject* except) const;
  // Whether two objects of the list share an ID.
  bool HasSharedIDs() const;
  TKORNamedObject* FindByOldID(int oldID) const;
  void ResetOldIDs();

  // Names (through GetName, ignoring case).
  TKORNamedObject* FindByName(const QString& name) const;
  bool NameExists(const QString& name) const;
  template <class T>
  T* FindByClassAndName(const QString& name) const {
    for (TKORNamedObject* object : NamedLike(name))
      if (T* typed = dynamic_cast<T*>(object)) return typed;
    return nullptr;
  }
  virtual bool IsNameUnique(const QString& name, const TKORNamedObject* except) const;
  // base, base1, base2, ... (forced: base1, base2, ...): the first free one.
  QString GetUniqueName(const QString& base, bool forceNumber, const TKORNamedObject* except) const;
  // GetUniqueName, shortening the base until the name with its counter fits in
  // maxLength (negative: no limit). Throws EKORNameError when even a one-character
  // base with its counter does not fit.
  QString MakeUniqueName(const QString& base, int maxLength, bool forceNumber, const TKORNamedObject* except) const;
  void GetNames(QStringList& names) const;
  // Re-keys every name; for callers that changed what template-built names
  // answer without firing NameChanged.
  void ReindexNames();
  // Set for lists whose members' template-built names may hold their position
  // in the list (the %counter% of indexes and table constraints): inserting,
  // removing and reordering then re-key the members whose position changed.
  // Connections are always re-keyed with the connections into the same child,
  // which a relationship's %counter% counts.
  bool NamesCountPositions() const { return m_namesCountPositions; }
  void SetNamesCountPositions(bool value) { m_namesCountPositions = value; }

  // Classes (the class or a descendant), in list order.
  template <class T>
  void GetObjectsOfClass(QList<T*>& out) const {
    for (const auto& object : m_items)
      if (T* typed = dynamic_cast<T*>(object.get())) out.append(typed);
  }
  template <class T>
  int CountOfClass() const {
    int count = 0;
    for (const auto& object : m_items)
      if (dynamic_cast<T*>(object.get())) ++count;
    return count;
  }
  template <class T>
  T* FindFirstOfClass() const {
    return FindNextOfClass<T>(0);
  }
  template <class T>
  T* FindNextOfClass(int index) const {
    for (int i = std::max(index, 0); i < Count(); ++i)
      if (T* typed = dynamic_cast<T*>(m_items[i].get())) return typed;
    return nullptr;
  }

  // Sorting. By name: ignoring case; of equal names the later one comes first.
  // By PosNR and by ID: ascending, equal values keep their order.
  void SortByName();
  void SortByPosNR();
  void SortByID();

  // Case modes 0-4 of ConvertCase; 0 does nothing.
  virtual void ChangeNameCase(int caseMode);
  // The object's name, as GetName gave it, and its name template in case mode
  // 1-4: converted once when the name is the template itself.
  static void ConvertNameCase(TKORNamedObject& object, const QString& name, int caseMode);
  void FindText(const QString& text, bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage);

  // XmlBlock(tag, the elements of every object the filter takes, in list order).
  QString WriteCollection(const std::function<bool(const TKORNamedObject&)>& filter, const QString& tag) const;
  // The same text, written at the end of out.
  void WriteCollectionTo(QString& out, const std::function<bool(const TKORNamedObject&)>& filter,
                         const QString& tag) const;
  template <class T>
  QString WriteCollection(const QString& tag) const {
    return WriteCollection([](const TKORNamedObject& object) { return dynamic_cast<const T*>(&object) != nullptr; },
                           tag);
  }

  // Deletes the object with its cascade: the connections at it, then the object
  // leaves the list, then the objects attached to it and the objects left
  // without a connection they need; OnDelete fires for each, innermost first,
  // before it is freed. Nothing happens for an object not in this list.
  void DeleteObject(TKORNamedObject* object);
  void DeleteByID(int id);
  // Frees every object, last first, without cascade and without OnDelete.
  void FreeAll();

  const TKORNotifyEvent& OnDelete() const;
  void SetOnDelete(TKORNotifyEvent event);
  // Deletions go to the owner's OwnedObjectDeleted while no OnDelete is set:
  // a table watching its child lists keeps no callback in each of them.
  void NotifyOwnerOfDeletes() { m_ownerGetsDeletes = true; }
  virtual void ObjectDeleted(TKORNamedObject* object);

  // Connection ends, for the cascade and the graph helpers (ordered by list position).
  QList<TKORConnection*> ConnectionsByParent(int id) const;
  QList<TKORConnection*> ConnectionsByChild(int id) const;
  // Objects not being deleted whose AOID is the ID, in list order.
  QList<TKORNamedObject*> AttachedObjects(int id) const;
  // Builds what finding objects by ID, or those attached to an ID, builds
  // when first asked (the indexes by ID and by AOID, the places in the list):
  // other threads may then find objects so at the same time, as long as the
  // list does not change.
  void IndexForFindingByID() const;
  // Objects not being deleted that need a connection as parent (or as child)
  // and have none, in list order.
  QList<TKORNamedObject*> ObjectsWithoutParentConnection() const;
  QList<TKORNamedObject*> ObjectsWithoutChildConnection() const;

protected:
  // The objects whose name equals the name ignoring case, in list order.
  QList<TKORNamedObject*> NamedLike(const QString& name) const;
  // Unindexed view of the objects, for subclasses that walk them.
  const std::vector<std::unique_ptr<TKORNamedObject>>& Items() const { return m_items; }

private:
  friend class TKORNamedObject;
  friend class TKORConnection;

  // Index upkeep, called by the objects when a keyed field changes.
  void IdChanged(TKORNamedObject* object, int oldID);
  void OldIdChanged(TKORNamedObject* object, int oldValue);
  void AoidChanged(TKORNamedObject* object, int oldValue);
  void NameChangedIn(TKORNamedObject* object);
  void OrphanFlagsChanged(TKORNamedObject* object);
  void ConnectionEndsChanged(TKORConnection* connection, int oldParent, int oldChild);

  void IndexObject(TKORNamedObject* object);
  void UnindexObject(TKORNamedObject* object);
  // Name-index upkeep for names built from templates, which follow other
  // objects' names and positions without a callback of their own.
  void RekeyName(TKORNamedObject* object);
  void RekeyConnectionsInto(int childID);
  void RekeyConnectionsAt(int id);
  void RekeyPositions(int from, int to);
  void Reordered(TKORNamedObject* object);
  void Resorted();
  void InvalidatePositions() const { m_positionsValid = false; }
  template <class T>
  QList<T*> InListOrder(QList<T*> objects) const;
  std::unique_ptr<TKORNamedObject> Remove(int index);
  static bool HasNameKey(const TKORNamedObject* object, const QString& key);

  // The indexes by ID, old ID, AOID and name are built when first asked for
  // and kept in step from then on: a list that is filled and never searched
  // (most lists of a working copy or of a model being read) never pays for
  // them, and one filled first and searched after is indexed in one pass.
  void EnsureIdIndex() const;
  void EnsureOldIdIndex() const;
  void EnsureAoidIndex() const;
  void EnsureNameIndex() const;
  void IndexName(TKORNamedObject* object, const QString& key) const;
  // Keys the names marked stale since the name index was last read; every
  // reader of the index calls it first.
  void KeyStaleNames() const;
  void KeyName(TKORNamedObject* object) const;

  // The indexes and the rest a list needs only once it is searched, holds
  // connections or objects that may be orphaned, or has a callback: held
  // apart and made on first use, so that the lists of a table (its columns,
  // indexes, triggers and constraints) and of a relationship (its key
  // pairs), thousands of each in a large model, stay small.
  struct TLookups {
    TObjectIndex<int, TKORNamedObject> byID;
    TObjectIndex<int, TKORNamedObject> byOldID;
    TObjectIndex<int, TKORNamedObject> byAOID;
    // Key: the folded name the object had when it was last indexed, which
    // nameKeys keeps for the objects of an indexed list only (most objects
    // are in lists never searched by name). A name that folding leaves as it
    // is shares its text with the object's name.
    TObjectIndex<QString, TKORNamedObject> byName;
    QHash<const TKORNamedObject*, QString> nameKeys;
    // Objects whose name may have changed since they were keyed, or that
    // joined the list since, keyed when the index is next read: a new
    // relationship changes its template-built name as it joins the list and
    // as each of its ends is set, and each change re-keyed at once would
    // build the name and rewrite the model-wide index every time. An object
    // may be listed more than once; one leaving the list is keyed first.
    std::vector<TKORNamedObject*> staleNames;
    TObjectIndex<int, TKORConnection> byParent;
    TObjectIndex<int, TKORConnection> byChild;
    // Lowest counter >= 1 that GetUniqueName has not yet found taken, per
    // folded base; forgotten whenever a name is given up.
    QHash<QString, int> uniqueCounters;
    QSet<TKORNamedObject*> orphanCandidates;
    QHash<const TKORNamedObject*, int> positions;
    TKORNotifyEvent onDelete;
  };
  TLookups& Lookups() const;
  // Forgets the counters of GetUniqueName: a name was given up.
  void ForgetUniqueCounters() {
    if (m_lookups) m_lookups->uniqueCounters.clear();
  }

  TKOROwner* m_owner;
  std::vector<std::unique_ptr<TKORNamedObject>> m_items;
  mutable std::unique_ptr<TLookups> m_lookups;
  int m_lastID = 1;
  // Not owned by a model object: changes here change the model's shape.
  bool m_topLevel;
  bool m_namesCountPositions = false;
  bool m_ownerGetsDeletes = false;
  mutable bool m_idIndexed = false;
  mutable bool m_oldIdIndexed = false;
  mutable bool m_aoidIndexed = false;
  mutable bool m_nameIndexed = false;
  mutable bool m_positionsValid = false;
};

// Adds lookups by object type and the search for the counterpart of an object
// of another dictionary.
class TKORDatabaseObjectsList : public TKORNamedObjectsList {
public:
  using TKORNamedObjectsList::TKORNamedObjectsList;

  void GetObjectsOfType(TKORObjectType objectType, QList<TKORDatabaseObject*>& out) const;
  TKORDatabaseObject* FindByTypeAndName(TKORObjectType objectType, const QString& name) const;
  void GetNamesOfType(TKORObjectType objectType, QStringList& names) const;
  // The first object with the same ID and exactly the same class.
  virtual TKORNamedObject* FindCorresponding(const TKORNamedObject* object) const;
  // Refuses a list read from a file in which two objects share an ID: objects
  // refer to each other by ID, so deleting one would take the other's links
  // with it. Throws EKORFormatError naming both.
  void CheckUniqueIDs() const;
};

// The refusal of two objects that share an ID, naming both.
[[noreturn]] void ThrowSharedID(const TKORNamedObject& first, const TKORNamedObject& second);

// What a model object needs of the data dictionary at the root of its owner
// chain: the target's definition and data types and the dictionary settings.
// Any of them may be absent.
class TKORModelRoot : public TKORDatabaseObjectsList {
public:
  using TKORDatabaseObjectsList::TKORDatabaseObjectsList;
  TKORModelRoot* AsModelRoot() override { return this; }

  virtual TKORDatabaseSettings* GetDatabaseSettings() const = 0;
  virtual TSLDatatypes* GetDataTypes() const = 0;
  virtual TKORSettingsList* GetDictionarySettings() const = 0;
};
