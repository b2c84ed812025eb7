/*
 * Ties WM_TIMER timers to a form's window. A timer registers with its form on construction, and
 * changes of enabled state or interval go through Apply, which starts or kills the system timer
 * once a window exists. Fire runs the handler for a tick, and FormGone restores the values
 * recorded while there was no window.
 */
#include "ui/Timer.h"

#include <algorithm>

#include "ui/Form.h"

namespace ui {

FormTimer::FormTimer(Form& form, UINT intervalMs, bool enabledAtDesign, std::function<void()> tick)
    : FormTimer(form, TimerId{0}, intervalMs, enabledAtDesign, std::move(tick))
{
}

FormTimer::FormTimer(Form& form, TimerId id, UINT intervalMs, bool enabledAtDesign,
                     std::function<void()> tick)
    : m_form(form),
      m_id(id.value),
      m_tick(std::move(tick)),
      m_interval(intervalMs),
      m_designInterval(intervalMs),
      m_designEnabled(enabledAtDesign),
      m_enabled(enabledAtDesign)
{
    m_form.m_timers.push_back(this);
    Apply();
}

bool FormTimer::AtDesign() const
{
    return m_form.m_hwnd == nullptr;
}

FormTimer::~FormTimer()
{
    if (m_form.m_hwnd) KillTimer(m_form.m_hwnd, Id());
    std::erase(m_form.m_timers, this);
}

void FormTimer::SetEnabled(bool enabled)
{
    if (AtDesign()) m_designEnabled = enabled;
    // An unchanged flag stops here, so enabling a running timer does not restart its count.
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    Apply();
}

void FormTimer::SetInterval(UINT ms)
{
    if (AtDesign()) m_designInterval = ms;
    m_interval = ms;
    Apply();
}

void FormTimer::SetOneShot(bool oneShot)
{
    if (AtDesign()) m_designOneShot = oneShot;
    m_oneShot = oneShot;
}

void FormTimer::StartOnce(UINT ms)
{
    SetOneShot(true);
    if (AtDesign()) m_designEnabled = true;
    // The flag is set directly so that SetInterval below makes the one Apply call, with the new
    // interval.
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
    // Switched off before the tick, so a handler can call StartOnce again without its new start
    // being undone.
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
    m_interval = m_designInterval;
    m_oneShot = m_designOneShot;
}

}  // namespace ui
