// The widget types of a project, parsed once by the reader so that the runtime dispatches on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The widget types the panel knows, as the reader parses "type" (exactly, case matters). Any
// other text, the empty one included, is Unknown (built as a plain button) and keeps its text in
// ZvWidget::typeText. The echo and media types are built by their own subsystems.
enum class ZvWidgetType : uint8_t {
  Unknown,
  Button,
  LockButton,
  Label,
  Image,
  Toggle,
  Dropdown,
  Slider,
  Progress,
  Readout,
  Indicator,
  Group,
  ScrollList,
  Clock,
  Date,
  Countdown,
  Wifi,
  Tabs,
  Timer,
  EchoView,
  Keyboard,
  EchoZoom,
  EchoReset,
  EchoFull,
  Vexlo,
  Qzora,
  VxCtl,
  Video,
};
inline constexpr size_t kZvWidgetTypeCount = static_cast<size_t>(ZvWidgetType::Video) + 1;

// The type a text names, Unknown for any other text; and the text of a type ("" for Unknown).
ZvWidgetType ZvWidgetTypeOf(std::string_view text);
std::string_view ZvWidgetTypeName(ZvWidgetType type);
