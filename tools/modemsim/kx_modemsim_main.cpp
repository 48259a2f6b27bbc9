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
  const char* colon = std::strchr(text, ':');
  if (!colon || colon == text || colon - text > 7) return false;
  const std::string ms(text, size_t(colon - text));
  const size_t n = std::strlen(colon + 1);
  return devsim::ParseSimNumber(ms.c_str(), 3600000, delay, 10) && n >= 4 && n <= 400 && n % 2 == 0 &&
         std::strspn(colon + 1, "0123456789ABCDEFabcdef") == n;
}

const char kUsage[] =
    "usage: kx-modemsim [--no-echo] [--identity TEXT] [--guard MS] [--dial-delay MS]\n"
    "                   [--device 2|3|4|5] [--in-call | --dead-call] [--silent | --garbled]\n"
    "                   [--dial-result TEXT] [--ring MS | --ring-after CMD] [--noise TEXT]\n"
    "                   [--bare-at] [--refuse-hangup | --silent-hangup] [--ignore-dtr]\n"
    "                   [--registration N]\n"
    "                   [--pin CODE | --unlocked | --no-sim | --puk] [--sms PDU]...\n"
    "                   [--own-number N]\n"
    "                   [--send-error TEXT] [--maker TEXT] [--obex NAME=TEXT]...\n"
    "                   [--listed-identity] [--drop-call MS] [--drop-at BYTES]\n"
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
    "  --device N       a simulated device of protocol N on the far end of calls\n"
    "  --in-call        start with a call up, in data mode\n"
    "  --dead-call      start with a call up, in data mode, whose far end says nothing\n"
    "                   (a dialled call reaches the device)\n"
    "  --silent         a dead modem that answers nothing\n"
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

int Refused(const std::string& reason)
{
  std::fprintf(stderr, "kx-modemsim: %s\n", reason.c_str());
  return 2;
}

} // namespace

int main(int argc, char** argv)
{
  modemsim::ModemSim modem;
  modemsim::SmsStore sms;
  sms.install(modem);
  modemsim::PhoneStore phone;
  phone.install(modem);
  unsigned long device = 0, value = 0;
  bool inCall = false, deadCall = false;
  auto card = std::make_shared<modemsim::GsmSimCard>();
  auto net = std::make_shared<modemsim::GsmNetwork>();
  modemsim::ObexPhone obex;
  bool obexPhone = false;
  // The device on the far end of calls: it answers at any time, without tokens.
  devsim::DevsimOptions far;
  far.modemLine = true;
  far.demoMonitoring = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      return devsim::PrintSimHelp("kx-modemsim", kUsage, far.password);
    } else if (arg == "--no-echo") {
      modem.echo = false;
    } else if (arg == "--pin" && hasValue && std::strlen(argv[i + 1]) <= 8) {
      card->pin = argv[++i];
    } else if (arg == "--unlocked") {
      card->locked = false;
    } else if (arg == "--no-sim") {
      card->inserted = false;
      card->missingAnswer = "+CME ERROR: 10";
    } else if (arg == "--puk") {
      card->pinAttempts = 0;
    } else if (arg == "--in-call") {
      inCall = true;
    } else if (arg == "--dead-call") {
      deadCall = true;
    } else if (arg == "--silent") {
      modem.silent = true;
    } else if (arg == "--garbled") {
      modem.garbled = true;
    } else if (arg == "--ring" && hasValue && devsim::ParseSimNumber(argv[++i], 3600000, value, 10)) {
      modem.after(uint32_t(value), [](modemsim::ModemSim& m) { m.ringIn(); });
    } else if (arg == "--ring-after" && hasValue && std::strlen(argv[i + 1]) > 0 && std::strlen(argv[i + 1]) < 40) {
      modem.ringAfter = argv[++i];
    } else if (arg == "--schedule-after" && hasValue && std::strlen(argv[i + 1]) > 0 && std::strlen(argv[i + 1]) < 40) {
      modem.scheduleAfter = argv[++i];
    } else if (arg == "--noise" && hasValue && std::strlen(argv[i + 1]) > 0 && std::strlen(argv[i + 1]) < 40) {
      modem.noise = argv[++i];
    } else if (arg == "--bare-at") {
      modem.bareAtOnly = true;
    } else if (arg == "--refuse-hangup") {
      modem.refuseHangup = true;
    } else if (arg == "--silent-hangup") {
      modem.silentHangup = true;
    } else if (arg == "--ignore-dtr") {
      modem.ignoreDtr = true;
    } else if (arg == "--registration" && hasValue && devsim::ParseSimNumber(argv[++i], 5, value, 10) && value != 4) {
      net->registration = int(value);
    } else if (arg == "--identity" && hasValue && std::strlen(argv[i + 1]) < 200) {
      modem.identity = argv[++i];
    } else if (arg == "--listed-identity") {
      modem.identity = modemsim::ModemSim::kListedIdentity;
    } else if (arg == "--drop-call" && hasValue && devsim::ParseSimNumber(argv[++i], 600000, value, 10) && value > 0) {
      modem.dropAfter = uint32_t(value);
    } else if (arg == "--drop-at" && hasValue && devsim::ParseSimNumber(argv[++i], 100000000, value, 10) && value > 0) {
      modem.dropAfterBytes = uint32_t(value);
    } else if (arg == "--drop-line" && hasValue && (std::strcmp(argv[i + 1], "first") == 0 || std::strcmp(argv[i + 1], "after") == 0)) {
      modem.lineAtDrop = std::strcmp(argv[++i], "first") == 0 ? modemsim::ModemSim::LineAtDrop::GoesFirst
                                                             : modemsim::ModemSim::LineAtDrop::GoesAfter;
    } else if (arg == "--list-without-centre") {
      sms.listWithoutCentre = true;
    } else if (arg == "--incoming" && hasValue && IncomingMessage(argv[i + 1], value)) {
      const std::string pdu = std::strchr(argv[++i], ':') + 1;
      modem.after(uint32_t(value), [&sms, pdu](modemsim::ModemSim& m) { sms.deliver(m, pdu); });
    } else if (hasValue && devsim::TakeDeviceOption(arg, argv[i + 1], far)) {
      ++i;
    } else if (arg == "--guard" && hasValue && devsim::ParseSimNumber(argv[++i], 5100, value, 10)) {
      modem.setGuardTime(uint32_t(value));
    } else if (arg == "--dial-delay" && hasValue && devsim::ParseSimNumber(argv[++i], 600000, value, 10)) {
      modem.dialDelay = uint32_t(value);
    } else if (arg == "--dial-result" && hasValue && std::strlen(argv[i + 1]) < 40) {
      modem.dialResult = argv[++i];
    } else if (arg == "--device" && hasValue && devsim::ParseSimNumber(argv[++i], 5, device, 10) && device >= 2) {
    } else if (arg == "--maker" && hasValue && std::strlen(argv[i + 1]) < 40) {
      card->maker = argv[++i];
    } else if (arg == "--obex" && hasValue && std::strchr(argv[i + 1], '=') && std::strlen(argv[i + 1]) < 4000) {
      const std::string object = argv[++i];
      obex.objects[object.substr(0, object.find('='))] = object.substr(object.find('=') + 1);
      obexPhone = true;
    } else if (arg == "--own-number" && hasValue && std::strlen(argv[i + 1]) <= 20) {
      sms.ownNumber = argv[++i];
    } else if (arg == "--send-error" && hasValue && std::strlen(argv[i + 1]) < 40) {
      sms.sendError = argv[++i];
    } else if (arg == "--sms" && hasValue && std::strlen(argv[i + 1]) <= 400 && std::strlen(argv[i + 1]) >= 4 &&
               std::strspn(argv[i + 1], "0123456789ABCDEFabcdef") == std::strlen(argv[i + 1])) {
      sms.put("SM", argv[++i]);
    } else {
      return Usage();
    }
  }

  // A device's memory holds at most 65535 bytes here.
  std::vector<uint8_t> image;
  if (far.memory > 0xFFFF || (!far.imagePath.empty() && !devsim::ReadSimImage(far.imagePath, image, 0xFFFF)))
    return Usage();
  const bool deviceAsked = far.hasType || far.hasVersion || !far.variant.empty() || !far.imagePath.empty() ||
                           far.memory != 0 || !far.savePath.empty();
  if (deviceAsked && !device) return Refused("--type, --version, --variant, --memory, --image and --save name the "
                                             "device behind calls: --device is missing");
  if (device) {
    far.protocol = device;
    far.hasProtocol = true;
  }
  // A type or version asked for without an image: its new configuration, as kx-devsim serves it.
  if (far.hasType || far.hasVersion || !far.variant.empty()) {
    if (!far.hasType) far.type = devsim::kDefaultSimType;
    far.hasType = true;
    std::string error;
    if (!devsim::ServeTypeImage(far, image, error)) return Refused(error);
    if (far.memory > 0xFFFF) return Usage();
  }

  sms.onSent = [](const modemsim::SubmittedSms& m) {
    std::printf("sms to=%s pdu=%s text=%s\n", m.destination.c_str(), m.pdu.c_str(), m.text.c_str());
    std::fflush(stdout);
  };
  if (obexPhone) obex.install(modem);
  modem.onDrop = [] {
    std::printf("call dropped\n");
    std::fflush(stdout);
  };
  modem.onDtrHangup = [] {
    std::printf("call ended by DTR\n");
    std::fflush(stdout);
  };
  modem.onDtrIgnored = [] {
    std::printf("call kept without DTR\n");
    std::fflush(stdout);
  };
  modem.onRing = [] {
    std::printf("ring\n");
    std::fflush(stdout);
  };
  modemsim::InstallGsmSimCard(modem, card);
  modemsim::InstallGsmNetwork(modem, net, card);
  modemsim::InstallGsmSimFiles(modem, std::make_shared<modemsim::GsmSimFiles>(), card);
  devsim::BuiltDevice built;
  if (device) {
    std::vector<std::string> notes;
    std::string error;
    built = devsim::BuildDevsimDevice(far, image, notes, error);
    for (const std::string& note : notes) std::fprintf(stderr, "kx-modemsim: %s\n", note.c_str());
    if (!built.device) {
      std::fprintf(stderr, "kx-modemsim: %s\n", error.c_str());
      return Usage();
    }
  }
  modem.attach(built.device.get());
  if (inCall || deadCall) modem.startCall(0, deadCall);
  const int code = devsim::ServeOnPty(modem, "kx-modemsim", unsigned(far.pace));
  if (!far.savePath.empty() && built.memory && !devsim::WriteSimMemory(far.savePath, *built.memory)) {
    std::fprintf(stderr, "kx-modemsim: cannot write the memory to %s\n", far.savePath.c_str());
    return 1;
  }
  return code;
}
