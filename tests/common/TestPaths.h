#pragma once
#include <string>

// Folder of the running test executable (where every built exe and DLL lies).
std::string BinDir();
// BinDir() + "\\" + fileName.
std::string BinFile(const std::string& fileName);
// A fresh, empty scratch folder under %TEMP% for one test; removed by the caller.
std::string MakeScratchDir(const std::string& tag);
void RemoveTree(const std::string& path);
