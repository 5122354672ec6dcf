#include "zObjectIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

QList<int*> Sorted(QList<int*> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// Keys shared by a few objects and by many: the objects of a key are the same
// however many there are, through inserts, repeated inserts and removals.
TEST(ObjectIndex, KeysSharedByFewAndByManyObjects) {
  std::array<int, 41> objects{};
  for (const int count : {2, 16, 17, 40}) {
    SCOPED_TRACE(count);
    TObjectIndex<int, int> index;
    QList<int*> expected;
    for (int i = 0; i < count; ++i) {
      index.Insert(7, &objects[i]);
      index.Insert(7, &objects[i]);
      expected.append(&objects[i]);
    }
    index.Insert(8, &objects[0]);
    EXPECT_EQ(Sorted(index.Values(7)), expected);
    EXPECT_EQ(index.Single(7), nullptr);
    EXPECT_EQ(index.Single(8), &objects[0]);
    // AnyOf finds the last object of the key, whether kept in a list or a set.
    int* last = &objects[count - 1];
    EXPECT_TRUE(index.AnyOf(7, [last](int* object) { return object == last; }));
    EXPECT_FALSE(index.AnyOf(7, [&objects](int* object) { return object == &objects[40]; }));
    EXPECT_FALSE(index.AnyOf(9, [](int*) { return true; }));
    // Removing an object the key does not hold changes nothing.
    index.Remove(7, &objects[count]);
    EXPECT_EQ(index.Values(7).size(), count);
    // From the middle, then the rest; the last one left is the single object.
    for (int i = count / 2; i < count; ++i) {
      index.Remove(7, &objects[i]);
      expected.removeOne(&objects[i]);
    }
    for (int i = 0; i < count / 2 - 1; ++i) {
      index.Remove(7, &objects[i]);
      expected.removeOne(&objects[i]);
    }
    EXPECT_EQ(Sorted(index.Values(7)), expected);
    EXPECT_EQ(index.Single(7), expected.front());
    index.Remove(7, expected.front());
    EXPECT_FALSE(index.Contains(7));
    EXPECT_TRUE(index.Values(7).isEmpty());
    EXPECT_TRUE(index.Contains(8));
  }
  // An object inserted twice under a key of its own stays the single one.
  TObjectIndex<int, int> index;
  index.Insert(1, &objects[0]);
  index.Insert(1, &objects[0]);
  EXPECT_EQ(index.Single(1), &objects[0]);
  index.Remove(1, &objects[0]);
  EXPECT_FALSE(index.Contains(1));
}

}  // namespace
