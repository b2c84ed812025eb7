/*
 * Probes serial ports for projectors, one port at one speed at a time, and turns new finds into
 * settings. A search is built from a port list such as SerialSearchPorts makes and a probe such as
 * ComPortPjCheck; each Step call then spends one tick of a pause or makes one probe, until it
 * returns Ended or Limit. Ports count from 1 in the list but from 0 in the probe, in Known and in
 * the stored setting. The global AbortRequest ends the search at the next step, and Finish clears
 * it.
 */
#include "settings/SerialSearch.h"

#include <algorithm>
#include <exception>

#include "command/DevCall.h"
#include "core/ByteText.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/Quorrane.h"
#include "settings/ComPorts.h"
#include "settings/SearchFinds.h"

namespace settings {

namespace {

// COM1 to COM256; offline only the first two can answer, so the others are
// not visited at all.
std::vector<int> DefaultPorts()
{
    if (OffLine) return {1, 2};
    std::vector<int> all(kComPortCount);
    for (int i = 0; i < kComPortCount; ++i) all[static_cast<std::size_t>(i)] = i + 1;
    return all;
}

void SetSerialAck(int32_t ackTimeoutMs, int32_t reSendCount)
{
    try {
        quorrane::PJCommDevSetAckTimeoutAndReSendCount(0, ackTimeoutMs, reSendCount);
    } catch (const std::exception&) {
        // a failing library call is skipped; the probe reports what it can
    }
}

}  // namespace

SerialPortsFn& SerialSearchPortsHook()
{
    static SerialPortsFn fn = nullptr;
    return fn;
}

std::vector<int> SerialSearchPorts()
{
    std::vector<int> ports = SerialSearchPortsHook() ? SerialSearchPortsHook()() : DefaultPorts();
    // Port 257 would become index 256, which SearchPortIndex uses as its mark for a finished
    // search, so the range stops at 256.
    ports.erase(std::remove_if(ports.begin(), ports.end(), [](int p) { return p < 1 || p > 256; }),
                ports.end());
    // unique drops only neighbouring repeats, so the sort has to come first: {3, 1, 3} ends as {1,
    // 3}.
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

int16_t ComPortPjCheck(int16_t portIndex, int32_t speed, uint8_t (&name)[257])
{
    if (OffLine && portIndex > 1) return -1;
    // Eleven bytes just hold the longest name: \\.\COM256 is ten characters, plus the closing
    // zero.
    uint8_t port[11]{};
    uint8_t param[11]{};
    StrToByteArray(port, "\\\\.\\COM" + std::to_string(portIndex + 1));
    StrToByteArray(param, std::to_string(speed));
    int16_t result = -1;
    try {
        int32_t handle = DevCommOpen(0, port, param, 1);
        if (handle >= 0 && handle <= 2048) {
            const int32_t r = DevGetProjectorName(handle, name);
            if (r == 0) {
                result = 1;
            } else if (r >= -199 && r <= -100) {
                // An error reply still proves that a projector is there, so the port counts as a
                // find; the name is emptied because the buffer holds no usable one.
                name[0] = 0;
                result = 1;
            } else {
                result = 0;
            }
            DevCommClose(handle);
        }
    } catch (const std::exception&) {
        // no communication library: the port counts as one that cannot be opened
    }
    return result;
}

SerialSearch::SerialSearch(std::vector<int> ports, SerialProbeFn probe, SerialAckFn ack)
    : m_ports(std::move(ports)), m_probe(probe), m_ack(ack ? ack : SetSerialAck)
{
}

int16_t SerialSearch::SearchPortIndex() const
{
    return m_next < m_ports.size() ? static_cast<int16_t>(m_ports[m_next] - 1) : 256;
}

std::string SerialSearch::StatusPort() const
{
    return "COM" + std::to_string(SearchPortIndex() + 1);
}

// A serial setting with the port and the speed: a setting of that port at
// another speed does not count, so the find becomes a second setting.
bool SerialSearch::Known(int16_t portIndex, int32_t speed) const
{
    for (std::size_t i = 1; i <= DevSettingItems.Count(); ++i) {
        const DevSetting& d = DevSettingItems.Item(i);
        if (d.DeviceSel == kDeviceSerial && d.CommPort == portIndex && d.HistSpeed == speed) return true;
    }
    return false;
}

void SerialSearch::Finish()
{
    // m_next, m_found and m_added stay as they are, so the results can still be read after the
    // end.
    m_running = false;
    AbortRequest = kFalse;
    m_frame = 0;
    m_waitRemaining = 0;
}

SerialSearch::Outcome SerialSearch::Step()
{
    if (m_abandoned) return Outcome::Ended;
    m_frame = static_cast<int16_t>(m_frame % 8 + 1);
    // A pause of 500 takes three calls (300, 100, 0) and the fourth probes again. A stop request
    // cuts the pause short, so the search ends in this same call.
    if (m_waitRemaining > 0 && !AbortRequest) {
        m_waitRemaining = static_cast<int16_t>(std::max(0, m_waitRemaining - kSearchTickMs));
        return Outcome::Going;
    }
    m_running = true;
    const int16_t port = SearchPortIndex();
    const int32_t speed = kSearchSpeeds[m_baudIndex];
    int16_t result = -1;
    if (port < 256) {
        // The probe runs with its own time-out and no resends. The configured values return right
        // after it, ahead of the abandoned check, so that exit restores them too.
        m_ack(1000, 0);
        uint8_t name[257]{};
        // A stop request opens nothing.
        result = AbortRequest ? 0 : m_probe(port, speed, name);
        m_ack(SerialAckTimeout, SerialReSendCount);
        if (m_abandoned) {
            m_running = false;
            return Outcome::Ended;
        }
        if (result == 1) {
            // Listed before the checks below, so a projector that is already known, or finds the
            // collection full, still appears in Found.
            m_found.push_back("COM" + std::to_string(port + 1));
            if (!Known(port, speed)) {
                if (DevSettingItems.Count() + 1 > static_cast<std::size_t>(kMaxSettings)) {
                    ResMsgDsp(755, 16);
                    Finish();
                    return Outcome::Limit;
                }
                DevSetting d = FoundSetting();
                d.PjName = ByteArrayToStr(name, 256);
                d.DeviceSel = kDeviceSerial;
                d.CommPort = static_cast<uint8_t>(port);
                d.HistCommPort = static_cast<uint8_t>(port);
                d.HistSpeed = speed;
                // The key is copied before the move below empties the setting.
                m_added.push_back(d.Key);
                FoundSettingAdd(std::move(d));
            }
            // Jumping to the last speed makes the increment below go on to the next port, so a
            // port that answered is not tried at its remaining speeds.
            m_baudIndex = 3;
        }
    }
    // Only a silent port that will be opened again gets a pause; after its last speed, index 3,
    // the next probe goes to another port. The clamp keeps the value within int16_t.
    if (result == 0 && m_baudIndex != 3)
        m_waitRemaining = static_cast<int16_t>(std::clamp(AutoSearchWaitTime, 0, 32767));
    if (++m_baudIndex >= 4) {
        m_baudIndex = 0;
        ++m_next;
    }
    if (m_next >= m_ports.size() || AbortRequest) {
        Finish();
        return Outcome::Ended;
    }
    return Outcome::Going;
}

}  // namespace settings
