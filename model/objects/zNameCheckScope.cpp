/*
 * Answers name-uniqueness questions from sorted hash tables held by the innermost scope on the
 * thread. Scopes nest through m_outer, so they must end in the reverse order of their creation. A
 * lookup picks or fills one of two tables, checks its version, then searches the range of equal
 * hashes.
 */
#include "zNameCheckScope.h"

#include "zNamedObject.h"
#include "zNamedObjectsList.h"
#include "zStrings.h"

#include <QHash>

#include <algorithm>

namespace {
thread_local TKORNameCheckScope* t_nameCheckScope = nullptr;
}  // namespace

TKORNameCheckScope::TKORNameCheckScope() : m_outer(t_nameCheckScope) { t_nameCheckScope = this; }

TKORNameCheckScope::~TKORNameCheckScope() { t_nameCheckScope = m_outer; }

std::optional<bool> TKORNameCheckScope::IsNameUnique(const TKORNamedObjectsList& list, const QString& name,
                                                     const TKORNamedObject* except) {
  TKORNameCheckScope* scope = t_nameCheckScope;
  if (!scope) return std::nullopt;
  // Taken before the names are read, so a change during the fill makes later calls see the table
  // as stale.
  const quint64 version = NameSourcesVersion();
  size_t slot = scope->m_names[0].list == &list ? 0 : scope->m_names[1].list == &list ? 1 : 2;
  if (slot == 2) {
    // The table not asked last makes room; its memory is used again.
    slot = 1 - scope->m_last;
    TNames& names = scope->m_names[slot];
    names.list = &list;
    names.version = version;
    names.byHash.clear();
    names.byHash.reserve(static_cast<size_t>(list.Count()));
    for (const TKORNamedObject* object : list) names.byHash.emplace_back(qHash(FoldName(object->GetName())), object);
    std::sort(names.byHash.begin(), names.byHash.end());
  }
  scope->m_last = slot;
  const TNames& names = scope->m_names[slot];
  // A stale table is not refilled while it keeps its slot.
  if (names.version != version) return std::nullopt;
  const QString key = FoldName(name);
  const auto [first, last] =
      std::equal_range(names.byHash.cbegin(), names.byHash.cend(), std::pair<size_t, const TKORNamedObject*>(qHash(key), nullptr),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
  // Different names can share a hash, so the folded names themselves decide.
  for (auto it = first; it != last; ++it)
    if (it->second != except && FoldName(it->second->GetName()) == key) return false;
  return true;
}
