// PCRE2 behind ZvRegex: compiled patterns are cached (bounded), failures logged once per pattern.
#include "devices/ZvRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "devices/detail/DevLog.h"
#include "devices/detail/DevText.h"
#include "platform/text/Utf8.h"

namespace {

constexpr size_t kMaxCached = 512;
constexpr size_t kMaxLogged = 1024;

using Steady = std::chrono::steady_clock;

struct Compiled {
  pcre2_code* code = nullptr;
  ~Compiled() {
    if (code) pcre2_code_free(code);
  }
};

// What the callout of one search reads: the moment the whole search must give up.
struct SearchBudget {
  Steady::time_point deadline;
};

// PCRE2 resets its match limit at every start position, so the limits alone bound each start,
// not the search: a pattern that fails slowly at each of 200 000 positions runs for minutes. The
// compiled form begins with a callout, which PCRE2 calls at each start position it tries (those
// its start-up optimisations skip cost nothing); past the deadline it ends the whole search.
int CheckBudget(pcre2_callout_block*, void* data) {
  return Steady::now() > static_cast<const SearchBudget*>(data)->deadline ? PCRE2_ERROR_CALLOUT : 0;
}

// One match context per thread (the callout's data is per search), with the limits of each start.
struct MatchContext {
  pcre2_match_context* ctx = nullptr;
  MatchContext() {
    ctx = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(ctx, ZvRegex::kMatchLimit);
    pcre2_set_depth_limit(ctx, ZvRegex::kDepthLimit);
    pcre2_set_heap_limit(ctx, ZvRegex::kHeapLimitKiB);
  }
  ~MatchContext() { pcre2_match_context_free(ctx); }
};

// The pattern with a callout at the start of its matching part: after the "(*...)" settings
// that only the very start of a pattern may hold ("(*UTF)", "(*CRLF)", "(*LIMIT_MATCH=9)").
std::string WithStartCallout(std::string_view pattern) {
  size_t at = 0;
  while (pattern.compare(at, 2, "(*") == 0) {
    size_t i = at + 2;
    while (i < pattern.size() && ((pattern[i] >= 'A' && pattern[i] <= 'Z') ||
                                  (pattern[i] >= '0' && pattern[i] <= '9') || pattern[i] == '_' || pattern[i] == '='))
      ++i;
    if (i == at + 2 || i >= pattern.size() || pattern[i] != ')') break;
    at = i + 1;
  }
  std::string out(pattern.substr(0, at));
  out += "(?C)";
  out += pattern.substr(at);
  return out;
}

pcre2_code* CompileOne(std::string_view pattern, uint32_t options, int* err, PCRE2_SIZE* offset) {
  return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, err, offset, nullptr);
}

struct Cache {
  std::mutex mu;
  std::map<std::pair<std::string, int>, std::shared_ptr<const Compiled>> compiled;
  std::set<std::string> logged;
};

Cache& TheCache() {
  static Cache* cache = new Cache;  // lives to the end of the process; pool threads may still match
  return *cache;
}

void LogOnce(std::string_view pattern, const std::string& why) {
  Cache& c = TheCache();
  {
    std::lock_guard lock(c.mu);
    if (c.logged.size() >= kMaxLogged) return;
    if (!c.logged.emplace(pattern).second) return;
  }
  zv_devices_detail::DevWarn("正则表达式无效或超出限制，按未命中处理: " + std::string(pattern) + " — " + why);
}

std::string ErrorText(int code) {
  PCRE2_UCHAR buf[256];
  if (pcre2_get_error_message(code, buf, sizeof buf) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buf);
}

// The compiled form of a pattern, or nullptr when it does not compile (a miss).
std::shared_ptr<const Compiled> Get(std::string_view pattern, ZvRegex::Case caseMode) {
  Cache& c = TheCache();
  auto key = std::make_pair(std::string(pattern), caseMode == ZvRegex::Case::Ignore ? 1 : 0);
  {
    std::lock_guard lock(c.mu);
    auto it = c.compiled.find(key);
    if (it != c.compiled.end()) return it->second;
  }
  uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (caseMode == ZvRegex::Case::Ignore) options |= PCRE2_CASELESS;
  int err = 0;
  PCRE2_SIZE offset = 0;
  auto compiled = std::make_shared<Compiled>();
  // The pattern as written decides whether it compiles; the form with the callout is what runs
  // (the callout consumes nothing and takes no group number). Should that form not compile, the
  // plain one runs, bounded at each start only.
  compiled->code = CompileOne(pattern, options, &err, &offset);
  std::shared_ptr<const Compiled> result;
  if (compiled->code) {
    int bErr = 0;
    PCRE2_SIZE bOffset = 0;
    if (pcre2_code* bounded = CompileOne(WithStartCallout(pattern), options, &bErr, &bOffset)) {
      pcre2_code_free(compiled->code);
      compiled->code = bounded;
    }
    result = compiled;
  } else {
    LogOnce(pattern, ErrorText(err) + " @" + std::to_string(offset));
  }
  std::lock_guard lock(c.mu);
  if (c.compiled.size() >= kMaxCached) c.compiled.clear();
  c.compiled.emplace(std::move(key), result);
  return result;
}

}  // namespace

bool ZvRegex::Search(std::string_view pattern, std::string_view subject, Case caseMode, Match* match) {
  auto compiled = Get(pattern, caseMode);
  if (!compiled) return false;
  thread_local MatchContext context;
  SearchBudget budget{Steady::now() + std::chrono::milliseconds(kSearchLimitMs)};
  pcre2_set_callout(context.ctx, CheckBudget, &budget);
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
  if (!md) return false;
  int rc =
      pcre2_match(compiled->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, md, context.ctx);
  bool hit = rc >= 0;
  if (hit && match) {
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    *match = Match{};
    match->begin = ov[0];
    match->end = ov[1];
    uint32_t groups = 0;
    pcre2_pattern_info(compiled->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    if (groups >= 1 && rc >= 2 && ov[2] != PCRE2_UNSET) {
      match->hasGroup1 = true;
      match->group1Begin = ov[2];
      match->group1End = ov[3];
    }
  } else if (rc == PCRE2_ERROR_CALLOUT) {
    LogOnce(pattern, "search longer than " + std::to_string(kSearchLimitMs) + " ms");
  } else if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) {
    LogOnce(pattern, ErrorText(rc));
  }
  pcre2_match_data_free(md);
  return hit;
}

bool ZvRegex::IsLetter(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  std::string one;
  platform::AppendUtf8(one, cp);
  return Search("\\A\\p{L}\\z", one, Case::Sensitive);
}
