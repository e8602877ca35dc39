// One connected peer of the editor link: its socket, what it said in hello, its upload and its sender.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/ZvAssetUpload.h"
#include "platform/net/Socket.h"

// What a peer told about itself in hello; read and written under the link's table lock.
struct ZvLinkPeerInfo {
  int conn = 0;
  std::string id;
  std::string name;
  std::string kind = "unknown";
  std::string ip;
  int w = 0;
  int h = 0;
  int echoPort = 24692;
  bool editor = false;
  bool ready = false;
};

// Limits of the sending side of one peer.
struct ZvLinkSendLimits {
  // A peer that lets this much pile up unsent has stopped reading; it is cut off.
  size_t maxQueuedBytes = size_t{160} << 20;
  // Time limit of one frame: this base plus 1 ms per 8 KiB, so large assets get time on slow links.
  int sendBaseMs = 5000;
};

// Frames to one peer go through its own queue and writer thread, so a peer that stops reading
// stalls only itself: a send that fails or runs out of time shuts its socket down, and its reader
// then drops it.
class ZvLinkPeer {
 public:
  ZvLinkPeer(platform::Socket sock, int conn, std::string ip, ZvLinkSendLimits limits = {});
  ~ZvLinkPeer();
  ZvLinkPeer(const ZvLinkPeer&) = delete;
  ZvLinkPeer& operator=(const ZvLinkPeer&) = delete;

  int Conn() const { return _conn; }
  const std::string& Ip() const { return _ip; }
  platform::Socket& Sock() { return _sock; }

  // Queues one frame; never blocks on the network and never fails to its caller.
  void SendRaw(uint8_t kind, std::string payload);
  // Wakes every blocked call on the socket; the reader then ends. Any thread, any number of times.
  void Shutdown();
  // Ends the writer thread after the frames queued so far (reader thread, on its way out).
  void StopWriter();
  // Frames queued and not yet written (tests).
  size_t QueuedBytes();

  // The asset upload in progress; touched only by this peer's reader thread.
  ZvAssetUpload upload;
  // Guarded by the link's table lock.
  ZvLinkPeerInfo info;

 private:
  void WriterLoop();

  platform::Socket _sock;
  const int _conn;
  const std::string _ip;
  const ZvLinkSendLimits _limits;

  std::mutex _sendLock;
  std::condition_variable _sendCv;
  struct OutFrame {
    std::string header;
    std::string payload;
  };
  std::deque<OutFrame> _out;
  size_t _outBytes = 0;
  bool _stopWriter = false;
  bool _broken = false;
  std::thread _writer;
};
