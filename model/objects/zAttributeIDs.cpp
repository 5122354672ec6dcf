#include "zAttributeIDs.h"

#include "zAttribute.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zObjectCast.h"
#include "zStrings.h"
#include "zXml.h"

#include <charconv>
#include <vector>

namespace {

// The attribute an ID text names in the table; none for a text that is not an
// integer or names no attribute.
TKORAttribute* FindAttribute(const TKORTable* table, const QString& idText) {
  if (!table) return nullptr;
  bool ok = false;
  const int id = idText.trimmed().toInt(&ok);
  if (!ok) return nullptr;
  return ModelCast<TKORAttribute>(table->Attributes().FindByID(id));
}

// IDs below this have their one-item list shared.
constexpr int kSharedListIDs = 1024;

// The text of a small ID as it stands in the shared list of that ID.
QString IDText(int id) {
  return id >= 0 && id < kSharedListIDs ? TKORAttributeIDs::SingleIDItems(id).front() : QString::number(id);
}

}  // namespace

QStringList TKORAttributeIDs::SingleIDItems(int id) {
  if (id < 0 || id >= kSharedListIDs) return QStringList{QString::number(id)};
  // One set per thread: the lists are shared across threads as any QList is,
  // only the table itself is not.
  thread_local std::vector<QStringList> lists(kSharedListIDs);
  QStringList& list = lists[static_cast<std::size_t>(id)];
  if (list.isEmpty()) list = QStringList{QString::number(id)};
  return list;
}

TKORAttribute* TKORAttributeIDs::GetAttribute(int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return FindAttribute(m_ownerEntity, at(index));
}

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
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits, ids[i]).ptr;
      if (at(i) != QLatin1StringView(digits, end - digits)) return false;
    }
    return true;
  };
  if (same()) return;
  if (count == 1) {
    static_cast<QStringList&>(*this) = SingleIDItems(ids[0]);
    return;
  }
  clear();
  reserve(count);
  for (qsizetype i = 0; i < count; ++i) append(IDText(ids[i]));
}

void TKORAttributeIDs::SetIDs(const QStringList& ids) {
  if (static_cast<const QStringList&>(*this) == ids) return;
  clear();
  append(ids);
}

void TKORAttributeIDs::AddAttribute(const TKORAttribute& attribute) {
  if (isEmpty()) static_cast<QStringList&>(*this) = SingleIDItems(attribute.ID());
  else append(IDText(attribute.ID()));
}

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
  QStringView value = XmlReadElementView(QStringLiteral("ATTRIBUTEID"), position, text);
  if (value.isEmpty()) return;
  QStringView next = XmlReadElementView(QStringLiteral("ATTRIBUTEID"), position, text);
  // A column's own constraints list its ID alone: the shared list of the ID,
  // when the text is that ID as it is written.
  if (int id = 0; next.isEmpty() && TryParseShortDecimal(value, id) && id >= 0 && id < kSharedListIDs) {
    const QStringList shared = SingleIDItems(id);
    if (shared.front() == value) {
      static_cast<QStringList&>(*this) = shared;
      return;
    }
  }
  append(SharedText(value));
  for (; !next.isEmpty(); next = XmlReadElementView(QStringLiteral("ATTRIBUTEID"), position, text))
    append(SharedText(next));
}
