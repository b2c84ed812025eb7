#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct StringEntry {
    int32_t id;
    const wchar_t* english;
    const wchar_t* japanese;
};

// Every id of the data file with its two texts, as the build generated them.
const std::vector<StringEntry>& AllStrings();

// The resource text at an exact id as UTF-16 (code-page independent).
std::wstring LoadWide(UINT id);
// LoadStringA into a large buffer: the bytes the system code page gives.
std::string LoadAnsi(UINT id);
// "82 6C 20" -> the bytes 0x82 0x6C 0x20.
std::string Bytes(const char* hex);
std::string ToCodePage(const std::wstring& text, UINT codePage);

// Sets the language globals for one test and puts them back afterwards.
class LanguageScope {
 public:
    LanguageScope(int32_t resIdOffset, int32_t userLangId, int16_t asianFontUse);
    ~LanguageScope();

 private:
    int32_t m_offset;
    int32_t m_langId;
    int16_t m_asian;
};

// A top-level window with a button and an edit box, destroyed with the object.
class TestWindow {
 public:
    TestWindow();
    ~TestWindow();
    HWND Hwnd() const { return m_hwnd; }
    HWND Button() const { return m_button; }
    HWND Edit() const { return m_edit; }

 private:
    HWND m_hwnd = nullptr;
    HWND m_button = nullptr;
    HWND m_edit = nullptr;
};

// The LOGFONT of the font a window currently uses (zeroed when it has none).
LOGFONTA FontOf(HWND window);
int PointsToHeight(float points);
