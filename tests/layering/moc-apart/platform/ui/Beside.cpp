#include "platform/ui/Beside.h"

#include "moc_Beside.cpp"
