/*
 * Runs the sending indicator: a status line, a time line, a shortened path, a title with the
 * percentage and a bar from 0 to 30000. OnInitDialog takes over the values the opener left in
 * App(); from then on SetStatus switches between seven states and SetBlocks advances the count.
 * The Refresh methods derive texts from total, sent and startTick, and PushTexts puts the two
 * lines on screen. In state 6 a timer creeps the bar until a block count or another state stops
 * it. Cancelling leads through OnCancel to PostNcDestroy, which records the outcome and deletes
 * the object.
 */
#include "IndicDialog.h"

#include <commctrl.h>

#include "DispText.h"
#include "res/resource.h"

namespace dapplin {
namespace {

constexpr UINT_PTR kCreepTimer = 1000;
// Indexed by state. The bar has two stretches: connecting creeps from 2000 towards 10000, and
// sending fills 10000 to 30000.
constexpr int kStatePos[7] = {0, 10000, 10000, 30000, 0, 0, 2000};
// Indexed by state, giving the code reported to callers. States 2 and 3 share 4, and states 0 and
// 4 share 0, so a caller cannot tell those apart.
constexpr int kPhase[7] = {0, 3, 4, 4, 0, 1, 2};

int StatusTextId(int state)
{
    switch (state) {
        case 0:
            return IDS_READING;
        case 1:
            return IDS_CONVERTING;
        case 5:
            return IDS_MAKING;
        default:
            return IDS_CONNECTING;
    }
}

}  // namespace

// The controls use these fonts without owning them. On the usual way through PostNcDestroy the
// window is already gone when they are freed. m_pathFont stays null when MakePathFont chose no
// face.
IndicDialog::~IndicDialog()
{
    if (m_font) DeleteObject(m_font);
    if (m_pathFont) DeleteObject(m_pathFont);
}

void IndicDialog::OnInitDialog()
{
    PrepareSystemMenu(m_hwnd);
    m_font = MakeDialogFont();
    SetFontOnChildren(m_hwnd, m_font);
    // Must follow SetFontOnChildren, which would replace the path field's font, and precede
    // SetPath, which measures the path in that font.
    MakePathFont();
    Animate_OpenEx(GetDlgItem(m_hwnd, IDC_INDIC_ANIM), Instance(), MAKEINTRESOURCEA(IDR_AVI_INDIC));
    HWND bar = GetDlgItem(m_hwnd, IDC_INDIC_PROGRESS);
    SendMessageA(bar, PBM_SETRANGE32, 0, 30000);
    SendMessageA(bar, PBM_SETPOS, 0, 0);
    const DispApp& app = App();
    total = app.openTotal;
    startTick = app.openStartTick;
    sent = 0;
    state = 4;
    statusText.clear();
    SetPath(app.openPath);
    SetDlgItemTextA(m_hwnd, IDCANCEL, LoadStr(IDS_CANCEL).c_str());
    PushTexts();
    lastPercent = 0;
    MakeTopMost(m_hwnd);
}

// The path field gets a font for the user's script; its character set and
// height always come from the Japanese block.
void IndicDialog::MakePathFont()
{
    std::string face;
    DWORD charset = static_cast<DWORD>(LoadStrNumber(IDS_FONT_CHARSET, 0) & 0xFF);
    switch (GetUserDefaultLangID()) {
        case 0x411:
            face = LoadStrAt(IDS_FONT_FACE, 0);
            break;
        case 0x404:
        case 0xC04:
        case 0x1004:
        case 0x1404:
            face = "MingLiU";
            break;
        case 0x804:
            face = "SimSun";
            break;
        case 0x412:
        case 0x812:
            // A Japanese face cannot show Hangul: ask for a Korean one.
            face = "Gulim";
            charset = HANGUL_CHARSET;
            break;
        // Other languages keep the dialog font in the path field.
        default:
            return;
    }
    m_pathFont =
        CreateFontA(LoadStrNumber(IDS_FONT_HEIGHT, 0), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
    SendDlgItemMessageA(m_hwnd, IDC_INDIC_PATH, WM_SETFONT, reinterpret_cast<WPARAM>(m_pathFont), TRUE);
}

// An unknown state returns -2 before anything has changed, so state stays a valid index for
// kStatePos and kPhase. The known states prepare their texts in the switch and share the steps
// after it: store the state, move the bar, show the texts and stop the creep unless the state is
// 6.
int IndicDialog::SetStatus(int newState, int totalArg, int startTickArg)
{
    switch (newState) {
        case 0:
        case 1:
        case 5:
        case 6:
            statusText = LoadStr(StatusTextId(newState));
            timeText.clear();
            lastPercent = 0;
            // With a file name the title belongs to the percentage and the name.
            if (fileName.empty()) SetWindowTextA(m_hwnd, statusText.c_str());
            if (newState == 6) {
                // Entering state 6 again restarts the one-second timer, and the bar goes back to
                // 2000.
                KillCreep();
                creepTimer = SetTimer(m_hwnd, kCreepTimer, 1000, nullptr);
            }
            break;
        case 2: {
            // Stop first: a control already playing ignores a new play request.
            Animate_Stop(GetDlgItem(m_hwnd, IDC_INDIC_ANIM));
            Animate_Play(GetDlgItem(m_hwnd, IDC_INDIC_ANIM), 0, -1, -1);
            auto newTotal = static_cast<std::uint16_t>(totalArg & 0xFFFF);
            // A total of 0 keeps the old total and count, while any other value starts a new count
            // from 0. The start tick below is likewise kept when 0 is passed.
            if (newTotal != 0) {
                total = newTotal;
                sent = 0;
            }
            if (startTickArg != 0) startTick = static_cast<std::uint32_t>(startTickArg);
            RefreshBlockText();
            RefreshTimeEstimate();
            RefreshTitle();
            break;
        }
        case 3:
            sent = total;
            RefreshTimeEstimate();
            // Has to come after RefreshTimeEstimate, which may write a remaining time of its own
            // into timeText.
            timeText = LoadStr(IDS_SEND_COMPLETE);
            RefreshTitle();
            RefreshBlockText();
            break;
        case 4:
            statusText.clear();
            timeText.clear();
            lastPercent = 0;
            break;
        default:
            return -2;
    }
    state = newState;
    SetPos(kStatePos[newState]);
    PushTexts();
    if (newState != 6) KillCreep();
    return 0;
}

int IndicDialog::SetBlocks(int sentArg)
{
    if (state == 6) {
        KillCreep();
        return 0;
    }
    // Also keeps the divisions below from dividing by zero.
    if (total == 0) return -1;
    auto newSent = static_cast<std::uint16_t>(sentArg & 0xFFFF);
    // Negative counts end up here as well, as -1 becomes 65535, unless the total is large enough
    // to admit them.
    if (newSent > total) return -2;
    sent = newSent;
    RefreshBlockText();
    // 50 of 200 blocks gives 5000 + 10000 = 15000. The largest product, 65535 * 20000, still fits
    // in 32 bits.
    SetPos(static_cast<int>(std::uint32_t{sent} * 20000 / total + 10000));
    RefreshTitle();
    if (sent == 0)
        timeText.clear();
    else
        RefreshTimeEstimate();
    PushTexts();
    return 0;
}

// A message is shown in the path field without being stored, so an empty one can bring back the
// path kept in fullPath. Both ways through SetPath also write the title with 0 %, until the next
// RefreshTitle.
void IndicDialog::SetPathOrMessage(const char* text, int isPath)
{
    std::string given = text ? text : "";
    if (isPath != 0)
        SetPath(BoundBytes(given, 259));
    else if (!given.empty())
        SetDlgItemTextA(m_hwnd, IDC_INDIC_PATH, given.c_str());
    else
        SetPath(fullPath);
}

int IndicDialog::PhaseCode() const
{
    return kPhase[state];
}

void IndicDialog::SetPath(const std::string& path)
{
    fullPath = path;
    PathParts parts = SplitPath(path);
    fileName = parts.name + parts.ext;
    if (fileName.empty())
        SetWindowTextA(m_hwnd, "");
    else
        SetWindowTextA(m_hwnd,
                       FormatText(LoadStr(IDS_TITLE), "%d %% / %s", "ds", 0, fileName.c_str()).c_str());
    std::string head = parts.drive + parts.dir;
    if (head.empty()) {
        SetDlgItemTextA(m_hwnd, IDC_INDIC_PATH, fileName.c_str());
        return;
    }
    // Moves the last separator to the tail, so that it stays next to the file name when the head
    // is shortened. "C:\a\b.txt" becomes head "C:\a" and tail "\b.txt1"; for "C:b.txt" the colon
    // plays that part.
    char separator = head.back();
    head.pop_back();
    PathTextFit(head, separator + fileName + "1");
}

// The tail carries a one-character sentinel: the text fits when even one more
// character would still start inside the field.
void IndicDialog::PathTextFit(const std::string& headIn, const std::string& tail)
{
    HWND field = GetDlgItem(m_hwnd, IDC_INDIC_PATH);
    RECT rc{};
    SendMessageA(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
    std::string head = headIn;
    std::string shown = head + tail;
    for (bool first = true;; first = false) {
        shown = first ? head + tail : head + "..." + tail;
        SetWindowTextA(field, shown.c_str());
        // Character index, not byte index: count in UTF-16 units.
        int last = GetWindowTextLengthW(field) - 1;
        // The cast to short keeps the sign: a character outside the visible part can have a
        // negative position, which would otherwise look like a large one.
        auto x =
            static_cast<short>(LOWORD(SendMessageA(field, EM_POSFROMCHAR, static_cast<WPARAM>(last), 0)));
        // The empty head ends the loop even if the file name alone is too wide for the field.
        if ((x >= 0 && x < rc.right) || head.empty()) break;
        // Two bytes go per round, or three to keep a character whole: "C:\data" becomes "C:\da",
        // shown as "C:\da...\b.txt".
        head = StringCutTail(head, 2);
    }
    // Removes the sentinel, which is a single byte.
    shown.pop_back();
    SetWindowTextA(field, shown.c_str());
}

void IndicDialog::RefreshTitle()
{
    if (total == 0) return;
    // Rounds down, so 199 of 200 gives 99 and 100 appears only when all blocks are sent.
    int percent = static_cast<int>(std::uint32_t{sent} * 100 / total);
    SetWindowTextA(m_hwnd,
                   FormatText(LoadStr(IDS_TITLE), "%d %% / %s", "ds", percent, fileName.c_str()).c_str());
}

void IndicDialog::RefreshBlockText()
{
    statusText = FormatText(LoadStr(IDS_BLOCKS), "Number of Send Blocks : %u / %u", "uu",
                            static_cast<unsigned>(sent), static_cast<unsigned>(total));
}

void IndicDialog::RefreshTimeEstimate()
{
    if (sent == 0 || total == 0) {
        timeText.clear();
        return;
    }
    // The unsigned subtraction stays right when the 32-bit tick count wraps past zero between
    // start and now.
    std::uint64_t seconds = RemainingSeconds(Tick() - startTick, total, sent);
    int percent = static_cast<int>(std::uint32_t{sent} * 100 / total);
    // The time text changes only when the whole percentage does. lastPercent starts at 0, so no
    // estimate appears below 1 %: with 1000 blocks the first comes at block 10.
    if (percent == lastPercent) return;
    lastPercent = percent;
    timeText = RemainingText(
        seconds, {LoadStr(IDS_TIME_LABEL), LoadStr(IDS_TIME_HMS), LoadStr(IDS_TIME_MS), LoadStr(IDS_TIME_S)});
}

void IndicDialog::PushTexts()
{
    SetDlgItemTextA(m_hwnd, IDC_INDIC_STATUS, statusText.c_str());
    SetDlgItemTextA(m_hwnd, IDC_INDIC_TIME, timeText.c_str());
}

void IndicDialog::KillCreep()
{
    // creepTimer is 0 when no timer runs, so repeated calls do nothing.
    if (creepTimer != 0) KillTimer(m_hwnd, kCreepTimer);
    creepTimer = 0;
}

void IndicDialog::SetPos(int pos)
{
    SendDlgItemMessageA(m_hwnd, IDC_INDIC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
}

bool IndicDialog::OnTimer(UINT_PTR id)
{
    if (id != kCreepTimer) return false;
    if (state == 6) {
        // The bar itself holds the position of the creep. At 10000 CreepNext returns the same
        // value and the bar waits there.
        int pos = static_cast<int>(SendDlgItemMessageA(m_hwnd, IDC_INDIC_PROGRESS, PBM_GETPOS, 0, 0));
        int next = CreepNext(pos);
        if (next != pos) SetPos(next);
    }
    return true;
}

void IndicDialog::OnCancel()
{
    // Must be set before DestroyWindow, because PostNcDestroy copies it to App() and deletes this
    // object during that call. No member may be used afterwards.
    cancelled = true;
    Animate_Stop(GetDlgItem(m_hwnd, IDC_INDIC_ANIM));
    DestroyWindow(m_hwnd);
}

void IndicDialog::PostNcDestroy()
{
    DispApp& app = App();
    // The flag is kept in App() because later calls ask for it once the object is gone.
    app.indicCancelled = cancelled ? 1 : 0;
    // Clears the slot only if it holds this dialog, so that another one stored there is kept.
    if (app.indic == this) {
        app.indic = nullptr;
        app.mainWnd = nullptr;
    }
    delete this;
}

}  // namespace dapplin
