/*
 * Locates the test executable's folder, and creates and deletes scratch folders. MakeScratchDir
 * calls RemoveTree first, so a leftover tree of the same name is gone before the folder is
 * created.
 */
#include "TestPaths.h"

#include <windows.h>

#include <atomic>
#include <string>

std::string BinDir()
{
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    std::string p(buf, n);
    auto cut = p.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : p.substr(0, cut);
}

std::string BinFile(const std::string& fileName)
{
    return BinDir() + "\\" + fileName;
}

// The process id separates test programs running at once, and seq separates calls within one: tag
// cfg in process 1234 gives kestrune-cfg-1234-0, then kestrune-cfg-1234-1.
std::string MakeScratchDir(const std::string& tag)
{
    static std::atomic<int> seq{0};
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    std::string dir = std::string(tmp) + "kestrune-" + tag + "-" + std::to_string(GetCurrentProcessId()) +
                      "-" + std::to_string(seq++);
    RemoveTree(dir);
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            if (n == "." || n == "..") continue;
            std::string full = path + "\\" + n;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                // DeleteFileA refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(h, &fd));
        // An open search handle would keep the directory from being removed below.
        FindClose(h);
    }
    RemoveDirectoryA(path.c_str());
}
