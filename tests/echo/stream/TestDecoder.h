// A JPEG decoder for the stream tests: the real one, or one that refuses buffers longer than
// the picture, always fails, or takes its time; it records what it was given.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gfx/JpegDecoder.h"

namespace echotest {

class TestDecoder : public platform::JpegDecoder {
 public:
  enum class Mode { Real, RefuseLongBuffers, Fail };
  explicit TestDecoder(Mode mode = Mode::Real, int sleepMs = 0)
      : _mode(mode), _sleepMs(sleepMs), _real(platform::MakeJpegDecoder()) {}

  struct Call {
    size_t bufferSize, length;
  };
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> g(_mu);
    return _calls;
  }
  void SetSleepMs(int ms) { _sleepMs = ms; }

  bool ReadHeader(std::span<const uint8_t> jpeg, platform::JpegInfo* info, std::string* err) override {
    return _real->ReadHeader(jpeg, info, err);
  }
  platform::JpegStatus Decode(std::span<const uint8_t> buffer, size_t length, platform::Texture& into,
                              std::string* err) override {
    {
      std::lock_guard<std::mutex> g(_mu);
      _calls.push_back({buffer.size(), length});
    }
    if (_sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(_sleepMs.load()));
    if (_mode == Mode::Fail) return platform::JpegStatus::Failed;
    if (_mode == Mode::RefuseLongBuffers && buffer.size() > length) return platform::JpegStatus::Refused;
    return _real->Decode(buffer, length, into, err);
  }

 private:
  Mode _mode;
  std::atomic<int> _sleepMs;
  std::unique_ptr<platform::JpegDecoder> _real;
  std::mutex _mu;
  std::vector<Call> _calls;
};

}  // namespace echotest
