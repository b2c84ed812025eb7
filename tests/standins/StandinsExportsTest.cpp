// The stand-ins' export tables (both builds: i686 is where stdcall names go
// wrong) and the version resources the program's version box reads.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PeExports.h"
#include "Quorrane.h"
#include "StandinsBinding.h"
#include "TestPaths.h"

namespace {

// Lists the expected exports of both DLLs as name and ordinal pairs for the check of the two
// builds, then calls PJGetFileVersion through its looked-up export. A name's place in its list is
// its expected ordinal, so inserting or moving one shifts each ordinal after it. The version tests
// pass names in fixed-size buffers: bare DLL names must give a version, while the refused ones
// must leave the caller's buffer unchanged.
std::vector<PeExport> Named(std::initializer_list<const char*> names)
{
    // Ordinals follow the .def order, counted from 1.
    std::vector<PeExport> out;
    std::uint32_t ordinal = 1;
    for (const char* n : names) out.push_back({n, ordinal++});
    return out;
}

// Counting from 1, USBStart is ordinal 1, PJGetFileVersion 18 and PJAnyCommand 41.
const std::vector<PeExport> kQuorrane = Named({
    "USBStart",
    "USBConnectPjChangeCheck",
    "USBConnectPjGet",
    "USBConnectPjUpdate",
    "PJSetDllLanguage",
    "PJSetImageQuality",
    "PJSetLanRecoveryParameter",
    "PJCommDevSetAckTimeoutAndReSendCount",
    "PJCommDevOpen",
    "PJCommDevCheckOpenStatus",
    "PJCommDevClose",
    "PJCommDevGetLastError",
    "PJCommDevIsDialogCancel",
    "PJCommDevClosePcViewerDialog",
    "PJGetConnectLogTime",
    "PJGetFunctionResult",
    "PJNoticeDirectoryChange",
    "PJGetFileVersion",
    "PJSetPower",
    "PJSetInput",
    "PJSetPictureMute",
    "PJSetSoundMute",
    "PJSetOsdMute",
    "PJSetGain",
    "PJSetProjectorName",
    "PJSetImageSensorControl",
    "PJGetStatus",
    "PJGetRunningStatus",
    "PJGetGain2",
    "PJGetHourMeter",
    "PJGetUsageInformation",
    "PJGetLampTimeInformation",
    "PJGetSourceInformation2",
    "PJGetErrorStatus",
    "PJGetInputTerminalInformation",
    "PJGetInputTerminalName",
    "PJGetPjSettingInformation",
    "PJGetProjectorName",
    "PJGetTestPatternInformation",
    "PJGetImageSensorPicture",
    "PJAnyCommand",
});

const std::vector<PeExport> kTessvik =
    Named({"PjSearchCreate", "PjSearchStart2", "PjSearchStop", "PjSearchDestroy"});

TEST(StandinExports, MatchInBothBuilds)
{
    ExpectExportsInBothBuilds("Quorrane.dll", kQuorrane);
    ExpectExportsInBothBuilds("Tessvik.dll", kTessvik);
}

TEST(QuorraneFileVersion, ReadsTheVersionOfABinaryInTheProgramFolder)
{
    for (const char* file : {"Quorrane.dll", "Tessvik.dll"}) {
        char name[QR_TEXT_BUF] = {};
        char version[QR_TEXT_BUF];
        // Filled with 'x' so the comparison passes only if the call writes its own terminator.
        memset(version, 'x', sizeof version);
        strcpy(name, file);
        EXPECT_EQ(QR(PJGetFileVersion)(name, version), 0) << file;
        EXPECT_STREQ(version, "1.0.0.1") << file;
    }
}

TEST(QuorraneFileVersion, RefusesMissingFilesAndPathsOutsideTheFolder)
{
    // A file without a version resource exists in the folder: the test itself.
    char self[MAX_PATH];
    // The call fills self before the string is built from it, and its return value is the length
    // without the terminator.
    std::string exe(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    const std::string exeName = exe.substr(exe.find_last_of("\\/") + 1);
    // "C:Quorrane.dll" is relative to a drive and holds no slash, so a check for separators alone
    // would let it through.
    for (const std::string& name :
         {std::string("NoSuchLibrary.dll"), std::string("..\\Quorrane.dll"), BinFile("Quorrane.dll"),
          std::string("C:Quorrane.dll"), exeName, std::string("")}) {
        char n[QR_TEXT_BUF] = {};
        // std::string::copy adds no terminator; the zeroed buffer and the limit of one less supply
        // it.
        name.copy(n, QR_TEXT_BUF - 1);
        char version[QR_TEXT_BUF] = "untouched";
        EXPECT_NE(QR(PJGetFileVersion)(n, version), 0) << name;
        EXPECT_STREQ(version, "untouched") << name;
    }
}

}  // namespace
