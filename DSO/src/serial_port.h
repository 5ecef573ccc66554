// The serial link of the oscilloscopes on a USB virtual serial port: the port
// opened alone at 9600 baud 8N1 with raw bytes, writes and reads bounded by a
// total time-out, and the list of candidate ports (the serial devices of the
// USB CDC-ACM driver, in name order), which tests replace by their own.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace dso {

class CSerialPort {
public:
    CSerialPort() = default;
    ~CSerialPort() { Close(); }
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens the device alone and sets 9600 baud, 8 data bits, no parity, 1 stop bit; false
    // only when the device cannot be opened (or another holds it).
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Writes every byte within the write time-out.
    bool Write(const void* bytes, size_t size);
    // One read: what arrives until max bytes are in, the byte `end` (0..255) has come, or the
    // read time-out has passed since the call (0: nothing came); -1 when the port failed (it
    // vanished). A reply's line ends at its "\n": the read need not wait out the time-out.
    long Read(void* bytes, size_t max, int end = -1);
    // One read of what has come: returns as soon as some bytes are in (at most max), 0 when
    // none came within the read time-out, -1 when the port failed.
    long ReadSome(void* bytes, size_t max);
    // Drops what is waiting to be read and, for quietMs > 0, what still comes until the
    // line has been quiet that long (at most one read time-out).
    void Discard(int quietMs = 0);

    // Total time-outs of one read and one write; tests shorten them.
    static int s_nReadTotalMs;
    static int s_nWriteTotalMs;
    static constexpr int kDefaultTotalMs = 500;

private:
    int m_fd = -1;
};

// The serial devices of the USB CDC-ACM driver under sysfs class folder ttyFolder, as
// paths in devFolder, in name order (ttyACM2 before ttyACM10); false when the folder
// cannot be read.
bool ListCdcAcmPorts(const std::string& ttyFolder, const std::string& devFolder, std::vector<std::string>* ports);

// Appends to ports the devices that the serial ("ASRL...") entries of the VISA remap file at
// remapPath name ("ASRL1::INSTR = /dev/pts/4"), each once; nothing for an empty path.
void AddRemappedSerialDevices(const std::string& remapPath, std::vector<std::string>* ports);

// The candidates of the Tessaro driver unless replaced: the system's CDC-ACM ports, then the
// serial devices of the VISA remap named by VISA_REMAP.
using SerialPortLister = std::function<bool(std::vector<std::string>*)>;
bool ListSerialCandidates(std::vector<std::string>* ports);
// Replaces the list (empty function: the system's again); returns the previous one.
SerialPortLister SetSerialPortLister(SerialPortLister lister);

} // namespace dso
