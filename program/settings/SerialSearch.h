#pragma once
// The serial auto search as a step machine: one probe of one port at one
// speed per tick, a pause after a port that opened but stayed silent, and a
// new serial setting for every projector no serial setting of that port and
// speed knows yet. The window drives it from its 200 ms timer and shows what
// it reports.
#include <cstdint>
#include <string>
#include <vector>

namespace settings {

inline constexpr int32_t kSearchSpeeds[4] = {38400, 4800, 9600, 19200};
inline constexpr int16_t kSearchTickMs = 200;

// The probe: 1 a projector answered (name filled, empty after an error
// reply), 0 the port opened but none answered, -1 the port cannot be opened.
using SerialProbeFn = int16_t (*)(int16_t portIndex, int32_t speed, uint8_t (&name)[257]);
// The serial acknowledge time-out and resend count for what follows.
using SerialAckFn = void (*)(int32_t ackTimeoutMs, int32_t reSendCount);

// The ports a search visits (1 = COM1), ascending. By default COM1 to COM256
// (a port that is not there fails at once, without a pause); offline COM1 and
// COM2, the only ones the simulation answers on. Tests give their own ports.
using SerialPortsFn = std::vector<int> (*)();
SerialPortsFn& SerialSearchPortsHook();
std::vector<int> SerialSearchPorts();

int16_t ComPortPjCheck(int16_t portIndex, int32_t speed, uint8_t (&name)[257]);

class SerialSearch {
 public:
    enum class Outcome { Going, Ended, Limit };

    SerialSearch(std::vector<int> ports, SerialProbeFn probe, SerialAckFn ack);

    // One tick of the timer.
    Outcome Step();
    // The window closed: a probe under way finishes, then nothing is added.
    void Abandon() { m_abandoned = true; }

    int16_t SearchPortIndex() const;  // port of the next probe, 0 = COM1; 256 when done
    int16_t SearchBaudIndex() const { return m_baudIndex; }
    int16_t WaitRemaining() const { return m_waitRemaining; }
    int16_t AnimationFrame() const { return m_frame; }
    bool SearchRunning() const { return m_running; }
    // "COM" + the port of the next probe.
    std::string StatusPort() const;
    // "COMn" of every port on which a projector answered, in order.
    const std::vector<std::string>& Found() const { return m_found; }
    // Keys of the settings added.
    const std::vector<std::string>& Added() const { return m_added; }

 private:
    bool Known(int16_t portIndex, int32_t speed) const;
    void Finish();

    std::vector<int> m_ports;
    SerialProbeFn m_probe;
    SerialAckFn m_ack;
    std::size_t m_next = 0;  // into m_ports
    int16_t m_baudIndex = 0;
    int16_t m_waitRemaining = 0;
    int16_t m_frame = 0;
    bool m_running = false;
    bool m_abandoned = false;
    std::vector<std::string> m_found;
    std::vector<std::string> m_added;
};

}  // namespace settings
