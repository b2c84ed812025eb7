#pragma once
// An in-memory profile (ini) file with the lookup rules of the system's
// private-profile functions. The system functions reopen and rewrite the whole
// file on every call, which is quadratic for user.lst; this reads it once,
// applies every change, and writes it once. Lines of sections that were not
// changed are written back byte for byte.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ProfileFile {
 public:
    // Reads the file; a missing or unreadable file gives an empty model and false.
    bool Load(const std::string& path);
    void Parse(std::string_view bytes);

    // As GetPrivateProfileString: the value up to its first zero byte
    // (surrounding matching quotes removed) or `def`, cut to bufferSize - 1
    // bytes without splitting a double-byte character; a lead byte that ends
    // the value, without its trail byte, is dropped. A key line without "="
    // reads as missing.
    std::string GetString(std::string_view section, std::string_view key, std::string_view def,
                          std::size_t bufferSize) const;
    // As GetPrivateProfileInt: missing or empty gives `def`; otherwise the
    // leading number (blanks, sign, 0x/0o/0b prefixes), wrapping at 32 bits;
    // no digits give 0.
    int GetInt(std::string_view section, std::string_view key, int def) const;
    // Section names in file order, duplicates included, unnamed lead-in excluded.
    std::vector<std::string> SectionNames() const;
    // The length GetPrivateProfileSectionNames reports for a buffer of `size`
    // bytes (size - 2 when the names do not fit).
    std::size_t SectionNamesLength(std::size_t size) const;
    bool HasSection(std::string_view section) const;
    // Names of the keys of the first section of that name (blank and comment lines excluded).
    // HasKeys answers whether there is one, without listing them.
    bool HasKeys(std::string_view section) const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    // As WritePrivateProfileString: changes the first matching key in place,
    // else appends it to the section, else appends the section. A line break
    // in the value becomes a blank, so a value can never start a line of its own.
    void SetString(std::string_view section, std::string_view key, std::string_view value);
    // Removes the first section of that name with all its lines.
    void DeleteSection(std::string_view section);

    std::string Text() const;
    // Writes a new file beside `path` and moves it over the old one only when
    // it is complete, so a failure leaves the old file as it was. On failure
    // returns false with the system error in `error`: ERROR_SHARING_VIOLATION
    // when another program holds the old file open.
    bool Save(const std::string& path, unsigned long* error = nullptr) const;

 private:
    struct Line {
        std::string raw;  // without the line end
        std::string eol;  // "\r\n", "\n"; "" or "\r" for a last line without one
        bool isKey = false;
        bool hasValue = false;
        std::string name, value;  // trimmed
    };
    struct Section {
        bool hasHeader = false;
        bool deleted = false;
        std::string name;
        Line header;
        std::vector<Line> lines;
        std::unordered_map<std::string, std::size_t> firstKey;  // folded name -> line
    };

    const Section* Find(std::string_view section) const;
    Section* Find(std::string_view section);
    const Line* FindKey(std::string_view section, std::string_view key) const;
    void Index(std::size_t sectionIndex);
    static Line ParseKeyLine(std::string raw, std::string eol);

    std::vector<Section> m_sections;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byName;  // folded -> sections in order
};

// Lookup key of the profile functions: ASCII letters folded, double-byte
// characters (whose trail bytes can look like letters) kept as they are.
std::string FoldProfileName(std::string_view name);
