/*
 * Each test built on the fixture gets the settings globals reset before and after it, and its own
 * user.lst path, at which no file is made until the test writes one. Records built in memory go
 * into the device store, while file text is written and read back as raw bytes, so a test can
 * compare both sides of a load or save.
 */
#pragma once
// Clean program state, a scratch folder and recorded message boxes for the
// settings tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "command/PjInfoTblLink.h"
#include "../core/BoxRecorder.h"
#include "TestPaths.h"
#include "core/Globals.h"
#include "core/ResString.h"
#include "settings/DevSetting.h"
#include "settings/Groups.h"
#include "settings/UserList.h"

inline std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened gives an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& text)
{
    // Binary mode keeps each CR LF as given; existing content is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

inline void ResetSettingsState()
{
    DevSettingClear();
    GroupDataReset();
    // Valid indexes run from 0 to 2256.
    SettingGroupTbl.assign(2257, SettingGroup{});
    settings::ForgetKnownSections();
    PjInfoTblLinkReset();
    UsbPjCount = 0;
    UsbPjList.clear();
}

// A STORE record as the device-setting window leaves it.
inline DevSettingRec LanRec(const std::string& ip, const std::string& section = {}, uint8_t provisional = 0)
{
    DevSettingRec r{};
    // Defaults go in first, so the fields set below win over them.
    DevSettingDefaults(r);
    SetRecText(r.IpAddress, ip);
    SetRecText(r.SectoinName, section);
    r.bytSectionNameType = provisional;
    r.CurrentPj = 1;
    return r;
}

inline void StoreAppend(const DevSettingRec& r, const std::string& name)
{
    // The index is taken before the record is stored, so record and name share one slot: with two
    // stored, both go to 2.
    const auto i = static_cast<int16_t>(DevStoreCount());
    DevStoreSet(i, r);
    uint8_t buf[257];
    SetRecText(buf, name);
    DevStoreSetName(i, buf);
}

class SettingsTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ResetSettingsState();
        ResIdOffset = 4000;  // English texts
        m_dir = MakeScratchDir("userlst");
        m_path = m_dir + "\\user.lst";
    }
    void TearDown() override
    {
        // A read-only file could not be deleted, so its attributes are cleared first.
        SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveTree(m_dir);
        ResetSettingsState();
    }
    std::string BoxTexts() const
    {
        std::string s;
        for (const auto& b : BoxRecorder::Boxes()) s += b.text + "|";
        return s;
    }

    BoxRecorder m_boxes;
    std::string m_dir, m_path;
};

inline const std::string kHead = "[Header Info]\r\nMagicCode=417-3052-893-2-6C\r\nRevCode=Rev.1.0\r\n";
