/*
 * Answers identity and PIN commands from one shared GsmSimCard. The lock state is not stored:
 * state() works it out from the card's fields at each call, so a changed field counts from the
 * next command on. The "+CPIN=*" handler drives it, to READY on a right code, or through SIM PUK
 * to BLOCKED as the attempts run out.
 */
#include "tools/modemsim/GsmSimCard.h"

namespace modemsim {

namespace {

// The codes of "=" arguments: quoted or bare, comma separated.
std::vector<std::string> Codes(const std::string& args)
{
  // The result holds at least one code, an empty one for empty arguments. Quotes are dropped, so
  // "1234" and 1234 give the same code.
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (char c : args) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) {
      out.push_back(cur);
      cur.clear();
    } else cur += c;
  }
  out.push_back(cur);
  return out;
}

} // namespace

std::string GsmSimCard::state() const
{
  if (!inserted) return {};
  // Tested before the PIN count, which is still 0 while PUK attempts are being used up; the other
  // order would never report BLOCKED.
  if (pukAttempts <= 0) return "BLOCKED";
  if (pinAttempts <= 0) return "SIM PUK";
  return locked ? "SIM PIN" : "READY";
}

void InstallGsmSimCard(ModemSim& modem, std::shared_ptr<GsmSimCard> card)
{
  auto value = [](std::string GsmSimCard::*field, bool needsCard, std::shared_ptr<GsmSimCard> c) {
    return [field, needsCard, c](ModemSim&, const std::string&, std::vector<std::string>& lines, std::string& final) {
      // Only "+CIMI" asks for needsCard, so it is refused until the PIN is accepted, while maker,
      // model, revision and imei are answered even without a card.
      if (needsCard && (!c->inserted || c->state() != "READY")) final = "ERROR";
      else lines.push_back((*c).*field);
      return true;
    };
  };
  auto add = [&modem](const char* command, auto handler) {
    Rule r;
    r.command = command;
    r.handler = handler;
    modem.rules.push_back(std::move(r));
  };
  for (const char* c : {"+GMI", "+CGMI"}) add(c, value(&GsmSimCard::maker, false, card));
  for (const char* c : {"+GMM", "+CGMM"}) add(c, value(&GsmSimCard::model, false, card));
  for (const char* c : {"+GMR", "+CGMR"}) add(c, value(&GsmSimCard::revision, false, card));
  for (const char* c : {"+GSN", "+CGSN"}) add(c, value(&GsmSimCard::imei, false, card));
  add("+CIMI", value(&GsmSimCard::imsi, true, card));
  add("+CCID", [card](ModemSim&, const std::string&, std::vector<std::string>& lines, std::string& final) {
    if (!card->inserted) final = "ERROR";
    else lines.push_back("+CCID: \"" + card->iccid + "\"");
    return true;
  });
  add("+CPIN?", [card](ModemSim&, const std::string&, std::vector<std::string>& lines, std::string& final) {
    if (!card->inserted) final = card->missingAnswer;
    else lines.push_back("+CPIN: " + card->state());
    return true;
  });
  add("+CPIN=*", [card](ModemSim&, const std::string& command, std::vector<std::string>&, std::string& final) {
    const std::vector<std::string> codes = Codes(command.substr(6));
    // Recorded before any check, so refused entries are kept too.
    card->entries.push_back(command.substr(6));
    const std::string state = card->state();
    if (state == "SIM PIN" && codes.size() == 1) {
      if (codes[0] == card->pin) {
        card->locked = false;
        card->pinAttempts = 3;
      } else {
        // The third wrong PIN in a row brings the count from 1 to 0, and state() then gives SIM
        // PUK.
        --card->pinAttempts;
        final = "ERROR";
      }
    } else if (state == "SIM PUK" && codes.size() == 2) {
      if (codes[0] == card->puk) {
        card->pin = codes[1];
        card->locked = false;
        // Clearing locked is not enough here: with the count still at 0, state() would stay at SIM
        // PUK.
        card->pinAttempts = 3;
      } else {
        --card->pukAttempts;
        final = "ERROR";
      }
    } else {
      // No card, a card already READY or BLOCKED, or the wrong number of codes: refused without
      // using up an attempt.
      final = "ERROR";
    }
    return true;
  });
}

} // namespace modemsim
