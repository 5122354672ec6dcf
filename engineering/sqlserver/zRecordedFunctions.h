#pragma once

#include <QSqlDatabase>
#include <QString>

// A SQLite stand-in for a server's catalogue holds the catalogue's tables, but
// a server's catalogue queries also call the server's metadata functions
// (OBJECTPROPERTY, IDENT_SEED, ...). These are defined on the SQLite
// connection and answered from the stand-in's table
// "<schema>.function_results" (call, value): a call is looked up as its upper
// case name with its arguments as text, comma separated and without blanks
// ("OBJECTPROPERTY(930,CnstIsDeleteCascade)"); a call the table lacks gives
// NULL, as the server gives NULL for what does not apply.
//
// Throws EDatabaseError when the connection is no open SQLite connection or a
// function cannot be defined.
void AnswerFunctionsFromRecording(const QSqlDatabase& database, const QString& schema);
