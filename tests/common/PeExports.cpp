/*
 * Parses PE files straight from disk, without loading them, and turns what it finds into gtest
 * failures. The image is read whole into a byte vector, and the header and table fields are
 * fetched through bounds-checked little-endian readers that throw on a short file. Tables inside
 * the image are named by RVA, so the section list has to be built before any of them can be found.
 * The checks at the end run this, and the version resource calls, over the path list from
 * BothBuilds.
 */
#include "PeExports.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <utility>

#include "TestPaths.h"

namespace {

std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t off)
{
    if (off + 4 > b.size()) throw std::runtime_error("PE read past end");
    // The top byte is widened to unsigned first: shifted by 24 as a plain int, a value of 0x80 or
    // more would reach the sign bit.
    return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (std::uint32_t(b[off + 3]) << 24);
}
std::uint16_t U16(const std::vector<unsigned char>& b, std::size_t off)
{
    if (off + 2 > b.size()) throw std::runtime_error("PE read past end");
    return std::uint16_t(b[off] | (b[off + 1] << 8));
}

struct Section {
    std::uint32_t va, vsize, raw, rawSize;
};

std::size_t RvaToOffset(const std::vector<Section>& secs, std::uint32_t rva)
{
    for (const auto& s : secs) {
        // The larger of the two sizes counts, as the size in memory and the size on disk may
        // differ either way. With va 0x1000 and raw 0x400, RVA 0x1234 becomes file offset 0x634.
        std::uint32_t span = std::max(s.vsize, s.rawSize);
        if (rva >= s.va && rva < s.va + span) return s.raw + (rva - s.va);
    }
    throw std::runtime_error("RVA outside every section");
}

std::string CString(const std::vector<unsigned char>& b, std::size_t off)
{
    std::string s;
    while (off < b.size() && b[off] != 0) s.push_back(char(b[off++]));
    // The loop stops at a zero byte or at the end of the file; only the first is a complete name.
    if (off >= b.size()) throw std::runtime_error("unterminated export name");
    return s;
}

// The whole file and the offset of its COFF header.
std::pair<std::vector<unsigned char>, std::size_t> ReadPeImage(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') throw std::runtime_error("not an MZ image");
    // The 0x40 byte minimum checked above guarantees that this field, the offset of the PE
    // signature, is there. The COFF header starts right after the four signature bytes.
    std::size_t pe = U32(b, 0x3c);
    if (U32(b, pe) != 0x00004550) throw std::runtime_error("no PE signature");
    return {std::move(b), pe + 4};
}

}  // namespace

std::uint16_t ReadPeMachine(const std::string& path)
{
    const auto [b, coff] = ReadPeImage(path);
    return U16(b, coff);
}

std::vector<PeExport> ReadPeExports(const std::string& path)
{
    const auto [b, coff] = ReadPeImage(path);
    // Offsets within the 20-byte COFF header: the section count at 2, the size of the optional
    // header at 16. The section table follows the optional header, so its place depends on that
    // size.
    std::uint16_t nsec = U16(b, coff + 2);
    std::uint16_t optSize = U16(b, coff + 16);
    std::size_t opt = coff + 20;
    std::uint16_t magic = U16(b, opt);
    // Magic 0x20b marks PE32+, whose wider fields push the data directories from offset 96 to 112.
    // The export directory is the first entry.
    std::size_t dataDir = opt + (magic == 0x20b ? 112 : 96);
    std::uint32_t expRva = U32(b, dataDir);
    std::vector<Section> secs;
    std::size_t sec = opt + optSize;
    for (int i = 0; i < nsec; ++i, sec += 40)
        secs.push_back({U32(b, sec + 12), U32(b, sec + 8), U32(b, sec + 20), U32(b, sec + 16)});
    std::vector<PeExport> out;
    // An image without an export directory is valid and gives an empty list, not an exception.
    if (expRva == 0) return out;
    std::size_t ed = RvaToOffset(secs, expRva);
    std::uint32_t base = U32(b, ed + 16);
    std::uint32_t nFuncs = U32(b, ed + 20);
    std::uint32_t nNames = U32(b, ed + 24);
    std::size_t funcs = RvaToOffset(secs, U32(b, ed + 28));
    // Without names these table RVAs may be zero, which RvaToOffset could reject, so they are
    // looked up only when there are names.
    std::size_t names = nNames ? RvaToOffset(secs, U32(b, ed + 32)) : 0;
    std::size_t ords = nNames ? RvaToOffset(secs, U32(b, ed + 36)) : 0;
    std::map<std::uint32_t, std::string> named;
    // The name and ordinal tables run in parallel: entry i of the second is the function index
    // that name i belongs to. The index does not include the base, so with base 5 an entry of 2
    // names the export with ordinal 7.
    for (std::uint32_t i = 0; i < nNames; ++i) {
        std::uint16_t idx = U16(b, ords + 2 * i);
        named[idx] = CString(b, RvaToOffset(secs, U32(b, names + 4 * i)));
    }
    for (std::uint32_t i = 0; i < nFuncs; ++i) {
        if (U32(b, funcs + 4 * i) == 0) continue;  // hole in the ordinal range
        auto it = named.find(i);
        out.push_back({it == named.end() ? std::string() : it->second, base + i});
    }
    return out;
}

void ExpectExportsExactly(const std::string& dllPath, const std::vector<PeExport>& expected)
{
    std::vector<PeExport> actual;
    try {
        actual = ReadPeExports(dllPath);
    } catch (const std::exception& e) {
        // A missing or malformed file becomes a failure of this test, and the exception goes no
        // further.
        ADD_FAILURE() << dllPath << ": " << e.what();
        return;
    }
    // Name and ordinal form one key, so a wrong number shows up twice: with Open#3 expected and
    // Open#4 found, the first is reported as lacking and the second as unexpected.
    auto key = [](const PeExport& e) { return e.name + "#" + std::to_string(e.ordinal); };
    std::map<std::string, bool> want, have;
    for (const auto& e : expected) want[key(e)] = true;
    for (const auto& e : actual) have[key(e)] = true;
    for (const auto& [k, _] : want)
        if (!have.count(k)) ADD_FAILURE() << dllPath << " lacks export " << k;
    for (const auto& [k, _] : have)
        if (!want.count(k)) ADD_FAILURE() << dllPath << " has unexpected export " << k;
}

namespace {

// The DLL beside the test and, when the tests run the x86_64 build, its i686
// deliverable as well; empty when the harness did not say where that is. Every
// 32-bit path must hold an i386 image, or the checks would read the wrong build.
std::vector<std::string> BothBuilds(const std::string& dllName)
{
    std::vector<std::string> paths{BinFile(dllName)};
    if constexpr (sizeof(void*) != 4) {
        const char* i686 = std::getenv("KESTRUNE_I686_BIN");
        if (!i686) return {};
        paths.push_back(std::string(i686) + "\\" + dllName);
    }
    // The last path is the 32-bit file in either case: the only entry in a 32-bit run, the i686
    // one otherwise. A wrong machine is reported, yet the paths are still returned and checked.
    const std::string& deliverable = paths.back();
    try {
        EXPECT_EQ(ReadPeMachine(deliverable), kPeMachineI386) << deliverable;
    } catch (const std::exception& e) {
        ADD_FAILURE() << deliverable << ": " << e.what();
    }
    return paths;
}

}  // namespace

void ExpectExportsInBothBuilds(const std::string& dllName, const std::vector<PeExport>& expected)
{
    const auto paths = BothBuilds(dllName);
    ASSERT_FALSE(paths.empty()) << "KESTRUNE_I686_BIN is set by scripts/test";
    for (const auto& path : paths) ExpectExportsExactly(path, expected);
}

void ExpectVersionResource(const std::string& dllName)
{
    const auto paths = BothBuilds(dllName);
    ASSERT_FALSE(paths.empty()) << "KESTRUNE_I686_BIN is set by scripts/test";
    for (const std::string& path : paths) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << path;
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data())) << path;
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT len = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len)) << path;
        // The block must be long enough for the whole structure before its fields are read.
        ASSERT_GE(len, sizeof(VS_FIXEDFILEINFO)) << path;
        // Each half packs two 16-bit parts: 0x00010000 is 1 and 0, and with a low half of 0 that
        // makes 1.0.0.0.
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u) << path;
        EXPECT_EQ(fixed->dwFileVersionLS, 0u) << path;
        auto text = [&](const char* key) {
            char* value = nullptr;
            UINT n = 0;
            // Strings are stored per language and code page, and only this one table is searched.
            // A missing key gives an empty string, which fails the comparisons below instead of
            // reading through null.
            const std::string query = std::string("\\StringFileInfo\\040904b0\\") + key;
            if (!VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &n) || !value)
                return std::string();
            return std::string(value);
        };
        EXPECT_EQ(text("FileVersion"), "1.0.0.0") << path;
        EXPECT_EQ(text("ProductName"), "Kestrune") << path;
        EXPECT_EQ(text("OriginalFilename"), dllName) << path;
    }
}
