// Random trees under random changes: every damaged repaint equals a full paint of a fresh canvas
// built to the same state. Set ZV_DAMAGE_SEED to replay one seed, ZV_DAMAGE_DUMP to a folder to
// get both pictures of a mismatch.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiContentLayout.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiMesh.h"
#include "platform/ui/UiRawImage.h"
#include "platform/ui/UiText.h"
#include "platform/ui/detail/MeshDraw.h"
#include "platform/ui/detail/UiPaint.h"
#include "platform/ui/detail/UiPainter.h"
#include "support/UiTestSupport.h"

using namespace platform;

namespace {

// Checks partial repainting by keeping a random model tree in step with a live canvas that is
// changed and repainted over and over. In each step PropertyRun applies random changes to both
// model and live objects, ticks and lays out the live canvas, and copies the resulting geometry
// back into the model. It then builds a fresh canvas from the model, renders both and compares the
// pictures pixel by pixel. On a mismatch it reports the seed, the changes, the painted region and
// any graphic or mask that broke its cached bounds. The random values come from one seeded
// generator, so adding, dropping or moving a draw changes what a seed produces.
constexpr int kW = 160, kH = 120;

// The textures and sprites that both canvases share. The model refers to them by small index, with
// 0 for none, so the live and the fresh tree get the very same objects.
struct Assets {
  std::shared_ptr<Texture> nineTex, alphaTex, rawTex, rawTex2, tiny, live;
  std::shared_ptr<Sprite> nine, alpha, plain;
  Assets() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        // The outer bands are 10 pixels wide, matching the sprite's borders below, so a wrongly
        // sliced edge shows in the colours.
        bool edge = x < 10 || x >= 20 || y < 10 || y >= 20;
        px.insert(px.end(), {uint8_t(edge ? 220 : 40), uint8_t(x * 8), uint8_t(y * 8), 255});
      }
    nineTex = Texture::FromRgba32(30, 30, px, nullptr);
    px.clear();
    // Alpha rises along the diagonal from 0 to 30 * 8 = 240, so this sprite has clear, faint and
    // strong parts.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) px.insert(px.end(), {255, 255, 255, uint8_t((x + y) * 8)});
    alphaTex = Texture::FromRgba32(16, 16, px, nullptr);
    px.clear();
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) px.insert(px.end(), {uint8_t(x * 8), uint8_t(y * 10), 128, 255});
    rawTex = Texture::FromRgba32(32, 24, px, nullptr);
    rawTex2 = Texture::Filled(7, 5, Color(0.2f, 0.9f, 0.4f, 0.6f));
    tiny = Texture::Filled(1, 1, Color(0.9f, 0.3f, 0.1f, 1));
    live = Texture::Filled(40, 30, Color(0.1f, 0.2f, 0.8f, 1));
    nine = Sprite::Create(nineTex, Rect(0, 0, 30, 30), {0.5f, 0.5f}, 100, Borders{10, 10, 10, 10});
    alpha = Sprite::Whole(alphaTex);
    plain = Sprite::Whole(rawTex, 50);
  }
  std::shared_ptr<Sprite> SpriteOf(int i) const { return i == 1 ? nine : i == 2 ? alpha : i == 3 ? plain : nullptr; }
  std::shared_ptr<Texture> TextureOf(int i) const {
    // Index 4 is the texture that is refilled in place during a run; the live texture change in
    // Change looks for that same number.
    return i == 1 ? rawTex : i == 2 ? rawTex2 : i == 3 ? tiny : i == 4 ? live : nullptr;
  }
};

// RandomGraphic casts a number from 0 to 4 to this type, so a new kind needs that range widened
// and a case in AddGraphic.
enum class Kind { None, Image, Raw, Text, Mesh };

// Text that leaves out glyphs over 64 device pixels: those the rasteriser draws as outlines
// whose last bits depend on which glyphs were drawn before, so two full paints of the same
// tree need not agree there. Sizing, layout and bounds are UiText's own.
class SteadyText : public UiText {
 public:
  void Paint(detail::PaintArgs& a) const override {
    if (Steady(a)) UiText::Paint(a);
  }
  // Must use the same test as Paint: text that is left out reports no bounds, so bounds and pixels
  // keep agreeing.
  bool PaintBounds(const detail::PaintArgs& a, Rect* device) const override {
    return Steady(a) && UiText::PaintBounds(a, device);
  }

 private:
  bool Steady(const detail::PaintArgs& a) const {
    // The scale may be negative in a mirrored object, hence the absolute value. With frameScale 1,
    // 30 pixel text at a device scale of 2.5 comes to 75 and is left out. A NaN compares false and
    // is left out as well.
    return PixelSize() * std::abs(a.DeviceScaleY()) * a.frameScale <= 64;
  }
};

// One object of the model tree; its values are what both canvases are given.
struct Node {
  // The matching object in the live canvas, which owns it. Builds of the fresh canvas leave this
  // pointer alone.
  UiObject* live = nullptr;
  bool active = true;
  Vec2 amin{0.5f, 0.5f}, amax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, pos, size{40, 30}, scale{1, 1};
  float rotation = 0;
  struct Look {
    Kind kind = Kind::None;
    bool graphicOn = true;
    Color color = Color::White(), tint = Color::White();
    int sprite = 0, texture = 0, mesh = 0;
    UiImage::Type type = UiImage::Type::Simple;
    UiImage::FillMethod method = UiImage::FillMethod::Horizontal;
    int origin = 0;
    float fill = 1;
    bool preserve = false;
    Rect uv{0, 0, 1, 1};
    std::string text;
    float px = 12, spacing = 1;
    TextAnchor align = TextAnchor::UpperLeft;
    HorizontalOverflow hover = HorizontalOverflow::Wrap;
    VerticalOverflow vover = VerticalOverflow::Truncate;
  } g;
  // For masks and groups one flag says whether the component exists and the one ending in On
  // whether it is enabled, so a component can be present but switched off.
  bool rectMask = false, rectMaskOn = true, mask = false, maskOn = true, showGraphic = true;
  bool group = false, groupOn = true, ignoreParents = false;
  float alpha = 1;
  bool layout = false;
  // Held by pointer so that a node keeps its address when siblings are added, reordered or moved
  // to another parent; the Node pointers handed around in Change rely on that.
  std::vector<std::unique_ptr<Node>> kids;
};

// Fills a mesh for variants 1 to 3; variant 0 never gets here, as ApplyGraphic then clears the
// callback. The triangle indices count from 0 and so expect a mesh that starts without vertices.
void Populate(int variant, UiMeshData& d, const Rect& r) {
  const Color a(1, 0.2f, 0.2f, 1), b(0.2f, 0.3f, 1, 0.7f);
  switch (variant) {
    case 1:  // one gradient triangle
      d.AddVertex(r.Min(), a);
      d.AddVertex({r.x, r.YMax()}, b);
      d.AddVertex({r.XMax(), r.y}, a);
      d.AddTriangle(0, 1, 2);
      break;
    case 2:  // a fan reaching well past the rectangle
      d.AddVertex(r.Center(), a);
      for (int i = 0; i < 6; ++i) {
        // About 60 degrees per step. The offset is the full width and height from the centre, so
        // the fan reaches half a rectangle beyond the sides.
        float t = float(i) * 1.047f;
        d.AddVertex(r.Center() + Vec2(std::cos(t) * r.width, std::sin(t) * r.height), a);
      }
      // The centre is vertex 0 and the rim is 1 to 6; the modulo closes the fan by joining 6 back
      // to 1.
      for (uint32_t i = 1; i <= 6; ++i) d.AddTriangle(0, i, i % 6 + 1);
      break;
    default:  // out-of-range indices and a degenerate triangle
      d.AddVertex(r.Min(), b);
      d.AddVertex(r.Max(), b);
      // Only vertices 0 and 1 exist, so index 7 points at nothing.
      d.AddTriangle(0, 1, 7);
      d.AddTriangle(0, 1, 1);
      break;
  }
}

// Gives a graphic its model values; used when building and after every change of one.
void ApplyGraphic(const Node& n, UiObject* o, const Assets& assets) {
  UiGraphic* g = o->GetComponent<UiGraphic>();
  // A node of kind None has no graphic, yet its model values may still change; there is nothing to
  // apply them to.
  if (!g) return;
  g->SetColor(n.g.color);
  g->SetTransitionTint(n.g.tint);
  g->SetEnabled(n.g.graphicOn);
  if (auto* im = dynamic_cast<UiImage*>(g)) {
    im->SetSprite(assets.SpriteOf(n.g.sprite));
    im->SetType(n.g.type);
    im->SetFillMethod(n.g.method);
    im->SetFillOrigin(n.g.origin);
    im->SetFillAmount(n.g.fill);
    im->SetPreserveAspect(n.g.preserve);
  } else if (auto* raw = dynamic_cast<UiRawImage*>(g)) {
    raw->SetTexture(assets.TextureOf(n.g.texture));
    raw->SetUvRect(n.g.uv);
  } else if (auto* t = dynamic_cast<UiText*>(g)) {
    t->SetText(n.g.text);
    t->SetPixelSize(n.g.px);
    t->SetLineSpacing(n.g.spacing);
    t->SetAlignment(n.g.align);
    t->SetHorizontalOverflow(n.g.hover);
    t->SetVerticalOverflow(n.g.vover);
  } else if (auto* m = dynamic_cast<UiMesh*>(g)) {
    // The callback holds a copy of the variant number, not the node, because the node may be
    // changed or freed while the mesh lives on.
    if (n.g.mesh == 0)
      m->SetPopulate(nullptr);
    else
      m->SetPopulate([v = n.g.mesh](UiMeshData& d, const Rect& r) { Populate(v, d, r); });
  }
}

// Expects an object without a graphic. The values go in through ApplyGraphic, so a new graphic and
// a changed one take the same path.
void AddGraphic(const Node& n, UiObject* o, const Assets& assets) {
  switch (n.g.kind) {
    case Kind::Image:
      o->AddComponent<UiImage>();
      break;
    case Kind::Raw:
      o->AddComponent<UiRawImage>();
      break;
    case Kind::Text:
      o->AddComponent<SteadyText>();
      break;
    case Kind::Mesh:
      o->AddComponent<UiMesh>();
      break;
    case Kind::None:
      return;
  }
  ApplyGraphic(n, o, assets);
}

// Writes the same seven values that SyncGeometry reads back. A geometry property added to one has
// to be added to the other, or the two trees drift apart.
void ApplyGeometry(const Node& n, UiObject* o) {
  o->SetAnchors(n.amin, n.amax);
  o->SetPivot(n.pivot);
  o->SetAnchoredPosition(n.pos);
  o->SetSizeDelta(n.size);
  o->SetLocalScale(n.scale);
  o->SetLocalRotation(n.rotation);
}

void ApplyParts(const Node& n, UiObject* o) {
  // Brings one component in line with the model: adds it if wanted and absent, removes it if
  // present and unwanted, and returns null when unwanted. The tag is a null pointer that only
  // carries the type. As it looks before it adds, ApplyParts can run again after any flag change.
  auto sync = [o](bool want, bool on, auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    T* c = o->GetComponent<T>();
    if (want && !c) c = o->AddComponent<T>();
    if (!want && c) o->RemoveComponent(c);
    if (want) c->SetEnabled(on);
    return want ? c : nullptr;
  };
  sync(n.rectMask, n.rectMaskOn, static_cast<UiRectMask*>(nullptr));
  if (auto* m = sync(n.mask, n.maskOn, static_cast<UiMask*>(nullptr))) m->SetShowGraphic(n.showGraphic);
  if (auto* g = sync(n.group, n.groupOn, static_cast<UiAlphaGroup*>(nullptr))) {
    g->SetAlpha(n.alpha);
    g->SetIgnoreParentGroups(n.ignoreParents);
  }
  // A layout has no flag for being switched off, so it counts as enabled whenever it exists. It
  // moves and sizes objects by itself, one reason the geometry is read back from the live tree.
  if (auto* l = sync(n.layout, true, static_cast<UiContentLayout*>(nullptr))) {
    l->SetSpacing(3);
    l->SetPadding({2, 3, 1, 2});
  }
}

// Builds a node and its subtree, with children in model order so that siblings overlap the same
// way in both canvases. Only a build for the live canvas records the new objects in the model.
UiObject* Build(Node& n, UiObject* parent, const Assets& assets, bool isLive) {
  UiObject* o = parent->AddChild("n");
  if (isLive) n.live = o;
  ApplyGeometry(n, o);
  AddGraphic(n, o, assets);
  ApplyParts(n, o);
  o->SetActive(n.active);
  for (auto& k : n.kids) Build(*k, o, assets, isLive);
  return o;
}

// Geometry as the live tree holds it after layouts and reparenting kept the world place.
void SyncGeometry(Node& n) {
  UiObject* o = n.live;
  // Reads whatever the live object holds now, including what its setters made of odd values such
  // as NaN, so the fresh tree starts from the same numbers.
  n.amin = o->AnchorMin();
  n.amax = o->AnchorMax();
  n.pivot = o->Pivot();
  n.pos = o->AnchoredPosition();
  n.size = o->SizeDelta();
  n.scale = o->LocalScale();
  n.rotation = o->LocalRotation();
  for (auto& k : n.kids) SyncGeometry(*k);
}

class Rng {
 public:
  explicit Rng(uint32_t seed) : _g(seed) {}
  // Both ends are included: Int(0, 3) has four outcomes. An empty range such as Int(0, -1) would
  // divide by zero, so callers picking from a list must know it has an entry.
  int Int(int lo, int hi) { return int(_g() % uint32_t(hi - lo + 1)) + lo; }
  // One of 100000 even steps, reaching at most 0.99999 of the way to hi.
  float Real(float lo, float hi) { return lo + (hi - lo) * float(_g() % 100000) / 100000.0f; }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  // A value from the ordinary range, now and then one that no layout should produce.
  float Value(float lo, float hi) {
    static const float kOdd[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 1e30f,
                                 -1e30f,
                                 -40,
                                 0,
                                 1e-30f,
                                 5000};
    // An odd value comes up in 4 of 100 draws. The index range has to match the eight entries of
    // the table.
    return Chance(4) ? kOdd[Int(0, 7)] : Real(lo, hi);
  }
  Vec2 Vec(float lo, float hi) { return {Value(lo, hi), Value(lo, hi)}; }
  Color Col() { return Color(Real(0, 1), Real(0, 1), Real(0, 1), Chance(70) ? 1.0f : Real(0, 1)); }

 private:
  std::mt19937 _g;
};

// Covers empty text, wrapping, letters beyond ASCII, a line break and a wide unbroken word. The
// callers draw an index from 0 to 6, so a new entry needs both ranges widened.
const char* const kTexts[] = {"", "Ag", "Hello world wraps", "Élan ÿ Ωμ", "多行\n文本", "x", "WWWWWWWWWWWW"};

// Fills in the values for all kinds, whichever kind came up; ApplyGraphic later uses those that
// fit. The enum values are cast from number ranges, which must follow the enums when they change.
void RandomGraphic(Rng& r, Node& n) {
  n.g.kind = Kind(r.Int(0, 4));
  n.g.graphicOn = !r.Chance(10);
  n.g.color = r.Col();
  n.g.tint = r.Chance(80) ? Color::White() : r.Col();
  n.g.sprite = r.Int(0, 3);
  n.g.type = UiImage::Type(r.Int(0, 2));
  n.g.method = UiImage::FillMethod(r.Int(0, 2));
  n.g.origin = r.Int(0, 3);
  n.g.fill = r.Real(0, 1);
  n.g.preserve = r.Chance(30);
  n.g.texture = r.Int(0, 4);
  n.g.uv = r.Chance(70) ? Rect(0, 0, 1, 1)
                        : Rect(r.Real(-0.2f, 0.5f), r.Real(-0.2f, 0.5f), r.Real(0.1f, 1.2f), r.Real(0.1f, 1.2f));
  n.g.text = kTexts[r.Int(0, 6)];
  // Sizes drawn from the wide range are mostly over the limit in SteadyText and so test text that
  // is left out.
  n.g.px = r.Chance(5) ? r.Value(1, 2000) : r.Real(6, 30);
  n.g.spacing = r.Chance(80) ? 1.0f : r.Value(0.5f, 2);
  n.g.align = TextAnchor(r.Int(0, 8));
  n.g.hover = HorizontalOverflow(r.Int(0, 1));
  n.g.vover = VerticalOverflow(r.Int(0, 1));
  n.g.mesh = r.Int(0, 3);
}

std::unique_ptr<Node> RandomNode(Rng& r, int depth) {
  auto n = std::make_unique<Node>();
  if (r.Chance(40)) {
    n->amin = {r.Real(0, 1), r.Real(0, 1)};
    // The second anchor is drawn on its own and may lie below the first, which gives inverted
    // rectangles. The sizes below may be negative too.
    n->amax = r.Chance(50) ? n->amin : Vec2(r.Real(0, 1), r.Real(0, 1));
  }
  n->pivot = {r.Real(0, 1), r.Real(0, 1)};
  n->pos = {r.Real(-60, 60), r.Real(-50, 50)};
  n->size = {r.Real(-10, 90), r.Real(-10, 70)};
  // Negative factors mirror the object.
  n->scale = r.Chance(80) ? Vec2(1, 1) : Vec2(r.Real(-1.5f, 2.5f), r.Real(-1.5f, 2.5f));
  n->rotation = r.Chance(85) ? 0.0f : r.Chance(40) ? 45.0f : r.Real(-180, 180);
  n->active = !r.Chance(8);
  RandomGraphic(r, *n);
  n->rectMask = r.Chance(15);
  n->mask = r.Chance(12);
  n->showGraphic = r.Chance(50);
  n->group = r.Chance(15);
  n->alpha = r.Real(0, 1);
  n->ignoreParents = r.Chance(20);
  n->layout = r.Chance(5);
  // Depth limits the growth: a node at depth 0 gets up to five children, deeper ones up to three,
  // and depth 4 none. A subtree started at depth 3 thus has at most one level below it.
  int kids = depth >= 4 ? 0 : r.Int(0, depth == 0 ? 5 : 3);
  for (int i = 0; i < kids; ++i) n->kids.push_back(RandomNode(r, depth + 1));
  return n;
}

void Collect(Node& n, std::vector<Node*>& out) {
  out.push_back(&n);
  for (auto& k : n.kids) Collect(*k, out);
}

// A node counts as containing itself, which the reparenting step relies on.
bool Contains(const Node& n, const Node* x) {
  if (&n == x) return true;
  for (const auto& k : n.kids)
    if (Contains(*k, x)) return true;
  return false;
}

class PropertyRun {
 public:
  explicit PropertyRun(uint32_t seed) : _seed(seed), _rng(seed), _live(kW, kH) {
    // The whole model is drawn before any object is built. _top stands for the canvas root and has
    // no live object of its own, so code that walks the model starts at its children.
    for (int i = 0; i < 4; ++i) _top.kids.push_back(RandomNode(_rng, 0));
    for (auto& k : _top.kids) Build(*k, _live.Root(), _assets, true);
  }

  // Runs the steps; an empty text when every repaint matched.
  std::string Run(int steps) {
    for (int step = 0; step < steps; ++step) {
      std::ostringstream log;
      // One step in ten makes a larger batch of changes, so that many damaged areas meet in one
      // repaint.
      int ops = _rng.Chance(10) ? _rng.Int(5, 20) : _rng.Int(1, 3);
      for (int i = 0; i < ops; ++i) log << Change() << "; ";
      _now += 1.0 / 60;
      _live.Tick(_now, _now);
      // Layout has to run before the geometry is copied, otherwise the model would miss what the
      // layouts are about to move.
      _live.UpdateLayout();
      for (auto& k : _top.kids) SyncGeometry(*k);
      UiCanvas fresh(kW, kH);
      // The scale and clear colour are kept only by the live canvas, not by the model, so they are
      // taken from there.
      fresh.SetScaleFactor(_live.ScaleFactor());
      fresh.SetClearColor(_live.ClearColor());
      for (auto& k : _top.kids) Build(*k, fresh.Root(), _assets, false);
      fresh.Render();
      _live.Render();
      // Checked even when the pictures match: a region split into ever more rectangles would still
      // paint correctly.
      if (_live.LastPaintedRegion().size() > 16) return Describe(step, log.str(), "region grew past 16 rectangles");
      std::string diff = Compare(fresh);
      if (!diff.empty()) return Describe(step, log.str(), diff);
    }
    return {};
  }

 private:
  std::string Describe(int step, const std::string& ops, const std::string& what) const {
    std::ostringstream os;
    os << "seed " << _seed << " step " << step << ": " << what << "\n  changes: " << ops;
    return os.str();
  }

  // Returns an empty text when the pictures are equal. Otherwise it gathers its report in a fixed
  // order: the painted region and the cached bounds are read before the extra full render at the
  // end replaces them.
  std::string Compare(UiCanvas& fresh) {
    const QImage& a = _live.Frame();
    const QImage& b = fresh.Frame();
    if (a == b) return {};
    if (const char* dir = std::getenv("ZV_DAMAGE_DUMP")) {
      // Saved before the full repaint below, so the file shows the picture that failed.
      a.save(QString::fromUtf8(dir) + "/live.png");
      b.save(QString::fromUtf8(dir) + "/fresh.png");
    }
    // The box starts inside out, so the first differing pixel sets all four sides.
    int n = 0, x0 = kW, y0 = kH, x1 = -1, y1 = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) {
          ++n;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    std::ostringstream os;
    os << n << " pixels differ from a fresh full paint, within x " << x0 << ".." << x1 << " y " << y0 << ".." << y1
       << "; last region:";
    for (const UiPixelRect& r : _live.LastPaintedRegion())
      os << " (" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
    os << BoundsAudit();
    // Tells a missed damage from a tree that drifted away from the model.
    _live.MarkDirty();
    _live.Render();
    os << (_live.Frame() == b ? "; a full repaint of the canvas matches" : "; a full repaint differs too");
    return os.str();
  }

  // Paints each graphic alone and names those that draw outside the bounds they reported.
  std::string BoundsAudit() {
    std::ostringstream os;
    std::function<void(const UiObject*)> visit = [&](const UiObject* o) {
      const detail::UiNodeCache& c = o->PaintCache();
      // What the cache marks as not drawable is skipped with its whole subtree.
      if (!c.drawable) return;
      if (c.drawGraphics)
        for (const auto& comp : o->Components()) {
          auto* g = dynamic_cast<const UiGraphic*>(comp.get());
          if (!g || !g->Enabled()) continue;
          // A transparent picture for this graphic alone: any pixel with alpha was drawn by it.
          QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
          img.fill(Qt::transparent);
          {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&img);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
            QTransform frame;
            detail::PaintArgs a = detail::ArgsFor(c.world, c.local, _live.ScaleFactor(), QRect(0, 0, kW, kH), &frame);
            a.painter = &p;
            a.canvas = &_live;
            a.tints = &_live.Tints();
            p.setTransform(frame);
            g->Paint(a);
          }
          for (int y = c.clip.y; y < c.clip.YMax(); ++y)
            for (int x = c.clip.x; x < c.clip.XMax(); ++x)
              if (qAlpha(img.pixel(x, y)) != 0 && !c.self.Contains(UiPixelRect{x, y, 1, 1})) {
                os << "; " << g->KindName() << " of '" << o->Name() << "' draws at " << x << "," << y << " outside ("
                   << c.self.x << "," << c.self.y << " " << c.self.width << "x" << c.self.height << ")";
                // Ends the outer loop as well, so a graphic is named once, with its first stray
                // pixel.
                y = c.clip.YMax();
                break;
              }
        }
      // Limited to masks that are axis aligned and have finite rectangles. The masks are applied
      // by hand to a white fill, which shows the pixels they let through.
      if ((o->GetComponent<UiRectMask>() || o->GetComponent<UiMask>()) && c.world.AxisAligned() &&
          std::isfinite(c.local.width) && std::isfinite(c.local.height) && std::isfinite(c.local.x) &&
          std::isfinite(c.local.y)) {
        // Where the masks let a fill through, against the clip the children were given.
        QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        detail::PaintArgs a;
        a.world = c.world;
        a.localRect = c.local;
        a.scale = _live.ScaleFactor();
        a.deviceHeight = float(kH);
        auto m = detail::MasksOf(*o);
        QRectF dev = detail::Limited(a.ToDevice(c.local), QRect(0, 0, kW, kH));
        {
          QPainter p(&img);
          p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
          a.painter = &p;
          if (m.rect) p.setClipRect(dev, Qt::IntersectClip);
          if (m.mask && m.shape) p.setClipRect(dev, Qt::IntersectClip);
          // A sprite mask clips to whole pixels, rounded outwards: an extent of 1.5 to 3.5 becomes
          // 1 to 4. The rectangle and shape masks keep the fractional edges.
          if (m.mask && m.sprite) p.setClipRect(dev.toAlignedRect(), Qt::IntersectClip);
          if (m.mask && m.mesh) {
            QPainterPath path;
            detail::ForEachDeviceTriangle(m.mesh->Mesh(), a, [&](const uint32_t*, const QPointF* t) {
              path.moveTo(t[0]);
              path.lineTo(t[1]);
              path.lineTo(t[2]);
              path.closeSubpath();
            });
            p.setClipPath(path, Qt::IntersectClip);
          }
          if (m.Any()) p.fillRect(QRect(0, 0, kW, kH), Qt::white);
        }
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            if (qAlpha(img.pixel(x, y)) && c.clip.Contains(UiPixelRect{x, y, 1, 1}) &&
                !c.childClip.Contains(UiPixelRect{x, y, 1, 1})) {
              os << "; the masks of '" << o->Name() << "' let " << x << "," << y << " through outside their clip ("
                 << c.childClip.x << "," << c.childClip.y << " " << c.childClip.width << "x" << c.childClip.height
                 << "), rect " << (m.rect != nullptr) << " mesh " << (m.mesh != nullptr) << " sprite "
                 << (m.sprite != nullptr) << " shape " << (m.shape != nullptr) << " dev " << dev.x() << "," << dev.y()
                 << " " << dev.width() << "x" << dev.height();
              y = kH;
              break;
            }
      }
      for (int i = 0; i < o->ChildCount(); ++i) {
        visit(o->Child(i));
        const detail::UiNodeCache& k = o->Child(i)->PaintCache();
        // A parent's tree bounds have to cover those of its drawable children.
        if (k.drawable && !c.tree.Contains(k.tree)) os << "; the tree of '" << o->Name() << "' misses a child's";
      }
    };
    visit(_live.Root());
    return os.str();
  }

  // Draws from the nodes at all depths with equal chance. Null means the model is empty, which can
  // happen once the top nodes have been destroyed.
  Node* Pick() {
    std::vector<Node*> all;
    for (auto& k : _top.kids) Collect(*k, all);
    return all.empty() ? nullptr : all[size_t(_rng.Int(0, int(all.size()) - 1))];
  }

  // Gives _top for a top node and null for a node that is not below the start. The callers pass
  // nodes that are in the model and so use the result unchecked.
  Node* ParentOf(Node* x, Node& at) {
    for (auto& k : at.kids) {
      if (k.get() == x) return &at;
      if (Node* p = ParentOf(x, *k)) return p;
    }
    return nullptr;
  }

  // Makes one random change to the model and the live canvas together and returns a short name for
  // the log. A case that touched only one side would show up as a mismatch, except for geometry,
  // which Run copies back from the live tree.
  std::string Change() {
    Node* n = Pick();
    if (!n || _rng.Chance(4)) {
      _top.kids.push_back(RandomNode(_rng, 1));
      Build(*_top.kids.back(), _live.Root(), _assets, true);
      return "add top";
    }
    UiObject* o = n->live;
    // The default case takes number 23. Colour has two numbers and so comes up twice as often as
    // the others.
    switch (_rng.Int(0, 23)) {
      case 0:
        n->pos = _rng.Vec(-60, 60);
        o->SetAnchoredPosition(n->pos);
        return "position";
      case 1:
        n->size = _rng.Vec(-10, 90);
        o->SetSizeDelta(n->size);
        return "size";
      case 2:
        if (_rng.Chance(40)) {
          n->rotation = _rng.Chance(20) ? 0.0f : _rng.Value(-180, 180);
          o->SetLocalRotation(n->rotation);
          return "rotation";
        }
        n->scale = _rng.Vec(-1.5f, 2.5f);
        o->SetLocalScale(n->scale);
        return "scale";
      case 3:
        n->amin = {_rng.Real(0, 1), _rng.Real(0, 1)};
        n->amax = _rng.Chance(50) ? n->amin : Vec2(_rng.Real(0, 1), _rng.Real(0, 1));
        o->SetAnchors(n->amin, n->amax);
        return "anchors";
      case 4:
        n->pivot = _rng.Vec(0, 1);
        o->SetPivot(n->pivot);
        return "pivot";
      case 5:
      case 6:
        n->g.color = _rng.Col();
        if (auto* g = o->GetComponent<UiGraphic>()) g->SetColor(n->g.color);
        return "colour";
      case 7:
        n->g.tint = _rng.Col();
        if (auto* g = o->GetComponent<UiGraphic>()) g->SetTransitionTint(n->g.tint);
        return "tint";
      case 8:
        n->active = !n->active;
        o->SetActive(n->active);
        return n->active ? "show" : "hide";
      case 9: {
        // A new graphic of another kind, or the same kind with new values.
        Node fresh;
        RandomGraphic(_rng, fresh);
        bool sameKind = fresh.g.kind == n->g.kind;
        // The old graphic goes first, so that the lookup in ApplyGraphic finds the new one and the
        // object never has two. The kinds are compared above, before the model is overwritten.
        if (!sameKind && n->g.kind != Kind::None) o->RemoveComponent(o->GetComponent<UiGraphic>());
        n->g = fresh.g;
        if (sameKind)
          ApplyGraphic(*n, o, _assets);
        else
          AddGraphic(*n, o, _assets);
        return "graphic";
      }
      case 10:
        n->g.graphicOn = !n->g.graphicOn;
        if (auto* g = o->GetComponent<UiGraphic>()) g->SetEnabled(n->g.graphicOn);
        return "graphic on/off";
      case 11: {
        int which = _rng.Int(0, 5);
        if (which == 0) n->rectMask = !n->rectMask;
        if (which == 1) n->rectMaskOn = !n->rectMaskOn;
        // The flag can change while the component is absent; it is then kept in the model and
        // takes effect when the mask is added.
        if (which == 2) n->mask = !n->mask;
        if (which == 3) n->maskOn = !n->maskOn;
        if (which == 4) n->showGraphic = !n->showGraphic;
        if (which == 5) n->layout = !n->layout;
        ApplyParts(*n, o);
        return "masks";
      }
      case 12: {
        int which = _rng.Int(0, 3);
        if (which == 0) n->group = !n->group;
        if (which == 1) n->groupOn = !n->groupOn;
        if (which == 2) n->alpha = _rng.Chance(10) ? _rng.Value(0, 1) : _rng.Real(0, 1);
        if (which == 3) n->ignoreParents = !n->ignoreParents;
        ApplyParts(*n, o);
        // The value may have been an odd one, so the model takes over what the component made of
        // it.
        n->alpha = o->GetComponent<UiAlphaGroup>() ? o->GetComponent<UiAlphaGroup>()->Alpha() : n->alpha;
        return "alpha group";
      }
      case 13:
        n->g.text = kTexts[_rng.Int(0, 6)];
        if (_rng.Chance(30)) n->g.px = _rng.Value(6, 30);
        if (_rng.Chance(20)) n->g.align = TextAnchor(_rng.Int(0, 8));
        if (_rng.Chance(20)) n->g.hover = HorizontalOverflow(_rng.Int(0, 1));
        if (_rng.Chance(20)) n->g.vover = VerticalOverflow(_rng.Int(0, 1));
        ApplyGraphic(*n, o, _assets);
        return "text";
      case 14:
        n->g.sprite = _rng.Int(0, 3);
        n->g.type = UiImage::Type(_rng.Int(0, 2));
        n->g.fill = _rng.Value(0, 1);
        n->g.texture = _rng.Int(0, 4);
        n->g.mesh = _rng.Int(0, 3);
        ApplyGraphic(*n, o, _assets);
        // Stored as the setter clamps it.
        if (auto* im = o->GetComponent<UiImage>()) n->g.fill = im->FillAmount();
        return "sprite, texture or mesh";
      case 15: {
        // New pixels in a live texture, in place; its users are told.
        _assets.live->Fill(_rng.Col());
        std::function<void(Node&)> tell = [&](Node& at) {
          // Filling the texture calls no setter on the images that show it, so they have to be
          // told or the live canvas would keep the old pixels. The fresh canvas reads the new
          // pixels anyway.
          if (auto* raw = at.live->GetComponent<UiRawImage>(); raw && at.g.texture == 4) raw->TextureChanged();
          for (auto& k : at.kids) tell(*k);
        };
        for (auto& k : _top.kids) tell(*k);
        return "live texture";
      }
      case 16: {
        Node* parent = ParentOf(n, _top);
        int count = int(parent->kids.size());
        int to = _rng.Int(0, count - 1);
        int from = 0;
        while (parent->kids[size_t(from)].get() != n) ++from;
        auto moving = std::move(parent->kids[size_t(from)]);
        parent->kids.erase(parent->kids.begin() + from);
        // The target index counts in the list without the moved node: moving a to 2 in a b c d
        // gives b c a d. SetSiblingIndex is given the same number.
        parent->kids.insert(parent->kids.begin() + to, std::move(moving));
        o->SetSiblingIndex(to);
        return "sibling order";
      }
      case 17: {
        Node* target = Pick();
        // Moving a node under itself or one of its descendants would make a loop, so the step is
        // skipped.
        if (Contains(*n, target)) return "no reparent";
        Node* parent = ParentOf(n, _top);
        auto it = std::find_if(parent->kids.begin(), parent->kids.end(), [n](auto& k) { return k.get() == n; });
        // Ownership is taken out first, so erasing the emptied entry does not free the node. It
        // then goes to the end of the new parent's list.
        auto moving = std::move(*it);
        parent->kids.erase(it);
        target->kids.push_back(std::move(moving));
        // Keeping the world place rewrites the local geometry of the live object; the model
        // catches up when Run copies it.
        o->SetParent(target->live, _rng.Chance(50) ? KeepWorld::Yes : KeepWorld::No);
        return "reparent";
      }
      case 18: {
        Node* parent = ParentOf(n, _top);
        o->Destroy();
        // Frees the node and its subtree in the model, so n must not be used after this.
        std::erase_if(parent->kids, [n](auto& k) { return k.get() == n; });
        return "destroy";
      }
      case 19: {
        n->kids.push_back(RandomNode(_rng, 3));
        Build(*n->kids.back(), o, _assets, true);
        return "add child";
      }
      case 20:
        _live.SetClearColor(_rng.Col());
        return "clear colour";
      case 21:
        if (_rng.Chance(20)) {
          _live.SetScaleFactor(_rng.Chance(50) ? 1.0f : _rng.Real(0.5f, 2));
          return "canvas scale";
        }
        // Changes only the live object; the position and size that result reach the model through
        // SyncGeometry.
        o->SetOffsetMin(o->OffsetMin() + _rng.Vec(-10, 10));
        return "offset";
      case 22: {
        // A burst of many small changes in one frame.
        std::vector<Node*> all;
        for (auto& k : _top.kids) Collect(*k, all);
        // The node pointers are collected once, which holds because the burst only moves and
        // recolours. So many changes in one frame put the region limit in Run to the test.
        for (int i = 0; i < 3000; ++i) {
          Node* m = all[size_t(_rng.Int(0, int(all.size()) - 1))];
          if (_rng.Chance(50)) {
            m->pos = m->pos + Vec2(_rng.Real(-3, 3), _rng.Real(-3, 3));
            m->live->SetAnchoredPosition(m->pos);
          } else if (auto* g = m->live->GetComponent<UiGraphic>()) {
            m->g.color = _rng.Col();
            g->SetColor(m->g.color);
          }
        }
        return "burst";
      }
      default:
        n->g.uv = Rect(_rng.Real(-0.2f, 0.5f), _rng.Real(-0.2f, 0.5f), _rng.Real(0.1f, 1.2f), _rng.Real(0.1f, 1.2f));
        n->g.preserve = !n->g.preserve;
        ApplyGraphic(*n, o, _assets);
        return "uv and aspect";
    }
  }

  uint32_t _seed;
  Rng _rng;
  Assets _assets;
  UiCanvas _live;
  Node _top;
  double _now = 0;
};

}  // namespace

TEST(DamagePropertyTest, DamagedRepaintsMatchAFreshFullPaint) {
  // Comes before the first canvas is created.
  EnsureGuiRuntime(GuiMode::Headless);
  std::vector<uint32_t> seeds;
  // A given seed replaces the usual 16. Text that is not a number reads as seed 0.
  if (const char* one = std::getenv("ZV_DAMAGE_SEED"))
    seeds.push_back(uint32_t(std::strtoul(one, nullptr, 10)));
  else
    for (uint32_t s = 1; s <= 16; ++s) seeds.push_back(s);
  for (uint32_t seed : seeds) {
    PropertyRun run(seed);
    std::string failure = run.Run(50);
    // Stops at the first failing seed; its message has the seed and step needed to replay it.
    ASSERT_TRUE(failure.empty()) << failure;
  }
}
