// quintor-fileread <job>: the file readers that trust what they read (libmdb,
// pxlib, our readers of folders of tables), started by the program for each
// read so that a damaged file that crashes a reader, sends it round for ever
// or makes it print without end costs only this process. The request comes on
// standard input, the answer goes back on the pipe the program gave it.

#include "zChildProcess.h"
#include "zJetSchemaRowsets.h"
#include "zParadoxStore.h"
#include "zXBaseConnection.h"

int main(int argc, char** argv) {
  RunChildJob(argc, argv,
              {{kAccessSchemaJob, ReadAccessSchemaJob},
               {kParadoxTableJob, ReadParadoxTableJob},
               {kParadoxIndexesJob, ReadParadoxIndexesJob},
               {kXBaseTableJob, ReadXBaseTableJob}});
}
