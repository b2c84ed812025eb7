// Precompiled once and reused by every test: the headers nearly all of them
// include, which took most of a test source's parse time.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
