// Fixture of the layering check: a comm test reaching up into protocol must be refused.
#include "protocol/KxUniversal.h"
