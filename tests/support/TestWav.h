// Test helper: WAV files of integer PCM written byte by byte.
#pragma once

#include <cstdint>
#include <string>

namespace testwav {

// A RIFF/WAVE file with a 16-byte "fmt " chunk and a "data" chunk whose size field says
// dataSizeField while `data` follows it (the two may differ on purpose).
inline std::string PcmWav(int channels, uint32_t rate, int bits, uint32_t dataSizeField, const std::string& data) {
  std::string s = "RIFF";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
  };
  auto put16 = [&](uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
  };
  put32(0);
  s += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(uint16_t(channels));
  put32(rate);
  put32(rate * uint32_t(channels * bits / 8));
  put16(uint16_t(channels * bits / 8));
  put16(uint16_t(bits));
  s += "data";
  put32(dataSizeField);
  s += data;
  return s;
}

// One second of 16-bit mono silence at 8 kHz.
inline std::string SilentWav() { return PcmWav(1, 8000, 16, 16000, std::string(16000, '\0')); }

}  // namespace testwav
