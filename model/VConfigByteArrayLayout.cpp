// The image joined to the layout and settings trees, and the raw image file ".eep".
#include "foundation/ZelUtils.h"
#include "model/LoadChanges.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/VSetting.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

#include <algorithm>

namespace {

VSettingTop* SettingsRoot()
{
  IUniModule* c = GetModelServices().controller;
  return c ? c->SettingsRoot() : nullptr;
}

void ShowLayoutResult(bool ok)
{
  if (IMainWindow* w = GetModelServices().mainWindow) w->ShowLayoutResult(ok);
}

void ErrorReadingBox(const char* def)
{
  modelsvc::AppBox(modelsvc::SuffixedText("Texts", "ErrorReadingEep", def), MB_ICONERROR);
}

class PassRoundRaise {
public:
  explicit PassRoundRaise(VSettingTop* root) : root_(root)
  {
    if (root_) ++root_->PassRound;
  }
  ~PassRoundRaise()
  {
    if (root_) --root_->PassRound;
  }

private:
  VSettingTop* root_;
};

// Sets a flag for a scope and gives back the value it found, so scopes may nest.
class FlagGuard {
public:
  FlagGuard(bool& flag, bool value) : flag_(flag), was_(flag) { flag_ = value; }
  ~FlagGuard() { flag_ = was_; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

private:
  bool& flag_;
  const bool was_;
};

bool ReadExactly(QIODevice& file, char* data, qint64 size) { return file.read(data, size) == size; }

bool WriteExactly(QIODevice& file, const char* data, qint64 size) { return file.write(data, size) == size; }

} // namespace

int VConfigByteArray::Interpret(ImageOrigin origin)
{
  VSettingTop* settings = SettingsRoot();
  PartsPlaced_.clear();
  Jumps_.clear();
  MeasuredJumps_.clear();
  RefusedWord_ = MeasuredAstray_ = {};
  FlagGuard interpreting(Interpreting_, true);
  bool missing = false;
  Root_->Measure(*this, 0, eeSourceShowing, missing);
  missing = false;
  MeasuredAstray_ = {};
  MeasuredJumps_.clear();
  const int length = Root_->Measure(*this, 0, eeSourceShowing, missing);
  // A file's load says why it failed in its one box, once the configuration held before is back.
  const bool boxed = origin != ImageOrigin::File;
  if (missing) {
    RefusedWord_ = MeasuredAstray_;
    if (boxed) ErrorReadingBox("Chyba při Interpretaci nastavení zařízení");
    if (settings) settings->RequestRevert();
    return -1;
  }
  ChecksumWarning = false;
  ErasedGroupWordsRead = PlacedGroupWordsRead = 0;
  ZeroRecord_ = {};
  int position = 0;
  const bool error = Root_->Read(*this, position, length) || (ErasedGroupWordsRead > 0 && PlacedGroupWordsRead > 0);
  int result;
  if (error || position != length) {
    if (RefusedWord_.word < 0) RefusedWord_ = ZeroRecord_.word >= 0 ? ZeroRecord_ : MeasuredAstray_;
    if (boxed) ErrorReadingBox("Chyba při interpretaci nastavení zařízení");
    if (settings) settings->RequestRevert();
    result = -1;
  } else {
    // A file's check sum is told with the load's other changes: the settings stand as the file has
    // them, and the next save or write gives them a new check sum.
    if (ChecksumWarning && origin == ImageOrigin::File)
      ReportLoadChange(modelsvc::SuffixedText("Texts", "WarningReadingEepFile",
                                              "Nastavení v souboru nesouhlasí s jeho kontrolním součtem (soubor byl "
                                              "změněn nebo poškozen): převzata jsou, jak je soubor má, a uložení "
                                              "nebo zápis jim dá nový kontrolní součet"));
    else if (ChecksumWarning)
      modelsvc::AppBox(modelsvc::SuffixedText("Texts", "WarningReadingEep", "Konfigurace v zařízení obsahuje chyby"),
                       MB_ICONWARNING);
    if (settings) settings->RequestAccept();
    result = position;
  }
  if (IUniModule* c = GetModelServices().controller)
    if (IPluggedMemoryMap* module = c->CurrentModule()) module->AfterBuild();
  return result;
}

bool VConfigByteArray::MayPlace(const VESAddr& word, const std::string& shareKind, int address, int length,
                                int position)
{
  bool may = address >= 0 && address + std::max(length, 0) <= UsedLength;
  // A part of no bytes reads nothing, wherever it is said to lie.
  if (may && address < position && length > 0)
    may = !shareKind.empty() && std::any_of(PartsPlaced_.begin(), PartsPlaced_.end(), [&](const PlacedPart& p) {
            return p.from == address && p.kind == shareKind;
          });
  // Past a record that read as absent by its zero address the walk left that record's bytes unread.
  const bool overZeroRecord = may && length > 0 && address > position && ZeroRecord_.word >= 0;
  if (overZeroRecord) may = false;
  if (may && length > 0 && address == position) ZeroRecord_ = {};
  if (!may) {
    RefusedWord refused = overZeroRecord ? ZeroRecord_ : RefusedWord{word.WordAt(), address};
    // The program lays every part out where the one before ends: a part met inside the bytes a part
    // placed past a gap took is there as it should be, and the word that jumped is the damaged one.
    for (auto j = Jumps_.rbegin(); j != Jumps_.rend() && address >= 0 && address < position; ++j)
      if (j->from <= address) {
        refused = j->word;
        break;
      }
    if (RefusedWord_.word < 0) RefusedWord_ = refused;
    return false;
  }
  if (length > 0) {
    PartsPlaced_.push_back({address, shareKind});
    if (address > position) Jumps_.push_back({position, {word.WordAt(), address}});
  }
  return true;
}

void VConfigByteArray::RefuseWord(const VESAddr& word, int address) { RefuseWord(word.WordAt(), address); }

void VConfigByteArray::RefuseWord(int wordAt, int address)
{
  if (RefusedWord_.word < 0) RefusedWord_ = {wordAt, address};
}

void VConfigByteArray::NoteZeroAddressRecord(int wordAt)
{
  if (Interpreting_ && ZeroRecord_.word < 0) ZeroRecord_ = {wordAt, 0};
}

void VConfigByteArray::NoteMeasuredPlace(const VESAddr& word, int address, int position)
{
  if (!Interpreting_ || MeasuredAstray_.word >= 0) return;
  if (address > position && address <= UsedLength) {
    MeasuredJumps_.push_back({position, {word.WordAt(), address}});
    return;
  }
  if (address >= position && address <= UsedLength) return;
  MeasuredAstray_ = {word.WordAt(), address};
  // As a read names it: a part pointed back into what a part placed past a gap took is where the
  // program put it, and the word that jumped is the damaged one.
  for (auto j = MeasuredJumps_.rbegin(); j != MeasuredJumps_.rend() && address >= 0 && address < position; ++j)
    if (j->from <= address) {
      MeasuredAstray_ = j->word;
      break;
    }
}

bool VConfigByteArray::mirror2Showing()
{
  for (int a = 0; a < ImageLength; ++a) {
    if (MirrorTags[a] != eeTagValid) continue;
    if (ShowingTags[a] == eeTagValid) {
      if (Showing[a] != Mirror[a])
        modelsvc::ErrorBox("VConfigByteArray.mirror2Showing: mirror and showing valid, but not equal");
    } else {
      setShowingByte(a, Mirror[a]);
    }
  }
  Root_->MarkChanged(true);
  const int r = Interpret();
  UsedLength = std::max(r, 0);
  return r >= 0;
}

int VConfigByteArray::GetLengthToRead()
{
  bool missing = false;
  int length = Root_->Measure(*this, 0, eeSourceMirror, missing);
  if (missing) {
    ++length;
    DebugNote("Je to šťastné? To jako bajt vrací expected=0??");
  }
  return std::min(length, MemorySize);
}

bool VConfigByteArray::LayoutSettings(bool force, bool blankHeader)
{
  int position = 0;
  Root_->Write(*this, position, true);
  position = 0;
  const bool measured = Root_->Write(*this, position, true);
  if (!force && MemorySize < position) {
    modelsvc::AppBox(modelsvc::SuffixedText("Texts", "ConfigLong", "Nastavení se nevejde do paměti zařízení!"),
                     MB_ICONERROR);
    return false;
  }
  ShowLayoutResult(measured);

  // The used length starts from the measured one: a layout that got shorter since the last one
  // (a shortened text, a save with the full layout) must not keep the old length in the used-length
  // word or in a saved file.
  UsedLength = position;
  ClearShowingTags();
  position = 0;
  const bool written = Root_->Write(*this, position, false);
  ClearShowingTags();
  if (!written) return false;

  position = 0;
  {
    PassRoundRaise raise(SettingsRoot());
    Root_->Write(*this, position, false);
  }
  if (blankHeader && HeaderLength <= position) {
    for (int a = 0; a < HeaderLength; ++a) {
      if (a < ImageLength) ShowingTags[a] = eeTagInvalid;
      setShowingByte(a, 0);
    }
  }
  return true;
}

void VConfigByteArray::UpdateSizeLabels()
{
  Root_->ConsumeSizeChanged();
  if (!Root_->IsChanged()) return;
  int position = 0;
  const bool ok = Root_->Write(*this, position, true);
  ShowLayoutResult(ok);
  UsedLength = position;
  IMainWindow* w = GetModelServices().mainWindow;
  if (!w) return;
  TColor colour = clPurple;
  if (MemorySize < position) colour = clRed;
  else if (MemorySize * 0.98 >= position) colour = clBlue;
  w->ShowMemorySizes(std::to_string(MemorySize), std::to_string(UsedLength), std::to_string(MemorySize - UsedLength),
                     colour);
}

// ---------------------------------------------------------------------------------------------

bool VConfigByteArray_EEPROMid_::ReadFromFile(QIODevice& file)
{
  uint8_t hl[2];
  if (!ReadExactly(file, reinterpret_cast<char*>(hl), 2)) return false;
  const int headerLength = hl[0] | hl[1] << 8;
  uint8_t stored[StoredSize] = {};
  int wanted = std::min(StoredSize, headerLength);
  if (wanted < StoredSize) {
    // An older header without the used length: nothing can be interpreted from it.
    DebugNote("stara verze! smaz soubor!");
    wanted = 6;
  }
  if (!ReadExactly(file, reinterpret_cast<char*>(stored), wanted)) return false;
  LengthWord = uint16_t(headerLength);
  SizeCode = stored[0];
  DeviceType = {stored[1], stored[2], stored[3]};
  MinorVersion = stored[4];
  MajorVersion = stored[5];
  if (wanted == StoredSize) {
    Reserved = {stored[6], stored[7]};
    UsedLength = uint32_t(stored[8]) | uint32_t(stored[9]) << 8 | uint32_t(stored[10]) << 16 |
                 uint32_t(stored[11]) << 24;
  }
  OptionText = std::string(1, '\0');
  DebugNote("chybi cteni devOptions");
  const qint64 dataStart = 2 + qint64(headerLength);
  if (!file.isSequential()) return file.seek(dataStart);
  const qint64 rest = dataStart - (2 + wanted);
  return rest <= 0 || file.skip(rest) == rest;
}

bool VConfigByteArray_EEPROMid_::WriteToFile(QIODevice& file)
{
  LengthWord = StoredSize;
  const uint8_t bytes[2 + StoredSize] = {
      uint8_t(LengthWord), uint8_t(LengthWord >> 8), SizeCode, DeviceType[0], DeviceType[1], DeviceType[2],
      MinorVersion, MajorVersion, Reserved[0], Reserved[1], uint8_t(UsedLength), uint8_t(UsedLength >> 8),
      uint8_t(UsedLength >> 16), uint8_t(UsedLength >> 24)};
  if (!WriteExactly(file, reinterpret_cast<const char*>(bytes), 2)) return false;
  if (!WriteExactly(file, reinterpret_cast<const char*>(bytes) + 2, StoredSize)) return false;
  DebugNote("chybi zapis devOptions");
  return true;
}

bool VConfigByteArray::LoadEepFile(QIODevice& file)
{
  // Everything is read and checked before the image or the device module is touched, so a short
  // or damaged file leaves the current configuration as it was.
  using Kind = EepFault::Kind;
  LastEepFault_ = {};
  const auto fault = [this](Kind kind, int64_t found, int64_t wanted) {
    LastEepFault_ = {kind, found, wanted};
    return false;
  };
  const qint64 size = file.isSequential() ? -1 : file.size() - file.pos();
  VConfigByteArray_EEPROMid_ header;
  if (!header.ReadFromFile(file)) return fault(Kind::HeaderShort, size, 2 + VConfigByteArray_EEPROMid_::StoredSize);
  if (header.UsedLength > uint32_t(LargestMemorySize)) {
    DebugNote("VConfigByteArray.LoadEepFile: used length beyond any memory");
    return fault(Kind::LengthBeyond, header.UsedLength, LargestMemorySize);
  }
  const int length = int(header.UsedLength);
  QByteArray data(length, '\0');
  const qint64 got = file.read(data.data(), length);
  if (got != length) return fault(Kind::DataShort, std::max<qint64>(got, 0), length);

  IUniModule* controller = GetModelServices().controller;
  if (controller) {
    controller->FixLoadedIdentity(header);
    // The file holds no options: the controller settles them once the image is interpreted, from what
    // the image tells (the B5's T), the user or the device.
    if (controller->Createeep(header.TypeCode(), std::string(1, '\0'), header.MajorVersion, header.MinorVersion,
                              CreateeepSourceLoad, nullptr) != 0)
      return false;
  }

  SetLength(length);
  std::fill(ShowingTags.begin(), ShowingTags.begin() + length, eeTagInvalid);
  UsedLength = length;
  for (int a = 0; a < length; ++a) setShowingByte(a, uint8_t(data[a]));
  int interpreted;
  {
    LoadOriginScope origin;
    interpreted = Interpret(ImageOrigin::File);
  }
  if (interpreted != ImageLength) {
    if (header.LengthWord < VConfigByteArray_EEPROMid_::StoredSize)
      return fault(Kind::OldHeader, header.LengthWord, VConfigByteArray_EEPROMid_::StoredSize);
    fault(Kind::Layout, interpreted, length);
    // A word that put its part astray may leave a measure that ends early, read without a fault.
    const RefusedWord& word = RefusedWord_.word >= 0 ? RefusedWord_ : MeasuredAstray_;
    if (word.word >= 0) {
      LastEepFault_.word = word.word;
      LastEepFault_.wordInFile = 2 + int64_t(header.LengthWord) + word.word;
      LastEepFault_.address = word.address;
    }
    return false;
  }
  UpdateSizeLabels();
  return true;
}

bool VConfigByteArray::SaveEepFile(QIODevice& file)
{
  // The file is written as before when the layout fails, but the save does not count as done.
  bool laidOut;
  {
    FlagGuard full(FullLayout, modelsvc::WriteFull());
    laidOut = LayoutSettings(true, false);
  }
  Identity_->SizeCode = VConfigByteArray_EEPROMid_::setSize(MemorySize);
  Identity_->UsedLength = uint32_t(UsedLength);
  if (!Identity_->WriteToFile(file)) return false;
  QByteArray data(UsedLength, char(255));
  std::copy_n(Showing.begin(), std::min(UsedLength, ImageLength), data.begin());
  const bool complete = WriteExactly(file, data.constData(), data.size());
  LayoutSettings(true, false);
  if (auto* fd = qobject_cast<QFileDevice*>(&file)) fd->resize(fd->pos());
  else if (auto* buffer = qobject_cast<QBuffer*>(&file)) buffer->buffer().truncate(buffer->pos());
  return complete && laidOut;
}
