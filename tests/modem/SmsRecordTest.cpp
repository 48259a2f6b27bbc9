/*
 * Checks how an SMS record turns its fields into PDU octets and back, without any modem. A test
 * either fills fields, has them encoded by preparePDUpart() and reads the hex text, or hands hex
 * text to a record and asks for the decoded fields; many do both to compare the two directions.
 * The record's state has to be set before its PDU is given, because it decides which kind of
 * message the octets are read as. A change to a field makes the record dirty, and its PDU text is
 * refused until it is encoded again.
 */
#include "foundation/DateText.h"
#include "foundation/HexText.h"
#include "foundation/Utf8Text.h"
#include "modem/VZelSMSList.h"
#include "modem/VZelSMSRecord.h"
#include "SmsTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <stdexcept>

namespace {

using kxtest::Bytes;

// Packs septets least significant bit first, the way the standard lays them out.
std::string PackSeptets(const std::vector<uint8_t>& septets)
{
  // Rounds up to whole octets: 93 septets are 651 bits and take 82 octets.
  std::string out((septets.size() * 7 + 7) / 8, '\0');
  // Bit b of septet i lands on bit i * 7 + b of the whole string. Septet 1 thus puts its lowest
  // bit on bit 7, the top of octet 0, and its other six at the bottom of octet 1.
  for (size_t i = 0; i < septets.size(); ++i)
    for (int b = 0; b < 7; ++b)
      if (septets[i] >> b & 1) out[(i * 7 + b) / 8] = char(uint8_t(out[(i * 7 + b) / 8]) | 1 << ((i * 7 + b) % 8));
  return out;
}

using kxtest::kDeliver;

// Each test gets a new fixture and so an empty list with its default settings. Records are made
// through the list, so that settings kept there, such as UnknownPIDisOK, apply to them, and tests
// use the returned pointers without deleting them.
class SmsRecord : public ::testing::Test {
protected:
  VZelSMSRecord* Make(VZelSMSState state)
  {
    VZelSMSRecord* r = list.AddRecord("PC", 0);
    r->SetState(state);
    return r;
  }
  // An outgoing SUBMIT to a national number.
  VZelSMSRecord* Submit(const std::string& text, uint8_t dcs = 0)
  {
    // Only fills the fields: the caller may still change some, and has to call preparePDUpart()
    // before asking for the PDU. The number has 12 digits and a plus, which the octet offsets in
    // the tests below count on.
    VZelSMSRecord* r = Make(VZelSMSState_Unsent);
    r->SetKind(VZelSMSKind_Submit);
    r->SetAddress("+420603123456");
    r->SetDataCoding(dcs);
    r->SetText(text);
    return r;
  }
  // Decodes `pdu` as the modem would list it in `state`.
  VZelSMSRecord* Listed(const std::string& pdu, VZelSMSState state, uint8_t scaMode = 1)
  {
    // State and centre mode come before the text because the decoder depends on both. Unsent makes
    // it read a SUBMIT, Received a message from the network. Mode 1 expects the centre's number in
    // front of the PDU; mode 0 starts at the first octet of the message itself.
    VZelSMSRecord* r = Make(state);
    r->SetScaMode(scaMode);
    r->SetPDUText(pdu);
    return r;
  }
  VZelSMSList list;
};

TEST_F(SmsRecord, DecodesAClassicDeliver)
{
  VZelSMSRecord* r = Listed(kDeliver, VZelSMSState_Received);
  EXPECT_EQ(VZelSMSState_Received, r->GetState());
  EXPECT_EQ(VZelSMSKind_Deliver, r->GetKind());
  // The centre's number comes without a plus and leaves the type, 145 for international, to say
  // so, whereas the sender's address carries the plus in its text.
  EXPECT_EQ("31624000000", r->GetScaNumber());
  EXPECT_EQ(145, r->GetScaType());
  EXPECT_EQ("+31641600986", r->GetAddress());
  EXPECT_EQ("How are you?", r->GetText());
  // The zone is counted in quarters of an hour: 8 is two hours ahead of UTC.
  EXPECT_EQ(8, r->GetTimeZone());
  // Dates are days with the time as a fraction. The time is the one written in the message,
  // 19:37:41, with the zone not subtracted.
  EXPECT_DOUBLE_EQ(MakeDate(2002, 8, 26) + (19 * 3600 + 37 * 60 + 41) / 86400.0, r->GetTimeStamp());
  EXPECT_FALSE(r->Dirty());
  EXPECT_EQ(kDeliver, r->GetPDUText());
}

// Setters on a received message do nothing and raise no error. If they took effect, the record
// would be dirty and its original PDU no longer available.
TEST_F(SmsRecord, ReceivedKindsAreReadOnly)
{
  VZelSMSRecord* r = Listed(kDeliver, VZelSMSState_Received);
  r->SetText("changed");
  r->SetAddress("+1");
  EXPECT_EQ("How are you?", r->GetText());
  EXPECT_EQ("+31641600986", r->GetAddress());
  EXPECT_FALSE(r->Dirty());
}

TEST_F(SmsRecord, ProtocolIdentifiersOutsideTheKnownSetFailUnlessAllowed)
{
  std::string pdu = kDeliver;
  // Hex position 34 is octet 17, the protocol identifier: 8 octets for the centre, the first
  // octet, the address length, its type and 6 octets for 11 digits.
  pdu.replace(34, 2, "41");
  EXPECT_NE(VZelSMSState_ReadFailed, Listed(pdu, VZelSMSState_Received)->GetState());
  pdu.replace(34, 2, "50");
  EXPECT_EQ(VZelSMSState_ReadFailed, Listed(pdu, VZelSMSState_Received)->GetState());
  // Set before the next record is decoded; the same 0x50 that has just failed now gives a readable
  // message.
  list.UnknownPIDisOK = true;
  VZelSMSRecord* r = Listed(pdu, VZelSMSState_Received);
  EXPECT_EQ(VZelSMSState_Received, r->GetState());
  EXPECT_EQ("How are you?", r->GetText());
}

TEST_F(SmsRecord, ProtocolIdDataCodingAndCentreTypeTravelInThePdu)
{
  EXPECT_EQ(0, Listed(kDeliver, VZelSMSState_Received)->GetProtocolId());
  VZelSMSRecord* r = Submit("x", 8);
  r->SetProtocolId(0x41);
  r->SetScaNumber("12345678901");
  // The number has no plus, so the international type must be given separately; by itself it would
  // get 129.
  r->SetScaType(145);
  ASSERT_TRUE(r->preparePDUpart());
  VZelSMSRecord* back = Listed(r->GetPDUText(), VZelSMSState_Unsent);
  EXPECT_EQ(0x41, back->GetProtocolId());
  EXPECT_EQ(8, back->GetDataCoding());
  EXPECT_EQ(145, back->GetScaType());
  EXPECT_EQ("x", back->GetText());
}

// Index, storage and wanted operations say where a record is and what is to happen to it. None of
// them may make it dirty, or a message read from the modem would seem to need encoding after
// merely being moved.
TEST_F(SmsRecord, PlaceInTheModemAndWantedOperationsAreNoContentChange)
{
  VZelSMSRecord* r = Listed(kDeliver, VZelSMSState_Received);
  r->SetIndex(5);
  r->SetStorage("SM");
  EXPECT_EQ(5, r->GetIndex());
  EXPECT_EQ("SM", r->GetStorage());
  EXPECT_FALSE(r->Dirty());
  r->AddWantedOperation(VZelSMSOperation_Write, "a");
  std::string text;
  VZelSMSOperation operation = VZelSMSOperation_NoOp;
  ASSERT_TRUE(r->GetWantedOperation(0, text, operation));
  EXPECT_EQ("a", text);
  EXPECT_EQ(VZelSMSOperation_Write, operation);
  // An index outside the queue, above or below, is answered with false, so a caller can step
  // through from 0 until it fails.
  EXPECT_FALSE(r->GetWantedOperation(1, text, operation));
  EXPECT_FALSE(r->GetWantedOperation(-1, text, operation));
}

// Bytes added one by one are decoded when a field is first asked for.
TEST_F(SmsRecord, BytesAddedOneByOneDecodeOnTheFirstQuestion)
{
  VZelSMSRecord* r = Make(VZelSMSState_Received);
  r->SetScaMode(1);
  for (char c : kxtest::Bytes(kDeliver)) ASSERT_TRUE(r->addPDUbyte(uint8_t(c)));
  // Adding octets only collects them. The first getter decodes, so a record still being filled is
  // not judged as cut short.
  EXPECT_TRUE(r->DecodePending());
  EXPECT_EQ("How are you?", r->GetText());
  EXPECT_FALSE(r->DecodePending());
}

// An Unknown state does not tell which way the message travelled, so even a good PDU cannot be
// read.
TEST_F(SmsRecord, APduOfAnUnknownRecordFailsToDecode)
{
  EXPECT_EQ(VZelSMSState_ReadFailed, Listed(kDeliver, VZelSMSState_Unknown)->GetState());
}

// In both cases the octets are dropped as a whole, so the length is 0 and not that of the readable
// beginning. The second text is 354 zeros, or 177 octets, one more than twice 88.
TEST_F(SmsRecord, BadHexOrAnOversizedPduLeavesNothingToDecode)
{
  VZelSMSRecord* r = Listed("07ZZ", VZelSMSState_Received);
  EXPECT_EQ(0, r->PduLength());
  EXPECT_EQ(VZelSMSState_ReadFailed, r->GetState());
  r = Listed(std::string(2 * 177, '0'), VZelSMSState_Received);
  EXPECT_EQ(0, r->PduLength());
  EXPECT_EQ(VZelSMSState_ReadFailed, r->GetState());
}

TEST_F(SmsRecord, InternationalCentreNumberEncodesWithFillerAndDecodesBack)
{
  VZelSMSRecord* r = Submit("x");
  r->SetScaNumber("+12345678901");
  ASSERT_TRUE(r->preparePDUpart());
  const std::string pdu = r->GetPDUText();
  // The digits are swapped in pairs, 21 43 65 87 09, and the eleventh is paired with the filler F
  // to make F1. The leading 07 counts octets: the type 91 and six of digits.
  EXPECT_EQ("07912143658709F1", pdu.substr(0, 16));

  VZelSMSRecord* back = Listed(pdu, VZelSMSState_Unsent);
  EXPECT_EQ(VZelSMSKind_Submit, back->GetKind());
  EXPECT_EQ("12345678901", back->GetScaNumber());
  EXPECT_EQ(145, back->GetScaType());
  // The length told to the modem leaves out the centre, here 8 octets: the count octet and the 7
  // it announces.
  EXPECT_EQ(pdu.size() / 2 - 8, size_t(back->GetTpduLength()));
}

TEST_F(SmsRecord, NumbersWithoutPlusGetTheNationalType)
{
  VZelSMSRecord* r = Make(VZelSMSState_Unsent);
  r->SetKind(VZelSMSKind_Submit);
  r->SetAddress("603123456");
  r->SetScaNumber("603000000");
  EXPECT_EQ(129, r->GetAddressType());
  EXPECT_EQ(129, r->GetScaType());
  ASSERT_TRUE(r->preparePDUpart());
  // The centre's length counts octets: five for nine digits and one for the type, so 06.
  EXPECT_EQ("0681", r->GetPDUText().substr(0, 4));
  // Position 18 follows 7 octets of centre, the first octet and the reference. The address length
  // counts digits, so the same nine digits give 09 here.
  EXPECT_EQ("0981", r->GetPDUText().substr(18, 4));
}

TEST_F(SmsRecord, RelativeValidityIsEncodedAsTheSmallestCodeThatLastsLongEnough)
{
  VZelSMSRecord* r = Submit("x");
  r->SetScaMode(0);
  r->SetValidityDays(3);
  ASSERT_TRUE(r->preparePDUpart());
  const std::string pdu = Bytes(r->GetPDUText());
  // 0x01 marks a SUBMIT and 0x10 a relative validity period.
  EXPECT_EQ(0x11, uint8_t(pdu[0]));
  // First octet, reference, address 12 digits (8 octets), identifier, coding, then the period.
  EXPECT_EQ(169, uint8_t(pdu[12]));
}

TEST_F(SmsRecord, AbsoluteValidityCarriesTheZoneOfThatInstant)
{
  // The zone is taken from the system's settings at encoding, so the test fixes it for its own
  // duration.
  kxtest::TimeZoneScope prague("Europe/Prague");
  // Prague is two hours ahead in July, 8 quarters, and one in January, 4 quarters. With the digits
  // swapped these become 0x80 and 0x40.
  struct Case {
    int month;
    uint8_t zone;
  } cases[] = {{7, 0x80}, {1, 0x40}};
  for (const Case& c : cases) {
    VZelSMSRecord* r = Submit("x");
    r->SetScaMode(0);
    r->SetValidityDate(MakeDate(2027, c.month, 1) + 0.5);
    ASSERT_TRUE(r->preparePDUpart());
    const std::string pdu = Bytes(r->GetPDUText());
    // 0x18 is the absolute form of the validity period, on top of 0x01 for a SUBMIT.
    EXPECT_EQ(0x19, uint8_t(pdu[0]));
    // Seven octets with swapped digits: year 27 as 72, the month, day 01 as 10, hour 12 as 21,
    // then minutes, seconds and zone. The half day added to the date is the noon seen here.
    EXPECT_EQ(Bytes("72") + char(c.month == 7 ? 0x70 : 0x10) + Bytes("10210000") + char(c.zone), pdu.substr(12, 7));
  }
}

TEST_F(SmsRecord, TextLengthIsHeldToWhatOneMessageCarries)
{
  // 160 septets fill exactly 140 octets; one more needs a 141st.
  VZelSMSRecord* r = Submit(std::string(160, 'a'));
  ASSERT_TRUE(r->preparePDUpart());

  r = Submit(std::string(161, 'a'));
  EXPECT_FALSE(r->preparePDUpart());
  EXPECT_EQ("VZelSMSRecord.preparePDUpart: the text does not fit one message", r->EncodeError());
  // A failed encoding leaves the change pending and no octets behind, so a shortened PDU cannot be
  // sent by mistake.
  EXPECT_TRUE(r->Dirty());
  EXPECT_EQ(0, r->PduLength());
  EXPECT_THROW(r->GetPDUText(), std::logic_error);

  // 200 septets would take 175 octets, so the octet limit stops the encoding before the check of
  // the text length is reached, and the error is a different one.
  r = Submit(std::string(200, 'a'));
  EXPECT_FALSE(r->preparePDUpart());
  EXPECT_EQ("VZelSMSRecord.preparePDUpart.myAddPDUbyte: too many bytes", r->EncodeError());

  // UCS-2 takes two octets a character: 70 make 140, 71 would make 142.
  EXPECT_TRUE(Submit(std::string(70, 'x'), 0x08)->preparePDUpart());
  EXPECT_FALSE(Submit(std::string(71, 'x'), 0x08)->preparePDUpart());
}

TEST_F(SmsRecord, PduTextIsRefusedUntilTheChangeIsEncoded)
{
  VZelSMSRecord* r = Submit("x");
  // Caught by hand, because the message is checked as well as the type.
  try {
    r->GetPDUText();
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ("VZelSMSRecord.GetPDUText: part not prepared", e.what());
  }
  ASSERT_TRUE(r->preparePDUpart());
  EXPECT_FALSE(r->GetPDUText().empty());
}

// The header's septets come first; the text starts at the next whole septet.
TEST_F(SmsRecord, SevenBitTextStartsAfterTheHeaderSeptets)
{
  // The header takes its length octet, an identifier, a data length and the data. With 3 octets of
  // data that is 6 octets or 48 bits, so the text starts at septet 7, bit 49; with 5 it is 64 bits
  // and the text starts at septet 10.
  struct Case {
    int dataLength;
    int headerLength;
    int startSeptet;
  } cases[] = {{3, 5, 7}, {4, 6, 8}, {5, 7, 10}};
  for (const Case& c : cases) {
    VZelSMSRecord* r = Submit("A");
    r->SetScaMode(0);
    r->SetHeaderElements({{0x00, std::string(size_t(c.dataLength), '\x01')}});
    ASSERT_TRUE(r->preparePDUpart());
    const std::string pdu = Bytes(r->GetPDUText());
    // 0x40 on top of a SUBMIT with relative validity announces the header.
    EXPECT_EQ(0x51, uint8_t(pdu[0]));
    // The length counts septets, with the header and its fill bits included: 7 and one letter give
    // 8.
    EXPECT_EQ(c.startSeptet + 1, uint8_t(pdu[13])) << c.headerLength;
    const std::string ud = pdu.substr(14);
    EXPECT_EQ(c.headerLength, uint8_t(ud[0]));
    const int bit = 7 * c.startSeptet;
    // The letter may straddle two octets, so the last octet is joined above the one it starts in.
    // In the third case bit 70 is bit 6 of octet 8, and the rest of the letter is in octet 9, the
    // last. Where the letter fits one octet, both are the same and the mask removes the surplus.
    const unsigned septet = (uint8_t(ud[size_t(bit / 8)]) | unsigned(uint8_t(ud.back())) << 8) >> (bit % 8);
    EXPECT_EQ(0x41u, septet & 0x7F) << c.headerLength;

    VZelSMSRecord* back = Listed(r->GetPDUText(), VZelSMSState_Unsent, 0);
    EXPECT_EQ("A", back->GetText());
    ASSERT_EQ(1u, back->GetHeaderElements().size());
    EXPECT_EQ(size_t(c.dataLength), back->GetHeaderElements()[0].Data.size());
  }
}

// `decoded` is kept apart from `text` because the default alphabet cannot carry every character.
struct RoundTrip {
  const char* name;
  uint8_t dcs;
  const char* text;
  const char* decoded;
};

class SmsRoundTrip : public SmsRecord, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(SmsRoundTrip, SubmitWrittenAndListedAgainKeepsItsText)
{
  const RoundTrip& c = GetParam();
  VZelSMSRecord* r = Submit(c.text, c.dcs);
  r->SetMessageReference(7);
  ASSERT_TRUE(r->preparePDUpart());
  VZelSMSRecord* back = Listed(r->GetPDUText(), VZelSMSState_Unsent);
  EXPECT_EQ(VZelSMSKind_Submit, back->GetKind());
  EXPECT_EQ(c.decoded, back->GetText());
  EXPECT_EQ("+420603123456", back->GetAddress());
  EXPECT_EQ(7, back->GetMessageReference());
  // No validity was set, so these are the default period of three days, sent in the relative form.
  EXPECT_TRUE(back->GetValidityRelative());
  EXPECT_NEAR(3.0, back->GetValidityPeriod(), 1e-9);
}

TEST_P(SmsRoundTrip, DeliverEncodedAndReceivedKeepsItsFields)
{
  const RoundTrip& c = GetParam();
  // A record of unknown kind encodes as a DELIVER, as a phone would store a received message.
  VZelSMSRecord* r = Make(VZelSMSState_Unknown);
  r->SetAddress("+420603123456");
  r->SetDataCoding(c.dcs);
  // A quarter of a day is 06:00, and -20 quarters is five hours behind UTC. The negative zone
  // checks that the sign survives the swapped digits.
  r->SetTimeStamp(MakeDate(2026, 12, 14) + 0.25, -20);
  r->SetText(c.text);
  ASSERT_TRUE(r->preparePDUpart());
  VZelSMSRecord* back = Listed(r->GetPDUText(), VZelSMSState_Received);
  EXPECT_EQ(VZelSMSKind_Deliver, back->GetKind());
  EXPECT_EQ(c.decoded, back->GetText());
  EXPECT_EQ(-20, back->GetTimeZone());
  EXPECT_DOUBLE_EQ(MakeDate(2026, 12, 14) + 0.25, back->GetTimeStamp());
}

// The extension characters must come back unchanged. Under coding 0 an accented letter loses its
// accent and a character without a counterpart becomes a question mark, while coding 8 keeps both.
INSTANTIATE_TEST_SUITE_P(
    Alphabets, SmsRoundTrip,
    ::testing::Values(RoundTrip{"Gsm7Extension", 0x00, "Cena 5€ [a] {b} ~ \\|^", "Cena 5€ [a] {b} ~ \\|^"},
                      RoundTrip{"Gsm7Reduced", 0x00, "Příliš 中", "Prilis ?"},
                      RoundTrip{"Ucs2", 0x08, "Žluťoučký kůň € 中文 [~]", "Žluťoučký kůň € 中文 [~]"},
                      RoundTrip{"Empty", 0x00, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmsRecord, EightBitDataComesBackByteForByte)
{
  std::string text;
  int len = 0;
  // Each octet is written as the character of the same value, so those from 128 up take two octets
  // in UTF-8. Steps of 7 modulo 256 give 140 different values.
  for (int b = 0; b < 140; ++b) AppendUtf8Char(len, text, uint32_t(b * 7 % 256));
  // `len` is the part actually filled; anything the string holds beyond it is cut off.
  text.resize(size_t(len));
  VZelSMSRecord* r = Submit(text, 0x04);
  r->SetScaMode(0);
  ASSERT_TRUE(r->preparePDUpart());
  const std::string pdu = Bytes(r->GetPDUText());
  // The data starts at octet 14: twelve up to the coding, then the validity period and the length.
  for (int b = 0; b < 140; ++b) ASSERT_EQ(uint8_t(b * 7 % 256), uint8_t(pdu[size_t(14 + b)]));
  EXPECT_EQ(text, Listed(r->GetPDUText(), VZelSMSState_Unsent, 0)->GetText());
}

TEST_F(SmsRecord, StatusReportYieldsReferenceRecipientTimesAndStatus)
{
  // First octet 0E: status report with bit 3 set.
  const std::string pdu = "000E2A0B911346610089F6213041010203802130410112038000";
  VZelSMSRecord* r = Listed(pdu, VZelSMSState_Received);
  EXPECT_EQ(VZelSMSKind_StatusReport, r->GetKind());
  EXPECT_EQ(0x2A, r->GetMessageReference());
  EXPECT_EQ("+31641600986", r->GetAddress());
  // The digit pairs 21 30 41 01 02 03 read 2012-03-14 10:20:30 once swapped. The second time, a
  // minute later, is when the message was discharged.
  EXPECT_DOUBLE_EQ(MakeDate(2012, 3, 14) + (10 * 3600 + 20 * 60 + 30) / 86400.0, r->GetStatusTimeStamp());
  EXPECT_DOUBLE_EQ(MakeDate(2012, 3, 14) + (10 * 3600 + 21 * 60 + 30) / 86400.0, r->GetDischargeTime());
  EXPECT_EQ(0, r->GetStatus());
  EXPECT_EQ("", r->GetText());
}

TEST_F(SmsRecord, CellBroadcastPageDropsTrailingCarriageReturns)
{
  std::vector<uint8_t> septets = {'H', 0x65, 0x6C, 0x6C, 0x6F};
  // Five letters, then carriage returns up to the 93 septets of a full page. These are padding and
  // must not appear in the text.
  septets.resize(93, 0x0D);
  VZelSMSRecord* r = Make(VZelSMSState_Received);
  // Needed before the PDU text: the broadcast layout has no centre and no address, and the record
  // cannot tell it from the octets.
  r->SetPduLayout(2);
  // The six octets in front are serial 1234, message 0032, coding 00 and 11 for page 1 of 1.
  r->SetPDUText(BytesToHex(Bytes("123400320011") + PackSeptets(septets)));
  EXPECT_EQ(VZelSMSKind_CellBroadcast, r->GetKind());
  EXPECT_EQ("Hello", r->GetText());
  EXPECT_EQ(0x1234, r->GetCbsSerial());
  EXPECT_EQ(0x0032, r->GetCbsMessageId());
  EXPECT_EQ(1, r->GetCbsPage());
  EXPECT_EQ(1, r->GetCbsPages());
}

// A DELIVER from the alphanumeric sender "InternetSMS" (type D0), in UCS2: "тест".
constexpr const char* kAlphanumericDeliver =
    "07919730071111F10414D04937BD2C7797E9D3E614000811309291024061080442043504410442";

TEST_F(SmsRecord, AlphanumericSenderIsGsmTextBothWays)
{
  // The eleven letters are 77 bits, packed into 10 octets, so the address length reads 14 in hex:
  // 20 semi-octets.
  VZelSMSRecord* r = Listed(kAlphanumericDeliver, VZelSMSState_Received);
  EXPECT_EQ(VZelSMSKind_Deliver, r->GetKind());
  EXPECT_EQ(0xD0, r->GetAddressType());
  EXPECT_EQ("InternetSMS", r->GetAddress());
  EXPECT_EQ("тест", r->GetText());

  // The same fields encode to the same octets.
  VZelSMSRecord* e = Make(VZelSMSState_Unknown);
  e->SetScaNumber("+79037011111");
  e->SetByteField(1, 0x04);
  e->SetFlagField(0, true);
  e->SetAddressType(0xD0);
  e->SetAddress("InternetSMS");
  e->SetDataCoding(0x08);
  // 16 quarters is four hours ahead, written as 61 with the digits swapped.
  e->SetTimeStamp(MakeDate(2011, 3, 29) + (19 * 3600 + 20 * 60 + 4) / 86400.0, 16);
  e->SetText("тест");
  ASSERT_TRUE(e->preparePDUpart());
  EXPECT_EQ(kAlphanumericDeliver, e->GetPDUText());

  // A text address keeps its blanks and escaped characters; one of eight septets fills 14 semi-octets.
  for (const char* address : {"Info SMS", "A{b}", "X"}) {
    VZelSMSRecord* s = Submit("hi");
    s->SetAddressType(0xD0);
    s->SetAddress(address);
    ASSERT_TRUE(s->preparePDUpart());
    VZelSMSRecord* back = Listed(s->GetPDUText(), VZelSMSState_Unsent);
    EXPECT_EQ(address, back->GetAddress());
    EXPECT_EQ("hi", back->GetText());
  }
  VZelSMSRecord* eight = Submit("");
  eight->SetAddressType(0xD0);
  eight->SetAddress("Info SMS");
  eight->SetScaMode(0);
  ASSERT_TRUE(eight->preparePDUpart());
  // Without a centre the first octet and the reference take four hex digits, then comes the
  // address: 0E for 14 semi-octets and the type D0.
  EXPECT_EQ("0ED0", eight->GetPDUText().substr(4, 4));

  // The status report's recipient is the same kind of field.
  VZelSMSRecord* report = Listed("000E2A14D04937BD2C7797E9D3E614213041010203802130410112038000", VZelSMSState_Received);
  EXPECT_EQ(VZelSMSKind_StatusReport, report->GetKind());
  EXPECT_EQ("InternetSMS", report->GetAddress());
}

TEST_F(SmsRecord, AnnouncedHeaderWithoutUserDataFails)
{
  struct Case {
    const char* pdu;
    VZelSMSState state;
  } cases[] = {
      {"00F101010C0000000000", VZelSMSState_Unsent},                  // SUBMIT, UDHI set, TP-UDL 0, nothing after it
      {"00440B911346610089F60000208062917314800000", VZelSMSState_Received}, // the same in a DELIVER
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VZelSMSState_ReadFailed, Listed(c.pdu, c.state)->GetState()) << c.pdu;
    // Without the header flag the same PDU is an empty message.
    std::string plain = c.pdu;
    // Position 2 is the high digit of the first octet, after the empty centre "00". Taking away
    // the header flag 0x40 turns F1 into B1 and 44 into 04, with the other flags kept.
    plain[2] = c.pdu[2] == 'F' ? 'B' : '0';
    VZelSMSRecord* r = Listed(plain, c.state);
    EXPECT_EQ(c.state, r->GetState()) << plain;
    EXPECT_EQ("", r->GetText());
  }
}

TEST_F(SmsRecord, TruncatedPdusFailWithoutReadingPastTheEnd)
{
  const std::string full = kDeliver;
  // Cuts after each whole octet, from the first alone to all but the last. The announced lengths
  // no longer match what is there, and even one missing octet of text must fail the record.
  for (size_t cut = 2; cut < full.size(); cut += 2) {
    VZelSMSRecord* r = Listed(full.substr(0, cut), VZelSMSState_Received);
    EXPECT_EQ(VZelSMSState_ReadFailed, r->GetState()) << cut;
  }
}

} // namespace
