#pragma once
// Reading the windows of another process, the program under test: its
// controls by id and its list views' cells.
#include <windows.h>

#include <string>
#include <vector>

namespace testui {

// A program a test starts in the test's own folder (its libraries lie there);
// ended at once if it still runs when the object goes.
class TestProcess {
 public:
    explicit TestProcess(std::string commandLine);
    virtual ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;
    bool Started() const { return m_started; }
    DWORD Id() const { return m_pi.dwProcessId; }
    HANDLE Handle() const { return m_pi.hProcess; }
    // The exit code, or STILL_ACTIVE after the wait.
    DWORD Ended(DWORD ms = 20000) const;

 private:
    PROCESS_INFORMATION m_pi{};
    bool m_started = false;
};

// A shown top-level window of that class in process pid, or null.
HWND ShownWindow(DWORD pid, const char* cls);

// A control of a window by its id, inside frames too; with visibleOnly, the
// first shown one of that id.
HWND ChildById(HWND window, int id, bool visibleOnly = false);
// One column of a list view of process pid, read through a buffer in that
// process (a list view's text pointer is only good in its own process).
std::vector<std::string> RemoteListColumn(HWND list, DWORD pid, int column);

}  // namespace testui
