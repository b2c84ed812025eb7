#pragma once
// Window procedures put in front of two controls of the main window: the
// edit-end hook of a label edit (tree or list, one window at a time) and the
// tree hook that repaints the group tree after a horizontal scroll.
#include <windows.h>

#include "core/Globals.h"

VBool StartHook(HWND& hwnd);
VBool StopHook();
VBool StartHook2(HWND& hwnd);
VBool StopHook2();
LRESULT CALLBACK LabelEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TreeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Module state: the hooked windows and the procedures they had (0: no hook).
extern HWND LabelEditHookWnd;
extern WNDPROC LabelEditPrevProc;
extern HWND TreeHookWnd;
extern WNDPROC TreePrevProc;
