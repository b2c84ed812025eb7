// The help files beside the program: each one holds every page of its sources,
// in the code page its viewer reads, and lists each in its table of contents;
// F1 and Help > Help in the main window open the file of the program's
// language in the help viewer, with no message box.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../core/FakeQuorrane.h"
#include "PcViewerCommandsFixture.h"
#include "RealInput.h"
#include "TestPaths.h"
#include "mainwindow/PcViewerCommands.h"

using namespace cmd_test;

// The storage reader of the help viewer (itss.dll), as the viewer reads a
// compiled help file. Outside the anonymous namespace: there GCC takes the
// pure declarations for the only overriders and calls them directly.
struct IITStorage : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE StgCreateDocfile(const WCHAR*, DWORD, DWORD, IStorage**) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgCreateDocfileOnILockBytes(ILockBytes*, DWORD, DWORD, IStorage**) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgIsStorageFile(const WCHAR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgIsStorageILockBytes(ILockBytes*) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgOpenStorage(const WCHAR* name, IStorage* priority, DWORD mode,
                                                     SNB exclude, DWORD reserved, IStorage** opened) = 0;
};

namespace {

struct HelpFile {
    const char* chm;
    const char* sources;  // folder of the pages under the help sources
    UINT codePage;        // the viewer's reading of the file
};
const HelpFile kEnglish{"KestruneHelpE.chm", "en", 1252};
const HelpFile kJapanese{"KestruneHelpJ.chm", "ja", 932};

std::string SourceDir(const HelpFile& f)
{
    std::string dir = std::string("Z:") + KESTRUNE_HELP_SOURCES + "/" + f.sources;
    std::replace(dir.begin(), dir.end(), '/', '\\');
    return dir;
}

std::vector<std::string> SourcePages(const HelpFile& f)
{
    std::vector<std::string> pages;
    WIN32_FIND_DATAA fd{};
    HANDLE h = FindFirstFileA((SourceDir(f) + "\\*.htm").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return pages;
    do pages.emplace_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const CLSID kClsidITStorage = {0x5d02926a, 0x212e, 0x11d0, {0x9d, 0xf9, 0x00, 0xa0, 0xc9, 0x22, 0xe6, 0xec}};
const IID kIidITStorage = {0x88cc31de, 0x27ab, 0x11d0, {0x9d, 0xf9, 0x00, 0xa0, 0xc9, 0x22, 0xe6, 0xec}};

std::wstring Wide(const std::string& ansi)
{
    wchar_t w[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, w, MAX_PATH * 2);
    return w;
}

// A file inside the compiled help; none when it cannot be read.
std::optional<std::string> ChmEntry(const HelpFile& f, const std::string& name)
{
    void* object = nullptr;
    if (FAILED(CoCreateInstance(kClsidITStorage, nullptr, CLSCTX_INPROC_SERVER, kIidITStorage, &object)))
        return std::nullopt;
    auto* its = static_cast<IITStorage*>(object);
    IStorage* storage = nullptr;
    IStream* stream = nullptr;
    its->StgOpenStorage(Wide(BinFile(f.chm)).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                        &storage);
    if (storage) storage->OpenStream(Wide(name).c_str(), nullptr, STGM_READ, 0, &stream);
    std::optional<std::string> data;
    if (stream) {
        data.emplace();
        char buf[4096];
        ULONG got = 0;
        while (SUCCEEDED(stream->Read(buf, sizeof buf, &got)) && got > 0) data->append(buf, got);
        stream->Release();
    }
    if (storage) storage->Release();
    its->Release();
    return data;
}

// Text in a code page as UTF-16; empty when a byte sequence is not valid there.
std::wstring Decode(const std::string& bytes, UINT codePage)
{
    if (bytes.empty()) return {};
    const DWORD flags = codePage == CP_UTF8 || codePage == 932 ? MB_ERR_INVALID_CHARS : 0;
    const int n =
        MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(std::max(n, 0)), L'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return w;
}

std::wstring Crlf(std::wstring text)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\n' && (out.empty() || out.back() != L'\r')) out += L'\r';
        out += c;
    }
    return out;
}

// The values of one parameter of the table of contents' entries, in order.
std::vector<std::string> TocParams(const std::string& hhc, const char* name)
{
    std::vector<std::string> values;
    const std::regex param(std::string("<param name=\"") + name + "\" value=\"([^\"]*)\"", std::regex::icase);
    for (std::sregex_iterator it(hhc.begin(), hhc.end(), param), end; it != end; ++it)
        values.push_back((*it)[1]);
    return values;
}

// The Title line of the project, as the viewer shows it.
std::wstring ProjectTitle(const HelpFile& f)
{
    const std::string hhp = ReadFile(SourceDir(f) + "\\Kestrune.hhp");
    std::smatch m;
    if (!std::regex_search(hhp, m, std::regex("Title=([^\r\n]*)"))) return L"";
    return Decode(m[1], CP_UTF8);
}

TEST(HelpFiles, EachFileHoldsEveryPageOfItsSourcesAndListsItInItsContents)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    for (const HelpFile& f : {kEnglish, kJapanese}) {
        SCOPED_TRACE(f.chm);
        const std::vector<std::string> pages = SourcePages(f);
        ASSERT_FALSE(pages.empty()) << SourceDir(f);
        ASSERT_NE(GetFileAttributesA(BinFile(f.chm).c_str()), INVALID_FILE_ATTRIBUTES) << "not built";
        const std::optional<std::string> hhc = ChmEntry(f, "Kestrune.hhc");
        ASSERT_TRUE(hhc) << "no table of contents";
        std::vector<std::string> listed = TocParams(*hhc, "Local");
        const std::vector<std::string> names = TocParams(*hhc, "Name");
        ASSERT_EQ(names.size(), listed.size());
        for (const std::string& n : names) EXPECT_FALSE(Decode(n, f.codePage).empty()) << n;
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, pages);
        for (const std::string& page : pages) {
            const std::optional<std::string> compiled = ChmEntry(f, page);
            ASSERT_TRUE(compiled) << page << " is not in the file";
            const std::wstring source = Crlf(Decode(ReadFile(SourceDir(f) + "\\" + page), CP_UTF8));
            ASSERT_FALSE(source.empty()) << page;
            EXPECT_TRUE(Decode(*compiled, f.codePage) == source) << page << " differs from its source";
        }
    }
    CoUninitialize();
}

struct Viewer {
    HWND window = nullptr;
    DWORD pid = 0;
};

BOOL CALLBACK FindViewer(HWND w, LPARAM found)
{
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (std::string(cls) != "HH Parent" || pid == GetCurrentProcessId() || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<Viewer*>(found) = {w, pid};
    return FALSE;
}

BOOL CALLBACK FindTree(HWND w, LPARAM found)
{
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) != WC_TREEVIEWA) return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

class HelpViewer : public MainWindowCommands {
 protected:
    void SetUp() override
    {
        MainWindowCommands::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        saved = mainwindow::HelpShellOpen();
        Real() = saved;
        Results().clear();
        // The real open, its result kept.
        mainwindow::HelpShellOpen() = [](HWND owner, const std::string& file) {
            const INT_PTR r = Real()(owner, file);
            Results().push_back(r);
            return r;
        };
    }
    void TearDown() override
    {
        mainwindow::HelpShellOpen() = saved;
        CoUninitialize();
        MainWindowCommands::TearDown();
    }
    static mainwindow::ShellOpenFn& Real()
    {
        static mainwindow::ShellOpenFn fn;
        return fn;
    }
    static std::vector<INT_PTR>& Results()
    {
        static std::vector<INT_PTR> r;
        return r;
    }
    // Pumps until the viewer shows, its contents filled; ends it by its id.
    void ExpectViewerWith(const std::wstring& title, size_t entries)
    {
        Viewer v;
        HWND tree = nullptr;
        LRESULT count = 0;
        const ULONGLONG until = GetTickCount64() + 30000;
        while (GetTickCount64() < until) {
            ui::PumpPending();
            if (!v.window) EnumWindows(FindViewer, reinterpret_cast<LPARAM>(&v));
            if (v.window && !tree) EnumChildWindows(v.window, FindTree, reinterpret_cast<LPARAM>(&tree));
            if (tree) count = SendMessageW(tree, TVM_GETCOUNT, 0, 0);
            if (count == static_cast<LRESULT>(entries)) break;
            Sleep(50);
        }
        ASSERT_TRUE(v.window) << "no help viewer showed";
        wchar_t shown[256] = {};
        GetWindowTextW(v.window, shown, 256);
        EXPECT_TRUE(title == shown) << "the viewer's title is not the file's";
        EXPECT_EQ(count, static_cast<LRESULT>(entries)) << "entries in the viewer's contents";
        HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, v.pid);
        ASSERT_TRUE(p);
        TerminateProcess(p, 0);
        EXPECT_EQ(WaitForSingleObject(p, 10000), WAIT_OBJECT_0);
        CloseHandle(p);
    }
    void RealKeys(const std::vector<std::pair<WORD, bool>>& keys)  // key, released
    {
        testui::BringToFront(frmPcViewer.Hwnd());
        std::vector<INPUT> events;
        for (const auto& [vk, up] : keys) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = vk;
            in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            events.push_back(in);
        }
        SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
    }

    mainwindow::ShellOpenFn saved = nullptr;
    FakeQuorrane fake;
};

// Each language's run opens its own file: the English run KestruneHelpE.chm,
// the run under the Japanese code page KestruneHelpJ.chm.
TEST_F(HelpViewer, F1AndHelpMenuOpenTheLanguagesFileInTheViewer)
{
    const HelpFile& f = ResIdOffset == 0 ? kJapanese : kEnglish;
    ASSERT_EQ(mainwindow::HelpFilePath(ResIdOffset), BinFile(f.chm));
    const size_t pages = SourcePages(f).size();
    ASSERT_GT(pages, 0u);
    Fill({pjlist_test::Serial(10, "Hall", 38400, 2)});

    testui::RealKey(List().Hwnd(), VK_F1);
    ExpectViewerWith(ProjectTitle(f), pages);
    // Help > Help by its keys: Alt+H opens the menu, H picks the item.
    RealKeys({{VK_MENU, false}, {'H', false}, {'H', true}, {VK_MENU, true}, {'H', false}, {'H', true}});
    ExpectViewerWith(ProjectTitle(f), pages);

    EXPECT_EQ(Results().size(), 2u);
    for (INT_PTR r : Results()) EXPECT_GT(r, 32) << "the shell's open failed";
    for (const RecordedBox& b : boxes.Boxes()) ADD_FAILURE() << "message box: " << b.text;
}

}  // namespace
