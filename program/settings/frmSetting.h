#pragma once
// The modal dialog that edits one connection setting: name, serial or LAN,
// COM port, IPv4 address or host name, TCP port.
#include <cstdint>
#include <string>

#include "settings/DevSetting.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/OptionGroup.h"
#include "ui/TextBox.h"

class frmSettingForm : public ui::Form {
 public:
    enum ControlId : int {
        kFraPjSetting = 101,
        kTxtSetName = 102,
        kFraSelDevice = 103,
        kOptSelDevice = 104,  // (0) LAN, (1) serial
        kFraSetDevice = 106,  // (0) LAN, (1) serial
        kFraLanSel = 108,
        kOptIpHost = 109,  // (0) IP address, (1) host name
        kTxtIpInp = 111,   // (0) to (3)
        kLblIpInp = 115,   // (0) to (2)
        kTxtIpHost = 118,
        kLblPort = 119,
        kTxtPort = 120,
        kLblSelPort = 121,
        kCboSelPort = 122,
        kFraSetPort = 123,
        kLvwComSts = 124,
        kCmdOk = 125,
        kCmdCancel = 126,
    };

    frmSettingForm() = default;
    ~frmSettingForm() override;

    // Edits dev modally, owned by owner; true when OK stored the input.
    bool FormLoad(DevSetting& dev, ui::Form& owner);
    bool FormLoad(DevSetting& dev, HWND owner);

    ui::ListView& ComStatusList() { return lvwComSts; }
    ui::ComboBox& PortCombo() { return cboSelPort; }

 protected:
    void OnLoad() override;

 private:
    friend void SettingResSet();
    friend void IpTextSplit(const std::string& text);
    friend bool SettingInputCheck();
    void IpTextSet(DevSetting& dev);
    void ChooseDevice(int index);
    void ShowKind(bool lan);
    void ChooseAddressKind(int index);
    void SettingSave(int16_t& error);
    void LanSettingSet();
    void IpKeyPress(int i, int& ch);
    void IpKeyDown(int i, int& vk);
    void IpKeyUp(int i, int& vk);
    void FocusBox(int i, bool selectAll);

    DevSetting* m_dev = nullptr;
    bool m_result = false;
    ui::TextBox txtSetName, txtIpHost, txtPort;
    ui::TextBoxArray txtIpInp;
    ui::OptionGroup optSelDevice, optIpHost;
    ui::Frame fraSetDevice0, fraSetDevice1;
    ui::ComboBox cboSelPort;
    ui::ListView lvwComSts;
};

extern frmSettingForm frmSetting;

void SettingResSet();
// Splits a dotted address into four normalised parts (empty when absent).
void IpAddressParse(const std::string& text, std::string& p1, std::string& p2, std::string& p3,
                    std::string& p4);
void IpTextSplit(const std::string& text);
bool IsNumKey(int16_t& keyAscii);
// Checks the LAN input of frmSetting; shows the first error's message.
bool SettingInputCheck();
