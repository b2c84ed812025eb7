#pragma once
// Layouts of three windows of other subsystems, called from their loads: the
// device-setting list, the one-setting dialog and the execute-and-wait window.
// A step that fails is skipped; nothing is reported.
#include <cstdint>

void DevSettingLayout();
void SettingLayout();
// multi: the window runs an operation on several projectors (7, 8 or 9).
void DevOpenWaitLayout(int16_t& multi);

namespace mainwindow {
// Width in twips of each of the port list's two columns: the list width
// rounded to whole twips, halved without remainder, less 200.
int32_t SettingColumnTwips(double listWidthTwips);
// Outer size of the execute-and-wait window for one projector, in twips.
inline constexpr int kDevOpenWaitSingleWidth = 5964;
inline constexpr int kDevOpenWaitSingleHeight = 1248;
}  // namespace mainwindow
