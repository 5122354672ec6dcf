#pragma once

#include "zNamedObject.h"

#include <QString>

#include <memory>

class TKOREntity;
class TKORAttribute;
class TKORSequence;

// A trigger of one table: a code object whose body is the whole statement
// with the placeholders of the target's trigger template. Owned by its table's
// trigger list.
class TKORTrigger : public TKORCodeObject {
public:
  explicit TKORTrigger(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  // The owning table; none when the owner is not one.
  TKOREntity* Entity() const;
  // The first column of the table, in column order, whose autonumber trigger
  // is this one; none when there is none.
  TKORAttribute* GetAutonumberAttribute() const;
  // The sequence of that column; none without one, and none when the column's
  // sequence link names an object that is not a sequence.
  const TKORSequence* GetSequence() const;
  // An autonumber trigger whose code reads the column's sequence while the
  // column has none (the sequence was deleted, or the column's type is no
  // longer numeric): its statement would name no sequence.
  bool LacksItsSequence() const;

  // "ObjectName": a valid name unique among the table's triggers, or EKORError.
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  // One cell: the name.
  void FillRow(QStringList& cells) const override;
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
  // Throws EKORError while a column uses the trigger for its autonumber values.
  bool CanDelete() override;
  // In the older layout the code is stored without its header; the header of
  // the target and event is put back in front of it.
  bool ReadContent(const QString& text) override;
};

// The header that the older layout left out of a trigger's code, for the target
// id (compared exactly) and the event (0 before insert, 1 after insert, 2 before
// update, 3 after update, 4 before delete, 5 after delete); lines separated by
// CR LF. Empty for a target or event without one.
QString OldLayoutTriggerHeader(const QString& targetID, int event);
