// Outgoing framed messages of one echo connection: bounded, with pointer moves merged.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>

enum class ZvEchoCoalesce { No, Move };

// Push from any thread, Pop on the network thread; the lock is never held while sending.
class ZvEchoSendQueue {
 public:
  static constexpr size_t kMaxFrames = 256;
  // The backlog warning is given when the queue first reaches this many frames.
  static constexpr size_t kBacklogWarnAt = 25;

  // Queues one whole frame. A move replaces the frame of the move at the queue's end, which
  // keeps its place and carries the newest position; else the oldest frames give way while
  // the queue is full. Returns the number of frames queued after the call.
  size_t Push(std::string frame, ZvEchoCoalesce coalesce);
  std::optional<std::string> Pop();
  void Clear();
  size_t Size() const;

 private:
  mutable std::mutex _sendLock;
  std::list<std::string> _sendQ;
  // The queued move that a later move may still replace; end() when there is none.
  std::list<std::string>::iterator _lastMoveNode = _sendQ.end();
};
