/*
 * Holds an ini file as sections of lines, each line keeping its original text and line end beside
 * the parsed name and value, so that untouched lines can be written back unchanged. Parse fills
 * m_sections and builds two lookups over folded names: m_byName leads from a name to its sections
 * in file order, firstKey from a key to its first line. SetString and DeleteSection change the
 * model in memory and keep both lookups usable. Nothing reaches the disk until Save writes the
 * text that Text joins together.
 */
#include "ProfileFile.h"

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A line end the reader sees: a last line cut between CR and LF has none, and
// whatever is appended after it would join that line.
bool EndsLine(const std::string& eol)
{
    return eol.find('\n') != std::string::npos;
}

bool IsLead(unsigned char c)
{
    // Answers by the system's ANSI code page; with a single-byte code page no byte is a lead byte.
    return IsDBCSLeadByte(c) != 0;
}

// Longest prefix of at most `max` bytes that does not end inside a double-byte
// character. A lead byte that ends the value is half a character, which is no
// character: the program's texts drop it wherever they meet it, so the writer
// would drop it at the next save; the reader drops it first.
std::size_t CutLength(std::string_view s, std::size_t max)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const bool lead = IsLead(static_cast<unsigned char>(s[i]));
        // A lead byte in last place ends the count even when it would fit in `max`.
        if (lead && i + 1 == s.size()) break;
        const std::size_t step = lead ? 2 : 1;
        // With "ab" followed by a double-byte character and max 3, i is 2 here, 2 + 2 exceeds 3,
        // and the result is 2 rather than half a character.
        if (i + step > max) break;
        i += step;
    }
    return i;
}

// Surrounding quotes of the same kind are removed, as the system's readers do.
std::string_view StripQuotes(std::string_view v)
{
    // Needs two bytes, so a lone quote stays while an empty pair gives an empty text. One pair is
    // removed; quotes nested inside remain.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool HeldOpen(const std::string& path)
{
    // Asks only for the right to delete and shares everything itself, so a sharing violation
    // points to another handle that does not allow deletion. The open itself deletes nothing.
    HANDLE h = CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

std::string FoldProfileName(std::string_view name)
{
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        // The trail byte is stepped over unchanged. In code page 932 the bytes 0x83 0x61 are one
        // character whose second byte equals 'a'; folding it would give 0x83 0x41, a different
        // character, and two names could collide.
        if (IsLead(c) && i + 1 < out.size()) {
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

ProfileFile::Line ProfileFile::ParseKeyLine(std::string raw, std::string eol)
{
    Line line;
    line.raw = std::move(raw);
    line.eol = std::move(eol);
    std::string_view body = Trim(line.raw);
    // A blank line keeps isKey false, which keeps it out of firstKey and lets SetString put new
    // keys above the blank lines at a section's end.
    if (body.empty()) return line;
    line.isKey = true;
    auto eq = body.find('=');
    // Without "=" the whole trimmed text becomes the name. Comment lines take the same path, so ";
    // a=b" is a key named "; a", which the key listings filter out by its first character.
    if (eq == std::string_view::npos) {
        line.name = std::string(body);
    } else {
        line.name = std::string(Trim(body.substr(0, eq)));
        line.value = std::string(Trim(body.substr(eq + 1)));
        line.hasValue = true;
    }
    return line;
}

// emplace leaves an existing entry alone, so of several lines with the same folded name the first
// one counts.
void ProfileFile::Index(std::size_t sectionIndex)
{
    Section& s = m_sections[sectionIndex];
    s.firstKey.clear();
    for (std::size_t i = 0; i < s.lines.size(); ++i)
        if (s.lines[i].isKey) s.firstKey.emplace(FoldProfileName(s.lines[i].name), i);
}

void ProfileFile::Parse(std::string_view bytes)
{
    m_sections.clear();
    m_byName.clear();
    // Left in place, these three bytes would stand before a "[" on the first line and keep it from
    // being seen as a header.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    m_sections.emplace_back();  // lines before the first section
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? bytes.size() : nl;
        std::size_t next = nl == std::string_view::npos ? bytes.size() : nl + 1;
        // For "k=v\r\n" at the start, end is 4, textEnd 3 and next 5, so raw is "k=v" and eol
        // holds both end bytes.
        std::size_t textEnd = (end > pos && bytes[end - 1] == '\r') ? end - 1 : end;
        std::string raw(bytes.substr(pos, textEnd - pos));
        std::string eol(bytes.substr(textEnd, next - textEnd));
        pos = next;

        std::string_view lead = raw;
        while (!lead.empty() && IsBlank(lead.front())) lead.remove_prefix(1);
        if (!lead.empty() && lead.front() == '[') {
            // The last bracket closes the name, so "[a]b]" names the section "a]b". A line with no
            // closing bracket falls through and is kept as a key line.
            auto close = lead.rfind(']');
            if (close != std::string_view::npos && close > 0) {
                Section s;
                s.hasHeader = true;
                s.name = std::string(Trim(lead.substr(1, close - 1)));
                s.header.raw = raw;
                s.header.eol = eol;
                m_sections.push_back(std::move(s));
                continue;
            }
        }
        m_sections.back().lines.push_back(ParseKeyLine(std::move(raw), std::move(eol)));
    }
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        Index(i);
        // The lines before the first header form a section without a name,
        // found first by a lookup of the empty name, as the system does.
        m_byName[FoldProfileName(m_sections[i].name)].push_back(i);
    }
}

bool ProfileFile::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Also drops what an earlier Load left, so a failed open does not show old contents.
        Parse({});
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Parse(bytes);
    return true;
}

const ProfileFile::Section* ProfileFile::Find(std::string_view section) const
{
    // Deleted sections keep their positions in m_byName, so they are stepped over and the next one
    // of the same name answers instead. The returned pointer is good only until m_sections grows.
    auto it = m_byName.find(FoldProfileName(Trim(section)));
    if (it == m_byName.end()) return nullptr;
    for (std::size_t i : it->second)
        if (!m_sections[i].deleted) return &m_sections[i];
    return nullptr;
}

ProfileFile::Section* ProfileFile::Find(std::string_view section)
{
    return const_cast<Section*>(static_cast<const ProfileFile*>(this)->Find(section));
}

const ProfileFile::Line* ProfileFile::FindKey(std::string_view section, std::string_view key) const
{
    const Section* s = Find(section);
    if (!s) return nullptr;
    auto it = s->firstKey.find(FoldProfileName(Trim(key)));
    return it == s->firstKey.end() ? nullptr : &s->lines[it->second];
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                                   std::size_t bufferSize) const
{
    // Needed before the subtraction below: 0 - 1 would wrap to the largest size and nothing would
    // be cut.
    if (bufferSize == 0) return {};
    const Line* line = FindKey(section, key);
    std::string_view v = (line && line->hasValue) ? std::string_view(line->value) : Trim(def);
    // The system hands the value over as a zero-terminated text: a zero byte ends it.
    v = StripQuotes(v.substr(0, v.find('\0')));
    // The quotes are gone before the cut and take no room: a quoted abc with a bufferSize of 3
    // gives "ab".
    return std::string(v.substr(0, CutLength(v, bufferSize - 1)));
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int def) const
{
    // At most 29 bytes of the value are looked at. Quotes are already removed, so a quoted number
    // counts, and blanks left inside the quotes are skipped below.
    std::string text = GetString(section, key, "", 30);
    if (text.empty()) return def;
    std::string_view s = text;
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    bool minus = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        minus = s.front() == '-';
        s.remove_prefix(1);
    }
    unsigned base = 10;
    // Prefixes count in lower case only: "-0x10" gives -16, while "0X10" stays decimal, stops at
    // the X and gives 0.
    if (s.size() >= 2 && s[0] == '0') {
        if (s[1] == 'x')
            base = 16;
        else if (s[1] == 'o')
            base = 8;
        else if (s[1] == 'b')
            base = 2;
        if (base != 10) s.remove_prefix(2);
    }
    std::uint32_t total = 0;
    for (char c : s) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'z')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z')
            digit = unsigned(c - 'A' + 10);
        else
            break;
        if (digit >= base) break;
        total = total * base + digit;
    }
    return static_cast<int>(minus ? 0u - total : total);
}

std::vector<std::string> ProfileFile::SectionNames() const
{
    std::vector<std::string> names;
    for (const auto& s : m_sections)
        if (s.hasHeader && !s.deleted && !s.name.empty()) names.push_back(s.name);
    return names;
}

std::size_t ProfileFile::SectionNamesLength(std::size_t size) const
{
    std::size_t total = 0;
    for (const auto& n : SectionNames()) total += n.size() + 1;
    if (size < 2) return 0;
    // Each name takes its length plus a zero, and one more zero ends the list. Names "a" and "bc"
    // make a total of 5: size 6 returns 5, size 5 returns 3.
    return total + 1 > size ? size - 2 : total;
}

bool ProfileFile::HasSection(std::string_view section) const
{
    return Find(section) != nullptr;
}

std::vector<std::string> ProfileFile::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    // The system's key listing does not trim the section name it is given.
    auto it = m_byName.find(FoldProfileName(section));
    if (it == m_byName.end()) return names;
    for (std::size_t i : it->second) {
        const Section& s = m_sections[i];
        if (s.deleted) continue;
        for (const auto& l : s.lines)
            if (l.isKey && l.hasValue && !l.name.empty() && l.name[0] != ';') names.push_back(l.name);
        // The first section not deleted decides alone, even when it has no keys.
        break;
    }
    return names;
}

// Must keep the same filter as KeyNames, or the two would disagree about a section that holds only
// comments.
bool ProfileFile::HasKeys(std::string_view section) const
{
    auto it = m_byName.find(FoldProfileName(section));
    if (it == m_byName.end()) return false;
    for (std::size_t i : it->second) {
        const Section& s = m_sections[i];
        if (s.deleted) continue;
        for (const auto& l : s.lines)
            if (l.isKey && l.hasValue && !l.name.empty() && l.name[0] != ';') return true;
        return false;
    }
    return false;
}

void ProfileFile::SetString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string clean(Trim(value));
    for (char& c : clean)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    std::string keyName(Trim(key));
    Section* s = Find(section);
    if (!s) {
        // A file whose last line has no line end gets one before the new section.
        for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it) {
            if (it->deleted) continue;
            // The last line that Text will write: a section's last line, or its header when it has
            // no lines.
            Line* last = !it->lines.empty() ? &it->lines.back() : (it->hasHeader ? &it->header : nullptr);
            if (last) {
                if (!EndsLine(last->eol)) last->eol = "\r\n";
                break;
            }
        }
        Section fresh;
        fresh.hasHeader = true;
        fresh.name = std::string(Trim(section));
        fresh.header.raw = "[" + fresh.name + "]";
        fresh.header.eol = "\r\n";
        m_sections.push_back(std::move(fresh));
        m_byName[FoldProfileName(m_sections.back().name)].push_back(m_sections.size() - 1);
        // Taken after push_back, which may move the sections and leave older pointers dangling.
        s = &m_sections.back();
    }
    auto it = s->firstKey.find(FoldProfileName(keyName));
    if (it != s->firstKey.end()) {
        Line& line = s->lines[it->second];
        // An equal value leaves raw alone, spacing included. Otherwise the line is rebuilt with
        // the file's own spelling of the name: "Key = old" becomes "Key=new".
        if (line.hasValue && line.value == clean) return;
        line.raw = line.name + "=" + clean;
        line.value = clean;
        line.hasValue = true;
        if (!EndsLine(line.eol)) line.eol = "\r\n";
        return;
    }
    // New keys go after the section's last key, before trailing blank lines.
    std::size_t at = s->lines.size();
    while (at > 0 && !s->lines[at - 1].isKey) --at;
    // The key line above must end, or the new one would join it; with no key above, the header
    // needs the line end.
    if (at > 0 && !EndsLine(s->lines[at - 1].eol)) s->lines[at - 1].eol = "\r\n";
    if (at == 0 && !EndsLine(s->header.eol)) s->header.eol = "\r\n";
    Line line = ParseKeyLine(keyName + "=" + clean, "\r\n");
    line.name = keyName;
    line.value = clean;
    line.hasValue = true;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    // The insert brought in a key that firstKey does not know yet, so the section is indexed
    // again; its position is its distance from the start of the vector.
    Index(static_cast<std::size_t>(s - m_sections.data()));
}

void ProfileFile::DeleteSection(std::string_view section)
{
    if (Section* s = Find(section)) {
        // Marked and not erased, since erasing would shift the positions that m_byName holds for
        // later sections.
        s->deleted = true;
        s->lines.clear();
        s->firstKey.clear();
    }
}

std::string ProfileFile::Text() const
{
    std::string out;
    for (const auto& s : m_sections) {
        if (s.deleted) continue;
        if (s.hasHeader) out += s.header.raw + s.header.eol;
        for (const auto& l : s.lines) out += l.raw + l.eol;
    }
    return out;
}

bool ProfileFile::Save(const std::string& path, unsigned long* error) const
{
    auto fail = [&](DWORD code) {
        if (error) *error = code;
        return false;
    };
    std::string text = Text();
    std::string tmp = path + ".new";
    HANDLE h =
        CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(GetLastError());
    DWORD written = 0;
    BOOL ok = text.empty() || WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    DWORD code = GetLastError();
    // Flushed before the move, so the old file is not replaced while the new data is still only in
    // the cache.
    ok = ok && written == text.size() && FlushFileBuffers(h);
    if (ok)
        code = 0;
    else if (code == 0)
        code = ERROR_WRITE_FAULT;
    // The new file was opened without sharing, so it can be neither deleted nor moved until this
    // handle is closed.
    CloseHandle(h);
    if (!ok) {
        DeleteFileA(tmp.c_str());
        return fail(code);
    }
    // A read-only target is refused here, so a protected user.lst stays as it is.
    DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY)) {
        DeleteFileA(tmp.c_str());
        return fail(ERROR_ACCESS_DENIED);
    }
    if (!MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Read before DeleteFileA, which could overwrite it.
        code = GetLastError();
        DeleteFileA(tmp.c_str());
        // A target another program holds open without letting it be deleted
        // is refused as access denied; an open for deletion tells that case.
        if (code == ERROR_ACCESS_DENIED && HeldOpen(path)) code = ERROR_SHARING_VIOLATION;
        return fail(code);
    }
    if (error) *error = 0;
    return true;
}
