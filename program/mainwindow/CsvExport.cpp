/*
 * Turns rows of text into CSV and writes a text to disk through a temporary file. CsvText joins
 * the fields that CsvField quotes, with an apostrophe before text that a spreadsheet could take
 * for a formula. CsvFileWrite stores the bytes as given and replaces the target only after a
 * complete write.
 */
#include "mainwindow/CsvExport.h"

#include <windows.h>

#include <cctype>

namespace mainwindow {

namespace {

// Takes an optional sign, digits, an optional fraction and an optional " %". "-12.5 %" passes,
// while "-.5" and "-5." do not.
bool PlainNumber(const std::string& s)
{
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    const size_t digitsFrom = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == digitsFrom) return false;
    if (i < s.size() && s[i] == '.') {
        const size_t frac = ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == frac) return false;
    }
    if (s.compare(i, std::string::npos, " %") == 0) i = s.size();
    return i == s.size();
}

// Signed numbers stay as they are: "-5" is left alone, but "-5+A1" counts as a formula.
bool FormulaLike(const std::string& s)
{
    if (s.empty() || s == "---") return false;
    const char c = s[0];
    if (c != '=' && c != '+' && c != '-' && c != '@' && c != '\t' && c != '\r') return false;
    return !PlainNumber(s);
}

}  // namespace

// Every field is quoted, so commas and line breaks need no test, and inner quotes are doubled: a"b
// becomes "a""b".
std::string CsvField(const std::string& text)
{
    std::string out = "\"";
    if (FormulaLike(text)) out += '\'';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvText(const std::vector<std::vector<std::string>>& lines)
{
    std::string out;
    for (const auto& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            if (i) out += ',';
            out += CsvField(line[i]);
        }
        out += "\r\n";
    }
    return out;
}

namespace {

// The path for the wide calls with the "\\\\?\\" form, which lifts the
// MAX_PATH limit of the ANSI calls: a target near that limit still takes its
// temporary name beside it. Empty when the name cannot be converted.
std::wstring LongPath(const std::string& ansi)
{
    // The count includes the terminating zero, so 1 means an empty path and 0 a failed conversion.
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.c_str(), -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.c_str(), -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    // The prefix turns off path normalisation, so the path has to be made absolute first. This
    // call returns the size with the zero, the second one the length without it.
    const DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (need == 0) return {};
    std::wstring full(need, L'\0');
    const DWORD len = GetFullPathNameW(wide.c_str(), need, full.data(), nullptr);
    if (len == 0 || len >= need) return {};
    full.resize(len);
    if (full.rfind(L"\\\\?\\", 0) == 0) return full;
    // A network path such as \\server\share needs the form \\?\UNC\server\share.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace

bool CsvFileWrite(const std::string& path, const std::string& text)
{
    const std::wstring target = LongPath(path);
    if (target.empty()) return false;
    // Lies in the target's folder, so the final move is a rename within one volume.
    const std::wstring temp = target + L".~new";
    HANDLE h =
        CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as a failure, and the data is flushed before the old file is replaced.
    const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size() && FlushFileBuffers(h);
    // The file was opened without sharing, so it has to be closed before it can be moved or
    // deleted.
    CloseHandle(h);
    if (ok && MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temp.c_str());
    return false;
}

}  // namespace mainwindow
