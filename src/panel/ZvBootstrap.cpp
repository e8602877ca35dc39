// The start-up hook: makes the one panel object once and wires it to the app's frame loop.
#include "panel/ZvBootstrap.h"

#include "panel/ZvClient.h"
#include "panel/ZvPerfDiag.h"
#include "platform/app/UiApp.h"
#include "platform/sys/WorkerPool.h"

namespace {
std::unique_ptr<ZvClient>& TheClient() {
  static std::unique_ptr<ZvClient> client;
  return client;
}
}  // namespace

ZvClient& ZvBootstrap::Boot(platform::UiApp& app) {
  app.SetTargetFrameRate(60);
  auto& client = TheClient();
  if (client) return *client;
  client = std::make_unique<ZvClient>(app.Canvas(), platform::SharedPool());
  ZvClient* c = client.get();
  app.onFrame = [c] { c->Frame(); };
  app.onFocus = [](bool gained) { ZvPerfDiag::NoteFocus(gained); };
  app.onPause = [](bool paused) { ZvPerfDiag::NotePause(paused); };
  return *client;
}

ZvClient* ZvBootstrap::Instance() { return TheClient().get(); }

void ZvBootstrap::Shutdown() { TheClient().reset(); }
