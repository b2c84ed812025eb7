// Load and save of user.lst with 500, 1000 and 2000 settings in 100 groups,
// through the file model, next to the same work done key by key with the
// system's profile functions on the same file.
//   UserListBench [--profile-max N]   (profile functions up to N settings; default 1000)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "UserListGen.h"
#include "BenchTimes.h"
#include "core/MsgBox.h"
#include "settings/DevSetting.h"
#include "settings/Groups.h"
#include "settings/UserList.h"

namespace {

using bench::Clock;
using bench::CpuMs;
using bench::MsSince;

// Stands in for the message box: the text goes to stderr, clear of the result table on stdout, and
// the caller gets IDOK at once, so a run never waits for a click.
int NoBox(const std::string& text, const std::string&, uint32_t)
{
    std::fprintf(stderr, "message: %s\n", text.c_str());
    return IDOK;
}

void Reset()
{
    DevSettingClear();
    GroupDataReset();
    // RunModel indexes this table by the number of settings read, so 2257 must stay above the
    // largest size in main, now 2000.
    SettingGroupTbl.assign(2257, SettingGroup{});
    settings::ForgetKnownSections();
}

// Times are in milliseconds: load and save are elapsed time, loadCpu and saveCpu processor time.
// RunProfileFunctions leaves the two processor figures at 0.
struct Figures {
    double load = 0, save = 0, loadCpu = 0, saveCpu = 0;
    int read = 0;
};

// Needs a freshly generated file at path and saves over it, so main writes the file again before
// each round.
Figures RunModel(const std::string& path)
{
    Figures f;
    Reset();
    double c = CpuMs();
    auto t = Clock::now();
    {
        // The inner braces end the session before the clock is read, so its closing work counts as
        // load time.
        settings::UserListSession session(path);
        GroupListDataLoadFile(path);
        ReadSettingList(path);
    }
    f.load = MsSince(t);
    f.loadCpu = CpuMs() - c;
    f.read = DevStoreCount();
    // Every setting renamed and every membership changed: the whole file is touched.
    for (int i = 0; i < DevStoreCount(); ++i) DevSetStoreNames[static_cast<std::size_t>(i)] += " (moved)";
    for (int r = 0; r < f.read; ++r) SettingGroupTbl[static_cast<std::size_t>(r)].ListFlag = 2;
    // The 100 matches the group count written by GenerateUserList; change both together.
    for (int s = 0; s < 100; ++s) GroupTbl.EditFlag[static_cast<std::size_t>(s)] = 2;
    // Both clocks restart here, which keeps the edits above out of the save time.
    c = CpuMs();
    t = Clock::now();
    {
        settings::UserListSession session(path);
        WriteSettingList(path);
        GroupListDataSaveFile(path);
        // Commit follows both writers, and it and the end of the session fall inside the timed
        // save.
        session.Commit();
    }
    f.save = MsSince(t);
    f.saveCpu = CpuMs() - c;
    return f;
}

// The same keys, one call of the system's profile functions each.
Figures RunProfileFunctions(const std::string& path, int settings)
{
    Figures f;
    char buf[325];
    const char* keys[] = {"SettingName", "DeviceType", "LanType",   "IPAddress",
                          "LanPort",     "Enabled",    "LastPjName"};
    auto t = Clock::now();
    GetPrivateProfileStringA("Header Info", "MagicCode", "", buf, 256, path.c_str());
    // The generated file holds groups 001 to 100, so the calls for 101 to 256 find no key and
    // return the empty default.
    for (int g = 1; g <= 256; ++g) {
        char key[8];
        std::snprintf(key, sizeof key, "%03d", g);
        GetPrivateProfileStringA("Group", key, "", buf, sizeof buf, path.c_str());
    }
    for (int n = 1; n <= settings; ++n) {
        const std::string section = SettingSectionName(n);
        for (const char* k : keys) GetPrivateProfileStringA(section.c_str(), k, "", buf, 256, path.c_str());
        GetPrivateProfileStringA(section.c_str(), "GroupList", "", buf, sizeof buf, path.c_str());
        // Counts the sections asked for, not those found, so read always equals settings here.
        ++f.read;
    }
    f.load = MsSince(t);
    t = Clock::now();
    WritePrivateProfileStringA("Header Info", "RevCode", "Rev.1.0", path.c_str());
    // Eight calls per setting: 1000 settings make 8000 writes, besides the one for the header.
    for (int n = 1; n <= settings; ++n) {
        const std::string section = SettingSectionName(n);
        const std::string name = "Projector " + std::to_string(n) + " (moved)";
        WritePrivateProfileStringA(section.c_str(), "SettingName", name.c_str(), path.c_str());
        WritePrivateProfileStringA(section.c_str(), "DeviceType", "LAN", path.c_str());
        WritePrivateProfileStringA(section.c_str(), "LanType", "IP", path.c_str());
        WritePrivateProfileStringA(section.c_str(), "IPAddress", "10.0.0.1", path.c_str());
        WritePrivateProfileStringA(section.c_str(), "LanPort", "7142", path.c_str());
        WritePrivateProfileStringA(section.c_str(), "Enabled", "True", path.c_str());
        WritePrivateProfileStringA(section.c_str(), "LastPjName", "PJ", path.c_str());
        WritePrivateProfileStringA(section.c_str(), "GroupList", "1,2,3", path.c_str());
    }
    // With all three names null the call asks the system to flush its cached profile data; it
    // belongs to the timed save.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    f.save = MsSince(t);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    int profileMax = 1000;
    // Stopping at argc - 1 keeps argv[i + 1] valid, so a trailing option without a number is
    // ignored. A value that is not a number becomes 0, which skips every profile run.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--profile-max") == 0) profileMax = std::atoi(argv[i + 1]);
    core::MessageBoxHook() = NoBox;
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    const std::string path = std::string(tmp) + "kestrune-bench-user.lst";

    std::printf("%-9s %-22s %10s %10s %8s\n", "settings", "how", "load ms", "save ms", "read");
    for (int n : {500, 1000, 2000}) {
        const std::string text = bench::GenerateUserList(n);
        // Five rounds: the median, and the worst next to it (the save waits for the disk).
        std::vector<Figures> rounds;
        for (int r = 0; r < 5; ++r) {
            // The temporary stream closes at the end of this statement, so the file is complete
            // before RunModel opens it. Binary mode keeps the generated CR LF pairs as they are.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
            rounds.push_back(RunModel(path));
        }
        // Sorts one field over the rounds: of five values, index 2 is the median and the last the
        // worst. Each field is sorted separately, so the load and save shown in a row may come
        // from different rounds.
        auto pick = [&](double Figures::*field, bool worst) {
            std::vector<double> v;
            for (const auto& f : rounds) v.push_back(f.*field);
            std::sort(v.begin(), v.end());
            return worst ? v.back() : v[v.size() / 2];
        };
        std::printf(
            "%-9d %-22s %10.1f %10.1f %8d   (worst of 5: load %.1f, save %.1f; cpu: load %.1f, save %.1f)\n",
            n, "file model, median", pick(&Figures::load, false), pick(&Figures::save, false), rounds[0].read,
            pick(&Figures::load, true), pick(&Figures::save, true), pick(&Figures::loadCpu, false),
            pick(&Figures::saveCpu, false));
        std::fflush(stdout);
        if (n <= profileMax) {
            // The last model round left renamed settings in the file, so the profile functions get
            // the generated text again. They run once, so their row is a single measurement, not a
            // median.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
            const Figures p = RunProfileFunctions(path, n);
            std::printf("%-9d %-22s %10.1f %10.1f %8d\n", n, "profile, key by key", p.load, p.save, p.read);
        } else {
            std::printf("%-9d %-22s %10s %10s\n", n, "profile, key by key", "skipped", "skipped");
        }
        std::fflush(stdout);
    }
    DeleteFileA(path.c_str());
    return 0;
}
