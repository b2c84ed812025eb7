#pragma once
// A LAN projector played by a thread of the test: it accepts one connection
// and runs a script on it until the script returns or the test ends it.
#include <winsock2.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Sorrix.h"
#include "SorrixFixture.h"
#include "lan/LanPeer.h"

class ScriptedPeer {
 public:
    // The script gets the connection and the peer itself (for Pause and Send).
    using Script = std::function<void(SOCKET, ScriptedPeer&)>;

    ScriptedPeer(const char* addr, Script script) : m_listener(addr), m_script(std::move(script))
    {
        m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &ScriptedPeer::Run, this, 0, nullptr);
    }
    ~ScriptedPeer()
    {
        SetEvent(m_stop);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        CloseHandle(m_stop);
    }
    std::uint16_t Port() const { return m_listener.port; }

    // Waits ms; false once the test ends the peer.
    bool Pause(DWORD ms) { return WaitForSingleObject(m_stop, ms) != WAIT_OBJECT_0; }
    // Waits until the tick given; false once the test ends the peer.
    bool PauseUntil(DWORD tick)
    {
        const DWORD now = GetTickCount();
        return Pause(static_cast<LONG>(tick - now) > 0 ? tick - now : 0);
    }
    // Reads n bytes, however long they take; false once the test ends the peer
    // or the connection ends.
    bool Await(SOCKET s, std::size_t n)
    {
        std::size_t got = 0;
        while (got < n) {
            if (!Pause(0)) return false;
            fd_set r;
            FD_ZERO(&r);
            FD_SET(s, &r);
            timeval tv{0, 50000};
            const int ready = select(0, &r, nullptr, nullptr, &tv);
            if (ready < 0) return false;
            if (ready == 0) continue;
            char buf[256];
            const int want = static_cast<int>(std::min<std::size_t>(sizeof buf, n - got));
            const int k = recv(s, buf, want, 0);
            if (k <= 0) return false;
            got += static_cast<std::size_t>(k);
        }
        return true;
    }
    static void Send(SOCKET s, const Bytes& b)
    {
        send(s, reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()), 0);
    }

 private:
    static DWORD WINAPI Run(void* self)
    {
        auto* peer = static_cast<ScriptedPeer*>(self);
        const SOCKET s = peer->m_listener.Accept(5000);
        if (s != INVALID_SOCKET) peer->m_script(s, *peer);
        return 0;
    }

    Listener m_listener;
    Script m_script;
    HANDLE m_stop;
    HANDLE m_thread;
};

// A fresh library beside scripted peers at 127.0.0.2.
class ScriptedPeerTest : public SorrixTest {
 protected:
    // A LAN device at the peer, opened with wait.
    static int OpenAt(const ScriptedPeer& peer)
    {
        const int dev = AppendDeviceData(sorrix::KindLan, "127.0.0.2", std::to_string(peer.Port()).c_str());
        EXPECT_EQ(OpenDevice(dev, 1), 0);
        return dev;
    }
};

// A cancel from another thread: it waits a second, notes the tick and cancels.
inline volatile DWORD g_cancelTick;
inline DWORD WINAPI CancelAfterASecond(void*)
{
    Sleep(1000);
    g_cancelTick = GetTickCount();
    ExcuteCancel();
    return 0;
}
