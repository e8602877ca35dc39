// The media lists of the run host: the "GetMedia" queries of a page's grids, reply parsing (UTF-8
// or GBK), the per-widget list table and the command a cell tap sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/ZvMediaSeam.h"

namespace platform {
class Scheduler;
class TextDecoder;
}  // namespace platform
class ZvHostLife;

class ZvMediaLists {
 public:
  static constexpr const char* kQuery = "GetMedia";
  // The most names a stored list keeps: far more than a grid shows, but a reply of millions of
  // tiny names (a 16 MiB HTTP body) never costs hundreds of MiB.
  static constexpr size_t kMaxStoredNames = 65536;
  static constexpr const char* kNoGbk =
      "媒体列表：本机不支持 GBK(936) 代码页 ⇒ GBK 文件名会显示成乱码（UTF-8 的不受影响）";

  ZvMediaLists(std::shared_ptr<ZvHostLife> life, platform::Scheduler& pool);

  // UI thread: every widget of the current page with mediaGrid and a suite target, in order, gets
  // one query on the pool (two grids of one target make two).
  void RequestMediaForPage();
  // Any thread: queues the panel's onMediaQuery.
  void NotifyMediaQuery(const std::string& targetId, bool manual);
  // Worker: parses a reply and stores the one list under every grid widget of the target.
  void ApplyMediaList(const std::string& targetId, const std::string& text, const std::string& raw);
  ZvMediaList MediaOf(const std::string& widgetId) const;
  // UI thread: one "send" of the name's UTF-8 bytes to the grid's suite target.
  void SendMedia(const std::string& widgetId, const std::string& mediaName);

  // The names of a reply: raw (the text's bytes when empty) decoded as UTF-8, or as GBK when it is
  // not UTF-8 and the platform has GBK; split at "<", trimmed of CR, LF, space and tab, empty
  // pieces dropped. Keeps the first maxNames names; total (when given) counts them all.
  static std::vector<std::string> ParseMediaList(std::string_view text, std::string_view raw,
                                                 size_t maxNames = SIZE_MAX, size_t* total = nullptr);
  // The structural UTF-8 test: lead bytes with all their continuation bytes, nothing more.
  static bool IsValidUtf8(std::string_view bytes);
  // The process's GBK decoder, looked up on first use; none logs kNoGbk once.
  static std::shared_ptr<const platform::TextDecoder> GbkEnc();

 private:
  // Widget id to its last list; a list outlives pages and projects.
  struct Table {
    mutable std::mutex mu;
    std::map<std::string, ZvMediaList, std::less<>> lists;
  };

  std::shared_ptr<ZvHostLife> _life;
  platform::Scheduler& _pool;
  std::shared_ptr<Table> _table = std::make_shared<Table>();
};
