// The program run unattended against the simulators: a run that fails ends with 2 and one line on
// standard error that names why, whatever the failure: a modem that is silent or unreadable or answers
// a bare "AT" only, a dial the modem answers with anything but CONNECT, a SIM that is missing or waits
// for its PIN or PUK, a call lost at once, a stored password the device refuses, a device that falls
// silent, a write cut off before or after it changed the device's memory. A call ringing in while the
// modem is set up or about to dial is refused, and the write goes on (1, nothing on standard error).
// A modem that refuses to hang up or never answers the hang-up ends the run within its bound, its DTR
// dropped at the port's close. A run whose bound ends a write over a call says, on its line, whether
// the call was hung up. A number that cannot be dialled, or
// none, is named at once; a modem without network names the network's state.
#include "controller/VUniModule.h"
#include "support/GoldenFile.h"
#include "support/SimulatorPty.h"
#include "support/TestPaths.h"
#include "support/UnattendedWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct FailureCase {
  std::string name;
  bool modem;                 // kx-modemsim, else kx-devsim
  QStringList simulator;      // its options
  QStringList program;        // the program's, besides /PORT= and /WRITE=
  bool olderUnit;             // writes the 30-D3-82 fixture, else the A4 sample
  const char* line;           // the line standard error holds (its start, where codes follow); none: the write went on
  const char* settings = "";  // more of the settings file's [Options]
  const char* tail = nullptr;  // how the line ends, where its middle names what the run met
  bool holdsFile = false;      // the device ends holding what a write of the 30-D3-82 fixture leaves
  const char* callEnd = nullptr;  // what the simulated modem printed of its call at the end ("": nothing)
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The lines of standard error: the platform's own notes stay out of it.
std::vector<std::string> NoticeLines(const QByteArray& errors)
{
  std::vector<std::string> lines;
  for (const QByteArray& line : errors.split('\n'))
    if (!line.isEmpty()) lines.push_back(line.toStdString());
  return lines;
}

class UnattendedFailure : public ::testing::TestWithParam<FailureCase> {};

QString OlderFixture() { return QString::fromStdString(kxtest::OlderFixturesDir()) + "/30D382-like.xml"; }

// The memory a write of the 30-D3-82 fixture leaves in a new 30-D3-82, as the direct write's row
// leaves it: every write through a modem is held to the same bytes without writing it again.
std::string WrittenOlderUnitGolden() { return kxtest::DevicesGoldenDir() + "/30D382-like-written.hex"; }

TEST_P(UnattendedFailure, EndsWithTwoAndOneLineNamingWhyOrWrites)
{
  const FailureCase& c = GetParam();
  QTemporaryDir home;
  // Where the simulated modem's guard time is set short (200 ms), the program's escape waits follow
  // it through the setting; elsewhere both keep their own.
  const QByteArray guard = c.simulator.contains("--guard") ? "General\\ModemGuardTime=200\n" : "";
  ASSERT_TRUE(kxtest::WriteProgramSettings(
      home, QByteArray("[Options]\nGeneral\\Language=English\n") + guard + "FirstTime=0\n" + c.settings));
  const QString memory = home.filePath("memory.bin");
  kxtest::SimulatorPty simulator(c.modem ? kxtest::ModemsimPath() : kxtest::DevsimPath(),
                                 c.holdsFile ? c.simulator + QStringList{"--save", memory} : c.simulator);
  ASSERT_FALSE(simulator.path.empty());

  const QString file = c.olderUnit ? OlderFixture() : kxtest::SampleA4D380();
  QByteArray errors;
  // Each ends within seconds: a SIM that asks for its PIN is told at once, not after the modem's wait.
  // The program is given its own run's bound to end, so that a machine loaded to three times its
  // cores, slowing a paced modem's set-up and the program alike, fails no row that ends.
  const int exitCode = kxtest::RunProgram(
      home, QStringList{"/PORT=" + QString::fromStdString(simulator.path), "/WRITE=" + file} + c.program,
      int(VUniModule::kRunBoundMs), &errors);
  simulator.Stop();
  if (c.callEnd) {
    std::vector<std::string> printed;
    for (std::string line = simulator.TakeLine(); !line.empty(); line = simulator.TakeLine()) printed.push_back(line);
    EXPECT_EQ(printed, *c.callEnd ? std::vector<std::string>{c.callEnd} : std::vector<std::string>{});
  }
  const std::vector<std::string> lines = NoticeLines(errors);
  if (c.holdsFile) {
    QFile saved(memory);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(kxtest::MatchesGolden(WrittenOlderUnitGolden(),
                                      kxtest::AddressedHexLines(std::vector<uint8_t>(bytes.begin(), bytes.end()))));
  }
  if (!c.line) {
    EXPECT_EQ(exitCode, ExitSuccess) << errors.toStdString();
    EXPECT_TRUE(lines.empty()) << errors.toStdString();
    return;
  }
  EXPECT_EQ(exitCode, ExitFailure) << errors.toStdString();
  ASSERT_EQ(lines.size(), 1u) << errors.toStdString();
  EXPECT_TRUE(lines[0].starts_with(c.line)) << lines[0];
  if (c.tail) {
    EXPECT_TRUE(lines[0].ends_with(c.tail)) << lines[0];
  }
  // What was written is said once.
  const std::string said = "Nothing was written to the device.";
  const size_t first = lines[0].find(said);
  if (first != std::string::npos) {
    EXPECT_EQ(lines[0].find(said, first + 1), std::string::npos) << lines[0];
  }
}

// kx-modemsim with a device of protocol 5 behind its calls.
QStringList CallingModem(QStringList more)
{
  return QStringList{"--guard", "200", "--dial-delay", "300", "--device", "5", "--type", "0xA4D380"} + more;
}

const QStringList kDialArgs{"/PHONE=420123456", "/PASSWORD=1234"};

// kx-modemsim with the 30-D3-82 of protocol 2 behind its calls.
QStringList CallingOlderUnit(QStringList more)
{
  return QStringList{"--guard", "200", "--dial-delay", "300", "--unlocked", "--device", "2", "--type", "30-D3-82"} + more;
}

// kx-modemsim with the 30-D3-82 of protocol 2 behind its calls, at the modem's own guard time and
// dial delay.
QStringList ModemOwnTimes(QStringList more)
{
  return QStringList{"--unlocked", "--device", "2", "--type", "30-D3-82"} + more;
}

// The readiness bound set short. It counts from the run's start, so it holds the port's search and
// the modem's set-up too, on a machine loaded to three times its cores as well.
const char kShortReadyBound[] = "General\\ModemReadyBound=15\n";

const char kNotHungUp[] = "The modem did not hang up the call; the program dropped its DTR line and closed the port: "
                          "check that the call has ended.";
const char kShortHangUp[] = "General\\ModemHangUpBound=4\n";
const char kWriteWhole[] = " The device did confirm every byte of the configuration: it holds all of it.";

// A device that falls silent mid-write behind a call that stays up: the run's bound ends the write
// while the protocol's own wait over a call (20 s) still runs.
const QStringList kStalledDevice{"--unlocked", "--stall-at", "1500"};
const char kRunBound[] = "General\\RunBound=15\n";
const char kRunBoundLine[] = "The transfer gave no result within 15 s; the connection was ended.";

const FailureCase kFailureCases[] = {
        FailureCase{"DialBusy", true, CallingModem({"--unlocked", "--dial-result", "BUSY"}), kDialArgs, false,
                    "The call to 420123456 did not connect: the modem answered BUSY. The called station is busy"},
        FailureCase{"DialNoAnswer", true, CallingModem({"--unlocked", "--dial-result", "NO ANSWER"}), kDialArgs, false,
                    "The call to 420123456 did not connect: the modem answered NO ANSWER."},
        FailureCase{"DialNoCarrier", true, CallingModem({"--unlocked", "--dial-result", "NO CARRIER"}), kDialArgs, false,
                    "The call to 420123456 did not connect: the modem answered NO CARRIER."},
        FailureCase{"DialNoDialtone", true, CallingModem({"--unlocked", "--dial-result", "NO DIALTONE"}), kDialArgs, false,
                    "The call to 420123456 did not connect: the modem answered NO DIALTONE."},
        FailureCase{"DialError", true, CallingModem({"--unlocked", "--dial-result", "ERROR"}), kDialArgs, false,
                    "The call to 420123456 did not connect: the modem answered ERROR."},
        FailureCase{"SimWantsPin", true, CallingModem({}), kDialArgs, false,
                    "The SIM card in the modem is locked (PIN); no call can be made."},
        FailureCase{"NoSimCard", true, CallingModem({"--no-sim"}), kDialArgs, false,
                    "There is no SIM card in the modem; no call can be made. Nothing was written to the device."},
        // The port's search is bounded short here: what follows it names the modem alike.
        FailureCase{"ModemSilent", true, CallingModem({"--unlocked", "--silent"}), kDialArgs, false,
                    "The modem does not respond. Nothing was written to the device.", "General\\PortSearchBound=1\n"},
        FailureCase{"ModemGarbled", true, CallingModem({"--unlocked", "--garbled"}), kDialArgs, false,
                    "The modem answers, but its answers cannot be read; check the port's speed and settings. Nothing "
                    "was written to the device.",
                    "General\\PortSearchBound=1\n"},
        FailureCase{"SimWantsPuk", true, CallingModem({"--puk"}), kDialArgs, false,
                    "The SIM card in the modem is blocked (PUK); no call can be made. Nothing was written to the "
                    "device."},
        FailureCase{"CallLostRightAfterConnect", true, CallingModem({"--unlocked", "--drop-at", "1"}), kDialArgs,
                    false, "The call was interrupted. Nothing was written to the device."},
        // A call ringing in while the modem's SIM is set up, and one while the modem checks its
        // command line before the dial.
        FailureCase{"CallRingsInDuringSetup", true, CallingModem({"--unlocked", "--ring-after", "+CPIN"}), kDialArgs,
                    false, nullptr},
        FailureCase{"CallRingsInBeforeTheDial", true, CallingModem({"--unlocked", "--ring-after", "&V"}), kDialArgs,
                    false, nullptr},
        // A modem that answers a bare "AT" and nothing more is named once the readiness bound (set
        // short here) has passed.
        FailureCase{"ModemAnswersOnlyBareAt", true, CallingModem({"--unlocked", "--bare-at"}), kDialArgs, false,
                    "The modem on the port is not a known GSM modem; no call can be made. Nothing was written to "
                    "the device.",
                    kShortReadyBound},
        // A device of protocol 3 behind a call the modem has up: it hands out no tokens, and the
        // program serves it as a call it dialled.
        FailureCase{"Protocol3BehindACallFoundUp", true,
                    {"--guard", "200", "--device", "3", "--type", "0xA4D380", "--in-call"}, {}, false, nullptr},
        FailureCase{"DefaultPasswordRefused", false, {"--protocol", "5", "--password", "1234"}, {}, false,
                    "The device refused the program's built-in default password (no password of your own has been "
                    "entered). Nothing was written to the device."},
        FailureCase{"PasswordRefused", false, {"--protocol", "5", "--password", "1234"}, {"/PASSWORD=999"}, false,
                    "A wrong connection password was entered. Nothing was written to the device."},
        FailureCase{"DeviceSilentOnProtocol2", false, {"--type", "30-D3-82", "--silent-after", "8"}, {}, true,
                    "There was an error programming the device: The device stopped responding. Please check the "
                    "cables and power supply. The device may now hold a partly written configuration; write it "
                    "again."},
        FailureCase{"CutAfterTheFirstWrite", true, CallingModem({"--unlocked", "--drop-at", "1500"}), kDialArgs, false,
                    "There was an error programming the device: The call was interrupted. The device may now hold a "
                    "partly written configuration; write it again."},
        FailureCase{"CutBeforeTheFirstWrite", true, CallingModem({"--unlocked", "--drop-at", "20"}), kDialArgs, false,
                    "There was an error programming the device: The call was interrupted. Nothing was written to "
                    "the device."},
        FailureCase{"TooLargeForTheDevice", false, {"--protocol", "3", "--memory", "256"}, {}, false,
                    "There was an error programming the device: The settings (", "",
                    " bytes) do not fit into the memory of the device (256 bytes). Nothing was written to the device."},
        FailureCase{"DeviceOfAnotherType", false, {"--type", "A8-D3-81"}, {}, false, "A device KXA8 is connected", "",
                    "(KXA7). Nothing was written to the device."},
        // The write is whole; the call stays up whatever the program asks, so the line is dropped:
        // DTR goes with the port's close, which ends the call unless the modem ignores DTR. A hang-up
        // never answered is one refused, on every protocol. The hang-up's bound is set short here; the
        // hang-ups unanswered alone below wait the built-in one.
        FailureCase{"HangUpRefusedAfterAWrite", true, CallingOlderUnit({"--refuse-hangup"}), kDialArgs, true,
                    kNotHungUp, kShortHangUp, kWriteWhole, true, "call ended by DTR"},
        FailureCase{"HangUpNeverAnsweredAfterAWrite", true, CallingOlderUnit({"--silent-hangup"}), kDialArgs, true,
                    kNotHungUp, kShortHangUp, kWriteWhole, true, "call ended by DTR"},
        FailureCase{"HangUpNeverAnsweredDtrIgnored", true, CallingOlderUnit({"--silent-hangup", "--ignore-dtr"}),
                    kDialArgs, true, kNotHungUp, kShortHangUp, kWriteWhole, true, "call kept without DTR"},
        FailureCase{"HangUpNeverAnsweredOnProtocol5", true, CallingModem({"--unlocked", "--silent-hangup"}),
                    kDialArgs, false, kNotHungUp, kShortHangUp, kWriteWhole, false, "call ended by DTR"},
        // A hang-up that hangs while the modem answers every other command: the next lines' answers
        // are their own, the call is still listed, and the run ends as for a refused hang-up.
        FailureCase{"HangUpAloneUnansweredOnProtocol2", true, CallingOlderUnit({"--silent", "H", "--silent", "+CHUP"}),
                    kDialArgs, true, kNotHungUp, "", kWriteWhole, true, "call ended by DTR"},
        FailureCase{"HangUpAloneUnansweredOnProtocol3", true,
                    {"--guard", "200", "--dial-delay", "300", "--unlocked", "--device", "3", "--type", "0xA4D380",
                     "--silent", "H", "--silent", "+CHUP"},
                    kDialArgs, false, kNotHungUp, "", kWriteWhole, false, "call ended by DTR"},
        FailureCase{"HangUpAloneUnansweredOnProtocol5", true,
                    CallingModem({"--unlocked", "--silent", "H", "--silent", "+CHUP"}), kDialArgs, false, kNotHungUp, "",
                    kWriteWhole, false, "call ended by DTR"},
        // Modems that end their lines in CR alone, in LF alone or in CR CR LF, and one that starts in
        // numeric results: each is found, read and called at its own times, and the write goes on.
        // Before the call's data comes no LF from a modem that ends its lines in CR alone.
        FailureCase{"LinesEndedByCrAlone", true, ModemOwnTimes({"--line-end", "cr"}), kDialArgs, true, nullptr},
        FailureCase{"LinesEndedByLfAlone", true, ModemOwnTimes({"--line-end", "lf"}), kDialArgs, true, nullptr},
        FailureCase{"LinesEndedByCrCrLf", true, CallingOlderUnit({"--line-end", "crcrlf"}), kDialArgs, true, nullptr},
        FailureCase{"NumericResults", true, ModemOwnTimes({"--numeric"}), kDialArgs, true, nullptr},
        // A hang-up answered NO CARRIER while the modem still lists the call is one refused.
        FailureCase{"HangUpNoCarrierCallListed", true, CallingOlderUnit({"--hangup-no-carrier"}), kDialArgs, true,
                    kNotHungUp, kShortHangUp, kWriteWhole, true, "call ended by DTR"},
        FailureCase{"HangUpNoCarrierDtrIgnored", true, CallingOlderUnit({"--hangup-no-carrier", "--ignore-dtr"}),
                    kDialArgs, true, kNotHungUp, kShortHangUp, kWriteWhole, true, "call kept without DTR"},
        // A modem silent on one command of its set-up or on the dial: one a call does not need is done
        // without and the write goes on; one whose answer it needs is named at once; a dial is given up
        // near the modem's connect wait (S7, 5 s here).
        FailureCase{"SimNumberUnanswered", true, CallingOlderUnit({"--silent", "+CCID"}), kDialArgs, true, nullptr},
        FailureCase{"IdentityUnanswered", true, CallingOlderUnit({"--silent", "I"}), kDialArgs, true, nullptr},
        FailureCase{"SimStateUnanswered", true, CallingModem({"--unlocked", "--silent", "+CPIN?"}), kDialArgs, false,
                    "The modem did not answer AT+CPIN?; no call can be made. Nothing was written to the device."},
        FailureCase{"DialUnanswered", true, CallingModem({"--unlocked", "--silent", "D", "--connect-wait", "5"}),
                    kDialArgs, false, "The call to 420123456 did not connect", "",
                    "did not connect. Nothing was written to the device."},
        // A modem that answers a command after its time, with its echo or without: the late answer is
        // its command's, and the write goes on; a set-up command never answered that a call does not
        // need is asked alone once and left, as a refused one is. Protocol 2 rows end with the fixture's
        // exact memory.
        FailureCase{"OperatorReadLateOnProtocol2", true, CallingOlderUnit({"--late", "+COPS?", "5500"}), kDialArgs, true,
                    nullptr, "", nullptr, true},
        FailureCase{"OperatorReadLateWithoutEchoOnProtocol5", true,
                    CallingModem({"--unlocked", "--no-echo", "--late", "+COPS?", "6500"}), kDialArgs, false, nullptr},
        FailureCase{"SimStateLateOnProtocol5", true, CallingModem({"--unlocked", "--late", "+CPIN?", "6500"}), kDialArgs,
                    false, nullptr},
        FailureCase{"ListingLateWithoutEchoOnProtocol2", true, CallingOlderUnit({"--no-echo", "--late", "&V", "4500"}),
                    kDialArgs, true, nullptr, "", nullptr, true},
        FailureCase{"BearerTestUnansweredOnProtocol2", true, CallingOlderUnit({"--silent", "+CBST=?"}), kDialArgs, true,
                    nullptr, "", nullptr, true},
        FailureCase{"ErrorModeUnansweredOnProtocol5", true, CallingModem({"--unlocked", "--silent", "+CMEE"}), kDialArgs,
                    false, nullptr},
        FailureCase{"ListingUnansweredOnProtocol2", true, CallingOlderUnit({"--silent", "&V"}), kDialArgs, true, nullptr,
                    "", nullptr, true},
        // A call ringing in while the modem is set up that cannot be refused is named once; the run then
        // ends within its bound, the hang-up's set short.
        FailureCase{"CallRingsInAndStays", true, CallingModem({"--unlocked", "--refuse-hangup", "--ring-after", "+CPIN"}),
                    kDialArgs, false,
                    "A call ringing in to the modem could not be refused; no call can be made. Nothing was written "
                    "to the device.",
                    "General\\ModemReadyBound=8\nGeneral\\ModemHangUpBound=4\n"},
        // The run's bound ends a write over a call: the call is hung up past the bound, and the line
        // says so once it is, or that it was not, DTR then dropped.
        FailureCase{"RunBoundEndsAWriteOverACall", true, CallingModem(kStalledDevice), kDialArgs, false, kRunBoundLine,
                    kRunBound, " The call was hung up.", false, ""},
        FailureCase{"RunBoundEndsAWriteHangUpRefused", true, CallingModem(kStalledDevice + QStringList{"--refuse-hangup"}),
                    kDialArgs, false, kRunBoundLine, kRunBound, kNotHungUp, false, "call ended by DTR"},
        FailureCase{"RunBoundEndsAWriteHangUpUnanswered", true,
                    CallingModem(kStalledDevice + QStringList{"--silent-hangup"}), kDialArgs, false, kRunBoundLine,
                    kRunBound, kNotHungUp, false, "call ended by DTR"},
        // A modem found without a number to call, also with one kept in the settings.
        FailureCase{"NoPhoneGiven", true, CallingModem({"--unlocked"}), {"/PASSWORD=1234"}, false,
                    "A modem answers on the port, but no number to call was given: give the number with /PHONE=. "
                    "Nothing was written to the device."},
        FailureCase{"NoPhoneGivenOneStored", true, CallingModem({"--unlocked"}), {"/PASSWORD=1234"}, false,
                    "A modem answers on the port, but no number to call was given: give the number with /PHONE=. "
                    "Nothing was written to the device.",
                    "General\\RemotePhoneNumber=420123456\n"},
        // The separators people write are dropped; any other character the modem cannot dial is named,
        // the number quoted, and nothing is dialled.
        FailureCase{"PhoneWithSeparators", true, CallingModem({"--unlocked"}),
                    {"/PHONE=+420 777/123.456", "/PASSWORD=1234"}, false, nullptr},
        FailureCase{"PhoneWithBrackets", true, CallingModem({"--unlocked"}), {"/PHONE=(0)777 111-222", "/PASSWORD=1234"},
                    false, nullptr},
        FailureCase{"PhoneWithSemicolon", true, CallingModem({"--unlocked"}), {"/PHONE=555-1234;"}, false,
                    "The number \"555-1234;\" given with /PHONE= holds characters the modem cannot dial: \";\". "
                    "Give it without them. Nothing was written to the device."},
        FailureCase{"PhoneWithALetter", true, CallingModem({"--unlocked"}), {"/PHONE=12a4"}, false,
                    "The number \"12a4\" given with /PHONE= holds characters the modem cannot dial: \"a\". "
                    "Give it without them. Nothing was written to the device."},
        FailureCase{"PhoneEmpty", true, CallingModem({"--unlocked"}), {"/PHONE="}, false,
                    "No number follows /PHONE=: give it as /PHONE=number. Nothing was written to the device."},
        FailureCase{"PhoneBlank", true, CallingModem({"--unlocked"}), {"/PHONE= "}, false,
                    "No number follows /PHONE=: give it as /PHONE=number. Nothing was written to the device."},
        // A modem that echoes (its default) gives back the program's wake-up bytes: the network's state
        // is named, not the port's speed.
        FailureCase{"NotRegistered", true, CallingModem({"--unlocked", "--registration", "0"}), kDialArgs, false,
                    "The modem is not registered in a GSM network; no call can be made. Nothing was written to the "
                    "device.",
                    kShortReadyBound},
        FailureCase{"NetworkSearching", true, CallingModem({"--unlocked", "--registration", "2"}), kDialArgs, false,
                    "The modem is still searching for a GSM network; no call can be made. Nothing was written to the "
                    "device.",
                    kShortReadyBound},
        FailureCase{"NetworkDenied", true, CallingModem({"--unlocked", "--registration", "3"}), kDialArgs, false,
                    "The GSM network refused to register the modem; no call can be made. Nothing was written to the "
                    "device.",
                    kShortReadyBound},
        // The carrier goes mid-write and the modem says so only after its disconnect delay, while the
        // protocol 2 engine has already given up on the device.
        FailureCase{"Protocol2CallDroppedMidWrite", true, CallingOlderUnit({"--drop-at", "1100"}), kDialArgs, true,
                    "There was an error programming the device: The call was interrupted. The device may now hold a "
                    "partly written configuration; write it again."},
        // The 30-D3-82 fixture written on a cable: the memory every write of it through a modem leaves.
        FailureCase{"OlderUnitWrittenDirectly", false, {"--type", "30-D3-82"}, {}, true, nullptr, "", nullptr, true},
        FailureCase{"PasswordFileUnreadable", false, {"--protocol", "5", "--password", "1234"},
                    {"/PASSWORD=@/nonexistent/kx-password"}, false,
                    "Cannot read the password file: /nonexistent/kx-password (", "",
                    "). Nothing was written to the device."}};

INSTANTIATE_TEST_SUITE_P(Table, UnattendedFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return info.param.name; });

// The modem's scenarios again with its answers handed over as real lines do, in pieces, at 9600 and
// 1200 Bd: each ends as unpaced, and a dial goes out as unpaced.
std::vector<FailureCase> PacedCases()
{
  const std::pair<const char*, std::vector<unsigned>> kPaced[] = {
      {"SimWantsPin", {9600, 1200}},   {"NoSimCard", {9600, 1200}},    {"SimWantsPuk", {1200}},
      {"NotRegistered", {9600, 1200}}, {"DialBusy", {9600, 1200}},     {"CallRingsInBeforeTheDial", {9600}},
  };
  std::vector<FailureCase> paced;
  for (const auto& [name, paces] : kPaced)
    for (const FailureCase& c : kFailureCases)
      if (c.name == name)
        for (unsigned pace : paces) {
          FailureCase p = c;
          p.name = c.name + "At" + std::to_string(pace);
          p.simulator << "--pace" << QString::number(pace);
          // The readiness bound counts from the run's start, the port's search within it: a modem
          // answering at a slow pace takes that much longer to be found and set up.
          if (std::string_view(c.settings) == kShortReadyBound)
            p.settings = pace == 1200 ? "General\\ModemReadyBound=45\n" : "General\\ModemReadyBound=25\n";
          paced.push_back(p);
        }
  return paced;
}

INSTANTIATE_TEST_SUITE_P(Paced, UnattendedFailure, ::testing::ValuesIn(PacedCases()),
                         [](const auto& info) { return info.param.name; });

// An A4 file whose user gives a call-pulse output (earlier imports kept the byte) is not written with
// the output dropped unseen: the A4 has none, so the run ends with 2 naming it, before it connects,
// and the device keeps what it held.
TEST(UnattendedCallPulse, AnA4FileGivingOneEndsTwoNamingIt)
{
  QFile sample(kxtest::SampleA4D380());
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  QByteArray text = sample.readAll();
  const QByteArray user = "code=\"5555\"/>";
  ASSERT_TRUE(text.contains(user));
  text.replace(user, "code=\"5555\" prozvoneni=\"$02\"/>");
  const kxtest::UnattendedWrite w =
      kxtest::WriteUnattended({"--type", "A4-D3-80", "--version", "2.00"}, text.toStdString(), "pulse.xml", "en_GB.UTF-8");
  EXPECT_EQ(w.exitCode, ExitFailure) << w.errors.toStdString();
  // Named as the user table and a conversion name it, not by the file's attribute.
  EXPECT_NE(w.errors.indexOf("User Operator: pulse on call DOut 3: not used"), -1) << w.errors.toStdString();
  EXPECT_EQ(w.errors.indexOf("prozvoneni"), -1) << w.errors.toStdString();
  EXPECT_NE(w.errors.indexOf("Nothing was written to the device."), -1) << w.errors.toStdString();
}

} // namespace
