#pragma once
// The modeless progress indicator: states, block counts, remaining time,
// fitted path and the connecting creep of its bar.
#include <cstdint>
#include <string>

#include "DispCore.h"

namespace dapplin {

class IndicDialog : public DialogBase {
 public:
    ~IndicDialog() override;

    // Results as the exports give them, after their guards.
    int SetStatus(int newState, int totalArg, int startTickArg);
    int SetBlocks(int sentArg);
    void SetPathOrMessage(const char* text, int isPath);
    int PhaseCode() const;

    int state = 4;
    std::uint16_t total = 0;
    std::uint16_t sent = 0;
    std::uint32_t startTick = 0;
    std::string fullPath, fileName, statusText, timeText;
    int lastPercent = 0;
    UINT_PTR creepTimer = 0;

 protected:
    void OnInitDialog() override;
    void OnCancel() override;
    bool OnTimer(UINT_PTR id) override;
    void PostNcDestroy() override;

 private:
    void SetPath(const std::string& path);
    void PathTextFit(const std::string& head, const std::string& tail);
    void MakePathFont();
    void RefreshTitle();
    void RefreshBlockText();
    void RefreshTimeEstimate();
    void PushTexts();
    void KillCreep();
    void SetPos(int pos);

    HFONT m_font = nullptr;
    HFONT m_pathFont = nullptr;
};

}  // namespace dapplin
