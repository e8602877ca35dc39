// Labels and sliders that follow a media-player panel.
#include "media/view/ZvVxFollowers.h"

#include <cmath>
#include <memory>

#include "media/view/ZvVxPanels.h"
#include "media/view/detail/ZvVxText.h"
#include "model/ZvProject.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"

// Keeps labels and sliders in step with a panel by reading its ZvVxRt every frame. VxLabelFollow
// and VxProgressFollow each pack handles into a Follow, tick it once and then repeat it on the
// widget's object. A tick that finds no panel, project or widget changes nothing, and the next
// frame tries again. LabelText fills the label's template from the state and the given time.
std::string ZvVxFollowers::LabelText(const std::string& tmpl, const ZvVxRt& rt, double now) {
  double p = 0;
  // Up to 0.1 counts as no duration and the position stays 0. While playing, pos 118 sampled 5 s
  // ago gives 123, which is cut to 120 when dur is 120.
  if (rt.dur > 0.1) {
    p = rt.pos + (rt.playing ? now - rt.posAt : 0);
    if (rt.dur > 0.5 && p > rt.dur) p = rt.dur;
  }
  std::string out = ZvVxText::ReplaceAll(tmpl, "{pos}", ZvVxText::MinSec(p));
  out = ZvVxText::ReplaceAll(out, "{dur}", ZvVxText::MinSec(rt.dur));
  // The media name goes in last, so a "{pos}" inside a name stays as it is.
  return ZvVxText::ReplaceAll(out, "{media}", rt.media.empty() ? std::string("—") : ZvVxText::Shown(rt.media));
}

void ZvVxFollowers::VxLabelFollow(WidgetUI& label) {
  platform::UiObject* go = label.go.Get();
  if (!go || !label.def) return;
  struct Follow {
    ZvVxPanels::Handle owner;
    std::shared_ptr<const ZvWidget> def;
    platform::UiRef<platform::UiText> text;
    std::string tmpl;
    void Tick() const {
      ZvVxPanels* p = owner.Get();
      platform::UiText* t = text.Get();
      const ZvProject* project = p ? p->Project() : nullptr;
      if (!t || !project || def->vxOwner.empty()) return;
      const ZvWidget* panel = project->FindWidgetById(def->vxOwner);
      if (!panel) return;
      std::string shown = LabelText(tmpl, p->State().VxRtOf(*panel), p->Now());
      if (t->Text() != shown) t->SetText(std::move(shown));
    }
  };
  // The template is copied because each tick overwrites the text on screen, placeholders included.
  Follow f{_p.Self(), label.def, label.txt, label.def->text};
  f.Tick();
  go->StartRepeating("VxLabelFollow", platform::UiWait::NextFrame(), [f] { f.Tick(); });
}

void ZvVxFollowers::VxProgressFollow(WidgetUI& slider) {
  platform::UiObject* go = slider.go.Get();
  ZvWidgetFactory* factory = _p.Factory();
  if (!go || !slider.def || !factory) return;
  std::shared_ptr<WidgetUI> rec = factory->Table().FindShared(slider.Id());
  if (rec.get() != &slider) return;
  struct Follow {
    ZvVxPanels::Handle owner;
    std::shared_ptr<WidgetUI> rec;
    // Shared, since the repeating action works on a copy of Follow while the slider's handler
    // writes the time.
    std::shared_ptr<double> lastUser;
    void Tick() const {
      ZvVxPanels* p = owner.Get();
      platform::UiSlider* s = rec->slider.Get();
      const ZvProject* project = p ? p->Project() : nullptr;
      const ZvWidget& w = *rec->def;
      if (!s || !project || w.vxOwner.empty()) return;
      if (p->Now() - *lastUser < kHoldOffSeconds) return;
      const ZvWidget* panel = project->FindWidgetById(w.vxOwner);
      if (!panel) return;
      const ZvVxRt& rt = p->State().VxRtOf(*panel);
      // The sampled position, not the live one: the slider moves with each poll.
      const double target = ZvVxState::VxProgressPct(rt.pos, rt.dur);
      // Notify::No keeps this write away from the handler below, which would take it for a change
      // by the operator and hold the slider for two seconds. From 25, a target of 25.2 is ignored
      // and 25.4 is set.
      if (std::fabs(double(s->Value()) - target) > kSliderSlack) s->SetValue(float(target), platform::Notify::No);
    }
  };
  Follow f{_p.Self(), rec, std::make_shared<double>(0)};
  if (platform::UiSlider* s = slider.slider.Get()) {
    const ZvVxPanels::Handle h = _p.Self();
    s->onValueChanged.AddForLife([h, last = f.lastUser](float) {
      if (ZvVxPanels* p = h.Get()) *last = p->Now();
    });
  }
  f.Tick();
  go->StartRepeating("VxProgressFollow", platform::UiWait::NextFrame(), [f] { f.Tick(); });
}
