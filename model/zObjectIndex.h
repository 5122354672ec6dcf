#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>

// A hash index from a key to the objects that have it, with constant-time insert
// and removal however many objects share a key: most keys name one object and
// take one plain entry; a key shared by several (the empty name of unnamed
// connections, the -1 of unset references) keeps them in a set, so removing one
// never walks the others. The objects of a key come in no particular order.
template <class Key, class T>
class TObjectIndex {
public:
  void Insert(const Key& key, T* object) {
    if (auto shared = m_shared.find(key); shared != m_shared.end()) {
      shared->insert(object);
    } else if (auto single = m_single.find(key); single != m_single.end()) {
      m_shared.insert(key, QSet<T*>{*single, object});
      m_single.erase(single);
    } else {
      m_single.insert(key, object);
    }
  }

  void Remove(const Key& key, T* object) {
    if (auto single = m_single.find(key); single != m_single.end()) {
      if (*single == object) m_single.erase(single);
      return;
    }
    auto shared = m_shared.find(key);
    if (shared == m_shared.end()) return;
    shared->remove(object);
    if (shared->size() == 1) {
      T* last = *shared->cbegin();
      m_shared.erase(shared);
      m_single.insert(key, last);
    }
  }

  bool Contains(const Key& key) const { return m_single.contains(key) || m_shared.contains(key); }

  // Room for this many keys of one object each, taken at once: an index
  // filled in one pass never grows step by step.
  void Reserve(qsizetype keys) { m_single.reserve(keys); }

  // Whether any object of the key passes the test, without a list of them.
  template <class Test>
  bool AnyOf(const Key& key, Test test) const {
    if (const auto single = m_single.constFind(key); single != m_single.cend()) return test(*single);
    const auto shared = m_shared.constFind(key);
    if (shared == m_shared.cend()) return false;
    return std::any_of(shared->cbegin(), shared->cend(), test);
  }

  // The single object of the key, or none when there are none or several.
  T* Single(const Key& key) const { return m_single.value(key, nullptr); }

  QList<T*> Values(const Key& key) const {
    if (T* single = m_single.value(key, nullptr)) return {single};
    const auto shared = m_shared.constFind(key);
    return shared == m_shared.cend() ? QList<T*>() : shared->values();
  }

  void Clear() {
    m_single.clear();
    m_shared.clear();
  }

private:
  QHash<Key, T*> m_single;
  QHash<Key, QSet<T*>> m_shared;
};
