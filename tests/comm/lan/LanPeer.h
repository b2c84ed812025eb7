#pragma once
// The far end of the LAN tests: listeners of the test's own on loopback.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A TCP listener of the test's own on a loopback address.
class Listener {
 public:
    explicit Listener(const char* addr, int backlog = 4)
    {
        WSADATA wd;
        WSAStartup(MAKEWORD(2, 2), &wd);
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr(addr);
        bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int len = sizeof a;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        listen(m_socket, backlog);
    }
    ~Listener()
    {
        for (SOCKET s : m_peers) closesocket(s);
        closesocket(m_socket);
        WSACleanup();
    }
    SOCKET Accept(DWORD ms = 3000)
    {
        fd_set r;
        FD_ZERO(&r);
        FD_SET(m_socket, &r);
        timeval tv{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000};
        if (select(0, &r, nullptr, nullptr, &tv) != 1) return INVALID_SOCKET;
        SOCKET s = accept(m_socket, nullptr, nullptr);
        m_peers.push_back(s);
        return s;
    }
    // Fills the accept queue until a further connect stays unanswered, so a
    // connect to this listener blocks until it is cancelled.
    void Jam(const char* addr)
    {
        for (int i = 0; i < 32; ++i) {
            SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            u_long nb = 1;
            ioctlsocket(s, FIONBIO, &nb);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = inet_addr(addr);
            a.sin_port = htons(port);
            connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            m_peers.push_back(s);
            fd_set w;
            FD_ZERO(&w);
            FD_SET(s, &w);
            timeval tv{0, 200000};
            if (select(0, nullptr, &w, nullptr, &tv) == 0) return;
        }
        ADD_FAILURE() << "the listener could not be jammed";
    }
    std::uint16_t port = 0;

 private:
    SOCKET m_socket;
    std::vector<SOCKET> m_peers;
};

inline Bytes ReceiveAll(SOCKET s, std::size_t count)
{
    Bytes got;
    char buf[4096];
    while (got.size() < count) {
        fd_set r;
        FD_ZERO(&r);
        FD_SET(s, &r);
        timeval tv{3, 0};
        if (select(0, &r, nullptr, nullptr, &tv) != 1) break;
        const int n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

// True when the peer sees the connection end (an orderly close or a reset)
// within ms.
inline bool PeerSeesEnd(SOCKET s, DWORD ms = 3000)
{
    fd_set r;
    FD_ZERO(&r);
    FD_SET(s, &r);
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000};
    if (select(0, &r, nullptr, nullptr, &tv) != 1) return false;
    char c;
    return recv(s, &c, 1, 0) <= 0;
}
