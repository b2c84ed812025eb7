#pragma once
// Toolbar with keyed buttons and status bar with keyed panels that can be
// hidden. Both keep their own model and rebuild the control from it, since the
// common controls address buttons and parts only by position.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Form.h"

namespace ui {

class Toolbar : public Control, private NotifySink {
 public:
    ~Toolbar() override;
    bool Create(Form& form, int id, const ImageList* images = nullptr);
    // A button sends WM_COMMAND with commandId (route it with Form::OnClick).
    // style: BTNS_BUTTON, BTNS_DROPDOWN, BTNS_WHOLEDROPDOWN, BTNS_CHECK.
    void AddButton(const std::string& key, int commandId, const std::string& imageKey, const std::string& tip,
                   BYTE style = BTNS_BUTTON);
    void AddSeparator(const std::string& key);
    int CommandId(const std::string& key) const;  // KeyError(NotFound) when unknown
    std::string KeyOfCommand(int commandId) const;
    void SetEnabled(const std::string& key, bool on) const;
    bool Enabled(const std::string& key) const;
    void SetVisible(const std::string& key, bool on) const;
    bool Visible(const std::string& key) const;
    void SetTip(const std::string& key, const std::string& tip);
    std::string Tip(const std::string& key) const;
    int Height() const;
    HWND Tooltips() const;
    void AutoSize() const { SendMessageA(m_hwnd, TB_AUTOSIZE, 0, 0); }

 private:
    struct Button {
        std::string key;
        int commandId;
        std::string tip;
    };
    const Button& Find(const std::string& key) const;
    bool OnNotify(NMHDR* hdr, LRESULT& result) override;

    Form* m_form = nullptr;
    const ImageList* m_images = nullptr;
    std::vector<Button> m_buttons;
    int m_nextSeparatorId = 0x7F00;
};

class StatusBar : public Control {
 public:
    bool Create(Form& form, int id);
    // width in pixels; -1 takes what the other shown panels leave of the bar.
    void AddPanel(const std::string& key, int width, const std::string& text = {});
    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    void SetPanelVisible(const std::string& key, bool on);
    bool PanelVisible(const std::string& key) const;
    void SetPanelWidth(const std::string& key, int width);
    int PanelWidth(const std::string& key) const;
    void SetPanelText(const std::string& key, const std::string& text);
    std::string PanelText(const std::string& key) const;
    // Position of the panel among the shown parts; -1 when hidden.
    int PartIndex(const std::string& key) const;
    int Width() const;  // client width of the bar
    int Height() const;
    // Call from the form's resize: the bar follows its parent.
    void ParentResized();

 private:
    struct Panel {
        std::string key;
        int width;
        std::string text;
        bool visible = true;
    };
    Panel& Get(const std::string& key);
    const Panel& Get(const std::string& key) const;
    void Rebuild() const;

    std::vector<Panel> m_panels;
};

}  // namespace ui
