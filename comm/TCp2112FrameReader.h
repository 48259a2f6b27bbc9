#pragma once
#include <cstdint>
#include <string>

// Takes the pieces of one framed read answer apart: ":" , a length byte (low 6 bits), the payload,
// and nothing but zero bytes after it. A first byte other than ":" spoils the whole answer.
class TCp2112FrameReader {
public:
  static constexpr uint8_t FrameStart = ':';

  struct TPiece {
    bool rawData = false;     // not an empty frame: worth showing as raw data
    bool startAlone = false;  // the ":" came alone in the previous piece
    bool moreThanWanted = false;
  };

  // Feeds the n bytes of one piece; `wanted` is how many bytes the read still expects.
  TPiece Feed(const uint8_t* bytes, uint32_t n, uint32_t wanted);
  // The payload taken so far.
  const std::string& Data() const { return data_; }
  // A non-zero byte followed the frame (or a frame of length 0): the bridge needs a reset.
  bool NeedsReset() const { return needsReset_; }

private:
  enum { Start, Length, Payload, Invalid } state_ = Start;
  uint32_t frameLeft_ = 0;
  std::string data_;
  bool needsReset_ = false;
};
