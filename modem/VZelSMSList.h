#pragma once
#include "foundation/ZelUtils.h"
#include "modem/VZelSMSRecord.h"
#include "platform/Event.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VZelLanguage;
class VZelSMSList;

// One message storage of the modem ("SM", "ME", ...; "PC" holds what lives only in the program).
class VZelSMSStorage {
public:
  VZelSMSStorage(VZelSMSList* list, const std::string& name);
  ~VZelSMSStorage();
  VZelSMSStorage(const VZelSMSStorage&) = delete;
  VZelSMSStorage& operator=(const VZelSMSStorage&) = delete;

  const std::string& Name() const { return Name_; }
  // Read completely, or needs no reading; an unread storage counts as a pending operation.
  bool FirstRead() const { return FirstRead_; }
  void SetFirstRead(bool value);
  int Total() const { return Total_; }
  int Used() const { return Used_; }
  bool SetTotal(int value);
  bool SetUsed(int value);

private:
  VZelSMSList* List_;
  std::string Name_;
  bool FirstRead_;
  int Total_ = 0;
  int Used_ = 0;
};

// Six texts for splitting long messages into parts, kept for the forms that set them.
class VZelSMS_BreakerDispatcher {
public:
  enum { FmtBeginSingle, FmtEndSingle, FmtBeginFirst, FmtEndNotLast, FmtBeginNotFirst, FmtEndLast, Count };
  VZelSMS_BreakerDispatcher();
  std::string Get(int index) const;
  void Set(int index, const std::string& text);

private:
  std::string Texts_[Count];
};

// The list view of the records; the widget adapter lives in modem/ui. Lines hold record pointers and ask
// the list for their texts.
class VZelSMSListDisplay : public QObject {
public:
  using QObject::QObject;
  virtual int ClientWidth() const = 0;
  virtual void SetColumns(const std::vector<std::string>& captions, const std::vector<int>& widths) = 0;
  virtual void SetColumnWidth(int column, int width) = 0;
  virtual void AddLine(VZelSMSRecord* record) = 0;
  virtual void RemoveLine(VZelSMSRecord* record) = 0;
  virtual void UpdateLine(VZelSMSRecord* record) = 0;
  virtual void RemoveAllLines() = 0;
  virtual void Repaint() = 0;
};

// The editable drop-down of service-centre numbers; the widget adapter lives in modem/ui.
class VZelSCAChoice : public QObject {
public:
  using QObject::QObject;
  virtual void SetItems(const std::vector<std::string>& items) = 0;
  virtual int ItemCount() const = 0;
  virtual std::string Item(int position) const = 0;
  // -1: nothing selected.
  virtual int Selected() const = 0;
  virtual void Select(int position) = 0;
  virtual std::string EditText() const = 0;
  virtual void SetEditText(const std::string& text) = 0;
};

// The short messages known from a modem, its message storages, and the bookkeeping the SMS peripheral
// needs to choose what to read, delete, write and send next.
class VZelSMSList : public QObject {
  Q_OBJECT
public:
  using TNotifySMSEvent = platform::Event<void(VZelSMSList*, VZelItemOperation, VZelSMSRecord*)>;
  using RecordFactory = std::function<std::unique_ptr<VZelSMSRecord>()>;

  explicit VZelSMSList(QObject* owner = nullptr);
  ~VZelSMSList() override;

  bool UpdateOften = false;
  bool UnknownPIDisOK = false;
  Tristate ForceUnicode = TristateUnkn;
  std::string LangSection = "SMSList";
  // Storage names that are not on the modem, separated by blanks, commas, semicolons or tabs.
  std::string IgnoredStorages;
  VZelSMS_BreakerDispatcher Breakers;
  // Makes the records; a subclass of VZelSMSRecord can be put in.
  RecordFactory RecordClass;

  platform::Event<void(VZelSMSList*, VZelSMSRecord*)> OnMessageStateChange;
  platform::Event<void(QObject*, const std::string&, VZelItemOperation)> OnStorageChange;
  platform::Event<void(QObject*, int, const std::string&)> OnDebug;

  int Count() const { return int(Records_.size()); }
  VZelSMSRecord* GetRecord(int position) const;
  int StorageCount() const { return int(Storages_.size()); }
  VZelSMSStorage* GetStorage(int position) const;
  VZelSMSRecord* FindRecord(const std::string& storage, int index) const;
  VZelSMSRecord* AddRecord(std::string storage, int index);
  VZelSMSRecord* AddUnknownRecord(const std::string& storage, int index);
  void RemoveRecords(const std::string& storage, int index);
  VZelSMSStorage* FindStorage(const std::string& name) const;
  VZelSMSStorage* AddStorage(const std::string& name);
  bool IsIgnoredStorage(const std::string& name) const;
  void RereadStorages();

  bool NextToRead(std::string& storage, int& index, bool allowOther);
  bool NextToDelete(std::string& storage, int& index);
  bool NextWanted(VZelSMSRecord*& record, std::string& storage, bool& isWrite);
  VZelSMSRecord* FindPrepared(const std::string& pduText, const std::string& storage, bool isWrite,
                              bool withOperations) const;

  void BeginUpdate();
  void EndUpdate();
  void Notify(VZelItemOperation operation, VZelSMSRecord* record);
  void AddNotification(TNotifySMSEvent* eventField);
  void RemoveNotification(TNotifySMSEvent* eventField);

  void IncPendingSomeOperations(const std::string& text);
  void DecPendingSomeOperations(const std::string& text);
  bool PendingSomeOperations() const { return PendingCount_ > 0; }

  // Texts of the list view.
  std::string GetLangText(const std::string& key, const std::string& defaultText, int index = -1) const;
  std::string StateText(VZelSMSState state) const;
  // Caption, state text and message text of a record's line.
  std::vector<std::string> LineTexts(VZelSMSRecord* record) const;

  VZelSMSListDisplay* ListView() const { return ListView_; }
  void SetListView(VZelSMSListDisplay* view);
  bool ShowSMSStateAsText() const { return ShowSMSStateAsText_; }
  void SetShowSMSStateAsText(bool value);
  VZelSCAChoice* SCACombo() const { return SCACombo_; }
  void SetSCACombo(VZelSCAChoice* combo);
  const std::string& SCAFile() const { return SCAFile_; }
  void SetSCAFile(const std::string& file);
  void SetLanguage(VZelLanguage* language);

  void LoadSCAFile();
  std::string GetSelectedSCA() const;
  void SelectSCA(const std::string& number, bool setText);
  void SetSCA(const std::string& number) { SelectSCA(number, true); }

private:
  friend class VZelSMSRecord;
  void RecordChanged(VZelSMSRecord* record);
  void RemoveRecord(VZelSMSRecord* record);
  void SetupColumns();

  std::vector<std::unique_ptr<VZelSMSRecord>> Records_;
  std::vector<std::unique_ptr<VZelSMSStorage>> Storages_;
  std::vector<TNotifySMSEvent*> Notifications_;
  int Counter_ = 0;
  int PendingCount_ = 0;
  int UpdateCount_ = 0;
  int NotifyDepth_ = 0;
  bool ShowSMSStateAsText_ = true;
  std::string SCAFile_ = "zel_smsc.ini";
  QPointer<VZelSMSListDisplay> ListView_;
  QPointer<VZelSCAChoice> SCACombo_;
  QPointer<VZelLanguage> Language_;
};
