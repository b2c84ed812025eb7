/*
 * Keeps radio buttons exclusive and enables framed controls together. A click is routed by the
 * form to SetValue, the same path program code takes, and the buttons themselves hold the choice.
 * Frames store own flags, and Apply works out from them what is enabled, from the changed frame
 * inwards.
 */
#include "ui/OptionGroup.h"

#include "ui/Form.h"

namespace ui {

void OptionGroup::Attach(Form& form, int firstId, int count, std::function<void(int index)> onChoose)
{
    m_form = &form;
    m_first = firstId;
    m_count = count;
    m_onChoose = std::move(onChoose);
    // The route holds this object's address, so the group must not move or go while the form can
    // still call it.
    form.OnCommandRange(firstId, count, BN_CLICKED, [this](int index) {
        if (index != Value()) SetValue(index);
    });
}

HWND OptionGroup::Button(int index) const
{
    return m_form && index >= 0 && index < m_count ? m_form->Item(m_first + index) : nullptr;
}

int OptionGroup::Value() const
{
    for (int i = 0; i < m_count; ++i)
        if (SendMessageA(Button(i), BM_GETCHECK, 0, 0) == BST_CHECKED) return i;
    return -1;
}

void OptionGroup::SetValue(int index)
{
    if (index < 0 || index >= m_count || index == Value()) return;
    for (int i = 0; i < m_count; ++i)
        SendMessageA(Button(i), BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
    // The checks are set before this, so the handler already sees the new Value().
    if (m_onChoose) {
        auto handler = m_onChoose;  // it may unload the form
        handler(index);
    }
}

void Frame::Attach(const Form& form, int boxId, std::vector<int> memberIds)
{
    m_form = &form;
    m_hwnd = form.Item(boxId);
    // Below its members, which it would hide otherwise.
    if (m_hwnd) SetWindowPos(m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_members = std::move(memberIds);
    m_memberOwn.clear();
    // A member disabled before attaching keeps that as its own flag; a missing control also reads
    // as disabled.
    for (int id : m_members) m_memberOwn[id] = IsWindowEnabled(form.Item(id)) != FALSE;
    m_inner.clear();
    m_own = true;
}

bool Frame::Create(Form& form, int id, const std::string& caption, int x, int y, int w, int h,
                   std::vector<int> memberIds)
{
    HWND box = form.AddControl("BUTTON", id, caption, WS_VISIBLE | BS_GROUPBOX, x, y, w, h);
    Attach(form, id, std::move(memberIds));
    return box != nullptr;
}

void Frame::AddFrame(Frame& inner)
{
    // Raw pointers both ways: the two frames must stay in place as long as either is used.
    inner.m_outer = this;
    m_inner.push_back(&inner);
    inner.Apply();
}

void Frame::SetEnabled(bool on)
{
    m_own = on;
    Apply();
}

void Frame::SetVisible(bool on)
{
    if (!m_form) return;
    const int show = on ? SW_SHOWNA : SW_HIDE;
    if (m_hwnd) ShowWindow(m_hwnd, show);
    for (int id : m_members) ShowWindow(m_form->Item(id), show);
    for (Frame* inner : m_inner) inner->SetVisible(on);
}

void Frame::SetItemEnabled(int id, bool on)
{
    m_memberOwn[id] = on;
    if (m_form) EnableWindow(m_form->Item(id), on && Effective() ? TRUE : FALSE);
}

bool Frame::ItemEnabled(int id) const
{
    auto it = m_memberOwn.find(id);
    return it != m_memberOwn.end() && it->second;
}

void Frame::Apply()
{
    if (!m_form) return;
    const bool on = Effective();
    if (m_hwnd) EnableWindow(m_hwnd, on ? TRUE : FALSE);
    // With an outer frame off, a member whose own flag is on is disabled here; the flag stays, so
    // the member returns when the frame does.
    for (int id : m_members) EnableWindow(m_form->Item(id), on && ItemEnabled(id) ? TRUE : FALSE);
    for (Frame* inner : m_inner) inner->Apply();
}

}  // namespace ui
