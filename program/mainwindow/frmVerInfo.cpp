/*
 * Runs the modal version box and builds the texts it shows and copies. VerInfoShow calls ShowBox,
 * which loads the form; OnLoad makes the controls, resets the DLL index, lays out the box and sets
 * its texts last. In detail mode LayOut starts a timer, and each tick asks for one library's
 * version and adds one row until the names run out. The clipboard report is read back from those
 * rows, so a copy made early holds only the rows added so far. One global form object serves every
 * showing.
 */
#include "mainwindow/frmVerInfo.h"

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ByteText.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/InputCheck.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "mainwindow/frmPcViewer.h"
#include "ui/Layout.h"

frmVerInfoForm frmVerInfo;

namespace mainwindow {

std::string VersionLabelText(const std::string& word, unsigned major, unsigned minor)
{
    // Two 32-bit numbers take at most 10 digits each, so with the point and the ending zero 22
    // bytes are the most needed.
    char number[32];
    std::snprintf(number, sizeof number, "%u.%02u", major, minor);
    return word + " " + number;
}

std::string VersionReportFirstLine(unsigned major, unsigned minor, unsigned revision)
{
    char number[48];
    std::snprintf(number, sizeof number, "%u.%02u.%04u", major, minor, revision);
    return std::string("Kestrune.exe\t") + number + "\r\n";
}

std::string DllVersionText(int32_t result, const uint8_t (&buffer)[257])
{
    if (result != 0) return "????";
    // Byte 257 is left out of the span: it is there for the terminating zero and is not part of
    // the text.
    return ByteArrayToStr(std::span<const uint8_t>(buffer, 256), 256);
}

}  // namespace mainwindow

namespace {

ProgramVersion Version()
{
    ProgramVersion v;
    // A failed query falls back to a fresh default value, so nothing half filled is shown.
    if (!ProgramVersionGet(v)) v = ProgramVersion{};
    return v;
}

// A failing step of the copy is skipped; the clipboard is always closed again.
void PutOnClipboard(HWND owner, const std::string& text)
{
    // Opening fails while another window holds the clipboard; its contents then stay as they were.
    if (!OpenClipboard(owner)) return;
    EmptyClipboard();
    // Clipboard memory must be movable, and CF_TEXT ends with a zero byte, hence the one extra.
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        if (void* p = GlobalLock(mem)) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(mem);
            // Once SetClipboardData succeeds the system owns the block and it must not be freed
            // here; only a refused block is still ours.
            if (!SetClipboardData(CF_TEXT, mem)) GlobalFree(mem);
        } else {
            GlobalFree(mem);
        }
    }
    CloseClipboard();
}

}  // namespace

// Works on the global form, whose window and controls must exist. The font is set first, because
// the last step adapts the control fonts to the label heights.
void VerInfoResSet()
{
    frmVerInfoForm& f = frmVerInfo;
    f.SetFont(SetFormFont(f.Hwnd()));
    const ProgramVersion v = Version();
    f.SetCaption(GetResString(900));
    const ui::TextEntry texts[] = {
        {ui::ControlText(f, frmVerInfoForm::kLblPcViewer), 901},
        {ui::ControlText(f, frmVerInfoForm::kLblCopyright), 903},
        {ui::ControlText(f, frmVerInfoForm::kCmdOk), 904},
        {ui::MenuCaption(f.menuPop, mnuVerCopy), 441},
    };
    ui::ApplyTexts(texts, GetResString);
    // Built whole before it is set: the word, then major.minor.
    SetWindowTextA(f.Item(frmVerInfoForm::kLblVersion),
                   mainwindow::VersionLabelText(GetResString(902), v.major, v.minor).c_str());
    // The labels are 12 px high, a line of the form font 13: their descenders
    // would be cut, so the lines are made to fit the labels.
    FitControlFonts(f.Hwnd());
}

void VerInfoShow()
{
    frmVerInfo.ShowBox(frmPcViewer.IsLoaded() ? frmPcViewer.Hwnd() : nullptr);
}

frmVerInfoForm::frmVerInfoForm()
{
    // The timer handler and the popup belong to the form object and not to its window, so they are
    // set up once here, while OnLoad wires the controls again for each window.
    tmrDelay.OnTick([this] { tmrDelay_Timer(); });
    menuPop.AddSubmenu("", mnuVerPop, "");
    menuPop.AddItem(mnuVerPop, mnuVerCopy, kMnuVerCopy, "");
}

frmVerInfoForm::~frmVerInfoForm()
{
    // Must happen here, while the controls and the timer of this class still exist; the icon goes
    // after the window that displays it.
    Unload();
    if (m_icon) DestroyIcon(m_icon);
}

void frmVerInfoForm::ShowBox(HWND owner)
{
    ui::FormSpec spec;
    spec.className = kClassName;
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    spec.exStyle = WS_EX_DLGMODALFRAME;
    spec.width = 392;
    spec.height = 100;
    // Owned by the main window: it stays above it and goes with it.
    spec.owner = owner;
    spec.keyPreview = true;
    spec.center = true;
    if (Load(spec)) ShowModal(owner);
    // The OK button has already unloaded the form by now; this covers the endings that leave it
    // loaded.
    if (IsLoaded()) Unload();
}

void frmVerInfoForm::OnLoad()
{
    // Despite their names these give twips for a design pixel: at 15 twips per pixel, 244 becomes
    // 3660.
    const auto px = [this](int x) { return static_cast<int>(std::lround(x * TwipsPerPixelX())); };
    const auto py = [this](int y) { return static_cast<int>(std::lround(y * TwipsPerPixelY())); };
    const ui::ControlSpec controls[] = {
        {ui::Bind(ui::kButton), kCmdOk, px(244), py(14), px(80), py(20), WS_TABSTOP | BS_DEFPUSHBUTTON},
        {ui::Bind(ui::kLabel, imgProgIcon), kImgProgIcon, px(10), py(14), px(26), py(26),
         SS_ICON | SS_REALSIZECONTROL},
        {ui::Bind(ui::kLabel), kLblPcViewer, px(78), py(14), px(154), py(12), SS_LEFT | SS_NOPREFIX},
        {ui::Bind(ui::kLabel), kLblVersion, px(78), py(36), px(128), py(17), SS_LEFT | SS_NOPREFIX},
        {ui::Bind(ui::kLabel), kLblCopyright, px(39), py(134), px(258), py(12), SS_LEFT | SS_NOPREFIX},
        {ui::Bind(lvwDllVersion), kLvwDllVersion, px(77), py(58), px(222), py(68),
         WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL},
    };
    ui::CreateControls(*this, controls);
    lvwDllVersion.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // The list takes pixels, so 1400 twips at 15 per pixel gives 93.
    const int columnWidth = static_cast<int>(std::lround(1400 / TwipsPerPixelX()));
    lvwDllVersion.AddColumn("DllName", "", columnWidth);
    lvwDllVersion.AddColumn("DllVer", "", columnWidth);
    // One button serves both Enter and Esc, as the box has nothing to cancel.
    SetDefaultButton(kCmdOk);
    SetCancelButton(kCmdOk);
    OnClick(kCmdOk, [this] { Unload(); });
    OnClick(kMnuVerCopy, [this] { CopyVersionInfo(); });
    lvwDllVersion.OnMouseDown([this](const ui::MouseArgs& e) {
        if (e.button != 2) return;
        // The mouse position is relative to the list, while the popup is placed in screen
        // coordinates.
        POINT at{e.x, e.y};
        ClientToScreen(lvwDllVersion.Hwnd(), &at);
        menuPop.Popup(mnuVerPop, Hwnd(), at.x, at.y, true);
    });

    const char* const names[kDllCount] = {"Quorrane.dll", "Brindlex.dll", "Dapplin.dll", "Sorrix.dll",
                                          "Marrowby.dll"};
    for (int i = 0; i < kDllCount; ++i) DllNameList[i] = names[i];
    // LayOut can start the timer, so the names and the index have to be ready before it is called.
    DllListIndex = 0;
    LayOut();
    ImeOff(Item(kCmdOk));
    // Comes after LayOut because the font fitting goes by the labels' final heights.
    VerInfoResSet();
}

// Gives the box one of two shapes. With DetailMsg set it is taller, shows the DLL list and starts
// the timer; without it the list stays hidden and empty, and the copied report is just the
// program's own line.
void frmVerInfoForm::LayOut()
{
    const bool detail = DetailMsg != 0;
    const float tx = TwipsPerPixelX();
    const float ty = TwipsPerPixelY();
    auto move = [&](int id, int left, int top, int width, int height) {
        ui::MoveControlTwips(*this, id, left * tx, top * ty, width * tx, height * ty);
    };
    // Pixels at the design's 96 dpi; the outer size includes the frame.
    SetWindowPos(Hwnd(), nullptr, 0, 0, 400, detail ? 225 : 130, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int iconSize = detail ? 64 : 42;
    move(kImgProgIcon, detail ? 10 : 20, 14, iconSize, iconSize);
    // The picture control does not own the icon set into it, so the one from an earlier showing is
    // released here before its handle is overwritten.
    if (m_icon) DestroyIcon(m_icon);
    m_icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON, iconSize, iconSize, 0));
    if (m_icon) SendMessageA(imgProgIcon.Hwnd(), STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_icon));
    move(kLblPcViewer, detail ? 78 : 90, 14, 154, 12);
    move(kLblVersion, detail ? 78 : 90, 36, 128, 17);
    tmrDelay.SetEnabled(detail);
    lvwDllVersion.SetVisible(detail);
    move(kLblCopyright, 39, detail ? 167 : 72, 258, 12);
    move(kCmdOk, 280, 14, 80, 20);
    CenterOnScreen();
}

void frmVerInfoForm::tmrDelay_Timer()
{
    // With five names the valid indexes are 0 to 4, so the sixth tick finds 5 and stops the timer.
    if (DllListIndex > kDllCount - 1) {
        tmrDelay.SetEnabled(false);
        return;
    }
    const std::string& name = DllNameList[DllListIndex];
    uint8_t nameBuf[257] = {};
    uint8_t versionBuf[257] = {};
    StrToByteArray(nameBuf, name);
    int32_t result = -1;
    try {
        result =
            core::QuorraneProc<int32_t(WINAPI*)(uint8_t*, uint8_t*)>("PJGetFileVersion")(nameBuf, versionBuf);
    } catch (const core::QuorraneError&) {
        // No library to ask: the row shows no version.
    }
    // Guarantees an ending zero whatever the library wrote into the buffer.
    versionBuf[256] = 0;
    const int row = lvwDllVersion.AddRow("", name);
    if (row >= 0) lvwDllVersion.SetText(row, 1, mainwindow::DllVersionText(result, versionBuf));
    // Moves on even if the row could not be added, so one failure cannot hold up the remaining
    // names.
    ++DllListIndex;
}

void frmVerInfoForm::OnKeyDown(int& vk, int shift)
{
    if (vk == 'C' && shift != 0) CopyVersionInfo();
}

std::string frmVerInfoForm::VersionReport() const
{
    const ProgramVersion v = Version();
    std::string report = mainwindow::VersionReportFirstLine(v.major, v.minor, v.revision);
    for (int i = 0; i < lvwDllVersion.Count(); ++i)
        report += lvwDllVersion.Text(i, 0) + "\t" + lvwDllVersion.Text(i, 1) + "\r\n";
    return report;
}

void frmVerInfoForm::CopyVersionInfo() const
{
    try {
        PutOnClipboard(Hwnd(), VersionReport());
    } catch (const std::exception&) {
        // A copy that fails says nothing.
    }
}
