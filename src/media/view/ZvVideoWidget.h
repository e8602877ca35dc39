// The "video" widget: one of the project's video assets playing silently in the widget's
// rectangle, cropped to fill, with a red set-up message line and a yellow status line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UiRef.h"

namespace platform {
class UiRawImage;
class UiText;
class VideoPlayer;
}  // namespace platform
class WidgetUI;
class ZvWidgetFactory;
struct ZvProject;
struct ZvWidget;

// UI thread only. The player's events and frames are taken by a routine on the widget's "video"
// element, so they stop with it; the player's decode thread stops with the widget's record.
class ZvVideoWidget {
 public:
  using PlayerMaker = std::function<std::unique_ptr<platform::VideoPlayer>()>;

  // The status line is rewritten every this many frames.
  static constexpr int32_t kProbeEvery = 20;

  // make: how a widget's player is made; none: the platform's player.
  explicit ZvVideoWidget(PlayerMaker make = {});

  // Builds "video", "vidDiag" and "vidProbe" on rec.go, keeps the player in rec.video and starts
  // playing.
  void BuildVideo(ZvWidgetFactory& f, WidgetUI& rec);

  // The "file://" URL of the widget's video file, or "" when there is no widget, no asset folder
  // (no run host), no asset chosen, no asset record or extension, a name that is not a plain
  // file-name part, or no file (that one with a warning).
  static std::string VideoUrlOf(const ZvWidget* w, const std::string& assetsDir, const ZvProject* project);
  // The texture rectangle that fills the raw image with the video, centred, the excess cut off
  // on its two long sides.
  static void ApplyVideoCover(platform::UiRawImage* raw, int videoW, int videoH);

  // The status updater of "vidProbe".
  struct VxVideoProbe {
    std::shared_ptr<platform::VideoPlayer> vp;
    platform::UiRef<platform::UiText> txt;
    int32_t tick = 0;
    // Once per frame: the line changes every kProbeEvery frames.
    void Update();
    static std::string Line(const platform::VideoPlayer& vp);
  };

 private:
  PlayerMaker _make;
};
