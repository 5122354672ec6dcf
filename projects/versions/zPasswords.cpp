#include "zPasswords.h"

#include "zEncoding.h"
#include "zSettingsList.h"
#include "zXml.h"

#include <QStringBuilder>
#include <QStringView>

#include <algorithm>
#include <iterator>

namespace {

bool IsTagNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':'; }

// A setting's element as XmlAppendElement writes it, without the line break
// in front.
QString ElementText(QStringView tag, const QString& value) {
  QString text;
  XmlAppendElement(text, tag, value, false);
  return text.sliced(2);
}

// Where the content of the first block of the tags at or after `from` lies in
// the bytes: [from, to), or from -1 for none.
struct TBlock {
  qsizetype from = -1;
  qsizetype to = -1;
};

TBlock FindBlock(QByteArrayView content, QByteArrayView open, QByteArrayView close, qsizetype from) {
  const qsizetype start = content.indexOf(open, from);
  const qsizetype end = start < 0 ? -1 : content.indexOf(close, start + open.size());
  if (end < 0) return {};
  return {start + open.size(), end};
}

}  // namespace

QString SettingsBlockWithoutPasswords(const QString& content) {
  constexpr QStringView kPasswordClose = u"</PASSWORD>";
  const QStringView text(content);
  QString result;
  // The text before `kept` is in the result, or cut.
  qsizetype kept = 0;
  bool changed = false;
  for (qsizetype at = text.indexOf(u'<'); at >= 0;) {
    qsizetype nameEnd = at + 1;
    while (nameEnd < text.size() && IsTagNameChar(text[nameEnd])) ++nameEnd;
    if (nameEnd == at + 1 || nameEnd >= text.size() || text[nameEnd] != u'>') {
      at = text.indexOf(u'<', at + 1);
      continue;
    }
    const QStringView name = text.sliced(at + 1, nameEnd - at - 1);
    const qsizetype valueStart = nameEnd + 1;
    if (IsPasswordSetting(name)) {
      // The value is escaped: its end tag is the first after it. Without one,
      // all that follows may be the password's.
      qsizetype start = at;
      if (start > kept && text[start - 1] == u'\n') --start;
      if (start > kept && text[start - 1] == u'\r') --start;
      result += text.sliced(kept, start - kept);
      const qsizetype close = text.indexOf(kPasswordClose, valueStart, Qt::CaseInsensitive);
      kept = close < 0 ? text.size() : close + kPasswordClose.size();
      changed = true;
      at = text.indexOf(u'<', kept);
      continue;
    }
    const QString closeTag = u"</" % name % u'>';
    const qsizetype close = text.indexOf(closeTag, valueStart, Qt::CaseInsensitive);
    if (close < 0) {
      at = text.indexOf(u'<', valueStart);
      continue;
    }
    const QStringView value = text.sliced(valueStart, close - valueStart);
    const qsizetype end = close + closeTag.size();
    if (value.contains(u'<')) {
      // Elements inside a setting (an older program's block of parameters):
      // their passwords go the same way.
      const QString inner = SettingsBlockWithoutPasswords(value.toString());
      if (inner != value) {
        result += text.sliced(kept, valueStart - kept);
        result += inner;
        kept = close;
        changed = true;
      }
    } else if (IsParameterListSetting(name)) {
      const QString parameters = XmlUnescape(XmlCleanedValue(value).toString());
      const QString stored = WithoutPasswordEntry(parameters);
      if (stored != parameters) {
        result += text.sliced(kept, at - kept);
        result += ElementText(name, stored);
        kept = end;
        changed = true;
      }
    }
    at = text.indexOf(u'<', end);
  }
  if (!changed) return content;
  result += text.sliced(kept);
  return result;
}

bool WriteVersionWithoutPasswords(QByteArrayView content, const std::function<bool(QByteArrayView)>& write) {
  // The tags of values are escaped: the first tags of a block are the block's,
  // as the readers find them. The model's settings are its first element
  // after its DBID and LASTID; a version of an older file is all model.
  const qsizetype model = std::max<qsizetype>(content.indexOf(QByteArrayView("<DATADICT>")), 0);
  TBlock blocks[] = {FindBlock(content, "<PROJECTSETTINGS>", "</PROJECTSETTINGS>", 0),
                     FindBlock(content, "<DDSETTINGS>", "</DDSETTINGS>", model)};
  std::sort(std::begin(blocks), std::end(blocks), [](const TBlock& a, const TBlock& b) { return a.from < b.from; });
  qsizetype written = 0;
  for (const TBlock& block : blocks) {
    if (block.from < written) continue;
    const QString stored = DecodeWindows1252(content.sliced(block.from, block.to - block.from));
    const QString cleaned = SettingsBlockWithoutPasswords(stored);
    if (cleaned.constData() == stored.constData()) continue;
    if (!write(content.sliced(written, block.from - written)) || !write(EncodeLatin1WithCharRefs(cleaned)))
      return false;
    written = block.to;
  }
  return write(content.sliced(written));
}
