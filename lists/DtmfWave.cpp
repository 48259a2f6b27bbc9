/*
 * Builds a WAV file in memory from a string of tone characters. DtmfWave reserves the header,
 * appends a block for each character through DtmfFrequencies and SynthesizeDtmfTone, and fills in
 * the header last, when the total size is known.
 */
#include "lists/DtmfWave.h"

#include <cmath>
#include <numbers>

namespace {

void PutU16(std::vector<uint8_t>& s, size_t at, uint32_t v)
{
  // The low byte goes first, as WAV requires; 44100 (0xAC44) is stored by PutU32 as 44 AC 00 00.
  s[at] = uint8_t(v & 0xFF);
  s[at + 1] = uint8_t((v >> 8) & 0xFF);
}

void PutU32(std::vector<uint8_t>& s, size_t at, uint32_t v)
{
  PutU16(s, at, v & 0xFFFF);
  PutU16(s, at + 2, v >> 16);
}

double Envelope(int i)
{
  if (i < 200) return i / 200.0;
  if (i <= 8620) return 1.0;
  // Frame 8720 gives 100 / 200, half the volume; frame 8820 reaches zero.
  if (i <= 8820) return (8820 - i) / 200.0;
  return 0.0;
}

// A sine by rotation, as the device's own generator does it.
struct Rotor {
  explicit Rotor(double hz)
  {
    const double w = hz / 44100.0 * 2.0 * std::numbers::pi;
    s = std::sin(w);
    c = std::cos(w);
  }
  void Step()
  {
    // Both new values need the old pair, so the sine is held back until the cosine is done. At 0
    // Hz the sine stays 0.
    const double next = sine * c + cosine * s;
    cosine = cosine * c - sine * s;
    sine = next;
  }
  double s, c;
  double sine = 0.0, cosine = 1.0;
};

} // namespace

void SynthesizeDtmfTone(std::vector<uint8_t>& stream, double lowHz, double highHz)
{
  Rotor a(lowHz), b(highHz);
  const size_t at = stream.size();
  stream.resize(at + size_t(kDtmfBlockFrames) * 4);
  for (int i = 0; i < kDtmfBlockFrames; ++i) {
    // Two full sines add up to at most 2, and 2 * 16383 = 32766 still fits 16 bits.
    const auto sample = int16_t(std::floor((a.sine + b.sine) * Envelope(i) * 16383.0));
    const auto bits = uint16_t(sample);
    PutU16(stream, at + size_t(i) * 4, bits);
    PutU16(stream, at + size_t(i) * 4 + 2, bits);
    a.Step();
    b.Step();
  }
}

void DtmfFrequencies(char ch, double& lowHz, double& highHz)
{
  static const char* const kRows[4] = {"123A", "456B", "789C", "*0#D"};
  static const double kLow[4] = {697, 770, 852, 941};
  static const double kHigh[4] = {1209, 1336, 1477, 1633};
  if (ch >= 'a' && ch <= 'd') ch = char(ch - 'a' + 'A');
  lowHz = highHz = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (kRows[r][c] == ch) {
        lowHz = kLow[r];
        highHz = kHigh[c];
      }
}

std::vector<uint8_t> DtmfWave(std::string_view tones)
{
  std::vector<uint8_t> s(kWaveHeaderSize, 0);
  for (char ch : tones) {
    double low = 0, high = 0;
    DtmfFrequencies(ch, low, high);
    SynthesizeDtmfTone(s, low, high);
  }
  for (int i = 0; i < 3; ++i) SynthesizeDtmfTone(s, 0, 0);
  const auto size = uint32_t(s.size());
  const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
  const size_t tagAt[] = {0, 8, 12, 36};
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 4; ++k) s[tagAt[t] + size_t(k)] = uint8_t(tags[t][k]);
  // For one character, four blocks of 42336 bytes make 169344 bytes of data and a file of 169388;
  // this field holds 169380.
  PutU32(s, 4, size - 8);
  PutU32(s, 16, 16);
  PutU16(s, 20, 1);      // PCM
  PutU16(s, 22, 2);      // channels
  PutU32(s, 24, 44100);  // samples per second
  PutU32(s, 28, 176400); // bytes per second
  PutU16(s, 32, 4);      // block alignment
  PutU16(s, 34, 16);     // bits per sample
  PutU32(s, 40, size - kWaveHeaderSize);
  return s;
}
