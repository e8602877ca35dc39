// Regular expressions from projects: PCRE2 with UTF and UCP, bounded by match, depth and heap
// limits at each start position and by a time limit over the whole search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ZvRegex {
 public:
  enum class Case { Sensitive, Ignore };

  struct Match {
    size_t begin = 0, end = 0;  // byte range of the whole match
    bool hasGroup1 = false;     // the pattern has a group 1 and it took part
    size_t group1Begin = 0, group1End = 0;
  };

  // Searches subject for the first match. A pattern that does not compile and a search that hits
  // a limit count as no match; each such pattern is logged once for the life of the process.
  static bool Search(std::string_view pattern, std::string_view subject, Case caseMode, Match* match = nullptr);

  // Whether the code point is a letter of any script (Unicode category L).
  static bool IsLetter(char32_t cp);

  static constexpr uint32_t kMatchLimit = 2000000;
  static constexpr uint32_t kDepthLimit = 20000;
  static constexpr uint32_t kHeapLimitKiB = 16384;
  // The whole search, over every start position; checked as each start position begins, so a
  // search ends at most one start's match limit past it.
  static constexpr int kSearchLimitMs = 500;
};
