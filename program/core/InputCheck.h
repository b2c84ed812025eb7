#pragma once
// Checks of typed addresses and names, and the input-method switch.
#include <windows.h>

#include <cstdint>
#include <string>

void ImeOff(HWND hWnd);
bool HasDoubleByteChar(const std::string& text);
bool IsIpChars(const std::string& text, int16_t kind);
bool IpAddressCheck(const std::string& text, int16_t kind);
