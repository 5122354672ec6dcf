/*
 * Keeps a direction and a prefix length per attribute ID, storing an entry only while it differs
 * from a default one. The setters uphold this through Prune, so an empty container means that no
 * column has settings of its own, which the comparing and writing methods use to finish early. The
 * writers produce id=value pairs joined by semicolons for the IDs they are given, and ReadTexts
 * rebuilds the entries from such texts.
 */
#include "zIndexColumns.h"

#include <QSet>

#include <algorithm>

namespace {

// The IDs of the list once each, in list order; a text that is no number is
// no column.
QList<int> DistinctIDs(const QStringList& attributeIDs) {
  QList<int> ids;
  QSet<int> seen;
  for (const QString& text : attributeIDs) {
    bool isNumber = false;
    const int id = text.toInt(&isNumber);
    if (isNumber && !seen.contains(id)) {
      seen.insert(id);
      ids.append(id);
    }
  }
  return ids;
}

// Skips pairs without an ID or an equals sign: "12=DESC; 15 = ASC;=3" calls each with 12 and DESC,
// then 15 and ASC. The value is a view into text, so a callback must copy what it keeps.
template <class Each>
void ForEachPair(const QString& text, Each each) {
  for (const QStringView pair : QStringView(text).split(u';', Qt::SkipEmptyParts)) {
    const qsizetype equals = pair.indexOf(u'=');
    if (equals <= 0) continue;
    bool isNumber = false;
    const int id = pair.left(equals).trimmed().toInt(&isNumber);
    if (isNumber) each(id, pair.mid(equals + 1).trimmed());
  }
}

}  // namespace

const TKORIndexColumn& TKORIndexColumns::Column(int attributeID) const {
  // Shared default, so that looking up an unknown ID can return a reference without adding an
  // entry.
  static const TKORIndexColumn none;
  const auto found = m_columns.constFind(attributeID);
  return found == m_columns.cend() ? none : *found;
}

void TKORIndexColumns::SetSortOption(int attributeID, const QString& value) {
  if (value.isEmpty() && !m_columns.contains(attributeID)) return;
  m_columns[attributeID].sortOption = value;
  Prune(attributeID);
}

void TKORIndexColumns::SetPrefixLength(int attributeID, int value) {
  if (value <= 0 && !m_columns.contains(attributeID)) return;
  m_columns[attributeID].prefixLength = std::max(value, 0);
  Prune(attributeID);
}

void TKORIndexColumns::Prune(int attributeID) {
  const auto found = m_columns.find(attributeID);
  // Both settings must be default: clearing the direction of a column with prefix length 10 keeps
  // its entry.
  if (found != m_columns.end() && *found == TKORIndexColumn{}) m_columns.erase(found);
}

bool TKORIndexColumns::SameFor(const QStringList& attributeIDs, const TKORIndexColumns& other) const {
  if (m_columns.isEmpty() && other.m_columns.isEmpty()) return true;
  for (const int id : DistinctIDs(attributeIDs))
    if (!(Column(id) == other.Column(id))) return false;
  return true;
}

QString TKORIndexColumns::SortOptionsText(const QStringList& attributeIDs) const {
  if (m_columns.isEmpty()) return {};
  QStringList pairs;
  for (const int id : DistinctIDs(attributeIDs))
    if (const QString& sort = SortOption(id); !sort.isEmpty()) pairs.append(QString::number(id) % u'=' % sort);
  return pairs.join(u';');
}

QString TKORIndexColumns::PrefixLengthsText(const QStringList& attributeIDs) const {
  if (m_columns.isEmpty()) return {};
  QStringList pairs;
  for (const int id : DistinctIDs(attributeIDs))
    if (const int length = PrefixLength(id); length > 0)
      pairs.append(QString::number(id) % u'=' % QString::number(length));
  return pairs.join(u';');
}

void TKORIndexColumns::ReadTexts(const QString& sortOptions, const QString& prefixLengths) {
  // Old entries go first; both texts then fill the same entries through the setters.
  m_columns.clear();
  ForEachPair(sortOptions, [this](int id, QStringView value) { SetSortOption(id, value.toString()); });
  ForEachPair(prefixLengths, [this](int id, QStringView value) {
    bool isNumber = false;
    const int length = value.toInt(&isNumber);
    if (isNumber && length > 0) SetPrefixLength(id, length);
  });
}
