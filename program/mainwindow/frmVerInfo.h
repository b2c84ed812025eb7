#pragma once
// The version box: the program's title, version and notice line; in detail
// mode also the file versions of five libraries, asked one at a time. Shift,
// Ctrl or Alt with C (or the list's popup Copy) puts a version report on the
// clipboard.
#include <cstdint>
#include <string>

#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/Texts.h"
#include "ui/Timer.h"

UI_KEY(mnuVerPop);
UI_KEY(mnuVerCopy);

class frmVerInfoForm : public ui::Form {
 public:
    static constexpr const char* kClassName = "KestruneFrmVerInfo";
    enum ControlId : int {
        kCmdOk = 101,
        kImgProgIcon,
        kLblPcViewer,
        kLblVersion,
        kLblCopyright,
        kLvwDllVersion,
        kMnuVerCopy = 201,
    };
    static constexpr ui::TimerId kTmrDelay{1};
    static constexpr int kDllCount = 5;

    frmVerInfoForm();
    ~frmVerInfoForm() override;

    // Shown modally, owned by owner (the main window), until OK, Enter, Esc or the close box.
    void ShowBox(HWND owner);
    // The report that Copy puts on the clipboard.
    std::string VersionReport() const;
    void CopyVersionInfo() const;

    ui::Menu menuPop{false};
    ui::ListView lvwDllVersion;

 protected:
    void OnLoad() override;
    void OnKeyDown(int& vk, int shift) override;

 private:
    void LayOut();
    void tmrDelay_Timer();

    ui::FormTimer tmrDelay{*this, kTmrDelay, 200};
    ui::Control imgProgIcon;
    HICON m_icon = nullptr;
    std::string DllNameList[kDllCount];
    int16_t DllListIndex = 0;
};
extern frmVerInfoForm frmVerInfo;

void VerInfoResSet();
// Help > Version: the box, owned by the main window while that is loaded.
void VerInfoShow();

namespace mainwindow {
// "Version 2.05": the label text, major plain and minor with at least two digits.
std::string VersionLabelText(const std::string& word, unsigned major, unsigned minor);
// "Kestrune.exe\t2.05.0017\r\n": the report's first line.
std::string VersionReportFirstLine(unsigned major, unsigned minor, unsigned revision);
// The version text of a PJGetFileVersion answer: the buffer up to its first
// zero byte (at most 256 bytes) when result is 0, else "????".
std::string DllVersionText(int32_t result, const uint8_t (&buffer)[257]);
}  // namespace mainwindow
