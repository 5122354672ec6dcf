#pragma once

#include "zNamedObject.h"

// A model object that joins a parent and a child object of the data dictionary
// by their IDs: base of relationships and subcategory connections. The owning
// list indexes connections by both ends, so that deleting an object finds its
// connections without a scan.
class TKORConnection : public TKORDatabaseObject {
public:
  explicit TKORConnection(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;
  TKORConnection* AsConnection() override { return this; }

  int ParentObjectID() const { return m_parentObjectID; }
  int ChildObjectID() const { return m_childObjectID; }
  // Store the ID; no callback, no check.
  void SetParentObjectID(int id);
  void SetChildObjectID(int id);

  // The top-level objects of the root dictionary at the two ends; none when there
  // is no dictionary or no such object.
  virtual TKORNamedObject* GetParentObject() const;
  virtual TKORNamedObject* GetChildObject() const;

  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  void WriteContentTo(QString& out) const override;
  bool ReadContent(const QString& text) override;

private:
  int m_parentObjectID = -1;
  int m_childObjectID = -1;
};
