#pragma once

// Token helpers of the SQL script importer, beyond the token searches of
// zSqlText.h. Internal to the importer's units.

#include "zSqlText.h"

#include <QChar>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

// A literal taken out of a script is referred to by these private-use marks
// around its number: no SQL text holds them, so no text of the script can pass
// for a placeholder.
inline constexpr QChar kPlaceholderBegin(0xE000);
inline constexpr QChar kPlaceholderEnd(0xE001);

// The text with every occurrence of the name that stands as a whole
// identifier (ignoring case) replaced; `v_orders` in `v_orders_base` stays.
QString ReplaceWholeIdentifier(const QString& text, const QString& name, const QString& replacement);

namespace SQLParserTokens {

inline bool SameWord(const QString& a, const QString& b) { return SameSQLWord(a, b); }
inline bool SameWord(const QString& a, QLatin1StringView b) { return SameSQLWord(a, b); }
// The last non-blank token at or before the position; -1 when none.
int PrevNonBlank(int position, TSQLTokenRange tokens);
// FindToken, counting only tokens outside parentheses.
int FindTokenAtDepth0(const QString& word, int start, TSQLTokenRange tokens);
// For a statement starting with CREATE or RECREATE: the position of the word
// naming the kind of object (TABLE, VIEW, TRIGGER...), past OR REPLACE,
// DEFINER=..., UNIQUE and the like; -1 for any other statement.
int CreateKindPosition(TSQLTokenRange tokens);
// CreateKindPosition when that word is TRIGGER, PROCEDURE, FUNCTION or
// PACKAGE: a code object; else -1.
int CodeKindPosition(TSQLTokenRange tokens);
// The position after IF [NOT] EXISTS when those words stand at the position;
// else the position itself.
int SkipIfExists(int position, TSQLTokenRange tokens);
// The words the readers of a column, a table element, an ALTER TABLE part or
// an index look for, one bit each.
enum TClauseWord : unsigned {
  kWordNot = 1,
  kWordDefault = 2,
  kWordComment = 4,
  kWordPrimary = 8,
  kWordUnique = 16,
  kWordCheck = 32,
  kWordReferences = 64,
  kWordForeign = 128,
  kWordFulltext = 256,
  kWordAsc = 512,
  kWordDesc = 1024,
};
// Which of those words the tokens hold, at any depth: one pass tells which
// readers have something to read, where each would search all the tokens.
unsigned ClauseWordsIn(TSQLTokenRange tokens);
// A word looked for and the bit that tells it was found.
struct TWordBit {
  QLatin1StringView word;
  unsigned bit;
};
// One bit for each length the words have (each shorter than 64).
template <std::size_t N>
constexpr quint64 WordLengths(const TWordBit (&words)[N]) {
  quint64 lengths = 0;
  for (const TWordBit& word : words) lengths |= quint64(1) << word.word.size();
  return lengths;
}
// The bits of the words the tokens hold, at any depth, in one pass; a token
// of a length no word has (`lengths`, WordLengths) is passed at once.
template <std::size_t N>
unsigned WordBitsIn(TSQLTokenRange tokens, const TWordBit (&words)[N], quint64 lengths) {
  unsigned found = 0;
  for (const QString& token : tokens) {
    const qsizetype size = token.size();
    if (size >= 64 || !((lengths >> size) & 1)) continue;
    // An ASCII first letter settles most words before they are compared.
    const char16_t first = token.front().unicode();
    for (const TWordBit& word : words) {
      if (word.word.size() != size) continue;
      if (first < 0x80 && (first | 0x20) != (static_cast<unsigned char>(word.word.data()[0]) | 0x20)) continue;
      if (SameWord(token, word.word)) found |= word.bit;
    }
  }
  return found;
}

// The token upper-cased; empty outside the list.
QString UpperWord(TSQLTokenRange tokens, int position);
// True when the token upper-cased (UpperText) is the word, an upper-case
// ASCII word: without the copy.
inline bool UpperIs(QStringView token, QLatin1StringView word) {
  if (token.size() != word.size()) return false;
  const QChar* data = token.data();
  for (qsizetype i = 0; i < word.size(); ++i) {
    char16_t c = data[i].unicode();
    if (c >= u'a' && c <= u'z') c -= 0x20;
    if (c != static_cast<unsigned char>(word.data()[i])) return false;
  }
  return true;
}

}  // namespace SQLParserTokens
