#pragma once
// The modeless connecting dialog: animation, host, port and Cancel.
#include <string>

#include "DispCore.h"

namespace dapplin {

class ConnectDialog : public DialogBase {
 public:
    ConnectDialog(std::string host, std::string port) : hostText(std::move(host)), portText(std::move(port))
    {
    }
    ~ConnectDialog() override;

    std::string hostText, portText, hostLabel, portLabel;

 protected:
    void OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;

 private:
    HFONT m_font = nullptr;
};

}  // namespace dapplin
