#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <vector>

// A hash index from a key to the objects that have it, with constant-time insert
// and removal however many objects share a key: most keys name one object and
// take one plain entry; a key shared by several (the empty name of unnamed
// connections, the -1 of unset references) keeps them in a short list while
// they are few and in a set once they are many, so removing one never walks
// more than a few others. The objects of a key come in no particular order.
template <class Key, class T>
class TObjectIndex {
public:
  void Insert(const Key& key, T* object) {
    if (auto shared = m_shared.find(key); shared != m_shared.end()) {
      shared->Insert(object);
    } else if (auto single = m_single.find(key); single != m_single.end()) {
      if (*single == object) return;
      TShared& objects = m_shared[key];
      objects.Insert(*single);
      objects.Insert(object);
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
    shared->Remove(object);
    if (shared->Size() == 1) {
      T* last = shared->First();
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
    return shared->AnyOf(test);
  }

  // Whether any key names more than one object.
  bool HasSharedKeys() const { return !m_shared.isEmpty(); }

  // The single object of the key, or none when there are none or several.
  T* Single(const Key& key) const { return m_single.value(key, nullptr); }

  QList<T*> Values(const Key& key) const {
    if (T* single = m_single.value(key, nullptr)) return {single};
    const auto shared = m_shared.constFind(key);
    return shared == m_shared.cend() ? QList<T*>() : shared->Values();
  }

  void Clear() {
    m_single.clear();
    m_shared.clear();
  }

private:
  // The objects of a key shared by several. A parent table's few child
  // connections take a short list (a set of even two objects takes a block
  // of hundreds of bytes); a set takes over when the list grows long.
  class TShared {
  public:
    void Insert(T* object) {
      if (!m_many.isEmpty()) {
        m_many.insert(object);
      } else if (std::find(m_few.begin(), m_few.end(), object) != m_few.end()) {
        return;
      } else if (m_few.size() < kFew) {
        m_few.push_back(object);
      } else {
        m_many = QSet<T*>(m_few.begin(), m_few.end());
        m_many.insert(object);
        std::vector<T*>().swap(m_few);
      }
    }
    void Remove(T* object) {
      if (!m_many.isEmpty()) {
        m_many.remove(object);
        return;
      }
      const auto found = std::find(m_few.begin(), m_few.end(), object);
      if (found == m_few.end()) return;
      *found = m_few.back();
      m_few.pop_back();
    }
    qsizetype Size() const { return m_many.isEmpty() ? static_cast<qsizetype>(m_few.size()) : m_many.size(); }
    T* First() const { return m_many.isEmpty() ? m_few.front() : *m_many.cbegin(); }
    template <class Test>
    bool AnyOf(Test test) const {
      return m_many.isEmpty() ? std::any_of(m_few.cbegin(), m_few.cend(), test)
                              : std::any_of(m_many.cbegin(), m_many.cend(), test);
    }
    QList<T*> Values() const { return m_many.isEmpty() ? QList<T*>(m_few.begin(), m_few.end()) : m_many.values(); }

  private:
    static constexpr std::size_t kFew = 16;
    std::vector<T*> m_few;
    QSet<T*> m_many;
  };

  QHash<Key, T*> m_single;
  QHash<Key, TShared> m_shared;
};
