// The form's routes for scroll bars and sliders.
#include "ui/Controls.h"
#include "ui/Form.h"

namespace ui {

// A single control is a range of one, so its index is always 0 and the wrapper drops it.
void Form::OnScroll(int id, std::function<void(const ScrollEvent&)> handler, int smallStep, int largeStep)
{
    m_scrolls.push_back(
        {id, 1, smallStep, largeStep, [h = std::move(handler)](int, const ScrollEvent& e) { h(e); }});
}

void Form::OnScrollRange(int first, int count, std::function<void(int index, const ScrollEvent&)> handler,
                         int smallStep, int largeStep)
{
    m_scrolls.push_back({first, count, smallStep, largeStep, std::move(handler)});
}

bool Form::RouteScroll(WPARAM wParam, LPARAM lParam)
{
    auto control = reinterpret_cast<HWND>(lParam);
    if (!control) return false;  // the window's own scroll bars
    const int id = GetDlgCtrlID(control);
    // The first matching route wins. One with first 100 and count 3 takes ids 100 to 102 and
    // reports 0 to 2.
    for (size_t i = 0; i < m_scrolls.size(); ++i) {
        const ScrollRoute& r = m_scrolls[i];
        if (id < r.first || id >= r.first + r.count) continue;
        ScrollEvent e;
        e.code = LOWORD(wParam);
        // A slider has already moved itself; a scroll bar leaves its new position to be worked out
        // and set here.
        if (IsSlider(control)) {
            e.value = Slider(control).Value();
        } else {
            const ScrollBar bar(control);
            const int before = bar.Value();
            e.value = bar.TrackedValue(wParam, r.smallStep, r.largeStep);
            // A step against the end of the range changes nothing: it counts as handled, but no
            // handler hears of it.
            if (e.value == before && e.IsChange()) return true;
            if (e.value != before) bar.SetValue(e.value);
        }
        // r points into m_scrolls and would dangle if the vector grew.
        auto handler = r.handler;  // it may add routes or unload the form
        handler(id - r.first, e);
        return true;
    }
    return false;
}

}  // namespace ui
