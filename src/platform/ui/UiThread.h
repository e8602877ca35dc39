// The one-thread rule of the UI tree: every mutator asserts it in debug builds.
#pragma once

#include <cassert>

namespace platform {
void BindUiThread();  // the calling thread becomes the UI thread (done by each new canvas)
bool OnUiThread();    // true on the UI thread, or before any is bound
}  // namespace platform

#define ZV_ASSERT_UI_THREAD() assert(::platform::OnUiThread())
