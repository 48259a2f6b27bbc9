// Fixture of the layering check: a shared control reaching up into the lists must be refused.
#include "lists/VActionList.h"
