#pragma once
#include "tools/devsim/SimDevice.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devsim {

// What the simulated device is.
struct DeviceConfig {
  uint32_t type = 0xA4D380;      // 24-bit type code A4-D3-80, sent low byte first
  uint16_t version = 0x0305;     // major in the high byte
  uint8_t protocol = 3;          // major protocol version it reports
  uint16_t memorySize = 8192;    // area 1
  uint16_t bufferSize = 256;     // area 0
  bool tokens = true;            // direct line: hand out tokens; false: answer at any time (modem)
  uint32_t tokenPeriod = 200;    // ms between the end of a turn and the next token
  uint32_t turnTimeout = 1000;   // ms of silence after which the device takes the turn back
  std::vector<uint8_t> status = {0, 0x01, 0x02, 20, 0}; // token status bytes
};

// Switches that make the device misbehave; reply numbers count every reply frame from 1.
struct Faults {
  // The final report of a done commit after the lost and corrupt report faults.
  std::string commitReport(std::string report)
  {
    if (report.size() < 3) return report;
    if (lostCommitReports > 0) {
      --lostCommitReports;
      return {};
    }
    if (corruptCommitReports > 0) {
      --corruptCommitReports;
      char& check = report[report.size() - 2];
      check = char(check ^ (check == 0x4D ? 0x41 : 0x40)); // never a carriage return
    }
    return report;
  }
  // Whether the device restarts as this frame reaches it: once after restartOnNextFrame was set, or
  // as frame number restartAtFrame arrives (every frame that ends in a carriage return, from 1).
  bool restartsNow(uint32_t now, std::string_view frame)
  {
    ++framesSeen;
    if (frameLog.size() < kFrameLogCapacity) frameLog.push_back(frame.empty() ? 0 : uint8_t(frame[0]));
    const bool due = restartOnNextFrame || (restartAtFrame > 0 && framesSeen == restartAtFrame);
    if (!due) return false;
    restartOnNextFrame = false;
    startingSince = now;
    startingUp = true;
    ++restarts;
    return true;
  }
  // Whether the device is still starting up after a restart: it hears and says nothing.
  bool starting(uint32_t now)
  {
    if (startingUp && now - startingSince >= restartTime) startingUp = false;
    return startingUp;
  }

  std::set<int> dropReplies;        // these replies are never sent
  std::set<int> repeatReplies;      // these replies go out once more as the next frame arrives
  std::set<int> lostRequests;       // these request frames (sound ones, counted from 1) never reach the device
  int dropEvery = 0;                // every n-th reply is never sent
  std::set<int> wrongCheckReplies;  // these replies carry a wrong check byte
  std::set<uint8_t> wrongCheckFor;  // every reply to these commands carries a wrong check byte
  // Whether reply number n, answering command cmd, carries a wrong check byte.
  bool wrongCheck(int n, uint8_t cmd) const { return wrongCheckReplies.count(n) || wrongCheckFor.count(uint8_t(cmd & 0x7F)); }
  int wrongSums = 0;                // this many area-sum replies are off by one (-1: all)
  int silentAfterReplies = -1;      // after this many replies the device says nothing more
  // Whether reply number n is never sent; past silentAfterReplies the device falls silent for good.
  bool loses(int n)
  {
    if (silentAfterReplies >= 0 && n > silentAfterReplies) {
      silent = true;
      return true;
    }
    return dropReplies.count(n) || (dropEvery > 0 && n % dropEvery == 0);
  }
  bool silent = false;              // no replies, no tokens
  bool shortReads = false;          // memory (area 1) read replies carry one byte less than asked for
  std::string garbageBeforeReplies; // these bytes go out ahead of every reply
  int lostCommitReports = 0;        // the final report of this many commits is never sent
  int corruptCommitReports = 0;     // the final report of this many commits carries a wrong check byte
  std::map<uint8_t, uint8_t> errorFor; // command -> error code: answer with an error frame
  // The device restarts as its next frame arrives: it loses that frame, its turn, write mode or login
  // and its write buffer (blank afterwards), and stays silent for restartTime ms while it starts up.
  // A commit that the restart cuts off has already erased its window of the memory.
  bool restartOnNextFrame = false;
  int restartAtFrame = 0;
  int framesSeen = 0;
  // The command byte of every frame seen, in order; a simulator serving for hours keeps the first only.
  static constexpr size_t kFrameLogCapacity = 100000;
  std::vector<uint8_t> frameLog;
  uint32_t restartTime = 1500;
  int restarts = 0;
  bool startingUp = false;
  uint32_t startingSince = 0;
};

// A commit request cut off by a restart has erased the window it names (an EEPROM erases before it
// writes): the window's bytes are blank. `frame` holds the request without its carriage return.
void EraseCutCommit(std::string_view frame, std::vector<uint8_t>& memory);

// One protocol 3 device, driven by bytes and time alone: feed() takes what the host sent and gives
// the device's answer, tick() gives what the device sends on its own (tokens).
class DeviceSim : public SimDevice {
public:
  using Config = DeviceConfig;
  explicit DeviceSim(DeviceConfig config = {});

  std::string feed(std::string_view bytes, uint32_t now) override;
  std::string tick(uint32_t now) override;

  // Configuration memory (area 1), write buffer (area 0) and monitoring description (area 2).
  std::vector<uint8_t> memory;
  std::vector<uint8_t> buffer;
  const std::vector<uint8_t>& description() const { return description_; }
  // Installs a description; every group it defines gets a default value.
  void setDescription(const std::vector<uint8_t>& description);
  // The encoded bytes of one live value (as the device sends them in a value reply).
  void setValue(uint8_t kind, uint8_t index, std::vector<uint8_t> encoded);
  const std::vector<uint8_t>* value(uint8_t kind, uint8_t index) const;

  DeviceConfig config;
  Faults faults;

  // What happened, for tests.
  int repliesSent() const { return replies_; }
  int framesReceived(uint8_t cmd) const;
  int badFramesReceived() const { return badFrames_; }
  int commits() const { return commits_; }
  bool inTurn() const { return inTurn_; }
  bool inWriteMode() const { return writeMode_; }

private:
  std::string handleFrame(std::string_view frame, uint32_t now);
  void restart(std::string_view frame, uint32_t now);
  std::string reply(uint8_t cmd, const std::vector<uint8_t>& data);
  static std::string encode(uint8_t cmd, const std::vector<uint8_t>& data, bool wrongCheck);
  std::string error(uint8_t failed, std::vector<uint8_t> rest);
  std::vector<uint8_t>* area(uint8_t a);

  InputBuffer input_;
  std::vector<uint8_t> description_;
  std::map<std::pair<uint8_t, uint8_t>, std::vector<uint8_t>> values_;
  std::map<uint8_t, int> received_;
  int replies_ = 0;
  int badFrames_ = 0;
  int commits_ = 0;
  bool inTurn_ = false;
  // Asked for with the turn mode 1: buffer writes and commits are refused without it.
  bool writeMode_ = false;
  uint32_t lastActivity_ = 0;
  bool started_ = false;
};

// Builds a monitoring description; numbers in it are big-endian.
class DescriptionBuilder {
public:
  explicit DescriptionBuilder(uint16_t formatVersion = 0) : version_(formatVersion) {}
  DescriptionBuilder& record(uint8_t kind, uint8_t firstIndex, uint8_t count, uint16_t code,
                             std::vector<uint16_t> dependencies = {}, std::string text = {});
  // The description with the group total it counted (or `total` when given).
  std::vector<uint8_t> build(int total = -1) const;

private:
  uint16_t version_;
  int groups_ = 0;
  std::vector<uint8_t> records_;
};

} // namespace devsim
