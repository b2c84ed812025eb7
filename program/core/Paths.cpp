/*
 * Handles ANSI paths, folder creation and the command line. Paths are taken apart at backslashes
 * with helpers that step by whole characters, because in double-byte code pages a backslash byte
 * can be half of a character. The folder makers and tests build on these pieces, and most failures
 * come back as an empty string or false. GetCommandArgs cuts off the program's name first and
 * splits the rest into words.
 */
#include "core/Paths.h"

#include <windows.h>
#include <shlobj.h>

#include <stdexcept>

#include "core/ByteText.h"

namespace {

// Only a whole character counts: 0x5C is also a trail byte in the Japanese code page.
bool EndsWithSeparator(const std::string& s)
{
    return core::EndsWithAnsiChar(s, '\\') || core::EndsWithAnsiChar(s, '/');
}

}  // namespace

std::string GetSpecialFolder(int32_t csidl)
{
    char buf[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathA(nullptr, buf, csidl, FALSE)) return {};
    buf[MAX_PATH] = 0;
    std::string s = buf;
    // Above three characters only, so that a root such as "C:\" keeps its backslash.
    if (s.size() > 3 && EndsWithSeparator(s)) s.pop_back();
    return s;
}

std::string GetAppDataPath(const std::string& relPath)
{
    return AddLastSlash(GetSpecialFolder(CSIDL_APPDATA)) + relPath;
}

namespace {

bool IsFolder(const std::string& path)
{
    // Over-long paths are refused before the system is asked.
    if (path.empty() || GetAnsiByteLen(path) > MAX_PATH) return false;
    const DWORD attr = GetFileAttributesA(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool EnsureFolder(const std::string& path)
{
    return IsFolder(path) || CreateDirectoryA(path.c_str(), nullptr);
}

}  // namespace

// Creates the folder part of a path, so text after the last backslash is taken as a file name:
// "C:\a\b\x.txt" makes C:\a, then C:\a\b. To create the last folder too, end the path with a
// backslash.
void MakeFolderTree(const std::string& path)
{
    const std::string folder = PathPartGet(path, 1);
    if (folder.empty() || IsFolder(folder)) return;
    // Position 3 and up skips the root's backslash. The first level that cannot be made stops the
    // walk, as deeper ones would fail as well.
    for (size_t i = 0; i < folder.size(); i += core::AnsiCharLen(folder, i))
        if (i >= 3 && folder[i] == '\\' && !EnsureFolder(folder.substr(0, i))) return;
    EnsureFolder(folder);
}

// Creates each level that a backslash follows. For "\\srv\share\x\" the search meets an empty
// level at 0 and "\" at 1, jumps to 11 for "\\srv\share", then makes "\\srv\share\x" at 13.
void MakeFolderTreeApi(const std::string& path)
{
    size_t i = 0;
    while ((i = core::FindAnsi(path, "\\", i)) != std::string::npos) {
        std::string level = path.substr(0, i);
        if (level.empty()) {
            ++i;
            continue;
        }
        if (level == "\\") {
            // \\server\share is one level: skip to the backslash after the share.
            const size_t server = core::FindAnsi(path, "\\", i + 1);
            const size_t share =
                server == std::string::npos ? server : core::FindAnsi(path, "\\", server + 1);
            if (share == std::string::npos) return;  // no share part: nothing to create
            i = share;
            level = path.substr(0, i);
        }
        if (!IsFolder(level) && !CreateDirectoryA(level.c_str(), nullptr)) return;
        ++i;
    }
}

// Kind 0 gives the file name, 1 the folder, 2 the first three characters, 3 the extension without
// its dot. A path with no backslash gives an empty string for every kind, even "a.txt" for kind 3.
std::string PathPartGet(const std::string& path, int16_t kind)
{
    const size_t slash = core::FindLastAnsiChar(path, '\\');
    if (slash == std::string::npos) return {};
    switch (kind) {
        case 0:
            return path.substr(slash + 1);
        case 1:
            // "C:\x.txt" must give "C:\", since a bare "C:" means the current folder of that
            // drive.
            return slash == 2 ? path.substr(0, 3) : path.substr(0, slash);
        case 2:
            return path.substr(0, 3);
        case 3: {
            const size_t dot = core::FindLastAnsiChar(path, '.');
            // The dot must follow the last backslash: in "C:\a.b\c" it belongs to a folder, so
            // there is no extension.
            return (dot != std::string::npos && dot > slash) ? path.substr(dot + 1) : std::string();
        }
        default:
            return {};
    }
}

namespace {

// The blank, 32, counts as well. The unsigned type matters: a byte of 0x80 or more would be
// negative as a signed char and be trimmed.
bool IsCtrl(uint8_t b)
{
    return b <= 32;
}

}  // namespace

std::string TrimCtrlLeft(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsCtrl(static_cast<uint8_t>(text[i]))) ++i;
    return text.substr(i);
}

std::string TrimCtrlRight(const std::string& text)
{
    // Walk characters from the left so a trail byte is never taken for a control byte.
    size_t keep = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = core::AnsiCharLen(text, i);
        i += len;
        // Marks the end of the last character worth keeping: "ab \r\n" leaves keep at 2.
        if (len == 2 || !IsCtrl(static_cast<uint8_t>(text[i - 1]))) keep = i;
    }
    return text.substr(0, keep);
}

std::string TrimCtrl(const std::string& text)
{
    return TrimCtrlRight(TrimCtrlLeft(text));
}

std::string DelLastSlash(const std::string& path)
{
    std::string s = TrimCtrl(path);
    if (s.size() > 3 && EndsWithSeparator(s)) s.pop_back();
    return s;
}

std::string ProgramFileFolder()
{
    // A buffer that fills up may hold a cut name: grow it until the name fits.
    std::string buf(MAX_PATH + 1, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // The size limit ends the doubling, which runs 261, 522 and so on up to 33408, beyond the
        // longest path Windows allows.
        if (n < buf.size() - 1 || buf.size() > 32768) return PathPartGet(buf.substr(0, n), 1);
        buf.assign(buf.size() * 2, '\0');
    }
}

// A final "/" is accepted as it is; an empty path becomes "\".
std::string AddLastSlash(const std::string& path)
{
    if (EndsWithSeparator(path)) return path;
    return path + "\\";
}

void FillBytes(std::span<uint8_t> buf, int16_t start, uint8_t value, int16_t count)
{
    if (count <= 0) return;
    // Tested before the first write, so a throw leaves the buffer untouched. The sum is taken in
    // size_t, where two int16_t values cannot overflow.
    if (start < 0 || static_cast<size_t>(start) + static_cast<size_t>(count) > buf.size())
        throw std::out_of_range("FillBytes");
    for (int16_t k = 0; k < count; ++k) buf[start + k] = value;
}

bool FileExists(const std::string& path)
{
    if (path.empty() || GetAnsiByteLen(path) > MAX_PATH) return false;
    const DWORD attr = GetFileAttributesA(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path)
{
    // Trimmed first, so blanks around the path or one final separator do not matter.
    const std::string trimmed = DelLastSlash(path);
    if (trimmed.empty() || GetAnsiByteLen(trimmed) > MAX_PATH) return false;
    return IsFolder(trimmed);
}

namespace core {

// Splits at blanks and tabs outside quotes and drops the quotes: a "b c"d gives an empty element
// 0, then "a" and "b cd". An empty pair of quotes still makes a word. Reading stops where word
// number count + 1 would begin.
std::vector<std::string> SplitCommandLine(const std::string& line, int16_t count)
{
    std::vector<std::string> words(1);
    bool open = false, quoted = false;
    for (char c : line) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && !quoted) {
            open = false;
            continue;
        }
        if (!open) {
            if (static_cast<int>(words.size()) - 1 >= count) break;
            words.emplace_back();
            open = true;
        }
        if (c == '"' && !blank)
            quoted = !quoted;
        else
            words.back() += c;
    }
    return words;
}

std::string ArgsOfCommandLine(const std::string& fullLine)
{
    size_t i = 0;
    while (i < fullLine.size() && (fullLine[i] == ' ' || fullLine[i] == '\t')) ++i;
    if (i < fullLine.size() && fullLine[i] == '"') {
        const size_t close = fullLine.find('"', i + 1);
        // With no closing quote the whole line is taken as the program's name, leaving no
        // arguments.
        i = close == std::string::npos ? fullLine.size() : close + 1;
    } else {
        while (i < fullLine.size() && fullLine[i] != ' ' && fullLine[i] != '\t') ++i;
    }
    return fullLine.substr(i);
}

}  // namespace core

std::vector<std::string> GetCommandArgs(int16_t count)
{
    return core::SplitCommandLine(core::ArgsOfCommandLine(GetCommandLineA()), count);
}
