#include "zSettingsList.h"

#include "zExceptions.h"
#include "zStrings.h"
#include "zXml.h"

#include <QCoreApplication>

#include <vector>

// ---- TKORSettingsList ----------------------------------------------------------

void TKORSettingsList::Clear() {
  m_names.clear();
  m_values.clear();
  m_indexByName.clear();
}

QString TKORSettingsList::GetName(int index) const {
  return index >= 0 && index < m_names.size() ? m_names[index] : QString();
}

int TKORSettingsList::IndexOf(const QString& name) const { return m_indexByName.value(FoldName(name), -1); }

QString TKORSettingsList::GetValue(const QString& name) const {
  const int index = IndexOf(name);
  return index < 0 ? QString() : m_values[index];
}

bool TKORSettingsList::IsValidName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
    if (!ok) return false;
  }
  return true;
}

void TKORSettingsList::CheckName(const QString& name) const {
  if (name.isEmpty())
    throw EKORNameError(QCoreApplication::translate("Settings", "A setting needs a name."));
  if (!IsValidName(name))
    throw EKORNameError(QCoreApplication::translate(
                            "Settings", "\"%1\" is not a valid setting name: use letters, digits and \"_\" only.")
                            .arg(name));
}

void TKORSettingsList::NotifyChange() {
  if (m_onChange) m_onChange(*this);
}

void TKORSettingsList::StoreValue(const QString& name, const QString& value) {
  CheckName(name);
  const int index = IndexOf(name);
  if (index < 0) {
    m_indexByName.insert(FoldName(name), static_cast<int>(m_names.size()));
    m_names.append(name);
    m_values.append(value);
    NotifyChange();
    return;
  }
  if (m_values[index] == value) return;
  m_values[index] = value;
  NotifyChange();
}

void TKORSettingsList::Assign(const TKORSettingsList& source) {
  if (&source == this) return;
  m_names = source.m_names;
  m_values = source.m_values;
  m_indexByName = source.m_indexByName;
}

void TKORSettingsList::Assign(const QStringList& lines) {
  Clear();
  AddFromNameValueLines(lines);
}

void TKORSettingsList::AddFromNameValueLines(const QStringList& lines) {
  // A definition file's parameter text ends with ";" or holds ";;" now and then:
  // the empty parts are not settings. Where a name is given twice the later
  // item overwrites the earlier, as a reader of the file expects.
  for (const QString& line : lines) {
    if (line.isEmpty()) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
      throw EKORNameError(
          QCoreApplication::translate("Settings", "The setting \"%1\" has no name: write it as NAME=value.").arg(line));
    }
    StoreValue(line.left(eq), line.mid(eq + 1));
  }
}

void TKORSettingsList::AddValues(const TKORSettingsList& other) {
  for (int i = 0; i < other.Count(); ++i) StoreValue(other.m_names[i], other.m_values[i]);
}

void TKORSettingsList::UpdateValues(const TKORSettingsList& other) {
  for (int i = 0; i < other.Count(); ++i)
    if (IndexOf(other.m_names[i]) >= 0) StoreValue(other.m_names[i], other.m_values[i]);
}

QString TKORSettingsList::SaveToXML(const QString& tag) const {
  QString text;
  qsizetype size = 2 * tag.size() + 9;
  for (int i = 0; i < Count(); ++i) size += 2 * m_names[i].size() + m_values[i].size() + 8;
  text.reserve(size);
  SaveToXML(text, tag);
  return text;
}

void TKORSettingsList::SaveToXML(QString& out, const QString& tag) const { WriteXML(out, tag, false); }

void TKORSettingsList::SaveStoredToXML(QString& out, const QString& tag) const { WriteXML(out, tag, true); }

void TKORSettingsList::WriteXML(QString& out, const QString& tag, bool stored) const {
  // Every name is checked before anything is written.
  for (int i = 0; i < Count(); ++i) CheckName(m_names[i]);
  XmlAppendBlockOpen(out, tag);
  for (int i = 0; i < Count(); ++i) {
    if (!stored) {
      XmlAppendElement(out, m_names[i], m_values[i], true);
    } else if (!IsPasswordSetting(m_names[i])) {
      XmlAppendElement(out, m_names[i],
                       IsParameterListSetting(m_names[i]) ? WithoutPasswordEntry(m_values[i]) : m_values[i], true);
    }
  }
  XmlAppendBlockClose(out, tag);
}

void TKORSettingsList::LoadFromXML(const QString& elementText) {
  // Every value is the text from the first start tag of its name (upper case)
  // to the first end tag after it. All of them come from one walk over the
  // tags, not from a search from the start for each name: a block of many
  // thousand settings reads in time linear in its size.
  struct TTag {
    QStringView name;
    qsizetype lt;
    qsizetype gt;
  };
  std::vector<TTag> tags;
  const QStringView text(elementText);
  qsizetype lt = -1;
  XmlForEachMark(text, [&](qsizetype at) {
    // A "<" that another "<" follows before any ">" is text.
    if (text[at] == u'<') {
      lt = at;
    } else if (lt >= 0) {
      tags.push_back({text.sliced(lt + 1, at - lt - 1), lt, at});
      lt = -1;
    }
    return true;
  });
  // For each tag: its first start tag, and the first end tag after that.
  struct TElement {
    qsizetype open;
    qsizetype close = -1;
  };
  QHash<QStringView, TElement> elements;
  for (qsizetype i = 0; i < qsizetype(tags.size()); ++i) {
    const QStringView name = tags[std::size_t(i)].name;
    if (!name.startsWith(u'/')) {
      if (!elements.contains(name)) elements.insert(name, TElement{i});
    } else if (const auto found = elements.find(name.sliced(1)); found != elements.end() && found->close < 0) {
      found->close = i;
    }
  }
  for (const TTag& tag : tags) {
    // An empty tag ends the names.
    if (tag.name.isEmpty()) break;
    if (tag.name.startsWith(u'/')) continue;
    const QString name = tag.name.toString();
    const QString upper = UpperText(name);
    QString value;
    const auto found = elements.constFind(QStringView(upper));
    if (found != elements.cend() && found->close >= 0) {
      // Each setting holds text only. A value with elements in it would be
      // read again as settings of their own, and elements nested a million
      // deep would give a million values of the whole block's size.
      if (found->close != found->open + 1)
        throw EKORFormatError(
            QCoreApplication::translate("Settings", "The setting \"%1\" holds an element; a setting holds text only.")
                .arg(name));
      const TTag& opening = tags[std::size_t(found->open)];
      const TTag& closing = tags[std::size_t(found->close)];
      value = XmlUnescape(XmlCleanedValue(text.sliced(opening.gt + 1, closing.lt - opening.gt - 1)).toString());
    }
    StoreValue(name, value);
  }
}

QString TKORSettingsList::GetText() const {
  QStringList pairs;
  pairs.reserve(m_names.size());
  for (int i = 0; i < Count(); ++i) pairs.append(m_names[i] % u'=' % m_values[i]);
  return pairs.join(u';');
}

// ---- Passwords in settings ---------------------------------------------------------

namespace {

constexpr QStringView kPasswordName = u"PASSWORD";

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The elements' text without any PASSWORD element: each goes from its start
// tag to its end tag, with the line break before it; one without an end tag
// goes with the rest of the text. Values are escaped, so a password holds no
// tag of its own.
QString WithoutPasswordElements(const QString& text) {
  constexpr QStringView open = u"<PASSWORD>";
  constexpr QStringView close = u"</PASSWORD>";
  qsizetype at = text.indexOf(open, 0, Qt::CaseInsensitive);
  if (at < 0) return text;
  const QStringView view(text);
  QString result;
  qsizetype kept = 0;
  while (at >= 0) {
    qsizetype start = at;
    if (start > kept && text[start - 1] == u'\n') --start;
    if (start > kept && text[start - 1] == u'\r') --start;
    result += view.sliced(kept, start - kept);
    const qsizetype closing = text.indexOf(close, at + open.size(), Qt::CaseInsensitive);
    kept = closing < 0 ? text.size() : closing + close.size();
    at = closing < 0 ? -1 : text.indexOf(open, kept, Qt::CaseInsensitive);
  }
  result += view.sliced(kept);
  return result;
}

// The text of "KEY=value" entries up to the separator before its PASSWORD
// entry: everything from there on may be the password's.
QString WithoutPasswordText(const QString& text) {
  const qsizetype size = text.size();
  for (qsizetype entry = 0; entry < size;) {
    qsizetype key = entry;
    while (key < size && IsBlank(text[key])) ++key;
    if (QStringView(text).sliced(key).startsWith(kPasswordName, Qt::CaseInsensitive)) {
      qsizetype equals = key + kPasswordName.size();
      while (equals < size && IsBlank(text[equals])) ++equals;
      if (equals < size && text[equals] == u'=') {
        qsizetype cut = entry;
        if (cut > 0) --cut;
        if (cut > 0 && text[cut] == u'\n' && text[cut - 1] == u'\r') --cut;
        return text.left(cut);
      }
    }
    while (entry < size && text[entry] != u';' && text[entry] != u'\r' && text[entry] != u'\n') ++entry;
    ++entry;
  }
  return text;
}

}  // namespace

bool IsPasswordSetting(QStringView name) { return name.compare(kPasswordName, Qt::CaseInsensitive) == 0; }

bool IsParameterListSetting(QStringView name) { return name.endsWith(u"PARAMS", Qt::CaseInsensitive); }

QString WithoutPasswordEntry(const QString& parameters) {
  // Elements or text: what the list starts with tells.
  for (const QChar c : parameters) {
    if (c == u'<') return WithoutPasswordElements(parameters);
    if (!IsBlank(c) && c != u'\r' && c != u'\n') break;
  }
  return WithoutPasswordText(parameters);
}

// ---- TIntegersList -------------------------------------------------------------

namespace {

[[noreturn]] void ThrowListIndexError(int index) {
  throw EKORIndexError(QCoreApplication::translate("Settings", "List index out of bounds (%1)").arg(index));
}

}  // namespace

int TIntegersList::Add(qint32 value) {
  m_items.append(value);
  return static_cast<int>(m_items.size() - 1);
}

qint32 TIntegersList::Get(int index) const {
  if (index < 0 || index >= m_items.size()) ThrowListIndexError(index);
  return m_items[index];
}

void TIntegersList::Delete(int index) {
  if (index < 0 || index >= m_items.size()) ThrowListIndexError(index);
  m_items.removeAt(index);
}

QString TIntegersList::GetCommaText() const {
  QString text;
  text.reserve(m_items.size() * 6);
  for (qsizetype i = 0; i < m_items.size(); ++i) {
    if (i > 0) text += u',';
    text += QString::number(m_items[i]);
  }
  return text;
}

void TIntegersList::SetCommaText(const QString& text) {
  for (const QString& part : SplitString(text, QStringLiteral(","))) {
    bool ok = false;
    const qint32 value = part.toInt(&ok);
    if (ok && IsIntegerText(part)) m_items.append(value);
  }
}
