/*
 * Judges whether a column of one table may refer to a key column of another, from their names and
 * key membership. Key and Candidate prepare both sides, and Matches runs from cheap tests to the
 * costly similarity measure, stopping at the first that settles the pair. TNameTable numbers the
 * distinct names so that TKeyMatches can remember each verdict by number. Intern every name before
 * building a TKeyMatches, because its memory is sized by Count() at that moment.
 */
#include "zNameMatcher.h"

#include "zStrings.h"

#include <bit>

namespace {

// A character sets the bit of its code modulo 64: 'A' (65) sets bit 1, '_' (95) bit 31. Characters
// can share a bit, so a set bit proves nothing, but a clear one proves the character absent.
std::uint64_t CharSet(const QString& text) {
  std::uint64_t set = 0;
  for (const QChar c : text) set |= std::uint64_t{1} << (c.unicode() % 64);
  return set;
}

// Order counts: "AB" gives 65 * 31 + 66 = 2081, bit 33, while "BA" gives 2111, bit 63. A text of
// fewer than two characters yields 0.
std::uint64_t PairSet(const QString& text) {
  std::uint64_t set = 0;
  for (qsizetype i = 1; i < text.size(); ++i)
    set |= std::uint64_t{1} << ((text[i - 1].unicode() * 31u + text[i].unicode()) % 64);
  return set;
}

bool StartsWith(const QString& text, const QString& prefix) {
  return prefix.isEmpty() || (text.size() >= prefix.size() && text.front() == prefix.front() && text.startsWith(prefix));
}

bool EndsWith(const QString& text, const QString& suffix) {
  return suffix.isEmpty() || (text.size() >= suffix.size() && text.back() == suffix.back() && text.endsWith(suffix));
}

}  // namespace

TNameMatcher::TCandidate TNameMatcher::Candidate(const QString& name, bool inPrimaryKey) {
  TCandidate candidate;
  candidate.name = name.toUpper();
  candidate.chars = CharSet(candidate.name);
  candidate.pairs = PairSet(candidate.name);
  const QString& a = candidate.name;
  static const char* const kNever[] = {"NAME", "DESCRIPTION", "DESC"};
  // These words exclude a name wherever they stand in it, so UPDATED_BY is dropped because it
  // contains DATE.
  static const char* const kNeverWithin[] = {"DATE", "ADDED", "CITY", "STATE", "STREET", "ADDRESS"};
  candidate.excluded = inPrimaryKey;
  for (const char* word : kNever) candidate.excluded = candidate.excluded || a == QLatin1String(word);
  for (const char* word : kNeverWithin)
    candidate.excluded = candidate.excluded || a.contains(QLatin1String(word));
  return candidate;
}

TNameMatcher::TKey TNameMatcher::Key(const QString& name, const QString& entityName, const QString& abbreviation,
                                     bool inPrimaryKey) {
  TKey key;
  key.name = name.toUpper();
  key.entityName = entityName.toUpper();
  key.abbreviation = abbreviation.toUpper();
  key.hasStem = key.entityName.endsWith(u'S');
  if (key.hasStem) key.entityStem = key.entityName.chopped(1);
  key.chars = CharSet(key.name);
  key.entityChars = CharSet(key.entityName);
  key.entityPairs = PairSet(key.entityName);
  key.isKey = inPrimaryKey;
  return key;
}

bool TNameMatcher::Matches(const TKey& key, const TCandidate& candidate) {
  if (!key.isKey || candidate.excluded) return false;
  const QString& a = candidate.name;
  const QString& k = key.name;
  const qsizetype lengthA = a.size();
  const qsizetype lengthK = k.size();
  if (lengthK > 3 && lengthA == lengthK && a.front() == k.front() && a == k) return true;
  // A text contains another only when it has all of its characters and pairs.
  if (lengthA >= key.entityName.size() && (key.entityChars & ~candidate.chars) == 0 &&
      (key.entityPairs & ~candidate.pairs) == 0 && a.contains(key.entityName))
    return true;
  if (key.abbreviation.size() >= 3 && StartsWith(a, key.abbreviation)) return true;
  if (lengthK >= 6 && (StartsWith(a, k) || EndsWith(a, k))) return true;
  // For entity ORDERS and key ID, the stem ORDER accepts ORDER_ID, which does not contain ORDERS
  // itself.
  if (key.hasStem && StartsWith(a, key.entityStem) && EndsWith(a, k)) return true;
  // The similarity counts at most one match per character of the shorter
  // text, and none for a character the longer one lacks; a pair whose bound
  // stays under 80 is settled without measuring.
  const bool aLonger = lengthA >= lengthK;
  const qsizetype longer = aLonger ? lengthA : lengthK;
  const qsizetype shorter = aLonger ? lengthK : lengthA;
  if (shorter == 0 || shorter * 100 / longer < 80) return false;
  const std::uint64_t missing = aLonger ? key.chars & ~candidate.chars : candidate.chars & ~key.chars;
  if ((shorter - std::popcount(missing)) * 100 / longer < 80) return false;
  return TextSimilarity(a, k) >= 80;
}

int TNameTable::Intern(const QString& name) {
  const QString upper = name.toUpper();
  const auto found = m_numbers.constFind(upper);
  if (found != m_numbers.constEnd()) return *found;
  // The number is the index the new candidate is about to take in m_candidates, so it must be read
  // before the push.
  const int number = Count();
  m_numbers.insert(upper, number);
  // Prepared as outside a primary key, since a name can be in one table's key and not in
  // another's; TKeyMatches is told that per column.
  m_candidates.push_back(TNameMatcher::Candidate(upper, false));
  return number;
}
