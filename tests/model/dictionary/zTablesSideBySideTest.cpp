#include "zTablesSideBySide.h"

#include "fixturetarget.h"
#include "zDataDictionary.h"
#include "zEntity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using TestSupport::TFixtureTarget;

// Every table's work runs once. Beyond a chunk of tables, on an unwatched
// dictionary of a machine of more than one core, it runs on more than one
// thread; a few tables, or a dictionary something watches, stay on the
// calling thread.
TEST(TablesSideBySide, EachTableOnceAndApartOnlyWhereNothingWatches) {
  TFixtureTarget target;
  const bool cores = std::thread::hardware_concurrency() > 1;
  struct TCase {
    const char* name;
    int tables;
    bool watched;
    bool apart;
  };
  const TCase cases[] = {
      {"many", 100, false, cores},
      {"one chunk", 32, false, false},
      {"watched", 100, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    for (int i = 0; i < c.tables; ++i)
      dictionary.AddNewObject(KORObjectType::Entity, QStringLiteral("T%1").arg(i));
    if (c.watched) dictionary.SetOnObjectNameChanged([](TKORNamedObject*) {});
    QList<TKOREntity*> entities;
    dictionary.GetEntities(entities);

    std::mutex mutex;
    std::condition_variable seen;
    std::set<std::thread::id> threads;
    std::vector<int> runs(entities.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    ForEachTableSideBySide(dictionary, entities, [&](qsizetype i) {
      entities[i]->SetBeginTableScript(QStringLiteral("-- %1").arg(i));
      std::unique_lock lock(mutex);
      ++runs[std::size_t(i)];
      threads.insert(std::this_thread::get_id());
      seen.notify_all();
      // Where the work goes apart, each table waits until a second thread
      // has taken some: trivial work could otherwise all end on the first.
      if (c.apart) seen.wait_until(lock, deadline, [&] { return threads.size() > 1; });
    });
    EXPECT_EQ(runs, std::vector<int>(entities.size(), 1));
    EXPECT_EQ(threads.size() > 1, c.apart);
    if (!c.apart) EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(entities.back()->BeginTableScript(), QStringLiteral("-- %1").arg(c.tables - 1));
  }
}

}  // namespace
