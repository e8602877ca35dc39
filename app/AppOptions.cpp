// Parsing of zelvane-pad's command-line options.
#include "AppOptions.h"

#include <charconv>
#include <cstdlib>

namespace {

// Splits at the first 'x' and requires each number to end exactly where its part ends: "1920x1200"
// gives 1920 and 1200, while "1920x" and "1x2x3" fail. Both sizes must lie in 1 to 16384. *w and
// *h may already be written when it returns false.
bool ParseSize(const std::string& text, int* w, int* h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  const char* b = text.data();
  auto r1 = std::from_chars(b, b + x, *w);
  auto r2 = std::from_chars(b + x + 1, b + text.size(), *h);
  return r1.ec == std::errc() && r1.ptr == b + x && r2.ec == std::errc() && r2.ptr == b + text.size() && *w > 0 &&
         *h > 0 && *w <= 16384 && *h <= 16384;
}

// The whole text must be a number, so "1.5" passes and "2s" fails. Refusing "-1" keeps a negative
// exitAfter for the default, which means no time limit.
bool ParseSeconds(const std::string& text, double* out) {
  const char* b = text.data();
  auto r = std::from_chars(b, b + text.size(), *out);
  return r.ec == std::errc() && r.ptr == b + text.size() && *out >= 0;
}

}  // namespace

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string* error) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances the loop's own i, so the value is not read as an option next. The next argument is
    // taken whatever it looks like, even if it starts with "--".
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    std::string v;
    // Parsing goes on after --help, so a bad option behind it still ends in an error.
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--data-dir") {
      if (!value(&o.dataDir)) return std::nullopt;
    } else if (a == "--device-name") {
      if (!value(&o.deviceName)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(&o.screenshot)) return std::nullopt;
    } else if (a == "--dump-tree") {
      if (!value(&o.dumpTree)) return std::nullopt;
    } else if (a == "--input") {
      if (!value(&o.input)) return std::nullopt;
    } else if (a == "--size") {
      if (!value(&v)) return std::nullopt;
      if (!ParseSize(v, &o.width, &o.height)) {
        *error = "--size wants WxH, for example 1920x1200";
        return std::nullopt;
      }
    } else if (a == "--exit-after") {
      if (!value(&v)) return std::nullopt;
      if (!ParseSeconds(v, &o.exitAfter)) {
        *error = "--exit-after wants a number of seconds";
        return std::nullopt;
      }
    } else {
      *error = "unknown option " + a;
      return std::nullopt;
    }
  }
  // Done after the loop so that --headless and --size work in either order. ParseSize refuses 0,
  // so a width of 0 means that no size was given.
  if (o.headless && o.width == 0) {
    o.width = 1920;
    o.height = 1200;
  }
  return o;
}

std::string AppUsage() {
  return "usage: zelvane-pad [--data-dir DIR] [--device-name NAME] [--size WxH] [--headless]\n"
         "                   [--screenshot FILE] [--dump-tree FILE] [--exit-after SECONDS]\n"
         "                   [--input FILE]\n";
}

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  // An empty variable counts as unset. Without HOME too, the folder is relative to the working
  // directory: "./.local/share/zelvane-pad".
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.local/share";
  }
  return base + "/zelvane-pad";
}
