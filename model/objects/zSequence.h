#pragma once

#include "zNamedObject.h"

#include <QString>

#include <memory>

// A number generator of the dictionary (a generator on some targets) that
// autonumber columns may draw from. Maximum, minimum and cache size are kept
// as the user wrote them; cycle, cache and order hold one of the target's codes.
class TKORSequence : public TKORDatabaseObject {
public:
  explicit TKORSequence(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  int Increment() const { return m_increment; }
  void SetIncrement(int value) { m_increment = value; }
  int Seed() const { return m_seed; }
  void SetSeed(int value) { m_seed = value; }
  const QString& Max() const { return m_max; }
  void SetMax(const QString& value) { m_max = value; }
  const QString& Min() const { return m_min; }
  void SetMin(const QString& value) { m_min = value; }
  const QString& Cycle() const { return m_cycle; }
  void SetCycle(const QString& value) { m_cycle = value; }
  const QString& Cache() const { return m_cache; }
  void SetCache(const QString& value) { m_cache = value; }
  const QString& CacheCode() const { return m_cacheCode; }
  void SetCacheCode(const QString& value) { m_cacheCode = value; }
  const QString& Order() const { return m_order; }
  void SetOrder(const QString& value) { m_order = value; }

  // The target's SQLCreateSequence filled for the sequence by the dictionary's
  // template filler; empty without a target or a filler.
  QString GetCreateScript();
  // The columns of the dictionary whose autonumber values come from it.
  int CountUsingAttributes() const;
  // Clears the sequence link of every column that holds this sequence's ID,
  // whether the target uses the link or not (a column whose trigger reads the
  // sequence loses that trigger too). The dictionary calls it when it deletes
  // the sequence, so that no column keeps an ID that a later merge of models
  // could give to another object. Returns how many columns were unlinked.
  int UnlinkAttributes();

  // Increment and Seed take decimal integers (anything else throws EKORError);
  // the other fields take the text as given.
  QString GetPropertyValue(const QString& propertyName) const override;
  void SetPropertyValue(const QString& propertyName, const QString& value) override;
  // What the target gives a sequence shows; the rest is hidden.
  PropertyState GetPropertyState(const QString& propertyName) const override;
  // "ObjectName": a valid sequence name unique in the dictionary, or EKORError.
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  // Reports name problems, and drops the cycle, cache and order codes the
  // target does not have, with a Warning each.
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
  // Throws EKORError while columns draw from it on a target with sequences.
  bool CanDelete() override;
  void WriteContentTo(QString& out) const override;
  // Throws EKORFormatError, naming the element, for an INCREMENT or SEED that
  // is not an integer.
  bool ReadContent(const QString& text) override;

private:
  int m_increment = 1;
  int m_seed = 0;
  QString m_max;
  QString m_min;
  QString m_cycle;
  QString m_cache;
  QString m_cacheCode;
  QString m_order;
};

void RegisterSequenceClass();
