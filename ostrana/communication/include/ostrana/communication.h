// The instrument link: the command channel `session` (text commands ended by a carriage
// return, and binary blocks) and, on network links, the curve channel `HTTP_session`,
// opened, initialised, recovered and closed here. Every exchange on them is serialised by
// the link lock DialCom (dialcom.h); InitCom and CloseComm run while no refresh task exists
// and do not take it.
//
// Three link kinds: network ("TCPIP0::<ip>::<command port>::SOCKET", with the curve channel
// on the curve port), raw USB for firmware 2.0 and later ("USB::0x2177::0x1003::<serial>::RAW")
// and the USB serial bridge below 2.0 ("ASRL<n>"). The ports are settings (23 and 80 by
// default); tests reach high loopback ports through them or the VISA remap.
#pragma once
#include "ostrana/langue.h"
#include "platform/visa.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace ostrana {

// Fixed timing and sizes of the link.
inline constexpr ViUInt32 kCommandTimeoutMs = 3000;
inline constexpr ViUInt32 kFormattedBufferSize = 50000;
inline constexpr ViUInt32 kSerialReceiveBuffer = 1000000;
inline constexpr ViUInt32 kSerialBaud = 921600;
inline constexpr double kRetryPause = 1.0;  // seconds
inline constexpr int kCurveOpenAttempts = 3;
inline constexpr int kAnswerSize = 1500;    // identity, in-use and colour block reads
inline constexpr int kTabColSize = 252;
inline constexpr int kTraceLimit = 49999;

inline constexpr const char* kUsbVendor = "0x2177";
inline constexpr const char* kUsbModel = "0x1003";

// Sizes of the record fields the link fills (terminator included).
inline constexpr int kModeleSize = 10;
inline constexpr int kInfoIdentSize = 10;
inline constexpr int kNumeroSerieSize = 20;
inline constexpr int kAdresseIPSize = 16;

// The first bytes of `SetupAppli`: the identity fields, in their places.
struct SetupIdentity {
    char Modele[kModeleSize] = "NONAME";
    char InfoIdent[kInfoIdentSize] = "xxx";
    char NumeroSerie[kNumeroSerieSize] = "";
};

// Where the link reads and writes the program's records (`Setup`, the set-up database `data`
// and the reference traces of the trace windows). Each points at a field of its record; a
// link made alone points them at fields of its own.
struct LinkRecords {
    SetupIdentity* identity = nullptr;
    double* VersionLogiciel = nullptr;
    std::int32_t* ReferenceAffichee = nullptr;  // 4 words
    const char* AdresseIPAppareil = nullptr;    // kAdresseIPSize bytes, dotted text
    // Clears the reference trace of a channel index (0-3).
    std::function<void(int channel)> RazTableauPtRef;
};

// One entry of the persistence colour table.
struct ColorMapEntry {
    std::int16_t dataValue = 0;
    std::uint32_t color = 0;  // 0x00RRGGBB
};

// What the link shows: message boxes (title, text) and the wait cursor.
class ILinkUi {
public:
    virtual ~ILinkUi() = default;
    virtual void MessagePopup(const std::string& title, const std::string& text) = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

// The ports of the network link, from `~/.config/Ostrana/ostrana.ini` ([Link] CommandPort,
// CurvePort) with the instrument's own as defaults.
struct LinkSettings {
    int commandPort = 23;
    int curvePort = 80;
};
LinkSettings ReadLinkSettings(const std::string& iniPath);
// The settings file's path: $XDG_CONFIG_HOME (or ~/.config) + "/Ostrana/ostrana.ini".
std::string LinkSettingsPath();

// "TCPIP0::<ip>::<port>::SOCKET" for a dotted IPv4 address (numbers 0-255, leading zeros
// allowed and dropped); empty when the text is no such address.
std::string NetworkResource(const char* ip, int port);

class InstrumentLink {
public:
    InstrumentLink();

    // Opens and initialises the command channel (and on a network link the curve channel).
    // 0 connected; -1 the resource cannot be opened, or the curve channel could not be opened
    // (message shown, everything closed); -2 the instrument is in use (message shown); a
    // negative VISA status when the resource manager cannot be opened. resource is an entry
    // of RessourceName; on a serial-bridge link entry 2 is copied over it.
    int InitCom(char* resource, ViSession& sessionOut);
    // With release set first writes "ZC:USED 0\r"; then closes the session and rmSession.
    void CloseComm(ViSession& s, int release);
    // Closes a curve session and the resource manager it was opened through.
    void CloseCommHTTP(ViSession& s);
    // Recovers a hung raw-USB command channel: cycles the device, waits, reopens entry 1 and
    // gives the box the PC's date and time again.
    void ScrutationUSB();
    // Gives the box the PC's date and time (":SYST:DATE", ":SYST:TIME"); the status of the last
    // write.
    ViStatus EnvoyerDateHeure(ViSession s);
    // Reopens the curve channel.
    void ScrutationHTTP();
    // The command channel of a network link whose connection was lost (the box went away
    // and came back): closed, opened and initialised again as at the connection (identity,
    // in-use mark, date and time, colours; the curve channel is left as it is), then the
    // set-up database sent, since a restarted box starts on its own. Messages of the open
    // are not shown: the caller is a refresh task, which shows its own. true when open.
    bool RouvrirCommandeReseau();

    // Called after a recovery gave the command channel a new session (ScrutationUSB,
    // RouvrirCommandeReseau), with the link lock held: those who keep a copy of `session`
    // take the new one.
    std::function<void()> SessionChangee;

    // The hardware options word (":ZC:CAL:HARD?", GetConfigHard of commandes.h): read status,
    // or 1 when nothing came.
    int GetConfigHard(ViSession s, int& options);

    // --- link state -----------------------------------------------------------------
    ViSession session = 0;
    ViSession HTTP_session = 0;
    ViSession rmSession = 0;
    char RessourceName[3][300] = {};
    int DialUSB = 0;
    int CnxEthernet = 0;
    int CnxHttp = 0;
    int DialWiFi = 0;
    int ActivWiFi = 0;
    int ModuleWifi = 0;
    int Appareil2Voies = 0;
    int OptionsHard = 0;
    ColorMapEntry TabCol[kTabColSize] = {};

    LinkRecords records;
    LinkSettings settings;
    ILinkUi* ui = nullptr;
    // The PC's local time sent to the instrument (tests give a fixed one).
    std::function<std::tm()> localTime;
    // Disables and then enables the USB device of vendor and model (hex digits without
    // "0x"). Linux has no device-management tool for it: by default nothing is done.
    std::function<void(const std::string& vendor, const std::string& model)> CycleUsbDevice;

private:
    bool m_sansMessage = false;  // set while a refresh task reopens the command channel
    void Message(const Texts5& title, const Texts5& text);
    void WaitCursor(bool on);
    void SetCurveAttributes(ViSession s);
    ViStatus WriteCommand(ViSession s, const std::string& text);
    ViStatus ReadAnswer(ViSession s, char* buffer, int capacity, int& got);
    void ReadColours(ViSession s);

    SetupIdentity m_ownIdentity;
    double m_ownVersion = 0;
    std::int32_t m_ownReferences[4] = {};
    char m_ownAddress[kAdresseIPSize] = "000.000.000.000";
};

} // namespace ostrana
