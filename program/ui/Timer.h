#pragma once
// Timers that belong to a form: started when the form's window exists and
// enabled, killed when it goes, back to their design state at each unload.
// A tick never runs inside itself: operations pump messages, so a tick that
// arrives while the previous one is still on the stack is dropped.
#include <windows.h>

#include <functional>

namespace ui {

class Form;

// A fixed WM_TIMER id, published in the form's header beside its control ids
// (tests post ticks with it). Without one the timer's address is its id.
struct TimerId {
    UINT_PTR value;
};

// Interval, enabled flag and one-shot use set while the form has no window are
// the design state; every unload puts the timer back to it.
class FormTimer {
 public:
    // intervalMs 0 never ticks (as an enabled timer without interval).
    FormTimer(Form& form, UINT intervalMs, bool enabledAtDesign = false, std::function<void()> tick = {});
    FormTimer(Form& form, TimerId id, UINT intervalMs, bool enabledAtDesign = false,
              std::function<void()> tick = {});
    ~FormTimer();
    FormTimer(const FormTimer&) = delete;
    FormTimer& operator=(const FormTimer&) = delete;

    void OnTick(std::function<void()> tick) { m_tick = std::move(tick); }
    void SetEnabled(bool enabled);
    bool Enabled() const { return m_enabled; }
    // A new interval starts the count again (also when it is the same value).
    void SetInterval(UINT ms);
    UINT Interval() const { return m_interval; }
    // One shot: the timer switches itself off before its tick runs.
    void SetOneShot(bool oneShot);
    bool OneShot() const { return m_oneShot; }
    // Enables the timer for one tick after ms.
    void StartOnce(UINT ms);
    bool Busy() const { return m_busy; }
    // The id of its WM_TIMER messages (tests post these to drive a form).
    UINT_PTR Id() const { return m_id ? m_id : reinterpret_cast<UINT_PTR>(this); }

 private:
    friend class Form;
    void Apply();
    void Fire();
    void FormGone();
    bool AtDesign() const;

    Form& m_form;
    UINT_PTR m_id = 0;
    std::function<void()> m_tick;
    UINT m_interval;
    UINT m_designInterval;
    bool m_designEnabled;
    bool m_enabled;
    bool m_oneShot = false;
    bool m_designOneShot = false;
    bool m_busy = false;
};

}  // namespace ui
