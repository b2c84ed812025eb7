// Text boxes under code page 932: a double-byte character reaches the key
// handler once, whole, the box takes both of its bytes or neither, and it
// counts two bytes against the box's limit. Both kinds of box the toolkit
// meets: the system's ANSI edit box, and the common controls' Unicode one that
// the program's manifest brings. And the pump: a lead byte pairs only with the
// byte that follows it.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "UiTestForm.h"
#include "XInput.h"
#include "ui/Controls.h"
#include "ui/Pump.h"
#include "ui/TextBox.h"

namespace {

class NameForm : public UiTestForm {
 public:
    NameForm() : UiTestForm("KestruneUiNameForm") {}
    ui::TextBox txtSetName;
    std::vector<int> seen;
    bool refuseDoubleByte = false;

 protected:
    void OnLoad() override
    {
        txtSetName.Create(*this, 100, 10, 10, 200, 22);
        txtSetName.SetMaxLength(32);
        txtSetName.OnKeyPress([this](int& ch) {
            seen.push_back(ch);
            if (ch < 0 && refuseDoubleByte) ch = 0;
        });
    }
};

// The program's own manifest made active: windows made meanwhile take the
// classes of the common controls 6, whose edit box is a Unicode window.
class ProgramManifest {
 public:
    ProgramManifest()
    {
        const std::string exe = BinFile("Kestrune.exe");
        ACTCTXA ctx{};
        ctx.cbSize = sizeof ctx;
        ctx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        ctx.lpSource = exe.c_str();
        ctx.lpResourceName = MAKEINTRESOURCEA(1);
        m_ctx = CreateActCtxA(&ctx);
        if (m_ctx != INVALID_HANDLE_VALUE && !ActivateActCtx(m_ctx, &m_cookie)) {
            ReleaseActCtx(m_ctx);
            m_ctx = INVALID_HANDLE_VALUE;
        }
    }
    ~ProgramManifest()
    {
        if (m_ctx == INVALID_HANDLE_VALUE) return;
        DeactivateActCtx(0, m_cookie);
        ReleaseActCtx(m_ctx);
    }
    bool Active() const { return m_ctx != INVALID_HANDLE_VALUE; }

 private:
    HANDLE m_ctx = INVALID_HANDLE_VALUE;
    ULONG_PTR m_cookie = 0;
};

const int kA = static_cast<int16_t>(0x82A0), kI = static_cast<int16_t>(0x82A2),
          kU = static_cast<int16_t>(0x82A4);

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(UiTextBoxJapanese, DoubleByteCharactersAreTakenOrRefusedWholeAndCountTwoBytes)
{
    ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8";
    for (const bool unicodeBox : {false, true}) {
        SCOPED_TRACE(unicodeBox ? "the common controls' Unicode box" : "the system's ANSI box");
        NameForm f;
        {
            std::optional<ProgramManifest> manifest;
            if (unicodeBox) {
                ASSERT_TRUE(manifest.emplace().Active());
            }
            ASSERT_TRUE(f.Open());
        }
        HWND box = f.txtSetName.Hwnd();
        ASSERT_EQ(IsWindowUnicode(box) != FALSE, unicodeBox);
        // A double-byte character in one WM_CHAR, as the system hands it over:
        // to an ANSI window with the lead byte high, to a Unicode window as
        // its UTF-16 character (Wine garbles a packed one on the way there).
        auto type = [&](std::initializer_list<WPARAM> keys) {
            for (WPARAM k : keys) {
                wchar_t ch = 0;
                const char bytes[2] = {static_cast<char>(HIBYTE(k)), static_cast<char>(LOBYTE(k))};
                if (unicodeBox && k > 0xFF && MultiByteToWideChar(932, 0, bytes, 2, &ch, 1) == 1)
                    SendMessageW(box, WM_CHAR, ch, 1);
                else
                    SendMessageA(box, WM_CHAR, k, 1);
            }
        };
        type({'a', 0x82A0, 'b'});  // a, HIRAGANA A, b
        EXPECT_EQ(f.seen, (std::vector<int>{'a', kA, 'b'}));
        EXPECT_EQ(f.txtSetName.Text(),
                  "a\x82\xA0"
                  "b");
        SendMessageW(box, WM_CHAR, 0xFF71, 1);  // HALFWIDTH KATAKANA A: one byte, B1
        EXPECT_EQ(f.seen.back(), 0xB1);
        EXPECT_EQ(f.txtSetName.Text(),
                  "a\x82\xA0"
                  "b\xB1");

        f.refuseDoubleByte = true;
        f.seen.clear();
        type({0x82A2, 0x82, 0xA4, 'c'});  // HIRAGANA I in one message, U in two: both refused whole
        SendMessageW(box, WM_CHAR, 0x3042, 1);
        EXPECT_EQ(f.seen, (std::vector<int>{kI, kU, 'c', kA}));
        EXPECT_EQ(f.txtSetName.Text(),
                  "a\x82\xA0"
                  "b\xB1"
                  "c")
            << "no half of a refused character may stay";

        // The limit counts bytes: 32 bytes hold 30 letters and one double-byte
        // character, or 16 of them and no letter more.
        f.refuseDoubleByte = false;
        f.txtSetName.SetText(std::string(30, 'x'));
        f.txtSetName.Select(30, 0);
        type({0x82A0, 0x82A2, 'y'});
        EXPECT_EQ(f.txtSetName.Text(), std::string(30, 'x') + "\x82\xA0");
        f.txtSetName.SetText(Repeat("\x82\xA0", 16));
        SendMessageA(box, EM_SETSEL, 16, 16);
        type({'y', 0x82A2});
        EXPECT_EQ(f.txtSetName.Text(), Repeat("\x82\xA0", 16));
        // A selected character makes room for what replaces it.
        SendMessageA(box, EM_SETSEL, 15, 16);
        type({0x82A2});
        EXPECT_EQ(f.txtSetName.Text(), Repeat("\x82\xA0", 15) + "\x82\xA2");
        SendMessageA(box, EM_SETSEL, 0, 1);
        type({'y'});
        EXPECT_EQ(f.txtSetName.Text(), "y" + Repeat("\x82\xA0", 14) + "\x82\xA2");
        // Editing keys are not text.
        SendMessageA(box, EM_SETSEL, 16, 16);
        type({VK_BACK});
        EXPECT_EQ(f.txtSetName.Text(), "y" + Repeat("\x82\xA0", 14));

        f.txtSetName.SetReadOnly(true);
        f.txtSetName.SetText("");
        type({0x82A0});
        EXPECT_EQ(f.txtSetName.Text(), "");
    }
}

// A form with dialog keys on a thread of its own, whose button "&Go" takes its
// mnemonic from the dialog manager.
class MnemonicForm : public UiTestForm {
 public:
    MnemonicForm() : UiTestForm("KestruneUiMnemonicForm") {}
    ui::Button cmdGo, cmdOther;
    std::atomic<int> goClicks{0};
    // Notes the lead byte of a double-byte character as the pump takes it.
    struct LeadSeen : ui::MessageFilter {
        bool taken = false;
        bool PreTranslate(MSG& msg) override
        {
            if (msg.message == WM_CHAR && msg.wParam <= 0xFF && IsDBCSLeadByte(static_cast<BYTE>(msg.wParam)))
                taken = true;
            return false;
        }
    } lead;

 protected:
    void OnLoad() override
    {
        cmdGo.Attach(
            AddControl("BUTTON", 100, "&Go", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 10, 80, 24));
        cmdOther.Attach(
            AddControl("BUTTON", 101, "Other", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 100, 10, 80, 24));
        OnClick(100, [this] { ++goClicks; });
        ui::AddMessageFilter(Hwnd(), &lead);
    }
    void OnUnload() override { ui::RemoveMessageFilter(&lead); }
};

// A lead byte whose trail byte another message loop took (the pump's wait
// ended between the two) pairs with nothing: the letter typed next still
// reaches the dialog manager and clicks its button.
TEST(UiPumpJapanese, ALoneLeadBytePairsWithNothingLater)
{
    ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8";
    MnemonicForm* form = nullptr;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    WPARAM trail = 0;
    std::thread owner([&] {
        MnemonicForm f;
        if (f.Open(true)) {
            f.Show();
            SetForegroundWindow(f.Hwnd());
            f.cmdOther.SetFocus();
            // HIRAGANA A: our ANSI pump takes its lead byte, then stops, and
            // another loop takes the trail byte.
            PostMessageW(f.cmdOther.Hwnd(), WM_CHAR, 0x3042, 1);
            ui::PumpUntil([&] { return f.lead.taken; }, 5000);
            MSG msg{};
            if (PeekMessageA(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE)) trail = msg.wParam;
            form = &f;
        }
        SetEvent(ready);
        ui::PumpUntil([&] { return stop.load(); }, 30000);
        f.Unload();
    });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
    const bool opened = form != nullptr;
    if (opened) {
        EXPECT_EQ(trail, 0xA0u) << "the trail byte was not taken";
        EXPECT_TRUE(testui::XKey(form->cmdOther.Hwnd(), "g")) << "xdotool did not run";
        for (int i = 0; i < 100 && form->goClicks == 0; ++i) Sleep(50);
        EXPECT_EQ(form->goClicks.load(), 1) << "the mnemonic was lost";
    }
    stop = true;
    owner.join();
    ASSERT_TRUE(opened);
}

}  // namespace
