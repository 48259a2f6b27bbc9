// The longest time the user-interface thread does not come back to its event loop on each main path
// of the program, beside the 50 ms from which a user notices a window that does not answer. The
// program's main window with every device module, frame and shared dialog, as main makes them; the
// device is kx-devsim (an A4-D3-80 on protocol 3) on a pseudo-terminal at full speed. A 1 ms timer
// on the thread ticks whenever the loop runs; the longest gap between two ticks, or between the start
// of the path and a tick, is the stall (so it includes the work the path's own call does at once).
#include "BenchWindow.h"
#include "controller/VUniModule.h"
#include "controller/ui/AppServices.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormMsgBox.h"
#include "devices/DeviceModules.h"
#include "devices/ui/DeviceFrames.h"
#include "protocol/ui/TFormMonitoring.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace {

using kxtest::RunUntil;

constexpr double kNoticedMs = 50;

class StallWatch {
public:
  StallWatch()
  {
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(1);
    QObject::connect(&tick_, &QTimer::timeout, [this] { Tick(); });
  }
  void Start()
  {
    longest_ = 0;
    clock_.start();
    last_ = 0;
    tick_.start();
  }
  double StopMs()
  {
    Tick();
    tick_.stop();
    return double(longest_) / 1e6;
  }

private:
  void Tick()
  {
    const qint64 now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  QTimer tick_;
  QElapsedTimer clock_;
  qint64 last_ = 0, longest_ = 0;
};

struct Devsim {
  Devsim()
  {
    process.start(QStringLiteral(KX_DEVSIM_PATH), {"--type", "A4-D3-80"});
    if (process.waitForStarted(10000) && process.waitForReadyRead(10000))
      path = process.readLine().trimmed().toStdString();
  }
  ~Devsim()
  {
    process.terminate();
    if (!process.waitForFinished(10000)) process.kill();
  }
  QProcess process;
  std::string path;
};

// The program as main makes it, its settings in a folder of its own.
struct Program {
  explicit Program(std::vector<std::string> params)
      : form(std::move(params), DeviceModuleClasses(ProgramDeviceFrames(services)), &services), dialogs(services)
  {
    started = kxbench::StartWindow(form);
    // A question in the message window (switch the module for a file of another type?) gets its first
    // answer at once; the loop runs while it is open, so it is no stall.
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [this] {
      if (form.MessageWindow().QuestionOpen()) form.MessageWindow().Button1Click();
    });
    answer.start();
  }
  // Waits for the message window's first line (a transfer's end); true when it tells of success.
  bool TransferEnded(int ms = 60000)
  {
    TFormMsgBox& box = form.MessageWindow();
    if (!RunUntil([&] { return box.QueueLength() > 0; }, ms)) return false;
    const bool ok = box.IconIndex() == 2;
    while (box.QueueLength() > 0) box.BtnOkClick();
    return ok;
  }
  bool ConnectAndRead()
  {
    form.BtnConnectClick();
    form.ReadEEPROMClick();
    return TransferEnded();
  }
  kxtest::TempSettings settings;
  kxbench::AnswerBoxes boxes;
  AppServices services;
  TFormMain form;
  DeviceDialogs dialogs;
  QTimer answer;
  bool started = false;
};

enum Path { ConnectRead, Write, LoadOtherType, SwitchModule, Report, LiveValues };
const char* const kPathNames[] = {"connect and read", "write", "load a file of another type", "switch the module",
                                  "make a report", "open the live values"};

constexpr uint32_t kA4 = 0xA4D380, kA4Version = 0x0200, kOther = 0x19D382, kOtherVersion = 0x0300;

// Live rows of the window that show a value.
bool LiveValuesShown(const TFormMonitoring& window)
{
  const QAbstractItemModel* model = window.VSTValues->model();
  for (int s = 0; model && s < model->rowCount(); ++s) {
    const QModelIndex parent = model->index(s, 0);
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const TKX6v3_Monitoring* g = window.GroupAt(model->index(r, 0, parent));
      if (g && g->Value && !g->Value->GetText().empty()) return true;
    }
  }
  return false;
}

// Sets the path up outside the watch, runs it inside; false when it did not end as it should.
bool RunPath(Path path, StallWatch& watch, double& stallMs)
{
  const bool device = path == ConnectRead || path == Write || path == LiveValues;
  std::unique_ptr<Devsim> sim;
  std::vector<std::string> params;
  if (device) {
    sim = std::make_unique<Devsim>();
    if (sim->path.empty()) return false;
    params.push_back("/PORT=" + sim->path);
  }
  QTemporaryDir dir;
  Program program(params);
  if (!program.started) return false;
  TFormMain& form = program.form;
  TKXADCdect& controller = *form.GetController();
  const std::string otherFile = dir.filePath("other.xml").toStdString();
  if (path == LoadOtherType) {
    controller.NewConfigurationClick(kOther, kOtherVersion);
    if (!form.SaveConfigFile(QString::fromStdString(otherFile))) return false;
  }
  if (path != ConnectRead && path != Write && path != LiveValues) {
    form.SetSaved(true);
    controller.NewConfigurationClick(kA4, kA4Version);
    form.SetSaved(true);
  }
  if ((path == Write || path == LiveValues) && !program.ConnectAndRead()) return false;
  kxbench::RunTicks(form, 20);  // what the read left to do settles first

  bool ok = true;
  watch.Start();
  switch (path) {
  case ConnectRead:
    ok = program.ConnectAndRead();
    break;
  case Write:
    form.WriteEEPROMClick();
    ok = program.TransferEnded();
    break;
  case LoadOtherType:
    ok = form.LoadConfigFile(QString::fromStdString(otherFile), false);
    break;
  case SwitchModule:
    controller.NewConfigurationClick(kOther, kOtherVersion);
    break;
  case Report:
    ok = form.SaveReport(dir.filePath("report.htm"));
    break;
  case LiveValues: {
    TFormMonitoring& window = form.MonitoringWindow();
    auto* tabs = qobject_cast<QTabWidget*>(window.parentWidget() ? window.parentWidget()->parentWidget() : nullptr);
    if (tabs) tabs->setCurrentWidget(&window);
    else window.show();
    ok = RunUntil([&] { return LiveValuesShown(window); }, 30000);
    break;
  }
  }
  // Whatever the path posted, and the ticks after it, run before the watch stops.
  kxbench::RunTicks(form, 30);
  stallMs = watch.StopMs();
  form.SetSaved(true);
  return ok;
}

void BM_UiStall(benchmark::State& state)
{
  const Path path = Path(state.range(0));
  StallWatch watch;
  double longest = 0;
  for (auto _ : state) {
    double stallMs = 0;
    if (!RunPath(path, watch, stallMs)) {
      state.SkipWithError("the path did not end as it should");
      return;
    }
    longest = std::max(longest, stallMs);
    state.SetIterationTime(stallMs / 1000);
  }
  state.counters["stall_ms"] = longest;
  state.counters["noticed_ms"] = kNoticedMs;
  state.SetLabel(std::string(kPathNames[path]) + (longest > kNoticedMs ? ": noticed" : ""));
}
BENCHMARK(BM_UiStall)->DenseRange(ConnectRead, LiveValues)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
