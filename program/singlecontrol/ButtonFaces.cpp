/*
 * Builds the button pictures at run time with GDI. OnOffFaceKeys and InputFaceKeys produce names
 * made of a face, an underscore and a state digit; DrawFaces turns each name into an icon and adds
 * it to the image list under that same name. The key alone decides the label, colours and relief,
 * so whoever looks up a picture must spell the key exactly as these lists do.
 */
#include "singlecontrol/ButtonFaces.h"

#include <windows.h>

#include "ui/Controls.h"

namespace {

// Adds the four states of one face: "ON" becomes ON_0, ON_1, ON_2 and ON_3. Odd digits are the lit
// (green) forms, 2 and 3 the pressed ones, as LookOf reads them.
void AddFour(std::vector<std::string>& keys, const std::string& face)
{
    for (char s = '0'; s <= '3'; ++s) keys.push_back(face + "_" + s);
}

void AddNumbered(std::vector<std::string>& keys, const std::string& face, int last)
{
    for (int n = 1; n <= last; ++n) AddFour(keys, face + std::to_string(n));
}

struct Look {
    COLORREF back;
    COLORREF text;
    bool pressed;
};

Look LookOf(char state)
{
    switch (state) {
        case '1':
            return {RGB(40, 150, 70), RGB(255, 255, 255), false};
        case '2':
            return {RGB(170, 170, 170), RGB(20, 20, 20), true};
        case '3':
            return {RGB(25, 110, 50), RGB(255, 255, 255), true};
        default:
            return {RGB(225, 225, 225), RGB(20, 20, 20), false};
    }
}

// A raised (or pressed) plate with the face's name on it.
HICON DrawFace(const std::string& key, int w, int h)
{
    // Cuts at the last underscore, so "S-VIDEO_2" gives the label "S-VIDEO" and the state '2'.
    const std::string label = key.substr(0, key.rfind('_'));
    const Look look = LookOf(key.back());
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP color = CreateCompatibleBitmap(screen, w, h);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    ReleaseDC(nullptr, screen);
    HICON icon = nullptr;
    // If any of the three objects could not be made, drawing is skipped, the ones that exist are
    // still freed below, and the null icon reports the failure.
    if (dc && color && mask) {
        HGDIOBJ old = SelectObject(dc, color);
        RECT r{0, 0, w, h};
        HBRUSH back = CreateSolidBrush(look.back);
        FillRect(dc, &r, back);
        DeleteObject(back);
        DrawEdge(dc, &r, look.pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        if (look.pressed) OffsetRect(&r, 1, 1);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, look.text);
        // The largest size up to 11 px at which the name fits the face.
        HFONT font = nullptr;
        HGDIOBJ oldFont = nullptr;
        // Tries 11 down to 6 px and stops when the text leaves 4 px of the width free, 26 px on a
        // 30 px face. A name too wide even at 6 px is drawn at that size. The previous font is
        // deselected before it is deleted, because GDI cannot properly delete a selected object.
        for (int size = 11; size >= 6; --size) {
            if (font) {
                SelectObject(dc, oldFont);
                DeleteObject(font);
            }
            font = CreateFontA(-size, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
            oldFont = SelectObject(dc, font);
            RECT need{0, 0, 0, 0};
            DrawTextA(dc, label.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            if (need.right <= w - 4) break;
        }
        DrawTextA(dc, label.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        DeleteObject(font);
        // The colour bitmap must be out of the DC before CreateIconIndirect uses it.
        SelectObject(dc, old);
        // An all-black mask: every pixel of the face is drawn.
        HDC mdc = CreateCompatibleDC(nullptr);
        HGDIOBJ oldMask = SelectObject(mdc, mask);
        PatBlt(mdc, 0, 0, w, h, BLACKNESS);
        SelectObject(mdc, oldMask);
        DeleteDC(mdc);
        ICONINFO ii{TRUE, 0, 0, mask, color};
        // The icon gets its own copies of both bitmaps, so they are deleted below in either case.
        icon = CreateIconIndirect(&ii);
    }
    if (mask) DeleteObject(mask);
    if (color) DeleteObject(color);
    if (dc) DeleteDC(dc);
    return icon;
}

}  // namespace

std::vector<std::string> OnOffFaceKeys()
{
    std::vector<std::string> keys;
    AddFour(keys, "ON");
    AddFour(keys, "OFF");
    return keys;
}

std::vector<std::string> InputFaceKeys(bool newModels)
{
    std::vector<std::string> keys;
    AddNumbered(keys, "RGB", 5);
    AddNumbered(keys, "VIDEO", 5);
    AddNumbered(keys, "SVIDEO", 5);
    AddNumbered(keys, "COMPO", 3);
    AddNumbered(keys, "DIGITAL", 5);
    if (newModels)
        AddFour(keys, "VIEWER");
    else
        AddNumbered(keys, "VIEWER", 3);
    AddNumbered(keys, "USER", 3);
    for (const char* o : {"OPTION11", "OPTION12", "OPTION21", "OPTION22"}) AddFour(keys, o);
    AddNumbered(keys, "COMPUTER", newModels ? 3 : 2);
    if (newModels)
        for (const char* f : {"LAN", "TESTPATTERN", "RGB", "VIDEO", "S-VIDEO", "COMPONENT", "DIGITAL",
                              "COMPUTER", "LAN1", "LAN2", "NETWORK", "HDMI"})
            AddFour(keys, f);
    // The face for anything else has no lit forms.
    keys.push_back("UNKNOWN_0");
    keys.push_back("UNKNOWN_2");
    return keys;
}

bool DrawFaces(ui::ImageList& list, const std::vector<std::string>& keys, int w, int h)
{
    if (!list.Create(w, h)) return false;
    for (const std::string& key : keys) {
        HICON icon = DrawFace(key, w, h);
        // Stops at the first failure; faces added before it stay in the list.
        if (!icon) return false;
        list.Add(key, icon);
        DestroyIcon(icon);
    }
    return true;
}
