#pragma once

#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zExceptions.h"
#include "zRestructure.h"

#include <QCoreApplication>

// Writes the creation script of the whole model to the file, as "Generate
// database" writes it in script mode: from the generation copy, through a
// connection that only writes scripts, on the model's target. Throws
// EKORError when the run logged an error or the file cannot be written.
inline void WriteCreationScript(const TKORDataDictionary& model, const QString& fileName) {
  std::unique_ptr<TKORDataDictionary> copy = model.PrepareForGeneration(false);
  std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("sql"));
  connection->SetDBID(copy->GetTargetDBMS());
  TDBRestructure& restructure = *connection->Restructure();
  const bool clean = restructure.BuildDatabase(copy.get(), true);
  restructure.SaveScriptToFile(fileName);
  if (!clean) {
    QStringList errors;
    for (const QString& line : restructure.Lines())
      if (line.startsWith(QLatin1StringView("Error : "))) errors.append(line);
    throw EKORError(QStringLiteral("the creation script logged errors:\n") + errors.join(u'\n'));
  }
}
