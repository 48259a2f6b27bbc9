// Serves the simulated GSM modem on a pseudo-terminal and prints the terminal's path. A data call
// (dialled, or already up with --in-call) carries its bytes to a simulated device.
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/DeviceSim2.h"
#include "tools/devsim/DeviceSim45.h"
#include "tools/devsim/PtyServe.h"
#include "tools/modemsim/GsmNetwork.h"
#include "tools/modemsim/GsmSimCard.h"
#include "tools/modemsim/GsmSimFiles.h"
#include "tools/modemsim/ModemSim.h"
#include "tools/modemsim/ObexPhone.h"
#include "tools/modemsim/PhoneStore.h"
#include "tools/modemsim/SmsStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

bool ParseNumber(const char* text, unsigned long max, unsigned long& out)
{
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (errno || !end || *end || end == text || v > max) return false;
  out = v;
  return true;
}

int Usage()
{
  std::fprintf(stderr,
               "usage: kx-modemsim [--no-echo] [--identity TEXT] [--guard MS] [--dial-delay MS]\n"
               "                   [--device 2|3|4|5] [--in-call] [--silent] [--dial-result TEXT]\n"
               "                   [--pin CODE | --unlocked] [--sms PDU]... [--own-number N]\n"
               "                   [--send-error TEXT] [--maker TEXT] [--obex NAME=TEXT]...\n"
               "  --pin CODE       the SIM's PIN (default 1234); the SIM asks for it until it is entered\n"
               "  --unlocked       a SIM without PIN lock\n"
               "  --guard MS       escape guard time (S12), 0 to 5100 ms; default 1000\n"
               "  --device N       a simulated device of protocol N on the far end of calls\n"
               "  --in-call        start with a call up, in data mode\n"
               "  --silent         a dead modem that answers nothing\n"
               "  --dial-result T  a dial ends with T (BUSY, NO CARRIER ...) in place of CONNECT\n"
               "  --sms PDU        a received message (hex PDU) in the SIM storage\n"
               "  --own-number N   messages sent to N come back as received ones (\"+CMTI\")\n"
               "  --send-error T   every send is answered with T (ERROR, +CMS ERROR: 500 ...)\n"
               "  --maker TEXT     the maker the modem names (+CGMI); default ZEL\n"
               "  --obex NAME=TEXT an object the phone serves over OBEX after \"AT*EOBEX\"\n"
               "Each message sent is printed as: sms to=NUMBER pdu=HEX text=TEXT\n");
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
  bool inCall = false;
  auto card = std::make_shared<modemsim::GsmSimCard>();
  auto net = std::make_shared<modemsim::GsmNetwork>();
  modemsim::ObexPhone obex;
  bool obexPhone = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--no-echo") {
      modem.echo = false;
    } else if (arg == "--pin" && hasValue && std::strlen(argv[i + 1]) <= 8) {
      card->pin = argv[++i];
    } else if (arg == "--unlocked") {
      card->locked = false;
    } else if (arg == "--in-call") {
      inCall = true;
    } else if (arg == "--silent") {
      modem.silent = true;
    } else if (arg == "--identity" && hasValue && std::strlen(argv[i + 1]) < 200) {
      modem.identity = argv[++i];
    } else if (arg == "--guard" && hasValue && ParseNumber(argv[++i], 5100, value)) {
      modem.setGuardTime(uint32_t(value));
    } else if (arg == "--dial-delay" && hasValue && ParseNumber(argv[++i], 600000, value)) {
      modem.dialDelay = uint32_t(value);
    } else if (arg == "--dial-result" && hasValue && std::strlen(argv[i + 1]) < 40) {
      modem.dialResult = argv[++i];
    } else if (arg == "--device" && hasValue && ParseNumber(argv[++i], 5, device) && device >= 2) {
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

  sms.onSent = [](const modemsim::SubmittedSms& m) {
    std::printf("sms to=%s pdu=%s text=%s\n", m.destination.c_str(), m.pdu.c_str(), m.text.c_str());
    std::fflush(stdout);
  };
  if (obexPhone) obex.install(modem);
  modemsim::InstallGsmSimCard(modem, card);
  modemsim::InstallGsmNetwork(modem, net, card);
  modemsim::InstallGsmSimFiles(modem, std::make_shared<modemsim::GsmSimFiles>(), card);
  std::unique_ptr<devsim::SimDevice> far;
  if (device == 2) {
    far = std::make_unique<devsim::DeviceSim2>();
  } else if (device == 3) {
    devsim::DeviceConfig c;
    c.tokens = false; // over a call the device answers at any time
    far = std::make_unique<devsim::DeviceSim>(c);
  } else if (device == 4 || device == 5) {
    devsim::Device45Config c;
    c.protocol = uint8_t(device);
    far = std::make_unique<devsim::DeviceSim45>(c);
  }
  modem.attach(far.get());
  if (inCall) modem.startCall(0);
  return devsim::ServeOnPty(modem, "kx-modemsim");
}
