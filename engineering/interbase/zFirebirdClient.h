#pragma once

// The Firebird client library starts threads of its own with the first
// attachment (a timer and a watcher of the process's signals) that run until
// the library is shut down. Left to the library's own exit handlers they are
// still alive while the process ends, beside whatever else runs at exit (a
// leak checker stopping every thread): the client is shut down in order
// instead, while the application object still lives.

// Closes what the client library still has open and ends its threads, waiting
// at most ten seconds. Does nothing while the library is not loaded (it is
// never loaded for this). No Firebird connection may be used after it.
void ShutDownFirebirdClient();

// Has ShutDownFirebirdClient run as the application object goes, once however
// often it is called; every path that opens a Firebird connection calls it.
void ShutDownFirebirdClientAtExit();
