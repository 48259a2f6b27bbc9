#include "tools/devsim/PtyServe.h"

#include <algorithm>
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

namespace devsim {

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

uint32_t NowMs()
{
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double NowPreciseMs()
{
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool WriteAll(int fd, const std::string& bytes)
{
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false; // nobody listening: the device talks to no one
    }
    done += size_t(n);
  }
  return true;
}

} // namespace

int ServeOnPty(SimDevice& device, const char* program, unsigned paceBaud)
{
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::fprintf(stderr, "%s: pseudo-terminal: %s\n", program, std::strerror(errno));
    return 1;
  }
  // Raw bytes both ways: no echo, no line editing, no CR/LF translation.
  termios tio{};
  if (tcgetattr(master, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(master, TCSANOW, &tio);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // Stopping must save the memory even when it comes the moment the path is known.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("%s\n", ptsname(master));
  std::fflush(stdout);
  char buf[512];
  // Paced output: what waits for the line, and when the line is free for the next character.
  const double charMs = paceBaud ? 10000.0 / paceBaud : 0;
  std::string pending;
  double lineFreeAt = 0;
  bool hostOpen = false;
  while (!g_stop) {
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, pending.empty() ? 10 : 1);
    std::string out;
    const bool hostGone = ready > 0 && (p.revents & POLLHUP);
    if (hostGone && hostOpen) {
      // The line's settings outlive its close: HUPCL then is what the host left set.
      termios line{};
      if (tcgetattr(master, &line) == 0 && (line.c_cflag & HUPCL)) device.dtrDropped(NowMs());
    }
    hostOpen = !hostGone;
    if (hostGone && !(p.revents & POLLIN)) usleep(10000); // no one on the line yet
    if (ready > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) out += device.feed(std::string_view(buf, size_t(n)), NowMs());
    }
    out += device.tick(NowMs());
    if (!paceBaud) {
      if (!out.empty()) WriteAll(master, out);
    } else {
      const double now = NowPreciseMs();
      if (pending.empty()) lineFreeAt = std::max(lineFreeAt, now);  // an idle line saves no time
      pending += out;
      const size_t due = std::min(pending.size(), size_t(std::max(0.0, (now - lineFreeAt) / charMs)));
      if (due > 0) {
        WriteAll(master, pending.substr(0, due));
        pending.erase(0, due);
        lineFreeAt += double(due) * charMs;
      }
    }
    if (device.lineGone() && pending.empty()) break;
  }
  // A line the device took away is closed at once: the host sees its port hang up. The simulator
  // itself still waits to be stopped, so that it can save what it holds.
  close(master);
  while (!g_stop) usleep(10000);
  return 0;
}

} // namespace devsim
