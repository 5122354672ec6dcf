#include "zChildElements.h"

#include <QVarLengthArray>

#include <algorithm>

QList<TKORElementSpan> DirectChildElements(QStringView view) {
  QList<TKORElementSpan> spans;
  qsizetype position = 0;
  while (true) {
    const qsizetype lt = view.indexOf(u'<', position);
    if (lt < 0) break;
    const qsizetype gt = view.indexOf(u'>', lt + 1);
    if (gt < 0) break;
    const QStringView name = view.mid(lt + 1, gt - lt - 1);
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'?') || name.startsWith(u'!')) {
      position = gt + 1;
      continue;
    }
    // "<name></name>" in one buffer on the stack, shown as the two tags: every
    // symbol body and block a project holds is split here, and a tag string
    // made per element would cost more than the search.
    QVarLengthArray<char16_t, 64> tags(2 * name.size() + 5);
    char16_t* const out = tags.data();
    out[0] = u'<';
    std::copy_n(name.utf16(), name.size(), out + 1);
    std::copy_n(u"></", 3, out + name.size() + 1);
    std::copy_n(name.utf16(), name.size(), out + name.size() + 4);
    out[2 * name.size() + 4] = u'>';
    const QStringView both(tags.constData(), tags.size());
    const QStringView openTag = both.first(name.size() + 2);
    const QStringView closeTag = both.sliced(name.size() + 2);
    // Nested elements of the same name are counted. A start tag is looked for
    // only up to the next end tag, so that every character is looked at once:
    // a block of many elements, or of elements nested deep, reads in time
    // linear in its size.
    qsizetype depth = 1;
    qsizetype scan = gt + 1;
    qsizetype end = -1;
    qsizetype nextClose = -1;
    while (depth > 0) {
      if (nextClose < scan) nextClose = view.indexOf(closeTag, scan);
      if (nextClose < 0) break;
      const qsizetype openBefore = view.sliced(scan, nextClose - scan).indexOf(openTag);
      const qsizetype nextOpen = openBefore < 0 ? -1 : scan + openBefore;
      if (nextOpen >= 0) {
        ++depth;
        scan = nextOpen + openTag.size();
      } else {
        --depth;
        scan = nextClose + closeTag.size();
        if (depth == 0) end = scan;
      }
    }
    if (end < 0) break;
    spans.append({name.toString(), lt, end - lt});
    position = end;
  }
  return spans;
}

bool TakeDirectChild(QString& content, const QString& name, QString* value) {
  for (const TKORElementSpan& span : DirectChildElements(content)) {
    if (span.name != name) continue;
    if (value) {
      const qsizetype inner = span.start + name.size() + 2;
      *value = content.mid(inner, span.length - 2 * name.size() - 5);
    }
    qsizetype start = span.start;
    qsizetype length = span.length;
    if (start >= 2 && content[start - 2] == u'\r' && content[start - 1] == u'\n') {
      start -= 2;
      length += 2;
    }
    content.remove(start, length);
    return true;
  }
  return false;
}
