// Local stand-ins for pieces other teams are building (rounded sprites and mask, label fonts, value
// substitution); each is replaced by the real one as it lands on main, and this file then goes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/UiMesh.h"

namespace platform {
class Sprite;
class UiText;
}  // namespace platform

// Stand-in for the rounded sprites: white shapes with coverage in alpha, nine-sliced.
class ZvRoundStandIn {
 public:
  static std::shared_ptr<platform::Sprite> Fill(float radius);
  static std::shared_ptr<platform::Sprite> Ring(float radius, float border);
  static std::shared_ptr<platform::Sprite> Circle();
  static std::shared_ptr<platform::Sprite> Glow();
};

// Stand-in for the rounded mask graphic: a rounded rectangle mesh of a settable radius.
class ZvRoundMaskStandIn : public platform::UiMesh {
 public:
  const char* KindName() const override { return "RoundMask"; }
  float Radius() const { return _radius; }
  void SetRadius(float r);

 protected:
  void OnPopulateMesh(platform::UiMeshData& mesh, const platform::Rect& rect) const override;

 private:
  float _radius = 0;
};

// Stand-in for the font service of labels.
class ZvFontStandIn {
 public:
  static void Apply(platform::UiText& t, const std::string& key, bool bold, bool italic);
  // Design pixels to the text's pixel size: rounded half to even, 6..512.
  static float PadSize(float designPx);
  static float VCenterBias(const platform::UiText&, std::string_view) { return 0; }
};

// Stand-in for the device team's value substitution ("{value}", "{v}", "{time}").
std::string ZvSubstValueStandIn(std::string_view text, std::string_view value);
