// Every public header of the kit compiles on its own and together.
#include "uikit/UIlib.h"
