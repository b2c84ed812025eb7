#pragma once
// The one modal scheme of the program, for forms and message boxes alike. A
// modal run holds every other top-level window of the thread disabled (windows
// it owns excepted); runs may end in any order, and a window comes back only
// when no run holds it any more. So an outer modal window that ends while an
// inner one (a form or a message box) is open leaves the main window disabled
// under the inner one.
#include <windows.h>

#include <vector>

namespace ui {

class ModalHold {
 public:
    ModalHold() = default;
    explicit ModalHold(HWND modal) { Begin(modal); }
    ~ModalHold() { End(); }
    ModalHold(const ModalHold&) = delete;
    ModalHold& operator=(const ModalHold&) = delete;

    // modal may be null (a system message box made after the hold).
    void Begin(HWND modal);
    void End();
    bool Active() const { return m_active; }

 private:
    HWND m_modal = nullptr;
    std::vector<HWND> m_held;
    bool m_active = false;
};

// True while a modal run holds the window disabled. Forms keep themselves
// disabled while held: the end of a system dialog enables its owner whatever
// else is still open over it.
bool IsHeld(HWND window);

// The window a new modal box belongs to: the innermost modal window still
// shown, else the thread's active window.
HWND ModalOwner();

// A system message box inside the modal scheme, owned by ModalOwner().
int ModalMessageBox(const char* text, const char* title, UINT style);

}  // namespace ui
