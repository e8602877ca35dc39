// The wire forms of the Vexlo and Qzora requests: base address, paths, queries, JSON bodies,
// URL escaping, thumbnail addresses and the Qzora items as file entries.
#pragma once

#include <string>
#include <string_view>

#include "media/stream/ZvVxRt.h"
#include "model/ZvJson.h"

struct ZvProject;
struct ZvWidget;

struct ZvVxRequests {
  static constexpr int kDefaultPort = 8080;

  static constexpr const char* kVxLoginPath = "/api/login";          // POST
  static constexpr const char* kVxPlayPath = "/api/play";            // POST
  static constexpr const char* kVxPlayGroupPath = "/api/playgroup";  // POST
  static constexpr const char* kVxPlayCtlPath = "/api/playctl";      // POST, commands and seeks
  static constexpr const char* kQzLibrariesPath = "/api/libraries";
  static constexpr const char* kQzStatePath = "/api/state";

  // "http://host:port" of a player panel over the project's targets, or "" when it has none.
  // The project may be null (no target lookup).
  static std::string VxBaseUrl(const ZvProject* project, const ZvWidget* w);

  // Path and query of the Vexlo media list for the state's window, kind and group.
  static std::string VxMediaPath(const ZvVxRt& rt);
  // Path and query of the Vexlo playback state of a window.
  static std::string VxStatePath(int win);

  // JSON bodies; text values are JSON strings.
  static std::string VxLoginBody(std::string_view user, std::string_view pass);
  static std::string VxPlayBody(int win, std::string_view rel);
  static std::string VxPlayGroupBody(int win, std::string_view group);
  static std::string VxCtlBody(int win, std::string_view act);
  // The command of a Vexlo seek: "seek:" and the seconds with two decimals.
  static std::string VxSeekAct(double sec);

  static std::string QzItemsPath(std::string_view libId);
  static std::string QzPlayPath(std::string_view libId, std::string_view name);
  static std::string QzCmdPath(std::string_view cmd);
  // The command of a Qzora seek: "seek " and the seconds with one decimal.
  static std::string QzSeekCmd(double sec);

  // Form-style escaping of the UTF-8 bytes: ASCII letters, digits, "-", "_", ".", "*" stay, a
  // space becomes "+", every other byte "%" and two lower-case hex digits.
  static std::string QzEsc(std::string_view v);
  // v as a JSON string literal, quotes included.
  static std::string JsonText(std::string_view v);

  // The address of a thumbnail path from a server's reply, on that server only: "" unless the
  // path begins with "/"; control characters, spaces and non-ASCII bytes are written "%XX".
  static std::string ThumbUrl(std::string_view baseUrl, std::string_view thumb);

  // The "items" of a Qzora item list as file entries ("name", "rel", "thumb", "kindText"), in
  // reply order; items without a name are left out. Anything else gives an empty array.
  static Json QzFilesOf(const Json& reply);
};
