#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TKORAttribute;
class TKORTable;

// The columns a primary key, constraint or index covers: the decimal texts of
// the attributes' IDs in column order (duplicates are possible), bound to the
// table whose attributes they name. An index binds its list when it is made; a
// constraint binds it at every access (TKORConstraint::GetAttributeIDs).
//
// An ID that names no attribute of the table (a column deleted meanwhile, a
// damaged file) is skipped by the lookups below: no null attribute and no empty
// name ever reaches a caller or a script. The checks of the owners report such
// IDs.
class TKORAttributeIDs : public QStringList {
public:
  TKORTable* OwnerEntity() const { return m_ownerEntity; }
  // Written only when it changes: a constraint's IDs are given their table
  // each time they are asked for, also where other threads may read them.
  void SetOwnerEntity(TKORTable* table) {
    if (m_ownerEntity != table) m_ownerEntity = table;
  }

  // The attribute whose ID stands at the 0-based index; none when the index is
  // outside the list, there is no table, or the ID names no attribute.
  TKORAttribute* GetAttribute(int index) const;
  // Empties the list, then appends the attribute of every ID in list order.
  void GetAttributes(QList<TKORAttribute*>& attributes) const;
  // Empties the names, then adds the GetName of the attribute of every ID.
  void GetNames(QStringList& names) const;
  // The names joined by ", ".
  QString GetNamesText() const;
  // Every name as prefix + name + suffix, joined by ", "; empty for no names.
  QString GetQuotedNames(const QString& prefix, const QString& suffix) const;
  // The ID texts joined by "," with no blank.
  QString GetIDsText() const;
  // True when some ID names no attribute of the table (or there is no table).
  bool HasUnknownIDs() const;

  // Make the list exactly the given IDs, in order. A list that already reads
  // so is left as it is: the constraints of a table are read again for every
  // statement and check, and their columns rarely change in between.
  void SetIDs(const QList<int>& ids) { SetIDs(ids.constData(), ids.size()); }
  void SetIDs(const QStringList& ids);
  // The list of the one ID.
  void SetID(int id) { SetIDs(&id, 1); }

  // The list of the one ID. Lists of the same small ID share one block: every
  // column's own constraints list its ID alone, and the columns of every
  // table have the same few IDs.
  static QStringList SingleIDItems(int id);

  // Appends the ID, duplicates allowed.
  void AddAttribute(const TKORAttribute& attribute);
  // Removes the first item equal to the attribute's ID, when there is one.
  void RemoveAttribute(const TKORAttribute& attribute);
  bool ContainsAttribute(const TKORAttribute& attribute) const;
  bool ContainsID(int id) const;

  // The block ATTRIBUTEIDS with one ATTRIBUTEID element per item, in order;
  // an empty list still gives the opening and closing lines.
  QString WriteToXML() const;
  // The same text, written at the end of out.
  void WriteToXML(QString& out) const;
  // Empties the list, then appends the raw text of each ATTRIBUTEID element of
  // the text in order; the first missing or empty element ends the list.
  void ReadFromXML(const QString& text);

private:
  void SetIDs(const int* ids, qsizetype count);

  TKORTable* m_ownerEntity = nullptr;
};
