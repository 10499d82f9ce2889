// The page's caret stops blinking after the desktop's quiet time, as GTK's own text fields do.
#pragma once

namespace rt::detail {

// GTK's fields stop blinking their cursor once `gtk-cursor-blink-timeout` seconds pass without input; WebKitGTK
// reads only `gtk-cursor-blink` and blinks a focused field's caret for as long as it has the focus, which keeps an
// untouched window repainting twice a second. This follows the timeout for the whole process: after that many
// seconds without a key or button press (or a return of the focus), the process's `gtk-cursor-blink` goes off,
// which the engine passes on to its pages (their carets stay shown, steady), and the next press turns it back on.
// A desktop that does not blink is left alone. Call once, on the main thread, after GTK is initialised.
void follow_cursor_blink_timeout();

}  // namespace rt::detail
