// Serves one simulated protocol 3 device on a pseudo-terminal and prints the terminal's path.
#include "tools/devsim/DeviceSim.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

uint32_t NowMs()
{
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool ParseNumber(const char* text, unsigned long max, unsigned long& out)
{
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text, &end, 0);
  if (errno || !end || *end || end == text || v > max) return false;
  out = v;
  return true;
}

int Usage()
{
  std::fprintf(stderr,
               "usage: kx-devsim [--type HEX] [--version HEX] [--protocol N] [--memory BYTES]\n"
               "                 [--buffer BYTES] [--modem]\n");
  return 2;
}

bool WriteAll(int fd, const std::string& bytes)
{
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EIO) return false; // nobody listening: the device talks to no one
      return false;
    }
    done += size_t(n);
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  devsim::DeviceConfig config;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    unsigned long v = 0;
    const bool hasValue = i + 1 < argc;
    if (arg == "--modem") {
      config.tokens = false;
    } else if (arg == "--type" && hasValue && ParseNumber(argv[++i], 0xFFFFFF, v)) {
      config.type = uint32_t(v);
    } else if (arg == "--version" && hasValue && ParseNumber(argv[++i], 0xFFFF, v)) {
      config.version = uint16_t(v);
    } else if (arg == "--protocol" && hasValue && ParseNumber(argv[++i], 0xFF, v)) {
      config.protocol = uint8_t(v);
    } else if (arg == "--memory" && hasValue && ParseNumber(argv[++i], 0xFFFF, v) && v > 0) {
      config.memorySize = uint16_t(v);
    } else if (arg == "--buffer" && hasValue && ParseNumber(argv[++i], 0xFFFF, v) && v > 0) {
      config.bufferSize = uint16_t(v);
    } else {
      return Usage();
    }
  }

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("kx-devsim: pseudo-terminal");
    return 1;
  }
  // Raw bytes both ways: no echo, no line editing, no CR/LF translation.
  termios tio{};
  if (tcgetattr(master, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(master, TCSANOW, &tio);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::printf("%s\n", ptsname(master));
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  devsim::DeviceSim device(config);
  char buf[512];
  while (!g_stop) {
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, 10);
    std::string out;
    if (ready > 0 && !(p.revents & POLLIN) && (p.revents & POLLHUP)) usleep(10000); // no one on the line yet
    if (ready > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) out += device.feed(std::string_view(buf, size_t(n)), NowMs());
    }
    out += device.tick(NowMs());
    if (!out.empty()) WriteAll(master, out);
  }
  close(master);
  return 0;
}
