// Wire forms of the media-server requests: base addresses, escaping, JSON bodies, paths, thumbnail
// addresses, Qzora file entries and the Qzora command words.
#include "media/stream/ZvVxRequests.h"

#include <gtest/gtest.h>

#include "model/ZvProject.h"
#include "model/ZvWidget.h"

namespace {

// Checks the pure text functions behind the media-server requests, without a server or a bridge.
// Each test runs a table of inputs against exact outputs, since the servers see these strings byte
// for byte. The address test fills a project and a widget made by Panel, and the others pass plain
// values or parsed JSON.
ZvWidget Panel(const std::string& type) {
  ZvWidget w;
  w.id = "p1";
  w.SetType(type);
  return w;
}

TEST(VxBaseUrl, HostAndPortRules) {
  ZvProject project;
  ZvTarget t1;
  t1.id = "srv";
  // The port given here is dropped; the one in the result comes from the widget.
  t1.ip = "192.168.1.20:9000";
  ZvTarget t1Later = t1;
  t1Later.ip = "10.9.9.9";  // a later target with the same id is never used
  // A target that is found but has an empty address, as opposed to an id that is not found.
  ZvTarget blank;
  blank.id = "blank";
  project.targets = {t1, t1Later, blank};

  struct Case {
    const char* name;
    std::string type, target, ip;
    int port;
    std::string want;
  };
  // The target's address wins over the widget's own, and a final colon followed only by digits is
  // cut: "a:1:2" becomes "a:1" and then gets ":8080". A colon at the very start or end stays. A
  // port outside 1 to 65535 turns into 8080, so 0 and 70000 do while 65535 is kept.
  const Case cases[] = {
      {"target address, panel port", "vexlo", "srv", "10.0.0.1", 8090, "http://192.168.1.20:8090"},
      {"port 0", "vexlo", "srv", "", 0, "http://192.168.1.20:8080"},
      {"port 70000", "vexlo", "srv", "", 70000, "http://192.168.1.20:8080"},
      {"port 65535", "vexlo", "", "10.0.0.1", 65535, "http://10.0.0.1:65535"},
      {"unknown target falls back", "vexlo", "nope", "10.0.0.1", 8080, "http://10.0.0.1:8080"},
      {"target without address falls back", "vexlo", "blank", "10.0.0.2:81", 8080, "http://10.0.0.2:8080"},
      {"neither", "vexlo", "nope", "", 8080, ""},
      {"colon with nothing after stays", "vexlo", "", "host:", 8080, "http://host::8080"},
      {"colon first stays", "vexlo", "", ":123", 8080, "http://:123:8080"},
      {"not digits stays", "vexlo", "", "h:12a", 8080, "http://h:12a:8080"},
      {"last colon is cut", "vexlo", "", "a:1:2", 8080, "http://a:1:8080"},
      {"qzora fields", "qzora", "srv", "", 9001, "http://192.168.1.20:9001"},
      {"qzora own address", "qzora", "", "10.1.1.1:5", 0, "http://10.1.1.1:8080"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvWidget w = Panel(c.type);
    // The widget type decides which set of fields is read. The other set gets "wrong", which would
    // show up in the address if it were used.
    if (c.type == "qzora") {
      w.qzTarget = c.target;
      w.qzIp = c.ip;
      w.qzPort = c.port;
      w.vxIp = "wrong";  // the other server's fields are never read
    } else {
      w.vxTarget = c.target;
      w.vxIp = c.ip;
      w.vxPort = c.port;
      w.qzIp = "wrong";
    }
    EXPECT_EQ(ZvVxRequests::VxBaseUrl(&project, &w), c.want);
  }
  EXPECT_EQ(ZvVxRequests::VxBaseUrl(&project, nullptr), "");
  ZvWidget w = Panel("vexlo");
  w.vxTarget = "srv";
  w.vxIp = "10.0.0.1";
  // Without a project the named target cannot be looked up, so the widget's own address is used,
  // as for an unknown target.
  EXPECT_EQ(ZvVxRequests::VxBaseUrl(nullptr, &w), "http://10.0.0.1:8080");
}

TEST(VxRequests, EscapingKeepsOnlyTheSafeBytes) {
  // Letters, digits and - _ . * stay as they are, a space becomes '+', and every other byte
  // becomes '%' and two lowercase hex digits. One Chinese character therefore gives three groups,
  // such as %e5%b1%95. The last case needs its explicit size to keep the zero byte.
  const std::pair<std::string, std::string> cases[] = {
      {"abcXYZ019-_.*", "abcXYZ019-_.*"},
      {"", ""},
      {"a b", "a+b"},
      {"vol+", "vol%2b"},
      {"seek 20.0", "seek+20.0"},
      {"列表 展厅A", "%e5%88%97%e8%a1%a8+%e5%b1%95%e5%8e%85A"},
      {"a&b=c/d?e#f%", "a%26b%3dc%2fd%3fe%23f%25"},
      {"!()~'\"\\", "%21%28%29%7e%27%22%5c"},
      {std::string("\x01\x7f\xff\0", 4), "%01%7f%ff%00"},
  };
  for (const auto& [in, want] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(ZvVxRequests::QzEsc(in), want);
  }
}

TEST(VxRequests, JsonBodiesAreValidJsonWithTheTextsUnchanged) {
  // The whole text is compared, so the order of the keys and the lack of spaces count too.
  EXPECT_EQ(ZvVxRequests::VxCtlBody(2, "pause"), R"({"win":2,"act":"pause"})");
  EXPECT_EQ(ZvVxRequests::VxPlayBody(1, "a\"b\\c"), R"({"win":1,"rel":"a\"b\\c"})");
  EXPECT_EQ(ZvVxRequests::VxPlayGroupBody(3, "展厅A"), R"({"win":3,"group":"展厅A"})");
  EXPECT_EQ(ZvVxRequests::VxLoginBody("admin", "p\"w"), R"({"u":"admin","p":"p\"w"})");
  EXPECT_EQ(ZvVxRequests::VxCtlBody(1, ZvVxRequests::VxSeekAct(100)), R"({"win":1,"act":"seek:100.00"})");
  // The size 20 keeps the zero byte in the middle of the text and also takes in the literal's
  // closing one.
  const std::string texts[] = {"\"quoted\" \\ back\\slash", std::string("line\nfeed\ttab\x01\x1f\0nul", 20),
                               "中文/路径.mp4", ""};
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    std::string body = ZvVxRequests::VxPlayBody(1, t);
    auto parsed = ZvJson::Parse(body, nullptr);
    ASSERT_TRUE(parsed && parsed->is_object()) << body;
    EXPECT_EQ((*parsed)["rel"], t);
    // JSON does not allow raw control characters inside a string, so they must appear only in
    // escaped form. The set is built with a size because it holds a zero byte itself.
    EXPECT_EQ(body.find_first_of(std::string("\x01\x1f\n\t\0", 5)), std::string::npos) << "raw control byte";
  }
}

TEST(VxRequests, PathsAndCommandTexts) {
  ZvVxRt rt;
  rt.win = 3;
  rt.kind = 0;
  EXPECT_EQ(ZvVxRequests::VxMediaPath(rt), "/api/media?win=3&kind=default");
  rt.kind = 1;
  EXPECT_EQ(ZvVxRequests::VxMediaPath(rt), "/api/media?win=3&kind=media");
  rt.kind = 2;
  // Kind 2 with an empty group leaves the group parameter out altogether.
  EXPECT_EQ(ZvVxRequests::VxMediaPath(rt), "/api/media?win=3&kind=group");
  rt.group = "展厅 A";
  EXPECT_EQ(ZvVxRequests::VxMediaPath(rt), "/api/media?win=3&kind=group&group=%e5%b1%95%e5%8e%85+A");
  rt.kind = 7;
  EXPECT_EQ(ZvVxRequests::VxMediaPath(rt), "/api/media?win=3&kind=default");  // group only for kind 2

  EXPECT_EQ(ZvVxRequests::VxStatePath(2), "/api/pad/state?win=2");
  EXPECT_EQ(ZvVxRequests::QzItemsPath("g 1"), "/api/items?id=g+1");
  EXPECT_EQ(ZvVxRequests::QzPlayPath("main", "开场.mp4"), "/api/item/play?id=main&name=%e5%bc%80%e5%9c%ba.mp4");
  EXPECT_EQ(ZvVxRequests::QzCmdPath("vol+"), "/api/cmd?cmd=vol%2b");

  // Always two decimals, rounded: 59.996 gives 60.00, so the value can reach the next full minute.
  const std::pair<double, std::string> vx[] = {
      {100, "seek:100.00"}, {0, "seek:0.00"}, {12.5, "seek:12.50"}, {59.996, "seek:60.00"}};
  for (const auto& [sec, want] : vx) EXPECT_EQ(ZvVxRequests::VxSeekAct(sec), want);
  // 7.25 is an exact tie in binary, and 7.3 is expected. A plain printf with one decimal can round
  // ties to even and give 7.2, so the way of formatting matters here.
  const std::pair<double, std::string> qz[] = {
      {20, "seek 20.0"}, {0, "seek 0.0"}, {7.25, "seek 7.3"}, {59.96, "seek 60.0"}};
  for (const auto& [sec, want] : qz) EXPECT_EQ(ZvVxRequests::QzSeekCmd(sec), want);
}

TEST(VxRequests, ThumbnailsStayOnTheirServer) {
  const std::string base = "http://10.0.0.5:8080";
  // A thumb must begin with '/' or the result is empty, which shuts out full addresses and
  // relative names. Characters with a role in the address, such as ? = & and /, stay, while
  // spaces, control bytes and non-ASCII bytes become '%' with uppercase hex.
  const std::pair<std::string, std::string> cases[] = {
      {"/thumb/a.jpg", base + "/thumb/a.jpg"},
      {"/thumb/a b.jpg?w=1&h=2", base + "/thumb/a%20b.jpg?w=1&h=2"},
      {"/中.jpg", base + "/%E4%B8%AD.jpg"},
      {"/a\x01\x7f", base + "/a%01%7F"},
      {"//other.host/x", base + "//other.host/x"},  // still a path on this server
      {"thumb.jpg", ""},
      {"http://other.host/x.jpg", ""},
      {"", ""},
  };
  for (const auto& [thumb, want] : cases) {
    SCOPED_TRACE(thumb);
    EXPECT_EQ(ZvVxRequests::ThumbUrl(base, thumb), want);
  }
  // Without a base address even a good path gives nothing.
  EXPECT_EQ(ZvVxRequests::ThumbUrl("", "/a.jpg"), "");
}

TEST(VxRequests, QzoraItemsBecomeFileEntries) {
  // Four of the eight items survive. An entry is dropped unless it is an object whose name is a
  // non-empty string. A missing or non-text thumb becomes an empty string, and a type other than
  // video or image gets an empty kindText.
  auto reply = ZvJson::Parse(R"({"items":[
      {"name":"开场.mp4","type":"video","thumb":"/t/1.jpg"},
      {"name":"海报.png","type":"image"},
      {"name":"文档.pdf","type":"doc","thumb":5},
      {"type":"video"},
      {"name":"","type":"video"},
      {"name":7},
      "not an object",
      {"name":"末尾"}]})",
                             nullptr);
  ASSERT_TRUE(reply);
  // rel repeats the name, because Qzora plays an item by its name.
  Json want = Json::parse(R"([
      {"name":"开场.mp4","rel":"开场.mp4","thumb":"/t/1.jpg","kindText":"视频"},
      {"name":"海报.png","rel":"海报.png","thumb":"","kindText":"图片"},
      {"name":"文档.pdf","rel":"文档.pdf","thumb":"","kindText":""},
      {"name":"末尾","rel":"末尾","thumb":"","kindText":""}])");
  EXPECT_EQ(ZvVxRequests::QzFilesOf(*reply), want);
  // A reply without an array under "items" gives an empty list rather than an error, even if it is
  // not an object.
  for (const char* other : {R"({"items":{}})", R"({"files":[]})", R"([1,2])", R"("text")"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(ZvVxRequests::QzFilesOf(Json::parse(other)), Json::array());
  }
}

TEST(VxRequests, QzoraCommandWords) {
  // Unlisted words pass through unchanged, while pptlast becomes empty because Qzora has no such
  // command. Callers take an empty word as a sign to send nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"volup", "vol+"},   {"voldown", "vol-"}, {"pptfirst", "media-1"},
      {"pptprev", "prev"}, {"pptnext", "next"}, {"pptlast", ""},
      {"pause", "pause"},  {"seek", "seek"},    {"", ""},
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(ZvWidget::QzCmd(word), want) << word;
}

}  // namespace
