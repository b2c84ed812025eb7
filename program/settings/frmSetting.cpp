/*
 * Edits one DevSetting in a modal window and reports whether the user pressed OK. FormLoad borrows
 * the setting through m_dev, and OnLoad builds the controls, attaches the handlers and fills the
 * boxes from it. The device kind, address kind and COM port go into the setting as soon as they
 * are chosen. The name, address, host and TCP port stay in their boxes until SettingSave has
 * checked the LAN values and copies them. The free functions work on the single frmSetting window,
 * not on a form passed to them.
 */
#include "settings/frmSetting.h"

#include <commctrl.h>

#include <cstdlib>

#include "core/ByteText.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/InputCheck.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "mainwindow/WindowLayouts.h"
#include "settings/ComPorts.h"
#include "ui/Layout.h"
#include "ui/Texts.h"

frmSettingForm frmSetting;

namespace {

// Counted in bytes, so a double-byte character uses two of them. The edit limit and the key
// handler of the name box share this value.
constexpr int kNameBytes = 32;

// A whole 16-bit number as decimal text ("007" -> "7"); empty when it is none.
std::string NormalisedPart(const std::string& text)
{
    // Only the 16-bit range applies here: "300" comes back as "300". The limit of 255 per part is
    // held by SettingInputCheck.
    int16_t v = 0;
    return core::ParseInt16(text, v) ? std::to_string(v) : std::string();
}

// A port of up to ten digits as a 32-bit number; false when it is none.
bool PortValue(const std::string& text, int64_t& value)
{
    // Ten digits are at most 9999999999, which fits in 64 bits, so the conversion below cannot
    // overflow.
    if (text.empty() || text.size() > 10) return false;
    // strtoll would accept a sign or leading blanks; this loop lets only digits through.
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    // Ten digits can still exceed 32 bits: 2147483648 is refused here, although value has already
    // been written.
    return value <= INT32_MAX;
}

// Reads a control by its id. Text beyond 511 bytes is cut, and an empty or failed read gives an
// empty string.
std::string BoxText(HWND window, int id)
{
    char buf[512];
    const int n = GetDlgItemTextA(window, id, buf, sizeof buf);
    return std::string(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

// The font is made on the first call and kept; later calls return the same handle, whatever
// UiFontName and UiFontSize hold by then.
HFONT DotFont()
{
    static HFONT font = nullptr;
    if (!font) font = UiFontGet(FontSpec{UiFontName, UiFontSize}, true);
    return font;
}

}  // namespace

// Sets fonts and texts, and also blanks the input boxes and refills both port lists. It must
// therefore run before the setting's values are put in, as OnLoad does; calling it on a filled
// window loses what the boxes show.
void SettingResSet()
{
    frmSettingForm& f = frmSetting;
    f.SetFont(SetFormFont(f.Hwnd()));
    if (AsianFontUse) {
        SetLangFont(f.Item(frmSettingForm::kTxtSetName));
        SetLangFont(f.Item(frmSettingForm::kTxtIpHost));
    }
    using F = frmSettingForm;
    // Entries with number 0 carry their literal text; the others name a text for GetResString.
    const ui::TextEntry texts[] = {
        {ui::FormCaption(f), 723},
        {ui::ControlText(f, F::kFraPjSetting), 724},
        {ui::ControlText(f, F::kTxtSetName), 0, ""},
        {ui::ControlText(f, F::kFraSelDevice), 700},
        {ui::ControlText(f, F::kOptSelDevice), 702},
        {ui::ControlText(f, F::kOptSelDevice + 1), 701},
        {ui::ControlText(f, F::kFraSetDevice), 703},
        {ui::ControlText(f, F::kOptIpHost), 710},
        {ui::ControlText(f, F::kOptIpHost + 1), 711},
        {ui::ControlText(f, F::kLblPort), 712},
        {ui::ControlText(f, F::kTxtIpInp), 0, ""},
        {ui::ControlText(f, F::kTxtIpInp + 1), 0, ""},
        {ui::ControlText(f, F::kTxtIpInp + 2), 0, ""},
        {ui::ControlText(f, F::kTxtIpInp + 3), 0, ""},
        {ui::ControlText(f, F::kLblIpInp), 0, "."},
        {ui::ControlText(f, F::kLblIpInp + 1), 0, "."},
        {ui::ControlText(f, F::kLblIpInp + 2), 0, "."},
        {ui::ControlText(f, F::kTxtIpHost), 0, ""},
        {ui::ControlText(f, F::kTxtPort), 0, ""},
        {ui::ControlText(f, F::kFraSetDevice + 1), 703},
        {ui::ControlText(f, F::kLblSelPort), 704},
        {ui::ControlText(f, F::kFraSetPort), 706},
        {ui::ColumnHeader(f.lvwComSts, 0), 704},
        {ui::ColumnHeader(f.lvwComSts, 1), 729},
        {ui::ControlText(f, F::kCmdOk), 715},
        {ui::ControlText(f, F::kCmdCancel), 716},
    };
    ui::ApplyTexts(texts, GetResString);
    for (int i = 0; i < 3; ++i)
        SendMessageA(f.Item(F::kLblIpInp + i), WM_SETFONT, reinterpret_cast<WPARAM>(DotFont()), TRUE);
    f.cboSelPort.Clear();
    // The list index is the COM number less one, and CommPort stores that index: COM3 is 2.
    for (int n = 1; n <= settings::kComPortCount; ++n) f.cboSelPort.AddItem("COM" + std::to_string(n));
    f.lvwComSts.BeginUpdate(settings::kComPortCount);
    f.lvwComSts.Clear();
    // Rows follow the same order as the combo box, so a row number can be used as its index. The
    // status column stays empty until ComPortListSet fills it.
    for (int n = 1; n <= settings::kComPortCount; ++n) {
        const std::string name = "COM" + std::to_string(n);
        f.lvwComSts.AddRow(name, name);
        f.lvwComSts.SetText(n - 1, 1, "");
    }
    f.lvwComSts.EndUpdate();
}

// Fills the status column with the present state of each port, under a wait cursor. Old states are
// blanked first, so none is left standing while the ports are queried.
void ComPortListSet()
{
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ui::ListView& list = frmSetting.ComStatusList();
    for (int i = 0; i < list.Count(); ++i) list.SetText(i, 1, "");
    const auto states = settings::ComPortStatesNow();
    // Entry i of the states is a text number for COM(i+1). Both limits are needed, as the row
    // count and the array size are separate.
    for (int i = 0; i < list.Count() && i < settings::kComPortCount; ++i)
        list.SetText(i, 1, GetResString(states[static_cast<std::size_t>(i)]));
    // SetCursor returns null when there was no cursor before; the arrow then replaces the wait
    // cursor.
    SetCursor(previous ? previous : LoadCursor(nullptr, IDC_ARROW));
}

void IpAddressParse(const std::string& text, std::string& p1, std::string& p2, std::string& p3,
                    std::string& p4)
{
    p1.clear();
    p2.clear();
    p3.clear();
    p4.clear();
    std::size_t d = text.find('.');
    if (d == std::string::npos) return;
    p1 = NormalisedPart(text.substr(0, d));
    std::string* middle[] = {&p2, &p3};
    for (std::string* p : middle) {
        const std::size_t start = d + 1;
        // Two dots in a row make an empty part but keep the later ones in place: "10..5.7" gives
        // 10, empty, 5, 7.
        if (start < text.size() && text[start] == '.') {
            d = start;
            continue;
        }
        const std::size_t next = text.find('.', start);
        // A middle part counts only when a dot closes it: "1.2.3" ends here with 1, 2 and two
        // empty parts.
        if (next == std::string::npos) return;
        *p = NormalisedPart(text.substr(start, next - start));
        d = next;
    }
    // Everything after the third dot is taken as one piece; a trailing dot leaves p4 empty.
    if (d + 1 < text.size()) p4 = NormalisedPart(text.substr(d + 1));
}

void IpTextSplit(const std::string& text)
{
    std::string p[4];
    IpAddressParse(text, p[0], p[1], p[2], p[3]);
    for (int i = 0; i < 4; ++i) frmSetting.txtIpInp[i].SetText(p[i]);
}

// Takes character codes, not virtual keys: the digits, Backspace (8) and Enter (13).
bool IsNumKey(int16_t& keyAscii)
{
    return (keyAscii >= '0' && keyAscii <= '9') || keyAscii == 8 || keyAscii == 13;
}

// Checks the LAN boxes and stops at the first error, after showing its message. Only the address
// kind in use is checked, then the port; the setting itself is not changed.
bool SettingInputCheck()
{
    using F = frmSettingForm;
    const HWND w = frmSetting.Hwnd();
    if (frmSetting.optIpHost.Value() == 0) {
        std::string parts[4];
        for (int i = 0; i < 4; ++i) {
            parts[i] = BoxText(w, F::kTxtIpInp + i);
            int16_t v = 0;
            if (parts[i].empty() || !core::ParseInt16(parts[i], v) || v < 0 || v > 255) {
                ResMsgDsp(1517, MB_ICONEXCLAMATION);
                return false;
            }
        }
        // The same rule as the reader of user.lst: an address it refuses
        // would make the setting vanish at the next start.
        if (!IpAddressCheck(parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3], 0)) {
            ResMsgDsp(1530, MB_ICONEXCLAMATION);
            return false;
        }
    } else {
        const std::string host = BoxText(w, F::kTxtIpHost);
        if (host.empty()) {
            ResMsgDsp(1519, MB_ICONEXCLAMATION);
            return false;
        }
        // Exactly 256 bytes still pass. BoxText reads up to 511, so a longer name is noticed here
        // and not silently cut.
        if (host.size() > 256) {
            ResMsgDsp(1510, MB_ICONEXCLAMATION);
            return false;
        }
        if (HasDoubleByteChar(host)) {
            ResMsgDsp(2793, MB_ICONEXCLAMATION);
            return false;
        }
    }
    const std::string port = BoxText(w, F::kTxtPort);
    if (port.empty()) {
        ResMsgDsp(1516, MB_ICONEXCLAMATION);
        return false;
    }
    int64_t v = 0;
    // PortValue only ensures a 32-bit number; the TCP range is tested here, so 70000 converts but
    // is refused, as is 0.
    if (!PortValue(port, v) || v < 1 || v > 65535) {
        ResMsgDsp(1518, MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// Unloads while the control members and this class's overrides still exist; in the base destructor
// both would be gone.
frmSettingForm::~frmSettingForm()
{
    Unload();
}

bool frmSettingForm::FormLoad(DevSetting& dev, ui::Form& owner)
{
    return FormLoad(dev, owner.Hwnd());
}

// Blocks until the window closes and returns true only after a successful OK. The setting is
// borrowed, so it must outlive the call, and its device kind, address kind or COM port may have
// changed even when false is returned. A call while the window is loaded returns false at once.
bool frmSettingForm::FormLoad(DevSetting& dev, HWND owner)
{
    if (IsLoaded()) return false;
    m_result = false;
    // Set before Load, because OnLoad reads the boxes' first values through it.
    m_dev = &dev;
    ui::FormSpec spec;
    spec.className = "KestruneFrmSetting";
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    spec.widthTwips = 5520;
    spec.heightTwips = 5400;
    spec.center = true;
    spec.owner = owner;
    spec.dialogKeys = true;
    if (Load(spec)) ShowModal(owner);
    // Covers a modal run that ended with the window still loaded. m_dev is cleared only after
    // this, so handlers have a valid setting as long as the window exists.
    if (IsLoaded()) Unload();
    m_dev = nullptr;
    return m_result;
}

// The order matters: controls first, then the groups and handlers that refer to them, then layout
// and texts, and the setting's values last, because SettingResSet empties the boxes.
void frmSettingForm::OnLoad()
{
    using ui::Bind;
    // BS_RADIOBUTTON does not check itself on a click, unlike the automatic style; the option
    // groups attached below look after the marks.
    const DWORD opt = WS_TABSTOP | BS_RADIOBUTTON;
    const DWORD box = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    const ui::ControlSpec controls[] = {
        {Bind(ui::kButton), kFraPjSetting, 120, 60, 5280, 660, BS_GROUPBOX},
        {Bind(txtSetName), kTxtSetName, 240, 300, 5040, 300, box},
        {Bind(ui::kButton), kFraSelDevice, 120, 780, 5280, 600, BS_GROUPBOX},
        {Bind(ui::kButton), kOptSelDevice, 360, 1020, 1800, 270, opt},
        {Bind(ui::kButton), kOptSelDevice + 1, 2640, 1020, 1800, 270, opt},
        {Bind(ui::kButton), kFraSetDevice, 120, 1440, 5280, 1860, BS_GROUPBOX},
        {Bind(ui::kButton), kFraLanSel, 240, 1680, 5040, 1020, BS_GROUPBOX},
        {Bind(ui::kButton), kOptIpHost, 360, 1920, 1560, 270, opt},
        {Bind(ui::kButton), kOptIpHost + 1, 360, 2280, 1560, 270, opt},
        {Bind(ui::kEdit), kTxtIpInp, 2040, 1920, 600, 300, box | ES_CENTER},
        {Bind(ui::kLabel), kLblIpInp, 2640, 1920, 150, 300, SS_CENTER},
        {Bind(ui::kEdit), kTxtIpInp + 1, 2790, 1920, 600, 300, box | ES_CENTER},
        {Bind(ui::kLabel), kLblIpInp + 1, 3390, 1920, 150, 300, SS_CENTER},
        {Bind(ui::kEdit), kTxtIpInp + 2, 3540, 1920, 600, 300, box | ES_CENTER},
        {Bind(ui::kLabel), kLblIpInp + 2, 4140, 1920, 150, 300, SS_CENTER},
        {Bind(ui::kEdit), kTxtIpInp + 3, 4290, 1920, 600, 300, box | ES_CENTER},
        {Bind(txtIpHost), kTxtIpHost, 2040, 2280, 2850, 300, box},
        {Bind(ui::kLabel), kLblPort, 360, 2880, 1560, 270, SS_LEFT},
        {Bind(txtPort), kTxtPort, 2040, 2850, 1200, 300, box},
        // The serial frame waits beside the window; the layout lays it on the LAN frame.
        {Bind(ui::kButton), kFraSetDevice + 1, 5640, 1440, 5280, 3240, BS_GROUPBOX},
        {Bind(ui::kLabel), kLblSelPort, 5880, 1740, 1800, 270, SS_LEFT},
        {Bind(ui::kCombo, cboSelPort), kCboSelPort, 7800, 1680, 1800, 3000,
         WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {Bind(ui::kButton), kFraSetPort, 5760, 2160, 5040, 2400, BS_GROUPBOX},
        {Bind(lvwComSts), kLvwComSts, 5880, 2400, 4800, 2040,
         WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
        {Bind(ui::kButton), kCmdOk, 2520, 4860, 1320, 390, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {Bind(ui::kButton), kCmdCancel, 3960, 4860, 1320, 390, WS_TABSTOP | BS_PUSHBUTTON},
    };
    ui::CreateControls(*this, controls);
    txtIpInp.Attach(*this, kTxtIpInp, 4);
    lvwComSts.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    lvwComSts.AddColumn("Port", "", 2100);
    lvwComSts.AddColumn("Status", "", 2400);
    txtSetName.SetMaxLength(kNameBytes);
    txtIpHost.SetMaxLength(32);
    // Ten characters match the longest text PortValue accepts.
    txtPort.SetMaxLength(10);
    for (int i = 0; i < 4; ++i) txtIpInp[i].SetMaxLength(3);

    // Each frame is given the ids of the controls lying in it. A control added to a frame belongs
    // in its list too, so that it is switched together with the frame.
    fraSetDevice0.Attach(
        *this, kFraSetDevice,
        {kFraLanSel, kOptIpHost, kOptIpHost + 1, kTxtIpInp, kTxtIpInp + 1, kTxtIpInp + 2, kTxtIpInp + 3,
         kLblIpInp, kLblIpInp + 1, kLblIpInp + 2, kTxtIpHost, kLblPort, kTxtPort});
    fraSetDevice1.Attach(*this, kFraSetDevice + 1, {kLblSelPort, kCboSelPort, kFraSetPort, kLvwComSts});
    // Index 0 is LAN and 1 serial; in the group below, 0 is the numeric address and 1 the host
    // name.
    optSelDevice.Attach(*this, kOptSelDevice, 2, [this](int i) { ChooseDevice(i); });
    optIpHost.Attach(*this, kOptIpHost, 2, [this](int i) { ChooseAddressKind(i); });

    // Refuses a key that would take the name past its limit. A negative code counts as two bytes:
    // with 31 bytes in the box a plain character fits (32), a negative one does not (33).
    // Backspace passes first, so a full box can be shortened.
    txtSetName.OnKeyPress([this](int& ch) {
        if (ch == 8) return;
        const int len = GetWindowTextLengthA(txtSetName.Hwnd());
        if (len + 1 + (ch < 0 ? 1 : 0) > kNameBytes) {
            core::ShowMessageBox(GetResString(753), GetResString(3),
                                 MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_OK);
            ch = 0;
        }
    });
    txtPort.OnKeyPress(ui::DigitsOnly);
    txtIpInp.OnKeyPress([this](int i, int& ch) { IpKeyPress(i, ch); });
    txtIpInp.OnKeyDown([this](int i, int& vk, int) { IpKeyDown(i, vk); });
    txtIpInp.OnKeyUp([this](int i, int& vk, int) { IpKeyUp(i, vk); });
    OnCommandRange(kCboSelPort, 1, CBN_SELCHANGE, [this](int) {
        if (m_dev && cboSelPort.ListIndex() >= 0)
            m_dev->CommPort = static_cast<uint8_t>(cboSelPort.ListIndex());
    });
    // Double-clicking a port row selects it in the combo box. Selecting by code sends no
    // CBN_SELCHANGE, so CommPort has to be set here as well.
    OnNotifyCode(kLvwComSts, NM_DBLCLK, [this](NMHDR*) -> LRESULT {
        const int row = lvwComSts.NextSelected();
        if (row >= 0) {
            cboSelPort.SetListIndex(row);
            if (m_dev) m_dev->CommPort = static_cast<uint8_t>(row);
        }
        return 0;
    });
    // On success SettingSave closes the window itself; after a failed check the window simply
    // stays open, so the error value is not needed here.
    OnClick(kCmdOk, [this] {
        int16_t error = 0;
        SettingSave(error);
    });
    // Leaves m_result false, which FormLoad then returns.
    OnClick(kCmdCancel, [this] { Unload(); });
    SetDefaultButton(kCmdOk);
    SetCancelButton(kCmdCancel);

    SettingLayout();
    SettingResSet();
    ImeOff(txtIpHost.Hwnd());
    ImeOff(txtPort.Hwnd());
    ImeOff(Item(kCmdOk));
    ImeOff(Item(kCmdCancel));
    if (m_dev) {
        txtSetName.SetText(m_dev->DevSettingName);
        IpTextSet(*m_dev);
    }
}

// Shows the stored values. The option order is the reverse of DeviceSel: a stored 0 selects option
// 1 (serial), anything else option 0 (LAN). Both address kinds are filled, so switching between
// them shows what was stored.
void frmSettingForm::IpTextSet(DevSetting& dev)
{
    if (dev.DeviceSel != 0) {
        optSelDevice.SetValue(0);
        ShowKind(true);
    } else {
        optSelDevice.SetValue(1);
        ShowKind(false);
    }
    optIpHost.SetValue(dev.LanType != 0 ? 1 : 0);
    IpTextSplit(dev.IpAddress);
    txtIpHost.SetText(dev.HostName);
    txtPort.SetText(std::to_string(dev.PortNo));
    cboSelPort.SetListIndex(dev.CommPort);
}

void frmSettingForm::ChooseDevice(int index)
{
    if (!m_dev) return;
    if (index == 0) {
        ShowKind(true);
        m_dev->DeviceSel = kDeviceLan;
    } else {
        // Tested before ShowKind enables the serial frame: the ports are queried on the change to
        // serial, not on another click while it is already in use.
        if (!fraSetDevice1.Enabled()) ComPortListSet();
        ShowKind(false);
        m_dev->DeviceSel = kDeviceSerial;
    }
}

// The two frames lie on each other: the one in use is enabled and the only one shown.
void frmSettingForm::ShowKind(bool lan)
{
    fraSetDevice0.SetEnabled(lan);
    // The enabled state is more than looks: ChooseDevice reads it to tell whether the serial frame
    // is already in use.
    fraSetDevice1.SetEnabled(!lan);
    fraSetDevice0.SetVisible(lan);
    fraSetDevice1.SetVisible(!lan);
}

// Enables the boxes of the chosen kind and stores it as LanType, 0 for address and 1 for host. The
// text in the disabled boxes is kept.
void frmSettingForm::ChooseAddressKind(int index)
{
    const bool ip = index == 0;
    for (int i = 0; i < 4; ++i) fraSetDevice0.SetItemEnabled(kTxtIpInp + i, ip);
    for (int i = 0; i < 3; ++i) fraSetDevice0.SetItemEnabled(kLblIpInp + i, ip);
    fraSetDevice0.SetItemEnabled(kTxtIpHost, !ip);
    if (m_dev) m_dev->LanType = ip ? 0 : 1;
}

void frmSettingForm::FocusBox(int i, bool selectAll)
{
    SetFocus(txtIpInp[i].Hwnd());
    // A length of 4 covers the whole text, even while the limit is raised from 3 to 4, so the next
    // digit replaces it.
    if (selectAll) txtIpInp[i].Select(0, 4);
}

// Setting ch to 0 swallows the key. Dots are swallowed here because IpKeyDown has already acted on
// them.
void frmSettingForm::IpKeyPress(int i, int& ch)
{
    int16_t key = static_cast<int16_t>(ch);
    if (ch == '.' || !IsNumKey(key)) {
        ch = 0;
        return;
    }
    if (ch == 13) {
        // Enter moves on to the next box; in the last one it does nothing.
        ch = 0;
        if (i < 3) FocusBox(i + 1, false);
        return;
    }
    if (ch == 8) return;
    ui::TextBox& box = txtIpInp[i];
    // The third digit completes a part. It is inserted by hand while this box still has the focus:
    // "19" and 2 become "192", then the next box is selected whole. With text selected, the digit
    // takes the normal path and replaces it.
    if (GetWindowTextLengthA(box.Hwnd()) == 2 && box.SelLength() == 0) {
        box.ReplaceSel(std::string(1, static_cast<char>(ch)));
        ch = 0;
        if (i < 3) FocusBox(i + 1, true);
    }
}

// Makes the four boxes act as one field: arrows, dot and Backspace cross to the neighbour when the
// caret is at the edge. vk becomes 0 once a move has used up the key.
void frmSettingForm::IpKeyDown(int i, int& vk)
{
    ui::TextBox& box = txtIpInp[i];
    const int start = box.SelStart();
    const int length = box.SelLength();
    const int textLen = GetWindowTextLengthA(box.Hwnd());
    switch (vk) {
        case VK_LEFT:
        case VK_UP:
            if (start == 0 && length == 0 && i > 0) {
                FocusBox(i - 1, false);
                vk = 0;
            }
            break;
        case VK_RIGHT:
        case VK_DOWN:
            if (start + length >= textLen && length == 0 && i < 3) {
                FocusBox(i + 1, false);
                vk = 0;
            }
            break;
        case VK_OEM_PERIOD:
        case VK_DECIMAL:
            // The raised limit lasts until IpKeyUp puts 3 back.
            box.SetMaxLength(4);
            // Needs something before the caret, so a dot in an empty box does not skip it.
            if (start > 0 && length == 0 && i < 3) FocusBox(i + 1, true);
            break;
        case VK_BACK:
            // Backspace at the very start deletes the last digit of the previous box: "168"
            // becomes "16" with the caret after the 6.
            if (start == 0 && length == 0 && i > 0) {
                ui::TextBox& prev = txtIpInp[i - 1];
                FocusBox(i - 1, false);
                const std::string text = prev.Text();
                if (!text.empty()) {
                    prev.SetText(text.substr(0, text.size() - 1));
                    prev.Select(static_cast<int>(text.size() - 1), 0);
                }
                vk = 0;
            }
            break;
        default:
            break;
    }
}

void frmSettingForm::IpKeyUp(int i, int& vk)
{
    if (vk != VK_OEM_PERIOD && vk != VK_DECIMAL) return;
    txtIpInp[i].SetMaxLength(3);
    // The dot may have moved the focus on before the key came up, so this can be the box after the
    // one whose limit was raised; both are reset.
    if (i > 0) txtIpInp[i - 1].SetMaxLength(3);
}

// Stores the boxes and closes the window, or sets error to 1 and leaves it open when a LAN value
// is refused. For a serial setting the LAN boxes are neither checked nor stored.
void frmSettingForm::SettingSave(int16_t& error)
{
    if (!m_dev) return;
    if (optSelDevice.Value() == 0) {
        if (!SettingInputCheck()) {
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            error = 1;
            return;
        }
        LanSettingSet();
    }
    // The text is read before Unload, which takes the controls away.
    m_dev->DevSettingName = txtSetName.Text();
    m_result = true;
    Unload();
}

// Copies the LAN boxes into the setting, with address parts normalised ("010" is stored as "10").
// The caller has made sure that m_dev is set. The address is stored for the host kind too.
void frmSettingForm::LanSettingSet()
{
    if (m_dev->DeviceSel != kDeviceLan) return;
    std::string parts[4];
    for (int i = 0; i < 4; ++i) {
        const std::string t = txtIpInp[i].Text();
        // An empty part is possible with the host kind, where SettingInputCheck does not look at
        // the address boxes.
        if (t.empty()) continue;
        parts[i] = NormalisedPart(t);
        if (parts[i].empty()) return;  // not a number: storing stops here
    }
    std::string address = parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
    // Four empty parts join to "...", which is stored as no address at all.
    if (address == "...") address.clear();
    m_dev->IpAddress = address;
    // With the numeric kind, the stored host name stays as it was.
    if (m_dev->LanType == 1) m_dev->HostName = txtIpHost.Text();
    int64_t port = 0;
    if (!PortValue(txtPort.Text(), port)) return;
    // The cast loses nothing, since PortValue accepts no more than INT32_MAX.
    m_dev->PortNo = static_cast<int32_t>(port);
}
