#include "OtherProcess.h"

#include <commctrl.h>

namespace testui {

namespace {

struct ById {
    int id;
    bool visibleOnly;
    HWND found;
};

BOOL CALLBACK FindById(HWND w, LPARAM p)
{
    auto& f = *reinterpret_cast<ById*>(p);
    if (GetDlgCtrlID(w) != f.id || (f.visibleOnly && !IsWindowVisible(w))) return TRUE;
    f.found = w;
    return FALSE;
}

}  // namespace

HWND ChildById(HWND window, int id, bool visibleOnly)
{
    ById f{id, visibleOnly, nullptr};
    EnumChildWindows(window, FindById, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

std::vector<std::string> RemoteListColumn(HWND list, DWORD pid, int column)
{
    std::vector<std::string> texts;
    HANDLE p = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!p) return texts;
    constexpr SIZE_T kText = 260;
    char* remote =
        static_cast<char*>(VirtualAllocEx(p, nullptr, sizeof(LVITEMA) + kText, MEM_COMMIT, PAGE_READWRITE));
    const LRESULT n = remote ? SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < n; ++i) {
        LVITEMA item{};
        item.iSubItem = column;
        item.cchTextMax = kText;
        item.pszText = remote + sizeof(LVITEMA);
        char text[kText] = {};
        WriteProcessMemory(p, remote, &item, sizeof item, nullptr);
        WriteProcessMemory(p, remote + sizeof(LVITEMA), text, kText, nullptr);
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote));
        ReadProcessMemory(p, remote + sizeof(LVITEMA), text, kText - 1, nullptr);
        texts.emplace_back(text);
    }
    if (remote) VirtualFreeEx(p, remote, 0, MEM_RELEASE);
    CloseHandle(p);
    return texts;
}

}  // namespace testui
