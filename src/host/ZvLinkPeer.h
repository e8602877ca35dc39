// One connected peer of the editor link: its socket, what it said in hello, its upload and its sender.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/ZvAssetUpload.h"
#include "host/ZvPeerSeam.h"
#include "platform/net/Socket.h"

// Limits of the editor link, per peer unless said otherwise.
struct ZvLinkLimits {
  // A peer that lets this much pile up unsent has stopped reading; it is cut off. Files queued
  // for sending count only their small record, not their bytes.
  size_t maxQueuedBytes = size_t{160} << 20;
  // A peer to which not one byte could be sent for this long has stopped reading; it is cut off.
  // A slow reader that keeps reading gets every frame whole, however large.
  int sendIdleMs = 10000;
  // Connections open at once, for the whole link; a further one is accepted, logged and closed.
  int maxConnections = 64;
  // "test" exchanges of one peer waiting for or running on the worker pool.
  int maxPendingTests = 8;
};

// Frames to one peer go through its own queue and writer thread, so a peer that stops reading
// stalls only itself: a send that fails or makes no progress in time shuts its socket down, and
// its reader then drops it.
class ZvLinkPeer {
 public:
  ZvLinkPeer(platform::Socket sock, int conn, std::string ip, ZvLinkLimits limits = {});
  ~ZvLinkPeer();
  ZvLinkPeer(const ZvLinkPeer&) = delete;
  ZvLinkPeer& operator=(const ZvLinkPeer&) = delete;

  int Conn() const { return _conn; }
  const std::string& Ip() const { return _ip; }
  platform::Socket& Sock() { return _sock; }

  // Queues one frame; never blocks on the network and never fails to its caller.
  void SendRaw(uint8_t kind, std::string payload);
  // Queues a file to go out as one raw frame, read from the file only when the writer gets to it,
  // so many large files are sent one after another without being held in memory. `announce`
  // gives the text of the JSON frame sent just before it, for the size of the file as opened. A
  // file that cannot be opened then, or is larger than `maxBytes`, sends nothing.
  void SendFile(std::string path, uint32_t maxBytes, std::function<std::string(int64_t size)> announce);
  // Wakes every blocked call on the socket; the reader then ends. Any thread, any number of times.
  void Shutdown();
  // Ends the writer thread after the frames queued so far have gone out (reader thread, on its
  // way out); a peer that reads nothing for the no-progress limit, or Shutdown, cuts that short.
  void StopWriter();
  // Frames queued and not yet written (tests).
  size_t QueuedBytes();

  // "test" exchanges started and not yet answered.
  std::atomic<int> pendingTests{0};

  // The asset upload in progress; touched only by this peer's reader thread.
  ZvAssetUpload upload;
  // Guarded by the link's table lock.
  ZvLinkPeerInfo info;

 private:
  struct OutFrame {
    std::string header;
    std::string payload;
    // A file frame: sent from the file, with its announcement first.
    std::string path;
    uint32_t maxBytes = 0;
    std::function<std::string(int64_t)> announce;
    size_t cost = 0;  // what it counts against maxQueuedBytes
  };

  void WriterLoop();
  // False when the stream cannot go on (part of a frame may be out).
  bool WriteFile(OutFrame& f);
  void Queue(OutFrame f);

  platform::Socket _sock;
  const int _conn;
  const std::string _ip;
  const ZvLinkLimits _limits;

  std::mutex _sendLock;
  std::condition_variable _sendCv;
  std::deque<OutFrame> _out;
  size_t _outBytes = 0;
  bool _stopWriter = false;
  bool _broken = false;
  std::thread _writer;
};
