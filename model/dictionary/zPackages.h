#pragma once

#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zNamedObject.h"
#include "zNamedObjectsList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TKORAttribute;
class TKOREntity;
class TKORPackage;
class TKORPackageItem;
class TKORPackages;

// What re-linking package attributes needs of the data dictionary that owns
// the packages. The dictionary implements it; packages owned by anything else
// are never re-linked.
class TKORPackagesHost {
public:
  virtual ~TKORPackagesHost();

  // The attributes of every entity, entities in ascending ID order, each
  // entity's attributes in list order (appended to the list).
  virtual void GetAllAttributes(QList<TKORAttribute*>& attributes) const = 0;
  // The same attributes in the same order, handed to `visit` one by one
  // without a list of every attribute of the model.
  virtual void VisitAllAttributes(const std::function<void(TKORAttribute*)>& visit) const {
    QList<TKORAttribute*> attributes;
    GetAllAttributes(attributes);
    for (TKORAttribute* attribute : std::as_const(attributes)) visit(attribute);
  }
  // Carries key changes to the child entities until nothing changes.
  virtual void PropagateKeys() = 0;
};

// Asked before attributes linked to missing packages or items are deleted;
// `confirmed` starts false and the deletion happens only when it is set.
using TKORConfirmEvent = std::function<void(TKORNamedObject* sender, bool& confirmed)>;

// The data type of a package item. Its data types and target definition are
// those of the packages (not of the dictionary), and its messages are the
// item's, marked as coming from a package: "Attribute package: " + text.
class TKORPackageDataType : public TKORDataType {
public:
  explicit TKORPackageDataType(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  TKORDatabaseSettings* GetDatabaseSettings() const override;
  TSLDatatypes* GetDataTypes() const override;
  // With a callback: (the item, kind, the item, "Attribute package: " + text).
  // Without: an Error throws EKORError with that text, other kinds are dropped.
  void AddMessage(MessageKind kind, const QString& text, const TKORMessageEvent& onMessage) override;

private:
  const TKORPackageItem* Item() const;
};

// One attribute template of a package. Its name is the name linked attributes
// take. Written as a "PACKAGEITEM" block without the frame of a model object:
// items have no stored ID (items read from a file keep ID 0).
class TKORPackageItem : public TKORDatabaseObject {
public:
  explicit TKORPackageItem(TKOROwner* owner);
  ~TKORPackageItem() override;
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  // The package holding the item; none outside one.
  TKORPackage* Package() const;

  TKORPackageDataType& DataType() { return *m_dataType; }
  const TKORPackageDataType& DataType() const { return *m_dataType; }
  bool NotNull() const { return m_notNull; }
  void SetNotNull(bool value) { m_notNull = value; }
  // The check constraint's expression (VALUE stands for the column).
  const QString& CheckCon() const { return m_checkCon; }
  void SetCheckCon(const QString& value) { m_checkCon = value; }
  // The default value.
  const QString& DefVal() const { return m_defVal; }
  void SetDefVal(const QString& value) { m_defVal = value; }

  // The packages' definition and data types.
  TKORDatabaseSettings* GetDatabaseSettings() const override;
  TSLDatatypes* GetDataTypes() const override;

  // "DataType", "NotNull" ("Yes"/"No"), "CheckConstraint", "DefaultValue", the
  // common properties, then any data-type property. A set is also passed to
  // the data type.
  QString GetPropertyValue(const QString& propertyName) const override;
  void SetPropertyValue(const QString& propertyName, const QString& value) override;
  PropertyState GetPropertyState(const QString& propertyName) const override;
  // "ObjectName": the name check with the label "Item name", the target's
  // column-name length and the package's items for uniqueness; any other
  // property goes to the data type. Throws EKORError for an invalid value.
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  // Always the block "PACKAGEITEM".
  void WriteElementTo(QString& out, const QString& tag) const override;
  // NAME, the DT element, NOTNULL, CHECKCON, DEFVAL, and DESC when there is a
  // description.
  void WriteContentTo(QString& out) const override;
  // Reads what WriteContent writes; a missing DEFVAL or CHECKCON reads as
  // empty, a missing NOTNULL as false. Throws EKORFormatError for an item
  // without a name.
  bool ReadContent(const QString& text) override;

private:
  std::unique_ptr<TKORPackageDataType> m_dataType;
  bool m_notNull = false;
  QString m_checkCon;
  QString m_defVal;
};

// A named, reusable set of attribute templates for one target, stored as
// "<name>.apk" in the packages folder of the target. Its name is the file name
// without extension.
class TKORPackage : public TKORDatabaseObject {
public:
  explicit TKORPackage(TKOROwner* owner);
  ~TKORPackage() override;
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  // The packages holding this one; none outside them.
  TKORPackages* Packages() const;

  TKORDatabaseObjectsList& Items() { return m_items; }
  const TKORDatabaseObjectsList& Items() const { return m_items; }
  // The item at a 0-based position; none outside the list.
  TKORPackageItem* GetItem(int index) const;
  // The path the package was read from or last written to; empty for a new one.
  const QString& FileName() const { return m_fileName; }
  const TKORMessageEvent& OnMessage() const { return m_onMessage; }
  void SetOnMessage(TKORMessageEvent event) { m_onMessage = std::move(event); }

  TKORDatabaseSettings* GetDatabaseSettings() const override;
  TSLDatatypes* GetDataTypes() const override;

  // Reads the package file. False, changing nothing, when the file is missing
  // or empty or holds no DBID, or its DBID is not exactly the packages' one (a
  // package of another target). Otherwise the package takes the file's name
  // and items and FileName the path, and the result is true. Throws
  // EKORFormatError naming the file when it is a package of this target but
  // cannot be read (an element left open, an item without a name), and
  // EKORFileError when the file cannot be read; the package is then left as it
  // was.
  bool LoadFromFile(const QString& path);
  // Writes the package to the user's packages folder of the target (the folder
  // is created when missing) as "<name>.apk", replacing the file in one step,
  // then deletes the file it was stored under before when its name changed (a
  // file of the user's folder only: shipped packages are never touched).
  // Throws EKORNameError for a name that is not a plain file name,
  // EKORFileError when the folder cannot be made or the file cannot be written
  // (the old file stays whole), and when another package's file (or one that
  // could not be loaded) already holds the name.
  void SaveToFile();
  // The file's text: the DBID element and the PACKAGEITEMS block.
  QString GetFileText() const;
  // The PACKAGEITEMS block of the items in order.
  QString GetItemsXML() const;

  // A new item with the list's next ID named "Attribute_1", "Attribute_2"...
  // (the first free number), appended.
  TKORPackageItem* AddItem();
  // One attribute per item (CreateAttributeFromItem), not linked.
  void CreateAttributes(TKOREntity& entity);
  // One attribute per item, linked to the package and the item's position.
  void AddToEntity(TKOREntity& entity);
  // True when an attribute of the entity has exactly this package's name as
  // its package name.
  bool IsUsedBy(const TKOREntity& entity) const;
  // Re-links the entity's attributes of this package (only when it uses it):
  // attributes linked past the last item are detached (and put on the delete
  // list with an Info message when they may be deleted), items with no
  // attribute get a new one (Info message), and every linked attribute takes
  // its item's values again.
  void ApplyToEntity(TKOREntity& entity, QList<TKORAttribute*>& deleteList);

private:
  TKORDatabaseObjectsList m_items;
  QString m_fileName;
  TKORMessageEvent m_onMessage;
};

// The attribute packages of one target, owned by the data dictionary, with
// their own copies of the target's definition and data types.
//
// Packages are read from the user's packages folder ("packagesdirectory" of
// the options) and then the program's packages/ folder, each in its subfolder
// named by the target id; a package of the user's folder hides a shipped one
// of the same name. They are written to the user's folder only.
class TKORPackages : public TKORDatabaseObject {
public:
  explicit TKORPackages(TKOROwner* owner);
  ~TKORPackages() override;
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  TKORDatabaseObjectsList& PackageList() { return m_packageList; }
  const TKORDatabaseObjectsList& PackageList() const { return m_packageList; }
  TSLDatatypes& DataTypes() { return m_dataTypes; }
  const TSLDatatypes& DataTypes() const { return m_dataTypes; }
  TKORDatabaseSettings& DatabaseSettings() { return m_databaseSettings; }
  const TKORDatabaseSettings& DatabaseSettings() const { return m_databaseSettings; }
  // The target id of the loaded packages; empty when none is loaded.
  const QString& DBID() const { return m_dbid; }
  const TKORMessageEvent& OnMessage() const { return m_onMessage; }
  // Also hands the callback to every package.
  void SetOnMessage(TKORMessageEvent event);
  const TKORConfirmEvent& OnConfirmDelete() const { return m_onConfirmDelete; }
  void SetOnConfirmDelete(TKORConfirmEvent event) { m_onConfirmDelete = std::move(event); }

  // The definition and data types of the loaded target; none without one.
  TKORDatabaseSettings* GetDatabaseSettings() const override;
  TSLDatatypes* GetDataTypes() const override;

  // Frees every package and reads those of the target: its definition and
  // data types first, then every "*.apk" (found without regard to case) of
  // the target's folder in each packages folder, by name. A file of another
  // target is skipped; a file that cannot be read is skipped and named in
  // LoadMessages(). An empty id only empties the packages. Throws
  // EKORNameError for an id that is not a plain name (nothing is changed) and
  // the definition's EKORFileError when the target has no definition file.
  void Load(const QString& targetId);
  // Files that could not be read by the last Load, one sentence each.
  const QStringList& LoadMessages() const { return m_loadMessages; }

  // The user's packages folder of the target, ending with "/": where packages
  // are written. Throws EKORNameError when no target is loaded.
  QString GetFolder() const;
  bool FolderExists() const;
  // True when the folder exists or could be made with its missing parents.
  bool EnsureFolder() const;
  // Deletes the package's file from the user's folder when it is there,
  // removes the package from the list and frees it. Throws EKORNameError for a
  // name that is not a plain file name and EKORFileError when the file cannot
  // be deleted; the package then stays.
  void DeletePackage(TKORPackage* package);
  // A new, empty package of that name with the list's next ID, appended.
  // Throws EKORNameError for a name that is not a plain file name or that a
  // package has already (ignoring case).
  TKORPackage* AddPackage(const QString& name);

  // The package of that name, ignoring case; none when there is none.
  TKORPackage* FindPackage(const QString& name) const;
  // The item at the 0-based position of that package; none when either is missing.
  TKORPackageItem* FindPackageItem(const QString& packageName, int item) const;

  // One "PACKAGE" block per package in list order: NAME, DBID and PACKAGEITEMS.
  QString GetPackagesXML() const;

  // Re-links every package attribute of the owning dictionary. An attribute
  // whose package name is in oldNames (ignoring case) first takes the name at
  // the same position of newNames (renamed packages). Attributes of an
  // unknown package are unlinked with a Warning; then every package is applied
  // to the entities that use it; attributes left without package or item are
  // deleted when OnConfirmDelete agrees, and the keys are propagated. Does
  // nothing when the owner is not a TKORPackagesHost.
  void SyncAttributes(const QStringList& newNames = {}, const QStringList& oldNames = {});

private:
  void FreePackages();
  // True when the file lies in GetFolder().
  bool IsInFolder(const QString& path) const;
  // The file in the user's folder that holds the package: its own file when it
  // was read from or written there, else "<folder><name>.apk".
  QString UserFileOf(const TKORPackage& package) const;
  friend class TKORPackage;

  TKORDatabaseObjectsList m_packageList;
  TSLDatatypes m_dataTypes;
  TKORDatabaseSettings m_databaseSettings;
  QString m_dbid;
  TKORMessageEvent m_onMessage;
  TKORConfirmEvent m_onConfirmDelete;
  QStringList m_loadMessages;
};

// Adds an attribute to the entity made from the item: the dictionary's name
// templates for its check, not-null and default constraints, then the item's
// values (ApplyItemToAttribute). The attribute is not linked.
TKORAttribute* CreateAttributeFromItem(const TKORPackageItem& item, TKOREntity& entity);
// Gives the attribute the item's check, default, name, description, not-null
// flag and data type; a key column stays not null where the target requires
// it. A name another column of the entity has already gets the first free
// number appended, so a table never holds one name twice.
void ApplyItemToAttribute(const TKORPackageItem& item, TKORAttribute& attribute);
