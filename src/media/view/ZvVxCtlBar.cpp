// The control bar of a media player and its seek track.
#include "media/view/ZvVxCtlBar.h"

#include <algorithm>

#include "media/view/ZvVxLibrary.h"
#include "media/view/ZvVxPanels.h"
#include "media/view/ZvVxPolls.h"
#include "media/view/detail/ZvVxText.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

using platform::UiImage;
using platform::UiObject;
using platform::UiText;
using platform::Vec2;

namespace {

// Builds the bar as a tree of UI objects and keeps it in step with the ZvVxRt state of its owner
// panel. BuildVxCtl creates the texts, track and buttons, starts a CtlView tick that runs every
// frame on the track, and finally starts the state poll. Each tick reads the state, places fill
// and dot and calls RefreshCtlText. ZvVxSeekDrag writes pos and posAt into that state while the
// pointer moves, and its dragging flag makes the tick stand aside meanwhile. Button clicks go
// through a panel handle to VxCtlOn with the bar's definition and a command word.
const ZvRgba kBarFallback(0.078f, 0.102f, 0.133f, 1);
const ZvRgba kMediaColor(0.72f, 0.80f, 0.88f, 1);
const ZvRgba kTimeColor(0.62f, 0.80f, 0.94f, 1);
const ZvRgba kPptColor(0.59f, 0.66f, 0.73f, 1);
const ZvRgba kTrackColor(1, 1, 1, 0.3f);
const ZvRgba kFillColor(0.239f, 0.741f, 0.961f, 1);
const ZvRgba kDotColor(1, 1, 1, 0.95f);
const ZvRgba kBtnBg(0.157f, 0.204f, 0.267f, 0.95f);
const ZvRgba kBtnFg(0.835f, 0.894f, 0.949f, 1);
const ZvRgba kStandbyFg(0.239f, 0.741f, 0.961f, 1);

// aMin and aMax are anchors, fractions of the bar's size with y counted upwards. The word is what
// VxCtlOn receives; BuildVxCtl also compares it with "standby" for the colour and "volup" for the
// volume text, so a changed word must be changed there too.
struct CtlButton {
  const char* label;
  const char* word;
  Vec2 aMin, aMax;
};

// The first five at a step of 0.105 from x 0.01; the rows of the PPT keys at 0.195..0.375.
const CtlButton kMainButtons[] = {
    {"暂停", "pause", {0.01f, 0.475f}, {0.11f, 0.655f}},
    {"继续", "resume", {0.115f, 0.475f}, {0.215f, 0.655f}},
    {"重播", "replay", {0.22f, 0.475f}, {0.32f, 0.655f}},
    {"快进", "forward", {0.325f, 0.475f}, {0.425f, 0.655f}},
    {"快退", "backward", {0.43f, 0.475f}, {0.53f, 0.655f}},
    {"上一个", "prev", {0.545f, 0.475f}, {0.66f, 0.655f}},
    {"下一个", "next", {0.545f, 0.195f}, {0.66f, 0.375f}},
    {"音量 +", "volup", {0.67f, 0.501667f}, {0.855f, 0.655f}},
    {"音量 −", "voldown", {0.67f, 0.348333f}, {0.855f, 0.483667f}},
    {"静音", "mute", {0.67f, 0.195f}, {0.855f, 0.330333f}},
    {"返回待机", "standby", {0.865f, 0.195f}, {0.99f, 0.655f}},
};
// This row starts at 0.075 to leave room for the PptLab text at 0.01..0.07, and ends at 0.53,
// short of the "next" key at 0.545.
const CtlButton kPptButtons[] = {
    {"首页", "pptfirst", {0.075f, 0.195f}, {0.185f, 0.375f}},
    {"上一页", "pptprev", {0.19f, 0.195f}, {0.30f, 0.375f}},
    {"下一页", "pptnext", {0.305f, 0.195f}, {0.415f, 0.375f}},
    {"尾页", "pptlast", {0.42f, 0.195f}, {0.53f, 0.375f}},
};

// Runs every frame through RefreshCtlText, so an unchanged text is not set again. A null element
// is skipped.
void SetTextIfChanged(UiText* t, const std::string& text) {
  if (t && t->Text() != text) t->SetText(text);
}

// Sliced drawing keeps the rounded corners in shape while the width changes. With hits false the
// object takes no pointer input, so a press on the fill or dot still reaches the track beneath.
UiObject* RoundChild(UiObject& parent, const char* name, float radius, const ZvRgba& color, bool hits) {
  UiObject* o = parent.AddChild(name);
  auto* img = o->AddComponent<UiImage>();
  img->SetSprite(ZvRound::Fill(radius));
  img->SetType(UiImage::Type::Sliced);
  img->SetPixelsPerUnitMultiplier(1);
  img->SetColor(color);
  img->SetRaycastTarget(hits);
  return o;
}

// The fill's width and the dot's place along the track.
void PlaceAlong(UiObject* fill, UiObject* dot, float x) {
  // Writes just on a difference, because the tick calls this every frame. The fill keeps its
  // height and changes its width.
  if (fill && fill->SizeDelta().x != x) fill->SetSizeDelta(Vec2(x, fill->SizeDelta().y));
  if (dot && dot->AnchoredPosition().x != x) dot->SetAnchoredPosition(Vec2(x, 0));
}

// The per-frame view of a bar's track and texts, unless the track is being dragged.
struct CtlView {
  ZvVxPanels::Handle owner;
  // Shared ownership keeps the record alive for as long as the repeating action holds its copy of
  // the view.
  std::shared_ptr<WidgetUI> vxc;
  platform::UiRef<UiObject> fill, dot, bg;
  platform::UiRef<ZvVxSeekDrag> drag;

  void Tick() const {
    ZvVxPanels* p = owner.Get();
    UiObject* track = bg.Get();
    if (!p || !track) return;
    // During a drag SeekAt places fill and dot; a tick here would compete with the pointer. The
    // texts also wait until the release.
    if (ZvVxSeekDrag* d = drag.Get(); d && d->dragging) return;
    const float width = track->LocalRect().width;
    // The dot is square: its width follows the track's height.
    if (UiObject* d = dot.Get(); d && d->SizeDelta().x != track->LocalRect().height)
      d->SetSizeDelta(Vec2(track->LocalRect().height, 0));
    const ZvWidget& w = *vxc->def;
    const ZvVxRt& rt = p->State().VxRtOfCur(p->Project(), w);
    const double pct = ZvVxState::VxProgressPct(p->State().VxLivePos(p->Project(), w, p->Now()), rt.dur);
    // A percentage of 25 on a track 400 wide gives x = 100.
    PlaceAlong(fill.Get(), dot.Get(), width * float(pct / 100));
    p->Ctl().RefreshCtlText(*vxc);
  }
};

}  // namespace

UiText* ZvVxCtlBar::MakeTxt(UiObject& parent, const std::string& name, float size, const ZvRgba& color,
                            platform::TextAnchor align) {
  UiObject* o = parent.AddChild(name);
  auto* t = o->AddComponent<UiText>();
  const ZvFontRef font = ZvFont::Shared();
  if (font) t->SetFamily(font->Family());
  // The font may be null here: the family is then left as it is, and PadSize still gets the call.
  t->SetPixelSize(float(ZvFont::PadSize(font.get(), size)));
  t->SetColor(color);
  t->SetAlignment(align);
  t->SetHorizontalOverflow(platform::HorizontalOverflow::Overflow);
  t->SetVerticalOverflow(platform::VerticalOverflow::Overflow);
  t->SetRaycastTarget(false);
  return t;
}

// The click holds a panel handle and shares the bar's definition, so it does nothing once the
// panel object is gone. The offsets of 1 and -1 inset the button by one unit on each side of its
// anchors.
UiObject* ZvVxCtlBar::MkCtlBtnR(UiObject& parent, const std::string& label, const std::string& word, Vec2 aMin,
                                Vec2 aMax, const std::shared_ptr<const ZvWidget>& bar, const ZvRgba& labelColor) {
  const ZvVxPanels::Handle h = _p.Self();
  return ZvVxLibrary::VxMakeBtnR(parent, label, 14, kBtnBg, labelColor, aMin, aMax, Vec2(1, 1), Vec2(-1, -1),
                                 [h, bar, word] {
                                   if (ZvVxPanels* p = h.Get()) p->VxCtlOn(*bar, word);
                                 });
}

void ZvVxCtlBar::BuildVxCtl(ZvWidgetFactory& f, WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  // The drag handler, the view and the poll need shared ownership of the record. If the factory's
  // table holds another record under this id, or none, nothing is built.
  std::shared_ptr<WidgetUI> bar = f.Table().FindShared(rec.Id());
  if (bar.get() != &rec) return;
  const ZvWidget& w = *rec.def;
  _vxCtlW = rec.def;

  auto* bgImg = go->GetOrAddComponent<UiImage>();
  bgImg->SetType(UiImage::Type::Simple);
  bgImg->SetColor(ZvColor::Parse(w.fill, kBarFallback));
  bgImg->SetRaycastTarget(false);
  rec.img = bgImg;

  UiText* media = MakeTxt(*go, "Media", 12, kMediaColor, platform::TextAnchor::MiddleLeft);
  media->Object()->SetAnchors(Vec2(0.01f, 0.915f), Vec2(0.99f, 0.995f));
  media->SetHorizontalOverflow(platform::HorizontalOverflow::Wrap);
  media->SetText("当前播放：（待机）");
  rec.vxMediaTxt = media;

  // Of the track, fill and dot, the track alone takes pointer input; the drag handler sits on it.
  UiObject* track = RoundChild(*go, "ProgBg", 4, kTrackColor, true);
  track->SetAnchors(Vec2(0.01f, 0.825f), Vec2(0.78f, 0.878f));
  UiObject* fill = RoundChild(*track, "ProgFill", 4, kFillColor, false);
  // Anchored to the left edge and stretched over the track's height, so the size's x is the plain
  // width and the fill grows to the right from its left pivot.
  fill->SetAnchors(Vec2(0, 0), Vec2(0, 1));
  fill->SetPivot(Vec2(0, 0.5f));
  fill->SetSizeDelta(Vec2(0, 0));
  fill->SetAnchoredPosition(Vec2(0, 0));
  UiObject* dot = RoundChild(*track, "ProgDot", 24, kDotColor, false);
  dot->SetAnchors(Vec2(0, 0), Vec2(0, 1));
  // The centred pivot puts the middle of the dot, not its edge, at the position PlaceAlong sets.
  dot->SetPivot(Vec2(0.5f, 0.5f));
  dot->SetSizeDelta(Vec2(track->LocalRect().height, 0));
  dot->SetAnchoredPosition(Vec2(0, 0));

  auto* drag = track->AddComponent<ZvVxSeekDrag>();
  drag->owner = _p.Self();
  drag->vxc = bar;
  drag->fill = fill;
  drag->bg = track;
  drag->dot = dot;
  // The order follows CtlView's fields: fill, dot, then bg. These three share one type, so a swap
  // would still compile; ZvVxSeekDrag declares them in another order.
  CtlView view{_p.Self(), bar, fill, dot, track, drag};
  track->StartRepeating("VxCtlView", platform::UiWait::NextFrame(), [view] { view.Tick(); });

  UiText* time = MakeTxt(*go, "Time", 12, kTimeColor, platform::TextAnchor::MiddleRight);
  time->Object()->SetAnchors(Vec2(0.785f, 0.795f), Vec2(0.995f, 0.875f));
  time->SetText("0:00 / 0:00");
  rec.vxTimeTxt = time;

  for (const CtlButton& b : kMainButtons) {
    const bool standby = std::string(b.word) == "standby";
    UiObject* o = MkCtlBtnR(*go, b.label, b.word, b.aMin, b.aMax, rec.def, standby ? kStandbyFg : kBtnFg);
    // "txt" is the child that ZvVxLibrary's button body creates. Keeping its text lets
    // RefreshCtlText put the volume into the button's caption.
    if (std::string(b.word) == "volup") rec.vxVolTxt = o->Find("txt")->GetComponent<UiText>();
  }
  UiText* ppt = MakeTxt(*go, "PptLab", 12, kPptColor, platform::TextAnchor::MiddleLeft);
  ppt->Object()->SetAnchors(Vec2(0.01f, 0.195f), Vec2(0.07f, 0.375f));
  ppt->SetText("PPT");
  for (const CtlButton& b : kPptButtons) MkCtlBtnR(*go, b.label, b.word, b.aMin, b.aMax, rec.def, kBtnFg);

  f.Skin().AddLabelFor(rec, w);
  // The bar shows its own texts, so the label added by the skin is blanked and kept from catching
  // presses.
  if (UiText* main = rec.txt.Get()) {
    main->SetText("");
    main->SetRaycastTarget(false);
  }
  // Comes last, when the text references that show the state are already set.
  _p.Polls().VxPollState(bar);
}

void ZvVxCtlBar::RefreshCtlText(WidgetUI& bar) {
  const ZvWidget& w = *bar.def;
  const ZvVxRt& rt = _p.State().VxRtOfCur(_p.Project(), w);
  // The position is the live one, computed for the present moment, so the clock runs on between
  // polls.
  const double live = ZvVxState::LivePos(rt, _p.Now());
  SetTextIfChanged(bar.vxTimeTxt.Get(), ZvVxText::MinSec(live) + " / " + ZvVxText::MinSec(rt.dur));
  SetTextIfChanged(bar.vxMediaTxt.Get(),
                   "当前播放：" + (rt.media.empty() ? std::string("（待机）") : ZvVxText::Shown(rt.media)));
  SetTextIfChanged(bar.vxVolTxt.Get(), "音量 + " + std::to_string(rt.vol) + "%");
}

// A press seeks at once, without waiting for a movement. The flag is set first so that the next
// tick leaves the new place alone.
void ZvVxSeekDrag::OnPointerDown(platform::UiPointerEvent& e) {
  dragging = true;
  SeekAt(e.position);
}

void ZvVxSeekDrag::OnDrag(platform::UiPointerEvent& e) { SeekAt(e.position); }

void ZvVxSeekDrag::SeekAt(Vec2 screenPos) {
  ZvVxPanels* p = owner.Get();
  UiObject* track = bg.Get();
  if (!p || !track || !track->Canvas()) return;
  Vec2 local;
  if (!track->Canvas()->ScreenToLocal(track, screenPos, &local)) return;
  const float width = track->LocalRect().width;
  // Guards the division below against a track that has no width yet.
  if (width < 1) return;
  // local.x counts from the middle of the track: with width 400, x = 100 gives (200 + 100) / 400 =
  // 0.75. The clamp holds a pointer beyond either end at 0 or 1.
  const float frac = std::clamp((width / 2 + local.x) / width, 0.f, 1.f);
  PlaceAlong(fill.Get(), dot.Get(), width * frac);
  const ZvWidget& w = *vxc->def;
  ZvVxRt& rt = p->State().VxRtOfCur(p->Project(), w);
  // The state changes with each event, also when no seek is sent, so the release finds the latest
  // position. Renewing posAt makes the live position count on from here.
  rt.pos = ZvVxState::VxHasProgress(rt.dur) ? rt.dur * frac : 0;
  rt.posAt = p->Now();
  const double t = p->Now() * 1000;
  // Now is in seconds, t in milliseconds. After a seek at 1000 an event at 1080 is held back and
  // one at 1120 goes out.
  if (t - _lastMs < ZvVxCtlBar::kSeekEveryMs) return;
  _lastMs = t;
  if (const ZvWidget* ownerPanel = ZvVxState::VxRtOwnerOf(p->Project(), w)) p->VxSeekTo(*ownerPanel, rt.pos);
}

// The flags are reset before the early returns, so the tick resumes even if no owner panel is
// found. Clearing _lastMs keeps the last drag from delaying the first seek of the next one.
void ZvVxSeekDrag::OnPointerUp(platform::UiPointerEvent&) {
  _lastMs = 0;
  dragging = false;
  ZvVxPanels* p = owner.Get();
  if (!p) return;
  const ZvWidget* ownerPanel = ZvVxState::VxRtOwnerOf(p->Project(), *vxc->def);
  if (!ownerPanel) return;
  const ZvVxRt& rt = p->State().VxRtOf(*ownerPanel);
  // Sent regardless of the interval, since the last move may have been held back by it.
  if (ZvVxState::VxHasProgress(rt.dur)) p->VxSeekTo(*ownerPanel, rt.pos);
}
