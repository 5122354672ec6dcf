#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What a column of an index or of a primary key holds of its own: its
// direction, where it is not the index's, and the number of leading
// characters (or bytes) it is indexed by, 0 for the whole column. Kept by the
// column's attribute ID, so that a column taken out of the list and put back
// finds its own again and a column deleted leaves nothing behind that counts.
struct TKORIndexColumn {
  QString sortOption;
  int prefixLength = 0;
  bool operator==(const TKORIndexColumn&) const = default;
};

class TKORIndexColumns {
public:
  bool IsEmpty() const { return m_columns.isEmpty(); }
  // The column's own parts; an empty entry for a column without any.
  const TKORIndexColumn& Column(int attributeID) const;
  const QString& SortOption(int attributeID) const { return Column(attributeID).sortOption; }
  int PrefixLength(int attributeID) const { return Column(attributeID).prefixLength; }
  // An empty direction and a length of 0 (or below) remove what the column had.
  void SetSortOption(int attributeID, const QString& value);
  void SetPrefixLength(int attributeID, int value);
  void Clear() { m_columns.clear(); }

  // Whether the columns of the list (attribute IDs in their order) have the
  // same parts here as there; entries of columns not in the list do not count.
  bool SameFor(const QStringList& attributeIDs, const TKORIndexColumns& other) const;

  // The element texts, "5=DESC;7=ASC" and "5=191;7=75", of the columns of the
  // list only, in list order; empty when none of them has the part.
  QString SortOptionsText(const QStringList& attributeIDs) const;
  QString PrefixLengthsText(const QStringList& attributeIDs) const;
  // Reads both element texts, replacing what was held; a pair that is no
  // "ID=value" pair, or a length that is no positive number, is passed over.
  void ReadTexts(const QString& sortOptions, const QString& prefixLengths);

private:
  void Prune(int attributeID);

  QMap<int, TKORIndexColumn> m_columns;
};
