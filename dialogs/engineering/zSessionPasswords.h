#pragma once

#include <QString>

class TKORSettingsList;

// The passwords typed into the engineering dialogs, kept in this process's
// memory for the program's run and written nowhere: not to the project, its
// versions, the settings or a log. A password belongs to a user of a server,
// so it is found again by the target and the parameters that name them
// (SERVERNAME, HOST, PORT, USERNAME; any case); another database on the same
// server gets it too.

// The password remembered for those parameters; empty when none.
QString SessionPassword(const QString& targetID, const TKORSettingsList& parameters);
// Remembers the password of the parameters' PASSWORD for the parameters; an
// empty one forgets it. Parameters without PASSWORD change nothing.
void RememberSessionPassword(const QString& targetID, const TKORSettingsList& parameters);
// Forgets every password (tests; a new session).
void ForgetSessionPasswords();
