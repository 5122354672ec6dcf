#include "zTablesSideBySide.h"

#include "zDataDictionary.h"
#include "zEntity.h"
#include "zObjectCast.h"
#include "zRelationshipBase.h"
#include "zSideBySide.h"

namespace {

// Tables a chunk: enough that taking a chunk costs little beside its work,
// few enough that the threads end at about the same time.
constexpr qsizetype kTablesAChunk = 32;

bool IsWatched(const TKORDataDictionary& dictionary) {
  return dictionary.OnObjectAdded() || dictionary.OnObjectChanged() || dictionary.OnObjectNameChanged() ||
         dictionary.OnDelete();
}

// Builds what the work of the tables reads of the shared model and would
// otherwise build when first asked, from two threads at once.
void BuildSharedLookups(const TKORDataDictionary& dictionary, const QList<TKOREntity*>& entities) {
  // Foreign keys are found by the connections into a table (and into what is
  // attached to it), put in list order by place, their ends by ID.
  dictionary.IndexForFindingByID();
  for (TKORNamedObject* object : dictionary)
    if (const auto* relationship = ModelCast<TKORRelationshipBase>(object)) {
      relationship->GetParentEntity();
      relationship->GetChildEntity();
    }
  // The key pairs of a relationship find the columns of both its tables by ID.
  for (const TKOREntity* entity : entities) entity->Attributes().FindByID(-1);
}

}  // namespace

void ForEachTableSideBySide(const TKORDataDictionary& dictionary, const QList<TKOREntity*>& entities,
                            const std::function<void(qsizetype index)>& work) {
  if (entities.size() <= kTablesAChunk || IsWatched(dictionary)) {
    for (qsizetype i = 0; i < entities.size(); ++i) work(i);
    return;
  }
  BuildSharedLookups(dictionary, entities);
  struct TToldAfter {
    // Names the calling thread remembers may be built from what the other
    // threads renamed; the count of name changes is the thread's own.
    ~TToldAfter() { NameSourcesChanged(); }
  } toldAfter;
  RunInChunks(static_cast<std::size_t>(entities.size()), kTablesAChunk,
              [&work](int, std::size_t first, std::size_t last) {
                for (std::size_t i = first; i < last; ++i) work(static_cast<qsizetype>(i));
              });
}
