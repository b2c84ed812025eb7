/*
 * Holds the state and helpers shared by the module's modeless dialogs: language-dependent strings
 * and fonts, window setup, message pumping and shutdown. DialogBase ties a C++ object to its
 * window through DWLP_USER, from WM_INITDIALOG until WM_NCDESTROY, and passes messages to virtual
 * handlers. SetInstance has to run before strings or dialogs are loaded, because resources are
 * looked up in that module. Time, sleep and message boxes go through replaceable hooks.
 */
#include "DispCore.h"

#include <commctrl.h>

#include <cstdlib>

#include "ConnectDialog.h"
#include "IndicDialog.h"
#include "res/resource.h"

namespace dapplin {
namespace {
HINSTANCE g_instance = nullptr;
}

DispApp& App()
{
    static DispApp app;
    return app;
}

HINSTANCE Instance()
{
    return g_instance;
}
void SetInstance(HINSTANCE module)
{
    g_instance = module;
}

Seams& TestSeams()
{
    static Seams seams;
    return seams;
}

DWORD Tick()
{
    return TestSeams().tickCount ? TestSeams().tickCount() : GetTickCount();
}

void Wait(DWORD ms)
{
    if (TestSeams().sleep)
        TestSeams().sleep(ms);
    else
        Sleep(ms);
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    if (TestSeams().messageBox) return TestSeams().messageBox(owner, text, caption, type);
    return MessageBoxA(owner, text, caption, type);
}

std::string LoadStrAt(int id, std::int32_t offset)
{
    // Ids live in 16 bits; a wild offset must not wrap onto another text.
    std::int64_t full = std::int64_t{id} + offset;
    // With offset 4000, id 100 loads string 4100, while id 65000 would give 69000 and returns
    // empty text.
    if (full < 0 || full > 0xFFFF) return {};
    char buf[1024];
    int n = LoadStringA(g_instance, static_cast<UINT>(full), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string LoadStr(int id)
{
    return LoadStrAt(id, App().langOffset);
}

// A missing string, or one that does not begin with a number, gives 0.
int LoadStrNumber(int id, std::int32_t offset)
{
    return static_cast<int>(std::strtol(LoadStrAt(id, offset).c_str(), nullptr, 10));
}

HFONT MakeDialogFont()
{
    std::int32_t off = App().langOffset;
    std::string face = LoadStrAt(IDS_FONT_FACE, off);
    int charset = LoadStrNumber(IDS_FONT_CHARSET, off) & 0xFF;
    int height = LoadStrNumber(IDS_FONT_HEIGHT, off);
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, static_cast<DWORD>(charset),
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
}

namespace {
BOOL CALLBACK SetChildFontProc(HWND child, LPARAM font)
{
    // The control does not take ownership of the font, so the dialog must keep it alive while its
    // children use it.
    SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}
}  // namespace

void SetFontOnChildren(HWND dialog, HFONT font)
{
    EnumChildWindows(dialog, SetChildFontProc, reinterpret_cast<LPARAM>(font));
}

void PrepareSystemMenu(HWND dialog)
{
    HMENU menu = GetSystemMenu(dialog, FALSE);
    EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
}

void MakeTopMost(HWND dialog)
{
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void ShowModeless(HWND dialog)
{
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetActiveWindow(dialog);
    MakeTopMost(dialog);
}

void OnSize(HWND dialog, WPARAM kind)
{
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (kind == SIZE_MINIMIZED) {
        EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | MF_ENABLED);
        EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | MF_GRAYED);
    } else if (kind == SIZE_RESTORED) {
        EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | MF_ENABLED);
    }
}

// Drains this thread's queue without blocking. Handlers run inside it and may destroy a dialog, so
// callers must read their dialog pointers again afterwards.
void MessagePump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The caller's loop must still see it; stop here and leave the rest.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Both window classes must be registered before a template that uses them is created, or the
// creation fails.
void EnsureCommonControls()
{
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_ANIMATE_CLASS | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
}

void ExitInstance()
{
    DispApp& app = App();
    if (IndicDialog* d = app.indic) {
        if (!d->cancelled) {
            MessagePump();
            // Reads app.indic again instead of using d, because the pump may have run a handler
            // that removed the dialog.
            if (app.indic && IsWindow(app.indic->Hwnd())) DestroyWindow(app.indic->Hwnd());
        }
        delete app.indic;
        app.indic = nullptr;
        app.mainWnd = nullptr;
    }
    if (ConnectDialog* d = app.connect) {
        if (!d->cancelled) {
            MessagePump();
            if (app.connect && IsWindow(app.connect->Hwnd())) {
                DestroyWindow(GetDlgItem(app.connect->Hwnd(), IDC_CONN_ANIM));
                DestroyWindow(app.connect->Hwnd());
            }
        }
        // Destroying the window runs PostNcDestroy, which clears app.connect and frees the dialog,
        // so this delete then acts on null. Otherwise it frees an object that never went through
        // that step.
        delete app.connect;
        app.connect = nullptr;
    }
}

DialogBase::~DialogBase()
{
    if (m_hwnd && IsWindow(m_hwnd)) {
        // Unlinks the object first, so messages sent during DestroyWindow cannot reach virtual
        // handlers of a half-destroyed object or delete it a second time.
        SetWindowLongPtrA(m_hwnd, DWLP_USER, 0);
        DestroyWindow(m_hwnd);
    }
}

bool DialogBase::Create(int templateId)
{
    m_hwnd = nullptr;
    HWND hwnd = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(templateId), nullptr, DlgProc,
                                   reinterpret_cast<LPARAM>(this));
    // Tests the local handle rather than m_hwnd: if the window was destroyed during its own setup,
    // PostNcDestroy may already have deleted this object.
    return hwnd != nullptr && IsWindow(hwnd);
}

INT_PTR CALLBACK DialogBase::DlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = reinterpret_cast<DialogBase*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<DialogBase*>(lp);
        SetWindowLongPtrA(hwnd, DWLP_USER, lp);
        self->m_hwnd = hwnd;
    }
    // Messages that arrive before WM_INITDIALOG or after the unlinking have no object and get the
    // default handling.
    if (!self) return FALSE;
    try {
        return self->Handle(msg, wp, lp);
    } catch (...) {
        return FALSE;  // nothing may leave a window procedure
    }
}

INT_PTR DialogBase::Handle(UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
        case WM_INITDIALOG:
            OnInitDialog();
            return TRUE;
        case WM_CLOSE:
            // The default handling would only post IDCANCEL; the close box cancels at once.
            OnCancel();
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wp) == IDCANCEL) {
                OnCancel();
                return TRUE;
            }
            return FALSE;
        case WM_SIZE:
            OnSize(m_hwnd, wp);
            return FALSE;
        case WM_TIMER:
            return OnTimer(wp) ? TRUE : FALSE;
        case WM_NCDESTROY:
            // The link and m_hwnd are cleared before PostNcDestroy, so a destructor run from there
            // does not try to destroy the window again.
            SetWindowLongPtrA(m_hwnd, DWLP_USER, 0);
            m_hwnd = nullptr;
            PostNcDestroy();  // may delete this
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace dapplin
