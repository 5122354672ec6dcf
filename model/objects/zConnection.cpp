/*
 * Keeps the IDs of a connection's two ends and tells the owning list when one changes, so that the
 * list's index by ends stays right. Copying and reading go through the same two setters as any
 * other change. The objects at the ends are not held: each call looks them up by ID in the root
 * dictionary.
 */
#include "zConnection.h"

#include "zNamedObjectsList.h"
#include "zObjectCast.h"
#include "zXml.h"

TKORConnection::TKORConnection(TKOROwner* owner) : TKORDatabaseObject(owner) {}

std::unique_ptr<TKORNamedObject> TKORConnection::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORConnection>(owner);
}

void TKORConnection::SetParentObjectID(int id) {
  // The old ID is kept because the list is told only after the new one is stored.
  const int old = m_parentObjectID;
  m_parentObjectID = id;
  if (OwningList() && old != id) OwningList()->ConnectionEndsChanged(this, old, m_childObjectID);
}

void TKORConnection::SetChildObjectID(int id) {
  const int old = m_childObjectID;
  m_childObjectID = id;
  if (OwningList() && old != id) OwningList()->ConnectionEndsChanged(this, m_parentObjectID, old);
}

TKORNamedObject* TKORConnection::GetParentObject() const {
  const auto* dictionary = dynamic_cast<const TKORNamedObjectsList*>(GetRootDictionary(this));
  return dictionary ? dictionary->FindByID(m_parentObjectID) : nullptr;
}

TKORNamedObject* TKORConnection::GetChildObject() const {
  const auto* dictionary = dynamic_cast<const TKORNamedObjectsList*>(GetRootDictionary(this));
  return dictionary ? dictionary->FindByID(m_childObjectID) : nullptr;
}

void TKORConnection::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  if (const auto* other = SourceOfClass<TKORConnection>(source, *this); other && other != this) {
    // Two calls make two notices: going from ends 3 and 4 to 5 and 6, the list is first given 3
    // and 4 as the former ends, then 5 and 4.
    SetParentObjectID(other->m_parentObjectID);
    SetChildObjectID(other->m_childObjectID);
  }
}

void TKORConnection::WriteContentTo(QString& out) const {
  TKORDatabaseObject::WriteContentTo(out);
  XmlAppendElement(out, u"PARENTOBJECTID", m_parentObjectID);
  XmlAppendElement(out, u"CHILDOBJECTID", m_childObjectID);
}

bool TKORConnection::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORDatabaseObject::ReadContent(text);
  SetParentObjectID(StrToIntStrict(fields.OwnView(u"PARENTOBJECTID"_view, u"1"_view)));
  SetChildObjectID(StrToIntStrict(fields.OwnView(u"CHILDOBJECTID"_view, u"1"_view)));
  return result;
}
