// The GSM component sends messages through kx-modemsim on a pseudo-terminal: the simulator prints
// every message it sends as it decoded it; a message to the modem's own number comes back.
#include "ModemPtyRig.h"
#include "modem/VZelSMSList.h"
#include "support/TestPaths.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kxtest::WaitFor;

class SmsOnPty : public kxtest::ModemOnPty<> {
public:
  explicit SmsOnPty(const QStringList& options)
      : kxtest::ModemOnPty<>(QStringList{"--unlocked", "--guard", "200", "--own-number", "+420603000111"} + options,
                             [](VZelModem& m) {
                               m.Timeouts().AfterBoot = 400; // above the simulator's guard time
                               m.SMSs().SetWantedCNMImt(vzmpSMSs_CNMImt_Auto);
                             })
  {
  }
  VZelSMSList* List() const { return modem.SMSList(); }
  VZelModemPerif_SMSs* Sms() const { return modem.SlotAs<VZelModemPerif_SMSs>(VZelModem::SlotSMSs); }
  bool Ready() { return modem.IsReadyToGo() && List() && Sms()->WaitState() == VZelModemPerif_SMSs::Awaited::Nothing; }
  // A message to send, with the PDU the coder makes of it.
  VZelSMSRecord* Send(const std::string& to, const std::string& text, std::string& pdu)
  {
    VZelSMSRecord* r = List()->AddRecord("PC", 0);
    r->SetState(VZelSMSState_Unsent);
    r->SetKind(VZelSMSKind_Submit);
    r->SetAddress(to);
    r->SetText(text);
    r->preparePDUpart();
    pdu = r->GetPDUText();
    r->AddWantedOperation(VZelSMSOperation_Send, "");
    return r;
  }
};

// The modem's answers as fast as the simulator gives them and as real lines hand them over.
class SmsOverPtyAtPace : public ::testing::TestWithParam<unsigned> {};

TEST_P(SmsOverPtyAtPace, MessageSentIsTakenAsTheCoderMadeItAndComesBack)
{
  SmsOnPty rig(kxtest::PaceOptions(GetParam()));
  ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
  ASSERT_TRUE(WaitFor([&] { return rig.Ready(); }, 30000));
  std::string pdu;
  VZelSMSRecord* r = rig.Send("+420603000111", "Zkouska 1 2 3", pdu);
  ASSERT_TRUE(WaitFor([&] { return !rig.printed.empty(); }, 30000));
  EXPECT_EQ("sms to=+420603000111 pdu=" + pdu + " text=Zkouska 1 2 3", rig.printed[0]);
  ASSERT_TRUE(WaitFor([&] { return r->GetState() == VZelSMSState_Sent && !rig.List()->PendingSomeOperations(); }, 30000));
  // Sent to the modem's own number, it is announced and read back.
  auto received = [&]() -> VZelSMSRecord* {
    for (int i = 0; i < rig.List()->Count(); ++i)
      if (rig.List()->GetRecord(i)->GetKind() == VZelSMSKind_Deliver) return rig.List()->GetRecord(i);
    return nullptr;
  };
  ASSERT_TRUE(WaitFor([&] { return received() != nullptr && received()->GetState() == VZelSMSState_Received; }, 30000));
  EXPECT_EQ("Zkouska 1 2 3", received()->GetText());
  EXPECT_EQ(1u, rig.printed.size());
}

INSTANTIATE_TEST_SUITE_P(Pace, SmsOverPtyAtPace, ::testing::ValuesIn(kxtest::kPaces),
                         [](const auto& info) { return kxtest::PaceName(info.param); });

TEST(SmsOverPty, RefusedSendStaysUnsent)
{
  SmsOnPty rig({"--send-error", "+CMS ERROR: 500"});
  ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
  ASSERT_TRUE(WaitFor([&] { return rig.Ready(); }, 30000));
  std::string pdu;
  VZelSMSRecord* r = rig.Send("+420603123456", "nothing", pdu);
  ASSERT_TRUE(WaitFor([&] { return rig.Sms()->IsBusy() && rig.Sms()->WaitState() == VZelModemPerif_SMSs::Awaited::Nothing; }, 30000));
  EXPECT_NE(VZelSMSState_Sent, r->GetState());
  EXPECT_TRUE(r->HasPendingWriteOrSend());
  EXPECT_TRUE(rig.printed.empty());
  EXPECT_EQ(0, rig.modem.DataMode().GetActual());
}

// A received message of 70 UCS-2 characters ("Message <n>" and dots): its listing takes about 3 s at
// 1200 Bd.
std::string LongDeliver(int n)
{
  std::string text = "Message " + std::to_string(n);
  text.resize(70, '.');
  std::string ud;
  for (char c : text) ud += QString::asprintf("00%02X", unsigned(c)).toStdString();
  return "0791246030250000" "04" "0C91247013000020" "00" "08" "62214161000000" "8C" + ud;
}

// A modem still sending its answer is alive: a list that outlasts the wait the command itself is given
// is read whole, each message once.
TEST(SmsOverPty, AListLongerThanItsWaitAt1200BaudIsReadWhole)
{
  constexpr int kCount = 5;
  QStringList options = kxtest::PaceOptions(1200);
  std::vector<std::string> wanted;
  for (int n = 1; n <= kCount; ++n) {
    options << "--sms" << QString::fromStdString(LongDeliver(n));
    wanted.push_back("Message " + std::to_string(n) + std::string(70 - 8 - std::to_string(n).size(), '.'));
  }
  SmsOnPty rig(options);
  ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
  auto texts = [&] {
    std::vector<std::string> t;
    for (int i = 0; rig.List() && i < rig.List()->Count(); ++i)
      if (rig.List()->GetRecord(i)->GetState() == VZelSMSState_Received) t.push_back(rig.List()->GetRecord(i)->GetText());
    return t;
  };
  WaitFor([&] { return texts().size() >= size_t(kCount) && rig.Ready(); }, 90000);
  EXPECT_EQ(texts(), wanted);
}

} // namespace
