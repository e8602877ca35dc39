// The empty state shown while the panel has no project.
#include "panel/ZvEmptyState.h"

#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvFont.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

namespace {

platform::UiText* AddLine(platform::UiObject& parent, const char* name, const std::string& text, float designSize,
                          platform::Color color, float offsetY, bool bold) {
  platform::UiObject* line = parent.AddChild(name);
  ZvFontRef font = ZvFont::Shared();
  int px = ZvFont::PadSize(font.get(), designSize);
  line->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  line->SetPivot({0.5f, 0.5f});
  line->SetSizeDelta({1600.0f, float(px + 24)});
  line->SetAnchoredPosition({0.0f, offsetY});
  auto* t = line->AddComponent<platform::UiText>();
  if (font) t->SetFamily(font->Name());
  t->SetPixelSize(float(px));
  t->SetStyle(bold ? platform::FontStyle::Bold : platform::FontStyle::Normal);
  t->SetAlignment(platform::TextAnchor::MiddleCenter);
  t->SetHorizontalOverflow(platform::HorizontalOverflow::Overflow);
  t->SetVerticalOverflow(platform::VerticalOverflow::Overflow);
  t->SetColor(color);
  t->SetRaycastTarget(false);
  t->SetText(text);
  return t;
}

}  // namespace

ZvEmptyState::ZvEmptyState(platform::UiObject& canvasRoot, const std::string& title, const std::string& wait) {
  _root = canvasRoot.AddChild("ZvEmptyState");
  _root->Stretch();
  auto* bg = _root->AddComponent<platform::UiImage>();
  bg->SetColor(ZvColor::FallbackPage);
  bg->SetRaycastTarget(false);
  AddLine(*_root, "Title", title, 64, {0.91f, 0.93f, 0.96f, 1}, 70, true);
  AddLine(*_root, "Wait", wait, 34, {0.239f, 0.741f, 0.961f, 1}, -10, false);
  _hostLine = AddLine(*_root, "Host", "", 22, {0.478f, 0.529f, 0.596f, 1}, -84, false);
}

void ZvEmptyState::SetShown(bool shown) {
  if (shown == Shown()) return;
  _root->SetActive(shown);
  if (shown) _root->SetAsLastSibling();
}

bool ZvEmptyState::Shown() const { return _root->ActiveSelf(); }

void ZvEmptyState::SetHostLine(const std::string& text) {
  if (text == _hostLast) return;
  _hostLast = text;
  _hostLine->SetText(text);
}
