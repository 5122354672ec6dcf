#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

// The name rule of the relationship finder on names prepared once: with
// thousands of tables the rule runs for every key column against every column
// of every other table, so each test starts with checks of lengths and
// character sets that settle most pairs without touching the texts.
//
// Keys and candidates hold the upper-case copies the rule compares.
class TNameMatcher {
public:
  struct TCandidate {
    QString name;            // upper case
    std::uint64_t chars = 0;  // the characters present, hashed into 64 bits
    std::uint64_t pairs = 0;  // the pairs of neighbouring characters, likewise
    bool excluded = false;    // in its table's key, or a word the rule never proposes
  };
  struct TKey {
    QString name;          // K
    QString entityName;    // PN
    QString abbreviation;  // PA
    QString entityStem;    // PN without its final "S"; empty unless PN ends with "S"
    std::uint64_t chars = 0;
    std::uint64_t entityChars = 0;
    std::uint64_t entityPairs = 0;
    bool isKey = false;       // in its own table's primary key
    bool hasStem = false;
  };

  static TCandidate Candidate(const QString& name, bool inPrimaryKey);
  static TKey Key(const QString& name, const QString& entityName, const QString& abbreviation, bool inPrimaryKey);
  static bool Matches(const TKey& key, const TCandidate& candidate);
};

// The distinct column names of a model, each prepared once: a model repeats
// its column names from table to table, so the rule runs once per key column
// and distinct name, and every further column of that name is a look-up.
class TNameTable {
public:
  // The number of the name (as the rule sees it: upper case).
  int Intern(const QString& name);
  int Count() const { return static_cast<int>(m_candidates.size()); }

  // The rule for one key column over the table's names, each worked out the
  // first time it is asked for. A column of its own table's key is never
  // proposed: the caller says so, as it is not a matter of the name.
  class TKeyMatches {
  public:
    TKeyMatches(const TNameTable& names, TNameMatcher::TKey key)
        : m_names(names), m_key(std::move(key)), m_known(static_cast<size_t>(names.Count()), -1) {}
    bool Matches(int name, bool inPrimaryKey) {
      if (inPrimaryKey) return false;
      signed char& known = m_known[static_cast<size_t>(name)];
      if (known < 0) known = TNameMatcher::Matches(m_key, m_names.m_candidates[static_cast<size_t>(name)]) ? 1 : 0;
      return known == 1;
    }

  private:
    const TNameTable& m_names;
    TNameMatcher::TKey m_key;
    std::vector<signed char> m_known;
  };

private:
  QHash<QString, int> m_numbers;
  std::vector<TNameMatcher::TCandidate> m_candidates;
};
