#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// A fixed set of named text values with defaults, stored in the project file
// as one XML block: a simple element per entry, tag upper-cased, in entry
// order. The set of names is made by SetDefaults; SetValue never adds a name
// and ReadXML reads only the names the defaults define. Names compare ignoring
// case.
class TKORSettings {
public:
  using TChangeEvent = std::function<void(TKORSettings& sender)>;

  explicit TKORSettings(QString elementName = QString());
  virtual ~TKORSettings() = default;
  TKORSettings(const TKORSettings&) = delete;
  TKORSettings& operator=(const TKORSettings&) = delete;

  const QString& ElementName() const { return m_elementName; }
  void SetElementName(const QString& value) { m_elementName = value; }
  const TChangeEvent& OnChange() const { return m_onChange; }
  void SetOnChange(TChangeEvent event) { m_onChange = std::move(event); }

  // Clears the entries; descendants add theirs with their defaults.
  virtual void SetDefaults();
  // Copies the element name and every entry; fires nothing.
  void Assign(const TKORSettings& source);

  int Count() const { return static_cast<int>(m_entries.size()); }
  QString GetName(int index) const;
  // The value of the entry, ignoring case; empty for an unknown name.
  QString GetValue(const QString& name) const;
  // Replaces the entry's value (its name takes the spelling given) and fires
  // OnChange; an unknown name is ignored and nothing fires. A value that the
  // entry cannot hold (CheckValue) throws EKORFormatError and changes nothing.
  void SetValue(const QString& name, const QString& value);

  // The block named by the element name as stored (mixed case kept).
  QString WriteXML() const;
  // SetDefaults, then every entry from the first element of its name (tag
  // upper-cased, value unescaped); a missing element keeps the default.
  // Elements of the block that name no entry (written by a later version) are
  // kept as they are and written back after the entries. The
  // elements are searched inside the first block of the element name when the
  // text holds one, else in the whole text. A value the entry cannot hold
  // throws EKORFormatError naming the entry; the entries are then left as
  // they were before the call.
  void ReadXML(const QString& text);

protected:
  // Adds an entry (SetDefaults of descendants).
  void AddEntry(const QString& name, const QString& value);
  // Throws EKORFormatError when the entry cannot hold the value; the base
  // takes every value.
  virtual void CheckValue(const QString& name, const QString& value) const;

private:
  QString m_elementName;
  QList<QPair<QString, QString>> m_entries;
  QString m_otherElements;
  QHash<QString, int> m_indexByName;  // key: FoldName(name)
  TChangeEvent m_onChange;
};
