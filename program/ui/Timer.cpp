#include "ui/Timer.h"

#include <algorithm>

#include "ui/Form.h"

namespace ui {

FormTimer::FormTimer(Form& form, UINT intervalMs, bool enabledAtDesign, std::function<void()> tick)
    : m_form(form),
      m_tick(std::move(tick)),
      m_interval(intervalMs),
      m_designEnabled(enabledAtDesign),
      m_enabled(enabledAtDesign)
{
    m_form.m_timers.push_back(this);
    Apply();
}

FormTimer::~FormTimer()
{
    if (m_form.m_hwnd) KillTimer(m_form.m_hwnd, Id());
    std::erase(m_form.m_timers, this);
}

void FormTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    Apply();
}

void FormTimer::SetInterval(UINT ms)
{
    m_interval = ms;
    Apply();
}

void FormTimer::StartOnce(UINT ms)
{
    m_oneShot = true;
    m_enabled = true;
    SetInterval(ms);
}

void FormTimer::Apply()
{
    HWND hwnd = m_form.m_hwnd;
    if (!hwnd) return;
    if (m_enabled && m_interval > 0)
        SetTimer(hwnd, Id(), m_interval, nullptr);  // replaces a running one: the count restarts
    else
        KillTimer(hwnd, Id());
}

void FormTimer::Fire()
{
    // A synthetic or late WM_TIMER of a switched-off timer is not a tick.
    if (!m_enabled || m_interval == 0 || m_busy) return;
    if (m_oneShot) SetEnabled(false);
    if (!m_tick) return;
    m_busy = true;
    struct Reset {
        bool& busy;
        ~Reset() { busy = false; }
    } reset{m_busy};
    Guarded([&] { m_tick(); });
}

void FormTimer::FormGone()
{
    // The window is gone already, so its timers died with it.
    m_enabled = m_designEnabled;
}

}  // namespace ui
