// Sending and writing messages through the whole GSM component against the simulated modem: the
// "> " prompt, the PDU typed at it, and what the modem stores or sends.
#include "ModemRig.h"
#include "modem/VZelModem.h"
#include "modem/VZelSMSList.h"
#include "tools/modemsim/GsmNetwork.h"
#include "tools/modemsim/GsmSimCard.h"
#include "tools/modemsim/SmsStore.h"

#include <gtest/gtest.h>

namespace {

struct SmsRig : kxtest::GsmNetworkRig<VZelModem> {
  SmsRig()
  {
    // Installed while the rig is built, so the simulator has its message store before SetUp starts
    // driving the modem.
    store.install(sim);
  }
  modemsim::SmsStore store;
};

// Each test starts from a quiet modem: ready, with a message list, and with no message command
// still waiting for its answer. A new operation then can't mix with start-up traffic. List() is
// tested before Sms() is asked, as the list may still be null early on.
class SmsSend : public ::testing::Test {
protected:
  void SetUp() override
  {
    rig = std::make_unique<SmsRig>();
    ASSERT_TRUE(rig->ReachCommandMode());
    ASSERT_TRUE(rig->RunUntil([&] { return rig->modem.IsReadyToGo() && List() && Sms()->WaitState() == VZelModemPerif_SMSs::Awaited::Nothing; }, 60000));
  }
  VZelSMSList* List() const { return rig->modem.SMSList(); }
  VZelModemPerif_SMSs* Sms() const { return rig->modem.SlotAs<VZelModemPerif_SMSs>(VZelModem::SlotSMSs); }
  // Makes an outgoing record kept under "PC", outside the modem's own storage. The PDU is prepared
  // only after kind, address and text are set, and its text is kept in pdu to compare with what
  // the modem gets. A failed preparation is only an EXPECT, since ASSERT can't be used in a
  // function that returns a value.
  VZelSMSRecord* NewMessage(const std::string& to, const std::string& text)
  {
    VZelSMSRecord* r = List()->AddRecord("PC", 0);
    r->SetState(VZelSMSState_Unsent);
    r->SetKind(VZelSMSKind_Submit);
    r->SetAddress(to);
    r->SetText(text);
    EXPECT_TRUE(r->preparePDUpart());
    pdu = r->GetPDUText();
    return r;
  }
  // rfind with position 0 matches only at the start of a line: "AT+CMGS=" counts "AT+CMGS=25" but
  // not "AT+CMGF=0".
  int Sent(const std::string& prefix) const
  {
    int n = 0;
    for (const std::string& l : rig->sent) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  void TearDown() override
  {
    if (!HasFailure()) return;
    for (size_t i = 0; i < rig->sent.size(); ++i) std::printf("> %u %s\n", rig->sentAt[i], rig->sent[i].c_str());
    for (auto& d : rig->debug) std::printf("# %s\n", d.c_str());
  }
  std::unique_ptr<SmsRig> rig;
  std::string pdu; // as the coder made it
};

TEST_F(SmsSend, MessageSentArrivesAsTheCoderMadeIt)
{
  VZelSMSRecord* r = NewMessage("+420603123456", "Hello from KX");
  r->AddWantedOperation(VZelSMSOperation_Send, "");
  // The store can hold the message before the component has handled the modem's answer, so the
  // wait also asks for no pending operation and no awaited reply. Only then are the state and
  // reference settled.
  ASSERT_TRUE(rig->RunUntil([&] { return rig->store.sent.size() == 1 && !List()->PendingSomeOperations() && Sms()->WaitState() == VZelModemPerif_SMSs::Awaited::Nothing; }, 60000));
  const modemsim::SubmittedSms& out = rig->store.sent[0];
  EXPECT_EQ("+420603123456", out.destination);
  EXPECT_EQ("Hello from KX", out.text);
  EXPECT_EQ(pdu, out.pdu);
  EXPECT_EQ(VZelSMSState_Sent, r->GetState());
  EXPECT_EQ(out.reference, r->GetMessageReference());
  EXPECT_EQ(0, rig->Mode());
  rig->Run(20000); // sent once only
  EXPECT_EQ(1u, rig->store.sent.size());
  EXPECT_EQ(1, Sent("AT+CMGS="));
}

TEST_F(SmsSend, MessageWrittenIsStoredUnsentInTheModem)
{
  VZelSMSRecord* r = NewMessage("+420603123456", "draft");
  r->AddWantedOperation(VZelSMSOperation_Write, "SM");
  ASSERT_TRUE(rig->RunUntil([&] { return rig->store.messages["SM"].size() == 1 && !List()->PendingSomeOperations() && Sms()->WaitState() == VZelModemPerif_SMSs::Awaited::Nothing; }, 60000));
  const auto& stored = rig->store.messages["SM"].begin()->second;
  // In PDU mode, status 2 is a stored, unsent message.
  EXPECT_EQ(2, stored.stat);
  EXPECT_EQ(pdu, stored.pdu);
  VZelSMSRecord* copy = List()->FindRecord("SM", rig->store.messages["SM"].begin()->first);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(VZelSMSState_Unsent, copy->GetState());
  EXPECT_EQ("draft", copy->GetText());
  EXPECT_TRUE(rig->store.sent.empty());
}

TEST_F(SmsSend, RefusedSendIsNeverASuccess)
{
  rig->store.sendError = "+CMS ERROR: 500";
  VZelSMSRecord* r = NewMessage("+420603123456", "no luck");
  r->AddWantedOperation(VZelSMSOperation_Send, "");
  // Waiting for the pending operations to end would time out here, since a refused send stays
  // pending.
  ASSERT_TRUE(rig->RunUntil([&] { return Sent("AT+CMGS=") == 1 && Sms()->WaitState() == VZelModemPerif_SMSs::Awaited::Nothing; }, 60000));
  rig->Run(1000);
  EXPECT_NE(VZelSMSState_Sent, r->GetState());
  EXPECT_TRUE(r->HasPendingWriteOrSend());
  EXPECT_TRUE(List()->PendingSomeOperations());
  EXPECT_EQ(0, rig->Mode());
  // Once the modem takes it, the same message goes out.
  rig->store.sendError.clear();
  // Nothing is requested again: the operation left over from the refusal does the sending.
  ASSERT_TRUE(rig->RunUntil([&] { return rig->store.sent.size() == 1 && Sms()->WaitState() == VZelModemPerif_SMSs::Awaited::Nothing; }, 60000));
  EXPECT_EQ(pdu, rig->store.sent[0].pdu);
  EXPECT_EQ(VZelSMSState_Sent, r->GetState());
}

TEST_F(SmsSend, ArrivalIsAnnouncedAndRead)
{
  rig->store.ownNumber = "+420603000111";
  rig->modem.SMSs().SetWantedCNMImt(vzmpSMSs_CNMImt_Auto);
  // The announcement setting must have reached the modem before the message is sent, or its
  // arrival could pass unannounced.
  ASSERT_TRUE(rig->RunUntil([&] { return rig->store.cnmi[1] == 1 && Sms()->WaitState() == VZelModemPerif_SMSs::Awaited::Nothing; }, 60000));
  VZelSMSRecord* r = NewMessage("+420603000111", "to myself");
  r->AddWantedOperation(VZelSMSOperation_Send, "");
  // The sent record is a Submit, so only an arrived message matches; null until there is one.
  auto received = [&]() -> VZelSMSRecord* {
    for (int i = 0; i < List()->Count(); ++i)
      if (List()->GetRecord(i)->GetKind() == VZelSMSKind_Deliver) return List()->GetRecord(i);
    return nullptr;
  };
  ASSERT_TRUE(rig->RunUntil([&] { return received() && received()->GetText() == "to myself"; }, 60000));
  EXPECT_EQ("SM", received()->GetStorage());
  EXPECT_EQ("+420603000111", received()->GetAddress());
}

TEST(SmsSimulator, PromptTakesTextUpToCtrlZAndEscCancels)
{
  modemsim::ModemSim sim;
  modemsim::SmsStore store;
  store.install(sim);
  sim.echo = false;
  EXPECT_EQ("\r\nOK\r\n", sim.feed("AT+CMGF=0\r", 0));
  EXPECT_EQ("\r\n> ", sim.feed("AT+CMGW=3\r", 0));
  EXPECT_EQ("\r\nOK\r\n", sim.feed("\x1b", 0));
  EXPECT_EQ("\r\nOK\r\n", sim.feed("AT\r", 0)); // no prompt left behind
  EXPECT_EQ("\r\n> ", sim.feed("AT+CMGS=3\r", 0));
  // "00" is an empty service centre and "11" the SUBMIT's first octet, so one octet follows where
  // AT+CMGS=3 announced three.
  EXPECT_EQ("\r\n+CMS ERROR: 304\r\n", sim.feed("0011\x1a", 0)); // not a whole SUBMIT
  EXPECT_TRUE(store.sent.empty());
}

} // namespace
