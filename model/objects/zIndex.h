#pragma once

#include "zIndexColumns.h"
#include "zNamedObject.h"

#include <QString>

#include <memory>

class TKOREntity;
class TKORAttributeIDs;

// What an index is for: an ordinary index, or one that a relationship keeps on
// its parent key or on its foreign key columns.
namespace KORAutoIndexKind {
constexpr quint8 None = 0;
constexpr quint8 ParentKeys = 1;
constexpr quint8 ForeignKeys = 2;
}  // namespace KORAutoIndexKind

// An index of one table: the columns it covers, in order, with the target's
// codes for type, sort order, case and compression and free index options. Its
// name is built from its name template. An automatic index remembers the
// relationship it serves.
class TKORIndex : public TKORDatabaseObject {
public:
  explicit TKORIndex(TKOROwner* owner);
  ~TKORIndex() override;
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  // The owning table; none when the owner is not one.
  TKOREntity* Entity() const;
  // The indexed columns, bound to the owning table.
  TKORAttributeIDs& AttributeIDs() { return *m_attributeIDs; }
  const TKORAttributeIDs& AttributeIDs() const { return *m_attributeIDs; }

  // The setters store the text as given and fire nothing.
  const QString& IndexType() const { return m_indexType; }
  void SetIndexType(const QString& value) { m_indexType = value; }
  const QString& SortOption() const { return m_sortOption; }
  void SetSortOption(const QString& value) { m_sortOption = value; }
  const QString& CaseOption() const { return m_caseOption; }
  void SetCaseOption(const QString& value) { m_caseOption = value; }
  const QString& Compression() const { return m_compression; }
  void SetCompression(const QString& value) { m_compression = value; }
  const QString& IndexOptions() const { return m_indexOptions; }
  void SetIndexOptions(const QString& value) { m_indexOptions = value; }
  // The columns' own directions and prefix lengths (element COLSORT and
  // COLPREFIX); a column without a direction of its own takes SortOption.
  TKORIndexColumns& Columns() { return m_columns; }
  const TKORIndexColumns& Columns() const { return m_columns; }
  // The direction the column is indexed in: its own, else the index's.
  const QString& ColumnSortOption(int attributeID) const;
  int RelationshipID() const { return m_relationshipID; }
  void SetRelationshipID(int value) { m_relationshipID = value; }
  quint8 AutoIndexKind() const { return m_autoIndexKind; }
  void SetAutoIndexKind(quint8 value) { m_autoIndexKind = value; }

  // Each code that is not among the target's codes of its kind (ignoring case)
  // becomes the first code of that kind; a kind without codes keeps its value.
  // Nothing without a target.
  void NormalizeCodes();

  // The target's index statement for this index; the generation mark stays as
  // it was. Empty without a target.
  QString GetCreateScript();

  QString GetTemplateName() const override;
  QString GetPropertyValue(const QString& propertyName) const override;
  void SetPropertyValue(const QString& propertyName, const QString& value) override;
  PropertyState GetPropertyState(const QString& propertyName) const override;
  // "ObjectName": a valid, unique index name, or EKORError.
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  // Table name, ".", index name.
  QString GetFullName() const override;
  // A copy is an ordinary index: the relationship link is not copied.
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  // Reports and repairs: unknown column IDs are removed, unknown sort options
  // and index types replaced; then an index without columns is reported.
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
  void WriteContentTo(QString& out) const override;
  bool ReadContent(const QString& text) override;

private:
  std::unique_ptr<TKORAttributeIDs> m_attributeIDs;
  QString m_indexType;
  QString m_sortOption;
  QString m_caseOption;
  QString m_compression;
  QString m_indexOptions;
  TKORIndexColumns m_columns;
  int m_relationshipID = 0;
  quint8 m_autoIndexKind = KORAutoIndexKind::None;
};
