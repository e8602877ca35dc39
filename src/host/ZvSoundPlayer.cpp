// Plays widget click sounds through the audio layer and writes their log lines.
#include "host/ZvSoundPlayer.h"

#include <map>
#include <mutex>
#include <set>

#include "model/ZvLog.h"
#include "platform/audio/ZvAudio.h"
#include "platform/sys/Scheduler.h"
#include "platform/sys/WorkerPool.h"

namespace {

std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The warnings of a load, on the thread that ran it.
void LogLoad(const std::string& path, const ZvAudioOutcome& r) {
  const std::string name = FileNameOf(path);
  if (r.cutFromSeconds >= 0)
    ZvLog::W("音效过长，只加载前 {0} 秒（{1:0.0}s）：建议用 5 秒以内的短音效", 30, r.cutFromSeconds);
  switch (r.result) {
    case ZvAudioOutcome::Result::ReadFailed:
      ZvLog::W("音效读取失败 " + path + ": " + r.error);
      break;
    case ZvAudioOutcome::Result::NotWav:
      ZvLog::W("音效不是 WAV（运行时两端只认 WAV；mp3 请在编辑器里导入以便转码）：" + name);
      break;
    case ZvAudioOutcome::Result::DecodeFailed:
      ZvLog::W("音效解码失败（采样格式不支持，建议 16bit PCM WAV）：" + name);
      break;
    default:
      break;
  }
}

}  // namespace

// What is known of each path that is not loaded: a load in flight, or how the last one ended.
struct ZvSoundPlayer::State {
  enum class Status { Loading, Missing, Failed };
  std::mutex lock;
  std::map<std::string, Status> paths;
  std::set<std::string> notedNotReady;  // paths whose silent click was logged
};

ZvSoundPlayer::ZvSoundPlayer() : ZvSoundPlayer(platform::SharedPool()) {}

ZvSoundPlayer::ZvSoundPlayer(platform::Scheduler& pool) : _pool(pool), _state(std::make_shared<State>()) {}

ZvSoundPlayer::~ZvSoundPlayer() = default;

void ZvSoundPlayer::StartLoad(const std::string& path, Use use) {
  using Status = State::Status;
  {
    std::lock_guard lock(_state->lock);
    auto it = _state->paths.find(path);
    if (it != _state->paths.end()) {
      // A page shown again does not retry a file that is known to fail: its warning would repeat
      // without a click; a click retries, as the file may have been replaced.
      if (it->second == Status::Loading || (it->second == Status::Failed && use == Use::Page)) return;
      it->second = Status::Loading;
    } else {
      _state->paths.emplace(path, Status::Loading);
    }
  }
  _pool.Post([state = _state, path] {
    const ZvAudioOutcome r = ZvAudio::Load(path);
    LogLoad(path, r);
    std::lock_guard lock(state->lock);
    if (r.result == ZvAudioOutcome::Result::Played)
      state->paths.erase(path);
    else
      state->paths[path] = r.result == ZvAudioOutcome::Result::Missing ? Status::Missing : Status::Failed;
  });
}

void ZvSoundPlayer::Prepare(const std::string& path) {
  if (path.empty() || ZvAudio::IsLoaded(path)) return;
  StartLoad(path, Use::Page);
}

bool ZvSoundPlayer::PlayFile(const std::string& path, float volume) {
  if (path.empty()) return false;
  const ZvAudioOutcome r = ZvAudio::PlayLoaded(path, volume);
  const std::string name = FileNameOf(path);
  switch (r.result) {
    case ZvAudioOutcome::Result::Played:
      ZvLog::I("点击音效播放 {0}（{1}声道 {2}Hz {3}帧，音量 {4:0.00}）", name, r.channels, r.rate, r.frames, r.volume);
      return true;
    case ZvAudioOutcome::Result::NoOutput:
      ZvLog::W("音效播放失败：音频设备打不开 " + name);
      return false;
    default:
      break;
  }
  // Not loaded: a missing file stays silent, a failed one warns again from its load, and a sound
  // still on its way is noted once.
  bool note = false;
  {
    std::lock_guard lock(_state->lock);
    auto it = _state->paths.find(path);
    const bool known = it != _state->paths.end() && it->second != State::Status::Loading;
    if (!known) note = _state->notedNotReady.insert(path).second;
  }
  if (note) ZvLog::I("点击音效还在加载，这一下不发声：" + name);
  StartLoad(path, Use::Click);
  return false;
}
