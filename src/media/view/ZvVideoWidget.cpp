// The video widget: its elements, the file URL, the cover crop, the player's events and the status line.
#include "media/view/ZvVideoWidget.h"

#include <utility>
#include <vector>

#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvPanelHost.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/gfx/Texture.h"
#include "platform/sys/Files.h"
#include "platform/text/Number.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"
#include "platform/ui/UiText.h"
#include "platform/video/VideoPlayer.h"

using platform::Color;
using platform::UiObject;
using platform::UiRawImage;
using platform::UiRef;
using platform::UiText;
using platform::Vec2;
using platform::VideoEvent;
using platform::VideoPlayer;

namespace {

// A text child across part of the widget in the shared font.
UiText* ProbeText(UiObject& parent, const char* name, Vec2 aMin, Vec2 aMax, float size, platform::TextAnchor align,
                  Color color) {
  UiObject* o = parent.AddChild(name);
  // With both offsets zero, the two anchors alone set the rectangle, so the text scales with its
  // parent.
  o->SetAnchors(aMin, aMax);
  o->SetOffsetMin(Vec2(0, 0));
  o->SetOffsetMax(Vec2(0, 0));
  auto* t = o->AddComponent<UiText>();
  const ZvFontRef font = ZvFont::Shared();
  if (font) t->SetFamily(font->Family());
  t->SetPixelSize(float(ZvFont::PadSize(font.get(), size)));
  t->SetAlignment(align);
  t->SetColor(color);
  t->SetHorizontalOverflow(platform::HorizontalOverflow::Wrap);
  t->SetVerticalOverflow(platform::VerticalOverflow::Overflow);
  t->SetRaycastTarget(false);
  return t;
}

// What the player's events act on; lives in the routine on the "video" element.
struct VideoView {
  // The player and the texture are shared and live at least as long as this view. The two UiRefs
  // do not keep their elements, so each use asks Get() and skips a null.
  std::shared_ptr<VideoPlayer> vp;
  std::shared_ptr<platform::Texture> target;
  UiRef<UiRawImage> raw;
  UiRef<UiText> diag;

  // Shows the message on the red line and logs it.
  void Diag(const std::string& msg) const {
    // The log line below is written even when the text element is gone.
    if (UiText* t = diag.Get()) {
      t->SetText(msg);
      t->Object()->SetActive(true);
    }
    ZvLog::E("背景视频诊断: {0}", msg);
  }

  void OnEvent(const VideoEvent& e) const {
    switch (e.kind) {
      case VideoEvent::Kind::Prepared:
        ZvLog::I("背景视频 prepare 完成: {0}x{1} len={2}", e.width, e.height, e.length);
        // BuildVideo tints the image black; turning it white here is what lets the frames show.
        // With a zero width or height the image stays black and the message says so.
        if (e.width != 0 && e.height != 0) {
          if (UiRawImage* r = raw.Get()) r->SetColor(Color::White());
        } else {
          Diag("prepare 尺寸为 0（编解码不支持？）\nurl=" + vp->Url());
        }
        // The crop is worked out from the widget's rectangle as it is at this moment. For a zero
        // size the call returns without touching the image.
        ZvVideoWidget::ApplyVideoCover(raw.Get(), e.width, e.height);
        break;
      case VideoEvent::Kind::Error:
        Diag("视频错误：\n" + e.message);
        break;
      case VideoEvent::Kind::Started:
        // Hides whatever message is showing, including the "about to play" line that BuildVideo
        // puts up.
        if (UiText* t = diag.Get()) t->Object()->SetActive(false);
        ZvLog::I("背景视频开始播放");
        break;
    }
  }

  // Once per frame: a new frame goes into the texture in place, so only this picture repaints.
  void Poll(std::vector<VideoEvent>& events) const {
    // The caller hands in the same vector each frame, so it is emptied before the player adds to
    // it. Poll needs a non-null target; BuildVideo starts the routine only when there is one.
    events.clear();
    const bool changed = vp->Poll(*target, &events);
    if (changed)
      if (UiRawImage* r = raw.Get()) r->TextureChanged();
    for (const VideoEvent& e : events) OnEvent(e);
  }
};

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

}  // namespace

ZvVideoWidget::ZvVideoWidget(PlayerMaker make) : _make(std::move(make)) {
  // Tests the member, since the parameter has already been moved from.
  if (!_make) _make = [] { return platform::CreateVideoPlayer(); };
}

// Finds the asset record by the widget's vidAsset and builds the file name from that key and the
// record's extension. Each early return gives "", which BuildVideo reports as a missing asset.
std::string ZvVideoWidget::VideoUrlOf(const ZvWidget* w, const std::string& assetsDir, const ZvProject* project) {
  if (!w || assetsDir.empty() || w->vidAsset.empty()) return {};
  if (!project) return {};
  const auto it = project->assets.find(w->vidAsset);
  if (it == project->assets.end() || it->second.ext.empty()) return {};
  const std::string& ext = it->second.ext;
  // Both come from the project: only plain file-name parts may enter the path.
  if (!platform::IsPlainFileName(w->vidAsset) || !platform::IsPlainFileName(ext)) return {};
  // The dot is added here, so the record's extension is stored without one: key "clip1" with "mp4"
  // becomes "clip1.mp4" in the assets folder.
  const std::string path = platform::JoinPath(assetsDir, w->vidAsset + "." + ext);
  if (!platform::FileExists(path)) {
    ZvLog::W("背景视频：文件不存在 {0}", path);
    return {};
  }
  std::string url = "file://";
  for (char c : path) {
    if (c == '\\')
      url += '/';
    else if (c == ' ')
      url += "%20";
    else
      url += c;
  }
  return url;
}

void ZvVideoWidget::ApplyVideoCover(UiRawImage* raw, int videoW, int videoH) {
  if (!raw || videoW <= 0 || videoH <= 0) return;
  const platform::Rect r = raw->Object()->LocalRect();
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones, before anything is divided by the height.
  if (!(r.width > 0) || !(r.height > 0)) return;
  const float a = float(videoW) / float(videoH), ra = r.width / r.height;
  // A video wider in shape than the widget loses its sides, otherwise its top and bottom. A 1080 x
  // 1920 video in a 200 x 100 widget gives 0.5625 against 2: the crop keeps 0.28125 of the height,
  // starting at 0.359375.
  if (a > ra)
    raw->SetUvRect(platform::Rect((1 - ra / a) / 2, 0, ra / a, 1));
  else
    raw->SetUvRect(platform::Rect(0, (1 - a / ra) / 2, 1, a / ra));
}

std::string ZvVideoWidget::VxVideoProbe::Line(const VideoPlayer& vp) {
  return std::string("isPrepared=") + TrueFalse(vp.IsPrepared()) + "  playing=" + TrueFalse(vp.IsPlaying()) +
         "  len=" + platform::FormatNumber(vp.Length(), "0.0") + "  frame=" + std::to_string(vp.Frame()) +
         "  time=" + platform::FormatNumber(vp.Time(), "0.0") + "\nurl=" + vp.Url();
}

void ZvVideoWidget::VxVideoProbe::Update() {
  ++tick;
  // With kProbeEvery at 20 the text is first written on the 20th call, then on the 40th, and stays
  // empty until then.
  if (tick % kProbeEvery != 0 || !vp) return;
  if (UiText* t = txt.Get()) t->SetText(Line(*vp));
}

// Creates the elements and the player, attaches the two per-frame routines, and only then looks
// for the file. A widget whose video is missing therefore still has its message and status lines
// working.
void ZvVideoWidget::BuildVideo(ZvWidgetFactory& f, WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  const ZvWidget& w = *rec.def;

  UiObject* vo = go->AddChild("video");
  vo->Stretch();
  vo->SetLocalScale(Vec2(1, 1));
  auto* raw = vo->AddComponent<UiRawImage>();
  raw->SetRaycastTarget(false);
  // The maker returns a sole owner; it becomes shared here because the status updater, the event
  // view and the widget's record all hold the player.
  std::shared_ptr<VideoPlayer> vp(_make());
  vp->SetLooping(w.vidLoop);

  std::string err;
  auto target =
      platform::Texture::Filled(VideoPlayer::kTextureWidth, VideoPlayer::kTextureHeight, Color::Black(), &err);
  raw->SetTexture(target);
  // Black until the Prepared event brings a real size.
  raw->SetColor(Color::Black());

  UiText* diag = ProbeText(*go, "vidDiag", Vec2(0.02f, 0.55f), Vec2(0.98f, 0.95f), 18,
                           platform::TextAnchor::MiddleCenter, Color(1, 0.45f, 0.4f, 1));
  // Stays hidden until Diag has something to say.
  diag->Object()->SetActive(false);
  UiText* probeTxt = ProbeText(*go, "vidProbe", Vec2(0.02f, 0.3f), Vec2(0.98f, 0.6f), 14,
                               platform::TextAnchor::MiddleLeft, Color(1, 0.85f, 0.35f, 1));
  auto probe = std::make_shared<VxVideoProbe>();
  probe->vp = vp;
  probe->txt = probeTxt;
  // The routine belongs to the text's own element and holds the probe, and with it the player,
  // through its capture.
  probeTxt->Object()->StartRepeating("VxVideoProbe", platform::UiWait::NextFrame(), [probe] { probe->Update(); });

  auto view = std::make_shared<VideoView>(VideoView{vp, target, raw, diag});
  // Without a texture there is nothing for Poll to draw into, so the routine is not started and
  // the creation error is shown.
  if (target) {
    // The event vector lives inside the closure, hence mutable, and is reused from frame to frame.
    vo->StartRepeating("video", platform::UiWait::NextFrame(),
                       [view, events = std::vector<VideoEvent>()]() mutable { view->Poll(events); });
  } else {
    view->Diag("视频错误：\n" + err);
  }
  // Set before the file check, so the record owns a player even when the function returns early
  // below.
  rec.video = vp;

  const std::string url = VideoUrlOf(&w, f.Host().AssetsDir(), f.State().Project());
  if (url.empty()) {
    ZvLog::W("背景视频：素材未选择或文件不存在");
    view->Diag("背景视频：素材为空或文件不存在\nvidAsset=" + (w.vidAsset.empty() ? std::string("(空)") : w.vidAsset));
    return;
  }
  ZvLog::I("背景视频 URL: {0}", url);
  // Shown before playback is asked for. Events are acted on only in the view's Poll, so a later
  // error replaces this text and is not overwritten by it.
  view->Diag("准备播放：\n" + url);
  vp->SetUrl(url);
  vp->Play();
  ZvLog::I("背景视频 Play() 已调用");
}
