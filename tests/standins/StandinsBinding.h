#pragma once
// The tests bind the stand-ins as the program does: loaded by full path from
// the program's folder, each function looked up by its exported name.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "TestPaths.h"

inline HMODULE StandinDll(const char* file)
{
    HMODULE m = LoadLibraryA(BinFile(file).c_str());
    if (!m) throw std::runtime_error(std::string("cannot load ") + file);
    return m;
}

template <typename Fn>
Fn StandinFn(HMODULE m, const char* name)
{
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    if (!fn) throw std::runtime_error(std::string("no export ") + name);
    return fn;
}

// QR(PJGetStatus)(...) calls Quorrane.dll's export; TV(...) Tessvik.dll's.
#define QR(name) (StandinFn<decltype(&::name)>(StandinDll("Quorrane.dll"), #name))
#define TV(name) (StandinFn<decltype(&::name)>(StandinDll("Tessvik.dll"), #name))
