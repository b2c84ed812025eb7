#pragma once
// Scope helpers for the program's run flags and self-closing windows: what is
// set at the start of a scope is undone at its end on every path, exceptions
// included.
#include <type_traits>

#include "ui/Form.h"

namespace ui {

// Sets a busy flag (bool, or a 16-bit flag whose true is all bits set) and puts
// back the value it had at the end of the scope, so nested scopes of the same
// flag leave it set until the outermost one ends.
template <class T>
class BusyScope {
    static_assert(std::is_integral_v<T>);

 public:
    explicit BusyScope(T& flag) : m_flag(flag), m_before(flag)
    {
        if constexpr (std::is_same_v<T, bool>)
            m_flag = true;
        else
            m_flag = static_cast<T>(-1);
    }
    ~BusyScope() { m_flag = m_before; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

 private:
    T& m_flag;
    T m_before;
};

// A window that closes itself: unloaded at the end of the scope whatever way
// the scope is left (a tick that throws still closes its window).
class CloseOnExit {
 public:
    explicit CloseOnExit(Form& form) : m_form(form) {}
    ~CloseOnExit() { m_form.Unload(); }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

 private:
    Form& m_form;
};

}  // namespace ui
