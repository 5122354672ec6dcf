#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// An ordered list of name/value pairs with case-insensitive names: dictionary
// settings, project settings, connection parameters and the parameter lists of
// a target definition. Stored as a block of XML elements (project file) or as
// "NAME=value" pairs separated by ";" (definition files). Booleans are "1"/"0".
//
// Names keep the spelling they were first stored with and must be usable as a
// tag: letters A-Z/a-z, digits and "_", not empty. Anything else is refused
// with EKORNameError, so a name read from a file can never write a malformed
// tag or splice elements into the project file.
class TKORSettingsList {
public:
  using TChangeEvent = std::function<void(TKORSettingsList& sender)>;

  TKORSettingsList() = default;
  TKORSettingsList(const TKORSettingsList&) = delete;
  TKORSettingsList& operator=(const TKORSettingsList&) = delete;

  // Fired when a setting is added or a value changes (not by Clear or by
  // Assign from another settings list).
  void SetOnChange(TChangeEvent onChange) { m_onChange = std::move(onChange); }
  const TChangeEvent& OnChange() const { return m_onChange; }

  void Clear();
  int Count() const { return static_cast<int>(m_names.size()); }
  // The empty text for an index outside the list.
  QString GetName(int index) const;
  // Ignoring case; -1 when absent.
  int IndexOf(const QString& name) const;
  // The empty text for an unknown name.
  QString GetValue(const QString& name) const;
  void SetValue(const QString& name, const QString& value) { StoreValue(name, value); }
  // Adds the name (as given) or replaces the value of the name stored under any
  // spelling; fires OnChange on an addition or a real change of the value.
  // Throws EKORNameError for a name that is not a valid setting name.
  void StoreValue(const QString& name, const QString& value);

  // Clear, then copy the source's names and values as they are; fires nothing.
  void Assign(const TKORSettingsList& source);
  // Clear, then AddFromNameValueLines.
  void Assign(const QStringList& lines);
  // Stores every "name=value" line (the name ends at the first "="). Empty
  // lines are skipped; when a name occurs twice, the later line wins. A line
  // without a valid name throws EKORNameError.
  void AddFromNameValueLines(const QStringList& lines);
  // StoreValue of every setting of the other list, in its order.
  void AddValues(const TKORSettingsList& other);
  // StoreValue of those settings of the other list that this list already has.
  void UpdateValues(const TKORSettingsList& other);

  // XmlBlock(tag, one XmlElement per setting, tags upper-cased, values escaped).
  QString SaveToXML(const QString& tag) const;
  // The same text, written at the end of out.
  void SaveToXML(QString& out, const QString& tag) const;
  // The same text as a file holds it: without a password. The PASSWORD
  // setting is left out, and each list of connection parameters
  // (IsParameterListSetting) is written without its password entry
  // (WithoutPasswordEntry); every other value is written as it is, whatever
  // it holds. The list itself keeps its values.
  void SaveStoredToXML(QString& out, const QString& tag) const;
  // Reads the text between a block's tags: every element's tag becomes a name
  // (upper-case) and its unescaped value is stored. Settings the text does not
  // mention are kept. Time linear in the text. A setting whose element holds
  // another element throws EKORFormatError naming it.
  void LoadFromXML(const QString& elementText);
  // "NAME=value;NAME2=value2", no ";" after the last pair; "" for no settings.
  QString GetText() const;

  // True when the name can be stored: letters A-Z/a-z, digits and "_", not empty.
  static bool IsValidName(const QString& name);

private:
  void CheckName(const QString& name) const;
  void WriteXML(QString& out, const QString& tag, bool stored) const;
  void NotifyChange();

  QStringList m_names;
  QStringList m_values;
  QHash<QString, int> m_indexByName;  // key: FoldName(name)
  TChangeEvent m_onChange;
};

// Whether the setting of that name is a password: "PASSWORD", in any case.
bool IsPasswordSetting(QStringView name);
// Whether the setting of that name holds a list of connection parameters: a
// name that ends in "PARAMS", in any case (DBPARAMS, the block the parameters
// are handed on in; REDBPARAMS, FEDBPARAMS and MODDBPARAMS, the lists of a
// target definition).
bool IsParameterListSetting(QStringView name);
// A list of connection parameters without its password, in either form it is
// kept in. As elements ("<HOST>h</HOST><PASSWORD>pw</PASSWORD>", values
// escaped): every PASSWORD element goes whole, with the line break before it
// (one without its end tag with all that follows it). As text ("HOST=h;
// PASSWORD=pw;PORT=1", as GetText writes it): the list does not escape a ";"
// or a line break inside a value, so nothing tells where a password ends but
// the end of the list; the PASSWORD entry goes with everything after it, and
// the separator before it ("HOST=h"). An entry starts the text or follows a
// ";" or a line break; blanks may stand around its key. Any other text is
// given back as it is.
QString WithoutPasswordEntry(const QString& parameters);

// A list of 32-bit integers (object IDs) with a comma-separated text form.
class TIntegersList {
public:
  int Add(qint32 value);
  // Throws EKORIndexError for an index outside the list.
  qint32 Get(int index) const;
  int IndexOf(qint32 value) const { return static_cast<int>(m_items.indexOf(value)); }
  int Count() const { return static_cast<int>(m_items.size()); }
  // Throws EKORIndexError for an index outside the list.
  void Delete(int index);
  void Clear() { m_items.clear(); }
  const QList<qint32>& Items() const { return m_items; }
  bool operator==(const TIntegersList& other) const = default;

  // "3,10,-1"; "" for an empty list.
  QString GetCommaText() const;
  // Appends every part of the text (split on ",") that is an integer; other
  // parts are skipped. The list is not cleared first.
  void SetCommaText(const QString& text);

private:
  QList<qint32> m_items;
};
