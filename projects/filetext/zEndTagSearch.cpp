/*
 * Finds end tags in stored bytes for callers that move forward through a text. ForEachEndTag does
 * the matching: FindEndTag stops it at the first hit, while Search lets it run on to collect the
 * hits of a whole stretch. Find keeps one stretch per tag name, answers from it, and has another
 * searched when a call falls outside it or no hit is left in it.
 */
#include "zEndTagSearch.h"

#include "zSideBySide.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Calls visit(at) for every "</tag>" that starts at an offset in [from, to),
// in order, until it returns false. The tag may run past `to`, not past the
// end of the text.
template <class Visit>
void ForEachEndTag(QByteArrayView text, qsizetype from, qsizetype to, QByteArrayView tag, Visit visit) {
  // The tag plus "</" and ">": for ENTITY this makes 9 bytes, with the ">" at offset 8.
  const qsizetype length = tag.size() + 3;
  const char* const data = text.data();
  const auto matches = [&](qsizetype at) {
    return data[at + 1] == '/' && data[at + length - 1] == '>' && std::memcmp(data + at + 2, tag.data(), tag.size()) == 0;
  };
  qsizetype at = from;
#ifdef __SSE2__
  // The load at offset length - 1 reads furthest, up to at + length + 15, which must not pass the
  // end of the text; the loop below takes the offsets left over.
  for (; at < to && at + length + 15 <= text.size(); at += 16) {
    const auto bytes = [&](qsizetype offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + offset));
    };
    const __m128i candidates = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(bytes(0), _mm_set1_epi8('<')),
                                                            _mm_cmpeq_epi8(bytes(1), _mm_set1_epi8('/'))),
                                             _mm_cmpeq_epi8(bytes(length - 1), _mm_set1_epi8('>')));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(candidates)); mask != 0; mask &= mask - 1) {
      const qsizetype found = at + std::countr_zero(mask);
      // A block can reach past `to`; a hit there belongs to the part that starts at `to` and would
      // otherwise be noted twice.
      if (found >= to) return;
      if (matches(found) && !visit(found)) return;
    }
  }
#endif
  for (; at < to && at + length <= text.size(); ++at)
    if (data[at] == '<' && matches(at) && !visit(at)) return;
}

// A search has this much of the text ahead of it before it is done apart...
constexpr qsizetype kSearchedApartFrom = qsizetype(4) << 20;
// ...this much at a time, in parts of this size, one for each thread in turn.
constexpr qsizetype kStretch = qsizetype(16) << 20;
constexpr qsizetype kPart = qsizetype(1) << 20;

}  // namespace

qsizetype FindEndTag(QByteArrayView text, qsizetype from, QByteArrayView tag) {
  qsizetype found = -1;
  ForEachEndTag(text, from, text.size(), tag, [&found](qsizetype at) {
    found = at;
    return false;
  });
  return found;
}

TEndTagSearch::TStretch& TEndTagSearch::StretchOf(QByteArrayView tag) {
  for (TStretch& stretch : m_stretches)
    if (stretch.tag == tag) return stretch;
  m_stretches.push_back({tag.toByteArray(), 0, 0, {}});
  return m_stretches.back();
}

void TEndTagSearch::Search(TStretch& stretch, qsizetype from) const {
  const qsizetype to = std::min(m_text.size(), from + kStretch);
  const std::size_t parts = std::size_t((to - from + kPart - 1) / kPart);
  std::vector<std::vector<qsizetype>> found(parts);
  // Each part fills only its own list, so the threads need no lock. A tag that straddles two parts
  // is found by the one it starts in.
  RunInChunks(parts, 1, [&](int, std::size_t first, std::size_t last) {
    for (std::size_t part = first; part < last; ++part) {
      const qsizetype partFrom = from + qsizetype(part) * kPart;
      ForEachEndTag(m_text, partFrom, std::min(to, partFrom + kPart), stretch.tag, [&](qsizetype at) {
        found[part].push_back(at);
        return true;
      });
    }
  });
  stretch.from = from;
  stretch.to = to;
  stretch.found.clear();
  // Joined in the order of the parts, the offsets ascend, as the binary search in Find needs.
  for (const std::vector<qsizetype>& part : found) stretch.found.insert(stretch.found.end(), part.begin(), part.end());
}

qsizetype TEndTagSearch::Find(qsizetype from, QByteArrayView tag) {
  if (m_text.size() - from < kSearchedApartFrom) return FindEndTag(m_text, from, tag);
  TStretch& stretch = StretchOf(tag);
  // A new stretch runs from 0 to 0, so the first call for a tag lands here.
  if (from < stretch.from || from >= stretch.to) Search(stretch, from);
  while (true) {
    const auto found = std::lower_bound(stretch.found.cbegin(), stretch.found.cend(), from);
    if (found != stretch.found.cend()) return *found;
    if (stretch.to >= m_text.size()) return -1;
    Search(stretch, stretch.to);
  }
}
