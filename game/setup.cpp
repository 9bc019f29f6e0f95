#include "setup.h"

bool runSetup() { return true; }
