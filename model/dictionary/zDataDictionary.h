#pragma once

#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zPackages.h"
#include "zSchemaObjectServices.h"
#include "zTableServices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TKORAttribute;
class TXmlElementPlaces;
class TXmlModelText;
class TKORAttributeUsage;
class TKORConstraint;
class TKORDatabaseSettings;
class TKORDomain;
class TKOREntity;
class TKORIndex;
class TKORProcedure;
class TKORRelationshipBase;
class TKORSequence;
class TKORSettingsList;
class TKORTextArea;
class TKORTrigger;
class TKORView;
class TSLDatatypes;
class TIntegersList;

// The model of one version of one project: the owning list of every top-level
// object (entities, relationships, subcategories, subcategory connections,
// domains, sequences, views, procedures, text areas, group boxes, stamps), the
// target's definition and data types, its attribute packages and the
// dictionary settings. Children belong to their parents (attributes, indexes,
// triggers and table constraints to their entity, key pairs to their
// relationship). It is the root of every model object's owner chain and so
// answers TKORModelRoot, TKORDictionaryServices, TKORTableServices,
// TKORSchemaObjectServices and, for its packages, TKORPackagesHost.
//
// Objects are looked up through the list's hash indexes (ID, folded name,
// connection ends by parent and child); no operation scans all objects inside
// a loop over objects.
class TKORDataDictionary : public TKORModelRoot,
                           public TKORDictionaryServices,
                           public TKORTableServices,
                           public TKORSchemaObjectServices,
                           public TKORPackagesHost {
public:
  // Called once per object element, before the object is made, with the
  // length of the element's content in characters.
  using TReadProgressEvent = std::function<void(TKORDataDictionary& sender, qint64 length)>;

  // Empty, LastID 1, no target, the default settings.
  TKORDataDictionary();
  // Frees the owned parts, then every object from the last to the first,
  // without events.
  ~TKORDataDictionary() override;

  // The 28 keys SetDefaultSettings stores, in order, with their defaults.
  static const QList<QPair<QString, QString>>& DefaultSettings();

  // ---- Owned parts ----------------------------------------------------------------------

  TKORDatabaseSettings& DatabaseSettings() { return *m_databaseSettings; }
  const TKORDatabaseSettings& DatabaseSettings() const { return *m_databaseSettings; }
  TSLDatatypes& DataTypes() { return *m_dataTypes; }
  const TSLDatatypes& DataTypes() const { return *m_dataTypes; }
  TKORPackages& Packages() { return *m_packages; }
  const TKORPackages& Packages() const { return *m_packages; }
  TKORSettingsList& DDSETTINGS() { return *m_ddSettings; }
  const TKORSettingsList& DDSETTINGS() const { return *m_ddSettings; }

  // True while the generation copy is prepared: a relationship deleted then
  // keeps its key pairs and the foreign key columns they name.
  bool Preparing() const { return m_preparing; }
  void SetPreparing(bool value) { m_preparing = value; }
  TKORDictionaryServices* AsDictionaryServices() override { return this; }
  // Set while a project file of the older layout is read into the dictionary.
  bool OldFileFormat() const override { return m_oldFileFormat; }
  void SetOldFileFormat(bool value) { m_oldFileFormat = value; }

  // ---- Events ---------------------------------------------------------------------------

  // An object was added: by AddNewObject, by a read (once the whole text has
  // been read, for each top-level object in list order) and, for entities made
  // by AddNewObject or read, a child added to them.
  const TKORNotifyEvent& OnObjectAdded() const { return m_onObjectAdded; }
  void SetOnObjectAdded(TKORNotifyEvent event) { m_onObjectAdded = std::move(event); }
  // The name of an object changed; an entity's rename is followed by one for
  // every connection at it.
  const TKORNotifyEvent& OnObjectNameChanged() const { return m_onObjectNameChanged; }
  void SetOnObjectNameChanged(TKORNotifyEvent event) { m_onObjectNameChanged = std::move(event); }
  const TKORNotifyEvent& OnObjectChanged() const { return m_onObjectChanged; }
  void SetOnObjectChanged(TKORNotifyEvent event) { m_onObjectChanged = std::move(event); }
  // OnDelete (inherited) fires for a deleted top-level object after it left
  // the list and before it is freed, and for a child deleted from an entity.
  const TReadProgressEvent& OnReadProgress() const { return m_onReadProgress; }
  void SetOnReadProgress(TReadProgressEvent event) { m_onReadProgress = std::move(event); }
  // Messages of the model check and the data-type conversion (DoMessage).
  const TKORMessageEvent& OnMessage() const { return m_onMessage; }
  void SetOnMessage(TKORMessageEvent event) { m_onMessage = std::move(event); }
  // The model check reaches an object; none when it has finished.
  const TKORNotifyEvent& OnCheckProgress() const { return m_onCheckProgress; }
  void SetOnCheckProgress(TKORNotifyEvent event) { m_onCheckProgress = std::move(event); }

  // Passes the message to OnMessage; drops it (never throws) without one.
  void DoMessage(TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object, const QString& text) const;

  // ---- Target and state -----------------------------------------------------------------

  // Switches the target: loads "<id>.def" and, when there is one, "<id>.typ"
  // from the definitions folders, then the target's packages. The id comes from
  // project files: one that is not a plain name is refused with EKORNameError
  // before a file is touched, so only files of the definitions folders are
  // read. A missing definition throws EKORFileError. On any error the
  // dictionary keeps its former target whole. An empty id empties the
  // definition, the data types and the packages. Objects' data types are not
  // converted.
  void SetTargetDBMS(const QString& id);
  QString GetTargetDBMS() const;
  // Clear, no target, default settings, LastID 1; events and OldFileFormat stay.
  void Reset();
  // Deletes every object, last first, firing OnDelete once for each top-level
  // object; linear in the size of the model.
  void Clear();
  // Clears DDSETTINGS and stores the defaults in order.
  void SetDefaultSettings();
  // Replaces the old placeholders of the name-template settings by the current ones.
  void UpgradeNameTemplates();
  static QString UpgradeTemplatePlaceholders(const QString& nameTemplate);

  // ---- Creating objects -----------------------------------------------------------------

  // A new object of the object type's class: the type's display name with the
  // first free number ("Entity1"), the next ID, the defaults of its class from
  // the target and the settings; appended, hooked to the events, then
  // OnObjectAdded. Throws EKORError for a type no class is registered for.
  TKORNamedObject* AddNewObject(TKORObjectType objectType);
  template <class T>
  T* AddNewObject(TKORObjectType objectType) {
    return dynamic_cast<T*>(AddNewObject(objectType));
  }
  // AddNewObject with the name given (trimmed) in place of a default one,
  // which a caller that names the object at once would only give up again.
  TKORNamedObject* AddNewObject(TKORObjectType objectType, const QString& name);
  template <class T>
  T* AddNewObject(TKORObjectType objectType, const QString& name) {
    return dynamic_cast<T*>(AddNewObject(objectType, name));
  }
  // The same, with `prepare` run on the new object before it is listed,
  // hooked and announced: what it sets (a relationship's ends and name
  // templates) is indexed once, where setting it after would re-key the
  // object at each change.
  TKORNamedObject* AddNewObject(TKORObjectType objectType, const QString& name,
                                const std::function<void(TKORNamedObject&)>& prepare);
  // A copy of the object (of this or another dictionary) in the object's own
  // class, appended with the object's ID and name; not hooked, no event.
  TKORNamedObject* AddCopy(const TKORNamedObject& object);

  // ---- Finders and getters --------------------------------------------------------------

  TKORNamedObject* GetObjectByID(int id) const { return FindByID(id); }
  // The first top-level object of the type whose name equals the name,
  // ignoring case; none when there is none.
  TKOREntity* FindEntity(const QString& name) const;
  TKORProcedure* FindProcedure(const QString& name) const;
  TKORView* FindView(const QString& name) const;
  TKORSequence* FindSequence(const QString& name) const;
  TKORDomain* FindDomain(const QString& name) const;
  TKORRelationshipBase* FindRelationship(const QString& name) const;
  int RelationshipCount() const;

  // Append the top-level objects of the type, then sort the whole list by
  // ascending ID.
  void GetTextAreas(QList<TKORTextArea*>& list) const;
  void GetRelationships(QList<TKORRelationshipBase*>& list) const;
  void GetEntities(QList<TKOREntity*>& list) const;
  void GetDomains(QList<TKORDomain*>& list) const;
  void GetViews(QList<TKORView*>& list) const;
  void GetProcedures(QList<TKORProcedure*>& list) const;
  void GetSequences(QList<TKORSequence*>& list) const;
  // For every entity by ascending ID: its attributes, triggers or indexes in
  // list order, or its constraints in force.
  void GetAllAttributes(QList<TKORAttribute*>& list) const override;
  void VisitAllAttributes(const std::function<void(TKORAttribute*)>& visit) const override;
  void GetAllTriggers(QList<TKORTrigger*>& list) const;
  void GetAllIndexes(QList<TKORIndex*>& list) const;
  void GetAllConstraints(QList<TKORConstraint*>& list) const;
  // Clears the list, then the foreign keys of GetAllConstraints; true when any.
  bool GetAllFKConstraints(QList<TKORConstraint*>& list) const;
  // For every relationship by ascending ID: its foreign key columns, or its pairs.
  void GetAllForeignKeyAttributes(QList<TKORAttribute*>& list) const;
  void GetAllPairs(QList<TKORNamedObject*>& list) const;
  // Every top-level object in list order; each entity followed by its
  // attributes, triggers, constraints in force and indexes.
  void GetAllObjects(QList<TKORNamedObject*>& list) const;
  // The objects of GetAllObjects, in its order, each given to visit as it is
  // reached: a pass over the whole model without a list of it.
  void ForEachObject(const std::function<void(TKORNamedObject*)>& visit) const;

  // ---- Element text ---------------------------------------------------------------------

  // The DATADICT element. No password of the connection parameters its
  // settings hold is written (TKORSettingsList::SaveStoredToXML); every other
  // text is written as it is.
  QString SaveToXML() const;
  // The same text, written at the end of out. `between`, when given, runs after
  // each object's element: a caller may take the text so far out of out there.
  void SaveToXML(QString& out, const std::function<void()>& between = {}) const;
  // Replaces the whole model by the DATADICT content: target, settings (the
  // defaults, then those of the text) and objects. Either the whole text is
  // read, or the dictionary is left exactly as it was and EKORFormatError
  // names the element that failed (EKORNameError or EKORFileError for a
  // target that cannot be loaded). OnReadProgress fires per element while
  // reading; once all is read, OnDelete fires for each object replaced and
  // OnObjectAdded for each object read, so listeners never see a read that
  // fails.
  void LoadFromXML(const QString& text);
  // The same for a text that is the part from offset `from` of a larger text
  // whose object tags (ObjectElementTags) a check of that text has noted: the
  // objects are found without a walk of their own.
  void LoadFromXML(const QString& text, const TXmlElementPlaces* places, qsizetype from);
  // The same for a model text that may be stored bytes decoded as they are read.
  void LoadFromXML(TXmlModelText& text, const TXmlElementPlaces* places, qsizetype from);
  // The tags of the object elements, for TXmlElementPlaces.
  static QStringList ObjectElementTags();
  // Reads the object elements of the text, in the fixed order of types. In
  // import mode each object gets a unique name and a new ID (the ID read stays
  // in OldID), and connections are read only with readConnections; otherwise
  // the IDs read are kept and the list is sorted by ID, and two objects that
  // share an ID are refused with EKORFormatError naming both. The IDs of the objects
  // read are appended to `ids` when given. OnObjectAdded fires for the objects
  // read once all are read. An element that fails to read (also one left empty
  // or not closed) removes every object this call added and throws
  // EKORFormatError naming the element; the rest of the dictionary is
  // untouched.
  void ReadObjects(const QString& text, bool importMode, TIntegersList* ids, bool readConnections);
  // Attributes of one entity sharing an ID: the later ones get new IDs.
  void FixDuplicateAttributeIDs();

  // ---- Model operations -----------------------------------------------------------------

  // Runs the key synchronisation of the relationships until none reports a
  // change, then reports the entities whose keys changed (Changed). Stops
  // with EKORError when the relationships keep changing each other.
  void PropagateKeys() override;
  // ApplyMandatoryParent of every relationship, then PropagateKeys.
  void RefreshRelationships();
  void RefreshAllAttributes() {}
  // Reset, then a copy of the other's target, settings and objects, with
  // their IDs and LastID. No object event fires.
  void CopyFrom(const TKORDataDictionary& other);
  // Copies the other's objects in under new IDs, every reference between
  // them (connection ends, attached objects, domain and sequence links)
  // renumbered; names clashing with this dictionary's are made unique, and a
  // connection whose end is not among the other's objects is left out with a
  // Warning. The other dictionary is not changed. No object event fires.
  void InsertFromDictionary(const TKORDataDictionary& other);
  // The counterpart here of an object of another dictionary: top-level by ID
  // and class, children through their owner's counterpart.
  TKORNamedObject* FindCorresponding(const TKORNamedObject* object) const override;
  // Case modes 1-4 of ConvertCase for the names and name templates of every
  // object and constraint of the model.
  void ChangeNameCase(int caseMode) override;
  // OnDelete; then, outside the preparation of a generation copy, a deleted
  // relationship removes its pairs.
  void ObjectDeleted(TKORNamedObject* object) override;

  // ---- Model check, generation copy and comparison --------------------------------------

  // Fits the model to its target for good: re-applies the domains, converts
  // the data types, re-links package attributes, then lets every top-level
  // object check itself from the last to the first. Sequences, procedures and
  // views the target cannot hold are reported as Errors and deleted (without
  // a target nothing is deleted). Every message goes through DoMessage;
  // OnCheckProgress fires per object and once with none at the end. Callers
  // that must keep the model as it is run it on a copy (CopyFrom).
  void ModelCheck();
  // Maps every domain and attribute type to a type of the current target.
  // With the data types of the former target, types are matched by their
  // definition IDs first and an autonumber type becomes an autonumber column.
  // The source list is validated before anything is changed, so a bad source
  // list throws and leaves the model as it was. A type the target can match
  // neither by name nor by a default type keeps its name.
  void ConvertDataTypes(const TSLDatatypes* sourceTypes = nullptr);
  // Constraints in force that the target can name and whose name template is empty.
  int CountUnnamedConstraints() const;
  // Gives each of those the default name template of its kind from DDSETTINGS.
  void ApplyDefaultConstraintTemplates();
  // Turns off the generation settings of what the target cannot generate.
  void AdjustGenerationOptions();
  // A working copy (target reloaded, settings and objects copied) stripped to
  // what is to be generated, with every generated name fixed, then the global
  // prefix and the target's name case applied; this dictionary is left as it
  // is. Without selected IDs (or in modify mode) every entity is kept. The
  // copy keeps the IDs, so the two can be compared (MarkDifferences).
  std::unique_ptr<TKORDataDictionary> PrepareForGeneration(bool modifyMode,
                                                          const TIntegersList* selectedIDs = nullptr) const;
  // The same steps run on this dictionary itself, for one that is a working
  // dictionary already (a version loaded for a comparison or an alter): it
  // saves copying every object once more.
  void PrepareCopyForGeneration(bool modifyMode, const TIntegersList* selectedIDs = nullptr);
  // The folder the target's creation (or modification) parameters name, with
  // a trailing separator; empty when they name none.
  QString GetGenerationFolder() const;
  QString GetModifyFolder() const;
  // GeneratedMark and DescriptionMark := 0 on every object of GetAllObjects
  // and on the foreign key of every relationship.
  void ClearGeneratedMarks();
  // The comparison marks := false on every object of GetAllObjects.
  void ClearCompareMarks();
  // Compares this (new) dictionary with the other (old) one, top-level
  // objects only: ChangedMark on both counterparts whose texts differ (the
  // creation statement of an entity, with its columns, constraints, indexes
  // and triggers; of a domain and a sequence; the foreign key statement and
  // name of a relationship; the name and code of a view or procedure),
  // RemovedMark on objects of the other this one lacks, AddedMark on objects
  // of this one the other lacks. The marks of earlier runs are cleared first;
  // the generation and description marks are left as they were.
  void MarkDifferences(TKORDataDictionary& other);

  // ---- Services of the model's objects --------------------------------------------------

  TKORDatabaseSettings* GetDatabaseSettings() const override;
  TSLDatatypes* GetDataTypes() const override;
  TKORSettingsList* GetDictionarySettings() const override;
  const TKORNamedObject* FindPackageItem(const QString& packageName, int item) const override;
  QString FillColumn(TKORAttribute& attribute, const QString& statementTemplate) const override;
  QString FillConstraint(TKORConstraint& constraint, const QString& statementTemplate) const override;
  QList<TKORConstraint*> GetForeignKeyConstraints(const TKOREntity& child) override;
  QString FillTable(TKOREntity& entity, const QString& statementTemplate) const override;
  QString FillConstraintAndMark(TKORConstraint& constraint, const QString& statementTemplate) const override;
  QString FillIndex(TKORIndex& index, const QString& statementTemplate) const override;
  QString FillIndexAndMark(TKORIndex& index, const QString& statementTemplate) const override;
  QString FillTrigger(TKORTrigger& trigger, const QString& statementTemplate) const override;
  QString FillDomain(TKORDomain& domain, const QString& statementTemplate) const override;
  QString FillSequence(TKORSequence& sequence, const QString& statementTemplate) const override;
  // The column usage a running model check counted; it sets it for its run
  // and clears it at the end (the usage is not owned).
  const TKORAttributeUsage* CurrentAttributeUsage() const override { return m_attributeUsage; }
  void SetCurrentAttributeUsage(const TKORAttributeUsage* usage) { m_attributeUsage = usage; }

private:
  struct TOwnedParts;

  // A new object of the type with a default name (the empty name without
  // `named`), the next ID and its class defaults, appended; not hooked, no event.
  TKORNamedObject* CreateObject(TKORObjectType objectType, bool named = true);
  // CreateObject's object before it is listed.
  std::unique_ptr<TKORNamedObject> MakeObject(TKORObjectType objectType, bool named);
  // What a new object of the type takes from the model's settings.
  void SetClassDefaults(TKORNamedObject& object, TKORObjectType objectType) const;
  // ReadObjects without the events: the objects read are appended to `added`.
  void ReadObjectsInto(TXmlModelText& text, bool importMode, TIntegersList* ids, bool readConnections,
                       QList<TKORNamedObject*>& added, const TXmlElementPlaces* places = nullptr,
                       qsizetype placesFrom = 0);
  // Throws EKORFormatError naming the first two objects that share an ID;
  // expects the list sorted by ID.
  void CheckUniqueIDs() const;
  // Hooks the objects to the events and fires OnObjectAdded for each, in list order.
  void AnnounceObjects(QList<TKORNamedObject*> objects);
  void HookObject(TKORNamedObject* object);
  void ObjectNameChanged(TKORNamedObject* object);
  void OwnedObjectChanged(TKORNamedObject* object) override;
  void OwnedObjectNameChanged(TKORNamedObject* object) override;
  void SetTarget(TOwnedParts& parts, const QString& id) const;
  void SwapParts(TOwnedParts& parts);
  template <class T>
  void GetSortedOfType(TKORObjectType objectType, QList<T*>& list) const;
  QList<TKOREntity*> EntitiesByID() const;
  QList<TKORRelationshipBase*> RelationshipsByID() const;
  QList<TKORRelationshipBase*> RelationshipsInListOrder() const;

  // ChangeNameCase with the model's tables as GetEntities listed them and
  // each table's constraints (constraints[i] those of entities[i]) as
  // ForEachConstraint visited them; none lists them here. Side by side: the
  // tables' own objects are converted by ForEachTableSideBySide.
  void ChangeNameCaseOf(int caseMode, const QList<TKOREntity*>* entities,
                        const std::vector<QList<TKORConstraint*>>* constraints, bool sideBySide);
  static void ClearCompareMarksOf(TKORDatabaseObject& object);
  // The relationship's foreign key bound to the columns it has in its child
  // table, as the table lists it among its constraints.
  static void BindForeignKeyColumns(TKORRelationshipBase& relationship);
  QString GetOutputFolder(const TKORSettingsList& parameters) const;

  bool m_preparing = false;
  bool m_oldFileFormat = false;
  std::unique_ptr<TKORDatabaseSettings> m_databaseSettings;
  std::unique_ptr<TSLDatatypes> m_dataTypes;
  std::unique_ptr<TKORPackages> m_packages;
  std::unique_ptr<TKORSettingsList> m_ddSettings;
  const TKORAttributeUsage* m_attributeUsage = nullptr;

  TKORNotifyEvent m_onObjectAdded;
  TKORNotifyEvent m_onObjectNameChanged;
  TKORNotifyEvent m_onObjectChanged;
  TReadProgressEvent m_onReadProgress;
  TKORMessageEvent m_onMessage;
  TKORNotifyEvent m_onCheckProgress;
};

// The dictionary at the root of the object's owner chain; none outside one.
TKORDataDictionary* GetDataDictionary(const TKORNamedObject* object);

// Creates or drops the indexes on the keys of every relationship that the
// target does not index by itself.
void UpdateKeyIndexes(TKORDataDictionary& dictionary);
