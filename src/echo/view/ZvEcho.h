// The live picture of one PC screen inside an echo view: binds a stream to a freshly built view,
// runs its frame step (start, watchdog, endpoint requests, the newest picture into "EchoImage"),
// pauses it by visibility, and turns touches into mouse input or local zoom and pan.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "echo/stream/ZvEchoStream.h"
#include "echo/stream/ZvEchoWatchdog.h"
#include "panel/kit/ZvHandle.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/UiRef.h"

namespace platform {
class Texture;
class UiCanvas;
class UiObject;
class UiRawImage;
struct UiPointerEvent;
}  // namespace platform
class WidgetUI;
class ZvEchoPanel;
struct ZvWidget;

// UI thread only; the stream's threads never see this object.
class ZvEcho {
 public:
  // Gestures: times in unscaled frame seconds, distances in screen pixels.
  static constexpr double kLongPress = 0.45;
  static constexpr float kDragSlopPx = 10;
  static constexpr float kScrollStepPx = 40;
  static constexpr double kScrollArmDelay = 0.18;
  static constexpr float kZoomStepPx = 26;
  static constexpr float kZoomGain = 1.15f;
  static constexpr double kDblWindow = 0.4;
  static constexpr float kPinchStartPx = 24;
  static constexpr float kMoveEpsilon = 0.0006f;
  static constexpr float kMaxZoom = 8;
  // Endpoint requests and the agent-id check, at most this often.
  static constexpr double kRequestEvery = 2.0;
  static constexpr int kLoggedRequests = 3;

  enum class Gesture { None = 0, Scroll = 1, Drag = 2, LongReady = 3 };

  ZvEcho(ZvEchoPanel& panel, platform::UiCanvas& canvas, ZvEchoStreamDeps deps);
  // Stops the stream.
  ~ZvEcho();
  ZvEcho(const ZvEcho&) = delete;
  ZvEcho& operator=(const ZvEcho&) = delete;

  // Binds the echo to a freshly built view (every page build).
  void Register(WidgetUI& view);
  // Ignored for an empty host; asks for a start.
  void SetSource(const std::string& host, int port, int monitor);
  void StartStream();
  void StopStream();
  // StopStream, then an "off" request for the view (it sends nothing).
  void StopAll();
  // Pause and resume by the view's visibility.
  void SetViewOn(bool visible);
  // Prepares the echo to carry input before its view was ever resolved (keyboard and zoom buttons).
  void BeginKeyboardSession(const std::string& sourceId);
  void BeginZoomSession(const std::string& sourceId) { BeginKeyboardSession(sourceId); }
  bool Ready() const { return _stream.Ready(); }
  void InvalidateLayout();
  // The picture goes (no texture, transparent) and the hint shows.
  void ClearPicture();

  // The frame step, once per frame.
  void Frame();

  // Touches on the view, through its relay.
  void OnPointerDown(const platform::UiPointerEvent& e);
  void OnPointerUp(const platform::UiPointerEvent& e);
  void OnDrag(const platform::UiPointerEvent& e);

  // A screen point (pixels, y up) as a point of the source screen (u from the left, v from the
  // top, each 0..1) through the zoom window; none without a picture rectangle.
  std::optional<platform::Vec2> NormScreen(platform::Vec2 screen) const;
  // The input message text: "btn" for down/up/click/dbl, "delta" (and "ctrl") for wheel.
  static std::string InputMessage(std::string_view type, float u, float v, int btnOrDelta, bool ctrl);
  void SendInputMsg(std::string_view type, float u, float v, int btnOrDelta, bool ctrl);

  void SetZoomMode(bool on);
  bool ZoomMode() const { return _zoomMode; }
  void ResetView();
  void ApplyView();
  void ZoomAt(platform::Vec2 screen, float factor);
  void ZoomPan(platform::Vec2 delta);
  float ViewZoom() const { return _viewZoom; }
  platform::Vec2 ViewOffset() const { return {_viewOx, _viewOy}; }
  Gesture Mode() const { return _mode; }

  ZvEchoStream& Stream() { return _stream; }
  const ZvEchoStream& Stream() const { return _stream; }
  const std::string& WantSrc() const { return _wantSrc; }
  const ZvWidget* Def() const { return _def.get(); }
  // The view's widget id, "?" without a record.
  std::string ViewId() const;
  platform::UiObject* ImageObject() const { return _imgRt.Get(); }
  platform::UiObject* HintObject() const { return _hint.Get(); }
  bool Paused() const { return _paused; }
  // When the last byte of the picture on show was read (ZvEchoStream::SteadySeconds).
  double PictureByteAt() const { return _pictureByteAt; }

  using Handle = ZvHandle<ZvEcho>;
  Handle Self() const { return _self.Handle(); }

 private:
  void Layout();
  void ShowPicture();
  void ShowHint(bool shown);
  void Rerequest(double now);
  void CheckAgentHost(double now);
  // The view's "echoClient" as it stands now.
  std::string EchoClient() const;
  void EndLostSequence();

  void UpdateGestures(double now);
  void ScanTouches();
  void PinchStep();
  void ZoomPinchStep();
  // One wheel step for a finger movement of dy (screen pixels, y up).
  void WheelStep(float dy, platform::Vec2 at);
  void LogWheel(int delta);
  platform::Vec2 NormOrCentre(platform::Vec2 screen) const;
  double Now() const;

  ZvEchoPanel& _panel;
  platform::UiCanvas& _canvas;
  ZvEchoStream _stream;
  ZvEchoWatchdog _wd;

  std::shared_ptr<const ZvWidget> _def;
  std::string _wantSrc;
  int _monitor = 0;
  platform::UiRef<platform::UiRawImage> _view;
  platform::UiRef<platform::UiRawImage> _img;
  platform::UiRef<platform::UiObject> _imgRt;
  platform::UiRef<platform::UiObject> _hint;
  std::shared_ptr<platform::Texture> _tex;
  bool _hasPicture = false;  // _tex holds a decoded picture
  double _pictureByteAt = 0;
  bool _paused = false;
  double _reqTryAt = -99;
  int _reReq = 0;
  double _agentCheckAt = -99;
  float _lastBoxW = -1, _lastBoxH = -1;
  int _lastTexW = -1, _lastTexH = -1;

  // One-finger gesture.
  bool _pressed = false;
  Gesture _mode = Gesture::None;
  int _activePointerId = -1;
  platform::Vec2 _pressScreen, _pressNorm;
  double _pressTime = 0;
  float _scrollAcc = 0, _scrollLastY = 0;
  double _scrollArmUntil = 0;
  platform::Vec2 _dragLastNorm{-9, -9};
  double _lastTapTime = -99;
  // Two fingers.
  bool _pinchActive = false, _pinchSuppress = false;
  float _pinchAcc = 0, _pinchLastDist = 0;
  platform::Vec2 _pinchAnchor;
  bool _pinchAnchorSet = false;
  bool _multiTouch = false;
  int _liveTouches = 0;
  platform::Vec2 _mtPos[2];
  double _lastWheelLogT = -9;

  // Local zoom: the visible window of the source picture.
  bool _zoomMode = false;
  float _viewZoom = 1, _viewOx = 0, _viewOy = 0;
  bool _zoomPanning = false, _zoomPinching = false;
  float _zoomPinchAcc = 0, _zoomPinchLastDist = 0;

  ZvSelf<ZvEcho> _self{this};
};
