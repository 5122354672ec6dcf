#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The text of a stored definition, data-type or reserved-words file, decoded as
// Windows-1252. Throws EKORFileError when the file does not exist or cannot be read.
QString ReadDefinitionFile(const QString& fileName);
// Writes the text as ISO-8859-1 through QSaveFile, so that a failed write leaves
// the old file whole. Throws EKORFormatError for a character outside ISO-8859-1
// (naming `what`; nothing is written) and EKORFileError when the file cannot be
// written.
void WriteDefinitionFile(const QString& fileName, const QString& text, const QString& what);

// An INI file as the target definition files use it: "[section]" headers and
// "key=value" lines. Section and key names are matched without regard to case;
// a value is the raw text after the first "=", trimmed, and nothing else: no
// list splitting, no quote, backslash or "%" interpretation, because statement
// templates are full of commas, quotes, "%table%", "{...}" and "#13#10".
//
// Rewriting keeps the file as it was: comments, blank lines and the order of
// sections and keys stay; an existing key is replaced in place, a new key is
// appended to its section and a new section to the file. Where a section or key
// occurs twice, the first occurrence is the one read and written.
//
// Files are read as Windows-1252 with CR LF or LF line ends and written as
// ISO-8859-1 with CR LF; a character outside ISO-8859-1 is refused.
class TKORIniFile {
public:
  TKORIniFile() = default;

  // Reads the file. Throws EKORFileError when it does not exist or cannot be read;
  // the content held before is replaced only when the read succeeds.
  void LoadFromFile(const QString& fileName);
  // Writes the file through QSaveFile: a failed write leaves the old file whole.
  // Throws EKORFormatError for a character outside ISO-8859-1 (nothing is written)
  // and EKORFileError when the file cannot be written.
  void SaveToFile(const QString& fileName) const;

  void SetText(const QString& text);
  // The file's text, every line ended by CR LF.
  QString GetText() const;

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // The raw value of the key; `defaultValue` when the section or key is absent.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
  // The value as a decimal 32-bit integer; `defaultValue` when the key is absent
  // or its value is not such an integer, in which case *bad is set (when given).
  int ReadInteger(const QString& section, const QString& key, int defaultValue, bool* bad = nullptr) const;
  // ReadInteger, any integer other than 0 being true.
  bool ReadBool(const QString& section, const QString& key, bool defaultValue, bool* bad = nullptr) const;
  // Replaces the key's value in place, or appends the key to its section (behind
  // its last key, or its last non-blank line when it has none), or appends the
  // section to the file. Throws
  // EKORFormatError for a value holding a line break and for a section or key
  // name the file form cannot hold: such a write would corrupt the file.
  void WriteString(const QString& section, const QString& key, const QString& value);

  // Section names and the key names of a section, in file order, as spelled in the file.
  QStringList SectionNames() const;
  QStringList KeyNames(const QString& section) const;

private:
  struct Line {
    QString text;  // the line as it stands in the file
    QString key;   // empty for comments, blank lines and lines without "="
    QString value;
  };
  struct Section {
    QString name;  // empty for the lines before the first header
    QString header;
    std::vector<Line> lines;
    QHash<QString, qsizetype> keyIndex;  // folded key -> first line holding it
  };

  Section* FindSection(const QString& section);
  const Section* FindSection(const QString& section) const;
  void ParseLine(const QString& text);

  std::vector<Section> m_sections;
  QHash<QString, qsizetype> m_sectionIndex;  // folded name -> first section of that name
};
