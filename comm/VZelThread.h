#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// A light worker thread: created suspended, started by Resume, its body is Execute. The owner ends it
// by making Execute return (each worker watches its own stop signal) and then waits for it.
// A derived class must call WaitFor() in its own destructor, before its members go.
class VZelThread {
public:
  // Windows priority indices: 0 idle .. 3 normal .. 5 highest, 6 time critical.
  enum Priority { PriorityIdle, PriorityLowest, PriorityBelowNormal, PriorityNormal, PriorityAboveNormal,
                  PriorityHighest, PriorityTimeCritical };

  VZelThread() = default;
  virtual ~VZelThread();
  VZelThread(const VZelThread&) = delete;
  VZelThread& operator=(const VZelThread&) = delete;

  // Starts the thread; a second call does nothing.
  void Resume();
  // Asks for the given priority; raising it above normal needs a privilege the process may lack, and
  // then the thread simply stays at normal priority. May be called before or after Resume.
  void SetPriority(Priority index);
  // Sets the terminated flag; nothing else.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Waits until Execute has returned, at most timeoutMs; true when it has (or never started).
  bool WaitFor(uint32_t timeoutMs);
  // Waits for the end without a limit; only for bodies that are known to be stopping.
  void WaitFor();
  // Gives up on a thread that did not end in time, so that its owner never waits without limit:
  // the thread runs on alone and frees itself when its body returns. The owner must not free
  // anything the body still uses.
  static void Abandon(std::unique_ptr<VZelThread> thread);

protected:
  virtual void Execute() = 0;

private:
  void Run();
  void ApplyPriority();

  std::thread thread_;
  std::atomic<bool> started_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<int> priority_{PriorityNormal};
  std::atomic<int> tid_{0};
  std::mutex endMutex_;
  std::condition_variable endCv_;
  bool ended_ = false;
  bool abandoned_ = false;
};
