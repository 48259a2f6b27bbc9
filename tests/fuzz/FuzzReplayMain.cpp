// Runs one fuzz target over its seed files, as libFuzzer runs a corpus once: the target's start-up,
// an empty input, then every file in name order. A broken promise traps, as it does under the fuzzer.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The list is included twice, here to declare the functions and below to fill the table. The
// start-up function is weak, so a target without one still links and its address is null.
#define KX_FUZZ_TARGET(name)                                                                                      \
  extern "C" int kx_fuzz_one_##name(const uint8_t* data, size_t size);                                          \
  extern "C" __attribute__((weak)) int kx_fuzz_init_##name(int* argc, char*** argv);
#include "FuzzTargets.inc"
#undef KX_FUZZ_TARGET

namespace {

struct FuzzTarget {
  const char* name;
  int (*one)(const uint8_t*, size_t);
  // Null when the target defines no start-up function; main tests it before the call.
  int (*init)(int*, char***);
};

const FuzzTarget kFuzzTargets[] = {
#define KX_FUZZ_TARGET(name) {#name, kx_fuzz_one_##name, kx_fuzz_init_##name},
#include "FuzzTargets.inc"
#undef KX_FUZZ_TARGET
};

// A path that does not exist gives an empty list, and subfolders are not entered. Sorting by name
// keeps the order the same from run to run.
QStringList SeedFiles(const QString& path)
{
  const QFileInfo info(path);
  if (!info.isDir()) return info.isFile() ? QStringList{path} : QStringList{};
  QStringList files;
  const QDir dir(path);
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) files << dir.filePath(name);
  return files;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET SEED-FOLDER-OR-FILE...\n", argv[0]);
    // 2 stands for a wrong call or an unknown target, 1 for seeds that are absent or unreadable.
    return 2;
  }
  const FuzzTarget* target = nullptr;
  for (const FuzzTarget& t : kFuzzTargets)
    if (std::strcmp(t.name, argv[1]) == 0) target = &t;
  if (!target) {
    std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
    return 2;
  }
  QStringList files;
  for (int i = 2; i < argc; ++i) files << SeedFiles(QString::fromLocal8Bit(argv[i]));
  // A target without seeds would prove nothing.
  if (files.isEmpty()) {
    std::fprintf(stderr, "%s: no seed files\n", target->name);
    return 1;
  }
  // Start-up sees the program name alone, not the target name and seed paths.
  int initArgc = 1;
  char** initArgv = argv;
  if (target->init) target->init(&initArgc, &initArgv);
  // Runs after start-up, with a valid pointer and size 0.
  target->one(reinterpret_cast<const uint8_t*>(""), 0);
  for (const QString& path : files) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "%s: cannot read %s\n", target->name, qPrintable(path));
      return 1;
    }
    const QByteArray bytes = file.readAll();
    target->one(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  }
  std::printf("%s: %lld seeds replayed\n", target->name, static_cast<long long>(files.size()));
  return 0;
}
