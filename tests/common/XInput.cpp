#include "XInput.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace testui {

namespace {

std::atomic<int> g_serial{0};

std::string Utf8(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

// A shell word holding text as it stands.
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Wine's drive Z: is the root of the Unix file system.
std::string DosPath(std::string unixPath)
{
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

}  // namespace

bool XScript(const std::string& body, DWORD timeoutMs)
{
    // Wine starts a Unix program it is asked to, but gives no handle to wait
    // on: the script leaves xdotool's status in a file, written whole by a rename.
    const std::string base = "/tmp/kestrune-xdo-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++g_serial);
    const std::string script = base + ".sh", done = base + ".rc";
    {
        std::ofstream out(DosPath(script), std::ios::binary);
        // The body in a subshell: its status is written whatever it does.
        out << "(\n" << body << "\n)\necho $? > " << done << ".tmp\nmv " << done << ".tmp " << done
            << "\nrm -f " << script << "\n";
        if (!out) return false;
    }
    std::string command = "/bin/sh " + script;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        DeleteFileA(DosPath(script).c_str());
        return false;
    }
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    const ULONGLONG until = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < until) {
        std::ifstream in(DosPath(done));
        int rc = -1;
        if (in >> rc) {
            in.close();
            DeleteFileA(DosPath(done).c_str());
            return rc == 0;
        }
        Sleep(5);
    }
    return false;
}

bool XdoTool(const std::string& args, DWORD timeoutMs)
{
    return XScript("xdotool " + args, timeoutMs);
}

bool XFocus(HWND control)
{
    HWND top = GetAncestor(control, GA_ROOT);
    if (!top) return false;
    const DWORD self = GetCurrentThreadId(), owner = GetWindowThreadProcessId(control, nullptr);
    // SetFocus reaches only windows of the caller's input queue: a window of
    // another thread or program takes it through a shared queue for a moment.
    const bool attached = owner != self && AttachThreadInput(self, owner, TRUE);
    const bool front = SetForegroundWindow(top) != FALSE;
    SetFocus(control);
    if (attached) AttachThreadInput(self, owner, FALSE);
    if (!front) return false;
    if (owner == self) return true;
    // Wine tells the X server of the new focus from the window's own thread,
    // when it next reads its messages: keys sent before would go elsewhere.
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    const ULONGLONG until = GetTickCount64() + 2000;
    while (GetTickCount64() < until) {
        if (GetForegroundWindow() == top && GetGUIThreadInfo(owner, &gui) && gui.hwndFocus == control) {
            Sleep(100);
            return true;
        }
        Sleep(10);
    }
    return false;
}

bool XKey(HWND control, const std::string& keys)
{
    XFocus(control);
    return XdoTool("key --clearmodifiers " + keys);
}

bool XKeyDown(HWND control, const std::string& key)
{
    XFocus(control);
    return XdoTool("keydown " + key);
}

bool XKeyUp(const std::string& key)
{
    return XdoTool("keyup " + key);
}

namespace {

// The key codes free for our characters: those without a key, and those we
// gave a character before (keysym "U" + its code). Wine gives no character for
// key code 8 nor above about 160 (seen: 168, 178, 200, 217); 93 to 154 work.
constexpr int kFirstUsableCode = 90, kLastUsableCode = 159;

struct KeyMap {
    std::map<wchar_t, int> codeOf;  // characters already on a key
    std::vector<std::pair<int, wchar_t>> spare;  // code, and the character it holds (0: none)
};

KeyMap ReadKeyMap()
{
    KeyMap km;
    const std::string file = "/tmp/kestrune-xdo-" + std::to_string(GetCurrentProcessId()) + "-keymap";
    if (!XScript("xmodmap -pke > " + file)) return km;
    const std::string dos = DosPath(file);
    std::ifstream in(dos);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keycode, eq, first;
        int code = 0;
        if (!(words >> keycode >> code >> eq) || keycode != "keycode" || code < kFirstUsableCode ||
            code > kLastUsableCode) continue;
        if (!(words >> first)) {
            km.spare.emplace_back(code, 0);
            continue;
        }
        unsigned ch = 0;
        if (first.size() == 5 && first[0] == 'U' && sscanf(first.c_str() + 1, "%4x", &ch) == 1) {
            km.codeOf[static_cast<wchar_t>(ch)] = code;
            km.spare.emplace_back(code, static_cast<wchar_t>(ch));
        }
    }
    in.close();
    DeleteFileA(dos.c_str());
    return km;
}

std::string KeysymOf(wchar_t ch)
{
    char keysym[8];
    snprintf(keysym, sizeof keysym, "U%04X", static_cast<unsigned>(ch));
    return keysym;
}

}  // namespace

bool XType(HWND control, const std::wstring& text)
{
    // xdotool types a character missing from the key map by mapping it for a
    // moment and back; Wine looks the key up when it reads the event, after
    // the map is back, and gets nothing. So each such character is put on a
    // spare key code first (xmodmap) and left there, then pressed.
    KeyMap km = ReadKeyMap();
    std::set<wchar_t> wanted;
    for (const wchar_t ch : text)
        if (ch > 0x7F) wanted.insert(ch);
    std::string mapping;
    for (const wchar_t ch : wanted) {
        if (km.codeOf.count(ch)) continue;
        auto spare = std::find_if(km.spare.begin(), km.spare.end(),
                                  [&](const auto& s) { return !s.second || !wanted.count(s.second); });
        if (spare == km.spare.end()) return false;
        km.codeOf.erase(spare->second);
        km.codeOf[ch] = spare->first;
        spare->second = ch;
        mapping += " -e 'keycode " + std::to_string(spare->first) + " = " + KeysymOf(ch) + " " + KeysymOf(ch) + "'";
    }
    // A Wine process that has read no key event yet misses the first change
    // of the key map: a Shift, which types nothing, comes first.
    std::string body = "set -e\nxdotool key shift\n";
    if (!mapping.empty()) body += "xmodmap" + mapping + "\n";
    std::wstring ascii;
    auto flushAscii = [&] {
        if (!ascii.empty()) body += "xdotool type --delay 20 -- " + Quoted(Utf8(ascii)) + "\n";
        ascii.clear();
    };
    for (const wchar_t ch : text) {
        if (ch <= 0x7F) {
            ascii += ch;
            continue;
        }
        flushAscii();
        body += "xdotool key " + KeysymOf(ch) + "\n";
    }
    flushAscii();
    XFocus(control);
    return XScript(body);
}

bool XClick(HWND control, POINT p, int button)
{
    HWND top = GetAncestor(control, GA_ROOT);
    if (top) SetForegroundWindow(top);
    ClientToScreen(control, &p);
    return XdoTool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click " +
                   std::to_string(button));
}

}  // namespace testui
