/*
 * Starts a program and looks into its windows from outside. The window searches hand a small
 * struct to the enumeration through its LPARAM; the callback fills in found and returns FALSE to
 * end the walk, so null means that nothing matched. List view cells take a longer way, because the
 * control follows pointers of its own process: item and text buffer are placed there and the text
 * is copied back after each message.
 */
#include "OtherProcess.h"

#include <commctrl.h>

#include "TestPaths.h"

namespace testui {

TestProcess::TestProcess(std::string commandLine)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    m_started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, BinDir().c_str(),
                               &si, &m_pi) != FALSE;
}

TestProcess::~TestProcess()
{
    if (!m_started) return;
    // A zero wait only polls: WAIT_TIMEOUT means the program still runs, so one that has ended
    // keeps its own exit code.
    if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_pi.hProcess, 99);
    CloseHandle(m_pi.hThread);
    CloseHandle(m_pi.hProcess);
}

DWORD TestProcess::Ended(DWORD ms) const
{
    WaitForSingleObject(m_pi.hProcess, ms);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_pi.hProcess, &code);
    return code;
}

namespace {

struct Shown {
    DWORD pid;
    const char* cls;
    HWND found;
};

BOOL CALLBACK FindShown(HWND w, LPARAM p)
{
    auto& f = *reinterpret_cast<Shown*>(p);
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner != f.pid || lstrcmpA(cls, f.cls) != 0 || !IsWindowVisible(w)) return TRUE;
    f.found = w;
    return FALSE;
}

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

HWND ShownWindow(DWORD pid, const char* cls)
{
    Shown f{pid, cls, nullptr};
    EnumWindows(FindShown, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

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
    // One remote block holds the LVITEMA and, right behind it, the 260 text bytes that pszText
    // points to.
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
        // Zeroes the remote text for each row, so a row that yields nothing cannot repeat the one
        // before.
        WriteProcessMemory(p, remote + sizeof(LVITEMA), text, kText, nullptr);
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote));
        // Reads 259 of the 260 bytes; the last local byte stays zero and ends the string.
        ReadProcessMemory(p, remote + sizeof(LVITEMA), text, kText - 1, nullptr);
        texts.emplace_back(text);
    }
    if (remote) VirtualFreeEx(p, remote, 0, MEM_RELEASE);
    CloseHandle(p);
    return texts;
}

}  // namespace testui
