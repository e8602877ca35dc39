// The frame path of one echo, shared by its threads: the newest-frame slot, the JPEG pool, the
// decode step with its skip rule, the decoded picture waiting for the frame step, the counters.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "echo/stream/ZvJpegPool.h"

namespace platform {
class JpegDecoder;
class Texture;
}  // namespace platform

// Kept alive by shared_ptr by every thread that uses it. Each start and stop of the stream
// opens a new generation: the network thread of an older one finds its frames, counts and
// connection notes refused, so a thread that outlives its stream changes nothing here.
class ZvEchoFrames {
 public:
  // The skip rule: when the smoothed decode time exceeds this many ms (the lower one while the
  // keyboard bridge is open), every other frame is skipped.
  static constexpr double kSlowDecodeMs = 30.0;
  static constexpr double kSlowDecodeKeyboardMs = 18.0;

  explicit ZvEchoFrames(std::shared_ptr<platform::JpegDecoder> decoder);
  ~ZvEchoFrames();

  // A new generation: the slot and a waiting picture are cleared. UI thread.
  uint64_t NewGeneration();

  // Network thread. Each returns false, changing nothing, for an old generation.
  ZvJpegBuffer Rent(size_t need) { return _pool.Rent(need); }
  // Puts a received picture in the slot; a picture still waiting there is dropped, not
  // recycled. Counts it received. `lastByteAt` (steady seconds) travels with it.
  bool Put(uint64_t gen, ZvJpegBuffer buffer, size_t length, double lastByteAt);
  // A picture frame of 0 bytes: received, nothing to decode.
  bool CountEmpty(uint64_t gen);
  bool NoteConnected(uint64_t gen);
  void ClearNewest(uint64_t gen);
  // Any generation (pause, tests).
  void ClearNewest();

  struct Taken {
    ZvJpegBuffer buffer;
    size_t length = 0;
    double lastByteAt = 0;
    uint64_t gen = 0;
  };
  std::optional<Taken> TakeNewest();
  void ReturnBuffer(ZvJpegBuffer buffer) { _pool.Return(std::move(buffer)); }

  enum class Step { Nothing, Decoded, Skipped, Failed };
  struct StepInfo {
    double lastByteAt = 0;
    uint64_t gen = 0;
  };
  // Takes the newest frame and decodes it into `into` (or skips it by the skip rule), returns
  // its buffer to the pool, updates the smoothed decode time and the skip count, logs a
  // failure. One thread at a time (it owns the decoder).
  Step DecodeStep(platform::Texture& into, StepInfo* info);

  // Decoding thread: hands a decoded picture over (it trades pixels with the waiting one, so
  // `decoded` gets the older buffer back). A picture not yet taken is replaced.
  void Publish(platform::Texture& decoded, const StepInfo& info);
  // Frame step: gives `tex` the waiting picture's pixels (no copy; `tex` keeps its id), counts
  // it decoded and marks a picture as shown. False when none waits.
  bool TakePicture(platform::Texture& tex, double* lastByteAt);

  // The decoding thread's wait: true when a frame waits, false once StopDecoding was called.
  bool WaitNewest();
  void StopDecoding();
  // Bounded join of the decoding thread: it calls DecoderDone on its way out.
  void DecoderDone();
  bool WaitDecoderDone(int timeoutMs);

  // Counters: received and decoded frames and the watchdog's count; StatX reads and resets.
  int StatRx() { return _statRx.exchange(0); }
  int StatDecode() { return _statDec.exchange(0); }
  int StatSkip() { return _statSkip.exchange(0); }
  int RxSeen() const { return _rxSeen.load(); }
  uint64_t Connections() const { return _connections.load(); }
  double DecodeMs() const { return _decodeMs.load(); }

  // "A picture has been shown": lets the skip rule act. Set by TakePicture.
  bool PictureShown() const { return _gotFrame.load(); }
  void SetPictureShown(bool shown) { _gotFrame.store(shown); }
  void SetKeyboardBusy(bool busy) { _kbdBusy.store(busy); }
  bool KeyboardBusy() const { return _kbdBusy.load(); }
  bool Pooling() const { return _pool.Pooling(); }
  const ZvJpegPool& Pool() const { return _pool; }

 private:
  std::shared_ptr<platform::JpegDecoder> _decoder;
  ZvJpegPool _pool;

  std::mutex _lock;  // the newest-frame slot and the generation
  std::condition_variable _newest;
  std::atomic<uint64_t> _gen{1};  // written under _lock
  ZvJpegBuffer _frameBytes;
  size_t _frameLen = 0;
  double _frameAt = 0;
  std::atomic<bool> _hasFrame{false};
  bool _decoderStop = false;
  bool _decoderDone = false;
  std::condition_variable _decoderDoneCv;

  std::mutex _picLock;  // the decoded picture waiting for the frame step
  std::shared_ptr<platform::Texture> _front;
  bool _frontReady = false;
  double _frontAt = 0;
  uint64_t _frontGen = 0;

  std::atomic<int> _statRx{0}, _statDec{0}, _statSkip{0}, _rxSeen{0};
  std::atomic<uint64_t> _connections{0};
  std::atomic<double> _decodeMs{0.0};
  bool _decodedOnce = false;    // decoding thread only
  bool _skipOneDecode = false;  // decoding thread only
  std::atomic<bool> _gotFrame{false}, _kbdBusy{false};
};
