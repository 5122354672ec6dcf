// The target library of NexusDB V2.

#include "zLibraryExports.h"
#include "zNexusDBConnection.h"

QUINTOR_TARGET_LIBRARY_EXPORTS(TNexusDB2Connection)
