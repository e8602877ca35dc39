// Injects input, takes screenshots and dumps the tree as ordered JSON.
#include "platform/ui/UiTestHooks.h"

#include <QImage>
#include <QString>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/gfx/Sprite.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

namespace platform {

using Json = nlohmann::ordered_json;

// Flips y because the canvas takes screen points in pixels, measured up from the bottom. With
// scale 2 and a screen 1000 high, (10, 20) becomes (20, 960).
Vec2 UiTestHooks::ToScreen(Vec2 p) const {
  float s = _canvas.ScaleFactor();
  return {p.x * s, float(_canvas.ScreenHeight()) - p.y * s};
}

void UiTestHooks::Down(Vec2 p, int id) { _canvas.PointerDown(id, ToScreen(p)); }
void UiTestHooks::Move(Vec2 p, int id) { _canvas.PointerMove(id, ToScreen(p)); }
void UiTestHooks::Up(Vec2 p, int id) { _canvas.PointerUp(id, ToScreen(p)); }

void UiTestHooks::Tap(Vec2 p, int id) {
  Down(p, id);
  Up(p, id);
}

void UiTestHooks::Drag(Vec2 from, Vec2 to, int steps, int id) {
  Down(from, id);
  // At least one move is sent, which also avoids dividing by zero. From x 0 to 80 in 8 steps the
  // moves land on 10, 20 and so on to 80, the release point.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (float(i) / float(steps)), id);
  Up(to, id);
}

// Only the position is converted; delta reaches the canvas unscaled.
void UiTestHooks::Scroll(Vec2 p, Vec2 delta) { _canvas.Scroll(ToScreen(p), delta); }

void UiTestHooks::Key(UiKey key, std::string text) { _canvas.Key(UiKeyEvent{key, std::move(text)}); }

bool UiTestHooks::SavePng(const std::string& path, std::string* err) {
  _canvas.Render();
  if (!_canvas.Frame().save(QString::fromStdString(path), "PNG")) {
    if (err) *err = "cannot write PNG: " + path;
    return false;
  }
  return true;
}

Color UiTestHooks::PixelAt(Vec2 p) {
  _canvas.Render();
  const QImage& img = _canvas.Frame();
  // Image rows count from the top like p.y, so unlike ToScreen nothing is flipped.
  int x = int(p.x * _canvas.ScaleFactor()), y = int(p.y * _canvas.ScaleFactor());
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return Color::Clear();
  // Divides the channels by alpha to give straight colour: red 64 at alpha 128 comes back as about
  // 128.
  QRgb v = qUnpremultiply(img.pixel(x, y));
  return Color::FromRgba8(uint8_t(qRed(v)), uint8_t(qGreen(v)), uint8_t(qBlue(v)), uint8_t(qAlpha(v)));
}

namespace {
// Widening to double before rounding lets 0.96f print as 0.96 rather than with a tail of float
// digits.
double Round3(float v) { return std::round(double(v) * 1000.0) / 1000.0; }

Json ColorJson(Color c) { return Json::array({Round3(c.r), Round3(c.g), Round3(c.b), Round3(c.a)}); }

// Recurses depth first into the children, inactive ones included. The ordered JSON type keeps keys
// in the order assigned here, so moving an assignment changes the dump's text.
Json NodeJson(const UiObject* o) {
  Json j;
  j["name"] = o->Name();
  j["active"] = o->ActiveSelf();
  j["activeInHierarchy"] = o->ActiveInHierarchy();
  Rect r = o->WorldRect();
  j["rect"] = Json::array({Round3(r.x), Round3(r.y), Round3(r.width), Round3(r.height)});
  Json comps = Json::array();
  for (const auto& c : o->Components()) {
    Json cj;
    cj["kind"] = c->KindName();
    cj["enabled"] = c->Enabled();
    // These casts are independent tests, so a component matching several collects the keys of
    // each.
    if (auto* g = dynamic_cast<const UiGraphic*>(c.get())) {
      cj["color"] = ColorJson(g->GetColor());
      cj["raycastTarget"] = g->RaycastTarget();
    }
    if (auto* t = dynamic_cast<const UiText*>(c.get())) {
      cj["text"] = t->Text();
      cj["family"] = t->Family();
      cj["pixelSize"] = Round3(t->PixelSize());
    }
    if (auto* im = dynamic_cast<const UiImage*>(c.get())) {
      // Indexed by the enum's number, so the names must follow the enum's order and cover all its
      // values.
      static const char* kTypes[] = {"simple", "sliced", "filled"};
      cj["type"] = kTypes[int(im->GetType())];
      cj["sprite"] = im->GetSprite() != nullptr;
      if (im->GetType() == UiImage::Type::Filled) cj["fillAmount"] = Round3(im->FillAmount());
    }
    if (auto* g = dynamic_cast<const UiAlphaGroup*>(c.get())) {
      cj["alpha"] = Round3(g->Alpha());
      cj["interactable"] = g->Interactable();
      cj["blocksHits"] = g->BlocksHits();
    }
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  Json kids = Json::array();
  for (int i = 0; i < o->ChildCount(); ++i) kids.push_back(NodeJson(o->Child(i)));
  j["children"] = std::move(kids);
  return j;
}
}  // namespace

std::string UiTestHooks::DumpTree(int indent) const {
  Json top;
  top["screen"] = Json::array({_canvas.ScreenWidth(), _canvas.ScreenHeight()});
  top["scale"] = Round3(_canvas.ScaleFactor());
  top["root"] = NodeJson(const_cast<UiCanvas&>(_canvas).Root());
  // Invalid UTF-8 becomes replacement characters, where the default handler would throw; other
  // non-ASCII text is written unescaped.
  return top.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool UiTestHooks::SaveTree(const std::string& path, std::string* err) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << DumpTree();
  // A failed open leaves the stream failed too, so it is also caught here.
  if (!out) {
    if (err) *err = "cannot write tree dump: " + path;
    return false;
  }
  return true;
}

}  // namespace platform
