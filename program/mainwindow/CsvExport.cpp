#include "mainwindow/CsvExport.h"

#include <windows.h>

#include <cctype>

namespace mainwindow {

namespace {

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

bool FormulaLike(const std::string& s)
{
    if (s.empty() || s == "---") return false;
    const char c = s[0];
    if (c != '=' && c != '+' && c != '-' && c != '@' && c != '\t' && c != '\r') return false;
    return !PlainNumber(s);
}

}  // namespace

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

bool CsvFileWrite(const std::string& path, const std::string& text)
{
    if (path.empty()) return false;
    const std::string temp = path + ".~new";
    HANDLE h =
        CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size() && FlushFileBuffers(h);
    CloseHandle(h);
    if (ok && MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temp.c_str());
    return false;
}

}  // namespace mainwindow
