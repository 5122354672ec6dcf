// The target library of NexusDB V1.

#include "zLibraryExports.h"
#include "zNexusDBConnection.h"

QUINTOR_TARGET_LIBRARY_EXPORTS(TNexusDB1Connection)
