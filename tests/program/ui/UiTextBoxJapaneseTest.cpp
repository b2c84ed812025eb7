// Text boxes under code page 932: a double-byte character reaches the key
// handler once, whole, and the box takes both of its bytes or neither.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "UiTestForm.h"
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

TEST(UiTextBoxJapanese, DoubleByteCharactersAreTakenOrRefusedWhole)
{
    ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8";
    NameForm f;
    ASSERT_TRUE(f.Open());
    HWND box = f.txtSetName.Hwnd();
    auto type = [&](std::initializer_list<WPARAM> keys) {
        for (WPARAM k : keys) SendMessageA(box, WM_CHAR, k, 1);
    };
    // Wine hands an ANSI window a double-byte character in one WM_CHAR, lead byte high.
    type({'a', 0x82A0, 'b'});  // a, HIRAGANA A, b
    EXPECT_EQ(f.seen, (std::vector<int>{'a', static_cast<int16_t>(0x82A0), 'b'}));
    EXPECT_EQ(f.txtSetName.Text(),
              "a\x82\xA0"
              "b");

    f.refuseDoubleByte = true;
    type({0x82A2, 0x82, 0xA4, 'c'});  // HIRAGANA I in one message, U in two: both refused whole
    EXPECT_EQ(f.seen, (std::vector<int>{'a', static_cast<int16_t>(0x82A0), 'b', static_cast<int16_t>(0x82A2),
                                        static_cast<int16_t>(0x82A4), 'c'}));
    EXPECT_EQ(f.txtSetName.Text(),
              "a\x82\xA0"
              "bc")
        << "no half of a refused character may stay";
    // The box's own limit still holds, on whole characters (Wine counts it in characters).
    f.refuseDoubleByte = false;
    f.txtSetName.SetText(std::string(30, 'x'));
    f.txtSetName.Select(30, 0);
    type({0x82A0, 0x82A2, 0x82A4});
    EXPECT_EQ(f.txtSetName.Text(), std::string(30, 'x') + "\x82\xA0\x82\xA2");
    f.txtSetName.SetReadOnly(true);
    f.txtSetName.SetText("");
    type({0x82A0});
    EXPECT_EQ(f.txtSetName.Text(), "");
}

}  // namespace
