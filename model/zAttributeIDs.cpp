/*
 * Holds column IDs as text in list order and turns them into columns or names through the owner
 * table whenever they are asked for. Nothing resolved is stored, so an ID whose column is gone
 * stays in the list and is merely skipped or reported as unknown. Membership tests and removal
 * compare the text itself, which is why IDs given as numbers are written in plain decimal form.
 */
#include "zAttributeIDs.h"

#include "zAttribute.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zXml.h"

#include <charconv>

namespace {

// The attribute an ID text names in the table; none for a text that is not an
// integer or names no attribute.
TKORAttribute* FindAttribute(const TKORTable* table, const QString& idText) {
  if (!table) return nullptr;
  bool ok = false;
  const int id = idText.trimmed().toInt(&ok);
  if (!ok) return nullptr;
  // The cast gives null for an object of another type as well as for a missing ID.
  return dynamic_cast<TKORAttribute*>(table->Attributes().FindByID(id));
}

}  // namespace

TKORAttribute* TKORAttributeIDs::GetAttribute(int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return FindAttribute(m_ownerEntity, at(index));
}

// Unknown IDs are left out, so positions here need not match those GetAttribute takes: with IDs 3,
// 9, 5 and no column 9, column 5 is at 1 here but at 2 there.
void TKORAttributeIDs::GetAttributes(QList<TKORAttribute*>& attributes) const {
  attributes.clear();
  attributes.reserve(size());
  for (const QString& idText : *this)
    if (TKORAttribute* attribute = FindAttribute(m_ownerEntity, idText)) attributes.append(attribute);
}

void TKORAttributeIDs::GetNames(QStringList& names) const {
  names.clear();
  names.reserve(size());
  for (const QString& idText : *this)
    if (const TKORAttribute* attribute = FindAttribute(m_ownerEntity, idText)) names.append(attribute->GetName());
}

QString TKORAttributeIDs::GetNamesText() const {
  QStringList names;
  GetNames(names);
  return names.join(QStringLiteral(", "));
}

QString TKORAttributeIDs::GetQuotedNames(const QString& prefix, const QString& suffix) const {
  QStringList names;
  GetNames(names);
  for (QString& name : names) name = prefix + name + suffix;
  return names.join(QStringLiteral(", "));
}

QString TKORAttributeIDs::GetIDsText() const { return join(u','); }

bool TKORAttributeIDs::HasUnknownIDs() const {
  for (const QString& idText : *this)
    if (!FindAttribute(m_ownerEntity, idText)) return true;
  return false;
}

void TKORAttributeIDs::SetIDs(const int* ids, qsizetype count) {
  const auto same = [this, ids, count] {
    if (size() != count) return false;
    for (qsizetype i = 0; i < count; ++i) {
      // An int needs at most 11 characters (-2147483648), so the conversion cannot run out of
      // room; no terminator is written, hence the length taken from end.
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits, ids[i]).ptr;
      if (at(i) != QLatin1StringView(digits, end - digits)) return false;
    }
    return true;
  };
  if (same()) return;
  clear();
  reserve(count);
  for (qsizetype i = 0; i < count; ++i) append(QString::number(ids[i]));
}

void TKORAttributeIDs::SetIDs(const QStringList& ids) {
  // This also covers a call with the list itself, which clear() would otherwise empty before it is
  // appended.
  if (static_cast<const QStringList&>(*this) == ids) return;
  clear();
  append(ids);
}

void TKORAttributeIDs::AddAttribute(const TKORAttribute& attribute) { append(QString::number(attribute.ID())); }

// Takes out the first match only: AddAttribute does not check for duplicates, so an ID added twice
// is still there once.
void TKORAttributeIDs::RemoveAttribute(const TKORAttribute& attribute) { removeOne(QString::number(attribute.ID())); }

bool TKORAttributeIDs::ContainsAttribute(const TKORAttribute& attribute) const { return ContainsID(attribute.ID()); }

bool TKORAttributeIDs::ContainsID(int id) const {
  // Formatted on the stack: key lookups ask this for every column they visit.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  return contains(QLatin1StringView(digits, end - digits));
}

QString TKORAttributeIDs::WriteToXML() const {
  QString text;
  WriteToXML(text);
  return text;
}

void TKORAttributeIDs::WriteToXML(QString& out) const {
  XmlAppendBlockOpen(out, u"ATTRIBUTEIDS");
  for (const QString& idText : *this) XmlAppendElement(out, u"ATTRIBUTEID", idText);
  XmlAppendBlockClose(out, u"ATTRIBUTEIDS");
}

void TKORAttributeIDs::ReadFromXML(const QString& text) {
  clear();
  qsizetype position = 0;
  // XmlHasElement's loop: the first empty or missing element ends the list.
  for (QStringView value; !(value = XmlReadElementView(QStringLiteral("ATTRIBUTEID"), position, text)).isEmpty();)
    append(value.toString());
}
