// The bounded send queue with move coalescing.
#include "echo/stream/ZvEchoSendQueue.h"

#include <utility>

size_t ZvEchoSendQueue::Push(std::string frame, ZvEchoCoalesce coalesce) {
  std::lock_guard<std::mutex> g(_sendLock);
  if (coalesce == ZvEchoCoalesce::Move && _lastMoveNode != _sendQ.end()) {
    *_lastMoveNode = std::move(frame);
    return _sendQ.size();
  }
  while (_sendQ.size() >= kMaxFrames) {
    if (_lastMoveNode == _sendQ.begin()) _lastMoveNode = _sendQ.end();
    _sendQ.pop_front();
  }
  _sendQ.push_back(std::move(frame));
  // Only a move at the end may be merged: a move never overtakes a press or release queued
  // after it.
  _lastMoveNode = coalesce == ZvEchoCoalesce::Move ? std::prev(_sendQ.end()) : _sendQ.end();
  return _sendQ.size();
}

std::optional<std::string> ZvEchoSendQueue::Pop() {
  std::lock_guard<std::mutex> g(_sendLock);
  if (_sendQ.empty()) return std::nullopt;
  if (_lastMoveNode == _sendQ.begin()) _lastMoveNode = _sendQ.end();
  std::string frame = std::move(_sendQ.front());
  _sendQ.pop_front();
  return frame;
}

void ZvEchoSendQueue::Clear() {
  std::lock_guard<std::mutex> g(_sendLock);
  _sendQ.clear();
  _lastMoveNode = _sendQ.end();
}

size_t ZvEchoSendQueue::Size() const {
  std::lock_guard<std::mutex> g(_sendLock);
  return _sendQ.size();
}
