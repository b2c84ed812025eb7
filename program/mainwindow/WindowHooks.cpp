/*
 * Subclasses two windows by swapping their window procedures, each hook keeping its window and
 * former procedure in its own pair of globals. The start and stop functions share one install and
 * one remove routine, and a saved procedure that is not null marks the hook as in place. The
 * replacement procedures pass a message on first and act afterwards; the label-edit one also takes
 * itself out once the edit ends.
 */
#include "mainwindow/WindowHooks.h"

#include "settings/Groups.h"

HWND LabelEditHookWnd = nullptr;
WNDPROC LabelEditPrevProc = nullptr;
HWND TreeHookWnd = nullptr;
WNDPROC TreePrevProc = nullptr;

namespace {

VBool Install(HWND hwnd, HWND& hookedWnd, WNDPROC& prevProc, WNDPROC proc)
{
    // A second install over a live hook would overwrite the saved procedure, and on the same
    // window proc would then call itself without end.
    if (prevProc) return kFalse;
    hookedWnd = hwnd;
    // A failed call gives 0, which leaves the hook counted as not in place.
    prevProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    return kTrue;
}

VBool Remove(HWND& hookedWnd, WNDPROC& prevProc)
{
    if (!prevProc) return kFalse;
    SetWindowLongPtrA(hookedWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevProc));
    hookedWnd = nullptr;
    prevProc = nullptr;
    return kTrue;
}

bool EndsEdit(UINT msg, WPARAM wParam)
{
    if (msg == WM_KEYUP) return wParam == VK_RETURN || wParam == VK_ESCAPE;
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN;
}

}  // namespace

VBool StartHook(HWND& hwnd)
{
    return Install(hwnd, LabelEditHookWnd, LabelEditPrevProc, LabelEditWndProc);
}

VBool StopHook()
{
    return Remove(LabelEditHookWnd, LabelEditPrevProc);
}

VBool StartHook2(HWND& hwnd)
{
    return Install(hwnd, TreeHookWnd, TreePrevProc, TreeWndProc);
}

VBool StopHook2()
{
    return Remove(TreeHookWnd, TreePrevProc);
}

LRESULT CALLBACK LabelEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool ends = EndsEdit(msg, wParam);
    // Copied before the call, since a nested message that ends the edit empties the global through
    // StopHook.
    const WNDPROC prev = LabelEditPrevProc;
    const LRESULT result =
        prev ? CallWindowProcA(prev, hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
    if (ends) {
        GroupTbl.LabelEditIdle = kTrue;
        StopHook();
    }
    return result;
}

LRESULT CALLBACK TreeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC prev = TreePrevProc;
    const LRESULT result =
        prev ? CallWindowProcA(prev, hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_HSCROLL) InvalidateRect(hwnd, nullptr, TRUE);
    return result;
}
