#pragma once
// A projector table of plain records for the text and offline tests, and the
// language they read their texts in; both put back afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "command/PjInfo.h"

class RecordTableTest : public ::testing::Test {
 protected:
    explicit RecordTableTest(int32_t resIdOffset = 4000, size_t records = 16) : m_records(records)
    {
        m_savedOffset = ResIdOffset;
        ResIdOffset = resIdOffset;
    }
    void SetUp() override
    {
        m_savedTable = PjInfoTbl;
        m_savedCount = PjInfoCount;
        m_savedCmd = CmdPjIndex;
        PjInfoTbl.assign(m_records, PjInfo{});
        PjInfoCount = static_cast<int16_t>(m_records);
    }
    void TearDown() override
    {
        PjInfoTbl = m_savedTable;
        PjInfoCount = m_savedCount;
        CmdPjIndex = m_savedCmd;
        ResIdOffset = m_savedOffset;
    }
    PjInfo& Pj(size_t i = 0) { return PjInfoTbl[i]; }

 private:
    size_t m_records;
    int32_t m_savedOffset;
    std::vector<PjInfo> m_savedTable;
    int16_t m_savedCount = 0;
    int16_t m_savedCmd = 0;
};

// The 12 status bytes from its views: word A, bytes 4 and 5, word C.
inline std::array<uint8_t, 12> ErrBytes(uint32_t wordA, uint8_t byte4 = 0, uint8_t byte5 = 0,
                                        uint32_t wordC = 0)
{
    std::array<uint8_t, 12> b{};
    for (int i = 0; i < 4; ++i) {
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(wordA >> (8 * i));
        b[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(wordC >> (8 * i));
    }
    b[4] = byte4;
    b[5] = byte5;
    return b;
}

// A UTF-8 literal as the bytes of a code page.
inline std::string InCodePage(const char* utf8, UINT codePage)
{
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring w(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, w.data(), wide);
    const int size = WideCharToMultiByte(codePage, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, w.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size > 0 ? size - 1 : 0));
    return out;
}

// The zero-terminated text of a byte buffer, never reading past it.
template <size_t N>
std::string BufText(const std::array<uint8_t, N>& buf)
{
    size_t n = 0;
    while (n < N && buf[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(buf.data()), n);
}
