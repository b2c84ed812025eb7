#pragma once
// The library-wide state between calls, the string table with its language
// offset, the dialog font, the shared dialog behaviour and the message pump.
#include <windows.h>

#include <cstdint>
#include <string>

namespace dapplin {

class IndicDialog;
class ConnectDialog;

struct DispApp {
    IndicDialog* indic = nullptr;
    char openPath[260] = {};
    std::uint16_t openTotal = 0;
    std::uint32_t openStartTick = 0;
    ConnectDialog* connect = nullptr;
    int indicCancelled = 0;
    int connectCancelled = 0;
    HWND mainWnd = nullptr;  // the open indicator: owner of the error box
    std::int32_t langOffset = 0;
};
DispApp& App();

// Module holding the dialogs, animations and strings.
HINSTANCE Instance();
void SetInstance(HINSTANCE module);

// Seams: tests replace these; they default to the system's calls.
struct Seams {
    DWORD (*tickCount)() = nullptr;
    void (*sleep)(DWORD ms) = nullptr;
    int (*messageBox)(HWND owner, const char* text, const char* caption, UINT type) = nullptr;
};
Seams& TestSeams();
DWORD Tick();
void Wait(DWORD ms);
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// String id + offset; empty when no such text exists.
std::string LoadStr(int id);
std::string LoadStrAt(int id, std::int32_t offset);
int LoadStrNumber(int id, std::int32_t offset);

HFONT MakeDialogFont();
void SetFontOnChildren(HWND dialog, HFONT font);
// Gray Size and Maximize, show normally, activate, place top-most.
void PrepareSystemMenu(HWND dialog);
void ShowModeless(HWND dialog);
void MakeTopMost(HWND dialog);
void OnSize(HWND dialog, WPARAM kind);

// Dispatches every waiting message of this thread, never waits. A WM_QUIT is
// put back for the caller's own loop.
void MessagePump();

void EnsureCommonControls();

// Unload: destroys the open dialogs.
void ExitInstance();

// Modeless dialog from a template; `this` lives with the window. Its
// destruction handler (PostNcDestroy) runs last and may delete the object.
class DialogBase {
 public:
    // Destroys a window still alive without calling back into the object.
    virtual ~DialogBase();
    HWND Hwnd() const { return m_hwnd; }
    bool Create(int templateId);
    bool cancelled = false;

 protected:
    virtual void OnInitDialog() = 0;
    virtual void OnCancel() = 0;
    virtual bool OnTimer(UINT_PTR) { return false; }
    virtual void PostNcDestroy() = 0;
    HWND m_hwnd = nullptr;

 private:
    static INT_PTR CALLBACK DlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp);
};

}  // namespace dapplin
