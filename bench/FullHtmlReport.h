#pragma once

// The report a user asks for to see the whole model: the physical HTML pages
// of the main diagram with every option but "selection only". The benchmark
// and the whole-process tool of bench/compare.sh write the same one.

#include "zReports.h"

inline TKORReportSettings FullHtmlReport(const QString& folder) {
  TKORReportSettings settings;
  settings.name = QStringLiteral("Physical model");
  settings.kind = TKORReportKind::Html;
  settings.diagramName = QStringLiteral("Main Diagram");
  settings.outputDir = folder + u'/';
  settings.styleSheet = QStringLiteral("quintor.css");
  for (int bit = 0; bit < kReportOptionCount; ++bit)
    if (bit != static_cast<int>(TKORReportOption::SelectionOnly)) settings.options |= 1u << bit;
  return settings;
}
