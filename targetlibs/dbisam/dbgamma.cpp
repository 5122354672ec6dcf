// The target library of DBISAM 3.

#include "zDBISAMConnection.h"
#include "zLibraryExports.h"

QUINTOR_TARGET_LIBRARY_EXPORTS(TDBISAM3Connection)
