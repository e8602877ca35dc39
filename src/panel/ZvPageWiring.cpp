// The widget builder's table, labels and pictures for the pages; its seams to tab bars and boxes.
#include "panel/ZvPageWiring.h"

#include "panel/ZvPanelContext.h"
#include "panel/ZvPanelEnv.h"
#include "panel/ZvScrollBoxes.h"
#include "panel/ZvTabBars.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"

// Joins the widget factory to the page code in both directions by filling callback slots. The
// env's building, table and label calls lead into the factory, while the context's drag hooks and
// the "tabs" builder lead from widget building out to the boxes and tab bars. The lambdas capture
// raw pointers to the arguments, so all five objects must outlive any use of the callbacks.
void ZvWirePageWidgets(ZvPanelEnv& env, ZvPanelContext& ctx, ZvWidgetFactory& factory, ZvTabBars& tabs,
                       ZvScrollBoxes& boxes) {
  ZvWidgetFactory* f = &factory;
  ZvPanelEnv* e = &env;
  ZvPanelContext* c = &ctx;
  // The project is read through the env when this is called, so the env's pointer must already
  // hold the new one. No project leaves the context with null.
  env.projectApplied = [c, e] { c->project = e->proj ? *e->proj : nullptr; };
  env.clearOverrides = [c] {
    c->rtHide.clear();
    c->rtShow.clear();
    c->rtDisable.clear();
  };
  env.clearSprites = [f] { f->Sprites().Clear(); };
  env.spriteOf = [f](const std::string& hash) { return f->SpriteOf(hash); };
  env.buildWidget = [f](platform::UiObject* parent, const ZvWidget& w, int rw, int rh) {
    // The factory takes the parent by reference, so a null parent has to be stopped here.
    if (parent) f->BuildWidget(*parent, w, rw, rh);
  };
  env.clearBuilt = [f] { f->Table().Clear(); };
  env.removeBuilt = [f](const std::string& id) { f->Table().Erase(id); };
  env.forEachBuilt = [f](const std::function<void(const ZvWidget&, platform::UiObject*)>& fn) {
    for (const auto& rec : f->Table().Records())
      if (rec && rec->def)
        if (platform::UiObject* go = rec->go.Get()) fn(*rec->def, go);
  };
  env.addLabelText = [f](platform::UiObject* parent, const ZvWidget& w, const std::string& text) {
    return parent ? f->AddLabelText(*parent, w, text) : nullptr;
  };
  // The env points at the context's own field, so both sides share one drag time.
  env.boxDraggedAt = &ctx.boxDraggedAt;
  env.refreshAllSliderLabels = [f] { f->Display().RefreshAllSliderLabels(); };
  env.restartSliderLabelTick = [f, e] {
    // The tick is started on the page root object, so without one nothing is started.
    if (e->pageRoot && *e->pageRoot) f->Display().StartSliderLabelTick(**e->pageRoot);
  };

  ZvScrollBoxes* b = &boxes;
  ctx.bindBoxScrollDrag = [b](WidgetUI& rec) {
    // The box code's result is kept in the widget's record.
    rec.boxLine = b->AdoptBoxContent(rec.def, rec.go.Get(), rec.content.Get());
  };
  ctx.bindBoxDragTo = [b](platform::UiObject& o, WidgetUI& viewport) {
    if (viewport.def) b->BindBoxDragTo(&o, viewport.Id());
  };
  ZvTabBars* t = &tabs;
  factory.RegisterBuilder("tabs", [f, t](WidgetUI& rec) {
    platform::UiObject* go = rec.go.Get();
    if (!rec.def || !go) return;
    // When BuildTabs reports false, the widget gets an ordinary label instead.
    if (!t->BuildTabs(*rec.def, go, rec.def)) f->Skin().AddLabelFor(rec, *rec.def);
    // Looked up only after BuildTabs has run, so an image added during that call is found too.
    rec.img = go->GetComponent<platform::UiImage>();
  });
}
