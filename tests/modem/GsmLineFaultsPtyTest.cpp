// The GSM modem component against kx-modemsim on a pseudo-terminal, with the simulator's faults:
// a long escape guard time, messages that arrive while the driver runs, and PDUs listed without
// their service-centre field.
#include "ModemPtyRig.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModem.h"
#include "modem/VZelSMSList.h"
#include "modem/VZelSMSRecord.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kxtest::WaitFor;

// The component with its default timeouts on the simulator's pseudo-terminal, the SIM unlocked.
class UnlockedModemOnPty : public kxtest::ModemOnPty<> {
public:
  explicit UnlockedModemOnPty(const QStringList& options, const std::function<void(VZelModem&)>& setUp = {})
      : kxtest::ModemOnPty<>(QStringList{"--unlocked"} + options, setUp)
  {
  }
};

TEST(GsmLineFaultsOverPty, HangUpEndsTheCallAlthoughTheGuardTimeIsLongerThanTheEscapeWait)
{
  UnlockedModemOnPty rig({"--guard", "1600", "--dial-delay", "300", "--device", "3"});
  ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
  ASSERT_TRUE(WaitFor([&] { return rig.modem.IsReadyToGo(); }, 30000));
  const uint64_t serial = rig.DialData("420123456");
  ASSERT_TRUE(WaitFor([&] { return rig.InDataCall(serial); }, 30000));
  std::vector<VZelModem_CallFinishReason> reasons;
  rig.modem.ChangedCall.Set(&reasons, [&](void*, VZelModemPerifRecord_Call* c, const std::string&, VZelModem_CallType,
                                          VZelModem_CallState s, int32_t) {
    if (s == vzmcsFinished) reasons.push_back(c->FinishReason());
  });
  rig.modem.Calls().CallBySerial(serial)->RequestCallHangup();
  EXPECT_TRUE(WaitFor([&] { return rig.modem.Calls().CallCount() == 0 && rig.modem.DataMode().GetActual() == 0; }, 15000));
  EXPECT_EQ(reasons, std::vector<VZelModem_CallFinishReason>{vzmcfHangup});
}

// Four messages arrive while the driver runs; with the SMS settings left at their defaults, and with
// indications wanted but no mode asked for, every one is read into the list within 5 s.
struct ArrivalCase {
  const char* name;
  bool wantIndications;
};

class MessagesArriving : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(MessagesArriving, AreAllReadWithinFiveSeconds)
{
  const char* kPdus[] = {"0791246030250000040C9124701300001000006221416100000009CDF27C1E3E974131",
                         "0791246030250000040C9124701300001000006221416100000009CDF27C1E3E974132",
                         "0791246030250000040C9124701300001000006221416100000009CDF27C1E3E974133",
                         "0791246030250000040C9124701300001000006221416100000009CDF27C1E3E974134"};
  // The modem's escape waits follow its short guard time, as the setting makes them, so that it is
  // ready within seconds; the messages' times count from the driver's first listing of the stores.
  constexpr int kFirst = 1500, kStep = 700;
  QStringList options{"--guard", "200", "--schedule-after", "+CMGL"};
  for (int i = 0; i < 4; ++i) options << "--incoming" << QString("%1:%2").arg(kFirst + i * kStep).arg(kPdus[i]);
  UnlockedModemOnPty rig(options, [&](VZelModem& m) {
    m.Timeouts().AfterBoot = 400;
    m.Timeouts().AfterPlus3 = 700;
    if (GetParam().wantIndications) m.SMSs().SetWantedCNMImt(vzmpSMSs_CNMImt_Auto);
  });
  ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
  ASSERT_TRUE(WaitFor([&] { return rig.modem.IsReadyToGo() && rig.modem.SMSList(); }, 20000));
  const int ready = int(rig.since.elapsed());
  auto texts = [&] {
    std::vector<std::string> t;
    VZelSMSList* list = rig.modem.SMSList();
    for (int i = 0; i < list->Count(); ++i)
      if (list->GetRecord(i)->GetState() == VZelSMSState_Received || list->GetRecord(i)->GetState() == VZelSMSState_Read)
        t.push_back(list->GetRecord(i)->GetText());
    std::sort(t.begin(), t.end());
    return t;
  };
  ASSERT_TRUE(texts().empty()) << "the driver was not running before the messages came";
  const int last = kFirst + 3 * kStep;
  WaitFor([&] { return texts().size() == 4; }, ready + last + 5000 - int(rig.since.elapsed()));
  EXPECT_EQ(texts(), (std::vector<std::string>{"Message 1", "Message 2", "Message 3", "Message 4"}));
}

INSTANTIATE_TEST_SUITE_P(Settings, MessagesArriving,
                         ::testing::Values(ArrivalCase{"Defaults", false}, ArrivalCase{"IndicationsWanted", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GsmLineFaultsOverPty, PdusListedWithoutTheCentreFieldDecode)
{
  UnlockedModemOnPty rig({"--list-without-centre", "--sms",
                  "0791246030250000040C9124701300002000006221416100000014C8329BFD0699E5EF36888E2E83CCE9329B0C"});
  ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
  auto first = [&]() -> VZelSMSRecord* {
    VZelSMSList* list = rig.modem.SMSList();
    return list && list->Count() > 0 && list->GetRecord(0)->GetState() != VZelSMSState_Unknown ? list->GetRecord(0)
                                                                                                 : nullptr;
  };
  ASSERT_TRUE(WaitFor([&] { return first() != nullptr; }, 30000));
  VZelSMSRecord* r = first();
  EXPECT_EQ(r->GetState(), VZelSMSState_Received);
  EXPECT_EQ(r->GetKind(), VZelSMSKind_Deliver);
  EXPECT_EQ(r->GetAddress(), "+420731000002");
  EXPECT_EQ(r->GetText(), "Hello from the field");
}

} // namespace
