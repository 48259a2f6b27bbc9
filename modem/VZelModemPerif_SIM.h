#pragma once
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"
#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VZelModemPerifRecord_SIM;

// One file of the SIM card (GSM 11.11): master, dedicated or elementary. Status bytes are the
// response of the card's STATUS command; reads outside them give 0.
class VZelSIMfile {
public:
  VZelSIMfile(VZelModemPerifRecord_SIM* record, uint16_t id, std::string name, std::string description)
      : FileID(id), Name(std::move(name)), Description(std::move(description)), Record(record)
  {
  }
  virtual ~VZelSIMfile() = default;
  VZelSIMfile(const VZelSIMfile&) = delete;
  VZelSIMfile& operator=(const VZelSIMfile&) = delete;

  uint16_t FileID;
  std::string Name, Description;
  VZelSIMfile* Parent = nullptr;
  std::vector<VZelSIMfile*> Children; // of master and dedicated files
  std::string Status;                 // binary
  bool StatusWanted = false;
  bool Invalid = false; // the card refused the file
  VZelModemPerifRecord_SIM* Record;

  // From hexadecimal text; announces the change.
  void SetStatus(const std::string& Hex);
  virtual std::string Describe() const { return "Generic SIM file"; }
  uint8_t StatusByte(size_t At) const { return At < Status.size() ? uint8_t(Status[At]) : 0; }
  uint16_t StatusWord(size_t At) const { return uint16_t(StatusByte(At) << 8 | StatusByte(At + 1)); }
};

class VZelSIMfileD : public VZelSIMfile {
public:
  using VZelSIMfile::VZelSIMfile;
  std::string Describe() const override;
};

class VZelSIMfileM : public VZelSIMfileD {
public:
  using VZelSIMfileD::VZelSIMfileD;
};

class VZelSIMfileE : public VZelSIMfile {
public:
  enum Structure { Transparent, LinearFixed, Cyclic, UnknownStructure };
  using Observer = std::function<void(VZelSIMfileE* File)>;

  VZelSIMfileE(VZelModemPerifRecord_SIM* record, uint16_t id, std::string name, std::string description,
               std::string displayTemplate = {})
      : VZelSIMfile(record, id, std::move(name), std::move(description)), Template(std::move(displayTemplate))
  {
  }

  std::string Contents;   // binary
  size_t Known = 0;       // leading content bytes known
  size_t ReRead = 0;      // 1-based position to read again from; 0 none
  bool ReadWanted = false;
  uint32_t ChangeTick = 0, CompleteTick = 0;
  std::string Template; // display template of the fields; kept for the file's users

  Structure GetStructure() const;
  uint16_t Size() const { return StatusWord(2); }
  uint8_t RecordLength() const { return StatusByte(14); }
  bool Complete() const;
  // The 24-bit big-endian number at At; 0 unless all three bytes are there.
  uint32_t ContentValue(size_t At) const;
  std::string Describe() const override;

  // Wants the contents read again from the start (and the status first when it is not known).
  void RequestContents();
  // One observer per owner; a second one of the same owner is not added.
  void AddObserver(const void* Owner, Observer Call);
  void RemoveObserver(const void* Owner);
  // Writes hexadecimal data at Offset; nothing when Offset lies beyond the known contents.
  void UpdateContents(uint32_t Tick, size_t Offset, const std::string& Hex);

private:
  std::vector<std::pair<const void*, Observer>> observers_;
};

using TNotifyVZelSIMFileEvent = platform::Event<void(void* Sender, VZelSIMfile* afile)>;

// The file tree of the SIM card and whether restricted SIM access works (0 not known, 1 works,
// 2 fails). Rebuilt from the built-in catalogue at every modem restart.
class VZelModemPerifRecord_SIM : public VZelDECTModemPerifRecord {
public:
  explicit VZelModemPerifRecord_SIM(VZelDECTModem* owner);

  const std::vector<std::unique_ptr<VZelSIMfile>>& Files() const { return files_; }
  VZelSIMfile* FindFile(uint32_t Id) const;
  // An elementary file by id, appended when missing; nullptr for an id of a master or dedicated
  // file, or of a file of another kind.
  VZelSIMfileE* FindOrCreateEF(uint32_t Id);
  // A file named after its id, of the kind its id tells, appended when missing.
  VZelSIMfile* FindOrCreateFromStatus(uint16_t Id);
  void Rebuild();
  int AccessState() const { return access_; }
  void SetAccessState(int Value);

  // nullptr: the tree or the access state changed.
  std::function<void(VZelSIMfile* File)> OnChange;
  void Changed(VZelSIMfile* File)
  {
    if (OnChange) OnChange(File);
  }

private:
  VZelSIMfile* Append(std::unique_ptr<VZelSIMfile> File);

  std::vector<std::unique_ptr<VZelSIMfile>> files_;
  int access_ = 0;
};

// Reads SIM files through restricted SIM access ("+CRSM") when they are wanted, and follows every
// "+CRSM" answer, also to commands sent from elsewhere.
class VZelModemPerif_SIM : public VZelDECTModemPerif {
public:
  enum Command { ReadBinary = 176, ReadRecord = 178, UpdateBinary = 214, UpdateRecord = 220, StatusCommand = 242 };

  VZelModemPerif_SIM(VZelDECTModem* owner, TNotifyVZelSIMFileEvent* changed, VZelModemPerifRecord_SIM& record);
  ~VZelModemPerif_SIM() override;

  // The record may go before the peripheral once it is detached.
  void Detach() override;
  void Restart(uint32_t Now) override;
  void AddResponseTime(uint32_t& Budget, std::string& Commands) override;
  void ActivePoll(uint32_t Now) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  std::string GetHint() override { return "SIM"; }
  bool IsReady() override { return true; }
  // What the peripheral awaits: the answer to "+CRSM" in test, read or access form; once the
  // access answer is in, only the final result.
  enum class Awaited : uint8_t { Nothing, CRSMTest, CRSMAccess, CRSMRead, FinalResult };
  bool IsBusy() override { return GetBusy() || waiting_ != Awaited::Nothing; }

  Awaited Waiting() const { return waiting_; }

private:
  void SetWaiting(Awaited State);
  void Fail(uint32_t Now);
  void Answer(uint32_t Now, const std::string& Rest);

  TNotifyVZelSIMFileEvent* changed_;
  VZelModemPerifRecord_SIM& record_;
  bool detached_ = false;
  Awaited waiting_ = Awaited::Nothing;
  uint8_t support_ = 0;
  std::vector<std::string> args_; // of the "+CRSM=" taken
};
