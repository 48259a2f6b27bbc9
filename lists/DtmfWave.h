#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// Tone previews of DTMF and domino actions: 16-bit stereo PCM at 44100 samples per second.
inline constexpr int kDtmfBlockFrames = 10584;  // 0.24 s per character
inline constexpr int kWaveHeaderSize = 44;

// Appends one character's block: the two sines under a 200-frame rise and fall, 8821 frames of
// tone, then silence. A frequency of 0 adds nothing to the sum.
void SynthesizeDtmfTone(std::vector<uint8_t>& stream, double lowHz, double highHz);
// The low and high frequency of a tone character (lower-case a to d as upper case); 0 and 0 for
// anything else, the pause "," included.
void DtmfFrequencies(char ch, double& lowHz, double& highHz);
// A whole WAV file: one block per character, then three silent blocks.
std::vector<uint8_t> DtmfWave(std::string_view tones);
