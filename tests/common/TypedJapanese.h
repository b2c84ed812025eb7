#pragma once
// Japanese typed into a name box as an input method hands over finished
// characters, for the rename tests under code page 932.
#include <windows.h>

#include <string>

#include "RealInput.h"

namespace testui {

// 会議室A as typed, and its code-page-932 bytes.
inline const std::wstring kMeetingRoomA = L"\u4F1A\u8B70\u5BA4A";
inline const std::string kMeetingRoomA932 = "\x89\xEF\x8B\x63\x8E\xBA\x41";

// n times 会 as typed, and its code-page-932 bytes (89 EF each).
inline std::wstring Kai(int n)
{
    return std::wstring(static_cast<std::size_t>(n), L'\u4F1A');
}
inline std::string Kai932(int n)
{
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += "\x89\xEF";
    return bytes;
}

// The way the text is typed and how long it is, for a trace.
inline std::string TypedWay(bool ime, const std::wstring& text)
{
    return std::string(ime ? "input-method result, " : "Unicode keys, ") + std::to_string(text.size()) +
           " characters";
}

// The edit box's whole text replaced by text, typed as Unicode keys or, with
// ime, handed over as the input-method manager's result string; then Enter.
// False when ime and the box has no input context.
inline bool TypeOverAndEnter(HWND edit, const std::wstring& text, bool ime)
{
    SendMessageA(edit, EM_SETSEL, 0, -1);
    bool typed = true;
    if (ime)
        typed = ImeResultText(edit, text);
    else
        RealUnicodeText(edit, text);
    RealKey(edit, VK_RETURN);
    return typed;
}

}  // namespace testui
