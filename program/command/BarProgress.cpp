#include <windows.h>

#include <string>

#include "command/CommDev.h"

namespace {

constexpr DWORD kFrameMs = 16;

// The bar that steps now (one operation runs at a time): the position set
// last, the one the control shows and its range, as the object that showed it
// last knows them. Any position or range set through another object or on the
// control itself (ui::ProgressBar::Changes) makes the control the truth again.
struct Pending {
    const BarProgress* owner = nullptr;
    HWND bar = nullptr;
    unsigned changes = 0;
    int value = 0;
    int shown = 0;
    int max = 0;
    DWORD shownAt = 0;
};
Pending g_pending;

}  // namespace

bool BarProgress::Held() const
{
    return g_pending.owner == this && g_pending.bar == m_bar.Hwnd() &&
           g_pending.changes == ui::ProgressBar::Changes();
}

BarProgress::~BarProgress()
{
    Flush();
    if (Held()) g_pending.owner = nullptr;
}

void BarProgress::Flush()
{
    if (Held() && g_pending.value != g_pending.shown && IsWindow(m_bar.Hwnd())) Show(g_pending.value);
}

int BarProgress::Value() const
{
    return Held() ? g_pending.value : m_bar.Value();
}

int BarProgress::Max() const
{
    return Held() ? g_pending.max : m_bar.Max();
}

void BarProgress::Set(int value)
{
    if (Held() && value < g_pending.max && GetTickCount() - g_pending.shownAt < kFrameMs) {
        g_pending.value = value;
        return;
    }
    Show(value);
}

void BarProgress::Show(int value)
{
    m_bar.SetValue(value);
    const int shown = m_bar.Value();  // the control keeps it within its range
    g_pending = {this, m_bar.Hwnd(), ui::ProgressBar::Changes(), shown, shown, m_bar.Max(), GetTickCount()};
    // The tip changes every 300 units; re-setting it each step costs a tool-tip update under Wine.
    if (m_tips && value / 300 != m_tipShown) {
        m_tipShown = value / 300;
        m_tips->SetTip(m_bar.Hwnd(), std::to_string(m_tipShown) + "%");
    }
}
