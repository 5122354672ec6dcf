/*
 * Gives the base-class tests a root that makes and numbers objects, classes that set their object
 * type on construction, and a log for messages. An object is made with its owner, given an ID and
 * a name, and only then appended to the list. The entity repeats this one level down for its
 * columns, and is the one class here that extends writing and reading.
 */
#pragma once

// Small model classes for the tests of the base classes: a dictionary root, an
// entity with a nested list of columns, a subcategory and two connection kinds.
// The real model classes build on the same bases.

#include "zConnection.h"
#include "zNamedObject.h"
#include "zNamedObjectsList.h"
#include "zXml.h"

#include <QStringList>

class TTestRoot : public TKORModelRoot {
public:
  // Plain pointers, null until a test sets them and never deleted here, so whatever they point to
  // must outlive its use through the root.
  TKORDatabaseSettings* settings = nullptr;
  TSLDatatypes* dataTypes = nullptr;
  TKORSettingsList* dictionarySettings = nullptr;

  TKORDatabaseSettings* GetDatabaseSettings() const override { return settings; }
  TSLDatatypes* GetDataTypes() const override { return dataTypes; }
  TKORSettingsList* GetDictionarySettings() const override { return dictionarySettings; }

  // A new object of the class with the next ID, appended.
  template <class T>
  T* New(const QString& name) {
    auto object = std::make_unique<T>(this);
    object->SetID(NextID());
    object->SetName(name);
    return Add(std::move(object));
  }
};

class TTestColumn : public TKORDatabaseObject {
public:
  explicit TTestColumn(TKOROwner* owner) : TKORDatabaseObject(owner) { SetObjectType(KORObjectType::Attribute); }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TTestColumn>(owner);
  }
};

// Writes its columns as a nested block after its own fields, as containers do.
class TTestEntity : public TKORDatabaseObject {
public:
  explicit TTestEntity(TKOROwner* owner) : TKORDatabaseObject(owner), columns(this) {
    SetObjectType(KORObjectType::Entity);
  }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TTestEntity>(owner);
  }
  void WriteContentTo(QString& out) const override {
    TKORDatabaseObject::WriteContentTo(out);
    out += columns.WriteCollection<TTestColumn>(QStringLiteral("ATTRS"));
  }
  bool ReadContent(const QString& text) override {
    // Only the base fields decide the returned result; what the columns' own ReadContent returns
    // is not counted.
    const bool result = TKORDatabaseObject::ReadContent(text);
    // Empties the list first, so that reading into an entity that already has columns replaces
    // them instead of adding to them.
    columns.FreeAll();
    qsizetype position = 0;
    while (true) {
      const qsizetype before = position;
      const QString element = XmlReadElement(QStringLiteral("ATTR"), position, text);
      // An unmoved position means no further element was found. Without this test the loop would
      // never end.
      if (position == before) break;
      auto column = std::make_unique<TTestColumn>(this);
      column->ReadContent(element);
      columns.Add(std::move(column));
    }
    // Comes after the loop because the columns were added without drawing their IDs from NextID().
    columns.CheckLastID();
    return result;
  }
  TTestColumn* AddColumn(const QString& name) {
    auto column = std::make_unique<TTestColumn>(this);
    // The number comes from the entity's own list, not from the root's.
    column->SetID(columns.NextID());
    column->SetName(name);
    return columns.Add(std::move(column));
  }

  TKORDatabaseObjectsList columns;
};

class TTestSubCategory : public TKORDatabaseObject {
public:
  explicit TTestSubCategory(TKOROwner* owner) : TKORDatabaseObject(owner) {
    SetObjectType(KORObjectType::SubCategory);
    SetDeleteWhenNotParent(true);
    SetDeleteWhenNotChild(true);
  }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TTestSubCategory>(owner);
  }
};

class TTestRelationship : public TKORConnection {
public:
  explicit TTestRelationship(TKOROwner* owner) : TKORConnection(owner) { SetObjectType(KORObjectType::Relationship); }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TTestRelationship>(owner);
  }
};

class TTestSubConnection : public TKORConnection {
public:
  explicit TTestSubConnection(TKOROwner* owner) : TKORConnection(owner) {
    SetObjectType(KORObjectType::SubCategoryConnection);
  }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TTestSubConnection>(owner);
  }
};

// Collects messages as "kind:text" lines.
struct TMessageLog {
  QStringList lines;
  // Runs parallel to the lines: entry i is the object that message i was about. The pointers are
  // not owned, so one may dangle once its object is deleted.
  QList<TKORNamedObject*> objects;
  TKORMessageEvent Event() {
    // The handler captures this log by address, so the log must stay in place for as long as the
    // handler can be called.
    return [this](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
      lines.append(MessageKindName(kind) + u':' + text);
      objects.append(object);
    };
  }
};
