// Plays widget click sounds through the audio layer and writes their log lines.
#include "host/ZvSoundPlayer.h"

#include "model/ZvLog.h"
#include "platform/audio/ZvAudio.h"

namespace {
std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

bool ZvSoundPlayer::PlayFile(const std::string& path, float volume) {
  const ZvAudioOutcome r = ZvAudio::PlayFile(path, volume);
  const std::string name = FileNameOf(path);
  if (r.cutFromSeconds >= 0) {
    ZvLog::W("音效过长，只加载前 {0} 秒（{1:0.0}s）：建议用 5 秒以内的短音效", 30, r.cutFromSeconds);
  }
  switch (r.result) {
    case ZvAudioOutcome::Result::Played:
      ZvLog::I("点击音效播放 {0}（{1}声道 {2}Hz {3}帧，音量 {4:0.00}）", name, r.channels, r.rate, r.frames, r.volume);
      return true;
    case ZvAudioOutcome::Result::Missing:
      return false;
    case ZvAudioOutcome::Result::ReadFailed:
      ZvLog::W("音效读取失败 " + path + ": " + r.error);
      return false;
    case ZvAudioOutcome::Result::NotWav:
      ZvLog::W("音效不是 WAV（运行时两端只认 WAV；mp3 请在编辑器里导入以便转码）：" + name);
      return false;
    case ZvAudioOutcome::Result::DecodeFailed:
      ZvLog::W("音效解码失败（采样格式不支持，建议 16bit PCM WAV）：" + name);
      return false;
    case ZvAudioOutcome::Result::NoOutput:
      ZvLog::W("音效播放失败：音频设备打不开 " + name);
      return false;
  }
  return false;
}
