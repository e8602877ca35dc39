// The start-up hook: makes the one panel object once and wires it to the app's frame loop.
#include "panel/ZvBootstrap.h"

#include "panel/ZvClient.h"
#include "panel/ZvPerfDiag.h"
#include "platform/sys/Clock.h"
#include "platform/sys/WorkerPool.h"
#include "platform/ui/UiApp.h"

namespace {
std::unique_ptr<ZvClient>& TheClient() {
  static std::unique_ptr<ZvClient> client;
  return client;
}
}  // namespace

ZvClient& ZvBootstrap::Boot(platform::UiApp& app) {
  auto& client = TheClient();
  if (client) return *client;
  // Frame and real time come from the clock in force, so a test clock drives the loop too.
  app.SetTimeSource([] { return platform::GetClock().RealTime(); }, [] { return platform::GetClock().RealTime(); });
  client = std::make_unique<ZvClient>(app.Canvas(), platform::SharedPool());
  ZvClient* c = client.get();
  app.onFrame = [c](double frameTime, double) {
    if (auto* system = dynamic_cast<platform::SystemClock*>(&platform::GetClock())) system->SetFrameTime(frameTime);
    c->Frame();
  };
  app.onFocus = [](bool gained) { ZvPerfDiag::NoteFocus(gained); };
  app.onVisible = [](bool visible) { ZvPerfDiag::NotePause(!visible); };
  return *client;
}

ZvClient* ZvBootstrap::Instance() { return TheClient().get(); }

void ZvBootstrap::Stop() {
  if (auto& client = TheClient()) client->Stop();
}

void ZvBootstrap::Shutdown() { TheClient().reset(); }
