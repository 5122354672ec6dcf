// The target library of DBISAM 4.

#include "zDBISAMConnection.h"
#include "zLibraryExports.h"

QUINTOR_TARGET_LIBRARY_EXPORTS(TDBISAM4Connection)
