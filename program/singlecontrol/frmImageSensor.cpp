/*
 * Keeps one window for one projector and drives its picture sequence from a timer. FormShow or
 * PjTableRebuilt sets the table index ISensDevNo, OnLoad builds the controls, and from then on the
 * buttons only change ISensorStep or raise requests. Each tick first turns a pending stop or
 * restart flag into a step number and then runs that one step, so messages get through between
 * steps. Closing the window also asks the sequence to stop, and the window's position is kept for
 * the next opening.
 */
#include "singlecontrol/frmImageSensor.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "command/CommDev.h"
#include "command/PjInfo.h"
#include "core/Fonts.h"
#include "core/InputCheck.h"
#include "core/MsgBox.h"
#include "core/RegSettings.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/frmPcViewer.h"
#include "singlecontrol/ImageSensor.h"
#include "singlecontrol/ImageSensorIcons.h"
#include "ui/Layout.h"
#include "ui/Texts.h"

frmImageSensorForm frmImageSensor;

namespace {

// Pixel sizes of the window; twips through the form's own twips per pixel.
constexpr int kWindowW = 180, kWindowH = 258;
constexpr int kAreaW = 164, kAreaH = 148;
constexpr int kPanelH = 80;
// The three tops below count from the panel's upper edge, not from the window's: OnLoad adds
// panelTop to each of them.
constexpr int kLabelTop = 12, kLabelW = 140, kLabelH = 16;
constexpr int kSliderTop = 30, kSliderW = 140, kSliderH = 24;
constexpr int kButtonTop = 54, kButtonW = 36, kButtonH = 24;
constexpr int kTrapTwips = 100;  // the focus traps' left and top

// The user.lst section of a record's setting: what names it across rebuilds.
std::string SectionOf(const PjInfo& pj)
{
    const auto* name = reinterpret_cast<const char*>(pj.DevSet.SectoinName);
    // strnlen bounds the read by the field's size, so a name that fills the whole field without a
    // terminating zero is still taken correctly.
    return std::string(name, strnlen(name, sizeof pj.DevSet.SectoinName));
}

// Boxes of a run-time error inside a tick carry the program's plain name.
constexpr const char* kDefaultTitle = "Kestrune";

}  // namespace

// Needs the window and its controls to exist, as fonts, texts and tips go straight to them; OnLoad
// therefore calls it after CreateControls and after the tips are created.
void ImageSensorResSet()
{
    frmImageSensorForm& f = frmImageSensor;
    f.SetFont(SetFormFont(f.Hwnd()));
    const ui::TextEntry texts[] = {
        {ui::FormCaption(f), 950},
        {ui::ControlText(f, frmImageSensorForm::kLblBrightness), 951},
    };
    ui::ApplyTexts(texts, GetResString);
    // Texts 952, 953 and 954 become the tips of Start, Stop and Save As, in the order of the
    // button indexes.
    for (int i = 0; i < 3; ++i) f.ButtonTipSet(i, GetResString(952 + i));
}

frmImageSensorForm::frmImageSensorForm()
{
    tmrISensorPlay.OnTick([this] { tmrISensorPlay_Timer(); });
}

frmImageSensorForm::~frmImageSensorForm()
{
    // Unloading here, while this class is still whole, lets its own OnUnload override run; from
    // the base class's destructor the override would no longer be reached.
    Unload();
}

void frmImageSensorForm::FormShow(int16_t DevIdx)
{
    // The range is tested before PjIndexValid, and an index that fails ends the call before any
    // state changes, so a window already open keeps its projector.
    if (DevIdx == -1 || DevIdx >= PjInfoCount || !PjIndexValid(DevIdx)) {
        core::ShowMessageBox(GetResString(1453), kDefaultTitle, MB_OK | MB_ICONSTOP | kMsgForeground);
        return;
    }
    // An open window is turned to the new projector instead of being loaded twice: the restart
    // request makes a running sequence begin again at step 0, which opens the device anew.
    if (ISensorFormOpen == 1 && IsLoaded()) {
        ISensorRestartReq();
        ISensDevNo = DevIdx;
        CaptionSet();
        return;
    }
    // Flag and index are set ahead of Load, so that code running during the load already sees
    // them; a failed Load takes the flag back.
    ISensorFormOpen = 1;
    ISensDevNo = DevIdx;
    ui::FormSpec spec;
    spec.className = "KestruneFrmImageSensor";
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    spec.width = kWindowW;
    spec.height = kWindowH;
    // An owned window stays above its owner; without the main window it stands alone.
    spec.owner = frmPcViewer.IsLoaded() ? frmPcViewer.Hwnd() : nullptr;
    spec.keyPreview = true;
    spec.dialogKeys = true;
    if (!Load(spec)) {
        ISensorFormOpen = 0;
        return;
    }
    Show();
    CaptionSet();
}

void frmImageSensorForm::CaptionSet()
{
    if (!IsLoaded()) return;
    if (PjIndexValid(ISensDevNo)) {
        const PjInfo& pj = PjInfoTbl[static_cast<std::size_t>(ISensDevNo)];
        // Name, section and USB flag are remembered beside the caption because PjTableRebuilt has
        // only them to find the projector by. An index that is not valid leaves them untouched, so
        // a setting missing after one rebuild can still be matched after a later one.
        m_setName = pj.SetName;
        m_section = SectionOf(pj);
        m_usb = pj.UsbFlg;
        SetCaption(pj.SetName);
    } else {
        SetCaption(GetResString(950));
    }
}

// Indexes held from before a rebuild mean nothing afterwards, so the record is looked up by its
// remembered identity and ISensDevNo is replaced.
void frmImageSensorForm::PjTableRebuilt(int32_t settingCount)
{
    if (ISensorFormOpen == 0 || !IsLoaded()) return;
    if (settingCount == 0) {
        Unload();
        return;
    }
    // The connections are closed and the indexes new: a running sequence starts
    // over for the same setting, or stops when it is gone.
    int16_t found = -1;
    // The condition on found ends the search at the first match. USB records are compared by
    // setting name, the others by section, and an empty section matches nothing, since it would
    // fit every record without one.
    for (int16_t i = 0; i < PjInfoCount && found < 0; ++i) {
        const PjInfo& pj = PjInfoTbl[static_cast<std::size_t>(i)];
        if (m_usb ? (pj.UsbFlg && pj.SetName == m_setName)
                  : (!pj.UsbFlg && !m_section.empty() && SectionOf(pj) == m_section))
            found = i;
    }
    if (found < 0)
        ISensorStopReq();
    else
        ISensorRestartReq();
    // Becomes -1 when the setting is gone.
    ISensDevNo = found;
    CaptionSet();
}

void frmImageSensorForm::OnLoad()
{
    // The form object outlives its windows, so what belongs to one opening is reset here.
    ISensorFocusSet = kFalse;
    ISensorTryCount = 0;
    const float tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    RECT client{};
    // The window gets its exact pixel size before the client area is read, because every position
    // below derives from the client width.
    MoveWindow(Hwnd(), 0, 0, kWindowW, kWindowH, FALSE);
    GetClientRect(Hwnd(), &client);
    // The side margin serves as the top margin too: a client area 174 pixels wide gives left = top
    // = (174 - 164) / 2 = 5.
    const int left = (client.right - kAreaW) / 2, top = left;
    const int panelTop = top + kAreaH;
    // Centres the row of three buttons under the picture: (164 - 3 * 36) / 2 = 28 pixels in from
    // the area's left edge.
    const int buttonsLeft = left + (kAreaW - 3 * kButtonW) / 2;
    // Controls are placed in twips while the layout is reckoned in pixels; at 15 twips per pixel
    // the area's 164 pixels become 2460.
    auto X = [tx](int px) { return static_cast<int>(px * tx); };
    auto Y = [ty](int px) { return static_cast<int>(px * ty); };
    constexpr DWORD kIconButton = BS_PUSHBUTTON | BS_ICON | WS_TABSTOP;
    // BS_NOTIFY is what makes a button send BN_SETFOCUS; without it the traps would take the focus
    // and keep it.
    constexpr DWORD kTrap = BS_OWNERDRAW | BS_NOTIFY | WS_TABSTOP;
    // Creation order is the tab order: the traps first and last.
    const ui::ControlSpec controls[] = {
        {ui::Bind(ui::kButton, cmdFocus1), kCmdFocus1, kTrapTwips, kTrapTwips, X(1), Y(1), kTrap},
        {ui::Bind(TRACKBAR_CLASSA, sdrImageCtl), kSdrImageCtl, X(left + (kAreaW - kSliderW) / 2),
         Y(panelTop + kSliderTop), X(kSliderW), Y(kSliderH), TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP},
        {ui::Bind(ui::kButton, cmdImgSensor[0]), kCmdStart, X(buttonsLeft), Y(panelTop + kButtonTop),
         X(kButtonW), Y(kButtonH), kIconButton},
        {ui::Bind(ui::kButton, cmdImgSensor[1]), kCmdStop, X(buttonsLeft + kButtonW),
         Y(panelTop + kButtonTop), X(kButtonW), Y(kButtonH), kIconButton},
        {ui::Bind(ui::kButton, cmdImgSensor[2]), kCmdSaveAs, X(buttonsLeft + 2 * kButtonW),
         Y(panelTop + kButtonTop), X(kButtonW), Y(kButtonH), kIconButton},
        {ui::Bind(ui::kButton, cmdFocus2), kCmdFocus2, kTrapTwips, kTrapTwips, X(1), Y(1), kTrap},
        {ui::Bind(picImageSensor), kPicImageSensor, X(left), Y(top), X(kAreaW), Y(kAreaH)},
        {ui::Bind(ui::kLabel, lblBrightness), kLblBrightness, X(left + (kAreaW - kLabelW) / 2),
         Y(panelTop + kLabelTop), X(kLabelW), Y(kLabelH), SS_CENTER},
        // Last, so under every control of the panel.
        {ui::Bind(ui::kLabel, fraCtlPanel), kFraCtlPanel, X(left), Y(panelTop), X(kAreaW), Y(kPanelH),
         WS_CLIPSIBLINGS},
    };
    ui::CreateControls(*this, controls);
    // The traps lie over the picture: an empty region keeps them focusable but
    // never drawn.
    for (const ui::Button* trap : {&cmdFocus1, &cmdFocus2})
        SetWindowRgn(trap->Hwnd(), CreateRectRgn(0, 0, 0, 0), FALSE);
    // Five positions, starting at the middle one. ReadyStep reads the position in each round, so a
    // move of the slider counts from the next picture on.
    sdrImageCtl.SetRange(0, 4);
    sdrImageCtl.SetValue(2);
    picImageSensor.OnPaint([this](HDC dc, const RECT& rc) { Paint(dc, rc); });
    // Has to come before ImageSensorResSet, which hands the button tips to it.
    m_tips.Create(Hwnd());
    ButtonIconsSet();
    ImageSensorResSet();
    EscKeysHook();
    // The three consecutive ids 103 to 105 arrive in the handler as indexes 0 to 2.
    OnCommandRange(kCmdImgSensor, 3, BN_CLICKED, [this](int i) { cmdImgSensor_Click(i); });
    OnCommandRange(kCmdFocus1, 1, BN_SETFOCUS, [this](int) { cmdFocus1_GotFocus(); });
    // Tab from the last enabled button reaches this trap, which sends the focus on to the slider
    // and so closes the circle forwards; cmdFocus1 does the same backwards.
    OnCommandRange(kCmdFocus2, 1, BN_SETFOCUS, [this](int) { sdrImageCtl.SetFocus(); });
    Place();
    ISensorButtonsSet(true);
}

void frmImageSensorForm::ButtonIconsSet()
{
    ilsPJImage.Create(16, 16);
    // The buttons of the last window showed these until it was gone.
    for (HICON& icon : m_icons)
        if (icon) DestroyIcon(icon);
    for (int i = 0; i < 3; ++i) {
        m_icons[i] = ImageSensorIcon(i);
        ilsPJImage.Add(ImageSensorIconKey(i), m_icons[i]);
        // BM_SETIMAGE does not pass ownership to the button, so the handles stay in m_icons and
        // are destroyed at the next load.
        SendMessageA(cmdImgSensor[i].Hwnd(), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_icons[i]));
        ImeOff(cmdImgSensor[i].Hwnd());
    }
}

void frmImageSensorForm::ButtonTipSet(int index, const std::string& text)
{
    if (index >= 0 && index < 3) m_tips.SetTip(cmdImgSensor[index].Hwnd(), text);
}

// Esc also while a projector call pumps messages its own way, without the
// program's key preview: the focusable controls pass it on as a close.
void frmImageSensorForm::EscKeysHook()
{
    // The two traps are left out, as they pass the focus on as soon as they get it.
    const HWND focusable[] = {sdrImageCtl.Hwnd(), cmdImgSensor[0].Hwnd(), cmdImgSensor[1].Hwnd(),
                              cmdImgSensor[2].Hwnd()};
    for (int i = 0; i < 4; ++i) {
        // Each load makes new control windows, so a hook from the last one is taken off before it
        // is installed again.
        m_escKeys[i].Remove();
        m_escKeys[i].Install(focusable[i], [this](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
            if (msg != WM_KEYDOWN || wParam != VK_ESCAPE) return false;
            // Posted, not carried out here: closing at once would destroy the control while its
            // own message is still being handled.
            PostMessageA(Hwnd(), WM_CLOSE, 0, 0);
            result = 0;
            return true;
        });
    }
}

void frmImageSensorForm::Place()
{
    ui::TwipsRect r = RectTwips();
    // Both coordinates at zero stand for no remembered position. The order is the remembered
    // place, then centred over the main window, then centred on the screen.
    if (ISensorTop != 0 || ISensorLeft != 0) {
        r.left = ISensorLeft;
        r.top = ISensorTop;
    } else if (frmPcViewer.IsLoaded()) {
        const ui::TwipsRect m = frmPcViewer.RectTwips();
        // For example, a main window at 3000 and 12000 wide with this one 2700 wide gives 3000 +
        // (12000 - 2700) / 2 = 7650 twips.
        r.left = m.left + (m.width - r.width) / 2;
        r.top = m.top + (m.height - r.height) / 2;
    } else {
        CenterOnScreen();
        return;
    }
    MoveTwips(r);
}

bool frmImageSensorForm::OnQueryUnload()
{
    ISensorStopReq();
    // Closing is never refused; a sequence still running only gets its stop request.
    return true;
}

void frmImageSensorForm::OnUnload()
{
    // A window that goes by any road ends its sequence after the current block.
    ISensorStopReq();
    // The position is a convenience: if it cannot be read, the former one stays and the flags
    // below are still cleared.
    try {
        const ui::TwipsRect r = RectTwips();
        ISensorTop = static_cast<float>(r.top);
        ISensorLeft = static_cast<float>(r.left);
    } catch (const std::exception&) {
    }
    ISensorFormOpen = 0;
    ISensorFocusSet = kFalse;
}

void frmImageSensorForm::OnKeyDown(int& vk, int)
{
    if (vk != VK_ESCAPE) return;
    // vk is a reference, so zeroing it leaves the caller no key to process after the window is
    // gone.
    vk = 0;
    ISensorStopReq();
    Unload();
}

void frmImageSensorForm::ButtonsSet(bool idle)
{
    if (!IsLoaded()) return;
    cmdImgSensor[0].SetEnabled(idle);
    cmdImgSensor[1].SetEnabled(!idle);
    // Saving needs a picture already shown and no sequence running that could replace it.
    cmdImgSensor[2].SetEnabled(idle && ISensorPicShown != 0);
}

void frmImageSensorForm::StartTimer()
{
    tmrISensorPlay.SetEnabled(true);
}

void frmImageSensorForm::PictureRefresh()
{
    // Only marks the panel for repainting, without erasing it first; the drawing itself happens in
    // Paint.
    if (IsLoaded()) InvalidateRect(picImageSensor.Hwnd(), nullptr, FALSE);
}

void frmImageSensorForm::Paint(HDC dc, const RECT& rc)
{
    RECT edge = rc;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    const auto& picture = ISensorPicture();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kSensorWidth;
    bi.bmiHeader.biHeight = -kSensorShownRows;  // top-down
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel every row is a whole number of DWORDs, so the picture's rows can follow
    // one another without padding.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // The picture fills the inside of the sunken edge and nothing else.
    const int x = (rc.right - rc.left - kSensorWidth) / 2, y = (rc.bottom - rc.top - kSensorShownRows) / 2;
    SetDIBitsToDevice(dc, x, y, kSensorWidth, kSensorShownRows, 0, 0, 0, kSensorShownRows, picture.data(),
                      &bi, DIB_RGB_COLORS);
}

void frmImageSensorForm::cmdImgSensor_Click(int index)
{
    switch (index) {
        case 0:
            // Both values are set before ISensorStart, so that the first tick finds the sequence
            // at its beginning.
            ISensorStep = 0;
            ISensorTryCount = 0;  // each Start waits the full minute again
            ISensorStart();
            break;
        case 1:
            // Nothing is cut off here: the next tick turns the request into step 5, which does the
            // cleaning up.
            ISensorStopReq();
            break;
        case 2:
            ISensorPictureSave();
            break;
        default:
            break;
    }
}

void frmImageSensorForm::cmdFocus1_GotFocus()
{
    // The first focus comes from the opening of the window, as this is the first tab stop, and
    // goes to the slider. Later ones come from Shift+Tab on the slider and go to the last enabled
    // button.
    if (!ISensorFocusSet) {
        ISensorFocusSet = kTrue;
        sdrImageCtl.SetFocus();
        return;
    }
    // Searched backwards: while the sequence runs only Stop is enabled, so index 2 is passed over
    // and index 1 gets the focus.
    for (int i : {2, 1, 0})
        if (cmdImgSensor[i].Enabled()) {
            cmdImgSensor[i].SetFocus();
            return;
        }
    sdrImageCtl.SetFocus();
}

void frmImageSensorForm::tmrISensorPlay_Timer()
{
    // Stop is looked at before restart, so when both are pending the restart wins: the step goes
    // to 5 and then to 0.
    if (ISensorStopFlag) {
        ISensorStopFlag = kFalse;
        ISensorStep = 5;
    }
    if (ISensorRestartFlag) {
        ISensorRestartFlag = kFalse;
        ISensorStep = 0;
    }
    // An exception must not travel out through the window procedure that delivers the tick, so it
    // ends here as a message box.
    try {
        RunStep();
    } catch (const std::exception& e) {
        core::ShowMessageBox(e.what(), kDefaultTitle, MB_OK | MB_ICONEXCLAMATION | kMsgForeground);
        IdleTimeReset(kByHandle, ISensorHandle);
        // The sequence cannot go on from a step that failed half-way.
        ISensorStep = 5;
    }
}

// Runs one step a tick. A good round goes 0, 1, 2, 3, 4 and back to 1, not to 0, so the device is
// opened once while the brightness is set again for each picture. Step 5, like any other number,
// stops.
void frmImageSensorForm::RunStep()
{
    switch (ISensorStep) {
        case 0:
            if (ISensorDevOpen() == 0) {
                ISensorTryCount = 0;
                ISensorStep = 1;
            } else {
                ISensorStep = 5;
            }
            break;
        case 1:
            ReadyStep(true);
            break;
        case 2:
            ISensorState = 2;
            ReadyStep(false);
            break;
        case 3:
            ISensorState = 3;
            ISensorPictureGet();
            ISensorStep = 4;
            break;
        case 4:
            ISensorPictureDraw();
            ISensorStep = 1;
            break;
        default:
            StopStep();
            break;
    }
}

// Serves both waits for the projector: with setControl it sends the brightness once ready and goes
// to step 2, without it it goes straight to the fetch in step 3.
void frmImageSensorForm::ReadyStep(bool setControl)
{
    // Tested before asking, so the limit allows one busy answer more than its number: with a limit
    // of 3, answers at counts 0 to 3 are accepted and the next call gives up.
    if (ISensorTryCount > kSensorMaxTries) {
        ResMsgDsp(1634, MB_ICONEXCLAMATION);
        ISensorStep = 5;
        return;
    }
    const int32_t result = ISensorReadyCheck(1);
    if (result == 1) {
        // Busy: ISensorStep stays as it is, so the next tick comes back here and asks again.
        WaitSec(1);
        ++ISensorTryCount;
        return;
    }
    // Any answer other than 0 (ready) or 1 (busy) ends the sequence at once, with the same message
    // as running out of tries.
    if (result != 0) {
        ResMsgDsp(1634, MB_ICONEXCLAMATION);
        ISensorStep = 5;
        return;
    }
    // The count is shared by both waits, so it is cleared here to give the next one its full
    // number of tries.
    ISensorTryCount = 0;
    if (!setControl) {
        ISensorStep = 3;
        return;
    }
    ISensorState = 1;
    ISensorStep = ISensorControlSet(ISensorControlValue(SliderPos()), 1) == 0 ? 2 : 5;
}

void frmImageSensorForm::StopStep()
{
    IdleTimeReset(kByHandle, ISensorHandle);
    ISensorButtonsSet(true);
    mainwindow::ToolbarStateSet();
    // With the timer off, the step 0 set below does not run by itself; it waits for StartTimer.
    tmrISensorPlay.SetEnabled(false);
    ISensorState = 0;
    ISensorStep = 0;
}
