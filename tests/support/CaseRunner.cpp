// kx-case-runner <case seconds> <test program> [arguments...]
// Runs a test program whose CTest entry holds several GoogleTest cases, passing its output through.
// A case that ends the process (a sanitizer's report, a signal) or runs past <case seconds> would
// hide every later case of the entry and leave the entry's name as the only clue: the runner names
// that case and runs the program again without the cases already done. When every case passes it
// costs one start of this small program and a pipe.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct RunResult
{
  bool finished = false;           // GoogleTest printed the summary of its run
  std::optional<std::string> open; // a case started and never ended
  bool timedOut = false;
  int status = 0;                  // waitpid status
};

struct Tracker
{
  std::set<std::string> done;
  std::optional<std::string> current;
  bool finished = false;
  std::vector<std::string> failed;
  Clock::time_point since = Clock::now();

  static std::optional<std::string> CaseAfter(std::string_view line, std::string_view tag)
  {
    if (line.substr(0, tag.size()) != tag) return std::nullopt;
    std::string_view rest = line.substr(tag.size());
    const auto end = rest.find_first_of(" \r\n");
    return std::string(rest.substr(0, end));
  }

  void Line(std::string_view line)
  {
    if (auto name = CaseAfter(line, "[ RUN      ] ")) {
      current = *name;
      since = Clock::now();
    } else if (auto ok = CaseAfter(line, "[       OK ] ")) {
      End(*ok);
    } else if (auto skipped = CaseAfter(line, "[  SKIPPED ] ")) {
      End(*skipped);
    } else if (auto bad = CaseAfter(line, "[  FAILED  ] ")) {
      // The summary lists the failed cases once more, after "[==========] ... ran.".
      if (!finished && current && *current == *bad) failed.push_back(*bad);
      End(*bad);
    } else if (line.substr(0, 13) == "[==========] " && line.find(" ran.") != std::string_view::npos) {
      finished = true;
    }
  }

  void End(const std::string& name)
  {
    done.insert(name);
    if (current && *current == name) current.reset();
    since = Clock::now();
  }
};

std::string Filter(const std::string& given, const std::set<std::string>& left_out)
{
  if (left_out.empty()) return given;
  std::string out = given.empty() ? "*" : given;
  out += out.find('-') == std::string::npos ? "-" : ":";
  bool first = true;
  for (const auto& name : left_out) {
    if (!first) out += ':';
    out += name;
    first = false;
  }
  return out;
}

void Relay(int fd, std::string& pending, Tracker& tracker)
{
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    fwrite(buffer, 1, static_cast<size_t>(n), stdout);
    pending.append(buffer, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
      tracker.Line(std::string_view(pending).substr(start, end - start));
    pending.erase(0, start);
  }
}

pid_t Start(const std::vector<std::string>& argv, int out)
{
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The program goes with the runner when CTest ends the entry at its time limit.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  close(out);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  fprintf(stderr, "kx-case-runner: cannot start %s: %s\n", args[0], strerror(errno));
  _exit(127);
}

RunResult RunOnce(std::vector<std::string> argv, Tracker& tracker, Clock::duration bound)
{
  int pipes[2];
  if (pipe(pipes) != 0) {
    perror("kx-case-runner: pipe");
    exit(2);
  }
  fflush(stdout);
  const pid_t pid = Start(argv, pipes[1]);
  close(pipes[1]);
  fcntl(pipes[0], F_SETFL, O_NONBLOCK);
  tracker.finished = false;
  tracker.current.reset();
  tracker.since = Clock::now();
  RunResult result;
  std::string pending;
  bool exited = false;
  for (;;) {
    pollfd p{pipes[0], POLLIN, 0};
    const int ready = poll(&p, 1, 200);
    if (ready > 0) {
      Relay(pipes[0], pending, tracker);
      // End of output: the program is gone, unless a process it started holds the pipe open.
      if ((p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) break;
    }
    if (waitpid(pid, &result.status, WNOHANG) == pid) {
      exited = true;
      Relay(pipes[0], pending, tracker);
      break;
    }
    if (Clock::now() - tracker.since > bound) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
  }
  if (!exited) waitpid(pid, &result.status, 0);
  Relay(pipes[0], pending, tracker);
  if (!pending.empty()) {
    tracker.Line(pending);
    fputc('\n', stdout);
  }
  close(pipes[0]);
  result.finished = tracker.finished;
  result.open = tracker.current;
  return result;
}

std::string How(const RunResult& r, long seconds)
{
  if (r.timedOut) return "did not end within " + std::to_string(seconds) + " s and was stopped";
  if (WIFSIGNALED(r.status)) return std::string("ended the test program by signal ") + strsignal(WTERMSIG(r.status));
  return "ended the test program with exit code " + std::to_string(WEXITSTATUS(r.status));
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3) {
    fprintf(stderr, "usage: kx-case-runner <case seconds> <test program> [arguments...]\n");
    return 2;
  }
  const long seconds = std::strtol(argv[1], nullptr, 10);
  if (seconds <= 0) {
    fprintf(stderr, "kx-case-runner: not a number of seconds: %s\n", argv[1]);
    return 2;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  std::string filter;
  size_t filterAt = args.size();
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].rfind("--gtest_filter=", 0) == 0) {
      filter = args[i].substr(15);
      filterAt = i;
    }
  }
  if (filterAt == args.size()) args.emplace_back();
  Tracker tracker;
  std::set<std::string> leftOut;
  std::vector<std::string> broken;
  int code = 0;
  for (;;) {
    args[filterAt] = "--gtest_filter=" + Filter(filter, leftOut);
    const RunResult r = RunOnce(args, tracker, std::chrono::seconds(seconds));
    const bool clean = r.finished && !r.timedOut && WIFEXITED(r.status);
    if (clean) {
      code = code ? code : WEXITSTATUS(r.status);
      break;
    }
    code = 1;
    const size_t before = leftOut.size();
    leftOut.insert(tracker.done.begin(), tracker.done.end());
    if (r.open) {
      broken.push_back(*r.open + " " + How(r, seconds));
      leftOut.insert(*r.open);
    } else {
      broken.push_back("the test program, outside any case, " + How(r, seconds));
    }
    printf("\nkx-case-runner: %s\n", broken.back().c_str());
    // Only a run that got further than the one before is worth another start.
    if (leftOut.size() == before) break;
    printf("kx-case-runner: the entry's other cases run on\n\n");
  }
  if (!broken.empty() || !tracker.failed.empty()) {
    printf("\nkx-case-runner: the cases of this entry that failed:\n");
    for (const auto& b : broken) printf("  %s\n", b.c_str());
    for (const auto& f : tracker.failed) printf("  %s\n", f.c_str());
  }
  return code;
}
