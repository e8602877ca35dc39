// The newest-frame slot, the decode step and the picture hand-over.
#include "echo/stream/ZvEchoFrames.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "model/ZvLog.h"
#include "platform/gfx/JpegDecoder.h"
#include "platform/gfx/Texture.h"

namespace {
double SteadyMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

ZvEchoFrames::ZvEchoFrames(std::shared_ptr<platform::JpegDecoder> decoder)
    : _decoder(std::move(decoder)), _front(platform::Texture::Filled(2, 2, platform::Color::Clear())) {}

ZvEchoFrames::~ZvEchoFrames() = default;

uint64_t ZvEchoFrames::NewGeneration() {
  uint64_t gen;
  ZvJpegBuffer dropped;
  {
    std::lock_guard<std::mutex> g(_lock);
    gen = _gen.load() + 1;
    _gen.store(gen);
    dropped = std::move(_frameBytes);
    _frameLen = 0;
    _hasFrame.store(false);
  }
  std::lock_guard<std::mutex> g(_picLock);
  _frontReady = false;
  return gen;
}

bool ZvEchoFrames::Put(uint64_t gen, ZvJpegBuffer buffer, size_t length, double lastByteAt) {
  ZvJpegBuffer dropped;
  {
    std::lock_guard<std::mutex> g(_lock);
    if (gen != _gen.load()) return false;
    dropped = std::move(_frameBytes);
    _frameBytes = std::move(buffer);
    _frameLen = length;
    _frameAt = lastByteAt;
    _hasFrame.store(true);
    // Counted under the lock, so a stopped stream's thread can never count.
    _statRx.fetch_add(1);
    _rxSeen.fetch_add(1);
  }
  _newest.notify_one();
  return true;
}

bool ZvEchoFrames::CountEmpty(uint64_t gen) {
  std::lock_guard<std::mutex> g(_lock);
  if (gen != _gen.load()) return false;
  _statRx.fetch_add(1);
  _rxSeen.fetch_add(1);
  return true;
}

bool ZvEchoFrames::NoteConnected(uint64_t gen) {
  std::lock_guard<std::mutex> g(_lock);
  if (gen != _gen.load()) return false;
  _connections.fetch_add(1);
  return true;
}

void ZvEchoFrames::ClearNewest(uint64_t gen) {
  ZvJpegBuffer dropped;
  std::lock_guard<std::mutex> g(_lock);
  if (gen != _gen.load()) return;
  dropped = std::move(_frameBytes);
  _frameLen = 0;
  _hasFrame.store(false);
}

void ZvEchoFrames::ClearNewest() {
  ZvJpegBuffer dropped;
  {
    std::lock_guard<std::mutex> g(_lock);
    dropped = std::move(_frameBytes);
    _frameLen = 0;
    _hasFrame.store(false);
  }
  std::lock_guard<std::mutex> g(_picLock);
  _frontReady = false;
}

std::optional<ZvEchoFrames::Taken> ZvEchoFrames::TakeNewest() {
  std::lock_guard<std::mutex> g(_lock);
  if (!_hasFrame.load() || !_frameBytes) return std::nullopt;
  Taken t;
  t.buffer = std::move(_frameBytes);
  t.length = _frameLen;
  t.lastByteAt = _frameAt;
  t.gen = _gen.load();
  _frameLen = 0;
  _hasFrame.store(false);
  return t;
}

ZvEchoFrames::Step ZvEchoFrames::DecodeStep(platform::Texture& into, StepInfo* info) {
  std::optional<Taken> taken = TakeNewest();
  if (!taken) return Step::Nothing;
  if (info) *info = StepInfo{taken->lastByteAt, taken->gen};
  const double slowMs = _kbdBusy.load() ? kSlowDecodeKeyboardMs : kSlowDecodeMs;
  if (_gotFrame.load() && _decodeMs.load() > slowMs && !_skipOneDecode) {
    _skipOneDecode = true;
    _statSkip.fetch_add(1);
    ReturnBuffer(std::move(taken->buffer));
    return Step::Skipped;
  }
  _skipOneDecode = false;

  const size_t length = std::min(taken->length, taken->buffer.size);
  const double t0 = SteadyMs();
  std::string err;
  platform::JpegStatus status = _decoder->Decode(taken->buffer.Bytes(), length, into, &err);
  if (status == platform::JpegStatus::Refused && _pool.Pooling() && taken->buffer.size > length) {
    ZvJpegBuffer exact;
    exact.data.reset(new uint8_t[length > 0 ? length : 1]);
    exact.size = length;
    std::memcpy(exact.data.get(), taken->buffer.data.get(), length);
    status = _decoder->Decode(exact.Bytes(), length, into, &err);
    if (status == platform::JpegStatus::Ok) {
      _pool.TurnPoolingOff();
      ZvLog::W("JPEG 解码器不接受超长缓冲 ⇒ 改用精确长度（每帧多一次分配）");
    }
  }
  const double ms = SteadyMs() - t0;
  const double old = _decodeMs.load();
  _decodeMs.store(_decodedOnce ? old + (ms - old) * 0.3 : ms);
  _decodedOnce = true;

  ReturnBuffer(std::move(taken->buffer));
  if (status == platform::JpegStatus::Ok) return Step::Decoded;
  ZvLog::W("JPEG 解码失败 (len={0})", length);
  return Step::Failed;
}

void ZvEchoFrames::Publish(platform::Texture& decoded, const StepInfo& info) {
  if (info.gen != _gen.load()) return;
  std::lock_guard<std::mutex> g(_picLock);
  _front->SwapPixels(decoded);
  _frontReady = true;
  _frontAt = info.lastByteAt;
  _frontGen = info.gen;
}

bool ZvEchoFrames::TakePicture(platform::Texture& tex, double* lastByteAt) {
  {
    std::lock_guard<std::mutex> g(_picLock);
    if (!_frontReady || _frontGen != _gen.load()) return false;
    tex.SwapPixels(*_front);
    _frontReady = false;
    if (lastByteAt) *lastByteAt = _frontAt;
  }
  _statDec.fetch_add(1);
  _gotFrame.store(true);
  return true;
}

bool ZvEchoFrames::WaitNewest() {
  std::unique_lock<std::mutex> g(_lock);
  _newest.wait(g, [this] { return _decoderStop || _hasFrame.load(); });
  return !_decoderStop;
}

void ZvEchoFrames::StopDecoding() {
  {
    std::lock_guard<std::mutex> g(_lock);
    _decoderStop = true;
  }
  _newest.notify_all();
}

void ZvEchoFrames::DecoderDone() {
  {
    std::lock_guard<std::mutex> g(_lock);
    _decoderDone = true;
  }
  _decoderDoneCv.notify_all();
}

bool ZvEchoFrames::WaitDecoderDone(int timeoutMs) {
  std::unique_lock<std::mutex> g(_lock);
  return _decoderDoneCv.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return _decoderDone; });
}
