#pragma once
// The main window: group tree, projector list, model picture, splitter bars,
// menus, toolbar, status bar and timers. Its load reads the settings, its
// unload is the program's shutdown.
#include <cstdint>
#include <string>

#include "mainwindow/PcViewerLayout.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "ui/Texts.h"
#include "ui/Timer.h"
#include "ui/TreeView.h"

// Toolbar button keys.
UI_KEY(KeyDspSignalCtl);
UI_KEY(KeyMltPowOn);
UI_KEY(KeyMltPowOff);
UI_KEY(KeyMltMute);
UI_KEY(KeyMltSelSignal);
UI_KEY(KeySepa1);
UI_KEY(KeyDevOption);
UI_KEY(KeySepa2);
UI_KEY(KeyHelpHelp);
// Menu items the window's own code addresses (the rest are in the menu tables).
UI_KEY(mnuFileExit);
UI_KEY(mnuFileExport);
UI_KEY(mnuDspRefresh);
UI_KEY(mnuPjNameEdit);
UI_KEY(mnuPopManegerNameEdit);
UI_KEY(mnuOptionDeviceSet);
UI_KEY(mnuDebug);

class frmPcViewerForm : public ui::Form {
 public:
    static constexpr const char* kClassName = "KestruneFrmPcViewer";
    enum ControlId {
        kTlbMainTBar = 100,
        kStaStatus,
        kPrgStatus,
        kPicTreeViewMng,
        kTvwMngTree,
        kPicPjImage,
        kPicLineV,
        kPicLineH,
        kPicLineS,
        kLvwPjManeger,
        kMenuFirst = 1000,  // menu items, in design order
        kToolFirst = 3000,  // toolbar buttons, in design order
    };
    static constexpr ui::TimerId kTmrConnection{1};
    static constexpr ui::TimerId kTmrDevOpnChk{2};
    static constexpr ui::TimerId kTmrUSB{3};
    static constexpr ui::TimerId kTmrProcUSB{4};
    static constexpr ui::TimerId kTmrTbar{5};
    static constexpr ui::TimerId kTmrPjManeger{6};
    static constexpr ui::TimerId kTmrPjManagerClickEvent{7};
    static constexpr ui::TimerId kTmrClosePending{8};

    frmPcViewerForm();
    ~frmPcViewerForm() override;

    // Creation: the window with its load, the tree hook, path, start-up state.
    void Create();

    // The folder of the main window; StartPath at creation.
    std::string path() const { return m_path; }
    void path(const std::string& strNewPath) { m_path = strNewPath; }

    void PcViewerResize(int16_t& mode);
    // The built-in operation that ends start-up step 18: a repaint.
    void Refresh();

    // Asks for the window's end as its close box does; while an operation
    // pumps messages the end waits for it (the stop request is raised).
    void RequestClose();
    bool InStartUp() const { return m_inStartUp; }
    bool ClosePending() const { return m_closePending; }
    const mainwindow::PcViewerPanes& Panes() const { return m_panes; }
    int MenuId(const std::string& key) const;  // a menu bar or popup item's command id

    // Public members in slot order (the list's drag state, Part of the list).
    int16_t inDragStart = 0;
    int16_t inDrag = 0;
    int16_t PjListSelectCount = 0;

    // Controls, for the text routine and the subsystems that fill them.
    ui::Menu menuBar{true};
    ui::Menu mnuPopManegerSel{false};
    ui::Menu mnuPopMultiMute{false};
    ui::Menu mnuPopGroup{false};
    ui::ImageList ilsTBarMain;
    ui::Toolbar tlbMainTBar;
    ui::StatusBar staStatus;
    ui::ProgressBar prgStatus;
    ui::Panel picTreeViewMng;
    ui::ImageList ilsTree;
    ui::TreeView tvwMngTree;
    ui::Panel picPjImage;
    ui::Panel picLineV;
    ui::Panel picLineH;
    ui::Panel picLineS;
    ui::ImageList ilsList;
    ui::ListView lvwPjManeger;

    ui::FormTimer tmrConnection{*this, kTmrConnection, 1000};
    ui::FormTimer tmrDevOpnChk{*this, kTmrDevOpnChk, 1000};
    ui::FormTimer tmrUSB{*this, kTmrUSB, 3000};
    ui::FormTimer tmrProcUSB{*this, kTmrProcUSB, 500};
    ui::FormTimer tmrTbar{*this, kTmrTbar, 10, true};
    ui::FormTimer tmrPjManeger{*this, kTmrPjManeger, 1000};
    ui::FormTimer tmrPjManagerClickEvent{*this, kTmrPjManagerClickEvent, 100};

 protected:
    void OnLoad() override;
    bool OnQueryUnload() override;
    void OnUnload() override;
    void OnResize(int cx, int cy, UINT kind) override;
    void OnActivate(bool active) override;
    void OnKeyDown(int& vk, int shift) override;
    void OnKeyPress(int& ch) override;
    void OnKeyUp(int& vk, int shift) override;
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
    void CreateControls();
    void LoadSteps();
    void RouteCommands();
    void ShutdownSteps();
    mainwindow::PcViewerMeasure Measure() const;
    void PlacePanes() const;
    void LayoutCommonPart(int16_t mode);
    void StatusBarPlace();
    void ColumnWidthsApply();
    bool OperationRunning() const;
    void ClosePendingCheck();
    void SplitterDown(ui::Panel& bar, const ui::MouseArgs& e);
    void SplitterMove(ui::Panel& bar, const ui::MouseArgs& e);
    void SplitterUp(ui::Panel& bar, int16_t mode);

    void mnuFileExit_Click();
    void mnuDspRefresh_Click();
    void mnuPjNameEdit_Click();
    void tmrTbar_Timer();

    std::string m_path;
    bool m_inStartUp = false;
    bool m_inKeyCmd = false;
    bool m_inRefresh = false;
    bool m_loading = false;
    bool m_closePending = false;
    bool m_shutdown = false;
    int m_pumping = 0;  // handlers of this window that pump messages
    mainwindow::PcViewerPanes m_panes;
    ui::FormTimer tmrClosePending{*this, kTmrClosePending, 100};

    friend class PumpingScope;
};

extern frmPcViewerForm frmPcViewer;

// LayoutGap and LayoutTop: a bar's thickness and the panes' top, in twips.
extern int16_t LayoutGap;
extern int16_t LayoutTop;
