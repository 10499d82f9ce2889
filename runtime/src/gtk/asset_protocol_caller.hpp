// Which web views the asset protocol answers: webview.cpp tags each view with its window's label under this key.
#pragma once

namespace rt::detail {

inline constexpr const char* kViewLabelKey = "rt-window-label";

}  // namespace rt::detail
