#include "protocol/EngineRig.h"
#include "protocol/Kx7v4.h"
#include "protocol/KxCheckedFrame.h"
#include "foundation/Crc8.h"
#include "tools/devsim/DeviceSim45.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kx7Rig = kxtest::EngineRig<devsim::DeviceSim45, TKX7v4>;

devsim::Device45Config Small(uint8_t protocol = 5)
{
  devsim::Device45Config c;
  c.protocol = protocol;
  c.memorySize = 600;
  c.bufferSize = 64;
  return c;
}

// The engine gets the major of the device's own configuration, so both sides agree; a test that
// needs them to differ has to build a Kx7Rig itself.
struct Rig45 : Kx7Rig {
  explicit Rig45(devsim::Device45Config c = Small(), int imageSize = 600)
      : Kx7Rig(c, imageSize, [c](VZelCommunicationComponent* ch) { return new TKX7v4(nullptr, ch, c.protocol); })
  {
    // Since 7 is odd, 256 neighbouring bytes all differ: byte 0 is 3, byte 36 is 255, byte 37
    // wraps to 6. Data stored at a wrong offset shows up unless it is off by a multiple of 256.
    for (size_t i = 0; i < device.memory.size(); ++i) device.memory[i] = uint8_t(i * 7 + 3);
    engine->WantMonitoring = false;
    // Each request is recorded before a password is taken from the front of the list, so requests
    // made after the list has run out are counted too; pw is then left as the engine passed it.
    engine->OnGetPassword.Set(this, [this](TKXUniversal*, int method, std::string& pw, Tristate& prev) {
      asked.push_back(prev);
      methods.push_back(method);
      if (!passwords.empty()) {
        pw = passwords.front();
        passwords.erase(passwords.begin());
      }
    });
  }
  bool Idle() const { return engine->GetConnState() == ConnStateIdle; }
  bool Disconnected() const { return engine->GetConnState() == ConnStateDisconnected; }
  std::vector<std::string> passwords{"1234"};
  std::vector<Tristate> asked;
  std::vector<int> methods;
};

using kxtest::Has;

TEST(Kx7Frame, CheckBytesOfBothMajors)
{
  EXPECT_EQ(kxframe::BuildFrameOf(0x07, {}, 5), std::string("\x07\xB6\r"));
  EXPECT_EQ(kxframe::BuildFrameOf(0x07, {}, 4), std::string("\x07\x08\r"));
  // A computed check of 13 goes out as 12 and is accepted as right on receipt.
  for (int major : {4, 5}) {
    bool found = false;
    // Tries single bytes, then pairs, until the raw check comes to 13. The extra 256 steps matter:
    // from 65536 on, b >> 8 is cut to 0, which covers the pairs whose second byte is 0.
    for (int b = 0; b < 65536 + 256 && !found; ++b) {
      const std::vector<uint8_t> data =
          b < 256 ? std::vector<uint8_t>{uint8_t(b)} : std::vector<uint8_t>{uint8_t(b), uint8_t(b >> 8)};
      std::string text("\x85");
      // Data travels as two hex digits a byte, low half first, and the check is taken over the
      // command and these characters, not over the raw bytes.
      for (uint8_t x : data) text += kxframe::HexDigits(unsigned(x & 15), 1) + kxframe::HexDigits(unsigned(x >> 4), 1);
      uint8_t raw = 0;
      if (major == 5) {
        raw = 0xFF;
        UpdateCRC8(raw, text.data(), text.size());
      } else {
        raw = 1;
        for (char c : text) raw = uint8_t(raw + uint8_t(c));
      }
      if (raw != 13) continue;
      found = true;
      const std::string f = kxframe::BuildFrameOf(0x85, data, major);
      // 13 is the carriage return that ends a frame, so it cannot also stand as the check. The
      // check byte sits just before that closing character, hence size() - 2.
      EXPECT_EQ(uint8_t(f[f.size() - 2]), 12);
      EXPECT_TRUE(kxframe::CheckOk(f, major));
      EXPECT_FALSE(kxframe::ClaimReceivedOf(f, major).bad);
    }
    EXPECT_TRUE(found) << major;
  }
}

TEST(Kx7Frame, LoginFramesAreMaskedForTraffic)
{
  const std::string login = kxframe::BuildFrameOf(0x12, {0x84, 1, 2, 3}, 5);
  // A carriage return ahead of the frame must not keep the login from being masked. The command
  // stays readable, and the stars run up to the closing carriage return.
  const std::string masked = Kx7MaskSecretFrame("\r" + login);
  EXPECT_EQ(masked.substr(0, 2), "\r\x12");
  EXPECT_EQ(masked.find_first_not_of('*', 2), masked.size() - 1);
  const std::string read = kxframe::BuildFrameOf(0x05, {1, 0, 0, 0, 0, 4}, 5);
  EXPECT_EQ(Kx7MaskSecretFrame(read), read);
  EXPECT_NE(Kx7MaskSecretFrame(kxframe::BuildFrameOf(0x91, {0x74, 1, 9}, 5)).find("***"), std::string::npos);
}

TEST(Kx7Login, ResponseRepeatsPasswordAndZeroOverTheChallenge)
{
  std::vector<uint8_t> challenge(22);
  for (size_t i = 0; i < challenge.size(); ++i) challenge[i] = uint8_t(i == 0 ? 1 : 0x10 + i);
  // The password and a closing zero are repeated over the challenge from byte 1 on and combined by
  // XOR; byte 0 is copied. With "ab" byte 1 is 0x11 ^ 0x61 = 0x70, byte 3 meets the zero and stays
  // 0x13, and byte 4 starts over with 0x14 ^ 0x61 = 0x75.
  const std::vector<uint8_t> r = Kx7LoginResponse(challenge, "ab");
  ASSERT_EQ(r.size(), 22u);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], challenge[1] ^ 'a');
  EXPECT_EQ(r[2], challenge[2] ^ 'b');
  EXPECT_EQ(r[3], challenge[3]);
  EXPECT_EQ(r[4], challenge[4] ^ 'a');
}

class Kx7v4Connect : public ::testing::TestWithParam<int> {};

TEST_P(Kx7v4Connect, CorrectPasswordReachesIdleAndReportsMemorySize)
{
  Rig45 rig(Small(uint8_t(GetParam())));
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Idle(); }, 10000));
  EXPECT_EQ(rig.memorySize, 600);
  EXPECT_EQ(rig.engine->BufferSize, 64);
  EXPECT_EQ(rig.deviceType, 0xA4D380u);
  EXPECT_EQ(rig.options, "OPT");
  EXPECT_EQ(rig.asked, std::vector<Tristate>{TristateUnkn});
  EXPECT_EQ(rig.methods, std::vector<int>{1});
  EXPECT_TRUE(rig.device.loggedIn());
  EXPECT_EQ(rig.device.badFramesReceived(), 0);
  EXPECT_TRUE(rig.errors.empty());
  // The request of major 5 carries the CRC-8 check byte.
  if (GetParam() == 5) {
    EXPECT_NE(std::find(rig.sentFrames.begin(), rig.sentFrames.end(), "\x07\xB6\r"), rig.sentFrames.end());
  }
  // No request left: the engine logs out.
  rig.engine->Disconnect(true);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Disconnected(); }, 5000));
  EXPECT_FALSE(rig.device.loggedIn());
  EXPECT_TRUE(rig.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Majors, Kx7v4Connect, ::testing::Values(4, 5));

TEST(Kx7v4, ReconnectLogsOutAndLogsInAgain)
{
  Rig45 rig;
  rig.passwords = {"1234", "1234"};
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Idle(); }, 10000));
  rig.engine->Reconnect();
  // Idle alone could still hold from the first login, so the wait also needs the device's second
  // one. The second password request then carries TristateTrue, because the password before it was
  // accepted.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.device.logins() == 2 && rig.Idle(); }, 10000));
  EXPECT_EQ(rig.asked, (std::vector<Tristate>{TristateUnkn, TristateTrue}));
  EXPECT_TRUE(rig.engine->ConnectRequest);
  EXPECT_TRUE(rig.errors.empty());
}

TEST(Kx7v4, VersionReplyWithoutOptionTextGivesZeroCharacter)
{
  devsim::Device45Config c = Small();
  c.options.clear();
  Rig45 rig(c);
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Idle(); }, 10000));
  // The result is one zero character, not an empty string. The count constructor is needed because
  // the literal "\0" would convert to an empty string.
  EXPECT_EQ(rig.options, std::string(1, '\0'));
}

TEST(Kx7v4, PasswordRefusedTwiceGivesBadAuthent)
{
  Rig45 rig;
  rig.passwords = {"wrong", "worse"};
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 20000));
  EXPECT_EQ(rig.errors, std::vector<std::string>{"KXuni_BadAuthent"});
  EXPECT_EQ(rig.asked, (std::vector<Tristate>{TristateUnkn, TristateFalse}));
  EXPECT_EQ(rig.device.refusedLogins(), 2);
  EXPECT_EQ(rig.device.framesReceived(0x11), 2); // a new challenge for the second password
  EXPECT_TRUE(rig.Disconnected());
}

TEST(Kx7v4, NextConnectionReportsItsOwnError)
{
  Rig45 rig;
  rig.passwords = {"wrong", "worse"};
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 20000));
  // From here the device is mute, so the second attempt fails for another reason. A reason left
  // over from the refused passwords would show at index 1.
  rig.device.faults.silent = true;
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.errors.size() == 2; }, 30000));
  EXPECT_EQ(rig.errors[1], "KXuni_NoProtocol");
}

TEST(Kx7v4, RefusedOnceThenAcceptedConnects)
{
  Rig45 rig;
  rig.passwords = {"wrong", "1234"};
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Idle(); }, 20000));
  EXPECT_TRUE(rig.errors.empty());
}

TEST(Kx7v4, BusyLoginResendsTheSameResponseAfterOneSecond)
{
  devsim::Device45Config c = Small();
  c.busyLogins = 1;
  Rig45 rig(c);
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Idle(); }, 20000));
  const std::vector<uint32_t>& logins = rig.sentTimes[0x12];
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_GE(logins[1] - logins[0], 1000u);
  EXPECT_LT(logins[1] - logins[0], 1100u);
  std::vector<std::string> frames;
  for (const std::string& f : rig.sentFrames)
    if (Kx7Rig::CommandOf(f) == 0x12) frames.push_back(f);
  // Equal frames mean that the response was kept and sent again, without a new challenge or a
  // second password request.
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_EQ(rig.asked.size(), 1u);
}

TEST(Kx7v4, ADeviceThatStaysBusyEndsTheLoginWithItsReason)
{
  devsim::Device45Config c = Small();
  c.busyLogins = 1000000;
  Rig45 rig(c);
  rig.engine->Connect();
  rig.engine->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 60000));
  EXPECT_EQ(rig.errors, std::vector<std::string>{"KXuni_LoginBusy"});
  // Both requests have to be dropped with the error; one still standing would make the engine
  // connect again, and the 20 seconds below would show further logins.
  EXPECT_FALSE(rig.engine->ConnectRequest || rig.engine->ReadRequest);
  const int logins = rig.SentCount(0x12);
  rig.Run(20000);
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateDisconnected);
  EXPECT_LE(rig.SentCount(0x12), logins + 6);  // at most the logout's own repeats
}

TEST(Kx7v4, EmptyPasswordLogsOutWithoutError)
{
  Rig45 rig;
  rig.passwords = {""};
  rig.engine->Connect();
  // The frame count is part of the condition so that the wait cannot end on a disconnected state
  // from before the logout.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.SentCount(0x12) > 0 && rig.Disconnected(); }, 10000));
  EXPECT_EQ(rig.SentCount(0x12), 1); // the logout only
  rig.Run(2000);
  EXPECT_TRUE(rig.errors.empty());
  EXPECT_FALSE(rig.device.loggedIn());
}

TEST(Kx7v4, WrongCheckByteCountsAsNoReply)
{
  Rig45 rig;
  rig.device.faults.wrongCheckReplies = {1};
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Idle(); }, 10000));
  EXPECT_EQ(rig.SentCount(0x07), 2);
  EXPECT_TRUE(rig.errors.empty());
}

// Expected frame counts when one login command is answered by errors only. Without a challenge no
// response can be formed, so the single 0x12 is the logout; with 0x12 refused, three challenges
// lead to three responses and the logout, four frames in all.
struct UnansweredLoginCase {
  uint8_t command;
  int challenges;
  int logins; // 0x12 frames, the logout included
};

class Kx7v4UnansweredLogin : public ::testing::TestWithParam<UnansweredLoginCase> {};

TEST_P(Kx7v4UnansweredLogin, EndsWithNoAuthentAndDisconnects)
{
  Rig45 rig;
  rig.passwords = {"1234", "1234", "1234", "1234"};
  rig.device.faults.errorFor[GetParam().command] = 0x02; // answered by error frames only
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 60000));
  EXPECT_EQ(rig.errors, std::vector<std::string>{"KXuni_NoAuthent"});
  EXPECT_EQ(rig.SentCount(0x11), GetParam().challenges);
  EXPECT_EQ(rig.SentCount(0x12), GetParam().logins);
  EXPECT_TRUE(rig.Disconnected());
  EXPECT_FALSE(rig.engine->ConnectRequest);
}

INSTANTIATE_TEST_SUITE_P(Requests, Kx7v4UnansweredLogin,
                         ::testing::Values(UnansweredLoginCase{0x11, 5, 1}, UnansweredLoginCase{0x12, 3, 4}));

// A device that reports a protocol major other than 4 or 5 is refused with that reason before any
// other request goes out.
class Kx7v4OtherMajor : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(Kx7v4OtherMajor, IsRefusedBeforeTheVersionIsAskedFor)
{
  const auto [engineMajor, deviceMajor] = GetParam();
  // Rig45 would give the engine the device's major, so the plain rig is built here. No password
  // callback is set, as no login may be reached.
  Kx7Rig rig(Small(uint8_t(deviceMajor)), 600,
          [m = engineMajor](VZelCommunicationComponent* ch) { return new TKX7v4(nullptr, ch, m); });
  rig.engine->WantMonitoring = false;
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 5000));
  EXPECT_EQ(rig.errors[0], "KXuni_ProtNot4_5");
  EXPECT_EQ(rig.SentCount(kxframe::CmdGetVersion), 0);
  EXPECT_EQ(rig.SentCount(0x11), 0); // no login was tried
  EXPECT_TRUE(std::find(rig.connects.begin(), rig.connects.end(), ConnStateIdle) == rig.connects.end());
  // The connection, still asked for, tries again without telling the same fault at every attempt.
  rig.RunUntil([] { return false; }, 1000);
  EXPECT_EQ(rig.errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Majors, Kx7v4OtherMajor, ::testing::Values(std::pair(4, 3), std::pair(5, 6)),
                         [](const auto& info) { return "Device" + std::to_string(info.param.second); });

TEST(Kx7v4, SilentDeviceGivesNoProtocol)
{
  Rig45 rig;
  rig.device.faults.silent = true;
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 30000));
  EXPECT_EQ(rig.errors, std::vector<std::string>{"KXuni_NoProtocol"});
  EXPECT_EQ(rig.SentCount(0x07), 5);
}

class Kx7v4Read : public ::testing::TestWithParam<TKxUniversalActivity> {};

TEST_P(Kx7v4Read, FullReadEqualsDeviceAndStoresEveryByteTwice)
{
  Rig45 rig;
  rig.engine->Activity = GetParam();
  rig.engine->SetTransferLength(600);
  rig.engine->Connect();
  rig.engine->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
  EXPECT_EQ(rig.image.mirror, rig.device.memory);
  for (int s : rig.image.stores) ASSERT_EQ(s, 2);
}

INSTANTIATE_TEST_SUITE_P(Lines, Kx7v4Read, ::testing::Values(kxuniActive, kxuniOverModem));

// Each write test starts from an image that matches the device and counts as read. Only what a
// test changes in showing then differs from mirror, and it must do so before StartWrite().
struct Kx7v4Write : ::testing::Test {
  Rig45 rig;
  void SetUp() override
  {
    rig.image.mirror = rig.device.memory;
    rig.image.showing = rig.image.mirror;
    rig.MarkImageRead();
  }
  void StartWrite(int length)
  {
    rig.engine->lengthWriting = length;
    rig.engine->Connect();
    rig.engine->Write();
  }
};

TEST_F(Kx7v4Write, ChangedBytesAreWrittenAndCommitted)
{
  rig.image.showing[5] ^= 0xFF;
  // These 90 bytes do not fit into one 64-byte buffer. Each of them really changes: a * 7 + 3
  // could equal a only if 6 * a + 3 were a multiple of 256, and it is odd.
  for (int a = 100; a < 190; ++a) rig.image.showing[size_t(a)] = uint8_t(a);
  rig.image.showing[599] = 0x42;
  StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateOk);
  EXPECT_EQ(rig.device.memory, rig.image.showing);
  EXPECT_TRUE(rig.image.confirmed[5] && rig.image.confirmed[150] && rig.image.confirmed[599]);
  EXPECT_FALSE(rig.image.confirmed[50]);
}

TEST_F(Kx7v4Write, BufferSumMismatchRestartsTheWriteAtMostThreeTimes)
{
  rig.device.faults.wrongSums = -1;
  rig.image.showing[10] ^= 0xFF;
  StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  // One changed byte keeps each attempt to a single buffer, so three of each command mean three
  // attempts in all, the first included. No commit may follow a sum that does not match.
  EXPECT_EQ(rig.SentCount(0x08), 3);
  EXPECT_EQ(rig.SentCount(0x0E), 3);
  EXPECT_EQ(rig.device.commits(), 0);
}

TEST_F(Kx7v4Write, CommitRefusedGivesCannotWriteAddrWithItsAddress)
{
  rig.device.memory.resize(512); // the image is longer than the device's memory
  rig.image.showing[550] ^= 0xFF;
  StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  ASSERT_EQ(rig.errors.size(), 1u);
  // 550 is 0x0226 and lies past the 512 bytes left in the device, so the text must name that
  // address along with the error code.
  EXPECT_NE(rig.errors[0].find("0226"), std::string::npos) << rig.errors[0];
  EXPECT_NE(rig.errors[0].find("090500"), std::string::npos) << rig.errors[0];
}

TEST(Kx7v4WriteHigh, WindowPastTheCommitsAddressRangeFailsInsteadOfWritingLow)
{
  // The commit carries the window's address in two bytes: a window above 64 KiB cannot be committed
  // where it belongs, and must not land 64 KiB lower.
  devsim::Device45Config c = Small();
  c.memorySize = 70000;
  Rig45 rig(c, 70000);
  rig.image.mirror = rig.device.memory;
  rig.image.showing = rig.image.mirror;
  rig.MarkImageRead();
  // 66000 is 0x101D0; cut to two bytes it becomes 0x01D0, which is 464 and a valid address. A
  // write there would succeed unnoticed, so the whole memory is compared with a copy taken
  // beforehand.
  rig.image.showing[66000] ^= 0xFF;
  const std::vector<uint8_t> before = rig.device.memory;
  rig.engine->lengthWriting = 70000;
  rig.engine->Connect();
  rig.engine->Write();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  EXPECT_EQ(rig.device.commits(), 0);
  EXPECT_TRUE(rig.device.memory == before);
  EXPECT_FALSE(rig.image.confirmed[66000]);
}

TEST(Kx7v4WriteHigh, DeviceWithoutWriteBufferFailsTheWriteInsteadOfCommittingEmptyWindows)
{
  devsim::Device45Config c = Small();
  // A window of size 0 would carry no data, so the write has to fail with its own error before any
  // commit.
  c.bufferSize = 0;
  Rig45 rig(c);
  rig.image.mirror = rig.device.memory;
  rig.image.showing = rig.image.mirror;
  rig.MarkImageRead();
  rig.image.showing[10] ^= 0xFF;
  rig.engine->lengthWriting = 600;
  rig.engine->Connect();
  rig.engine->Write();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  EXPECT_EQ(rig.device.commits(), 0);
  EXPECT_TRUE(Has(rig.errors, "KX7v4_NoWriteBuffer"));
}

TEST_F(Kx7v4Write, WriteCancelledAsItStartsEndsEvenWithTheDeviceGone)
{
  rig.image.showing[5] ^= 0xFF;
  // This replaces the callback set before, so it has to record the state itself for
  // WriteFinished() and Outcome(). Cancelling and then silencing the device within one
  // notification leaves the engine to end the write without a further reply.
  rig.engine->OnScriptNotifyWrite.Set(&rig, [this](TKXUniversal*, TScriptState s) {
    rig.writes.push_back(s);
    if (s == ScriptStateWorking) {
      rig.engine->CancelTransfer();
      rig.device.faults.silent = true;
    }
  });
  StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 30000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  EXPECT_EQ(rig.device.commits(), 0);
}

TEST(Kx7v4Errors, DecodeErrorTexts)
{
  Rig45 rig;
  struct Case {
    std::vector<uint8_t> data;
    std::string text;
  };
  // Known codes are printed in normal digit order, as 0A01. Unknown ones show the digits as they
  // travel, low half first: 0x09, 0x07, 0x00 become 907000. In the case with an address, 0xF5
  // prints as 05, and 0x34, 0x12 give 1234, low byte first.
  const Case cases[] = {
      {{0x05}, "Neznama chyba 50"},
      {{0x05, 0x00}, "(chyba 0500)"},
      {{0x0A, 0x01}, "autentizace (chyba 0A01)"},
      {{0x0A, 0x01, 0x00}, "autentizace"},
      {{0x09, 0xF5, 0x00, 0x34, 0x12}, "adresu 1234 v pam"}, {{0x09, 0xF5, 0x00, 0x34, 0x12}, "EEPROM (chyba 090500)"},
      {{0x09, 0x07, 0x00}, "Neznama chyba 907000"},
  };
  TKX7v4Internal m(*rig.engine, 5);
  for (const Case& c : cases) {
    const std::string text = m.DecodeError(kxframe::BuildFrameOf(0x90, c.data, 5));
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

} // namespace
