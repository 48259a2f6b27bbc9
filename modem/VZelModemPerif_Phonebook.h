#pragma once
#include "foundation/ZelUtils.h"
#include "platform/Event.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"
#include "modem/VZelGroupedChanges.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VZelModemPhonebookStorage;
class VZelModemPerifRecord_Phonebook;

// One phonebook entry; the number in AT phone-argument form, the text as the phone sends it.
class VZelModemPhonebookRecord {
public:
  VZelModemPhonebookRecord(VZelModemPhonebookStorage* storage, int index) : Storage(storage), Index(index) {}
  VZelModemPhonebookStorage* const Storage;
  const std::string& GetNumber() const { return number_; }
  void SetNumber(const std::string& v);
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& v);
  const int Index;

private:
  std::string number_, text_;
};

// One phonebook memory of the phone ("SM", "FD" ...): its indices, what was read, and the entries.
class VZelModemPhonebookStorage {
public:
  VZelModemPhonebookStorage(VZelModemPerifRecord_Phonebook* owner, const std::string& name) : Owner(owner), Name(name) {}
  VZelModemPerifRecord_Phonebook* const Owner;
  const std::string Name;
  std::string IndexList, ReadList;
  int Failures = 0;
  bool ReadTested = false, WriteTested = false;
  int MaxText = 0, MaxNumber = 0;

  bool FirstUnreadRange(int& First, int& Last) const;
  void MarkRead(int First, int Last);
  VZelModemPhonebookRecord* FindOrCreate(int Index);
  VZelModemPhonebookRecord* Find(int Index) const;
  // Announces the removal, then frees the entry.
  void Remove(VZelModemPhonebookRecord* entry);
  int Count() const { return int(entries_.size()); }
  VZelModemPhonebookRecord* Entry(int position) const { return entries_.at(size_t(position)).get(); }

private:
  std::vector<std::unique_ptr<VZelModemPhonebookRecord>> entries_;
};

class VZelModemPerifRecord_Phonebook : public VZelDECTModemPerifRecord {
public:
  enum Option { vzmpPh_work = 1 };
  using VZelDECTModemPerifRecord::VZelDECTModemPerifRecord;

  uint32_t Options = 0;
  std::string WantedStorage;

  VZelModemPhonebookStorage* Current() const { return current_; }
  int StorageCount() const { return int(storages_.size()); }
  VZelModemPhonebookStorage* Storage(int position) const { return storages_.at(size_t(position)).get(); }
  void Clear();
  VZelModemPhonebookStorage* FindStorage(const std::string& Name) const;
  VZelModemPhonebookStorage* FindOrAddStorage(const std::string& Name);
  void SetCurrent(VZelModemPhonebookStorage* Storage);
  void BeginUpdate() { changes_.Begin(); }
  void EndUpdate();
  void Changed();

  std::function<void()> OnChange;
  std::function<void(VZelItemOperation, VZelModemPhonebookRecord*)> OnEntry;

private:
  VZelModemPhonebookStorage* current_ = nullptr;
  std::vector<std::unique_ptr<VZelModemPhonebookStorage>> storages_;
  VZelGroupedChanges<1> changes_;
};

using TNotifyPhonebookEvent = platform::Event<void(void* Sender)>;
using TNotifyPhonebookRecordEvent =
    platform::Event<void(void* Sender, VZelItemOperation oper, VZelModemPhonebookRecord* rec)>;

// Mirrors the phone's phonebooks from "+CPBS", "+CPBR" and "+CPBW"; with vzmpPh_work it reads them
// itself once the SIM is ready, otherwise it only follows what others send.
class VZelModemPerif_Phonebook : public VZelDECTModemPerif {
public:
  // What the peripheral awaits: the answer to its "+CPBS", "+CPBR" or "+CPBW" command; once the
  // answer line of a query is in, only the final result.
  enum class Awaited : uint8_t {
    Nothing,
    StorageList,   // "+CPBS=?"
    SelectResult,  // "+CPBS=<storage>"
    CurrentStorage, // "+CPBS?"
    ReadRange,     // "+CPBR=?"
    Entries,       // "+CPBR=<first>,<last>": entry lines up to the result
    WriteRange,    // "+CPBW=?"
    WriteResult,   // "+CPBW=<index>[,...]"
    FinalResult,
  };
  static constexpr uint32_t kHold = 5000;
  static constexpr uint32_t kPerEntry = 300;
  static constexpr uint32_t kWrite = 500;
  static constexpr int kMaxFailures = 3;

  VZelModemPerif_Phonebook(VZelDECTModem* owner, TNotifyPhonebookEvent* changed, TNotifyPhonebookRecordEvent* changedRecord,
                           VZelModemPerifRecord_Phonebook& record, std::function<bool()> simReady);

  void Detach() override { changed_ = nullptr, changedRecord_ = nullptr; }
  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void AddResponseTime(uint32_t& Budget, std::string& Commands) override;
  void ActivePoll(uint32_t Now) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  std::string GetHint() override { return ""; }
  bool IsReady() override { return true; }
  bool IsBusy() override { return waitState_ != Awaited::Nothing || GetBusy(); }

  Awaited WaitState() const { return waitState_; }

private:
  void SetWaitState(Awaited v);
  void FinalResult(uint32_t Now, bool& Handled);
  void Done();
  void Refused(uint32_t Now, bool& Handled);
  void JoinedLineFailed(uint32_t Now, const std::string& Line, bool& Handled);
  // The answer lines after their prefix; false: no answer to the command in hand.
  bool StorageLine(std::string& rest);
  bool ReadLine(uint32_t Now, std::string& rest);
  bool WriteLine(std::string& rest);
  void SetEntry(VZelModemPhonebookRecord* e, std::string& rest);

  VZelModemPerifRecord_Phonebook& record_;
  TNotifyPhonebookEvent* changed_;
  TNotifyPhonebookRecordEvent* changedRecord_;
  std::function<bool()> simReady_;
  Awaited waitState_ = Awaited::Nothing;
  std::string params_;
  uint32_t hold_ = 0;
  bool listKnown_ = false;
  std::string firstCurrent_;
};
