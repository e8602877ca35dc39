// What the editor link and discovery need from the run host, so they can run against a fake host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/ZvDeviceTransport.h"
#include "devices/ZvLooks.h"
#include "host/ZvEchoRouter.h"

struct ZvProject;

class ZvLinkHost {
 public:
  virtual ~ZvLinkHost() = default;

  // Name announced in welcome, discovery replies and beacons.
  virtual std::string HostName() = 0;
  virtual std::string DataDir() = 0;
  virtual std::string AssetsDir() = 0;
  virtual std::string ProjectJsonPath() = 0;

  // Compact text of the stored project (empty when none) and its replacement after an upload.
  virtual std::string ProjectJsonText() = 0;
  virtual void SetProjectJsonText(const std::string& text) = 0;
  // The current project (may be null); any thread.
  virtual std::shared_ptr<const ZvProject> CurrentProject() = 0;
  // The page a welcome names: the current page id, else the home page id.
  virtual std::string WelcomePageId() = 0;

  // Queues the switch to an uploaded project for the UI thread.
  virtual void ApplyProjectOnMain(std::shared_ptr<const ZvProject> project) = 0;
  // Queues a widget event for the UI thread, handled there exactly like a touch.
  virtual void QueueLocalEvent(const std::string& ctl, const std::string& ev, const std::string& val) = 0;
  virtual void ApplyStateOnMain(const std::string& ctl, ZvStateLook look) = 0;
  virtual void ApplyReadOnMain(const std::string& ctl, ZvReadLook look) = 0;

  // Runs work on the worker pool.
  virtual void RunOnPool(std::function<void()> work) = 0;
  // One blocking device exchange (worker threads only), for a "test" message.
  virtual ZvSendResult SendToTarget(const std::string& targetId, const std::string& data,
                                    const std::string& format) = 0;
  // The endpoint that answers "echo.req" (the host's echo resolution).
  virtual ZvEchoEndpoint ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps) = 0;

  virtual void LogLine(const std::string& text) = 0;
  virtual void LogWarning(const std::string& text) = 0;
  virtual int64_t NowMs() = 0;
};
