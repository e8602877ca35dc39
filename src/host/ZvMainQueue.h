// The main-thread queue: any thread posts, the UI thread drains once per frame.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>

class ZvMainQueue {
 public:
  // Queues the item; false (and the item dropped) once the queue is closed.
  bool Post(std::function<void()> item);
  // Runs items one at a time until the queue is empty, items posted meanwhile included. A
  // throwing item is reported to onError with its message and the next one runs.
  void Drain(const std::function<void(const std::string&)>& onError);
  // Later posts are dropped.
  void Close();
  size_t Size() const;

 private:
  mutable std::mutex _mutex;
  std::deque<std::function<void()>> _items;
  bool _closed = false;
};
