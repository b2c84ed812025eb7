#pragma once
// The LAN search window: the user picks a network adapter, the search runs
// on it through the LAN search library, every projector that answers is
// listed once (name, address, status), and the selected rows become LAN
// settings of the device-setting list.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "settings/LanSearch.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/Texts.h"
#include "ui/Timer.h"

namespace searchdlg {
UI_KEY(KeyName);
UI_KEY(KeyAddress);
UI_KEY(KeyStatus);
}  // namespace searchdlg

class SearchDlgForm : public ui::Form {
 public:
    enum ControlId : int {
        kNicCmb = 101,
        kProjectorList = 102,
        kRefreshBtn = 103,
        kOkBtn = 104,
        kCancelBtn = 105,
        kCommentLbl = 106,
    };
    static constexpr ui::TimerId kListTimer{1};

    SearchDlgForm() = default;
    ~SearchDlgForm() override;

    // Modal, without an owner; returns when the window has closed.
    void FormShow();
    ui::ListView& List() { return ProjectorList; }

 protected:
    void OnLoad() override;
    void OnUnload() override;

 private:
    friend void SearchDlgResSet();
    void NicChoose();
    void ListTick();
    void Refresh();
    void OkClick();
    void SortByHeader(int col);
    void EndSearch();
    void Fail(const std::exception& e);

    std::vector<NicInfo> NicList;
    std::unordered_set<std::string> m_listed;  // column-2 texts of the rows
    bool m_sortAscending = true;
    ui::ComboBox NicCmb;
    ui::ListView ProjectorList;
    ui::FormTimer ListTimer{*this, kListTimer, 100};
};

extern SearchDlgForm SearchDlg;

void SearchDlgResSet();
