#pragma once
// Form base class: one window class per form, `this` kept with the window,
// events routed to named handlers, no exception ever leaving the window
// procedure. Form objects outlive their windows: Unload() destroys the window
// (also from inside one of its own handlers) and a later Load() makes a new one.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/Modal.h"
#include "ui/Pump.h"

namespace ui {

class FormTimer;
class Menu;

// Mouse and key arguments as the handlers of the forms name them: button 1 left,
// 2 right, 4 middle (added when several are down); shift 1 Shift, 2 Ctrl, 4 Alt.
struct MouseArgs {
    int button = 0;
    int shift = 0;
    int x = 0;  // pixels, client coordinates of the window the event belongs to
    int y = 0;
};
int ShiftState();  // of the keyboard right now
// From a mouse message: a press or release names its own button, a move the
// buttons held down.
MouseArgs MouseArgsFrom(UINT msg, WPARAM wParam, LPARAM lParam);

// Something that answers WM_NOTIFY of one child (keyed controls draw rows,
// keep their key tables and give tool tips this way).
class NotifySink {
 public:
    virtual ~NotifySink() = default;
    virtual bool OnNotify(NMHDR* hdr, LRESULT& result) = 0;
};

// A menu shortcut: key, shift state (1 Shift, 2 Ctrl, 4 Alt) and the command it
// sends as a click (F1, F2, F5, Ctrl+X/C/V, Del of the main window).
struct Shortcut {
    WORD vk = 0;
    int shift = 0;
    int command = 0;
};

struct FormSpec {
    const char* className = nullptr;  // one class per form; registered at first use
    std::string caption;
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    int width = CW_USEDEFAULT;  // client size in pixels
    int height = CW_USEDEFAULT;
    int widthTwips = 0;  // client size in twips; when set, it wins over the pixels
    int heightTwips = 0;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    bool center = false;  // centred on the screen
    HWND owner = nullptr;
    Menu* menuBar = nullptr;  // kept by the caller; the window never destroys it
    bool dialogKeys = false;  // Tab, Enter and Esc as in a dialog box
    bool keyPreview = false;  // OnKeyDown/OnKeyPress/OnKeyUp see keys before the controls
    // Consulted by the pump after key preview. A shortcut whose menu item is
    // disabled does nothing; Del, Backspace and Ctrl+X/C/V/Z/A stay with a
    // focused edit box (a label being edited keeps its own editing keys).
    std::vector<Shortcut> shortcuts;
};

enum class ModalResult { Closed, AlreadyShown, LoadFailed, Quit };

// A window's outer rectangle in twips of the screen (left, top, width, height).
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// Where an exception caught at a window procedure, timer or hook goes.
using HandlerErrorSink = void (*)(const char* what);
void SetHandlerErrorSink(HandlerErrorSink sink);
void ReportHandlerError(const char* what);
// Runs fn and reports whatever it throws; for every boundary of the toolkit.
template <class Fn>
void Guarded(Fn&& fn) noexcept
{
    try {
        fn();
    } catch (const std::exception& e) {
        ReportHandlerError(e.what());
    } catch (...) {
        ReportHandlerError("unknown exception");
    }
}

class Form : private MessageFilter {
 public:
    Form() = default;
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window and runs OnLoad. False when the window cannot be made
    // or OnLoad threw; a failed load destroys what it made (without OnUnload).
    bool Load(const FormSpec& spec);
    bool IsLoaded() const { return m_hwnd != nullptr; }
    HWND Hwnd() const { return m_hwnd; }

    void Show();
    // Hiding ends a modal run (as closing does) but keeps the window.
    void Hide();
    bool Visible() const;
    // Shows the loaded window modally: the other top-level windows of the thread
    // are held disabled (ui::ModalHold) until it is unloaded or hidden.
    // AlreadyShown when it is visible or modal already.
    ModalResult ShowModal(HWND owner = nullptr);
    bool InModal() const { return m_modal; }
    // OnUnload runs first, with the window and its controls still there (it may
    // pump or show a modal window); then the modal run ends, timers stop and the
    // window is destroyed. Safe inside the form's own handlers; they see
    // Hwnd() == nullptr afterwards. A call during OnUnload is ignored.
    void Unload();

    // Outer rectangle in twips; while minimised or maximised, the one the window
    // returns to.
    TwipsRect RectTwips() const;
    void MoveTwips(const TwipsRect& rect);
    void CenterOnScreen();
    WindowState State() const;
    void SetState(WindowState state);

    void SetCaption(const std::string& text);
    std::string Caption() const;
    // Twips per pixel of the form's own device context (1440 / its DPI); the
    // control table and MoveControlTwips convert with these.
    float TwipsPerPixelX() const { return m_twipsPerPixelX; }
    float TwipsPerPixelY() const { return m_twipsPerPixelY; }
    HFONT Font() const { return m_font; }
    void SetFont(HFONT font);  // for controls created later; not owned

    // Children. Positions in pixels of the client area.
    HWND AddControl(const char* className, int id, const std::string& text, DWORD style, int x, int y, int w,
                    int h, DWORD exStyle = 0);
    HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }

    // Routing of WM_COMMAND to named handlers; a range serves a control array
    // (ids first .. first+count-1, the handler gets the index). Routes belong to
    // one window: make them in OnLoad; an unload drops them.
    void OnClick(int id, std::function<void()> handler);  // BN_CLICKED, menu and toolbar
    void OnCommandRange(int first, int count, WORD code, std::function<void(int index)> handler);
    void OnNotifyCode(int id, UINT code, std::function<LRESULT(NMHDR*)> handler);
    // Enter clicks the default button and Esc the cancel button, whatever their
    // ids (the form answers DM_GETDEFID); 0 for none. Either turns dialog keys on.
    void SetDefaultButton(int id);
    void SetCancelButton(int id);
    int DefaultButton() const { return m_defaultId; }
    int CancelButton() const { return m_cancelId; }
    // Text colour of a label, check box or option button (the message line that
    // turns red); CLR_DEFAULT goes back to the system's.
    void SetTextColor(HWND control, COLORREF color);
    void AddNotifySink(HWND child, NotifySink* sink);

    // Scroll bars and sliders (WM_HSCROLL / WM_VSCROLL of a child), by id or as a
    // control array. A scroll-bar control is first moved where the code asks
    // (arrows by smallStep, pages by largeStep, the thumb) and an arrow or page
    // that moves nothing is dropped; a slider (trackbar) moves itself.
    struct ScrollEvent {
        int code = 0;   // SB_* (TB_* for a slider: the same numbers)
        int value = 0;  // the position now
        // A finished move (arrow, page, key, thumb released), not the thumb
        // being dragged nor the end-of-scroll that follows every move.
        bool IsChange() const { return code != SB_THUMBTRACK && code != SB_ENDSCROLL; }
    };
    void OnScroll(int id, std::function<void(const ScrollEvent&)> handler, int smallStep = 1,
                  int largeStep = 10);
    void OnScrollRange(int first, int count, std::function<void(int index, const ScrollEvent&)> handler,
                       int smallStep = 1, int largeStep = 10);

 protected:
    // Named handlers. Only OnLoad is the place to create controls.
    virtual void OnLoad() {}
    virtual bool OnQueryUnload() { return true; }  // close box / WM_CLOSE; false keeps the window
    virtual void OnUnload() {}
    virtual void OnActivate(bool /*active*/) {}
    virtual void OnResize(int /*cx*/, int /*cy*/, UINT /*kind*/) {}
    virtual void OnKeyDown(int& /*vk*/, int /*shift*/) {}  // set vk 0 to swallow (key preview)
    virtual void OnKeyPress(int& /*ch*/) {}
    virtual void OnKeyUp(int& /*vk*/, int /*shift*/) {}
    virtual void OnMouseDown(const MouseArgs&) {}
    virtual void OnMouseMove(const MouseArgs&) {}
    virtual void OnMouseUp(const MouseArgs&) {}
    // Any other message; return true when handled.
    virtual bool OnMessage(UINT /*msg*/, WPARAM, LPARAM, LRESULT& /*result*/) { return false; }

 private:
    friend class FormTimer;
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    bool Route(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool RouteCommand(WPARAM wParam, LPARAM lParam);
    bool RouteNotify(NMHDR* hdr, LRESULT& result);
    bool RouteScroll(WPARAM wParam, LPARAM lParam);
    bool PreTranslate(MSG& msg) override;
    bool TranslateShortcut(const MSG& msg);
    bool ClickDialogButton(int id);
    void UseDialogKeys();
    void EndModal();
    void Destroyed();

    struct CommandRoute {
        int first;
        int count;
        WORD code;
        std::function<void(int)> handler;
    };
    struct NotifyRoute {
        int id;
        UINT code;
        std::function<LRESULT(NMHDR*)> handler;
    };

    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;
    float m_twipsPerPixelX = 15.0f;
    float m_twipsPerPixelY = 15.0f;
    bool m_keyPreview = false;
    bool m_modal = false;
    bool m_destroying = false;
    bool m_unloading = false;  // OnUnload is running
    bool m_unloadRan = false;  // OnUnload ran for this window
    bool m_failedLoad = false;
    ModalHold m_modalHold;
    std::vector<Shortcut> m_shortcuts;
    int m_defaultId = 0;
    int m_cancelId = 0;
    std::vector<CommandRoute> m_commands;
    std::vector<NotifyRoute> m_notifies;
    struct ScrollRoute {
        int first;
        int count;
        int smallStep;
        int largeStep;
        std::function<void(int, const ScrollEvent&)> handler;
    };
    std::vector<ScrollRoute> m_scrolls;
    std::unordered_map<HWND, NotifySink*> m_sinks;
    std::unordered_map<HWND, COLORREF> m_textColors;
    std::vector<FormTimer*> m_timers;
};

// Twips (1/1440 inch) against pixels of the screen.
float ScreenTwipsPerPixelX();
float ScreenTwipsPerPixelY();
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double PixelsToTwipsX(int pixels);
double PixelsToTwipsY(int pixels);

}  // namespace ui
