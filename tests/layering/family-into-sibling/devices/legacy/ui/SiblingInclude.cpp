#include "devices/pages/ui/FrameRows.h"
#include "devices/legacy/OlderLayout.h"
#include "devices/adc-term/ThreeStateMap.h"
