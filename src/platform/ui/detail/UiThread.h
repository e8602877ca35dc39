// The one-thread rule of the UI tree, checked in debug builds.
#pragma once

#include <cassert>

namespace platform::detail {
void BindUiThread();  // the calling thread becomes the UI thread
bool OnUiThread();    // true on the UI thread, or before any is bound
}  // namespace platform::detail

#define ZV_ASSERT_UI_THREAD() assert(::platform::detail::OnUiThread())
