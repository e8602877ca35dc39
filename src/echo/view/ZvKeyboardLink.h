// What a keyboard button asks of the echo views: the stream of the view it serves (found by the
// button's id each time, since views come and go with pages), the agent it types into, and the
// panel's diagnostics notes. UI thread only.
#pragma once

#include <string>
#include <string_view>

class ZvEchoStream;

class ZvKeyboardLink {
 public:
  virtual ~ZvKeyboardLink() = default;

  // The stream of the echo view the button serves, or null when there is none.
  virtual ZvEchoStream* EchoForCtrl(const std::string& ctrlId) = 0;
  // The source id of the agent the button types into when it names none itself.
  virtual std::string ResolveKbdTarget(const std::string& ctrlId) = 0;
  // Makes sure the served view's stream is requested from that source and started.
  virtual void BeginKeyboardSession(const std::string& ctrlId, const std::string& sourceId) = 0;
  // One line in the panel's diagnostics notes.
  virtual void DiagNote(std::string_view note) = 0;
};
