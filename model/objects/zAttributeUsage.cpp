/*
 * Walks the columns of the tables in a dictionary and, in one pass, tallies how many follow each
 * domain and each sequence.
 */
#include "zAttributeUsage.h"

#include "zAttribute.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"

void ForEachAttribute(const TKORNamedObjectsList& dictionary, const std::function<void(TKORAttribute*)>& visit) {
  for (TKORNamedObject* object : dictionary) {
    const auto* table = dynamic_cast<const TKORTable*>(object);
    if (!table) continue;
    for (TKORNamedObject* child : table->Attributes())
      if (auto* attribute = dynamic_cast<TKORAttribute*>(child)) visit(attribute);
  }
}

TKORAttributeUsage::TKORAttributeUsage(const TKORNamedObjectsList& dictionary) {
  ForEachAttribute(dictionary, [this](const TKORAttribute* attribute) {
    // The getters answer -1 for no link, so that gets no entry; a new key starts at 0 before the
    // increment.
    if (const int domainID = attribute->GetDomainID(); domainID != -1) ++m_byDomain[domainID];
    if (const int sequenceID = attribute->GetSequenceID(); sequenceID != -1) ++m_bySequence[sequenceID];
  });
}
