#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class TKORNamedObject;
class TKORNamedObjectsList;

// While one lives on a thread, a list there that has no name index of its own
// yet answers whether a name is unique from a table of the hashes of its
// names, read once: a check of the whole model asks about the model's
// top-level objects and about each table's columns, and the name indexes it
// would build for them are written into memory the process has not touched
// and kept with the model after the check. A table answers while no name
// source changes (NameSourcesChanged); after a change the list answers for
// itself again. The tables of the two lists asked last are kept, which serves
// a walk that asks about a table's columns between asking about tables.
class TKORNameCheckScope {
public:
  TKORNameCheckScope();
  ~TKORNameCheckScope();
  TKORNameCheckScope(const TKORNameCheckScope&) = delete;
  TKORNameCheckScope& operator=(const TKORNameCheckScope&) = delete;

  // Whether no object of the list but except has the name (compared as
  // FoldName folds it); nothing when no scope lives on the thread or the
  // names have changed since the list's table was read.
  static std::optional<bool> IsNameUnique(const TKORNamedObjectsList& list, const QString& name,
                                          const TKORNamedObject* except);

private:
  struct TNames {
    const TKORNamedObjectsList* list = nullptr;
    quint64 version = 0;
    // Each object with the hash of its folded name, by hash.
    std::vector<std::pair<size_t, const TKORNamedObject*>> byHash;
  };

  TKORNameCheckScope* m_outer;
  std::array<TNames, 2> m_names;
  size_t m_last = 0;
};
