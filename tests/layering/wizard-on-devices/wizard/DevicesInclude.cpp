// The wizard makes its configurations from templates: it never reaches the configuration tool's code.
#include "controller/VUniModule.h"
