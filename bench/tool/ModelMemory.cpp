// What an opened project holds: the model objects by class with the pool
// bytes they take, and the heap and pool the open grew by.
//
//   quintor_modelmemory TABLES [FILE [COPY]]
//
// The model is the generated one of that many tables, saved as a project and
// opened again. With FILE the project is kept there; when FILE exists, it is
// only opened, and the process ends without freeing the model, so that a heap
// profiler reports what the model holds as left over. With COPY the opened
// project is saved there as well, so that two builds' files can be compared.

#include "BenchSupport.h"
#include "zAttribute.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zObjectPool.h"
#include "zProject.h"
#include "zRelationship.h"
#include "zTrigger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <typeinfo>

namespace {

// One row of the tally. The size is the one last passed for that class, so every call for a class
// has to pass the same sizeof.
struct TClassCount {
  std::size_t count = 0;
  std::size_t size = 0;
};

// Rounds a size up to the next multiple of 16: 40 gives 55 / 16 = 3, so 48, while 48 stays 48 and
// 0 stays 0.
std::size_t PoolBlock(std::size_t size) { return (size + 15) / 16 * 16; }

// Tallies objects by their dynamic type, taken from typeid, while the size comes from the caller
// and is not checked against that type. A class met both ways gets two rows, one of them starred.
class TCounter {
public:
  void Separate(const TKORNamedObject& object, std::size_t size) { Add(object, size, true); }
  void Embedded(const TKORNamedObject& object, std::size_t size) { Add(object, size, false); }
  void Print(double tables) const {
    std::printf("%-34s %10s %8s %10s %12s\n", "class (* = embedded)", "count", "sizeof", "per table", "pool MB");
    std::size_t total = 0;
    for (const auto& [name, count] : m_counts) {
      const bool embedded = name.front() == '*';
      // An embedded object lies inside its owner, whose sizeof already covers it, so it adds no
      // bytes here. Separate ones are rounded per object before multiplying: 3000 objects of 40
      // bytes make 3000 * 48 = 144000 bytes.
      const std::size_t bytes = embedded ? 0 : count.count * PoolBlock(count.size);
      total += bytes;
      std::printf("%-34s %10zu %8zu %10.1f %12.1f\n", name.c_str(), count.count, count.size, count.count / tables,
                  bytes / 1048576.0);
    }
    std::printf("pool bytes of model objects per table: %.0f (%.1f MB)\n", total / tables, total / 1048576.0);
  }

private:
  void Add(const TKORNamedObject& object, std::size_t size, bool separate) {
    std::string name = typeid(object).name();
    // The star keeps embedded objects under a key of their own, and Print reads it back from the
    // first character to tell the two kinds apart.
    if (!separate) name = "*" + name;
    TClassCount& count = m_counts[name];
    ++count.count;
    count.size = size;
  }
  std::map<std::string, TClassCount> m_counts;
};

// Null stands for a constraint the attribute does not have, and counts nothing.
void CountConstraint(TCounter& counter, const TKORConstraint* constraint) {
  if (constraint) counter.Separate(*constraint, sizeof(TKORConstraint));
}

// Walks the dictionary's top-level objects and goes down into the children of entities and
// relationships. A new kind of child object is missing from the totals until it gets a line here.
void CountModel(TKORDataDictionary& dictionary, TCounter& counter) {
  for (TKORNamedObject* object : dictionary) {
    if (auto* entity = dynamic_cast<TKOREntity*>(object)) {
      counter.Separate(*entity, sizeof(TKOREntity));
      CountConstraint(counter, &entity->PKConstraint());
      for (TKORNamedObject* child : entity->Attributes()) {
        // The cast is unchecked: it relies on Attributes() holding nothing but TKORAttribute
        // objects.
        auto* attribute = static_cast<TKORAttribute*>(child);
        counter.Separate(*attribute, sizeof(TKORAttribute));
        counter.Embedded(attribute->GetDataType(), sizeof(TKORDataType));
        CountConstraint(counter, attribute->NotNullConstraintIfAny());
        CountConstraint(counter, attribute->CheckConstraintIfAny());
        CountConstraint(counter, attribute->DefaultConstraintIfAny());
      }
      for (TKORNamedObject* child : entity->Indexes()) counter.Separate(*child, sizeof(TKORIndex));
      for (TKORNamedObject* child : entity->Triggers()) counter.Separate(*child, sizeof(TKORTrigger));
      for (TKORNamedObject* child : entity->TableConstraints()) counter.Separate(*child, sizeof(TKORConstraint));
    } else if (auto* relationship = dynamic_cast<TKORRelationship*>(object)) {
      counter.Separate(*relationship, sizeof(TKORRelationship));
      CountConstraint(counter, &relationship->FKConstraint());
      for (TKORNamedObject* pair : relationship->Pairs()) counter.Separate(*pair, sizeof(TKORPair));
    } else {
      // Other classes are counted with size 0, so they show up with their number but add nothing
      // to the pool total.
      counter.Separate(*object, 0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int tables = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::printf("sizeof: NamedObject %zu, DatabaseObject %zu, Attribute %zu, DataType %zu, Constraint %zu, Entity %zu, "
              "Index %zu, Relationship %zu, Pair %zu, ObjectsList %zu, AttributeIDs %zu\n",
              sizeof(TKORNamedObject), sizeof(TKORDatabaseObject), sizeof(TKORAttribute), sizeof(TKORDataType),
              sizeof(TKORConstraint), sizeof(TKOREntity), sizeof(TKORIndex), sizeof(TKORRelationship),
              sizeof(TKORPair), sizeof(TKORDatabaseObjectsList), sizeof(TKORAttributeIDs));
  QTemporaryDir dir;
  const QString fileName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("bench.qtr"));
  // Only a FILE named on the command line can be opened as it is; without one, the model is always
  // generated and saved first.
  const bool openOnly = argc > 2 && QFileInfo::exists(fileName);
  // Called ahead of the baselines, so that whatever it allocates is not taken for growth by the
  // open.
  BenchSupport::TargetID();
  if (!openOnly) {
    // This project lives only in this block and is destroyed before the baselines are read, so the
    // open below starts without it.
    TKORProject project;
    project.DataDictionary().CopyFrom(BenchSupport::Model(tables));
    project.SetFileName(fileName);
    project.SaveProject();
  }
  const qint64 heapBefore = BenchSupport::HeapInUse();
  const std::size_t blocksBefore = TKORObjectPool::Statistics().liveBlocks;
  const std::size_t mappedBefore = TKORObjectPool::Statistics().mappedBytes;
  // Created after the baselines, so the project object itself is part of the measured growth.
  auto project = std::make_unique<TKORProject>();
  project->OpenProject(fileName);
  // Read before the counter is filled and before a COPY is saved, so neither adds to the figures.
  const qint64 heapAfter = BenchSupport::HeapInUse();
  const auto after = TKORObjectPool::Statistics();
  TCounter counter;
  CountModel(project->DataDictionary(), counter);
  // COPY takes effect only when FILE existed at the start; a run that creates FILE ignores it.
  if (openOnly && argc > 3) {
    project->SetFileName(QString::fromLocal8Bit(argv[3]));
    project->SaveProject();
  }
  if (openOnly) {
    std::printf("open: heap +%.1f MB, pool blocks +%zu, pool mapped %.1f MB\n", (heapAfter - heapBefore) / 1048576.0,
                after.liveBlocks - blocksBefore, after.mappedBytes / 1048576.0);
    // _Exit does not flush the stdio buffers, so without this the printed figures could be lost
    // when stdout is a pipe or a file.
    std::fflush(stdout);
    std::_Exit(0);
  }
  // Reached only when the model was generated in this run, so the table count that divides the
  // figures is the one the model was made with.
  counter.Print(tables);
  std::printf("open of %d tables: heap +%.1f MB (%.0f bytes per table), pool blocks +%zu, pool mapped %.1f -> %.1f MB\n",
              tables, (heapAfter - heapBefore) / 1048576.0, double(heapAfter - heapBefore) / tables,
              after.liveBlocks - blocksBefore, mappedBefore / 1048576.0, after.mappedBytes / 1048576.0);
  return 0;
}
