/*
 * Gives a toolbar and a status bar string keys, held in a list beside each control. Toolbar calls
 * turn the key into a command id and then message the control, while tips stay in the list and are
 * handed out when the tool tip asks through the form's notifications. Status bar changes go into
 * the panel list first, and the parts are then laid out again from it. Create has to succeed
 * before anything is added, and it empties the list, so a second Create starts from nothing.
 */
#include "ui/Bars.h"

#include <algorithm>

namespace ui {

// The form keeps a plain pointer to this object for two windows, and a null sink erases each
// entry. Without this a later notification would call a dead toolbar. The form must still exist at
// this point.
Toolbar::~Toolbar()
{
    if (m_form && m_hwnd) {
        m_form->AddNotifySink(m_hwnd, nullptr);
        m_form->AddNotifySink(Tooltips(), nullptr);
    }
}

HWND Toolbar::Tooltips() const
{
    return reinterpret_cast<HWND>(SendMessageA(m_hwnd, TB_GETTOOLTIPS, 0, 0));
}

bool Toolbar::Create(Form& form, int id, const ImageList* images)
{
    // The old registrations go before m_form and m_hwnd are overwritten, because those two values
    // are what finds them.
    if (m_form && m_hwnd) {
        m_form->AddNotifySink(m_hwnd, nullptr);
        m_form->AddNotifySink(Tooltips(), nullptr);
    }
    m_buttons.clear();
    m_form = &form;
    // Borrowed, not owned: AddButton looks up image keys in it later, so the list must outlive
    // that use.
    m_images = images;
    m_hwnd = form.AddControl(TOOLBARCLASSNAMEA, id, "",
                             WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP, 0, 0, 0, 0);
    if (!m_hwnd) return false;
    // The control has to know the structure size before the first button is added.
    SendMessageA(m_hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(m_hwnd, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    if (images) SendMessageA(m_hwnd, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images->Handle()));
    // The tool tip window asks for texts itself; its questions reach the form.
    form.AddNotifySink(m_hwnd, this);
    // The form finds a sink by the sending window, and the tool tip is a window of its own, so it
    // needs a second entry.
    if (HWND tips = Tooltips()) form.AddNotifySink(tips, this);
    return true;
}

void Toolbar::AddButton(const std::string& key, int commandId, const std::string& imageKey,
                        const std::string& tip, BYTE style)
{
    // Checked before the control is touched, so a duplicate key leaves both control and list
    // unchanged.
    for (const Button& b : m_buttons)
        if (b.key == key) throw KeyError(KeyError::Duplicate, key);
    TBBUTTON tb{};
    tb.iBitmap = I_IMAGENONE;
    if (!imageKey.empty() && m_images) {
        tb.iBitmap = m_images->Index(imageKey);
        // An unknown image key stops here, again before anything has been added.
        if (tb.iBitmap < 0) throw KeyError(KeyError::NotFound, imageKey);
    }
    tb.idCommand = commandId;
    tb.fsState = TBSTATE_ENABLED;
    tb.fsStyle = style;
    SendMessageA(m_hwnd, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&tb));
    m_buttons.push_back({key, commandId, tip});
}

void Toolbar::AddSeparator(const std::string& key)
{
    for (const Button& b : m_buttons)
        if (b.key == key) throw KeyError(KeyError::Duplicate, key);
    TBBUTTON tb{};
    // Ids count up from 0x7F00, so the first two separators get 32512 and 32513. Button command
    // ids must stay clear of these, since a search by id returns the first match.
    tb.idCommand = m_nextSeparatorId++;  // so that it can be found and hidden by its key
    tb.fsStyle = BTNS_SEP;
    tb.fsState = TBSTATE_ENABLED;
    SendMessageA(m_hwnd, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&tb));
    m_buttons.push_back({key, tb.idCommand, {}});
}

// The returned reference points into m_buttons and holds only until a button is added or the list
// is cleared.
const Toolbar::Button& Toolbar::Find(const std::string& key) const
{
    for (const Button& b : m_buttons)
        if (b.key == key) return b;
    throw KeyError(KeyError::NotFound, key);
}

int Toolbar::CommandId(const std::string& key) const
{
    return Find(key).commandId;
}

// Gives an empty string for an unknown id. A separator is found too, under its generated id.
std::string Toolbar::KeyOfCommand(int commandId) const
{
    for (const Button& b : m_buttons)
        if (b.commandId == commandId) return b.key;
    return {};
}

void Toolbar::SetEnabled(const std::string& key, bool on) const
{
    SendMessageA(m_hwnd, TB_ENABLEBUTTON, static_cast<WPARAM>(Find(key).commandId),
                 MAKELPARAM(on ? 1 : 0, 0));
}

bool Toolbar::Enabled(const std::string& key) const
{
    return SendMessageA(m_hwnd, TB_ISBUTTONENABLED, static_cast<WPARAM>(Find(key).commandId), 0) != 0;
}

void Toolbar::SetVisible(const std::string& key, bool on) const
{
    // The message takes a hide flag, so the sense of on is turned round.
    SendMessageA(m_hwnd, TB_HIDEBUTTON, static_cast<WPARAM>(Find(key).commandId), MAKELPARAM(on ? 0 : 1, 0));
}

bool Toolbar::Visible(const std::string& key) const
{
    return SendMessageA(m_hwnd, TB_ISBUTTONHIDDEN, static_cast<WPARAM>(Find(key).commandId), 0) == 0;
}

void Toolbar::SetTip(const std::string& key, const std::string& tip)
{
    for (Button& b : m_buttons)
        if (b.key == key) {
            // No message is needed: OnNotify reads the text from the list each time the tool tip
            // asks.
            b.tip = tip;
            return;
        }
    throw KeyError(KeyError::NotFound, key);
}

std::string Toolbar::Tip(const std::string& key) const
{
    return Find(key).tip;
}

int Toolbar::Height() const
{
    RECT r{};
    GetWindowRect(m_hwnd, &r);
    return r.bottom - r.top;
}

bool Toolbar::OnNotify(NMHDR* hdr, LRESULT& result)
{
    // The tool tip asks with the button's command id; it belongs to the toolbar.
    if (hdr->code != TTN_GETDISPINFOA) return false;
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(hdr);
    for (const Button& b : m_buttons) {
        if (static_cast<UINT_PTR>(b.commandId) == hdr->idFrom) {
            // The tool tip gets a pointer into the list, not a copy. It holds until the tip
            // changes or the list moves its elements.
            info->lpszText = const_cast<char*>(b.tip.c_str());
            info->hinst = nullptr;
            result = 0;
            return true;
        }
    }
    // Unclaimed, so the form goes on to its own notification routes.
    return false;
}

bool StatusBar::Create(Form& form, int id)
{
    m_panels.clear();
    m_hwnd = form.AddControl(STATUSCLASSNAMEA, id, "", WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0);
    return m_hwnd != nullptr;
}

void StatusBar::AddPanel(const std::string& key, int width, const std::string& text)
{
    for (const Panel& p : m_panels)
        if (p.key == key) throw KeyError(KeyError::Duplicate, key);
    m_panels.push_back({key, width, text});
    Rebuild();
}

StatusBar::Panel& StatusBar::Get(const std::string& key)
{
    for (Panel& p : m_panels)
        if (p.key == key) return p;
    throw KeyError(KeyError::NotFound, key);
}

const StatusBar::Panel& StatusBar::Get(const std::string& key) const
{
    // The cast only reuses the search above; the panel is handed out as const again.
    return const_cast<StatusBar*>(this)->Get(key);
}

void StatusBar::SetPanelVisible(const std::string& key, bool on)
{
    Panel& p = Get(key);
    if (p.visible == on) return;
    p.visible = on;
    Rebuild();
}

bool StatusBar::PanelVisible(const std::string& key) const
{
    return Get(key).visible;
}

void StatusBar::SetPanelWidth(const std::string& key, int width)
{
    Get(key).width = width;
    Rebuild();
}

int StatusBar::PanelWidth(const std::string& key) const
{
    return Get(key).width;
}

void StatusBar::SetPanelText(const std::string& key, const std::string& text)
{
    Panel& p = Get(key);
    p.text = text;
    // A hidden panel gives -1 and just keeps its new text, which Rebuild sends once the panel is
    // shown.
    const int part = PartIndex(key);
    if (part >= 0)
        SendMessageA(m_hwnd, SB_SETTEXTA, static_cast<WPARAM>(part),
                     reinterpret_cast<LPARAM>(p.text.c_str()));
}

std::string StatusBar::PanelText(const std::string& key) const
{
    return Get(key).text;
}

// Counts only shown panels. With A shown, B hidden and C shown, A is 0, B is -1 and C is 1.
int StatusBar::PartIndex(const std::string& key) const
{
    int part = 0;
    for (const Panel& p : m_panels) {
        if (p.key == key) return p.visible ? part : -1;
        if (p.visible) ++part;
    }
    throw KeyError(KeyError::NotFound, key);
}

int StatusBar::Width() const
{
    RECT r{};
    GetClientRect(m_hwnd, &r);
    return r.right - r.left;
}

int StatusBar::Height() const
{
    RECT r{};
    GetWindowRect(m_hwnd, &r);
    return r.bottom - r.top;
}

void StatusBar::ParentResized()
{
    // The bar fits itself to its parent on WM_SIZE. This comes first because Rebuild measures the
    // new width.
    SendMessageA(m_hwnd, WM_SIZE, 0, 0);
    Rebuild();
}

// Turns panel widths into right edges. In a bar 500 wide, panels of 100, -1 and 80 give fixed 180
// and rest 320, so the edges are 100, 420 and 500.
void StatusBar::Rebuild() const
{
    // A hidden panel is simply not a part; the text of each shown part is set
    // again because parts move when one before them comes or goes.
    std::vector<int> edges;
    int fixed = 0;
    for (const Panel& p : m_panels)
        if (p.visible && p.width > 0) fixed += p.width;
    // In a bar narrower than its fixed panels the rest is 0, not negative, so edges never run
    // backwards.
    const int rest = std::max(0, Width() - fixed);
    int right = 0;
    for (const Panel& p : m_panels) {
        if (!p.visible) continue;
        right += p.width < 0 ? rest : p.width;
        edges.push_back(right);
    }
    // With no panel shown there are no parts to set, so the bar switches to simple mode, which has
    // a single text.
    if (edges.empty()) {
        SendMessageA(m_hwnd, SB_SIMPLE, TRUE, 0);
        SendMessageA(m_hwnd, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(""));
        return;
    }
    SendMessageA(m_hwnd, SB_SIMPLE, FALSE, 0);
    SendMessageA(m_hwnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    // Must count as PartIndex does, or SetPanelText would write into another panel's part.
    int part = 0;
    for (const Panel& p : m_panels) {
        if (!p.visible) continue;
        SendMessageA(m_hwnd, SB_SETTEXTA, static_cast<WPARAM>(part++),
                     reinterpret_cast<LPARAM>(p.text.c_str()));
    }
}

}  // namespace ui
