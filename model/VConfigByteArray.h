#pragma once
#include "model/VEepSetting.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QIODevice;
class WriteClockHold;

// How far one image byte can be trusted.
enum EETags : uint8_t { eeTagInvalid = 0, eeTagReadOnce = 1, eeTagValid = 2 };

// Status bits of one image position, from which the protocol engines choose what to read and write.
using TEEByteStatus = uint8_t;
inline constexpr TEEByteStatus eeStMirrorReadOnce = 64;
inline constexpr TEEByteStatus eeStMirrorValid = 32;
inline constexpr TEEByteStatus eeStShowingValid = 16;
inline constexpr TEEByteStatus eeStInMemory = 8;
inline constexpr TEEByteStatus eeStInMemoryShowing = 4;
inline constexpr TEEByteStatus eeStNeedsRead = 2;
inline constexpr TEEByteStatus eeStNeedsWrite = 1;

// How a byte received from the device is stored.
enum TMirrorKind : int { mkRead = 0, mkReadNoConfirm = 1, mkConfirmed = 2 };

// The device identity header; its stored part is the 12 bytes after the length word of the raw
// image file.
class VConfigByteArray_EEPROMid_ {
public:
  static constexpr int StoredSize = 12;

  uint16_t LengthWord = StoredSize;
  uint8_t SizeCode = 255;
  std::array<uint8_t, 3> DeviceType{255, 255, 255};  // low byte first
  uint8_t MinorVersion = 0;
  uint8_t MajorVersion = 0;
  std::array<uint8_t, 2> Reserved{0, 0};
  uint32_t UsedLength = 0;
  std::string OptionText;  // not stored in the file

  uint32_t TypeCode() const;
  void SetTypeCode(uint32_t typeCode);

  // The memory size code: 128*2^k -> k, 96*2^k -> 16+k, 0 -> 255; any other size shows a developer
  // box and gives 0.
  static uint8_t setSize(int size);

  // False on a short header; the device is left just after the header, however long it is.
  bool ReadFromFile(QIODevice& file);
  bool WriteToFile(QIODevice& file);
};

// One device's configuration memory: the mirror (what was read from the device) and the showing
// image (what the settings lay out and what is written back), each byte with its tag.
class VConfigByteArray {
public:
  // The largest memory a device has (96 * 2^11); a raw image file may not claim more.
  static constexpr int LargestMemorySize = 196608;
  // Addresses beyond this are a programming fault; the image never grows past it.
  static constexpr int MaxImageLength = 1 << 24;

  VConfigByteArray();
  ~VConfigByteArray();
  VConfigByteArray(const VConfigByteArray&) = delete;
  VConfigByteArray& operator=(const VConfigByteArray&) = delete;

  // Sizes and lengths.
  int GetMemorySize() const { return MemorySize; }
  void SetMemorySize(int size);
  int GetUsedLength() const { return UsedLength; }
  bool SetUsedLength(int length);
  int GetImageLength() const { return ImageLength; }
  void SetLength(int length);
  void Grow();

  // Mirror side (the protocol engines, through the controller).
  void SetMirrorByte(int address, uint8_t value, int kind);
  uint8_t GetMirrorByte(int address) const;
  void ForgetMirrorByte(int address);
  void ClearMirrorTags();
  EETags GetMirrorTag(int address) const;

  // Showing side (the layout nodes).
  void setShowingByte(int address, uint8_t value);
  uint8_t GetShowingByte(int address) const;
  uint8_t GetByte(int source, int address) const;
  TEEByteStatus GetByteStatus(int address) const;
  // The byte at address holds data of source (a status bit such as eeStInMemory).
  bool HasByte(int source, int address) const { return (GetByteStatus(address) & source) != 0; }
  void ClearShowingTags();
  EETags GetShowingTag(int address) const;
  void FlagFault(bool& flag) const { flag = true; }

  // Stores the identity and shows the device name and version on the main window.
  void SetDeviceIdentity(uint32_t typeCode, const std::string& optionText, int major, int minor);
  const VConfigByteArray_EEPROMid_& Identity() const { return *Identity_; }
  VEepSettingGroup& Root() { return *Root_; }

  // Joining image and settings.
  // Where an image being interpreted came from: a file's faults are the file's, told with its load.
  enum class ImageOrigin { Device, File };
  // Reads the showing image into the settings: the position after the last byte read, or -1.
  int Interpret(ImageOrigin origin = ImageOrigin::Device);
  // Copies confirmed mirror bytes into the showing image and interprets it.
  bool mirror2Showing();
  // How far the device must be read, as the confirmed mirror so far tells.
  int GetLengthToRead();
  // Lays the settings out into the showing image, with the fit check unless forced.
  bool LayoutSettings(bool force, bool blankHeader);
  // Shows the size figures when the layout changed.
  void UpdateSizeLabels();

  // Everything the image holds but its layout tree, kept so a configuration can be put back as it
  // was after a load that failed.
  struct Contents {
    int imageLength = 0, memorySize = 0, usedLength = 0;
    std::vector<uint8_t> mirror, showing;
    std::vector<EETags> mirrorTags, showingTags;
    VConfigByteArray_EEPROMid_ identity;
    int headerLength = 0, defaultMemorySize = 2048;
    bool newLayout = false, layoutOption1 = true, layoutOption2 = false;
    uint8_t optionsByte = 0;
  };
  Contents Keep() const;
  void PutBack(const Contents& contents);
  // Every showing byte up to the used length is laid out, so the image can be interpreted.
  bool ShowingComplete() const;

  // Raw image file ".eep" on an open device positioned at its start.
  bool LoadEepFile(QIODevice& file);
  // Which part of the file made the last LoadEepFile refuse it; Kind::None when it loaded or when
  // the device module refused it (which tells its own reason).
  struct EepFault {
    enum class Kind { None, HeaderShort, LengthBeyond, DataShort, OldHeader, Layout } kind = Kind::None;
    int64_t found = 0;   // what the file has or says
    int64_t wanted = 0;  // what it would need
    // A layout refused for an address word: the word's byte in the settings and in the file, and
    // where it points; -1 when no word was refused.
    int64_t word = -1, wordInFile = -1, address = -1;
  };
  const EepFault& LastEepFault() const { return LastEepFault_; }
  bool SaveEepFile(QIODevice& file);

  bool ChecksumWarning = false;
  // Whether the part an address word places (a group, a pool, a list) may be read at address, length
  // bytes, when the walk has come to position: within the used length, and not over what the walk
  // has read already (the header, the address tables, the groups before), unless a part of the same
  // share kind began exactly there (records of a kind whose device keeps one text for several of
  // them; empty: a part never shared). A refused word is kept to be named.
  bool MayPlace(const VESAddr& word, const std::string& shareKind, int address, int length, int position);
  struct RefusedWord {
    int word = -1;     // the word's byte in the image; -1: none refused
    int address = -1;  // where it points
  };
  const RefusedWord& LastRefusedWord() const { return RefusedWord_; }
  // An addressed part measured at its turn in an interpretation: the first word that points before
  // the running position or past the used length is kept, to be named when the measure fails before
  // any part is read.
  void NoteMeasuredPlace(const VESAddr& word, int address, int position);
  // A channel record read with its own number but a zero address word, which makes it read as absent:
  // the end of its array when the next part begins right after, else a damaged word, named when the
  // walk then jumps over the bytes it left unread or ends short of the used length.
  void NoteZeroAddressRecord(int wordAt);
  // A word the part it places found pointing where that part does not lie: kept to be named.
  void RefuseWord(const VESAddr& word, int address);
  // The same for a word inside a part's own bytes, by its byte in the image.
  void RefuseWord(int wordAt, int address);
  // Groups whose address word reads as erased (0xFFFF) and groups placed, in the interpretation under
  // way: a memory never written holds only erased words, but one erased among placed ones is a damaged
  // word, whose group's settings would be taken as blank.
  int ErasedGroupWordsRead = 0;
  int PlacedGroupWordsRead = 0;
  int HeaderLength = 0;
  bool NewLayout = false;
  // Two further layout options that device modules set; no layout operation reads them.
  bool LayoutOption1 = true;
  bool LayoutOption2 = false;
  uint8_t OptionsByte = 0;
  int DefaultMemorySize = 2048;
  bool FullLayout = false;
  // Lent by a caller that lays out more than once (WriteClockHold::Lent): the clock values refilled
  // at a layout of this image take its one time, else the PC clock.
  WriteClockHold* ClockHold = nullptr;

private:
  void GrowToFit(int address);
  bool InMemory(int address) const { return address < MemorySize; }

  int ImageLength = 0;
  int MemorySize = 0;
  int UsedLength = 0;
  std::vector<uint8_t> Mirror;
  std::vector<uint8_t> Showing;
  std::vector<EETags> MirrorTags;
  std::vector<EETags> ShowingTags;
  std::unique_ptr<VConfigByteArray_EEPROMid_> Identity_;
  std::unique_ptr<VEepSettingGroup> Root_;
  EepFault LastEepFault_;
  // The parts placed by address words in the interpretation under way: where each began, its share kind.
  struct PlacedPart {
    int from;
    std::string kind;
  };
  std::vector<PlacedPart> PartsPlaced_;
  // Parts placed past the running position (a gap before them), with where the walk was: a part
  // refused later inside that gap or the part is refused for the word that jumped.
  struct Jump {
    int from;
    RefusedWord word;
  };
  std::vector<Jump> Jumps_, MeasuredJumps_;
  RefusedWord RefusedWord_, MeasuredAstray_, ZeroRecord_;
  bool Interpreting_ = false;
};
