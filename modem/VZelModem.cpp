/*
 * Builds a GSM modem on the general engine: it adds the peripherals, mode switchers and the PDU
 * and OBEX child nodes, and forwards record changes to the public events. Incoming and outgoing
 * bytes are first cut into units by the decode methods, which claim a length and mark it strong or
 * weak; the poll methods then hand each unit to the peripherals, and the transfer methods report
 * it as traffic. Result lines are turned into numeric codes, on which waiting and error handling
 * rest. The peripherals work on records owned by this object, so construction and destruction
 * follow a fixed order.
 */
#include "modem/VZelModem.h"
#include "modem/VZelModemResponseTimes.h"

#include "comm/VZelDistributor.h"
#include "foundation/ZelTokens.h"
#include "foundation/ZelWildcard.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModemPerif_Calls.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>

namespace {

using attext::kCtrlZ;
using attext::kEsc;

std::string UpperTrimmed(const std::string& s)
{
  // The casts to unsigned char are needed because the character functions are undefined for
  // negative values. A text of blanks only ends with a equal to b and gives an empty string.
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  std::string r = s.substr(a, b - a);
  for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Marks the first length bytes of the buffer as one unit. A weak unit is flagged as failed, which
// the OBEX polls check before they pass a packet on.
void ClaimUnit(VZelGeneralDistributor* node, TChannelKey channel, int direction, size_t length, bool strong)
{
  node->SetClaimedLength(channel, direction, int32_t(length));
  node->SetFailed(channel, direction, !strong);
}

// Factories handed to the engine's constructor, so that it creates the GSM variants of timeouts,
// options and data mode record. A free function fits here because the members of VZelModem do not
// exist yet at that point.
VZelDECTModemClasses GsmClasses()
{
  VZelDECTModemClasses c;
  c.Timeouts = [] { return std::make_unique<VZelModemTimeouts>(); };
  c.Options = [] { return std::make_unique<VZelModemOptions>(); };
  c.DataMode = [](VZelDECTModem* m) { return std::make_unique<VZelModemPerif_RecordDataMode>(m); };
  return c;
}

} // namespace

// Lines are compared with their line end, so a line still lacking it is not final. "CONNECT 9600"
// with its line end gives 1 through the wildcard, and -1 means the line is no final result. Code 7
// gathers the busy cases, for which MustWait holds back further commands.
int32_t ClassifyGsmFinalResult(const std::string& Line)
{
  if (MatchWildcard("CONNECT*\r\n", Line)) return 1;
  if (Line == "RING\r\n") return 2;
  if (Line == "NO CARRIER\r\n") return 3;
  if (Line == "NO DIALTONE\r\n") return 6;
  if (Line == "BUSY\r\n" || Line == "DELAYED\r\n" || Line == "BLACKLISTED\r\n") return 7;
  if (Line == "NO ANSWER\r\n") return 8;
  if (Line.rfind("+CME ERROR: ", 0) == 0) {
    // Only the copy is upper-cased, so "SIM busy" in any spelling gives 7 while every other +CME
    // error gives 4. The prefix itself must match exactly.
    std::string up = Line;
    for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
    return up == "+CME ERROR: SIM BUSY\r\n" ? 7 : 4;
  }
  if (Line.rfind("+CMS ERROR: ", 0) == 0 || Line.rfind("COMMAND NOT SUPPORT", 0) == 0) return 4;
  if (Line == "OK\r\n") return 0;
  if (Line == "ERROR\r\n") return 4;
  if (Line == "WAIT\r\n") return 9;
  return -1;
}

// Returns the size of a complete packet, 0 while more bytes are needed and -1 for an impossible
// length. The length is in bytes 1 and 2, high byte first, and counts the three leading bytes: 80
// 00 07 means seven bytes in all, so with five pending the result is 0. The casts to uint8_t keep
// bytes above 127 from turning negative.
int32_t ObexPacketLength(std::string_view Pending)
{
  if (Pending.size() < 3) return 0;
  const size_t length = (size_t(uint8_t(Pending[1])) << 8) | uint8_t(Pending[2]);
  if (length < 3) return -1;
  return Pending.size() >= length ? int32_t(length) : 0;
}

// Returns how many bytes to claim, 0 for none. A prompt at the start is a strong unit of its own.
// With two stray bytes before it the result is 2 and weak, so that the prompt stands at the start
// next time. If a line break comes before the prompt, 0 is returned and the line is decoded first.
size_t PagerPromptUnit(std::string_view Pending, bool& Strong)
{
  const std::string_view prompt(VZelModem::kPagerPrompt);
  const size_t at = Pending.find(prompt);
  Strong = at == 0;
  if (at == 0) return prompt.size();
  if (at != std::string_view::npos && Pending.find_first_of("\r\n") > at) return at;
  return 0;
}

void VZelModemPerif::CutParameters(std::string& Text, std::string& List)
{
  List.clear();
  while (!Text.empty() && Text[0] != ' ' && Text[0] != ';') {
    // The opening character is noted before the cut, since it decides whether quotes or brackets
    // are put around the token again.
    const char open = Text[0];
    std::string token;
    bool skip = false;
    CutTokenEx(Text, skip, " ;,", token);
    if (!List.empty()) List += ",";
    if (open == '"') List += "\"" + token + "\"";
    else if (open == '(') List += "(" + token + ")";
    else List += token;
    // A comma continues the list; a blank or semicolon ends it and stays in Text for the caller.
    if (Text.empty() || Text[0] != ',') break;
    Text.erase(0, 1);
  }
}

VZelModem::VZelModem(QObject* owner) : VZelDECTModem(owner, GsmClasses())
{
  LanguageSection = "ZelDECTModem.Modem";
  // Created before the calls peripheral, which is given a reference to it.
  calls_ = std::make_unique<VZelModemPerifRecord_Calls>(this);
  AddPerif(std::make_unique<VZelModemPerif_CPIN>(this, cpin_, ChangedCPIN, identity_));
  auto* network = static_cast<VZelModemPerif_Network*>(AddPerif(std::make_unique<VZelModemPerif_Network>(this, network_, &sim_)));
  auto* identity = static_cast<VZelModemPerif_Identity*>(
      AddPerif(std::make_unique<VZelModemPerif_Identity>(this, identity_, ChangedIdentity, cpin_)));
  AddPerif(std::make_unique<VZelModemPerif_Operation>(this, operation_));
  callsPerif_ = static_cast<VZelModemPerif_Calls*>(AddPerif(std::make_unique<VZelModemPerif_Calls>(this, ChangedCall, *calls_)));
  VZelModemPerif_SMSsLinks links;
  // The links look the slots up at each call instead of keeping pointers, so they still work after
  // SetSlotPerif has replaced a peripheral.
  links.SimReady = [this] { return SlotPerif(SlotCPIN)->IsReady(); };
  links.NetworkReady = [this] { return SlotPerif(SlotNetwork)->IsReady(); };
  links.GetList = [this] { return SMSList(); };
  links.SetList = [this](VZelSMSList* list) { SetSMSList(list); };
  links.ReadSMSTime = [this] { return ModemTimeouts().ReadSMS; };
  links.OnSendingSMS = [this](VZelSMSRecord* sms, const std::string& dest) {
    if (OnSendingSMS) OnSendingSMS(sms, dest);
  };
  links.ChangedSMSs = &ChangedSMSs;
  // Passes later changes of the ignored storages to the list in use; SetSMSList copies the current
  // ones when a list is set.
  smss_.Storages.OnIgnoredChange = [this] {
    if (smsList_) smsList_->IgnoredStorages = smss_.Storages.GetIgnored();
  };
  AddPerif(std::make_unique<VZelModemPerif_SMSs>(this, smss_, std::move(links)));
  AddPerif(std::make_unique<VZelModemPerif_OBEX>(this, &ChangedOBEX, obex_));
  AddPerif(std::make_unique<VZelModemPerif_Phonebook>(this, &ChangedPhonebook, &ChangedPhonebookRecord, phonebook_,
                                                       [this] { return SlotPerif(SlotCPIN)->IsReady(); }));
  AddPerif(std::make_unique<VZelModemPerif_SIM>(this, &ChangedSIM, sim_));
  AddPerif(std::make_unique<VZelModemPerif_Locks>(this, &ChangedLocks, locks_));
  // SlotAs may give null when the slot holds a peripheral of another class; the modem then does
  // not count as a fixed line.
  network->FixedLine = [this] {
    auto* operation = SlotAs<VZelModemPerif_Operation>(SlotOperation);
    return operation && operation->FixedLine();
  };
  // The record hooks below test the public event when they run, not now, so handlers set or
  // removed later are respected.
  network_.OnCSQ = [this] {
    if (ChangedNetworkCSQ) ChangedNetworkCSQ(this, network_.Signal, network_.ErrorRate);
  };
  network_.OnCREG = [this] {
    if (ChangedNetworkCREG) ChangedNetworkCREG(this, network_.Solic, network_.Value, network_.LocArea, network_.CellID);
  };
  network_.OnCOPS = [this] {
    if (ChangedNetworkCOPS) ChangedNetworkCOPS(this, network_.COPSMode, network_.COPSFormat, network_.CurrentOperator());
  };
  network_.OnCOPSList = [this] {
    if (ChangedNetworkCOPSList) ChangedNetworkCOPSList(this);
  };
  network_.OnCBST = [this] {
    if (ChangedNetworkCBST) ChangedNetworkCBST(this, network_.CBSTspeed, network_.CBSTname, network_.CBSTce);
  };
  network_.OnCredit = [this] {
    if (ChangedNetworkCredit) ChangedNetworkCredit(this, network_.Credit);
  };
  operation_.OnCFUN = [this] {
    if (ChangedOperationCFUN) ChangedOperationCFUN(this);
  };
  operation_.OnCCLK = [this] {
    if (ChangedOperationCCLK) ChangedOperationCCLK(this);
  };
  operation_.OnCALA = [this] {
    if (ChangedOperationCALA) ChangedOperationCALA(this);
  };
  operation_.OnBatt = [this] {
    if (ChangedOperationBatt) ChangedOperationBatt(this);
  };
  operation_.OnCMEE = [this](int32_t mode) {
    if (ChangedOperationCMEE) ChangedOperationCMEE(this, mode);
  };
  identity->OnIdentified = [this](const std::string& maker, const std::string& model) { ModemIdentified(maker, model); };
  AddSwitcher(std::make_unique<VZelModemModeSwitcher_ATXCONNECT>());
  AddSwitcher(std::make_unique<VZelModemModeSwitcher_ATCMXS>());
  AddSwitcher(std::make_unique<VZelModemModeSwitcher_ATEOBEX>());
  // The position of a child node is its data mode: PduDecode expects mode 2 for this node, so
  // nodes must not be reordered. The poll does nothing unless the node may receive and the engine
  // is active.
  pduNode_ = AddChildNode("DistrPDU", [this](VZelGeneralDistributor* s, uint32_t& t) {
    if (!s->GetDirectionEnabled(VZelGeneralDistributor::DirRecv) || GetActivity() != VZelDECTModemActivity_Active) return;
    BeginRawPass();
    ForEachPerif("PduPoll", [&](VZelDECTModemPerif& p) {
      if (auto* g = dynamic_cast<VZelModemPerif*>(&p)) g->PduPoll(t);
      else if (auto* sms = dynamic_cast<VZelModemPerif_SMSs*>(&p)) sms->PduPoll(t);
    });
  });
  obexNode_ = AddChildNode("DistrOBEX", [this](VZelGeneralDistributor* s, uint32_t& t) {
    if (!s->GetDirectionEnabled(VZelGeneralDistributor::DirRecv) || GetActivity() != VZelDECTModemActivity_Active) return;
    BeginRawPass();
    ForEachPerif("ObexPoll", [&](VZelDECTModemPerif& p) {
      if (auto* g = dynamic_cast<VZelModemPerif*>(&p)) g->ObexPoll(t);
      else if (auto* obex = dynamic_cast<VZelModemPerif_OBEX*>(&p)) obex->ObexPoll(t);
    });
  });
  // Restarted once all peripherals are there: some watch the records of others.
  Restart();
}

VZelModem::~VZelModem()
{
  // Cleared first, so that no storage change reaches the SMS list while the parts are being taken
  // down.
  smss_.Storages.OnIgnoredChange = nullptr;
  // The peripherals go (detached) before the records they work on, which the engine's destructor
  // would otherwise reach through its last restart; the list then frees its records unheard.
  ChangedCall.Clear();
  calls_->OnChange = nullptr;
  static const Slot kBuilt[] = {SlotSMSs, SlotCalls, SlotCPIN, SlotNetwork, SlotIdentity, SlotOperation, SlotOBEX, SlotPhonebook, SlotSIM, SlotLocks};
  // ReplacePerif is called directly because SetSlotPerif refuses the calls slot. Placeholders keep
  // the slots filled for the engine's own destructor.
  for (Slot s : kBuilt) ReplacePerif(s, std::make_unique<VZelModemPerif_NotBuilt>(this, ""));
  // The peripheral it pointed to has just been replaced.
  callsPerif_ = nullptr;
  SetSMSList(nullptr); // the list may outlive the component: it forgets the listener
}

void VZelModem::Assign(const QObject* Source)
{
  const auto* src = dynamic_cast<const VZelModem*>(Source);
  // Checked before anything is copied, so a wrong source leaves this object unchanged.
  if (!src) throw std::invalid_argument("Cannot assign non-VZelDECTModem to VZelDECTModem.");
  VZelDECTModem::Assign(Source);
  identity_.Assign(src->identity_);
  operation_.Assign(src->operation_);
  cpin_.Assign(src->cpin_);
  network_.Assign(src->network_);
  // The list is shared, not copied: both modems then work with the same one. It is given the
  // address of ChangedSMS, so the handlers assigned to that event further down are reached as
  // well.
  SetSMSList(src->SMSList());
  ChangedCall = src->ChangedCall;
  ChangedIdentity = src->ChangedIdentity;
  ChangedCPIN = src->ChangedCPIN;
  ChangedNetworkCSQ = src->ChangedNetworkCSQ;
  ChangedNetworkCREG = src->ChangedNetworkCREG;
  ChangedNetworkCOPS = src->ChangedNetworkCOPS;
  ChangedNetworkCOPSList = src->ChangedNetworkCOPSList;
  ChangedNetworkCBST = src->ChangedNetworkCBST;
  ChangedNetworkCredit = src->ChangedNetworkCredit;
  ChangedOperationCFUN = src->ChangedOperationCFUN;
  ChangedOperationCCLK = src->ChangedOperationCCLK;
  ChangedOperationCALA = src->ChangedOperationCALA;
  ChangedOperationBatt = src->ChangedOperationBatt;
  ChangedOperationCMEE = src->ChangedOperationCMEE;
  ChangedOBEX = src->ChangedOBEX;
  ChangedPhonebook = src->ChangedPhonebook;
  ChangedPhonebookRecord = src->ChangedPhonebookRecord;
  ChangedLocks = src->ChangedLocks;
  ChangedSIM = src->ChangedSIM;
  ChangedSMSs = src->ChangedSMSs;
  ChangedSMS = src->ChangedSMS;
  OnSendingSMS = src->OnSendingSMS;
}

// Setting the same list again returns at once, which keeps the notification from being added
// twice. Otherwise the old list is released before the new one is connected; null just
// disconnects.
void VZelModem::SetSMSList(VZelSMSList* List)
{
  if (smsList_ == List) return;
  if (VZelSMSList* old = smsList_.data()) {
    old->RemoveNotification(&ChangedSMS);
    // Clears the handler only if this modem set it, so that another modem using the same list
    // keeps its own.
    old->OnStorageChange.ClearIfSetBy(this);
  }
  smsList_ = List;
  if (!List) return;
  List->AddNotification(&ChangedSMS);
  List->OnStorageChange.Set(this, [](QObject*, const std::string&, VZelItemOperation) {});
  List->IgnoredStorages = smss_.Storages.GetIgnored();
}

void VZelModem::SetSlotPerif(Slot Index, std::unique_ptr<VZelDECTModemPerif> Perif)
{
  // callsPerif_ holds a plain pointer to the built-in calls peripheral, which a replacement would
  // leave dangling.
  if (Index == SlotCalls) throw std::invalid_argument("VZelModem::SetSlotPerif: the calls slot is built in");
  ReplacePerif(int(Index), std::move(Perif));
}

// Reaches only peripherals derived from VZelModemPerif. Where the built-in SMS or OBEX peripheral
// has to be told too, the callers use ForEachPerif with casts of their own.
void VZelModem::ForEachGsmPerif(const char* what, const std::function<void(VZelModemPerif&)>& call)
{
  ForEachPerif(what, [&](VZelDECTModemPerif& p) {
    if (auto* g = dynamic_cast<VZelModemPerif*>(&p)) call(*g);
  });
}

void VZelModem::ModemIdentified(const std::string& Maker, const std::string& Model)
{
  // Trimmed and upper-cased once here, so the peripherals can compare names directly: " abc "
  // arrives as "ABC".
  const std::string maker = UpperTrimmed(Maker), model = UpperTrimmed(Model);
  ForEachPerif("ModemIdentified", [&](VZelDECTModemPerif& p) {
    if (auto* g = dynamic_cast<VZelModemPerif*>(&p)) g->ModemIdentified(maker, model);
    else if (auto* x = dynamic_cast<VZelModemPerif_Identity*>(&p)) x->ModemIdentified(maker, model);
    else if (auto* x = dynamic_cast<VZelModemPerif_Network*>(&p)) x->ModemIdentified(maker, model);
    else if (auto* x = dynamic_cast<VZelModemPerif_Operation*>(&p)) x->ModemIdentified(maker, model);
    else if (auto* x = dynamic_cast<VZelModemPerif_SMSs*>(&p)) x->ModemIdentified(maker, model);
    else if (auto* x = dynamic_cast<VZelModemPerif_OBEX*>(&p)) x->ModemIdentified(maker);
  });
}

void VZelModem::UseMainWindowSettings()
{
  LanguageSection = "ZelDECTModem.Modem";
  Version = "1.1";
  Present().WantedValid = true;
  Present().SetWantedValue(true);
  DataMode().SetBypass(false);
  // With a single entry CycleConfig has no other settings to move to, so a silent modem is
  // reported absent without the channel being reconfigured.
  DataMode().CommConfigs = {R"("COM2","19200","8","1","None","1/0 1/1","10 0 0 0 0")"};
  Operation().detectFixed = true;
  Operation().workCFUN = true;
  Operation().workCCLK = Operation().workCALA = Operation().workBatt = false;
  Operation().WantedCCLKofs = VZelModemPerifRecord_Operation::kNoClock;
  Operation().WantedCMEEValue = vzmpOperation_CMEEValue_Auto;
  SMSs().Options = 0; // the main window does no SMS work
  // The device protocol's node takes the traffic of a call.
  OnComDecodeRecvData.Set(this, [](VZelDECTModem*, VZelGeneralDistributor*, TChannelKey, uint32_t) {});
  OnComDecodeSendData.Set(this, [](VZelDECTModem*, VZelGeneralDistributor*, TChannelKey, uint32_t) {});
}

void VZelModem::VersionLoaded(int Major, int Minor)
{
  // Forms stored before the version mark expect fixed-line modems to be told apart.
  if (Major <= 0) Operation().detectFixed = true;
  VZelDECTModem::VersionLoaded(Major, Minor);
}

int32_t VZelModem::ClassifyFinalResult(const std::string& Line) { return ClassifyGsmFinalResult(Line); }

// Takes the larger of the command's own response time and the stored base. With the base at 500, a
// command needing 3000 ms gets 3000; with the base at 20000 it gets 20000. The raw value is used,
// so the extra time of the line now out is not counted in.
uint32_t VZelModem::CommandBudget(const std::string& Commands) const
{
  // A longer base set by the owner holds for every command.
  return std::max(ModemResponseTime(Commands), Timeouts().RawAfterCommand());
}

// After a busy result all peripherals are held back until AfterError has passed since that result,
// whatever the engine's own rules would allow; after that those rules decide.
bool VZelModem::MustWait(uint32_t Now, const VZelDECTModemPerif* Perif)
{
  if (LastResultCopy() == 7 && !TimeoutElapsed(LastResultTick(), Timeouts().AfterError, Now)) return true;
  return VZelDECTModem::MustWait(Now, Perif);
}

// --- nodes ---

void VZelModem::LinesRecvDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime)
{
  const int dir = VZelGeneralDistributor::DirRecv;
  bool strong = false;
  // The prompt is tried before the engine's line decoding, which gets its turn only when nothing
  // was claimed.
  if (const size_t n = PagerPromptUnit(Sender->GetComBuffer(Channel, dir), strong)) return ClaimUnit(Sender, Channel, dir, n, strong);
  VZelDECTModem::LinesRecvDecode(Sender, Channel, TheTime);
}

// A unit runs up to and including its end byte. Ctrl-Z or ESC ends it as strong; a byte from 128
// up, a received NUL or a sent carriage return ends it as weak. Sending four characters and Ctrl-Z
// claims 5 strong bytes, sending "AT" and a carriage return claims 3 weak ones. Without an end
// byte nothing is claimed and the bytes wait.
void VZelModem::PduDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, int Direction)
{
  const bool recv = Direction == VZelGeneralDistributor::DirRecv;
  // Sent bytes belong to a PDU only while the modem is in mode 2.
  if (!recv && DataMode().GetActual() != 2) return;
  const std::string& d = Sender->GetComBuffer(Channel, Direction);
  for (size_t i = 0; i < d.size(); ++i) {
    const uint8_t c = uint8_t(d[i]);
    if (c == kCtrlZ || c == kEsc) return ClaimUnit(Sender, Channel, Direction, i + 1, true);
    if (c >= 128 || (recv ? c == 0 : c == '\r')) return ClaimUnit(Sender, Channel, Direction, i + 1, false);
  }
}

void VZelModem::ObexDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, int Direction)
{
  const int32_t length = ObexPacketLength(Sender->GetComBuffer(Channel, Direction));
  if (length < 0) {
    // The length counts its own three bytes; less cannot be a packet. Dropped, never waited for.
    RaiseError(VZelDECTModemError_GeneralDebugLittle, "OBEX: malformed packet length");
    return ClaimUnit(Sender, Channel, Direction, 3, false);
  }
  // A length of 0 means the packet is still incomplete, so nothing is claimed and the next decode
  // sees the longer buffer.
  if (length > 0) ClaimUnit(Sender, Channel, Direction, size_t(length), true);
}

void VZelModem::ChildRecvDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime)
{
  // The PDU and OBEX nodes decode only the nil channel; bytes on any other channel are left
  // unclaimed by them.
  if ((Sender == pduNode_ || Sender == obexNode_) && Channel != NilChannelKey) return;
  if (Sender == pduNode_) PduDecode(Sender, Channel, VZelGeneralDistributor::DirRecv);
  else if (Sender == obexNode_) ObexDecode(Sender, Channel, VZelGeneralDistributor::DirRecv);
  else VZelDECTModem::ChildRecvDecode(Sender, Channel, TheTime);
}

void VZelModem::ChildSendDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime)
{
  if ((Sender == pduNode_ || Sender == obexNode_) && Channel != NilChannelKey) return;
  if (Sender == pduNode_) PduDecode(Sender, Channel, VZelGeneralDistributor::DirSend);
  else if (Sender == obexNode_) ObexDecode(Sender, Channel, VZelGeneralDistributor::DirSend);
  else VZelDECTModem::ChildSendDecode(Sender, Channel, TheTime);
}

void VZelModem::ChildRecvPoll(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                              std::string_view Data, bool& Processed)
{
  if (Sender == pduNode_) {
    // Goes to the peripherals derived from VZelModemPerif only. The unit counts as processed even
    // if none of them had a use for it.
    ForEachGsmPerif("PduReceived", [&](VZelModemPerif& p) { p.PduReceived(TheTime, Data); });
    Processed = true;
  } else if (Sender == obexNode_) {
    // An empty unit was dropped by the return to command mode; the watcher reported it.
    if (!Data.empty() && !Sender->GetFailed(Channel, VZelGeneralDistributor::DirRecv)) ObexPacketReported(TheTime, Data);
    // Set for failed packets as well, so the three bytes dropped by ObexDecode are used up without
    // being told to a peripheral.
    Processed = true;
  } else {
    VZelDECTModem::ChildRecvPoll(Sender, Channel, TheTime, Data, Processed);
  }
}

void VZelModem::PduTextReported(uint32_t Now, std::string_view Text)
{
  ForEachPerif("PduSent", [&](VZelDECTModemPerif& p) {
    // The built-in SMS peripheral has its own PduSent and is found by the second cast; peripherals
    // derived from VZelModemPerif are found by the first.
    if (auto* g = dynamic_cast<VZelModemPerif*>(&p)) g->PduSent(Now, Text);
    else if (auto* sms = dynamic_cast<VZelModemPerif_SMSs*>(&p)) sms->PduSent(Now, std::string(Text));
  });
}

// Shared by the node's poll and by reports made outside it, so both reach the same receivers.
void VZelModem::ObexPacketReported(uint32_t Now, std::string_view Packet)
{
  ForEachPerif("ObexReceived", [&](VZelDECTModemPerif& p) {
    if (auto* g = dynamic_cast<VZelModemPerif*>(&p)) g->ObexReceived(Now, Packet);
    else if (auto* obex = dynamic_cast<VZelModemPerif_OBEX*>(&p)) obex->ObexReceived(Now, Packet);
  });
}

void VZelModem::ChildSendPoll(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                              std::string_view Data, bool& Processed)
{
  if (Sender == pduNode_) {
    // An empty unit was dropped by the end of the prompt; the watcher reported its text.
    if (!Data.empty()) PduTextReported(TheTime, Data);
    Processed = true;
  } else if (Sender == obexNode_) {
    // Unlike received packets, sent ones are told to the VZelModemPerif peripherals only; failed
    // units are skipped here too.
    if (!Sender->GetFailed(Channel, VZelGeneralDistributor::DirSend))
      ForEachGsmPerif("ObexSent", [&](VZelModemPerif& p) { p.ObexSent(TheTime, Data); });
    Processed = true;
  } else {
    VZelDECTModem::ChildSendPoll(Sender, Channel, TheTime, Data, Processed);
  }
}

void VZelModem::ChildRecvTransfer(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                                  std::string_view Data, VZelGeneralDistributor* Lowest, bool Weak)
{
  // PDU traffic is reported as lines and OBEX traffic as binary. On receipt the flag depends on
  // whether there is a lowest node; on sending, in ChildSendTransfer, it depends on the unit not
  // being weak.
  if (Sender == pduNode_) ReportTraffic(TheTime, Data, Lowest != nullptr, VZelTerminal_ltInLine);
  else if (Sender == obexNode_) ReportTraffic(TheTime, Data, Lowest != nullptr, VZelTerminal_ltInBin);
  else VZelDECTModem::ChildRecvTransfer(Sender, Channel, TheTime, Data, Lowest, Weak);
}

void VZelModem::ChildSendTransfer(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                                  std::string_view Data, VZelGeneralDistributor* Lowest, bool Weak)
{
  if (Sender == pduNode_) ReportTraffic(TheTime, Data, !Weak, VZelTerminal_ltOutLine);
  else if (Sender == obexNode_) ReportTraffic(TheTime, Data, !Weak, VZelTerminal_ltOutBin);
  else VZelDECTModem::ChildSendTransfer(Sender, Channel, TheTime, Data, Lowest, Weak);
}

void VZelModem::CarrierLost()
{
  // Ends the connected calls with vzmcfLost. The slot is looked up with a check, since it may hold
  // a placeholder while the modem is being destroyed.
  if (auto* calls = SlotAs<VZelModemPerif_Calls>(SlotCalls)) calls->FinishConnected(vzmcfLost);
}

#include "moc_VZelModem.cpp"
