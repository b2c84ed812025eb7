/*
 * Gives the resource tests their expected texts, raw access to the string table, and scoped set-up
 * of globals and windows. The loaders read from the running module at the exact id given, without
 * the language offset, so tests can check the program's own lookup against them. LanguageScope and
 * TestWindow tie the language globals and a small window tree to an object's lifetime.
 */
#include "ResTestSupport.h"

#include <cmath>
#include <cstdlib>

#include "core/Globals.h"

const std::vector<StringEntry>& AllStrings()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const std::vector<StringEntry> entries = {
#include "StringTableData.inc"
    };
    return entries;
}

std::wstring LoadWide(UINT id)
{
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself. That text
    // need not end in a null, so the returned length has to be used.
    const int n = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

std::string LoadAnsi(UINT id)
{
    std::vector<char> buf(4096);
    const int n = LoadStringA(GetModuleHandleW(nullptr), id, buf.data(), static_cast<int>(buf.size()));
    return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

std::string Bytes(const char* hex)
{
    std::string out;
    const char* p = hex;
    char* end = nullptr;
    for (;;) {
        const long v = std::strtol(p, &end, 16);
        // strtol leaves end at p when no further number follows, which ends the loop at the end of
        // the text or at the first non-hex character.
        if (end == p) break;
        out.push_back(static_cast<char>(v));
        p = end;
    }
    return out;
}

std::string ToCodePage(const std::wstring& text, UINT codePage)
{
    // WideCharToMultiByte fails on a length of 0, so an empty text is answered here. Otherwise the
    // first call measures and the second fills.
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// The initializer list saves the old globals before the body overwrites them.
LanguageScope::LanguageScope(int32_t resIdOffset, int32_t userLangId, int16_t asianFontUse)
    : m_offset(ResIdOffset), m_langId(UserLangId), m_asian(AsianFontUse)
{
    ResIdOffset = resIdOffset;
    UserLangId = userLangId;
    AsianFontUse = asianFontUse;
}

LanguageScope::~LanguageScope()
{
    ResIdOffset = m_offset;
    UserLangId = m_langId;
    AsianFontUse = m_asian;
}

TestWindow::TestWindow()
{
    HINSTANCE inst = GetModuleHandleW(nullptr);
    m_hwnd = CreateWindowExA(0, "STATIC", "fonts", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                             inst, nullptr);
    m_button = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, m_hwnd,
                               reinterpret_cast<HMENU>(1), inst, nullptr);
    m_edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 40, 80, 24, m_hwnd,
                             reinterpret_cast<HMENU>(2), inst, nullptr);
}

TestWindow::~TestWindow()
{
    // Destroying the parent also destroys its button and edit box.
    if (m_hwnd) DestroyWindow(m_hwnd);
}

LOGFONTA FontOf(HWND window)
{
    LOGFONTA lf{};
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (font) GetObjectA(font, sizeof lf, &lf);
    return lf;
}

int PointsToHeight(float points)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A negative LOGFONT height means character height rather than cell height. 9 points at 96 dpi
    // give 9 * 96 / 72 = 12, so -12.
    return -static_cast<int>(std::lround(points * static_cast<float>(dpi) / 72.0f));
}
