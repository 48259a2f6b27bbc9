/*
 * Runs one worker body on a std::thread and settles who frees the object. Resume starts Run, which
 * calls Execute and then records the end under endMutex_. The timed WaitFor and Abandon read that
 * record under the same mutex, so a thread is either joined by its owner or, once abandoned,
 * deletes itself.
 */
#include "comm/VZelThread.h"

#include "foundation/ZelUtils.h"

#include <chrono>
#include <exception>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Nice values standing in for the Windows priority levels.
int NiceOf(int index)
{
  static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -20};
  return kNice[index];
}

} // namespace

VZelThread::~VZelThread()
{
  terminated_ = true;
  WaitFor();
}

void VZelThread::Resume()
{
  if (started_.exchange(true)) return;
  thread_ = std::thread([this] { Run(); });
}

void VZelThread::SetPriority(Priority index)
{
  priority_ = index;
  if (tid_ != 0) ApplyPriority();
}

void VZelThread::ApplyPriority()
{
  // A refused raise (no privilege) leaves the thread at its current priority.
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid_.load()), NiceOf(priority_));
}

void VZelThread::Run()
{
  // tid_ is stored before priority_ is read, while SetPriority writes priority_ before it reads
  // tid_, so a change made during start-up is applied by at least one side.
  tid_ = static_cast<int>(gettid());
  if (priority_ != PriorityNormal) ApplyPriority();
  try {
    Execute();
  } catch (const std::exception& e) {
    DebugNote(std::string("thread ended by exception: ") + e.what());
  } catch (...) {
    DebugNote("thread ended by exception");
  }
  bool abandoned = false;
  {
    std::lock_guard lock(endMutex_);
    ended_ = true;
    endCv_.notify_all();
    abandoned = abandoned_;
  }
  // Done after the lock's scope has closed, because the mutex is a member of the object being
  // freed.
  if (abandoned) delete this; // detached: nobody else holds it
}

void VZelThread::Abandon(std::unique_ptr<VZelThread> thread)
{
  VZelThread* raw = thread.release();
  if (!raw) return;
  {
    std::lock_guard lock(raw->endMutex_);
    if (!raw->ended_ && raw->thread_.joinable()) {
      raw->abandoned_ = true;
      raw->thread_.detach();
      return;
    }
  }
  delete raw; // it has ended meanwhile (or never started)
}

bool VZelThread::WaitFor(uint32_t timeoutMs)
{
  if (!started_) return true;
  std::unique_lock lock(endMutex_);
  return endCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return ended_; });
}

void VZelThread::WaitFor()
{
  if (thread_.joinable()) thread_.join();
}
