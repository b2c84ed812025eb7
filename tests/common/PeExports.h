#pragma once
// Reads the export directory of a PE file from disk, so a wrong decoration or
// ordinal in a .def file fails a test instead of a caller at run time.
#include <cstdint>
#include <string>
#include <vector>

struct PeExport {
    std::string name;       // empty for an export by ordinal only
    std::uint32_t ordinal;  // biased ordinal, as callers see it
    bool operator==(const PeExport&) const = default;
};

// Throws std::runtime_error when the file is missing or not a valid PE image.
std::vector<PeExport> ReadPeExports(const std::string& path);

constexpr std::uint16_t kPeMachineI386 = 0x14c;
constexpr std::uint16_t kPeMachineAmd64 = 0x8664;
// The COFF machine field; throws as ReadPeExports does.
std::uint16_t ReadPeMachine(const std::string& path);

// Compares the DLL's exports with the expected list (order-insensitive) and
// reports every missing, surplus or misnumbered entry as a gtest failure.
void ExpectExportsExactly(const std::string& dllPath, const std::vector<PeExport>& expected);

// ExpectExportsExactly for the tested build of a DLL of ours and, when that is
// the x86_64 build, for the i686 deliverable too, where stdcall decoration can
// go wrong. The 32-bit file checked must be an i386 image.
void ExpectExportsInBothBuilds(const std::string& dllName, const std::vector<PeExport>& expected);

// Checks that the DLL beside the test and, when that is the x86_64 build, the
// i686 deliverable carry the version resource callers read: file version
// 1.0.0.0, product "Kestrune", the DLL's own original file name.
void ExpectVersionResource(const std::string& dllName);
