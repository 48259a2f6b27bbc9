#include "comm/SerialSpeed.h"

// The free-rate structure lives in the kernel's own header, which must not meet <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetCustomSerialSpeed(int port, uint32_t baud)
{
  struct termios2 t {};
  if (ioctl(port, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = baud;
  t.c_ospeed = baud;
  return ioctl(port, TCSETS2, &t) == 0;
}
