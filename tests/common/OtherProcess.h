#pragma once
// Reading the windows of another process, the program under test: its
// controls by id and its list views' cells.
#include <windows.h>

#include <string>
#include <vector>

namespace testui {

// A control of a window by its id, inside frames too; with visibleOnly, the
// first shown one of that id.
HWND ChildById(HWND window, int id, bool visibleOnly = false);
// One column of a list view of process pid, read through a buffer in that
// process (a list view's text pointer is only good in its own process).
std::vector<std::string> RemoteListColumn(HWND list, DWORD pid, int column);

}  // namespace testui
