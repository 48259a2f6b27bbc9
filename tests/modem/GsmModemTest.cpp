// The GSM modem component: result classes, framing of OBEX packets and the pager prompt, call
// records, the connection watcher, and calls against the simulated modem.
#include "ModemRig.h"
#include "foundation/PhoneNumberArg.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemCalls.h"
#include "modem/AtText.h"
#include "modem/VZelModemPerif_Calls.h"
#include "modem/VZelModemPerif_Identity.h"
#include "modem/VZelSMSList.h"

#include <gtest/gtest.h>

namespace {

using GsmRig = kxtest::GsmNetworkRig<VZelModem>;

struct ClassCase {
  const char* line;
  int32_t code;
};

// A call record marked for deletion while it is being announced stays until the announcement ends.
TEST(GsmModem, CallMarkedDuringItsAnnouncementGoesAfterIt)
{
  VZelModemPerifRecord_Calls calls(nullptr);
  calls.Options = 0;
  VZelModemPerifRecord_Call* call = calls.AddCall();
  const uint64_t serial = calls.Serials().at(0);
  int depth = -1;
  bool keptDuring = false;
  calls.OnChange = [&](void*, VZelModemPerifRecord_Call* c, const std::string&, VZelModem_CallType,
                       VZelModem_CallState state, int32_t) {
    if (state != vzmcsFinished) return;
    depth = c->NotifyDepth();
    c->MarkForDeletion();
    keptDuring = c->MarkedForDeletion() && calls.CallBySerial(serial) == c;
  };
  call->SetState(vzmcsFinished);
  EXPECT_EQ(1, depth);
  EXPECT_TRUE(keptDuring);
  EXPECT_EQ(nullptr, calls.CallBySerial(serial));
}

TEST(GsmModem, ClassifiesFinalResults)
{
  const ClassCase cases[] = {
      {"CONNECT 9600\r\n", 1}, {"CONNECT\r\n", 1},       {"CONNECTED\r\n", 1},       {"RING\r\n", 2},
      {"NO CARRIER\r\n", 3},   {"ERROR\r\n", 4},         {"NO DIALTONE\r\n", 6},     {"BUSY\r\n", 7},
      {"DELAYED\r\n", 7},      {"BLACKLISTED\r\n", 7},   {"NO ANSWER\r\n", 8},       {"WAIT\r\n", 9},
      {"OK\r\n", 0},           {"+CME ERROR: sim busy\r\n", 7}, {"+CME ERROR: 10\r\n", 4},
      {"+cme error: sim busy\r\n", -1}, {"+CMS ERROR: 500\r\n", 4}, {"COMMAND NOT SUPPORTED\r\n", 4},
      {"+CLCC: 1,0,0,1,0\r\n", -1}, {"CONNECT 9600", -1},
  };
  for (const ClassCase& c : cases) EXPECT_EQ(ClassifyGsmFinalResult(c.line), c.code) << c.line;
}

TEST(GsmModem, ObexPacketIsClaimedOnlyWhenComplete)
{
  const std::string packet("\x80\x00\x07\x10\x00\x20\x00", 7);
  EXPECT_EQ(ObexPacketLength(packet.substr(0, 2)), 0);
  EXPECT_EQ(ObexPacketLength(packet.substr(0, 6)), 0);
  EXPECT_EQ(ObexPacketLength(packet), 7);
  EXPECT_EQ(ObexPacketLength(packet + "\xA0"), 7);
  EXPECT_EQ(ObexPacketLength(std::string("\xA0\x00\x02", 3)), -1); // below its own header
  EXPECT_EQ(ObexPacketLength(std::string("\xA0\x00\x00", 3)), -1);
}

TEST(GsmModem, PagerPromptIsOneUnitAtTheStart)
{
  const std::string prompt = VZelModem::kPagerPrompt;
  bool strong = false;
  EXPECT_EQ(PagerPromptUnit(prompt + "more", strong), prompt.size());
  EXPECT_TRUE(strong);
  EXPECT_EQ(PagerPromptUnit("E1 Q0 " + prompt, strong), 6u);
  EXPECT_FALSE(strong);
  EXPECT_EQ(PagerPromptUnit("E1\r\n" + prompt, strong), 0u); // left to the line splitter
  EXPECT_EQ(PagerPromptUnit("Press any key", strong), 0u);
}

TEST(GsmModem, CutParametersKeepsQuotesAndBrackets)
{
  std::string text = "1,\"abc\",(0-2) rest";
  std::string list;
  VZelModemPerif::CutParameters(text, list);
  EXPECT_EQ(list, "1,\"abc\",(0-2)");
  EXPECT_EQ(text, " rest");
  text = "0;+CLIP=1";
  VZelModemPerif::CutParameters(text, list);
  EXPECT_EQ(list, "0");
  EXPECT_EQ(text, ";+CLIP=1");
}

TEST(GsmModem, HasTenSlotsAfterTheEngineAndTheWatcher)
{
  VZelModem modem;
  EXPECT_EQ(modem.PerifCount(), 12);
  EXPECT_EQ(modem.LanguageSection, "ZelDECTModem.Modem");
  EXPECT_EQ(static_cast<VZelDECTModemPerif*>(&modem.CallsPerif()), modem.Perif(VZelModem::SlotCalls));
  EXPECT_NE(dynamic_cast<VZelModemModeSwitcher_ATXCONNECT*>(modem.Switcher(2)), nullptr);
  EXPECT_EQ(modem.ChildNodeCount(), 4);
  EXPECT_EQ(modem.ChildNode(2)->objectName(), "DistrPDU");
  EXPECT_EQ(modem.ChildNode(3)->objectName(), "DistrOBEX");
  EXPECT_EQ(modem.ModemTimeouts().PreCall, 500u);
}

TEST(GsmModem, SlotsHoldTheirPeripheralsAndTheSmsPromptWatcher)
{
  VZelModem modem;
  EXPECT_NE(modem.SlotAs<VZelModemPerif_CPIN>(VZelModem::SlotCPIN), nullptr);
  EXPECT_NE(modem.SlotAs<VZelModemPerif_Network>(VZelModem::SlotNetwork), nullptr);
  EXPECT_NE(modem.SlotAs<VZelModemPerif_Identity>(VZelModem::SlotIdentity), nullptr);
  EXPECT_NE(modem.SlotAs<VZelModemPerif_Operation>(VZelModem::SlotOperation), nullptr);
  EXPECT_NE(modem.SlotAs<VZelModemPerif_SMSs>(VZelModem::SlotSMSs), nullptr);
  EXPECT_NE(modem.SlotAs<VZelModemPerif_OBEX>(VZelModem::SlotOBEX), nullptr);
  EXPECT_NE(modem.SlotAs<VZelModemPerif_Phonebook>(VZelModem::SlotPhonebook), nullptr);
  EXPECT_NE(modem.SlotAs<VZelModemPerif_SIM>(VZelModem::SlotSIM), nullptr);
  EXPECT_NE(modem.SlotAs<VZelModemPerif_Locks>(VZelModem::SlotLocks), nullptr);
  EXPECT_NE(dynamic_cast<VZelModemModeSwitcher_ATCMXS*>(modem.Switcher(3)), nullptr);
  EXPECT_NE(dynamic_cast<VZelModemModeSwitcher_ATEOBEX*>(modem.Switcher(4)), nullptr);
}

TEST(GsmModem, SmsListReferenceIsClearedWhenTheListGoes)
{
  VZelModem modem;
  auto list = std::make_unique<VZelSMSList>();
  modem.SetSMSList(list.get());
  EXPECT_EQ(modem.SMSList(), list.get());
  list.reset();
  EXPECT_EQ(modem.SMSList(), nullptr);
}

TEST(GsmModem, SmsListGetsTheListenerAndTheIgnoredStorages)
{
  VZelModem modem;
  std::vector<std::pair<VZelItemOperation, int>> seen;
  modem.ChangedSMS.Set(&seen, [&](VZelSMSList*, VZelItemOperation op, VZelSMSRecord* r) { seen.emplace_back(op, r->GetIndex()); });
  modem.SMSs().Storages.SetIgnored("ME");
  VZelSMSList first, second;
  bool othersHandler = false;
  second.OnStorageChange.Set(&othersHandler, [&](QObject*, const std::string&, VZelItemOperation) { othersHandler = true; });
  modem.SetSMSList(&first);
  EXPECT_EQ("ME", first.IgnoredStorages);
  EXPECT_TRUE(first.OnStorageChange.IsSetBy(&modem));
  first.AddRecord("SM", 4);
  modem.SetSMSList(&second);
  EXPECT_FALSE(first.OnStorageChange);
  first.AddRecord("SM", 5); // the old list is not heard any more
  second.AddRecord("SM", 6);
  EXPECT_EQ((std::vector<std::pair<VZelItemOperation, int>>{{vzioAdd, 4}, {vzioAdd, 6}}), seen);
  // The storages record's ignored names follow into the list in use.
  modem.SMSs().Storages.SetIgnored("SM;ME");
  EXPECT_EQ("SM;ME", second.IgnoredStorages);
  EXPECT_EQ("ME", first.IgnoredStorages);
  EXPECT_TRUE(second.IsIgnoredStorage("SM"));
  EXPECT_FALSE(othersHandler);
  modem.SetSMSList(nullptr);
  second.AddRecord("SM", 7);
  EXPECT_EQ(2u, seen.size());
}

TEST(GsmModem, AssignTakesSettingsListAndHandlersOfAnotherComponent)
{
  VZelSMSList list;
  VZelModem source, target;
  source.LanguageSection = "Elsewhere";
  source.Identity().Enabled = false;
  source.Operation().workCFUN = true;
  source.CommandCPIN().PIN = "4321";
  source.SetSMSList(&list);
  std::vector<std::string> heard;
  source.ChangedSMS.Set(&heard, [&](VZelSMSList*, VZelItemOperation, VZelSMSRecord*) { heard.push_back("sms"); });
  source.ChangedOBEX.Set(&heard, [&](void*, const std::string& name) { heard.push_back(name); });
  source.ChangedNetworkCredit.Set(&heard, [&](void*, const std::string& credit) { heard.push_back(credit); });
  target.SetActivity(VZelDECTModemActivity_Active);
  target.Assign(&source);
  EXPECT_EQ(VZelDECTModemActivity_Off, target.GetActivity());
  EXPECT_EQ("Elsewhere", target.LanguageSection);
  EXPECT_FALSE(target.Identity().Enabled);
  EXPECT_TRUE(target.Operation().workCFUN);
  EXPECT_EQ("4321", target.CommandCPIN().PIN);
  EXPECT_EQ(&list, target.SMSList());
  target.ChangedOBEX(&target, "pb.vcf");
  target.ChangedNetworkCredit(&target, "12.50");
  list.AddRecord("SM", 1); // both components listen now
  EXPECT_EQ((std::vector<std::string>{"pb.vcf", "12.50", "sms", "sms"}), heard);
}

TEST(GsmModem, AssignFromAnotherKindChangesNothing)
{
  VZelModem target;
  target.LanguageSection = "Mine";
  VZelDECTModem engine;
  engine.LanguageSection = "Engine";
  QObject other;
  for (const QObject* source : std::initializer_list<const QObject*>{&engine, &other}) {
    try {
      target.Assign(source);
      ADD_FAILURE() << "assigned";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ("Cannot assign non-VZelDECTModem to VZelDECTModem.", e.what());
    }
  }
  EXPECT_EQ("Mine", target.LanguageSection);
  EXPECT_THROW(engine.Assign(&other), std::invalid_argument);
}

TEST(GsmModem, ListOutlivesTheComponent)
{
  VZelSMSList list;
  int heard = 0;
  {
    VZelModem modem;
    modem.ChangedSMS.Set(&heard, [&](VZelSMSList*, VZelItemOperation, VZelSMSRecord*) { ++heard; });
    modem.SetSMSList(&list);
    list.AddRecord("SM", 1);
  }
  list.AddRecord("SM", 2); // no listener of a freed component is called
  EXPECT_EQ(1, heard);
  EXPECT_FALSE(list.OnStorageChange);
}

TEST(GsmModem, ChangedSmssFiresOncePerAnswer)
{
  VZelModem modem;
  std::vector<void*> senders;
  modem.ChangedSMSs.Set(&senders, [&](void* sender) { senders.push_back(sender); });
  modem.SMSs().Options = 0;
  auto* sms = modem.SlotAs<VZelModemPerif_SMSs>(VZelModem::SlotSMSs);
  std::string cmd = "+CNMI?";
  sms->TakeCommand(0, cmd);
  const std::string answer = "+CNMI: 2,1,0,0,0\r\n";
  bool final = false, handled = false;
  sms->LineReceived(0, &answer, final, handled);
  EXPECT_EQ(std::vector<void*>{&modem}, senders);
  sms->TakeCommand(0, cmd = "+CNMI?");
  sms->LineReceived(0, &answer, final, handled); // nothing changed
  EXPECT_EQ(1u, senders.size());
}

// --- call records ---

struct CallLog {
  explicit CallLog(VZelModem& modem)
  {
    modem.ChangedCall.Set(this, [this](void* sender, VZelModemPerifRecord_Call* call, const std::string& phone,
                                       VZelModem_CallType, VZelModem_CallState state, int32_t) {
      states.push_back(state);
      if (state == vzmcsFinished) reasons.push_back(call->FinishReason());
      if (onChange) onChange(call, state);
    });
    modem.OnError.Set(this, [this](VZelDECTModem*, VZelDECTModemError code, const std::string& text) {
      if (code >= VZelDECTModemError_GeneralDebugLittle) lines.push_back(text);
    });
  }
  bool HasLine(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
  bool HasLineStarting(const std::string& text) const
  {
    for (const auto& l : lines)
      if (l.rfind(text, 0) == 0) return true;
    return false;
  }
  std::vector<VZelModem_CallState> states;
  std::vector<VZelModem_CallFinishReason> reasons;
  std::vector<std::string> lines;
  std::function<void(VZelModemPerifRecord_Call*, VZelModem_CallState)> onChange;
};

TEST(CallRecords, HangupOfANeverDialledCallFinishesAndFreesIt)
{
  VZelModem modem;
  CallLog log(modem);
  VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
  ASSERT_EQ(modem.Calls().CallCount(), 1);
  call->RequestCallHangup();
  EXPECT_EQ(modem.Calls().CallCount(), 0);
  EXPECT_EQ(log.states, (std::vector<VZelModem_CallState>{vzmcsIdle, vzmcsFinished, vzmcsFreed}));
  EXPECT_EQ(log.reasons, std::vector<VZelModem_CallFinishReason>{vzmcfAbort});
  EXPECT_TRUE(log.HasLine("hangup: reason=vzmcfAbort"));
}

// A bare CR stops a dial; the hang-up that may follow waits its retry time from the pass that sent
// the CR, even when the live tick has already moved on.
TEST(CallRecords, StoppedDialCountsItsHangupFromThePassTime)
{
  kxtest::FakeClock clock;
  VZelModem modem;
  VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
  call->SetState(vzmcsDialing);
  const uint32_t pass = platform::TickCount();
  clock.Advance(5);
  modem.CallsPerif().RawLineSent(pass, "\r");
  EXPECT_EQ(call->WantedState, vzmcsIdle);
  EXPECT_EQ(call->HangupAttemptTick, pass);
}

TEST(CallRecords, FinishOfAnIdleCallWithOtherReasonsChangesNothing)
{
  VZelModem modem;
  CallLog log(modem);
  VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
  call->Finish(vzmcfLost);
  EXPECT_EQ(call->State(), vzmcsIdle);
  EXPECT_EQ(call->FinishReason(), vzmcf_None);
  EXPECT_TRUE(log.lines.empty());
}

TEST(CallRecords, FinishLineCarriesTheCauseValues)
{
  VZelModem modem;
  CallLog log(modem);
  modem.Calls().Options = 0; // keep finished records
  VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
  call->SetState(vzmcsDialing);
  call->CEER = "USER BUSY";
  call->S86 = 17;
  call->Finish(vzmcfBUSY);
  EXPECT_TRUE(log.HasLine("hangup: reason=vzmcfBUSY (CEER=USER BUSY; S86=17; I11=-1)"));
  EXPECT_EQ(call->State(), vzmcsFinished);
  EXPECT_EQ(call->S86, 17);
  call->SetState(vzmcsIdle); // a record set back forgets why it ended
  EXPECT_EQ(call->FinishReason(), vzmcf_None);
  EXPECT_EQ(call->S86, -1);
  EXPECT_TRUE(call->CEER.empty());
}

TEST(CallRecords, FreeingWaitsUntilTheAnnouncementReturns)
{
  VZelModem modem;
  CallLog log(modem);
  std::vector<VZelModem_CallState> seen;
  bool nested = false;
  log.onChange = [&](VZelModemPerifRecord_Call* call, VZelModem_CallState state) {
    if (state != vzmcsFinished || nested) return;
    nested = true;
    call->SetPhone("+420123"); // a nested announcement of the same record
    seen.push_back(call->State());
  };
  VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
  call->SetState(vzmcsActive);
  call->Finish(vzmcfHangup);
  EXPECT_EQ(seen, std::vector<VZelModem_CallState>{vzmcsFinished});
  EXPECT_EQ(modem.Calls().CallCount(), 0);
  EXPECT_EQ(log.states.back(), vzmcsFreed);
}

TEST(CallRecords, SetPhoneNormalises)
{
  VZelModem modem;
  CallLog log(modem);
  VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
  call->SetPhone("T123456");
  EXPECT_EQ(call->Phone(), "123456");
  call->SetPhone("+420777");
  EXPECT_EQ(call->Phone(), "+420777");
  const size_t before = log.states.size();
  call->SetPhone("\"+420777\",145");
  EXPECT_EQ(log.states.size(), before);
}

TEST(CallRecords, VerdictAndVotes)
{
  VZelModem modem;
  VZelModemPerifRecord_Calls& list = modem.Calls();
  VZelModemPerifRecord_Call* data = list.AddCall();
  data->WantedType = vzmctData;
  data->WantedState = vzmcsActive;
  data->SetCallType(vzmctData);
  data->SetState(vzmcsActive);
  VZelModemPerifRecord_Call* incoming = list.AddCall();
  incoming->MobileTerminated = true;
  incoming->SetState(vzmcsIncoming);
  incoming->WantedState = vzmcsIdle;
  int verdict = 0;
  data->CheckWanted(verdict);
  incoming->CheckWanted(verdict);
  EXPECT_EQ(verdict, 2);
  verdict = 0;
  incoming->CheckWanted(verdict);
  data->CheckWanted(verdict);
  EXPECT_EQ(verdict, 2);

  bool unready = false, wantData = false;
  data->CollectVote(unready, wantData);
  EXPECT_FALSE(unready);
  EXPECT_TRUE(wantData);
  unready = wantData = false;
  incoming->SetCallType(vzmctVoice);
  incoming->CollectVote(unready, wantData);
  EXPECT_TRUE(unready);
}

TEST(CallRecords, RepeatedRingKeepsTheHangupAskedFor)
{
  VZelModem modem;
  VZelModemPerif_Calls& perif = modem.CallsPerif();
  VZelModemPerifRecord_Call* call = perif.EnsureCall(0, 1, vzmcsWaiting, vzmctVoice, nullptr);
  ASSERT_NE(call, nullptr);
  call->WantedState = vzmcsWaiting;
  call->RequestCallHangup();
  EXPECT_EQ(perif.EnsureCall(0, 1, vzmcsWaiting, vzmctVoice, nullptr), call);
  EXPECT_EQ(call->WantedState, vzmcsFinished);
  int verdict = 0;
  call->CheckWanted(verdict);
  EXPECT_EQ(verdict, 1);
}

TEST(CallRecords, EndOfADialPhaseFinishesEveryDiallingCallOnce)
{
  VZelModem modem;
  CallLog log(modem);
  VZelModemPerif_Calls& perif = modem.CallsPerif();
  for (int i = 0; i < 2; ++i) {
    VZelModemPerifRecord_Call* c = modem.Calls().AddCall();
    c->SetState(vzmcsDialing);
  }
  perif.SetExpectState(VZelModemPerif_Calls::Expect::DialResult);
  perif.PendingFinishReason = vzmcfBUSY;
  perif.SetExpectState(VZelModemPerif_Calls::Expect::Nothing); // the first record is freed during the walk
  EXPECT_EQ(log.reasons, (std::vector<VZelModem_CallFinishReason>{vzmcfBUSY, vzmcfBUSY}));
  EXPECT_EQ(modem.Calls().CallCount(), 0);
}

// A check before dialling that went unused for longer than the modem keeps it counts no more: the
// next dial checks again, and until then the peripheral is not busy.
TEST(CallRecords, AnUnusedCheckBeforeDiallingLapses)
{
  VZelModem modem;
  VZelModemPerif_Calls& perif = modem.CallsPerif();
  EXPECT_FALSE(perif.IsBusy());
  perif.StepTick = 1000;
  perif.SetSweepStep(VZelModemPerif_Calls::Sweep::ReadyToDial);
  EXPECT_TRUE(perif.IsBusy());
  const uint32_t lapse = modem.ModemTimeouts().PreCall + modem.ModemTimeouts().AfterPlus3;
  uint32_t now = 1000 + lapse;
  perif.Tick(now);
  EXPECT_TRUE(perif.IsBusy());
  now = 1000 + lapse + 1;
  perif.Tick(now);
  EXPECT_FALSE(perif.IsBusy());
  EXPECT_EQ(perif.SweepStep, VZelModemPerif_Calls::Sweep::Idle);
}

struct LineCase {
  const char* name;
  const char* line;
  bool final, handled;
  int calls;
  VZelModem_CallState state; // of the call made, when one is
};

class UnsolicitedLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(UnsolicitedLine, MakesOrLeavesCalls)
{
  const LineCase& c = GetParam();
  VZelModem modem;
  bool final = false, handled = false;
  const std::string line = c.line;
  modem.CallsPerif().LineReceived(1000, &line, final, handled);
  EXPECT_EQ(final, c.final);
  EXPECT_EQ(handled, c.handled);
  ASSERT_EQ(modem.Calls().CallCount(), c.calls);
  if (c.calls) {
    EXPECT_EQ(modem.Calls().CallByIndex(0)->State(), c.state);
    EXPECT_TRUE(modem.Calls().CallByIndex(0)->MobileTerminated);
  }
}

INSTANTIATE_TEST_SUITE_P(
    GsmModem, UnsolicitedLine,
    ::testing::Values(LineCase{"ClipAnswer", "+CLIP: \"123\",129\r\n", true, false, 0, vzmcsIdle},
                      LineCase{"ClipCaller", "+CLIP: \"123\",129,,,\"\",0\r\n", false, true, 1, vzmcsIncoming},
                      LineCase{"ClccUnasked", "+CLCC: 1,0,0,1,0\r\n", true, false, 0, vzmcsIdle},
                      LineCase{"CringVoice", "+CRING: VOICE\r\n", false, false, 1, vzmcsWaiting},
                      LineCase{"CringEmpty", "+CRING: \r\n", false, false, 0, vzmcsIdle},
                      LineCase{"CeerUnasked", "+CEER: busy\r\n", false, false, 0, vzmcsIdle}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// A stranger ringing in while the program's own call waits to be dialled is a call of its own: the
// program's record stays outgoing, idle and wanted active.
TEST(CallRecords, ARingDoesNotTakeOverTheCallWaitingToBeDialled)
{
  for (const bool cring : {false, true}) {
    VZelModem modem;
    VZelModemPerifRecord_Call* own = modem.Calls().AddCall();
    own->WantedPhone = "420123456";
    own->WantedType = vzmctData;
    own->RequestCallConnect();
    const uint64_t serial = own->Serial();
    if (cring) {
      bool final = false, handled = false;
      const std::string line = "+CRING: REL ASYNC\r\n";
      modem.CallsPerif().LineReceived(1000, &line, final, handled);
    } else {
      modem.CallsPerif().EnsureCall(0, 1, vzmcsAlerting, vzmctUnknown, nullptr); // what RING makes
    }
    ASSERT_EQ(modem.Calls().CallCount(), 2) << cring;
    own = modem.Calls().CallBySerial(serial);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->MobileTerminated);
    EXPECT_EQ(own->State(), vzmcsIdle);
    EXPECT_EQ(own->WantedState, vzmcsActive);
    EXPECT_TRUE(modem.Calls().CallByIndex(1)->MobileTerminated);
  }
}

// --- connection watcher ---

struct WatchCase {
  const char* name;
  int32_t startMode;
  const char* sent;
  const char* received;
  std::vector<int32_t> modes; // changes announced
};

class Watcher : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Watcher, FollowsDialsAndTheirResults)
{
  const WatchCase& c = GetParam();
  VZelModem modem;
  modem.Timeouts(); // the component owns the data-mode record
  auto& record = modem.DataMode();
  record.SetActual(c.startMode);
  std::vector<int32_t> modes;
  modem.Changed_DataMode.Set(&modes, [&](void*, int32_t v) { modes.push_back(v); });
  VZelDECTModemModeSwitcher* w = modem.Switcher(2);
  uint32_t now = 1000;
  for (const char* p = c.sent; *p; ++p) w->SentChar(record, uint8_t(*p), now);
  for (const char* p = c.received; *p; ++p) w->ReceivedChar(record, uint8_t(*p), now);
  EXPECT_EQ(modes, c.modes);
}

INSTANTIATE_TEST_SUITE_P(
    GsmModem, Watcher,
    ::testing::Values(WatchCase{"Dial", 0, "ATD123\r", "\r\nCONNECT 9600\r\n", {1}},
                      WatchCase{"DialAfterOtherCommand", 0, "ATE0;D*99#\r", "\r\nCONNECT\r\n", {1}},
                      WatchCase{"Answer", 0, "ATA\r", "\r\nCONNECT 9600\r\n", {1}},
                      WatchCase{"InfoDoesNotArm", 0, "ATI\r", "\r\nCONNECT 9600\r\n", {}},
                      WatchCase{"DialLetterL", 0, "ATDL\r", "\r\nCONNECT 9600\r\n", {}},
                      WatchCase{"BusyAnnouncesCommandMode", 0, "ATD123\r", "\r\nBUSY\r\n", {0}},
                      WatchCase{"NoCarrierAnnouncesCommandMode", 0, "ATD123\r", "\r\nNO CARRIER\r\n", {0}},
                      WatchCase{"ErrorIsQuiet", 0, "ATD123\r", "\r\nERROR\r\n", {}},
                      WatchCase{"DataModeMidLineIgnored", 1, "", "abcNO CARRIER\r\n", {}},
                      // CR alone, LF alone and CR CR LF end the result as CR LF does, after an echo too
                      WatchCase{"DialCrAlone", 0, "ATD123\r", "\rCONNECT 9600\r", {1}},
                      WatchCase{"DialLfAlone", 0, "ATD123\r", "\nCONNECT 9600\n", {1}},
                      WatchCase{"DialCrCrLf", 0, "ATD123\r", "\r\r\nCONNECT 9600\r\r\n", {1}},
                      WatchCase{"DialEchoedCrAlone", 0, "ATD123\r", "ATD123\r\rCONNECT 9600\r", {1}},
                      WatchCase{"DialEchoedLfAlone", 0, "ATD123\r", "ATD123\n\nCONNECT 9600\n", {1}},
                      WatchCase{"BusyCrAlone", 0, "ATD123\r", "\rBUSY\r", {0}},
                      WatchCase{"NoCarrierLfAlone", 0, "ATD123\r", "\nNO CARRIER\n", {0}},
                      WatchCase{"ErrorCrAloneIsQuiet", 0, "ATD123\r", "\rERROR\r", {}}),
    [](const ::testing::TestParamInfo<WatchCase>& i) { return std::string(i.param.name); });

TEST(GsmModem, WatcherWaitsForNoLinesAfterQuiet)
{
  VZelModem modem;
  auto& record = modem.DataMode();
  record.SetActual(1);
  VZelDECTModemModeSwitcher* w = modem.Switcher(2);
  uint32_t now = 1000;
  w->SentChar(record, 'x', now);
  now += 501;
  w->Tick(record, now, modem.Timeouts());
  EXPECT_EQ(w->ExprPointer(), VZelModemModeSwitcher_ATXCONNECT::psListening);
  for (const char* p = "\r\nNO ANSWER\r\n"; *p; ++p) w->ReceivedChar(record, uint8_t(*p), now);
  EXPECT_EQ(record.GetActual(), 0);
}

// A modem that ends its lines in CR alone or LF alone ends the call's data mode the same way.
TEST(GsmModem, WatcherTakesTheEndOfACallInEveryLineEnd)
{
  for (const char* end : {"\r", "\n", "\r\r\n"}) {
    VZelModem modem;
    auto& record = modem.DataMode();
    record.SetActual(1);
    VZelDECTModemModeSwitcher* w = modem.Switcher(2);
    uint32_t now = 1000;
    w->SentChar(record, 'x', now);
    now += 501;
    w->Tick(record, now, modem.Timeouts());
    for (const char c : std::string(end) + "NO CARRIER" + end) w->ReceivedChar(record, uint8_t(c), now);
    EXPECT_EQ(record.GetActual(), 0) << ::testing::PrintToString(end);
  }
}

// NO CARRIER is the final result of a line that dials, answers, goes online or hangs up, so the
// line's watcher does not wait out its time for an OK; after any other command it ends nothing.
TEST(GsmModem, NoCarrierEndsOnlyALineThatMayEndWithIt)
{
  struct Case {
    const char* sent;
    const char* received;
    bool ends;
  };
  const Case kCases[] = {
      {"ATH\r", "\r\nNO CARRIER\r\n", true},       {"ATH +CLCC\r", "\r\nNO CARRIER\r\n", true},
      {"ATD123456\r", "\r\nNO CARRIER\r\n", true}, {"ATO\r", "\r\nNO CARRIER\r\n", true},
      {"ATE0 V1 H0\r", "\r\nNO CARRIER\r\n", true}, {"ATH\r", "3\r", true},
      {"AT+CSQ\r", "\r\nNO CARRIER\r\n", false},   {"AT+COPS=1,0,\"HOD\"\r", "\r\nNO CARRIER\r\n", false},
      {"ATS7=60;+CLCC\r", "\r\nNO CARRIER\r\n", false}, {"AT&V\r", "3\r", false},
      {"AT+CSQ\r", "\r\nNO DIALTONE\r\n", false},
  };
  for (const Case& c : kCases) {
    VZelModem modem;
    auto& record = modem.DataMode();
    record.SetActual(0);
    VZelDECTModemModeSwitcher* w = modem.Switcher(1);
    uint32_t now = 1000;
    for (const char* p = c.sent; *p; ++p) w->SentChar(record, uint8_t(*p), now);
    for (const char* p = c.received; *p; ++p) w->ReceivedChar(record, uint8_t(*p), now);
    const int at = w->ExprPointer();
    EXPECT_EQ(at == VZelDECTModemModeSwitcher_UATXrOKrn::psFinished || at == VZelDECTModemModeSwitcher_UATXrOKrn::psAnswered, c.ends)
        << c.sent << " answered " << ::testing::PrintToString(std::string(c.received)) << ": " << at;
  }
}

// --- calls against the simulated modem ---

class Calls : public ::testing::Test {
protected:
  Calls() : log(rig.modem) {}

  VZelModemPerifRecord_Call* Dial(const std::string& number)
  {
    VZelModemPerifRecord_Call* call = rig.modem.Calls().AddCall();
    call->WantedPhone = number;
    call->WantedType = vzmctData;
    call->RequestCallConnect();
    return call;
  }
  bool Sent(const std::string& line) const { return std::find(rig.sent.begin(), rig.sent.end(), line) != rig.sent.end(); }
  size_t Index(const std::string& line) const
  {
    return size_t(std::find(rig.sent.begin(), rig.sent.end(), line) - rig.sent.begin());
  }

  GsmRig rig;
  CallLog log;
};

TEST_F(Calls, DataCallConnectsAndHangsUp)
{
  ASSERT_TRUE(rig.ReachCommandMode());
  const uint64_t serial = Dial("123456")->Serial();
  VZelModemPerifRecord_Calls& list = rig.modem.Calls();
  const bool up = rig.RunUntil([&] { auto* c = list.CallBySerial(serial); return c && c->State() == vzmcsActive && rig.Mode() == 1; }, 60000);
  ASSERT_TRUE(up);
  // The check before the dial: "AT", the listing, "AT", then the dial alone.
  const size_t dial = Index("ATD123456\r");
  ASSERT_LT(dial, rig.sent.size());
  ASSERT_GE(dial, 3u);
  EXPECT_EQ(rig.sent[dial - 1], "AT\r");
  EXPECT_TRUE(Sent("AT&V\r"));
  EXPECT_EQ(rig.sim.dialled(), "123456");
  EXPECT_EQ(list.CallBySerial(serial)->CallType(), vzmctData);

  list.CallBySerial(serial)->RequestCallHangup();
  ASSERT_TRUE(rig.RunUntil([&] { return list.CallCount() == 0; }, 60000));
  EXPECT_EQ(log.reasons, std::vector<VZelModem_CallFinishReason>{vzmcfHangup});
  EXPECT_TRUE(Sent("+++"));
  // The identity peripheral told the maker, so the hangup may share its line with the list read.
  const auto hangup = std::find_if(rig.sent.begin() + long(dial), rig.sent.end(), [](const std::string& l) { return l.rfind("ATH", 0) == 0; });
  ASSERT_NE(hangup, rig.sent.end());
  EXPECT_EQ(*hangup, "ATH +CLCC\r");
  EXPECT_EQ(rig.Mode(), 0);
  EXPECT_FALSE(rig.sim.inCall());
  EXPECT_TRUE(log.HasLine("hangup: reason=vzmcfHangup"));
}

// A modem that refuses "ATH" is asked again only after a read of its call list, and no more than
// once a second; once it takes the hang-up, the call ends as hung up.
TEST_F(Calls, RefusedHangupIsAskedAgainAfterTheListAtItsPace)
{
  ASSERT_TRUE(rig.ReachCommandMode());
  const uint64_t serial = Dial("123456")->Serial();
  VZelModemPerifRecord_Calls& list = rig.modem.Calls();
  ASSERT_TRUE(rig.RunUntil([&] { auto* c = list.CallBySerial(serial); return c && c->State() == vzmcsActive && rig.Mode() == 1; }, 60000));
  rig.sim.refuseHangup = true;
  const size_t from = rig.sent.size();
  list.CallBySerial(serial)->RequestCallHangup();
  rig.Run(6000);
  std::vector<size_t> hangups;
  for (size_t i = from; i < rig.sent.size(); ++i)
    if (rig.sent[i].rfind("ATH", 0) == 0) hangups.push_back(i);
  ASSERT_GE(hangups.size(), 2u);
  EXPECT_LE(hangups.size(), 7u);
  for (size_t k = 1; k < hangups.size(); ++k) {
    bool listed = false;
    for (size_t i = hangups[k - 1] + 1; i < hangups[k]; ++i) listed |= rig.sent[i].find("+CLCC") != std::string::npos;
    EXPECT_TRUE(listed) << "between " << rig.sent[hangups[k - 1]] << " and " << rig.sent[hangups[k]];
  }
  EXPECT_EQ(list.CallCount(), 1);
  rig.sim.refuseHangup = false;
  ASSERT_TRUE(rig.RunUntil([&] { return list.CallCount() == 0; }, 10000));
  EXPECT_EQ(log.reasons, std::vector<VZelModem_CallFinishReason>{vzmcfHangup});
}

// A hang-up answered NO CARRIER is checked with the call list: a call the modem still lists is
// one whose hang-up was refused, asked again after the list at its pace; one it no longer lists was
// hung up.
TEST_F(Calls, HangupAnsweredNoCarrierIsCheckedWithTheList)
{
  ASSERT_TRUE(rig.ReachCommandMode());
  const uint64_t serial = Dial("123456")->Serial();
  VZelModemPerifRecord_Calls& list = rig.modem.Calls();
  ASSERT_TRUE(rig.RunUntil([&] { auto* c = list.CallBySerial(serial); return c && c->State() == vzmcsActive && rig.Mode() == 1; }, 60000));
  rig.sim.hangupNoCarrier = rig.sim.hangupKeepsCall = true;
  const size_t from = rig.sent.size();
  list.CallBySerial(serial)->RequestCallHangup();
  rig.Run(15000);
  std::vector<size_t> hangups;
  for (size_t i = from; i < rig.sent.size(); ++i)
    if (rig.sent[i].rfind("ATH", 0) == 0) hangups.push_back(i);
  ASSERT_GE(hangups.size(), 2u);
  EXPECT_LE(hangups.size(), 15u);
  for (size_t k = 1; k < hangups.size(); ++k) {
    bool listed = false;
    for (size_t i = hangups[k - 1] + 1; i < hangups[k]; ++i) listed |= rig.sent[i].find("+CLCC") != std::string::npos;
    EXPECT_TRUE(listed) << "between " << rig.sent[hangups[k - 1]] << " and " << rig.sent[hangups[k]];
  }
  // NO CARRIER ends the hang-up's line: the modem stays known to take commands (no escape again) and
  // the hang-up is asked again at the pace of a refused one, not after its whole time.
  EXPECT_EQ(std::count(rig.sent.begin() + long(hangups[0]), rig.sent.end(), std::string("+++")), 0);
  EXPECT_LT(rig.sentAt[hangups[1]] - rig.sentAt[hangups[0]], 3000u);
  EXPECT_EQ(list.CallCount(), 1);
  EXPECT_TRUE(log.reasons.empty());
  // The modem's next NO CARRIER comes with the call gone.
  rig.sim.hangupKeepsCall = false;
  ASSERT_TRUE(rig.RunUntil([&] { return list.CallCount() == 0; }, 10000));
  EXPECT_EQ(log.reasons, std::vector<VZelModem_CallFinishReason>{vzmcfHangup});
}

// The first hang-up shares its line with the list read, which its NO CARRIER leaves unanswered: the
// list read after it tells the call went, and it ends as hung up, not as lost.
TEST_F(Calls, HangupOnAJoinedLineAnsweredNoCarrierEndsAsHungUp)
{
  ASSERT_TRUE(rig.ReachCommandMode());
  const uint64_t serial = Dial("123456")->Serial();
  VZelModemPerifRecord_Calls& list = rig.modem.Calls();
  ASSERT_TRUE(rig.RunUntil([&] { auto* c = list.CallBySerial(serial); return c && c->State() == vzmcsActive && rig.Mode() == 1; }, 60000));
  rig.sim.hangupNoCarrier = true;
  list.CallBySerial(serial)->RequestCallHangup();
  ASSERT_TRUE(rig.RunUntil([&] { return list.CallCount() == 0; }, 30000));
  EXPECT_TRUE(Sent("ATH +CLCC\r"));
  EXPECT_EQ(log.reasons, std::vector<VZelModem_CallFinishReason>{vzmcfHangup});
}

// A modem that ends its lines in CR alone, LF alone or CR CR LF: the dial's CONNECT puts the line
// into data mode, and the call is hung up.
class CallsInLineEnds : public Calls, public ::testing::WithParamInterface<modemsim::ModemSim::LineEnd> {};

TEST_P(CallsInLineEnds, ADataCallConnectsAndHangsUp)
{
  rig.sim.lineEnd = GetParam();
  ASSERT_TRUE(rig.ReachCommandMode());
  const uint64_t serial = Dial("123456")->Serial();
  VZelModemPerifRecord_Calls& list = rig.modem.Calls();
  ASSERT_TRUE(rig.RunUntil([&] { auto* c = list.CallBySerial(serial); return c && c->State() == vzmcsActive && rig.Mode() == 1; }, 60000));
  // The data mode came with the CONNECT line: nothing was sent into the call meanwhile.
  EXPECT_EQ(rig.sent.back(), "ATD123456\r");
  list.CallBySerial(serial)->RequestCallHangup();
  ASSERT_TRUE(rig.RunUntil([&] { return list.CallCount() == 0; }, 60000));
  EXPECT_EQ(log.reasons, std::vector<VZelModem_CallFinishReason>{vzmcfHangup});
  EXPECT_FALSE(rig.sim.inCall());
}

INSTANTIATE_TEST_SUITE_P(Modems, CallsInLineEnds,
                         ::testing::Values(modemsim::ModemSim::LineEnd::Cr, modemsim::ModemSim::LineEnd::Lf,
                                           modemsim::ModemSim::LineEnd::CrCrLf),
                         [](const auto& info) {
                           switch (info.param) {
                           case modemsim::ModemSim::LineEnd::Cr: return std::string("CrAlone");
                           case modemsim::ModemSim::LineEnd::Lf: return std::string("LfAlone");
                           default: return std::string("CrCrLf");
                           }
                         });

TEST_F(Calls, BusyDialAsksForTheCauseAndFinishesWithBusy)
{
  rig.sim.dialResult = "BUSY";
  rig.sim.ceer = "+CEER: User busy";
  rig.sim.failedS86 = 17;
  rig.sim.terminationCause = 21;
  rig.modem.Calls().Options = 0; // keep the record to read it
  ASSERT_TRUE(rig.ReachCommandMode());
  VZelModemPerifRecord_Call* call = Dial("555");
  ASSERT_TRUE(rig.RunUntil([&] { return call->State() == vzmcsFinished; }, 60000));
  EXPECT_EQ(call->FinishReason(), vzmcfBUSY);
  EXPECT_EQ(call->CEER, "USER BUSY");
  EXPECT_EQ(call->S86, 17);
  EXPECT_EQ(call->I11, 21);
  for (const char* q : {"AT+CEER\r", "ATS86?\r", "ATI11\r"}) EXPECT_TRUE(Sent(q)) << q;
  EXPECT_LT(Index("AT+CEER\r"), Index("ATS86?\r"));
  EXPECT_LT(Index("ATS86?\r"), Index("ATI11\r"));
  EXPECT_TRUE(log.HasLine("hangup: reason=vzmcfBUSY (CEER=USER BUSY; S86=17; I11=21)"));
}

TEST_F(Calls, RefusedDialFinishesWithAFailure)
{
  rig.sim.rules.push_back({"D*", {}, "ERROR", {}});
  ASSERT_TRUE(rig.ReachCommandMode());
  Dial("777");
  ASSERT_TRUE(rig.RunUntil([&] { return !log.reasons.empty(); }, 60000));
  EXPECT_EQ(log.reasons, std::vector<VZelModem_CallFinishReason>{vzmcfError});
  EXPECT_TRUE(log.HasLine("call failed"));
}

TEST_F(Calls, NumberWithACommandIsNeverDialled)
{
  ASSERT_TRUE(rig.ReachCommandMode());
  Dial("123;+CFUN=0");
  ASSERT_TRUE(rig.RunUntil([&] { return !log.reasons.empty(); }, 30000));
  EXPECT_EQ(log.reasons, std::vector<VZelModem_CallFinishReason>{vzmcfError});
  for (const std::string& s : rig.sent) EXPECT_EQ(s.find("D123"), std::string::npos) << s;
  EXPECT_TRUE(log.HasLineStarting("The phone number holds characters that cannot be dialled"));
  EXPECT_TRUE(IsSafeDialString("+420 123 456"));
  // Dial modifiers are no part of a GSM call's number, a service code is no call, and "#" or "*"
  // after the digits begins an extension no device dials.
  EXPECT_FALSE(IsSafeDialString("+420 123 456#*1"));
  EXPECT_FALSE(IsSafeDialString("00*123"));
  EXPECT_FALSE(IsSafeDialString("+420 123,456#*P"));
  EXPECT_FALSE(IsSafeDialString("**21*777111222#"));
  EXPECT_FALSE(IsSafeDialString("+"));
  EXPECT_FALSE(IsSafeDialString("123\rATH"));
  // What a run names when it refuses a number: each character once, in order; the separators people
  // write are dropped, not refused.
  std::string refused;
  EXPECT_EQ(DialNumber("+420 777-123-456", refused), "+420777123456");
  EXPECT_EQ(refused, "");
  EXPECT_EQ(DialNumber("555-1234;x-;", refused), "5551234;x;");
  EXPECT_EQ(refused, ";x");
  EXPECT_EQ(DialNumber("+420 123,456#*P", refused), "+420123,456#*P");
  EXPECT_EQ(refused, ",P");
  EXPECT_FALSE(IsSafeDialString(""));
  EXPECT_FALSE(IsSafeDialString(" - "));
}

// The modem dials by the same rule as the program: the separators people write never reach "ATD".
TEST_F(Calls, ANumberWithSeparatorsIsDialledWithoutThem)
{
  ASSERT_TRUE(rig.ReachCommandMode());
  Dial("+420 777/111.222");
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.sim.dialled().empty(); }, 60000));
  EXPECT_TRUE(Sent("ATD+420777111222\r"));
  EXPECT_EQ(rig.sim.dialled(), "+420777111222");
}

TEST_F(Calls, HangupWhileDiallingStopsTheDialAndFinishesWithAbort)
{
  rig.sim.dialDelay = 60000;
  ASSERT_TRUE(rig.ReachCommandMode());
  const uint64_t serial = Dial("999")->Serial();
  VZelModemPerifRecord_Calls& list = rig.modem.Calls();
  ASSERT_TRUE(rig.RunUntil([&] { auto* c = list.CallBySerial(serial); return c && c->State() == vzmcsDialing; }, 30000));
  rig.Run(1000);
  list.CallBySerial(serial)->RequestCallHangup();
  ASSERT_TRUE(rig.RunUntil([&] { return !log.reasons.empty(); }, 30000));
  EXPECT_EQ(log.reasons, std::vector<VZelModem_CallFinishReason>{vzmcfAbort});
  EXPECT_TRUE(Sent("\r")); // any character stops a dial
  EXPECT_FALSE(rig.sim.inCall());
}

TEST_F(Calls, CallListFinishesCallsTheModemNoLongerHas)
{
  ASSERT_TRUE(rig.ReachCommandMode());
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.CallsPerif().IsReady(); }, 30000));
  VZelModemPerifRecord_Calls& list = rig.modem.Calls();
  VZelModemPerifRecord_Call* idle = list.AddCall(); // never dialled
  VZelModemPerifRecord_Call* gone = list.AddCall();
  gone->WantedState = vzmcsActive;
  gone->SetState(vzmcsActive);
  const uint64_t idleSerial = idle->Serial();
  list.ReadAgain = true;
  ASSERT_TRUE(rig.RunUntil([&] { return !log.reasons.empty(); }, 10000));
  EXPECT_EQ(log.reasons, std::vector<VZelModem_CallFinishReason>{vzmcfLost});
  ASSERT_NE(list.CallBySerial(idleSerial), nullptr);
  EXPECT_EQ(list.CallBySerial(idleSerial)->State(), vzmcsIdle);
  EXPECT_EQ(list.CallCount(), 1);
}

TEST(GsmModem, MainWindowSettings)
{
  VZelModem modem;
  modem.UseMainWindowSettings();
  EXPECT_TRUE(modem.Present().WantedValid);
  EXPECT_TRUE(modem.Present().GetWantedValue());
  EXPECT_FALSE(modem.DataMode().GetBypass());
  ASSERT_EQ(modem.DataMode().CommConfigs.size(), 1u);
  EXPECT_EQ(modem.DataMode().CommConfigs[0], R"("COM2","19200","8","1","None","1/0 1/1","10 0 0 0 0")");
  EXPECT_EQ(modem.SMSs().Options, 0u);
  EXPECT_TRUE(modem.Operation().detectFixed && modem.Operation().workCFUN);
  EXPECT_TRUE(modem.OnComDecodeRecvData);
  EXPECT_TRUE(modem.OnComDecodeSendData);
}

// Stands for the network peripheral: ready once the modem is registered.
class FakeNetwork : public VZelModemPerif {
public:
  using VZelModemPerif::VZelModemPerif;
  std::string GetHint() override { return "Network"; }
  bool IsReady() override { return ready; }
  bool IsBusy() override { return false; }
  bool ready = false;
};

TEST_F(Calls, DialWaitsForTheNetwork)
{
  auto network = std::make_unique<FakeNetwork>(&rig.modem);
  FakeNetwork* net = network.get();
  rig.modem.SetSlotPerif(VZelModem::SlotNetwork, std::move(network));
  std::string hint = "-";
  rig.modem.ChangedReadyToGoHint.Set(&hint, [&](void*, const std::string& h) { hint = h; });
  ASSERT_TRUE(rig.ReachCommandMode());
  Dial("123");
  rig.Run(10000);
  EXPECT_FALSE(rig.modem.IsReadyToGo());
  EXPECT_EQ(hint, "Network");
  for (const std::string& s : rig.sent) EXPECT_EQ(s.find("ATD"), std::string::npos) << s;
  net->ready = true;
  EXPECT_TRUE(rig.RunUntil([&] { return Sent("ATD123\r"); }, 30000));
}

// The profile listing before a dial that the modem never answers: asked once and then left, as a
// refused one is; the call is made all the same, well within the run's bound.
TEST_F(Calls, AListingNeverAnsweredIsAskedOnceAndTheCallMade)
{
  rig.sim.silentCommands = {"&V"};
  ASSERT_TRUE(rig.ReachCommandMode());
  const uint32_t start = rig.Now();
  const uint64_t serial = Dial("123456")->Serial();
  VZelModemPerifRecord_Calls& list = rig.modem.Calls();
  ASSERT_TRUE(rig.RunUntil([&] { auto* c = list.CallBySerial(serial); return c && c->State() == vzmcsActive && rig.Mode() == 1; }, 60000))
      << ::testing::PrintToString(rig.sent);
  EXPECT_LT(rig.Now() - start, 20000u);
  EXPECT_EQ(std::count(rig.sent.begin(), rig.sent.end(), std::string("AT&V\r")), 1);
  EXPECT_EQ(rig.sim.dialled(), "123456");
}

// A dial the modem never answers is given up a little after the connect wait its profile lists
// (S7), not after minutes.
TEST_F(Calls, ADialWithoutAnAnswerIsGivenUpNearTheModemsConnectWait)
{
  rig.sim.connectWait = rig.sim.sreg[7] = 20;
  rig.sim.silentCommands = {"D"};
  ASSERT_TRUE(rig.ReachCommandMode());
  Dial("123456");
  ASSERT_TRUE(rig.RunUntil([&] { return Sent("ATD123456\r"); }, 60000));
  const uint32_t dialled = rig.sentAt[Index("ATD123456\r")];
  ASSERT_TRUE(rig.RunUntil([&] { return !log.reasons.empty(); }, 120000));
  EXPECT_EQ(rig.modem.CallsPerif().ConnectWait, 20u);
  EXPECT_GE(rig.Now() - dialled, 20000u);
  EXPECT_LT(rig.Now() - dialled, 30000u);
  EXPECT_EQ(rig.modem.Calls().CallCount(), 0);
}

// S7 as profile listings give it; a value no register holds, or another register's, is none.
TEST(GsmModem, ConnectWaitIsReadFromTheProfileListing)
{
  const std::pair<const char*, uint32_t> kLines[] = {
      {"S00:000 S07:060 S10:014", 60}, {"E1 Q0 V1 S7=50", 50}, {"S07:045\r\n", 45}, {"S7=255", 255},
      {"S07:000", 0},  {"S7=256", 0},   {"S7=1234", 0},   {"S107:050", 0}, {"S17:050", 0}, {"S07:", 0},
      {"S07", 0},      {"", 0},         {"S70:050", 0},   {"AS7=50", 0}};
  for (const auto& [line, seconds] : kLines) EXPECT_EQ(VZelModemPerif_Calls::ConnectWaitIn(line), seconds) << line;
}

// --- the SIM, identity and network peripherals in the component ---

// A network that refuses the modem answers "+COPS: 0" with no operator; that answer must not turn the
// refusal the modem reported into "not searching", whichever of the two is read last.
TEST(GsmModem, AnOperatorAnswerWithoutOperatorKeepsARefusedRegistration)
{
  GsmRig rig;
  rig.net->registration = 3;
  // A joined line that hangs has its commands asked again alone, after the registration was read.
  rig.sim.silentCommands = {"+CIMI"};
  bool refused = false, lost = false;
  rig.RunUntil([&] {
    const auto v = rig.modem.Network().Value;
    if (v == vzmpNetwork_CREGValueDenied) refused = true;
    else if (refused) lost = true;
    return false;
  }, 40000);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(lost);
  EXPECT_EQ(rig.modem.Network().Value, vzmpNetwork_CREGValueDenied) << ::testing::PrintToString(rig.sent);
}


// An error a peripheral expected brings no error pause, whichever peripheral hears it after: the
// ICCID's next form follows the refused one at once.
TEST(GsmModem, AnExpectedErrorBringsNoErrorPause)
{
  GsmRig rig;
  rig.sim.silentCommands = {"+CCID"};
  const auto at = [&](const char* head) {
    for (size_t i = 0; i < rig.sent.size(); ++i)
      if (rig.sent[i].rfind(head, 0) == 0) return i;
    return rig.sent.size();
  };
  ASSERT_TRUE(rig.RunUntil([&] { return at("AT^SCID") < rig.sent.size(); }, 60000)) << ::testing::PrintToString(rig.sent);
  ASSERT_LT(at("AT+CXXCID"), at("AT^SCID"));
  EXPECT_LT(rig.sentAt[at("AT^SCID")] - rig.sentAt[at("AT+CXXCID")], 2000u);
}

// A modem silent on one command of its set-up: the command is asked alone once and then left. One a
// call does not need lets the modem get ready; one whose answer a call needs is named as the command
// not answered, never taken for a state it did not read. Either well within the run's bound.
struct SilenceCase {
  const char* command; // the one the modem never answers
  const char* needed;  // the command named, or "" when the modem gets ready without it
};

class SetUpSilence : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(SetUpSilence, EndsReadyOrNamingTheCommand)
{
  const SilenceCase& c = GetParam();
  GsmRig rig;
  rig.sim.silentCommands = {c.command};
  const uint32_t start = rig.Now();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.IsReadyToGo() || !rig.modem.NeededUnanswered().empty(); }, 60000))
      << ::testing::PrintToString(rig.sent);
  EXPECT_LT(rig.Now() - start, 30000u);
  EXPECT_EQ(rig.modem.NeededUnanswered(), c.needed);
  EXPECT_EQ(rig.modem.IsReadyToGo(), *c.needed == 0);
  EXPECT_NE(rig.modem.CommandCPIN().State(), vzmpCPINNoCard);
  EXPECT_NE(rig.modem.Network().Value, vzmpNetwork_CREGValueNotSearch);
  // Once left it is not asked again.
  const size_t settled = rig.sent.size();
  rig.Run(15000);
  for (size_t i = settled; i < rig.sent.size(); ++i) EXPECT_EQ(rig.sent[i].find(c.command), std::string::npos) << rig.sent[i];
}

INSTANTIATE_TEST_SUITE_P(Commands, SetUpSilence,
                         ::testing::Values(SilenceCase{"+CPIN?", "+CPIN?"}, SilenceCase{"+CSQ", ""},
                                           SilenceCase{"+COPS?", "+COPS?"}, SilenceCase{"+CCID", ""},
                                           SilenceCase{"+GMM", ""}, SilenceCase{"+GMI", ""},
                                           SilenceCase{"+CGREG?", ""}, SilenceCase{"+CBST=?", ""},
                                           SilenceCase{"+CBST?", ""}, SilenceCase{"+CMEE", ""},
                                           SilenceCase{"+CFUN", ""}, SilenceCase{"+COPS=3,1", ""},
                                           SilenceCase{"+COPS=3,2", ""}, SilenceCase{"+CGREG=2", ""},
                                           SilenceCase{"+CHLD=?", ""}, SilenceCase{"+CLCC=?", ""},
                                           SilenceCase{"+CRC", ""}, SilenceCase{"+CLIP", ""}),
                         [](const auto& info) {
                           std::string name;
                           // The forms of one command stay apart: "+CBST=?" is CBSTTest, "+CBST?" CBSTRead.
                           for (const char* p = info.param.command; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             else if (*p == '?') name += p[-1] == '=' ? "Test" : "Read";
                             else if (*p == '=' && p[1] != '?') name += "Set";
                           }
                           return name;
                         });

struct LockedRig : GsmRig {
  explicit LockedRig(const std::string& pin)
  {
    card->locked = true;
    modem.CommandCPIN().PIN = pin;
    modem.ChangedIdentity.Set(this, [this](void*) { ++identityChanges; });
  }
  int identityChanges = 0;
};

TEST(GsmModemSim, LockedSimWithTheStoredPinGetsReadyAndTellsTheMaker)
{
  LockedRig rig("1234");
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.IsReadyToGo(); }, 60000));
  EXPECT_EQ(rig.card->entries, std::vector<std::string>{"\"1234\""});
  EXPECT_EQ(rig.modem.Identity().Manufacturer().Text, "ZEL");
  EXPECT_EQ(rig.modem.Identity().ICCID().Text, "8942000000000000001");
  EXPECT_GT(rig.identityChanges, 0);
  EXPECT_EQ(rig.modem.Network().Signal, 20);
  EXPECT_TRUE(rig.modem.CallsPerif().HangupJoinable); // the maker reached the calls peripheral
}

TEST(GsmModemSim, RefusedPinIsSentOnceAlsoWhenTheSimNumberIsReadAfterIt)
{
  LockedRig rig("9999");
  rig.Run(60000);
  EXPECT_EQ(rig.card->entries.size(), 1u);
  EXPECT_EQ(rig.modem.Identity().ICCID().Text, "8942000000000000001");
  rig.modem.Restart();
  rig.Run(60000);
  EXPECT_EQ(rig.card->entries.size(), 1u);
  EXPECT_EQ(rig.card->pinAttempts, 2);
  EXPECT_FALSE(rig.modem.IsReadyToGo());
}

// A modem that refuses every form of the SIM number query: each form is asked inside the joined line
// at most once, then alone, where its ERROR is its own, and never again before a restart.
TEST(GsmModemSim, SimNumberFormsRefusedInAJoinedLineAreNotAskedAgain)
{
  GsmRig rig;
  for (const char* form : {"+CCID", "+CXXCID", "^SCID"}) rig.sim.rules.insert(rig.sim.rules.begin(), {form, {}, "ERROR", {}});
  using Awaited = VZelModemPerif_Identity::Awaited;
  const auto& identity = *rig.modem.SlotAs<VZelModemPerif_Identity>(VZelModem::SlotIdentity);
  const auto refused = [&] {
    return identity.Support(Awaited::CCID) == 2 && identity.Support(Awaited::CXXCID) == 2 && identity.Support(Awaited::SCID) == 2;
  };
  ASSERT_TRUE(rig.RunUntil(refused, 120000));
  const size_t settled = rig.sent.size();
  rig.Run(60000);
  for (const char* form : {"+CCID", "+CXXCID", "^SCID"}) {
    std::vector<std::string> lines;
    for (const std::string& l : rig.sent)
      if (l.find(form) != std::string::npos) lines.push_back(l);
    EXPECT_LE(lines.size(), 2u) << form;
    EXPECT_FALSE(lines.empty()) << form;
    EXPECT_EQ(lines.back(), "AT" + std::string(form) + "\r") << form;  // the last time alone
  }
  for (size_t i = settled; i < rig.sent.size(); ++i) EXPECT_EQ(rig.sent[i].find("CID"), std::string::npos) << rig.sent[i];
  EXPECT_FALSE(rig.modem.Identity().ICCID().Valid);
  EXPECT_TRUE(rig.modem.IsReadyToGo());
}

struct CrcCase {
  const char* answer;
  bool setSent;
};

class CrcSetting : public ::testing::TestWithParam<CrcCase> {};

TEST_P(CrcSetting, AutomaticValueFollowsWhatTheModemOffers)
{
  GsmRig rig;
  rig.sim.rules.push_back({"+CRC=?", {GetParam().answer}, "OK", {}});
  rig.sim.rules.push_back({"+CRC=*", {}, "OK", {}});
  ASSERT_TRUE(rig.ReachCommandMode());
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.CallsPerif().CRCSupport == 1 && rig.modem.CallsPerif().IsReady(); }, 30000));
  const size_t before = rig.sent.size();
  rig.Run(5000);
  EXPECT_EQ(rig.modem.Calls().ActualCRC, GetParam().setSent ? 1 : 0);
  int sets = 0, later = 0;
  for (size_t i = 0; i < rig.sent.size(); ++i) {
    const bool set = rig.sent[i].find("+CRC=1") != std::string::npos || rig.sent[i].find("+CRC=0") != std::string::npos;
    sets += set;
    later += set && i >= before;
  }
  EXPECT_EQ(sets > 0, GetParam().setSent);
  EXPECT_EQ(later, 0); // not again after its OK
}

INSTANTIATE_TEST_SUITE_P(GsmModem, CrcSetting, ::testing::Values(CrcCase{"+CRC: (0)", false}, CrcCase{"+CRC: (0,1)", true}));

} // namespace
