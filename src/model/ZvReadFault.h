// The fault that makes a project read fail as a whole.
#pragma once

#include <stdexcept>
#include <string>

// Thrown by the element readers (ZvWidget::FromJObject and the like) and by ZvProject::I on a
// fault that refuses the whole project; ZvProject::FromJObject turns it into a failure value.
struct ZvReadFault : std::runtime_error {
  explicit ZvReadFault(const std::string& why) : std::runtime_error(why) {}
};
