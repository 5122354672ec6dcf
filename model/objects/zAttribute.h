#pragma once

#include "zConstraint.h"
#include "zDataType.h"
#include "zNamedObject.h"

#include <QList>
#include <QString>

#include <memory>

class TKORDomainBase;
class TKORTable;

// One column of an entity. It owns its data type and three column constraints
// (not null ID 1, default ID 2, check ID 3, each listing the attribute's own
// ID; all three are made on first use), may follow a domain's
// type, check and default, may be filled by a sequence or an autonumber
// trigger as the target simulates autonumber columns, and may come from an
// item of an attribute package.
//
// Its primary-key state lives in the entity's key and its foreign-key state in
// the relationships whose child is its entity: the key queries look these up
// through the dictionary's index of connections by child and parent, never by
// scanning every relationship.
//
// All lookups through the dictionary fail soft: without a dictionary, domain,
// sequence or package, the getters answer -1, none or the empty text.
class TKORAttribute : public TKORDatabaseObject {
public:
  explicit TKORAttribute(TKOROwner* owner, DataTypeStart typeStart = DataTypeStart::ListDefault);
  ~TKORAttribute() override;
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  // The entity holding the column; none outside one.
  TKORTable* GetEntity() const;

  TKORDataType& GetDataType() { return m_dataType; }
  const TKORDataType& GetDataType() const { return m_dataType; }
  // The linked domain's name, else the data type's type text.
  QString GetDataTypeText() const;

  // Most columns have no check and no default, and about half are nullable,
  // so the three constraints are made when first asked for through the
  // non-const accessors. The const accessors never make one: for a column
  // without it they answer one shared empty constraint of the kind (no owner,
  // no columns), which reads like the column's own would when new. The
  // ...IfAny accessors answer none then.
  TKORConstraint& CheckConstraint();
  const TKORConstraint& CheckConstraint() const;
  TKORConstraint* CheckConstraintIfAny() { return m_checkConstraint.get(); }
  const TKORConstraint* CheckConstraintIfAny() const { return m_checkConstraint.get(); }
  TKORConstraint& NotNullConstraint();
  const TKORConstraint& NotNullConstraint() const;
  TKORConstraint* NotNullConstraintIfAny() { return m_notNullConstraint.get(); }
  const TKORConstraint* NotNullConstraintIfAny() const { return m_notNullConstraint.get(); }
  TKORConstraint& DefaultConstraint();
  const TKORConstraint& DefaultConstraint() const;
  TKORConstraint* DefaultConstraintIfAny() { return m_defaultConstraint.get(); }
  const TKORConstraint* DefaultConstraintIfAny() const { return m_defaultConstraint.get(); }

  // Stored fields as they are (the getters below apply the rules).
  int StoredDomainID() const { return m_domainID; }
  int StoredSequenceID() const { return m_sequenceID; }
  int StoredAutonumberTriggerID() const { return m_autonumberTriggerID; }
  bool AutonumberTrigger() const { return m_autonumberTrigger; }
  const QString& Collate() const { return TextField(&TColumnTexts::collate); }
  void SetCollate(const QString& value) { SetTextField(&TColumnTexts::collate, value); }
  // What the column is set to whenever its row is updated (MySQL's ON UPDATE
  // CURRENT_TIMESTAMP), kept beside its default; SQL as written, empty for none.
  const QString& OnUpdate() const { return TextField(&TColumnTexts::onUpdate); }
  void SetOnUpdate(const QString& value) { SetTextField(&TColumnTexts::onUpdate, value); }
  const QString& PackageName() const { return TextField(&TColumnTexts::packageName); }
  void SetPackageName(const QString& value) { SetTextField(&TColumnTexts::packageName, value); }
  int PackageItem() const { return m_packageItem; }
  void SetPackageItem(int value) { m_packageItem = value; }
  bool SimulatedAutonumber() const { return m_simulatedAutonumber; }
  void SetSimulatedAutonumber(bool value) { m_simulatedAutonumber = value; }
  // Set and read by the SQL script importer only; never written or copied.
  const QString& ImportSequenceName() const { return TextField(&TColumnTexts::importSequenceName); }
  void SetImportSequenceName(const QString& value) { SetTextField(&TColumnTexts::importSequenceName, value); }

  // Keys. The primary key is the entity's; a foreign key is a key pair of a
  // relationship whose child is the entity.
  bool IsPrimaryKey() const;
  // Adds to or removes from the entity's key; a new key column becomes not
  // null when the target's pkalwaysnotnull is set.
  void SetPrimaryKey(bool value);
  bool IsForeignKey() const;
  // Per key pair of such a relationship that names this column, in order: the
  // parent key attribute, or none when it is missing, so every pair counts.
  void GetReferencedAttributes(QList<TKORAttribute*>& attributes) const;
  // Primary key, foreign key, or a parent key column of a relationship whose
  // parent is the entity.
  bool IsKeyAttribute() const;

  // Not null, default and check: the values of the three constraints. The
  // setters fire no callback.
  bool IsNotNull() const;
  void SetNotNull(bool value);
  QString GetDefaultValue() const;
  void SetDefaultValue(const QString& value);
  QString GetCheckConstraint() const;
  void SetCheckConstraint(const QString& value);

  // Domain link. GetDomainID is -1 when no top-level object has the stored ID.
  int GetDomainID() const;
  const TKORDomainBase* GetDomain() const;
  QString GetDomainName() const;
  // When the ID differs: store it, ApplyDomain, Changed.
  void SetDomainID(int id);
  // The domain of that name (ignoring case), or -1 when there is none.
  void SetDomainByName(const QString& name);
  // Copies the linked domain's type and, where the domain has them, its check
  // and default; drops a link to an object that is not a domain.
  void ApplyDomain();

  // Autonumber links, by the target's simulateautonumber mode: 1 a trigger,
  // 2 a sequence feeding a trigger, 3 a sequence.
  int GetSequenceID() const;
  const TKORNamedObject* GetSequence() const;
  QString GetSequenceName() const;
  // In mode 2 choosing a sequence creates the trigger that reads it and
  // clearing it deletes that trigger.
  void SetSequenceID(int id);
  void SetSequenceByName(const QString& name);
  int GetAutonumberTriggerID() const;
  bool HasAutonumberTrigger() const;
  // On: a new trigger of the entity with the target's autonumber trigger
  // template; off: that trigger is deleted.
  void SetAutonumberTrigger(bool value);

  // The name of the package item the column comes from; empty when none.
  QString GetPackageItemName() const;

  // The column as the target creates it; leaves the constraints' generation
  // marks as they were.
  QString GetColumnDefinition();

  // Re-keys the three constraints to the new ID.
  void SetID(int value) override;
  QString GetPropertyValue(const QString& propertyName) const override;
  void SetPropertyValue(const QString& propertyName, const QString& value) override;
  // Pure: asking never changes the model (grids ask for every cell).
  PropertyState GetPropertyState(const QString& propertyName) const override;
  // "ObjectName" throws EKORError for an invalid name; the data-type
  // properties go to the data type when no domain is linked.
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  // The entity's name, ".", the name.
  QString GetFullName() const override;
  // Copies everything but the package link (a copy keeps its own).
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
  void FindText(const QString& text, bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage) override;
  void WriteContentTo(QString& out) const override;
  // Reads the current and the older element layout; own fields come from the
  // attribute's direct child elements only.
  bool ReadContent(const QString& text) override;

private:
  // Texts few columns have, held apart: a model holds hundreds of thousands
  // of columns.
  struct TColumnTexts {
    QString collate;
    QString onUpdate;
    QString packageName;
    QString importSequenceName;
  };
  const QString& TextField(QString TColumnTexts::*field) const;
  // An empty value makes no block.
  void SetTextField(QString TColumnTexts::*field, const QString& value);

  // The simulateautonumber mode of the target; 0 without one.
  int AutonumberMode() const;
  // The package item the column is linked to; none when unlinked or missing.
  const TKORNamedObject* LinkedPackageItem() const;
  QString GetKeyText() const;
  void ReadOlderLayout(const QString& text);

  // A column constraint, made as a new column's would be.
  TKORConstraint& MakeColumnConstraint(std::unique_ptr<TKORConstraint>& constraint, ConstraintType type);
  // Copies the source column's constraint of the kind (none: a new one).
  void AssignColumnConstraint(std::unique_ptr<TKORConstraint>& constraint, const TKORConstraint* source,
                              ConstraintType type, int sourceColumnID);
  // Searches a column constraint; one not made yet is made only
  // when it has something to report, so that the reports name it.
  void FindTextIn(std::unique_ptr<TKORConstraint>& constraint, ConstraintType type, const QString& text,
                  bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage);

  // The flags first, in the padding at the end of the database object.
  bool m_autonumberTrigger = false;
  bool m_simulatedAutonumber = false;
  // Parts every column has, held in place: a model holds hundreds of
  // thousands of columns, and each separate block would cost an allocation to
  // make, copy and free.
  TKORDataType m_dataType;
  int m_domainID = -1;
  int m_sequenceID = -1;
  int m_autonumberTriggerID = -1;
  int m_packageItem = -1;
  // Made on first use: few columns have a check or a default, and many are
  // nullable.
  std::unique_ptr<TKORConstraint> m_notNullConstraint;
  std::unique_ptr<TKORConstraint> m_checkConstraint;
  std::unique_ptr<TKORConstraint> m_defaultConstraint;
  std::unique_ptr<TColumnTexts> m_columnTexts;
};

// Registers the attribute and constraint classes with the class factory (object
// types 10 and 16 to 18). Loading the model library does it already; calling it
// again is harmless.
void RegisterColumnClasses();
