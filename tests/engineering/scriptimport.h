#pragma once

// A script read by the SQL script importer into a new dictionary of a shipped
// target, with lookups for what the tests check.

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zSQLParser.h"
#include "zSqlText.h"

#include <QStringList>

#include <memory>
#include <string>

namespace TestSupport {

struct TScriptImport {
  std::unique_ptr<TKORDataDictionary> dictionary = std::make_unique<TKORDataDictionary>();
  QStringList lines;

  TKOREntity* Table(const QString& name) const { return dictionary->FindEntity(name); }
  TKORAttribute* Column(const QString& table, const QString& column) const {
    TKOREntity* entity = Table(table);
    return entity ? dynamic_cast<TKORAttribute*>(entity->Attributes().FindByName(column)) : nullptr;
  }
  // The lines that start with the prefix ("Error : ", "Warning : ").
  QStringList LinesOf(const QString& prefix) const {
    QStringList found;
    for (const QString& line : lines)
      if (line.startsWith(prefix)) found.append(line);
    return found;
  }
  QStringList Errors() const { return LinesOf(QStringLiteral("Error : ")); }
  QStringList Warnings() const { return LinesOf(QStringLiteral("Warning : ")); }
  std::string Log() const { return lines.join(u'\n').toStdString(); }
};

// Reads the script as the importer does, on the target.
inline TScriptImport ImportScript(const QString& target, const QString& script) {
  TScriptImport result;
  result.dictionary->SetTargetDBMS(target);
  TKORSQLParser parser;
  parser.SetDictionary(result.dictionary.get());
  parser.Script() = TextLines(script);
  parser.Prepare();
  parser.Parse();
  result.lines = parser.Lines();
  return result;
}

}  // namespace TestSupport
