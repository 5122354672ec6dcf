#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// The search for the end tags of the elements a check of stored bytes passes
// over (the objects of a model, many megabytes of them), one element after the
// other from the start of the text to its end.

// The offset of the first "</tag>" in the stored bytes at or after from, or -1.
// The search looks at sixteen bytes at a time for the marks at both ends.
qsizetype FindEndTag(QByteArrayView text, qsizetype from, QByteArrayView tag);

// FindEndTag for searches that move forward through one text. A long stretch
// ahead is searched at once, in parts on the kept threads that are free
// (RunInChunks), and the end tags found in it answer the searches that follow;
// a short text is searched as FindEndTag does. The answers are FindEndTag's.
// The text must outlive the search unchanged.
class TEndTagSearch {
public:
  explicit TEndTagSearch(QByteArrayView text) : m_text(text) {}
  qsizetype Find(qsizetype from, QByteArrayView tag);

private:
  // The end tags of one name found in [from, to): every one that starts there.
  struct TStretch {
    QByteArray tag;
    qsizetype from = 0;
    qsizetype to = 0;
    std::vector<qsizetype> found;
  };
  TStretch& StretchOf(QByteArrayView tag);
  void Search(TStretch& stretch, qsizetype from) const;

  QByteArrayView m_text;
  // A check passes over the objects of a few kinds: one stretch each.
  std::vector<TStretch> m_stretches;
};
