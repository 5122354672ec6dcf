#pragma once

#include "zModelLinks.h"

#include <QString>

#include <memory>

class TKORConstraint;
class TKORDataType;

// A named data type of the dictionary with its own check and default rule and
// collation. Columns that follow it take its type, check and default
// (TKORAttribute::ApplyDomain); while one does, the domain cannot be deleted.
class TKORDomain : public TKORDomainBase {
public:
  explicit TKORDomain(TKOROwner* owner);
  ~TKORDomain() override;
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  TKORDataType& DataType() { return *m_dataType; }
  const TKORDataType& DataType() const { return *m_dataType; }
  // A column-level check constraint and default constraint owned by the domain.
  TKORConstraint& CheckConstraint() { return *m_checkConstraint; }
  const TKORConstraint& CheckConstraint() const { return *m_checkConstraint; }
  TKORConstraint& DefaultConstraint() { return *m_defaultConstraint; }
  const TKORConstraint& DefaultConstraint() const { return *m_defaultConstraint; }
  const QString& Collate() const { return m_collate; }
  void SetCollate(const QString& value) { m_collate = value; }

  // The values of the two constraints. The setters fire no callback.
  QString GetCheckConstraint() const override;
  void SetCheckConstraint(const QString& value);
  QString GetDefaultValue() const override;
  void SetDefaultValue(const QString& value);
  const TKORDataType& GetDomainDataType() const override;

  // The target's SQLCreateDomain filled for the domain by the dictionary's
  // template filler; empty without a target or a filler.
  QString GetCreateScript();
  // Whether a column of the dictionary follows the domain.
  bool IsUsed() const;

  // CheckConstraint, DefaultValue and Collate are the domain's own; any other
  // name is the inherited property or, when that is empty, the data type's.
  // Setting any name other than the domain's own also passes it on to the
  // data type.
  QString GetPropertyValue(const QString& propertyName) const override;
  void SetPropertyValue(const QString& propertyName, const QString& value) override;
  // Collate is hidden unless the target has column collations; the data
  // type's properties take the data type's state.
  PropertyState GetPropertyState(const QString& propertyName) const override;
  // "ObjectName": a valid domain name unique in the dictionary, or EKORError.
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
  // Throws EKORError while a column follows the domain.
  bool CanDelete() override;
  void WriteContentTo(QString& out) const override;
  // Reads the current and the older element layout; the type's reading is the
  // result.
  bool ReadContent(const QString& text) override;

private:
  std::unique_ptr<TKORDataType> m_dataType;
  std::unique_ptr<TKORConstraint> m_checkConstraint;
  std::unique_ptr<TKORConstraint> m_defaultConstraint;
  QString m_collate;
};

// Registers the domain class with the class factory (it also registers itself
// when the unit is linked).
void RegisterDomainClass();
