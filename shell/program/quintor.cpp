/*
 * Sets organization and application names before constructing the application, then returns
 * RunQuintor's result.
 */
#include "zProgram.h"

int main(int argc, char** argv) {
  TKORApplication::setOrganizationName(QStringLiteral("Korvanta"));
  TKORApplication::setApplicationName(QStringLiteral("Quintor for Databases V4"));
  TKORApplication application(argc, argv);
  return RunQuintor(application, true);
}
