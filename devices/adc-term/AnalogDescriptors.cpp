/*
 * Finds the measuring scales of a module's analog inputs: unit, decimals, value range and raw
 * range per input. A type code and generation select a descriptor file, whose form gives the file
 * name, the number of inputs and a built-in line for each. The file is looked for in a list of
 * folders, and every input's line is parsed by the same parser as the built-in one, which steps in
 * when the key is absent or its range cannot be used. Each scale remembers which of these
 * happened, and the notes for the user are made from that afterwards.
 */
#include "devices/adc-term/AnalogDescriptors.h"

#include "foundation/ZelFormat.h"
#include "foundation/ZelScanners.h"
#include "foundation/ZelTokens.h"
#include "model/ModelServices.h"
#include "platform/FilePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace {

// A scale line of the built-in tables; \" is one double quote.
std::string Line(const char* unit, const char* numbers) { return std::string("\"") + unit + "\", " + numbers; }

// The forms are function statics, so the returned reference stays valid for callers to keep. A
// form that reuses another's DefaultLines must be defined below it.
const TAnalogDescriptorForm& DescriptorForm(TAnalogDescriptorFile file)
{
  const std::string volts = Line(" V", "1, 0, 100"), milliamps = Line(" mA", "1, 0, 200");
  // The literal is split before C because C is a hex digit and would otherwise be read as part of
  // the \xB0 escape.
  const std::string celsius = Line(" \xC2\xB0" "C", "0, 0, 100"), mains = Line(" V", "1, 0, 275");
  static const TAnalogDescriptorForm generation1{
      "Cf19D382.cfg", 8, false, 0, 255, {volts, volts, volts, milliamps, milliamps, celsius, celsius, mains}};
  // These lines have two more numbers, the raw ends, which the parser reads only for forms whose
  // RawInLine is true.
  const std::string wideCelsius = Line(" \xC2\xB0" "C", "1, -32768, 32767, -32768, 32767");
  const std::string wideVolts = Line(" V", "1, 0, 100, -4000, 4000");
  const std::string wideMilliamps = Line(" mA", "1, 0, 200, -4000, 4000");
  const std::string wideMains = Line(" V", "1, 0, 275, -4000, 4000");
  static const TAnalogDescriptorForm generation2{
      "Cf19D382w.cfg", 8, true, -32768, 32767,
      {wideCelsius, wideVolts, wideVolts, wideMilliamps, wideMilliamps, wideCelsius, wideCelsius, wideMains}};
  static const TAnalogDescriptorForm a2{"CfA2D380v1.cfg", 8, false, 0, 255, generation1.DefaultLines};
  static const TAnalogDescriptorForm a3{
      "CfA3D380v1.cfg", 8, false, 0, 255, {celsius, celsius, celsius, celsius, volts, volts, volts, mains}};
  static const TAnalogDescriptorForm u23{"Cf23D382.cfg", 8, false, 0, 255, generation1.DefaultLines};
  static const TAnalogDescriptorForm u23w{"Cf23D382w.cfg", 8, true, -32768, 32767, generation2.DefaultLines};
  const std::string percent = Line(" %", "0, 0, 100"), small = Line(" V", "0, 0, 32");
  const std::string amps = Line(" A", "1, 0, 32"), hot = Line(" \xC2\xB0" "C", "0, 0, 200");
  static const TAnalogDescriptorForm u30{
      "Cf30D382.cfg", 9, false, -32768, 32767, {percent, percent, percent, small, small, amps, amps, small, hot}};
  switch (file) {
  case TAnalogDescriptorFile::Cf19D382: return generation1;
  case TAnalogDescriptorFile::CfA2D380v1: return a2;
  case TAnalogDescriptorFile::CfA3D380v1: return a3;
  case TAnalogDescriptorFile::Cf19D382w: return generation2;
  case TAnalogDescriptorFile::Cf23D382: return u23;
  case TAnalogDescriptorFile::Cf23D382w: return u23w;
  case TAnalogDescriptorFile::Cf30D382: return u30;
  }
  throw std::invalid_argument("AnalogDescriptorForm: unknown file");
}

// A token is a number only when the whole of it is one ("10V" is not).
int ScaleNumber(const std::string& token, int def)
{
  // Text after the digits, a leading plus sign or a number too large for int all give def, so
  // "1.5" and "+5" do too.
  int value = 0;
  const char* end = token.data() + token.size();
  const auto [at, ec] = std::from_chars(token.data(), end, value);
  return ec == std::errc() && at == end && !token.empty() ? value : def;
}

// Multiplies by 10 to the power of decimals. In 64 bits even the largest int with the parser's
// limit of 6 decimals stays in range, so callers can test the result before narrowing it.
int64_t Scaled(int value, int decimals)
{
  int64_t v = value;
  for (int i = 0; i < decimals; ++i) v *= 10;
  return v;
}

// The edits read below their lower end by one, so that end stays above the least int.
bool FitsInt(int64_t v) { return v > INT32_MIN && v <= INT32_MAX; }

} // namespace

const TAnalogDescriptorForm& AnalogDescriptorForm(TAnalogDescriptorFile file) { return DescriptorForm(file); }

// Generation 3 shares the file of generation 1, while generation 2 has its own wide form. For
// example, 0x19D382 with generation 2 gives Cf19D382w, with 1 or 3 Cf19D382. Type 0x30D382 ignores
// the generation; any other pairing throws.
TAnalogDescriptorFile AnalogDescriptorFileFor(uint32_t typeCode, int generation)
{
  const bool known = generation >= 1 && generation <= 3;
  switch (typeCode) {
  case 0x19D382:
    if (known) return generation == 2 ? TAnalogDescriptorFile::Cf19D382w : TAnalogDescriptorFile::Cf19D382;
    break;
  case 0x23D382:
    if (known) return generation == 2 ? TAnalogDescriptorFile::Cf23D382w : TAnalogDescriptorFile::Cf23D382;
    break;
  case 0xA2D380:
    if (generation == 1) return TAnalogDescriptorFile::CfA2D380v1;
    break;
  case 0xA3D380:
    if (generation == 1) return TAnalogDescriptorFile::CfA3D380v1;
    break;
  case 0x30D382: return TAnalogDescriptorFile::Cf30D382;
  }
  throw std::invalid_argument("AnalogDescriptorFileFor: no descriptor file for this type and generation");
}

// The ends as integers in units of the last decimal: Low 0, High 100 and Decimals 1 give 0 and
// 1000. The narrowing to int keeps the value only for scales that AnalogScaleRangeUnusable does
// not reject.
int TAnalogScale::ShownMin() const { return int(Scaled(Low, Decimals)); }
int TAnalogScale::ShownMax() const { return int(Scaled(High, Decimals)); }
std::string TAnalogScale::UnitUi() const { return modelsvc::UiDefaultLossy(UnitUtf8); }

TAnalogScale ParseAnalogScaleLine(std::string_view lineUtf8, const TAnalogDescriptorForm& form)
{
  std::string rest(lineUtf8), token;
  // Each call uses up the front of rest, so the calls below must stay in the order of the fields
  // in the line.
  const auto next = [&]() {
    CutSpaces(rest, " \t");
    CutToken(rest, token);
    return token;
  };
  TAnalogScale s;
  // A unit written with character codes ("#176") is in the Windows code page of the files.
  s.UnitUtf8 = Utf8OrWindows1250(next());
  // The limit of 6 decimals also bounds the loop in Scaled; a 9 in the file becomes 6.
  s.Decimals = std::clamp(ScaleNumber(next(), 0), 0, 6);
  s.Low = ScaleNumber(next(), 0);
  s.High = ScaleNumber(next(), 100);
  s.RawLow = form.RawLow;
  s.RawHigh = form.RawHigh;
  if (form.RawInLine) {
    s.RawLow = ScaleNumber(next(), form.RawLow);
    s.RawHigh = ScaleNumber(next(), form.RawHigh);
  }
  // Provisional: the parser cannot tell where the line came from, so AnalogScalesFromIni
  // overwrites this for built-in lines.
  s.Origin = TAnalogScale::TOrigin::File;
  return s;
}

// Equal ends leave no range to scale over, but reversed ends are accepted. The difference is
// tested as well because both ends can fit while the span does not: -2000000000 to 2000000000
// spans 4000000000, beyond int.
bool AnalogScaleRangeUnusable(const TAnalogScale& s)
{
  const int64_t shownMin = Scaled(s.Low, s.Decimals), shownMax = Scaled(s.High, s.Decimals);
  // Word levels hold -32768..32767 or 0..65535; other raw ends cannot be stored.
  const auto inWord = [](int raw) { return raw >= -32768 && raw <= 65535; };
  return s.Low == s.High || s.RawLow == s.RawHigh || !FitsInt(shownMin) || !FitsInt(shownMax) ||
         !FitsInt(shownMax - shownMin) || !inWord(s.RawLow) || !inWord(s.RawHigh);
}

TAnalogScales AnalogScalesFromIni(TAnalogDescriptorFile file, const VZelIniFile& ini)
{
  const TAnalogDescriptorForm& form = DescriptorForm(file);
  TAnalogScales scales;
  scales.File = file;
  scales.State = ini.State();
  scales.Problem = ini.Problem();
  for (int i = 0; i < form.Inputs; ++i) {
    const std::string& builtIn = form.DefaultLines[size_t(i)];
    // The device pages read each line into a buffer of 250 characters.
    const std::string line = ini.GetString("Analog Inputs", std::to_string(i), builtIn, 250);
    TAnalogScale s = ParseAnalogScaleLine(line, form);
    // GetString has already put the built-in line in place of an absent key, so the key is looked
    // up again to tell the two cases apart.
    const bool fromFile = ini.Value("Analog Inputs", std::to_string(i)).has_value();
    if (!fromFile) {
      s.Origin = TAnalogScale::TOrigin::BuiltIn;
    } else if (AnalogScaleRangeUnusable(s)) {
      // The whole line is replaced, unit and decimals included, so no part of the rejected scale
      // is mixed with the built-in one.
      s = ParseAnalogScaleLine(builtIn, form);
      s.Origin = TAnalogScale::TOrigin::BuiltInForRange;
    }
    scales.Inputs.push_back(std::move(s));
  }
  return scales;
}

TAnalogScales ReadAnalogScales(TAnalogDescriptorFile file, const std::vector<std::string>& folders)
{
  const std::string name = DescriptorForm(file).FileName;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string path =
        platform::PathFromQString(QDir(platform::PathToQString(folder)).filePath(QString::fromLatin1(name.c_str())));
    const VZelIniFile ini = VZelIniFile::Load(path);
    // Only an absent file lets the search go on. An unreadable one ends it, and its state and
    // problem reach the notes instead of being hidden by a file in a later folder.
    if (ini.State() == VZelIniFile::TState::Absent) continue;
    TAnalogScales scales = AnalogScalesFromIni(file, ini);
    scales.PathFound = path;
    return scales;
  }
  // With no file found, an empty ini gives every input its built-in scale, and PathFound is not
  // set.
  return AnalogScalesFromIni(file, VZelIniFile());
}

// The order is the priority: a file in the user's data folder wins over one beside the program. Qt
// knows the program's folder only once the application object exists.
std::vector<std::string> AnalogDescriptorFolders()
{
  std::vector<std::string> folders;
  const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (!userData.isEmpty()) folders.push_back(platform::PathFromQString(userData));
  if (QCoreApplication::instance()) folders.push_back(platform::PathFromQString(QCoreApplication::applicationDirPath()));
  return folders;
}

TAnalogScales ReadAnalogScales(TAnalogDescriptorFile file) { return ReadAnalogScales(file, AnalogDescriptorFolders()); }

std::vector<std::string> AnalogScalesNotes(const TAnalogScales& scales)
{
  std::vector<std::string> notes;
  const std::string path = modelsvc::UiDefaultLossy(scales.PathFound);
  if (scales.State == VZelIniFile::TState::Unreadable) {
    notes.push_back(FormatArgs(modelsvc::Text("AnalogDescriptors", "NoteUnreadable",
                                              "Soubor s popisem analogových vstupů %1 nelze přečíst (%2); "
                                              "analogové vstupy mají vestavěná měřítka."),
                               {path, modelsvc::UiDefaultLossy(scales.Problem)}));
  }
  for (size_t i = 0; i < scales.Inputs.size(); ++i) {
    // An absent key is normal and gets no note; only a key that was present and rejected does.
    // Keys count from 0 and inputs from 1, so i = 2 reports key 2 and input 3.
    if (scales.Inputs[i].Origin != TAnalogScale::TOrigin::BuiltInForRange) continue;
    notes.push_back(FormatArgs(modelsvc::Text("AnalogDescriptors", "NoteEmptyRange",
                                              "Klíč %1 souboru %2 nedává použitelný rozsah; analogový vstup %3 "
                                              "má vestavěné měřítko."),
                               {int(i), path, int(i + 1)}));
  }
  return notes;
}
