#pragma once
// Whether the text of a caption or label fits its control as the control draws
// it: the control's own font, its own margins, its own line breaking.
#include <windows.h>

#include <string>
#include <vector>

namespace textfit {

// One text that does not fit: where, what, and the pixels it needs and has.
struct Misfit {
    std::string window;
    int id = 0;
    std::string text;
    SIZE need{};
    SIZE room{};
};

// The room a control gives its text and how it draws it; false for controls
// that show no text of theirs (pictures, frames of lines, lists, data boxes).
struct Room {
    SIZE size{};
    UINT format = 0;  // DrawText flags as the control passes them
    bool wraps = false;
};
bool RoomOf(HWND control, Room& room);

// The extent of text in the control's font, broken into lines as the control
// breaks them within the room.
SIZE Extent(HWND control, const std::string& text, const Room& room);

// Every text control of the window with the text it holds, and texts it shows
// at other times (id, text) measured in the same control.
struct OtherText {
    int id;
    std::string text;
};
// measured (when given) counts the texts looked at.
std::vector<Misfit> Check(HWND window, const std::string& name, const std::vector<OtherText>& others = {},
                          int* measured = nullptr);

std::string Describe(const Misfit& m);

}  // namespace textfit
