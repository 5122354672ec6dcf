#pragma once

#include <QHash>
#include <QList>

#include <functional>

class TKORAttribute;
class TKORNamedObjectsList;

// Which columns of a dictionary's tables use a domain or a sequence. The
// column's own rules decide (GetDomainID, GetSequenceID), so a link to a
// missing object, or a sequence link the target does not use, counts for none.

// Calls visit for every column of every table of the dictionary, table by
// table in dictionary order, each table's columns in column order.
void ForEachAttribute(const TKORNamedObjectsList& dictionary, const std::function<void(TKORAttribute*)>& visit);

// How many columns use each domain and each sequence, counted in one pass over
// every column of the dictionary. A model check that asks about every domain
// builds one and keeps it for its run, instead of scanning every column once
// per domain. It holds counts only: it never points at a column, and it is
// out of date as soon as a link changes.
class TKORAttributeUsage {
public:
  explicit TKORAttributeUsage(const TKORNamedObjectsList& dictionary);

  int CountUsingDomain(int domainID) const { return m_byDomain.value(domainID); }
  int CountUsingSequence(int sequenceID) const { return m_bySequence.value(sequenceID); }

private:
  QHash<int, int> m_byDomain;
  QHash<int, int> m_bySequence;
};
