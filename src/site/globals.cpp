#include "site/build.h"

// Defined together so that CurOut is constructed before Templates and destroyed after it.
std::ofstream CurOut;
XNode Templates;
