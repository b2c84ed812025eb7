#pragma once
// Dapplin.dll: the progress indicator, the connecting dialog and the error box
// shown for the projector-control library. Every export is stdcall and returns
// a 32-bit integer; texts are ANSI (the system code page).
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Error box keyed by the caller's function number (0..43) and its error code.
// detailed != 0: title, code, function name and message; note == 1 appends the
// network-settings note; caption null or empty: the library's default caption.
// 0 shown and closed, -1 nothing shown.
int WINAPI PJDispErrorMessageBox(int funcNo, int errCode, int detailed, const char* caption, int note);

// Progress indicator. totalBlocks/sentBlocks use their low 16 bits.
// startTick 0 = now (open) or keep (status).
int WINAPI PjDispOpenIndicDialog(const char* path, unsigned int totalBlocks, unsigned int startTick);
int WINAPI PjDispUpdateStatusIndicDialog(int state, int totalBlocks, int startTick);
int WINAPI PjDispUpdateBlockIndicDialog(int sentBlocks);
int WINAPI PjDispCloseIndicDialog(void);
// Writes the phase code, -2 when cancelled, -1 when none; always returns 0.
int WINAPI PjDispCheckIndicDialog(int* phase);
// isPath != 0: a new path; 0 with text: a message in the path field; 0 without
// text: the kept path again.
int WINAPI PjDispUpdatePathMsgIndicDialog(const char* text, int isPath);

// Connecting dialog. port uses its low 16 bits.
int WINAPI PjDispOpenConnectDialog(const char* host, int port);
int WINAPI PjDispCheckConnectDialog(void);
int WINAPI PjDispCloseConnectDialog(void);

// Offset added to every string id: 0 Japanese (the default), 4000 English.
int WINAPI PjDispSetDllLanguage(int offset);

// Pointer types for callers that load the library by full path.
typedef int(WINAPI* PFN_PJDispErrorMessageBox)(int, int, int, const char*, int);
typedef int(WINAPI* PFN_PjDispOpenIndicDialog)(const char*, unsigned int, unsigned int);
typedef int(WINAPI* PFN_PjDispUpdateStatusIndicDialog)(int, int, int);
typedef int(WINAPI* PFN_PjDispUpdateBlockIndicDialog)(int);
typedef int(WINAPI* PFN_PjDispCloseIndicDialog)(void);
typedef int(WINAPI* PFN_PjDispCheckIndicDialog)(int*);
typedef int(WINAPI* PFN_PjDispUpdatePathMsgIndicDialog)(const char*, int);
typedef int(WINAPI* PFN_PjDispOpenConnectDialog)(const char*, int);
typedef int(WINAPI* PFN_PjDispCheckConnectDialog)(void);
typedef int(WINAPI* PFN_PjDispCloseConnectDialog)(void);
typedef int(WINAPI* PFN_PjDispSetDllLanguage)(int);

#ifdef __cplusplus
}
#endif
