/*
 * Brings texts in the device's code page into a form their fields can hold. ApplyConstraint works
 * on the stored setting and reports whether it changed something, whereas Admit works on the bytes
 * handed to it and says whether they can be taken, naming the refused characters. Folding to plain
 * letters comes before filtering, since a fold can produce characters the filter must see. The
 * prefix rules step single characters until strings no longer begin one another, and the last
 * constraint only warns.
 */
#include "model/TextConstraints.h"

#include "model/ModelServices.h"
#include "foundation/Utf8Text.h"
#include "platform/CodePage.h"

#include <QChar>

#include <algorithm>

// Code page 1250 letters and signs to plain ASCII, for the bytes 0x80 to 0xFF.
const std::array<uint8_t, 128> AsciiFoldTable = {
    0x45, 0x2A, 0x2C, 0x2A, 0x27, 0x5F, 0x2B, 0x2B, 0x2A, 0x25, 0x53, 0x3C, 0x53, 0x54, 0x5A, 0x5A,  // 8_
    0x2A, 0x27, 0x27, 0x27, 0x27, 0x2A, 0x2D, 0x2D, 0x2A, 0x27, 0x73, 0x3E, 0x73, 0x74, 0x7A, 0x7A,  // 9_
    0x20, 0x27, 0x27, 0x4C, 0x2A, 0x41, 0x2F, 0x53, 0x27, 0x43, 0x53, 0x3C, 0x2D, 0x2D, 0x52, 0x5A,  // A_
    0x5F, 0x5F, 0x5F, 0x6C, 0x27, 0x75, 0x50, 0x2E, 0x2C, 0x61, 0x73, 0x3E, 0x4C, 0x27, 0x6C, 0x7A,  // B_
    0x52, 0x41, 0x41, 0x41, 0x41, 0x4C, 0x43, 0x43, 0x43, 0x45, 0x45, 0x45, 0x45, 0x49, 0x49, 0x44,  // C_
    0x44, 0x4E, 0x4E, 0x4F, 0x4F, 0x4F, 0x4F, 0x78, 0x52, 0x55, 0x55, 0x55, 0x55, 0x59, 0x54, 0x42,  // D_
    0x72, 0x61, 0x61, 0x61, 0x61, 0x6C, 0x63, 0x63, 0x63, 0x65, 0x65, 0x65, 0x65, 0x69, 0x69, 0x64,  // E_
    0x64, 0x6E, 0x6E, 0x6F, 0x6F, 0x6F, 0x6F, 0x2D, 0x72, 0x75, 0x75, 0x75, 0x75, 0x79, 0x74, 0x27,  // F_
};

uint8_t AsciiFold(uint8_t ch) { return ch >= 0x80 ? AsciiFoldTable[ch - 0x80] : ch; }

namespace {

// Both arrays are indexed by the byte minus 0x80. A form may be several characters long, which
// AsciiFoldTable cannot express; wide is 0 where the byte does not decode to exactly one
// character.
struct PlainForms {
  std::array<std::string, 128> form;
  std::array<char16_t, 128> wide{};
};

// A letter keeps its own plain form (never another letter: "ß" is "ss", not "B"); a sign the table's.
const PlainForms& Forms()
{
  // Built on the first call and shared afterwards, so the code page conversion runs once per byte
  // value.
  static const PlainForms forms = [] {
    PlainForms f;
    for (int b = 0x80; b < 0x100; ++b) {
      const std::u16string wide = CodePageToWide(std::string(1, char(b)), kDeviceCodePage);
      const char16_t ch = wide.size() == 1 ? wide[0] : 0;
      const std::u16string plain = ch ? PlainForm(ch) : std::u16string();
      f.wide[size_t(b - 0x80)] = ch;
      // The euro is no letter but still takes its plain form; other signs, and letters without a
      // plain form, use the table.
      if (plain.empty() || (!QChar(ch).isLetter() && ch != u'€')) {
        f.form[size_t(b - 0x80)] = std::string(1, char(AsciiFoldTable[size_t(b - 0x80)]));
        continue;
      }
      // The cast keeps one byte per character, so this relies on PlainForm giving ASCII.
      for (char16_t p : plain) f.form[size_t(b - 0x80)] += char(p);
    }
    return f;
  }();
  return forms;
}

} // namespace

// The result can be longer than the input ("ß" gives "ss"), so a length limit has to be checked
// afterwards.
std::string PlainDeviceText(std::string_view bytes, std::u16string* letters)
{
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const uint8_t b = uint8_t(ch);
    if (b < 0x80) {
      out += ch;
      continue;
    }
    out += Forms().form[b - 0x80];
    const char16_t wide = Forms().wide[b - 0x80];
    // Characters are added to letters, each once, without clearing it, which lets ChangePlain
    // gather one list over many calls.
    if (letters && wide && letters->find(wide) == std::u16string::npos) *letters += wide;
  }
  return out;
}

namespace {

// Only ASCII letters change case, so words that differ in the case of an accented letter stay
// different.
char Upper(char ch) { return (ch >= 'a' && ch <= 'z') ? char(ch - 'a' + 'A') : ch; }

std::string UpperAscii(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), Upper);
  return s;
}

// A character of a set: before the set's first zero byte; a zero byte never belongs. Built once per
// filtering, so a long text costs one look-up per character.
class CharSet {
public:
  explicit CharSet(const std::string& set)
  {
    for (char ch : set) {
      if (ch == '\0') break;
      // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
      In[uint8_t(ch)] = true;
    }
  }
  bool Has(char ch) const { return ch != '\0' && In[uint8_t(ch)]; }

private:
  std::array<bool, 256> In{};
};

// A filtered text is one line of the device's (a name, a word): a line end, a tab or another control
// character is refused by its code, as typing one into its line is.
bool Refuses(const CharSet& set, bool useAllowed, char ch)
{
  const uint8_t b = uint8_t(ch);
  // With a forbidden set that is empty, only control characters are refused.
  return b < 0x20 || b == 0x7F || (useAllowed ? !set.Has(ch) : set.Has(ch));
}

bool SameStart(const std::string& a, const std::string& b, size_t n) { return a.compare(0, n, b, 0, n) == 0; }

} // namespace

// Gives the next character for a clashing position: '5' gives '6' and '9' goes on to 'A', while
// letters wrap within their own case.
char StepPrefixChar(char ch)
{
  switch (ch) {
  case '9': return 'A';
  case 'Z': return 'A';
  case 'z': return 'a';
  case '\xFF': return '0';  // no next code: start again with a plain character
  default: return char(uint8_t(ch) + 1);
  }
}

// ---------------------------------------------------------------------------------------------

VSettingVarByteArray& VSVBA_Constraint::String() const { return static_cast<VSettingVarByteArray&>(*Parent()); }

std::string VSVBA_Constraint::GetValue() { return String().GetBytes(); }

bool VSVBA_ConstraintSubstrIC::ApplyConstraint()
{
  const std::string& value = String().GetBytes();
  // The words go by moving the start, so a text of many of them is not copied once per word.
  size_t start = 0;
  // Rounds repeat until one removes nothing, because a word may come to the front only after
  // another has gone: with the words "AB" and "CD", "cdabX" loses "cd" in the first round and "ab"
  // in the second, leaving "X".
  bool deleted;
  do {
    deleted = false;
    for (const std::string& word : Words) {
      // An empty word would match in every round and the loop would never end. Since start never
      // passes the end of value, the subtraction cannot wrap.
      if (word.empty() || value.size() - start < word.size()) continue;
      if (UpperAscii(value.substr(start, word.size())) == UpperAscii(word)) {
        start += word.size();
        deleted = true;
      }
    }
  } while (deleted);
  return String().ChangeValue(value.substr(start), TLoadProblem::lpReserved);
}

namespace {

// Folds a constrained text; a file's text is told with the characters that changed.
bool ChangePlain(VSettingVarByteArray& string, const std::string& value, bool keepEuro = false)
{
  std::u16string letters;
  std::string plain;
  if (!keepEuro) {
    plain = PlainDeviceText(value, &letters);
  } else {
    // Going byte by byte lets 0x80 through unfolded while the other bytes are still folded and
    // noted.
    for (char ch : value) plain += ch == '\x80' ? std::string(1, ch) : PlainDeviceText(std::string_view(&ch, 1), &letters);
  }
  if (plain == value) return false;
  const std::string place = string.XmlPlace();
  // The report precedes the change so that it shows the text as it was, even if value refers to
  // the setting's own bytes.
  if (!place.empty()) ReportFoldedLetters(place, WideToUtf8(CodePageToWide(value, kDeviceCodePage)), letters, true);
  return string.ChangeValue(plain);
}

} // namespace

bool VSVBA_ConstraintSubChar::ApplyConstraint()
{
  // Folding goes first because it can bring Char in: with Char 's', "ß" becomes "ss" and both are
  // then removed.
  bool changed = ChangePlain(String(), String().GetBytes());
  std::string value = String().GetBytes();
  value.erase(std::remove(value.begin(), value.end(), Char), value.end());
  // ChangeValue stands left of the ||, so it runs even when the fold has already changed the text.
  return String().ChangeValue(value, TLoadProblem::lpAdjusted) || changed;
}

bool VSVBA_ConstraintSubChar::Admit(std::string& bytes, std::u16string& letters) const
{
  bytes = PlainDeviceText(bytes, &letters);
  if (bytes.find(Char) == std::string::npos) return true;
  // On refusal letters is overwritten and names only the refused character; on success it holds
  // the folded ones.
  letters = CodePageToWide(std::string(1, Char), kDeviceCodePage);
  return false;
}

bool VSVBA_ConstraintSubChars::ApplyConstraint()
{
  const bool changed = Filter.fold && ChangePlain(String(), String().GetBytes());
  std::string value = String().GetBytes();
  // A non-empty allowed set decides alone; forbidden counts only when allowed is empty.
  const bool useAllowed = !Filter.allowed.empty();
  const CharSet set(useAllowed ? Filter.allowed : Filter.forbidden);
  value.erase(std::remove_if(value.begin(), value.end(), [&](char ch) { return Refuses(set, useAllowed, ch); }),
              value.end());
  return String().ChangeValue(value, TLoadProblem::lpAdjusted) || changed;
}

bool VSVBA_ConstraintSubChars::Admit(std::string& bytes, std::u16string& letters) const
{
  if (Filter.fold) bytes = PlainDeviceText(bytes, &letters);
  const bool useAllowed = !Filter.allowed.empty();
  const CharSet set(useAllowed ? Filter.allowed : Filter.forbidden);
  std::string refused;
  for (char ch : bytes)
    if (Refuses(set, useAllowed, ch) && refused.find(ch) == std::string::npos) refused += ch;
  if (refused.empty()) return true;
  letters = CodePageToWide(refused, kDeviceCodePage);
  return false;
}

bool VSVBA_ConstraintDifPref::ApplyConstraint()
{
  if (!Other) return false;
  const std::string& a = String().GetBytes();
  const std::string& b = Other->GetBytes();
  // Equality over the shorter length means that one string begins the other or both are the same;
  // an empty string clashes with nothing.
  const size_t n = std::min(a.size(), b.size());
  if (n == 0 || !SameStart(a, b, n)) return false;
  // This string gives way if it is accepted; otherwise it stays as it is and Other changes.
  VSettingVarByteArray& target = String().IsAccepted() ? String() : *Other;
  std::string changed = target.GetBytes();
  // The last shared character is stepped: for "12" and "123" the target becomes "13" or "133".
  changed[n - 1] = StepPrefixChar(changed[n - 1]);
  return target.ChangeValue(changed, TLoadProblem::lpPrefix);
}

bool VSVBA_ConstraintDifPrefX::ApplyConstraint()
{
  bool changed = false;
  for (VSettingVarByteArray* s : Strings) {
    if (!s || s == &String() || !s->IsAccepted()) continue;
    const std::string& a = String().GetBytes();
    const size_t n = std::min(a.size(), s->GetBytes().size());
    if (n == 0 || !SameStart(a, s->GetBytes(), n)) continue;
    std::string value = s->GetBytes();
    // Both strings hold the same byte at this position, so stepping this one's is the same as
    // stepping the other's.
    value[n - 1] = StepPrefixChar(a[n - 1]);
    changed |= s->ChangeValue(value, TLoadProblem::lpPrefix);
  }
  return changed;
}

// ---------------------------------------------------------------------------------------------

VSVBA_ConstraintDifPrefAll::VSVBA_ConstraintDifPrefAll(std::vector<VSVBA_PelString*> strings, bool ignoreCase)
    : Strings(std::move(strings)), IgnoreCase(ignoreCase)
{
}

// Cleans all the strings, then changes those that clash until none begins another or the bounds
// run out. A string marked fixed is not changed again; one marked edited becomes fixed at the
// start of the next cycle and until then is left out of comparisons. Strings not yet accepted
// start as edited, so they keep their text and the accepted ones give way: with a new "12", an
// accepted "123" becomes "133".
bool VSVBA_ConstraintDifPrefAll::ApplyConstraint()
{
  const size_t n = Strings.size();
  std::vector<bool> fixed(n, false), edited(n, false);
  bool result = false;
  int changes = 0;
  for (size_t j = 0; j < n; ++j) {
    if (!Strings[j]->IsAccepted()) {
      edited[j] = true;
      ++changes;
    }
    std::string cleaned;
    cleaned.reserve(Strings[j]->GetBytes().size());
    for (char ch : Strings[j]->GetBytes())
      if (uint8_t(ch) >= 0x20) cleaned += ch;
    bool changed = Strings[j]->ChangeValue(cleaned, TLoadProblem::lpAdjusted);
    // 0x80 stays, as these texts always kept it.
    changed |= ChangePlain(*Strings[j], cleaned, true);
    if (changed) {
      result = true;
      ++changes;
    }
  }
  auto folded = [this](const std::string& s) { return IgnoreCase ? UpperAscii(s) : s; };
  // Each cycle settles at least one more string; the bounds only guard against rule sets that
  // never settle.
  const int maxCycles = int(n) * 4 + 16;
  // The cycles start only if some string was unaccepted or altered by the cleaning above.
  for (int cycle = 0; changes > 0 && cycle < maxCycles; ++cycle) {
    changes = 0;
    for (size_t j = 0; j < n; ++j) {
      if (edited[j]) fixed[j] = true;
      edited[j] = false;
    }
    // Going from the end makes the later of two unfixed strings give way.
    for (size_t l = n; l-- > 0;) {
      if (fixed[l] || Strings[l]->GetBytes().empty()) continue;
      std::string t = Strings[l]->GetBytes();
      // p keeps the text from before the stepping, so a position that has run through its range
      // can be seen to be back where it began.
      std::string p = t;
      std::string c = folded(t);
      bool insertedAtStart = false;
      for (int pass = 0; pass < 512; ++pass) {
        bool found = false;
        for (size_t m = 0; m < n; ++m) {
          const std::string& other = Strings[m]->GetBytes();
          if (m == l || edited[m] || other.empty()) continue;
          const size_t len = std::min(other.size(), t.size());
          const std::string o = folded(other);
          if (!SameStart(o, c, len)) continue;
          found = true;
          const char oc = o[len - 1];
          // At the end of a range the character returns to its starting value instead of going on
          // to the next range. The test uses the folded character, but the step is made on t,
          // which keeps its own case.
          t[len - 1] = (oc == '9' || oc == 'Z' || oc == 'z') ? p[len - 1] : StepPrefixChar(t[len - 1]);
          if (t == p) {
            // No free character was left here, so the string grows: "19" clashing with "19"
            // becomes "109", which no longer shares its first two characters.
            t.insert(len > 1 ? len - 1 : 0, 1, '0');
            p = t;
            if (len == 1) insertedAtStart = true;
          }
          c = folded(t);
        }
        if (!found || insertedAtStart) break;
      }
      if (Strings[l]->ChangeValue(t, TLoadProblem::lpPrefix)) {
        result = true;
        ++changes;
        // A string with a new first character stays unfixed, since its passes stopped early; the
        // counted change asks for another cycle that compares it again.
        if (!insertedAtStart) edited[l] = true;
      }
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------------

bool VSVBA_ConstraintDifValsWarn::ApplyConstraint()
{
  IUniModule* controller = GetModelServices().controller;
  VSettingTop* root = controller ? controller->SettingsRoot() : nullptr;
  // Only a change being made is worth a warning; a build, a load or a read accepts what it holds.
  if (!root || root->PassRound != 0 || root->Accepting()) return false;
  const std::string& value = String().GetBytes();
  for (VSettingVarByteArray* s : Others) {
    // Equality with an accepted string raises no box; only others still waiting to be accepted
    // count.
    if (!s || s == &String() || s->IsAccepted() || s->GetBytes() != value) continue;
    modelsvc::AppBox(modelsvc::SuffixedText(Section, Key, "Stejné hodnoty nedávají smysl"), MB_ICONWARNING);
    break;
  }
  // The equal values are left as they are, so no change is ever reported.
  return false;
}
