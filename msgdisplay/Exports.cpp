// The eleven exports. Nothing may throw across them: each catches at its door.
#include "Dapplin.h"

#include <cstdio>
#include <new>

#include "ConnectDialog.h"
#include "DispCore.h"
#include "DispText.h"
#include "ErrorBox.h"
#include "IndicDialog.h"
#include "res/resource.h"

using namespace dapplin;

namespace {

// The update functions' guards, in their order: 0 means go on.
int IndicGuard()
{
    const DispApp& app = App();
    // Tested before the pointer: after a cancel the dialog has already cleared its slot and
    // deleted itself, and the caller must get 1 for that, not the -1 of a dialog that was not
    // open.
    if (app.indicCancelled) return 1;
    if (!app.indic) return -1;
    if (app.indic->cancelled) return 1;
    return 0;
}

// The slot must not be null. It is taken by reference because the dialog's destruction handler can
// clear that same App() field and delete the object while DestroyWindow runs. Afterwards d may
// dangle, so it is compared with the slot first and used only if the slot still holds it.
template <class Dialog>
void DestroyDialog(Dialog*& slot)
{
    Dialog* d = slot;
    if (IsWindow(d->Hwnd())) DestroyWindow(d->Hwnd());
    if (slot == d) delete d;  // its destruction handler did not run
    slot = nullptr;
}

// Creates the dialog into its slot; -2 when it is gone afterwards.
template <class Dialog>
int CreateInto(Dialog*& slot, Dialog* d, int templateId)
{
    if (!d) return -2;
    // Filled before Create so that a dialog destroyed during creation can find and clear its own
    // slot, which is what the test after Create looks for.
    slot = d;
    EnsureCommonControls();
    bool created = d->Create(templateId);
    if (slot != d) return -2;  // destroyed during creation: already deleted
    // Creation failed but the object still exists, so it is freed here and the slot is emptied for
    // the next open.
    if (!created) {
        delete d;
        slot = nullptr;
        return -2;
    }
    ShowModeless(d->Hwnd());
    return 0;
}

// Close: 1 had been cancelled, 0 not, -1 none (1 when the last one was cancelled).
template <class Dialog>
int CloseDialog(Dialog*& slot, int lastCancelled)
{
    if (!slot) return lastCancelled ? 1 : -1;
    // Read before DestroyDialog, which deletes the object.
    int wasCancelled = slot->cancelled ? 1 : 0;
    DestroyDialog(slot);
    Wait(200);
    MessagePump();
    return wasCancelled;
}

}  // namespace

extern "C" {

int WINAPI PJDispErrorMessageBox(int funcNo, int errCode, int detailed, const char* caption, int note)
{
    try {
        std::string body;
        if (!BuildErrorText(funcNo, errCode, detailed != 0, note, body)) return -1;
        std::string cap = caption && *caption ? std::string(caption) : LoadStr(IDS_ERROR_CAPTION);
        // The stored handle may belong to a window that is gone; the box then appears without an
        // owner.
        HWND owner = IsWindow(App().mainWnd) ? App().mainWnd : nullptr;
        // MessageBox gives 0 when it could not show the box: nothing was shown.
        return ShowMessageBox(owner, body.c_str(), cap.c_str(), MB_OK | MB_ICONWARNING) == 0 ? -1 : 0;
    } catch (...) {
        return -1;
    }
}

int WINAPI PjDispOpenIndicDialog(const char* path, unsigned int totalBlocks, unsigned int startTick)
{
    try {
        DispApp& app = App();
        if (app.indic) {
            if (!app.indic->cancelled) return -1;
            DestroyDialog(app.indic);
        }
        // Leaves room for the terminating zero and keeps a double-byte character whole, which the
        // plain cut by snprintf would not do.
        std::string p = BoundBytes(path ? path : "", sizeof app.openPath - 1);
        std::snprintf(app.openPath, sizeof app.openPath, "%s", p.c_str());
        // Only the low 16 bits count: 65537 becomes 1 and 65536 becomes 0, which means no total
        // yet.
        app.openTotal = static_cast<std::uint16_t>(totalBlocks & 0xFFFF);
        app.openStartTick = startTick ? startTick : Tick();
        // Must precede creation, like the three values above it: OnInitDialog reads those values,
        // and a flag left from the last dialog would make the update calls return 1.
        app.indicCancelled = 0;
        int rc = CreateInto(app.indic, new (std::nothrow) IndicDialog, IDD_INDIC);
        if (rc == 0) app.mainWnd = app.indic->Hwnd();
        return rc;
    } catch (...) {
        return -2;
    }
}

int WINAPI PjDispUpdateStatusIndicDialog(int state, int totalBlocks, int startTick)
{
    try {
        if (int g = IndicGuard()) return g;
        int rc = App().indic->SetStatus(state, totalBlocks, startTick);
        if (rc != 0) return rc;
        // Comes last because a Cancel click handled here deletes the dialog. This call still
        // returns 0, and the next one reports 1.
        MessagePump();
        return 0;
    } catch (...) {
        return -2;
    }
}

int WINAPI PjDispUpdateBlockIndicDialog(int sentBlocks)
{
    try {
        if (int g = IndicGuard()) return g;
        // While connecting a count only freezes the bar and returns at once.
        bool connecting = App().indic->state == 6;
        int rc = App().indic->SetBlocks(sentBlocks);
        if (rc != 0 || connecting) return rc;
        MessagePump();
        return 0;
    } catch (...) {
        return -2;
    }
}

// Does not pump messages, unlike the status and block updates, so a waiting Cancel click is not
// handled here.
int WINAPI PjDispUpdatePathMsgIndicDialog(const char* text, int isPath)
{
    try {
        if (int g = IndicGuard()) return g;
        App().indic->SetPathOrMessage(text, isPath);
        return 0;
    } catch (...) {
        return -2;
    }
}

// The result is 0 in all cases, even for a null pointer; the answer is in *phase: -2 cancelled, -1
// no dialog, otherwise the dialog's phase from 0 to 4.
int WINAPI PjDispCheckIndicDialog(int* phase)
{
    if (!phase) return 0;
    const DispApp& app = App();
    if (app.indicCancelled)
        *phase = -2;
    else if (!app.indic)
        *phase = -1;
    else
        *phase = app.indic->cancelled ? -2 : app.indic->PhaseCode();
    return 0;
}

int WINAPI PjDispCloseIndicDialog(void)
{
    try {
        DispApp& app = App();
        if (app.indic) app.mainWnd = nullptr;
        return CloseDialog(app.indic, app.indicCancelled);
    } catch (...) {
        return -1;
    }
}

int WINAPI PjDispOpenConnectDialog(const char* host, int port)
{
    try {
        DispApp& app = App();
        if (app.connect) {
            if (!app.connect->cancelled) return -1;
            DestroyDialog(app.connect);
        }
        app.connectCancelled = 0;
        // Keeps the low 16 bits, so 65616 is shown as 80 and -1 as 65535.
        std::string portText = std::to_string(static_cast<unsigned>(port) & 0xFFFFu);
        int rc = CreateInto(app.connect, new (std::nothrow) ConnectDialog(host ? host : "", portText),
                            IDD_CONNECT);
        if (rc == 0) MessagePump();
        return rc;
    } catch (...) {
        return -2;
    }
}

int WINAPI PjDispCheckConnectDialog(void)
{
    const DispApp& app = App();
    if (app.connect) return app.connect->cancelled ? 1 : 0;
    // The flag outlives the dialog, so a cancel stays visible here until the next open resets it.
    return app.connectCancelled ? 1 : -1;
}

int WINAPI PjDispCloseConnectDialog(void)
{
    try {
        DispApp& app = App();
        return CloseDialog(app.connect, app.connectCancelled);
    } catch (...) {
        return -1;
    }
}

// Applies to strings loaded from now on; text already on screen stays until it is set again. The
// offset is not checked, and one without strings behind it gives empty texts.
int WINAPI PjDispSetDllLanguage(int offset)
{
    App().langOffset = offset;
    return 0;
}

}  // extern "C"
