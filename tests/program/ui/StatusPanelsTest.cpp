// The status bar's list and start states and the list count text, on a small
// form with the main window's panels and a projector list.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestForm.h"
#include "core/Globals.h"
#include "core/StatusPanels.h"
#include "ui/Bars.h"
#include "ui/ListView.h"

namespace {

// Drives the status bar through two states, a start state with four file panels and a list state
// with one panel, and checks the text shown there. The fixture opens the form, whose load creates
// the real controls, and then hands their addresses to the status panel functions. Those functions
// get no form argument in the tests, so they work on the attached pair until the fixture detaches
// it. Results are read back from the bar window by message as well as from the wrapper object.
class PanelsForm : public UiTestForm {
 public:
    PanelsForm() : UiTestForm("KestruneUiPanelsForm") {}
    ui::StatusBar staStatus;
    ui::ListView lvwPjManeger;

 protected:
    void OnLoad() override
    {
        lvwPjManeger.Create(*this, 800, 0, 0, 600, 300);
        lvwPjManeger.AddColumn("KeyPjName", "Projector name", 120);
        lvwPjManeger.AddColumn("KeySetName", "Setting name", 120);
        staStatus.Create(*this, 801);
        staStatus.AddPanel(KeyManager, 200);
        // These panels show their own keys as text, so the text of a part tells which panel stands
        // there.
        for (const char* key : {KeyFile, KeyFileSize, KeyImageSize, KeyCapture})
            staStatus.AddPanel(key, 80, key);
    }
};

struct PanelsFixture {
    PanelsForm f;
    PanelsFixture()
    {
        ResIdOffset = 4000;  // English block
        // A failed open is only recorded here; an ASSERT cannot return from a constructor.
        EXPECT_TRUE(f.Open());
        StatusPanelsAttach(&f.staStatus, &f.lvwPjManeger);
    }
    // Runs before the member f is destroyed, so the pointers are cleared while the controls still
    // exist.
    ~PanelsFixture() { StatusPanelsAttach(nullptr, nullptr); }
    int Parts() const { return static_cast<int>(SendMessageA(f.staStatus.Hwnd(), SB_GETPARTS, 0, 0)); }
    std::string Part(int i) const
    {
        char buf[256] = {};
        SendMessageA(f.staStatus.Hwnd(), SB_GETTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        return buf;
    }
    int FirstEdge() const
    {
        int edges[8] = {};
        SendMessageA(f.staStatus.Hwnd(), SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges));
        return edges[0];
    }
};

TEST(StatusPanels, EnableSetSwitchesBetweenStartAndListStates)
{
    PanelsFixture fx;
    VBool off = kFalse;
    StatusBarEnableSet(off);
    EXPECT_EQ(fx.Parts(), 4);
    EXPECT_EQ(fx.Part(0), KeyFile);
    EXPECT_EQ(fx.Part(3), KeyCapture);
    EXPECT_FALSE(fx.f.staStatus.PanelVisible(KeyManager));

    VBool one = 1;  // any non-zero value is true
    StatusBarEnableSet(one);
    EXPECT_EQ(fx.Parts(), 1);
    EXPECT_TRUE(fx.f.staStatus.PanelVisible(KeyManager));
    EXPECT_EQ(fx.FirstEdge(), fx.f.staStatus.Width()) << "KeyManager spans the bar";
    for (const char* key : {KeyFile, KeyFileSize, KeyImageSize, KeyCapture})
        EXPECT_FALSE(fx.f.staStatus.PanelVisible(key)) << key;
}

TEST(StatusPanels, ListCountTextFollowsTheSelection)
{
    // The single selection is row 3, named 'A' + 3, hence Room D. The last case expects no space
    // after the number.
    struct Case {
        int rows;
        std::vector<int> selected;
        const char* expected;
    } cases[] = {
        {0, {}, "0 object(s)"},
        {12, {}, "12 object(s)"},
        {5, {3}, "Projector for \"Room D\" has been selected"},
        {5, {0, 2, 4}, "3projector(s) have been selected"},
    };
    for (const Case& c : cases) {
        PanelsFixture fx;
        VBool off = kFalse;
        // Four parts stand here, so the single part found later shows that ListCountStatusSet
        // changes the state itself.
        StatusBarEnableSet(off);  // start state, as after start-up
        auto& l = fx.f.lvwPjManeger;
        for (int i = 0; i < c.rows; ++i) {
            const int at = l.AddRow("Key" + std::to_string(i), "PJ" + std::to_string(i), i);
            l.SetText(at, "KeySetName", std::string("Room ") + static_cast<char>('A' + i));
        }
        for (int i : c.selected) l.SetSelected(i, true);
        ListCountStatusSet();
        EXPECT_EQ(fx.Parts(), 1) << c.expected;
        EXPECT_EQ(fx.Part(0), c.expected);
        EXPECT_EQ(fx.f.staStatus.PanelText(KeyManager), c.expected);
    }
}

TEST(StatusPanels, ModeSetWritesTheListPanelOnlyForModeFive)
{
    PanelsFixture fx;
    VBool off = kFalse;
    StatusBarEnableSet(off);
    // Mode 1 leaves the four start panels in place; mode 5 brings up the list panel and writes to
    // it.
    int16_t other = 1;
    std::string text = "ignored";
    StatusBarModeSet(other, text);
    EXPECT_EQ(fx.Parts(), 4);
    int16_t five = 5;
    text = "hello";
    StatusBarModeSet(five, text);
    EXPECT_EQ(fx.Parts(), 1);
    EXPECT_EQ(fx.Part(0), "hello");
}

}  // namespace
