#include "ui/Modal.h"

#include <algorithm>
#include <unordered_map>

namespace ui {
namespace {

struct Held {
    int runs = 0;
    bool disabledByUs = false;  // a window disabled by its own program stays so
};
thread_local std::unordered_map<HWND, Held> g_held;
thread_local std::vector<HWND> g_modalStack;  // innermost last

bool OwnedBy(HWND window, HWND owner)
{
    for (HWND w = GetWindow(window, GW_OWNER); w; w = GetWindow(w, GW_OWNER))
        if (w == owner) return true;
    return false;
}

struct Walk {
    HWND modal;
    std::vector<HWND>* held;
};

BOOL CALLBACK HoldOne(HWND hwnd, LPARAM lParam)
{
    auto* walk = reinterpret_cast<Walk*>(lParam);
    if (hwnd == walk->modal || (walk->modal && OwnedBy(hwnd, walk->modal))) return TRUE;
    Held& h = g_held[hwnd];
    if (h.runs++ == 0) {
        h.disabledByUs = IsWindowEnabled(hwnd) != FALSE;
        if (h.disabledByUs) EnableWindow(hwnd, FALSE);
    }
    walk->held->push_back(hwnd);
    return TRUE;
}

}  // namespace

void ModalHold::Begin(HWND modal)
{
    End();
    m_modal = modal;
    m_active = true;
    Walk walk{modal, &m_held};
    EnumThreadWindows(GetCurrentThreadId(), HoldOne, reinterpret_cast<LPARAM>(&walk));
    g_modalStack.push_back(modal);
}

void ModalHold::End()
{
    if (!m_active) return;
    m_active = false;
    if (auto it = std::find(g_modalStack.rbegin(), g_modalStack.rend(), m_modal); it != g_modalStack.rend())
        g_modalStack.erase(std::next(it).base());
    // Enabled again before the modal window goes, so activation returns to them.
    for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) {
        auto h = g_held.find(*it);
        if (h == g_held.end() || --h->second.runs > 0) continue;
        const bool enable = h->second.disabledByUs;
        g_held.erase(h);
        if (enable && IsWindow(*it)) EnableWindow(*it, TRUE);
    }
    m_held.clear();
    // Made modal while an outer run held it: held again once its own run is over.
    if (m_modal && IsWindow(m_modal) && IsHeld(m_modal)) EnableWindow(m_modal, FALSE);
    m_modal = nullptr;
}

bool IsHeld(HWND window)
{
    // A window in its own modal run is the one window the user must reach.
    if (std::find(g_modalStack.begin(), g_modalStack.end(), window) != g_modalStack.end()) return false;
    auto it = g_held.find(window);
    return it != g_held.end() && it->second.runs > 0;
}

HWND ModalOwner()
{
    for (auto it = g_modalStack.rbegin(); it != g_modalStack.rend(); ++it)
        if (*it && IsWindow(*it) && IsWindowVisible(*it)) return *it;
    return GetActiveWindow();
}

int ModalMessageBox(const char* text, const char* title, UINT style)
{
    HWND owner = ModalOwner();
    int result;
    {
        ModalHold hold(nullptr);
        result = MessageBoxA(owner, text, title, style);
    }
    // The box went while its owner was still held, so activation did not
    // return to it.
    if (owner && IsWindow(owner) && IsWindowEnabled(owner) && IsWindowVisible(owner) &&
        GetActiveWindow() != owner)
        SetActiveWindow(owner);
    return result;
}

}  // namespace ui
