// Serves the simulated GSM modem on a pseudo-terminal and prints the terminal's path. A data call
// (dialled, or already up with --in-call) carries its bytes to a simulated device.
#include "tools/devsim/DevsimCommandLine.h"
#include "tools/devsim/PtyServe.h"
#include "tools/modemsim/GsmNetwork.h"
#include "tools/modemsim/GsmSimCard.h"
#include "tools/modemsim/GsmSimFiles.h"
#include "tools/modemsim/ModemSim.h"
#include "tools/modemsim/ObexPhone.h"
#include "tools/modemsim/PhoneStore.h"
#include "tools/modemsim/SmsStore.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// "MS:PDU": a delay in ms and a hex PDU.
bool IncomingMessage(const char* text, unsigned long& delay)
{
  // The colon may have 7 characters before it at most, as the longest delay, 3600000 ms, has 7
  // digits. The PDU must be 4 to 400 hex digits and an even count, which makes whole octets:
  // "500:0011" passes, "500:001" does not. Only the form is checked here.
  const char* colon = std::strchr(text, ':');
  if (!colon || colon == text || colon - text > 7) return false;
  const std::string ms(text, size_t(colon - text));
  const size_t n = std::strlen(colon + 1);
  return devsim::ParseSimNumber(ms.c_str(), 3600000, delay, 10) && n >= 4 && n <= 400 && n % 2 == 0 &&
         std::strspn(colon + 1, "0123456789ABCDEFabcdef") == n;
}

// Printed by Usage() and handed to PrintSimHelp() for --help. The ranges and defaults named here
// repeat those in the option functions, so a change there needs one here too.
const char kUsage[] =
    "usage: kx-modemsim [--no-echo] [--identity TEXT] [--guard MS] [--dial-delay MS]\n"
    "                   [--connect-wait S]\n"
    "                   [--device 2|3|4|5] [--in-call | --dead-call] [--silent | --garbled]\n"
    "                   [--dial-result TEXT] [--ring MS | --ring-after CMD] [--noise TEXT]\n"
    "                   [--bare-at] [--refuse-hangup | --silent-hangup | --hangup-no-carrier]\n"
    "                   [--ignore-dtr]\n"
    "                   [--registration N] [--silent CMD]... [--late CMD MS]...\n"
    "                   [--line-end cr|crlf|crcrlf|lf]\n"
    "                   [--numeric]\n"
    "                   [--pin CODE | --unlocked | --no-sim | --puk] [--sms PDU]...\n"
    "                   [--own-number N]\n"
    "                   [--send-error TEXT] [--maker TEXT] [--obex NAME=TEXT]...\n"
    "                   [--listed-identity] [--drop-call MS] [--drop-at BYTES] [--stall-at BYTES]\n"
    "                   [--drop-line first|after] [--incoming MS:PDU]... [--schedule-after CMD]\n"
    "                   [--list-without-centre] [--pace BAUD] [--type HEX] [--version HEX]\n"
    "                   [--variant NAME] [--memory BYTES] [--image FILE] [--save FILE] [--help]\n"
    "  --pin CODE       the SIM's PIN (default 1234); the SIM asks for it until it is entered\n"
    "  --unlocked       a SIM without PIN lock\n"
    "  --no-sim         no SIM card: \"+CPIN?\" is answered \"+CME ERROR: 10\" (SIM not inserted)\n"
    "  --puk            a SIM whose PIN attempts are used up: it asks for its PUK\n"
    "  --identity TEXT  the answer to \"ATI\"; default KX GSM 1, a maker the detection does not list\n"
    "  --listed-identity  answers \"ATI\" with ZEL MODEM SIMULATOR, a listed maker\n"
    "  --guard MS       escape guard time (S12), 0 to 5100 ms; default 1000\n"
    "  --connect-wait S the seconds a dial waits for the carrier (S7), as \"AT&V\" lists it; default 60\n"
    "  --device N       a simulated device of protocol N on the far end of calls\n"
    "  --in-call        start with a call up, in data mode\n"
    "  --dead-call      start with a call up, in data mode, whose far end says nothing\n"
    "                   (a dialled call reaches the device)\n"
    "  --silent         a dead modem that answers nothing\n"
    "  --silent CMD     CMD hangs (H, +CPIN?, +CSQ, +COPS?, +CCID, I, +GCAP, D ...): a line\n"
    "                   holding it answers the commands before it and then nothing; later\n"
    "                   lines are answered (repeatable; \"H\" matches \"H0\", \"+CPIN\"\n"
    "                   matches \"+CPIN?\" and \"+CPIN=...\", \"D\" every dial)\n"
    "  --late CMD MS    CMD is answered MS ms late (0 to 600000): a line holding it answers\n"
    "                   the commands before it at once and the rest after MS; what is sent\n"
    "                   meanwhile is taken, and echoed, after that (repeatable; CMD matched as\n"
    "                   --silent matches it)\n"
    "  --line-end E     how the modem ends its lines: crlf (default), cr (CR alone),\n"
    "                   crcrlf (CR CR LF, as an output translation on the line makes it)\n"
    "                   or lf (LF alone)\n"
    "  --numeric        the stored profile gives numeric results (V0) until ATV1\n"
    "  --garbled        every byte the modem sends arrives mangled (a line at the wrong speed)\n"
    "  --dial-result T  a dial ends with T (BUSY, NO CARRIER ...) in place of CONNECT\n"
    "  --ring MS        a data call from another number rings in MS ms after the start\n"
    "                   (RING every 3 s until hung up, answered or a dial takes the line;\n"
    "                   prints: ring)\n"
    "  --ring-after CMD the same once the modem answered a command line holding CMD\n"
    "                   (&V: the check before a dial; +CPIN: the SIM's, while it is set up)\n"
    "  --noise TEXT     puts TEXT before every answer, as line noise would\n"
    "  --bare-at        answers a bare \"AT\" only; other command lines get no answer\n"
    "  --refuse-hangup  answers every hang-up (H, +CHUP) with ERROR: the call stays\n"
    "  --hangup-no-carrier  answers every hang-up (H, +CHUP) NO CARRIER and keeps the call,\n"
    "                   which +CLCC still lists\n"
    "  --silent-hangup  hangs at a command line holding a hang-up (H, +CHUP): it and every\n"
    "                   later line get no answer, the call stays\n"
    "  --ignore-dtr     a call stays up when the host drops DTR (closes the line with\n"
    "                   HUPCL set); by default that ends it (prints: call ended by DTR,\n"
    "                   or with this option: call kept without DTR)\n"
    "  --registration N the network registration once the SIM is ready (+CREG): 1 home\n"
    "                   (default), 0 not registered, 2 searching, 3 denied, 5 roaming\n"
    "  --drop-call MS   the network drops every connected call MS ms after CONNECT\n"
    "                   (prints: call dropped)\n"
    "  --drop-at BYTES  the network drops every connected call once BYTES bytes went\n"
    "                   through it to the device\n"
    "  --stall-at BYTES the device behind the call says nothing more once BYTES bytes went\n"
    "                   through the call to it; the call stays up\n"
    "  --drop-line first|after  a drop takes the serial line with it: first, in place of\n"
    "                   NO CARRIER; after, 300 ms after NO CARRIER\n"
    "  --sms PDU        a received message (hex PDU) in the SIM storage\n"
    "  --incoming MS:PDU  a message (hex PDU) arrives MS ms after start\n"
    "  --schedule-after CMD  the times of --incoming and --ring count from the answer to a\n"
    "                   command line holding CMD\n"
    "  --list-without-centre  lists PDUs without their service-centre field\n"
    "  --pace BAUD      sends the modem's bytes no faster than a serial line at BAUD\n"
    "  --type, --version, --variant, --memory, --image  the device behind calls (needs --device),\n"
    "                   as kx-devsim has them: a type, version or variant without --image holds\n"
    "                   its new configuration listed below, else it is refused; without any of\n"
    "                   them the device holds erased memory (the memory at most 65535 bytes)\n"
    "  --save FILE      writes the device's memory to FILE when the simulator ends\n"
    "  --own-number N   messages sent to N come back as received ones (\"+CMTI\")\n"
    "  --send-error T   every send is answered with T (ERROR, +CMS ERROR: 500 ...)\n"
    "  --maker TEXT     the maker the modem names (+CGMI); default ZEL\n"
    "  --obex NAME=TEXT an object the phone serves over OBEX after \"AT*EOBEX\"\n"
    "Each message sent is printed as: sms to=NUMBER pdu=HEX text=TEXT\n";

int Usage()
{
  std::fputs(kUsage, stderr);
  return 2;
}

// For options that do not fit together or an image that cannot be made: one line with the reason
// in place of the whole usage text, with the same exit code 2.
int Refused(const std::string& reason)
{
  std::fprintf(stderr, "kx-modemsim: %s\n", reason.c_str());
  return 2;
}

// Everything the options set up: the modem, its stores and SIM, the network and the far device.
struct Setup {
  // Rules and scheduled callbacks hold the addresses of the stores below, so a Setup must stay
  // where it is, neither copied nor moved, once install() or the options have run.
  modemsim::ModemSim modem;
  modemsim::SmsStore sms;
  modemsim::PhoneStore phone;
  // The protocol number, 2 to 5; 0 means that no device stands behind the calls.
  unsigned long device = 0;
  bool inCall = false, deadCall = false;
  // Shared, because main gives this one card to the SIM rules, the network and the SIM files.
  std::shared_ptr<modemsim::GsmSimCard> card = std::make_shared<modemsim::GsmSimCard>();
  std::shared_ptr<modemsim::GsmNetwork> net = std::make_shared<modemsim::GsmNetwork>();
  modemsim::ObexPhone obex;
  // Set by --obex, as main adds the "*EOBEX" rule only for a phone that was given an object.
  bool obexPhone = false;
  devsim::DevsimOptions far;
};

// What became of one option. No covers both an option the function does not know and a value it
// cannot take, so the next function is still asked.
enum class Taken { Yes, No, Help };

// True for 1 to `below` - 1 characters: with 40, a text of 39 passes and an empty one does not.
bool ShortText(const char* text, size_t below) { return std::strlen(text) > 0 && std::strlen(text) < below; }

// A command as --silent and --late name it: without "AT", at most 39 characters.
bool CommandName(const char* text, std::string& command)
{
  command = text;
  // Only a name longer than "AT" itself loses the prefix, so "AT&V" becomes "&V" while a lone "AT"
  // stays.
  if (command.size() > 2 && (command[0] == 'A' || command[0] == 'a') && (command[1] == 'T' || command[1] == 't'))
    command.erase(0, 2);
  // A separator or a line end would make it more than one command, so such a name is refused.
  return !command.empty() && command.size() < 40 && command.find_first_of("; \r\n") == std::string::npos;
}

bool TakeSilentCommand(const char* text, modemsim::ModemSim& modem)
{
  std::string command;
  if (!CommandName(text, command)) return false;
  // Appended, so the option can be repeated; a refused name adds nothing.
  modem.silentCommands.push_back(command);
  return true;
}

// "--late CMD MS": the command as --silent names it and a delay of at most ten minutes.
bool TakeLateCommand(const char* text, const char* ms, modemsim::ModemSim& modem)
{
  unsigned long delay = 0;
  // A delay of 0 is refused. The list grows only after both the number and the name were accepted,
  // so a failed call leaves the modem unchanged.
  if (!devsim::ParseSimNumber(ms, 600000, delay, 10) || delay == 0) return false;
  std::string command;
  if (!CommandName(text, command)) return false;
  modem.lateCommands.push_back({command, uint32_t(delay)});
  return true;
}

bool TakeLineEnd(const char* text, modemsim::ModemSim& modem)
{
  using End = modemsim::ModemSim::LineEnd;
  // Exact lower-case names only; with another text lineEnd keeps its value and the caller refuses
  // the option.
  if (std::strcmp(text, "crlf") == 0) modem.lineEnd = End::CrLf;
  else if (std::strcmp(text, "cr") == 0) modem.lineEnd = End::Cr;
  else if (std::strcmp(text, "crcrlf") == 0) modem.lineEnd = End::CrCrLf;
  else if (std::strcmp(text, "lf") == 0) modem.lineEnd = End::Lf;
  else return false;
  return true;
}

// The options of the modem itself and its line.
Taken TakeModemOption(Setup& s, const std::string& arg, const char* value, const char* value2, int& i)
{
  // `i` stands on the option itself. A branch that uses a value moves it one on, --late two, and
  // the loop in TakeOptions() then steps to the next option. A value that fails its check makes
  // the branch's condition false, so the chain ends in Taken::No with `i` unmoved.
  modemsim::ModemSim& modem = s.modem;
  unsigned long number = 0;
  if (arg == "--no-echo") {
    modem.echo = false;
  } else if (arg == "--numeric") {
    modem.profileVerbose = modem.verbose = false;
  } else if (arg == "--silent" && value && value[0] != '-') {
    if (!TakeSilentCommand(value, modem)) return Taken::No;
    ++i;
  } else if (arg == "--silent") {
    modem.silent = true;
  } else if (arg == "--late" && value && value2 && TakeLateCommand(value, value2, modem)) {
    i += 2;
  } else if (arg == "--line-end" && value && TakeLineEnd(value, modem)) {
    ++i;
  } else if (arg == "--garbled") {
    modem.garbled = true;
  } else if (arg == "--noise" && value && ShortText(value, 40)) {
    modem.noise = value;
    ++i;
  } else if (arg == "--bare-at") {
    modem.bareAtOnly = true;
  } else if (arg == "--refuse-hangup") {
    modem.refuseHangup = true;
  } else if (arg == "--hangup-no-carrier") {
    modem.hangupNoCarrier = modem.hangupKeepsCall = true;
  } else if (arg == "--silent-hangup") {
    modem.silentHangup = true;
  } else if (arg == "--ignore-dtr") {
    modem.ignoreDtr = true;
  } else if (arg == "--identity" && value && std::strlen(value) < 200) {
    modem.identity = value;
    ++i;
  } else if (arg == "--listed-identity") {
    modem.identity = modemsim::ModemSim::kListedIdentity;
  } else if (arg == "--guard" && value && devsim::ParseSimNumber(value, 5100, number, 10)) {
    modem.setGuardTime(uint32_t(number));
    ++i;
  } else if (arg == "--maker" && value && std::strlen(value) < 40) {
    // The maker is a field of the card object, which is why an option of the modem reaches into
    // the SIM here.
    s.card->maker = value;
    ++i;
  } else {
    return Taken::No;
  }
  return Taken::Yes;
}

// The options of calls: dials, rings, drops and the device behind them.
Taken TakeCallOption(Setup& s, const std::string& arg, const char* value, int& i)
{
  modemsim::ModemSim& modem = s.modem;
  unsigned long number = 0;
  if (arg == "--in-call") {
    s.inCall = true;
  } else if (arg == "--dead-call") {
    s.deadCall = true;
  } else if (arg == "--ring" && value && devsim::ParseSimNumber(value, 3600000, number, 10)) {
    // The callback gets the modem it runs on as its argument, so the lambda captures nothing and
    // does not depend on `s`.
    modem.after(uint32_t(number), [](modemsim::ModemSim& m) { m.ringIn(); });
    ++i;
  } else if (arg == "--ring-after" && value && ShortText(value, 40)) {
    modem.ringAfter = value;
    ++i;
  } else if (arg == "--schedule-after" && value && ShortText(value, 40)) {
    modem.scheduleAfter = value;
    ++i;
  } else if (arg == "--drop-call" && value && devsim::ParseSimNumber(value, 600000, number, 10) && number > 0) {
    modem.dropAfter = uint32_t(number);
    ++i;
  } else if (arg == "--drop-at" && value && devsim::ParseSimNumber(value, 100000000, number, 10) && number > 0) {
    modem.dropAfterBytes = uint32_t(number);
    ++i;
  } else if (arg == "--stall-at" && value && devsim::ParseSimNumber(value, 100000000, number, 10) && number > 0) {
    modem.stallAfterBytes = uint32_t(number);
    ++i;
  } else if (arg == "--drop-line" && value && (std::strcmp(value, "first") == 0 || std::strcmp(value, "after") == 0)) {
    // The condition above lets just the two words through, so what is not "first" here is "after".
    modem.lineAtDrop = std::strcmp(value, "first") == 0 ? modemsim::ModemSim::LineAtDrop::GoesFirst
                                                        : modemsim::ModemSim::LineAtDrop::GoesAfter;
    ++i;
  } else if (arg == "--dial-delay" && value && devsim::ParseSimNumber(value, 600000, number, 10)) {
    modem.dialDelay = uint32_t(number);
    ++i;
  } else if (arg == "--connect-wait" && value && devsim::ParseSimNumber(value, 255, number, 10)) {
    // The wait is kept in two places, connectWait and register S7, and both must hold the same
    // number. The bound of 255 keeps it within the uint8_t.
    modem.connectWait = modem.sreg[7] = uint8_t(number);
    ++i;
  } else if (arg == "--dial-result" && value && std::strlen(value) < 40) {
    modem.dialResult = value;
    ++i;
  } else if (arg == "--device" && value && devsim::ParseSimNumber(value, 5, s.device, 10) && s.device >= 2) {
    ++i;
  } else if (value && devsim::TakeDeviceOption(arg, value, s.far)) {
    ++i;
  } else {
    return Taken::No;
  }
  return Taken::Yes;
}

// The options of the SIM, the network and the phone's stores.
Taken TakeSimOption(Setup& s, const std::string& arg, const char* value, int& i)
{
  // Options with a value run on to the one ++i at the end. Those without one return early, since
  // running on would swallow the next option; a new flag needs its own return as well.
  unsigned long number = 0;
  if (arg == "--pin" && value && std::strlen(value) <= 8) {
    s.card->pin = value;
  } else if (arg == "--unlocked") {
    s.card->locked = false;
    return Taken::Yes;
  } else if (arg == "--no-sim") {
    s.card->inserted = false;
    s.card->missingAnswer = "+CME ERROR: 10";
    return Taken::Yes;
  } else if (arg == "--puk") {
    // The PUK state is set through the count of PIN attempts left, with 0 meaning that they are
    // used up.
    s.card->pinAttempts = 0;
    return Taken::Yes;
  } else if (arg == "--registration" && value && devsim::ParseSimNumber(value, 5, number, 10) && number != 4) {
    s.net->registration = int(number);
  } else if (arg == "--list-without-centre") {
    s.sms.listWithoutCentre = true;
    return Taken::Yes;
  } else if (arg == "--incoming" && value && IncomingMessage(value, number)) {
    // The PDU is copied into the callback, which outlives this call. The store is taken by
    // address, which holds because it is part of main's Setup. deliver() and not put() is used, so
    // the message is announced as "+CNMI" asks.
    const std::string pdu = std::strchr(value, ':') + 1;
    modemsim::SmsStore* sms = &s.sms;
    s.modem.after(uint32_t(number), [sms, pdu](modemsim::ModemSim& m) { sms->deliver(m, pdu); });
  } else if (arg == "--obex" && value && std::strchr(value, '=') && std::strlen(value) < 4000) {
    const std::string object = value;
    // Split at the first '=': "a=b=c" stores "b=c" under "a". The same name given again replaces
    // the earlier content.
    s.obex.objects[object.substr(0, object.find('='))] = object.substr(object.find('=') + 1);
    s.obexPhone = true;
  } else if (arg == "--own-number" && value && std::strlen(value) <= 20) {
    s.sms.ownNumber = value;
  } else if (arg == "--send-error" && value && std::strlen(value) < 40) {
    s.sms.sendError = value;
  } else if (arg == "--sms" && value && std::strlen(value) <= 400 && std::strlen(value) >= 4 &&
             std::strspn(value, "0123456789ABCDEFabcdef") == std::strlen(value)) {
    // put() stores it as received unread without the "+CMTI" of deliver(), as a message that was
    // there from the start. "SM" is also the storage the reading commands begin with.
    s.sms.put("SM", value);
  } else {
    return Taken::No;
  }
  ++i; // each of the above takes a value
  return Taken::Yes;
}

// Reads the options into `s`; false on one it does not know or a value it cannot take.
Taken TakeOptions(Setup& s, int argc, char** argv)
{
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Null at the end of the command line. The functions test it before they read it, so "--pin"
    // as the last word is refused.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--help" || arg == "-h") return Taken::Help;
    const char* value2 = i + 2 < argc ? argv[i + 2] : nullptr;
    // The first function that takes the option ends the search, and it has moved `i` past the
    // values it used. If all three refuse, the whole command line is refused.
    if (TakeModemOption(s, arg, value, value2, i) == Taken::Yes || TakeCallOption(s, arg, value, i) == Taken::Yes ||
        TakeSimOption(s, arg, value, i) == Taken::Yes)
      continue;
    return Taken::No;
  }
  return Taken::Yes;
}

// The far device's image: the one read, or a type's new configuration. 0 when it is ready.
int PrepareImage(Setup& s, std::vector<uint8_t>& image)
{
  // A reference, so the protocol and type filled in here reach BuildDevsimDevice() later. This has
  // to run after the options are read and before the device is built.
  devsim::DevsimOptions& far = s.far;
  // A device's memory holds at most 65535 bytes here.
  if (far.memory > 0xFFFF || (!far.imagePath.empty() && !devsim::ReadSimImage(far.imagePath, image, 0xFFFF)))
    return Usage();
  // These options mean nothing without a device, and one of them alone is refused below rather
  // than ignored. --pace is not among them, as main uses it for the pseudo-terminal.
  const bool deviceAsked = far.hasType || far.hasVersion || !far.variant.empty() || !far.imagePath.empty() ||
                           far.memory != 0 || !far.savePath.empty();
  if (deviceAsked && !s.device) return Refused("--type, --version, --variant, --memory, --image and --save name the "
                                               "device behind calls: --device is missing");
  if (s.device) {
    // The number given with --device is the protocol. It has to be in `far` before
    // ServeTypeImage() gets it.
    far.protocol = s.device;
    far.hasProtocol = true;
  }
  // A type or version asked for without an image: its new configuration, as kx-devsim serves it.
  if (far.hasType || far.hasVersion || !far.variant.empty()) {
    // A version or variant alone goes with the default type, as if --type had named it.
    if (!far.hasType) far.type = devsim::kDefaultSimType;
    far.hasType = true;
    std::string error;
    if (!devsim::ServeTypeImage(far, image, error)) return Refused(error);
    // Asked once more, because `far` has been through ServeTypeImage() since the first check and
    // the device is built from it.
    if (far.memory > 0xFFFF) return Usage();
  }
  return 0;
}

void PrintLine(const char* text)
{
  std::printf("%s\n", text);
  // Flushed at once, because stdout into a pipe or a file is buffered in blocks, and a program
  // waiting for a notice would not see it in time.
  std::fflush(stdout);
}

// What the simulator prints of what happens: messages sent, calls dropped or ended, rings.
void InstallNotices(Setup& s)
{
  s.sms.onSent = [](const modemsim::SubmittedSms& m) {
    // The text comes last, so spaces in it do not upset the fields before it.
    std::printf("sms to=%s pdu=%s text=%s\n", m.destination.c_str(), m.pdu.c_str(), m.text.c_str());
    std::fflush(stdout);
  };
  s.modem.onDrop = [] { PrintLine("call dropped"); };
  s.modem.onDtrHangup = [] { PrintLine("call ended by DTR"); };
  s.modem.onDtrIgnored = [] { PrintLine("call kept without DTR"); };
  s.modem.onRing = [] { PrintLine("ring"); };
}

} // namespace

int main(int argc, char** argv)
{
  Setup s;
  // The stores' rules go in before the options are read. This works because they look at the
  // stores' fields when a command arrives, so a later --sms or --send-error is still seen.
  s.sms.install(s.modem);
  s.phone.install(s.modem);
  // The device on the far end of calls: it answers at any time, without tokens.
  s.far.modemLine = true;
  // Set ahead of TakeOptions(), which passes the same `far` on for the device's options.
  s.far.demoMonitoring = false;
  const Taken taken = TakeOptions(s, argc, argv);
  if (taken == Taken::Help) return devsim::PrintSimHelp("kx-modemsim", kUsage, s.far.password);
  if (taken == Taken::No) return Usage();

  std::vector<uint8_t> image;
  // Anything but 0 is the exit code, and the reason has been printed by then.
  if (const int refused = PrepareImage(s, image)) return refused;
  InstallNotices(s);
  if (s.obexPhone) s.obex.install(s.modem);
  // These three follow the options, so they get the card and the network as the command line left
  // them.
  modemsim::InstallGsmSimCard(s.modem, s.card);
  modemsim::InstallGsmNetwork(s.modem, s.net, s.card);
  modemsim::InstallGsmSimFiles(s.modem, std::make_shared<modemsim::GsmSimFiles>(), s.card);
  // Declared outside the block because the modem gets a bare pointer to the device, and its memory
  // is read again after serving. It has to live through both.
  devsim::BuiltDevice built;
  if (s.device) {
    std::vector<std::string> notes;
    std::string error;
    built = devsim::BuildDevsimDevice(s.far, image, notes, error);
    // Notes go to stderr, apart from the notices on stdout that a calling program may read line by
    // line.
    for (const std::string& note : notes) std::fprintf(stderr, "kx-modemsim: %s\n", note.c_str());
    if (!built.device) {
      std::fprintf(stderr, "kx-modemsim: %s\n", error.c_str());
      return Usage();
    }
  }
  // Without --device this attaches null.
  s.modem.attach(built.device.get());
  // The second argument marks a dead call, so with both options given the dead one wins. The call
  // starts after attach(), so that its device is already in place.
  if (s.inCall || s.deadCall) s.modem.startCall(0, s.deadCall);
  // Comes back when serving has ended, so the memory written below is as the calls left it.
  const int code = devsim::ServeOnPty(s.modem, "kx-modemsim", unsigned(s.far.pace));
  // A failed write makes the exit code 1 whatever serving returned. PrepareImage() has refused
  // --save without --device, so a path here comes with a device that was built.
  if (!s.far.savePath.empty() && built.memory && !devsim::WriteSimMemory(s.far.savePath, *built.memory)) {
    std::fprintf(stderr, "kx-modemsim: cannot write the memory to %s\n", s.far.savePath.c_str());
    return 1;
  }
  return code;
}
