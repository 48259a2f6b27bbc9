#include "devices/a-series/NewLayoutMap.h"
