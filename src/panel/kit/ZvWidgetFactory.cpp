// Turns project widgets into UI objects: the type dispatch, placement, labels, pictures and events.
#include "panel/kit/ZvWidgetFactory.h"

#include <algorithm>
#include <cmath>

#include "devices/ZvDeviceControl.h"
#include "model/ZvProject.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvAlign.h"
#include "panel/kit/ZvBoxSeam.h"
#include "panel/kit/ZvBuilders.h"
#include "panel/kit/ZvClockWidgets.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvEffects.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvPanelHost.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvWidgetLookup.h"
#include "platform/text/Number.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiDropdown.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"

using platform::UiObject;
using platform::Vec2;

namespace {

// Types whose builders come with later work: each makes its bare object until registered.
constexpr ZvWidgetType kLaterTypes[] = {ZvWidgetType::Clock,    ZvWidgetType::Date,     ZvWidgetType::Countdown,
                                        ZvWidgetType::Wifi,     ZvWidgetType::Tabs,     ZvWidgetType::EchoView,
                                        ZvWidgetType::Keyboard, ZvWidgetType::EchoZoom, ZvWidgetType::EchoReset,
                                        ZvWidgetType::EchoFull, ZvWidgetType::Vexlo,    ZvWidgetType::Qzora,
                                        ZvWidgetType::VxCtl,    ZvWidgetType::Video};

// Fills slots that have no real builder. Calling an empty std::function would throw, and
// BuildWidget calls its slot without a check.
void Bare(WidgetUI&) {}

// Design geometry is clamped to this many pixels either way, so absurd values stay drawable.
constexpr float kMaxCoord = 1.0e6f;

// ZvFinite has to come first, because std::clamp hands a NaN back unchanged.
float Geo(float v) { return std::clamp(ZvFinite(v), -kMaxCoord, kMaxCoord); }

// Children of these widgets go into a content layer instead of directly under the page's object.
bool IsScrollViewport(const ZvWidget& w) {
  return (w.tabBox && w.type == ZvWidgetType::Group) || w.type == ZvWidgetType::ScrollList;
}

// The default target of _boxes, so Boxes() can dereference the pointer before SetBoxSeam is
// called. All factories share this one instance.
ZvNoBoxes& NoBoxes() {
  static ZvNoBoxes none;
  return none;
}

}  // namespace

// Members are initialised in declaration order, so the skin, effects and display constructors
// receive a factory whose _builders, _mediaGrid and _canvas are not initialised yet. They may keep
// the reference but must not use those members.
ZvWidgetFactory::ZvWidgetFactory(ZvPanelState& state, ZvPanelHost& host, ZvMediaViews& media)
    : _state(state),
      _host(host),
      _media(media),
      _boxes(&NoBoxes()),
      _skin(std::make_unique<ZvSkin>(*this)),
      _effects(std::make_unique<ZvEffects>(*this)),
      _display(std::make_unique<ZvStateDisplay>(*this)) {
  RegisterOrdinaryTypes();
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
ZvWidgetFactory::~ZvWidgetFactory() = default;

void ZvWidgetFactory::RegisterOrdinaryTypes() {
  using T = ZvWidgetType;
  // The builders capture this reference and live in the factory's own array. That holds because
  // the factory can be neither copied nor moved.
  auto& f = *this;
  auto set = [this](T type, Builder b) { _builders[static_cast<size_t>(type)] = std::move(b); };
  // Any other text, the empty one included, builds a plain button.
  set(T::Unknown, [&f](WidgetUI& r) { ZvBuilders::BuildButton(f, r, false); });
  set(T::Button, [&f](WidgetUI& r) { ZvBuilders::BuildButton(f, r, false); });
  set(T::LockButton, [&f](WidgetUI& r) { ZvBuilders::BuildButton(f, r, true); });
  set(T::Label, [&f](WidgetUI& r) { ZvBuilders::BuildLabel(f, r); });
  set(T::Image, [&f](WidgetUI& r) { ZvBuilders::BuildImage(f, r); });
  set(T::Toggle, [&f](WidgetUI& r) { ZvBuilders::BuildToggle(f, r); });
  set(T::Dropdown, [&f](WidgetUI& r) { ZvBuilders::BuildDropdown(f, r); });
  set(T::Slider, [&f](WidgetUI& r) { ZvBuilders::BuildSlider(f, r); });
  set(T::Progress, [&f](WidgetUI& r) { ZvBuilders::BuildProgress(f, r); });
  set(T::Readout, [&f](WidgetUI& r) { ZvBuilders::BuildReadout(f, r); });
  set(T::Indicator, [&f](WidgetUI& r) { ZvBuilders::BuildIndicator(f, r); });
  set(T::Group, [&f](WidgetUI& r) { ZvBuilders::BuildFrame(f, r); });
  set(T::ScrollList, [&f](WidgetUI& r) {
    ZvBuilders::BuildFrame(f, r);
    // A scroll list gets its content layer at once. For a tabBox group, BuildWidget asks for the
    // layer when a child arrives.
    ZvBuilders::EnsureBoxContent(f, r);
  });
  set(T::Timer, Bare);  // never called: a timer builds nothing
  for (T t : kLaterTypes) set(t, Bare);
  _mediaGrid = Bare;
  // Comes after the loop and the _mediaGrid default, which would otherwise overwrite whatever is
  // registered here.
  ZvClockWidgets::Register(*this);
}

void ZvWidgetFactory::RegisterBuilder(ZvWidgetType type, Builder builder) {
  const auto i = static_cast<size_t>(type);
  // A type outside the array is ignored, and an empty builder resets the slot to Bare, so no slot
  // becomes uncallable.
  if (i < _builders.size()) _builders[i] = builder ? std::move(builder) : Builder(Bare);
}

void ZvWidgetFactory::RegisterMediaGrid(Builder builder) { _mediaGrid = builder ? std::move(builder) : Builder(Bare); }

// Gives the record a definition that stays valid as long as the record does. A widget stored in
// the current project is shared with it, and any other is copied, since the caller's object may go
// away.
std::shared_ptr<const ZvWidget> ZvWidgetFactory::Keep(const ZvWidget& w) const {
  if (const auto& proj = _state.project) {
    for (const auto& page : proj->pages) {
      const auto& ws = page.widgets;
      // Tests whether the address of w lies inside this page's array. std::less gives a total
      // order even for pointers into different arrays, where the built-in comparison promises
      // none.
      if (!ws.empty() && std::less_equal<const ZvWidget*>()(ws.data(), &w) &&
          std::less<const ZvWidget*>()(&w, ws.data() + ws.size())) {
        return std::shared_ptr<const ZvWidget>(proj, &w);  // shares the project's lifetime
      }
    }
  }
  return std::make_shared<const ZvWidget>(w);
}

std::shared_ptr<WidgetUI> ZvWidgetFactory::BuildWidget(UiObject& parent, const ZvWidget& w, int rw, int rh) {
  if (w.type == ZvWidgetType::Timer) return nullptr;
  // A parent without a canvas leaves the earlier one in place, so Now() and DeltaTime() keep their
  // clock.
  if (parent.Canvas()) _canvas = parent.Canvas();
  auto def = Keep(w);
  const std::string name = "W_" + (w.name.empty() ? w.id : w.name);

  // A widget inside a built scroll viewport goes into its content layer, placed relative to it.
  UiObject* obj = nullptr;
  std::shared_ptr<WidgetUI> viewport;
  const ZvWidget* pw = FindWidgetById(w.parentId);
  if (pw && IsScrollViewport(*pw)) {
    // The viewport must have been built before its children. If it is not in the table yet, the
    // child falls through to the plain placement below.
    viewport = _table.FindShared(w.parentId);
    if (viewport && viewport->go) {
      if (UiObject* content = ZvBuilders::EnsureBoxContent(*this, *viewport)) {
        obj = content->AddChild(name);
        const int vw = static_cast<int>(std::max(Geo(pw->w), 1.f));
        const int vh = static_cast<int>(std::max(Geo(pw->h), 1.f));
        // Both positions are page coordinates, so the difference is the place inside the viewport.
        // With a 200 x 100 viewport at (50, 40), a 40 x 20 child at (70, 60) lands at (20, 20) and
        // spans anchors (0.1, 0.6) to (0.3, 0.8).
        SetRect(*obj, Geo(w.x) - Geo(pw->x), Geo(w.y) - Geo(pw->y), Geo(w.w), Geo(w.h), vw, vh);
      }
    }
  }
  // Children of an ordinary group also come here: they become siblings of the group's object and
  // keep their page coordinates.
  if (!obj) {
    obj = parent.AddChild(name);
    SetRect(*obj, Geo(w.x), Geo(w.y), Geo(w.w), Geo(w.h), rw, rh);
  }

  auto rec = std::make_shared<WidgetUI>();
  rec->def = def;
  rec->go = obj;
  // Must come before the builder, since BuildToggle looks its own record up in the table. The
  // record has no slider control at this point, so Put drops any old maximum kept for the id.
  _table.Put(rec);

  _builders[static_cast<size_t>(w.type)](*rec);
  if (w.type == ZvWidgetType::Group && w.mediaGrid) _mediaGrid(*rec);
  if (!w.noInput && w.type != ZvWidgetType::Slider && w.type != ZvWidgetType::Countdown &&
      w.type != ZvWidgetType::Tabs) {
    ZvBuilders::AddPointerEvents(*this, rec);
  }
  _skin->ApplySkin(*rec);
  _skin->ApplyRtOverrideOne(w.id);
  // Applies to scroll lists only, not to tabBox groups. The list is looked up again because the
  // viewport found above may be null.
  if (pw && pw->type == ZvWidgetType::ScrollList) {
    if (auto vp = _table.FindShared(w.parentId)) _boxes->BindDragTo(*obj, *vp);
  }
  // Runs last, once the builder, the skin and the other steps have added what they need to the
  // object.
  if (w.noInput) ZvSkin::SetClickThrough(*obj);
  return rec;
}

void ZvWidgetFactory::SetRect(UiObject& rect, float x, float y, float w, float h, int sw, int sh) {
  const float fw = static_cast<float>(std::max(sw, 1));
  const float fh = static_cast<float>(std::max(sh, 1));
  x = Geo(x);
  y = Geo(y);
  w = Geo(w);
  h = Geo(h);
  // Design y runs down from the top while anchor y runs up, hence the 1 - y. On a 1000 x 500
  // reference, x 100, y 50, w 200, h 100 gives (0.1, 0.7) to (0.3, 0.9). Fractions with zero
  // offsets let the widget scale with its parent.
  rect.SetAnchors(Vec2(x / fw, 1 - (y + h) / fh), Vec2((x + w) / fw, 1 - y / fh));
  rect.SetOffsetMin(Vec2(0, 0));
  rect.SetOffsetMax(Vec2(0, 0));
}

void ZvWidgetFactory::StretchH(UiObject& rect, float h) {
  h = Geo(h);
  rect.SetAnchors(Vec2(0, 0), Vec2(1, 1));
  rect.SetOffsetMin(Vec2(h, 0));
  rect.SetOffsetMax(Vec2(-h, 0));
}

void ZvWidgetFactory::Stretch(UiObject& rect, float p) {
  p = Geo(p);
  rect.SetAnchors(Vec2(0, 0), Vec2(1, 1));
  rect.SetOffsetMin(Vec2(p, p));
  rect.SetOffsetMax(Vec2(-p, -p));
}

platform::UiText* ZvWidgetFactory::AddLabelText(UiObject& parent, const ZvWidget& w, const std::string& text) {
  UiObject* obj = parent.AddChild("Text");
  StretchH(*obj, w.padding);
  auto* t = obj->AddComponent<platform::UiText>();
  // Only the widget's own design text has its value placeholder replaced by "--". Any other text
  // is shown as passed.
  const std::string shown = (!text.empty() && text == w.text) ? ZvDeviceControl::SubstValue(text, "--") : text;
  t->SetText(shown);
  t->SetColor(ZvColor::Parse(w.textColor, ZvRgba(0.91f, 0.93f, 0.96f, 1)));
  t->SetAlignment(ZvAlign::ToTextAnchor(w.align, w.valign));
  t->SetHorizontalOverflow(platform::HorizontalOverflow::Overflow);
  t->SetVerticalOverflow(platform::VerticalOverflow::Overflow);
  t->SetRaycastTarget(false);
  // The font comes before the size, because PadSize and the centring bias below both depend on it.
  const ZvFontRef font = ZvFont::Apply(t, w.font, w.bold, w.italic);
  ZvFont::LogEmScaleOnce(w.font, font.get());
  const float size = DesignFontPx(w.fontSize);
  const int drawn = ZvFont::PadSize(font.get(), size);
  t->SetPixelSize(static_cast<float>(drawn));
  // Measured at the size the text is drawn at, not at the design size it came from.
  const float bias = ZvFont::VCenterBias(font.get(), shown, float(drawn), ZvFont::FromPlatformStyle(t->Style()));
  // The toolkit's y points up: lowering the box moves both offsets down.
  if (std::fabs(bias) > 0.01f) {
    // Both offsets move by the same amount, so the box keeps its height: a bias of 2 takes the y
    // offsets from 0 to -2. A negative bias raises the text.
    obj->SetOffsetMin(obj->OffsetMin() - Vec2(0, bias));
    obj->SetOffsetMax(obj->OffsetMax() - Vec2(0, bias));
  }
  ZvFont::LogMetricsOnce(w.font, font.get(), shown, float(drawn), bias);
  return t;
}

// A size that is not finite becomes 18, a negative one 0, and 900 is cut to 512.
float ZvWidgetFactory::DesignFontPx(float px) { return std::clamp(ZvFinite(px, 18.f), 0.f, kMaxFontPx); }

std::shared_ptr<platform::Sprite> ZvWidgetFactory::SpriteOf(std::string_view hash) {
  if (hash.empty()) return nullptr;  // most widgets have no picture: no need to ask for the folder
  return _sprites.SpriteOf(_host.AssetsDir(), _state.Project(), hash);
}

const ZvWidget* ZvWidgetFactory::FindWidgetById(std::string_view id) const {
  return ZvWidgetLookup::FindWidgetById(_state.Project(), id);
}

bool ZvWidgetFactory::ParentVisible(const ZvWidget& w) const {
  return ZvWidgetLookup::ParentVisible(_state.Project(), &w);
}

bool ZvWidgetFactory::EffVisible(const ZvWidget& w) const { return ZvWidgetLookup::EffVisible(_state.Project(), &w); }

void ZvWidgetFactory::FireEvent(const std::string& id, const std::string& event, const std::string& value) {
  _host.HandleLocalEvent(id, event, value);
}

std::string ZvWidgetFactory::ValueText(double value, const ZvWidget* w) {
  if (!w) return {};
  // At most two decimals are written: 2.50 with the suffix " V" reads "2.5 V".
  return platform::FormatNumber(value, "0.##", 7) + w->valueSuffix;
}

std::string ZvWidgetFactory::CurrentValue(const WidgetUI& rec) {
  if (auto* s = rec.slider.Get()) return ValueText(s->Value(), rec.def.get());
  if (auto* t = rec.toggle.Get()) return t->IsOn() ? "1" : "0";
  if (auto* d = rec.dropdown.Get()) {
    const int i = d->Value();
    const auto& opts = rec.def->options;
    // An index outside the options, as with an empty list, gives an empty value instead of reading
    // past the end.
    return (i >= 0 && i < static_cast<int>(opts.size())) ? opts[size_t(i)].second : std::string();
  }
  return {};
}

// Reads 0 until a build or SetCanvas has supplied a canvas.
double ZvWidgetFactory::Now() const { return _canvas ? _canvas->FrameTime() : 0.0; }
double ZvWidgetFactory::DeltaTime() const { return _canvas ? _canvas->DeltaTime() : 0.0; }

void ZvWidgetFactory::ApplyProject(std::shared_ptr<const ZvProject> project) {
  // Records already built share ownership of the old project through their definitions, so it
  // lives on until they are released. The table is not cleared here.
  _state.project = std::move(project);
  _state.echoClients.Clear();
  _sprites.Clear();
  _overrides.Clear();
}
