/*
 * Keeps an ordered list of named texts with a folded-name index into it, and moves them to and
 * from an XML block. SetDefaults fixes the names; SetValue and ReadXML then only replace values,
 * passing each through CheckValue. The index holds list positions, so list and index must change
 * together.
 */
#include "zSettings.h"

#include "zExceptions.h"
#include "zChildElements.h"
#include "zStrings.h"
#include "zXml.h"

TKORSettings::TKORSettings(QString elementName) : m_elementName(std::move(elementName)) {}

void TKORSettings::SetDefaults() {
  m_entries.clear();
  m_otherElements.clear();
  m_indexByName.clear();
}

// The size before the append is the new entry's position: the first gets 0.
void TKORSettings::AddEntry(const QString& name, const QString& value) {
  m_indexByName.insert(FoldName(name), static_cast<int>(m_entries.size()));
  m_entries.append({name, value});
}

void TKORSettings::CheckValue(const QString&, const QString&) const {}

// The change handler is not copied; the target keeps its own.
void TKORSettings::Assign(const TKORSettings& source) {
  if (&source == this) return;
  m_elementName = source.m_elementName;
  m_entries = source.m_entries;
  m_indexByName = source.m_indexByName;
  m_otherElements = source.m_otherElements;
}

QString TKORSettings::GetName(int index) const {
  return index >= 0 && index < m_entries.size() ? m_entries[index].first : QString();
}

QString TKORSettings::GetValue(const QString& name) const {
  const int index = m_indexByName.value(FoldName(name), -1);
  return index < 0 ? QString() : m_entries[index].second;
}

void TKORSettings::SetValue(const QString& name, const QString& value) {
  const int index = m_indexByName.value(FoldName(name), -1);
  if (index < 0) return;
  CheckValue(m_entries[index].first, value);
  // A new spelling folds to the same key, so the index stays valid.
  m_entries[index] = {name, value};
  if (m_onChange) m_onChange(*this);
}

QString TKORSettings::WriteXML() const {
  QString body;
  for (const auto& [name, value] : m_entries) body += XmlElement(name, value);
  return XmlBlock(m_elementName, body % m_otherElements);
}

void TKORSettings::ReadXML(const QString& text) {
  qsizetype position = 0;
  // The block, when there is one, bounds the search: an element of the same
  // name elsewhere in a version text is not a setting.
  const QString block = m_elementName.isEmpty()
                            ? QString()
                            : XmlReadElement(m_elementName, position, text, QString(), false);
  // Tests the position, not the text, so a block that is present but empty still bounds the
  // search.
  const QString& source = position > 0 ? block : text;

  QList<QPair<QString, QString>> saved = m_entries;
  QHash<QString, int> savedIndex = m_indexByName;
  QString savedOthers = m_otherElements;
  try {
    SetDefaults();
    for (auto& [name, value] : m_entries) {
      qsizetype from = 0;
      // The value still holds its default here, which serves as the fallback. Each search starts
      // at 0, so element order in the text does not matter.
      value = XmlReadValue(name, from, source, value);
      CheckValue(name, value);
    }
    // Without a block, foreign elements of the whole text would be collected.
    if (position > 0)
      for (const TKORElementSpan& span : DirectChildElements(block))
        if (!m_indexByName.contains(FoldName(span.name)))
          m_otherElements += QStringLiteral("\r\n") % block.mid(span.start, span.length);
  } catch (...) {
    // CheckValue may throw halfway through, so all three are put back together.
    m_entries = std::move(saved);
    m_indexByName = std::move(savedIndex);
    m_otherElements = std::move(savedOthers);
    throw;
  }
}
