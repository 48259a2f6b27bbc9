#include "platform/ui/Apart.h"

// "moc_Apart.cpp" is named in this comment only.
