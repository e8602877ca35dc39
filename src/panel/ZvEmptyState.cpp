// The empty state shown while the panel has no project.
#include "panel/ZvEmptyState.h"

#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvFont.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

namespace {

// Builds a backdrop with three centred text lines once; after that only its visibility and the
// third line change. The root and the status line are held through refs that are checked at each
// use, so a call made after the objects are gone has no effect on them.
platform::UiText* AddLine(platform::UiObject& parent, const char* name, const std::string& text, float designSize,
                          platform::Color color, float offsetY, bool bold) {
  platform::UiObject* line = parent.AddChild(name);
  ZvFontRef font = ZvFont::Shared();
  int px = ZvFont::PadSize(font.get(), designSize);
  line->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  line->SetPivot({0.5f, 0.5f});
  // The line box is 24 pixels taller than the font, so size 40 gives a height of 64. Both overflow
  // modes are on, so longer text runs past the box.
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
  platform::UiObject* root = canvasRoot.AddChild("ZvEmptyState");
  root->Stretch();
  auto* bg = root->AddComponent<platform::UiImage>();
  bg->SetColor(ZvColor::FallbackPage);
  bg->SetRaycastTarget(false);
  AddLine(*root, "Title", title, 64, {0.91f, 0.93f, 0.96f, 1}, 70, true);
  AddLine(*root, "Wait", wait, 34, {0.239f, 0.741f, 0.961f, 1}, -10, false);
  // The status line starts empty, as _hostLast does, so the first non-empty status counts as a
  // change.
  _hostLine = AddLine(*root, "Host", "", 22, {0.478f, 0.529f, 0.596f, 1}, -84, false);
  _root = root;
}

void ZvEmptyState::SetShown(bool shown) {
  platform::UiObject* root = _root.Get();
  // A repeated call with the same state stops here, so showing it while it is already shown does
  // not raise it again.
  if (!root || shown == Shown()) return;
  root->SetActive(shown);
  if (shown) root->SetAsLastSibling();
}

bool ZvEmptyState::Shown() const {
  const platform::UiObject* root = _root.Get();
  return root && root->ActiveSelf();
}

void ZvEmptyState::SetHostLine(const std::string& text) {
  if (text == _hostLast) return;
  // Remembered before the line is checked, so each distinct status is tried once even if the text
  // object is gone.
  _hostLast = text;
  if (platform::UiText* line = _hostLine.Get()) line->SetText(text);
}
