#include "ostrana/communication.h"

#include "ostrana/commandes.h"

#include "platform/cvi_format.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ostrana {

namespace v = plat::visa;

std::string NetworkResource(const char* ip, int port)
{
    if (!ip)
        return {};
    // Four numbers of one to three digits, 0-255, separated by dots; nothing else.
    const std::string text(ip, strnlen(ip, kAdresseIPSize));
    int numbers[4] = {};
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '.')
                return {};
            ++at;
        }
        size_t digits = 0;
        int value = 0;
        // At most three digits are taken, so in "1234.1.1.1" the fourth digit stands where a dot
        // is required and the address is refused. The cap also keeps value at 999 or less before
        // the range test.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 3) {
            value = value * 10 + (text[at++] - '0');
            ++digits;
        }
        if (digits == 0 || value > 255)
            return {};
        numbers[i] = value;
    }
    if (at != text.size())
        return {};
    return cvi::FmtString("TCPIP0::%i.%i.%i.%i::%i::SOCKET", numbers[0], numbers[1], numbers[2], numbers[3], port);
}

InstrumentLink::InstrumentLink()
{
    // The records start out pointing at members of this object, so InitCom can dereference them
    // without a null test.
    records.identity = &m_ownIdentity;
    records.VersionLogiciel = &m_ownVersion;
    records.ReferenceAffichee = m_ownReferences;
    records.AdresseIPAppareil = m_ownAddress;
    // InitCom calls this clock without testing it, so a replacement must be callable.
    localTime = [] {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        return t;
    };
}

// Shows nothing without a user interface or while RouvrirCommandeReseau has set m_sansMessage, so
// an automatic re-open raises no pop-up.
void InstrumentLink::Message(const Texts5& title, const Texts5& text)
{
    if (ui && !m_sansMessage)
        ui->MessagePopup(Texte(title), Texte(text));
}

void InstrumentLink::WaitCursor(bool on)
{
    if (ui)
        ui->SetWaitCursor(on);
}

ViStatus InstrumentLink::WriteCommand(ViSession s, const std::string& text)
{
    ViUInt32 n = 0;
    return v::Write(s, reinterpret_cast<const ViByte*>(text.data()), ViUInt32(text.size()), &n);
}

// The buffer must hold capacity bytes: one is kept back for the terminator. Since the count starts
// at 0, a read that delivers nothing leaves an empty string, and callers can test got or the text
// instead of the status.
ViStatus InstrumentLink::ReadAnswer(ViSession s, char* buffer, int capacity, int& got)
{
    ViUInt32 n = 0;
    const ViStatus status = v::Read(s, reinterpret_cast<ViByte*>(buffer), ViUInt32(capacity - 1), &n);
    got = int(n);
    buffer[got] = '\0';
    return status;
}

// Used for the command session as well as the curve session. It leaves END suppression off, so a
// read ends with the answer instead of waiting for a full buffer; ReadColours switches this
// temporarily.
void InstrumentLink::SetCurveAttributes(ViSession s)
{
    v::SetAttribute(s, VI_ATTR_TMO_VALUE, kCommandTimeoutMs);
    v::SetBuf(s, VI_READ_BUF | VI_WRITE_BUF, kFormattedBufferSize);
    v::SetAttribute(s, VI_ATTR_WR_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS);
    v::SetAttribute(s, VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS);
    v::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
}

// The namespace qualifier selects the free function; without it the call would find this method
// again and recurse.
int InstrumentLink::GetConfigHard(ViSession s, int& options) { return ostrana::GetConfigHard(s, options); }

// Reads the palette as a length-prefixed block: '#', one digit giving the number of length digits,
// the length, the data and two closing bytes. With "#3768", d is 3, n is 768, 770 bytes are still
// to be read, and up to 256 colours of three bytes can be filled.
void InstrumentLink::ReadColours(ViSession s)
{
    WriteCommand(s, "DISP:TRAC:PERS:COLOR?\r");
    // The block is binary and read by count, so an END indicator must not cut a read short. The
    // attribute is set back below because ordinary answers rely on END.
    v::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_TRUE);
    char head[3] = {};
    int got = 0;
    ReadAnswer(s, head, sizeof head, got);
    if (got == 2 && head[0] == '#' && head[1] >= '1' && head[1] <= '9') {
        const int d = head[1] - '0';
        // Room for the longest possible length, nine digits, and the terminator.
        char digits[10] = {};
        int gotDigits = 0;
        ReadAnswer(s, digits, d + 1, gotDigits);
        int n = 0;
        if (gotDigits == d && cvi::Scan(digits, "%s[w*]>%i", d, &n) == 1 && n > 0) {
            const long long total = (long long)n + 2;
            char buffer[kAnswerSize + 1];
            char tail[kAnswerSize + 1];
            const int first = int(std::min<long long>(total, kAnswerSize));
            ReadAnswer(s, buffer, first + 1, got);
            // A longer block is read to its end, so its tail is not taken for the next answer.
            long long left = got == first ? total - first : 0;
            while (left > 0) {
                int more = 0;
                const ViStatus st = ReadAnswer(s, tail, int(std::min<long long>(left, kAnswerSize)) + 1, more);
                if (more <= 0 || st < 0)
                    break;
                left -= more;
            }
            // Only the colours whose three bytes arrived are taken.
            const int data = std::min(got, n);
            const int count = std::min(kTabColSize, data / 3);
            for (int i = 0; i < count; ++i) {
                const auto* rgb = reinterpret_cast<const unsigned char*>(buffer + 3 * i);
                TabCol[i].dataValue = std::int16_t(i);
                // Packs the bytes as 0xRRGGBB: 0x12, 0x34, 0x56 become 0x123456.
                TabCol[i].color = (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
            }
        }
    }
    v::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
    // What arrived of an answer that was no block is dropped with it: it is no part of the
    // next command's answer.
    v::Flush(s, VI_READ_BUF_DISCARD);
    struct Fixed {
        int index;
        std::uint32_t color;
    };
    static const Fixed fixed[] = {{16, 0xFFFFFF}, {24, 0xFFFFFF}, {32, 0xFFFFFF}, {40, 0xFFFFFF},
                                  {48, 0xFFFFFF}, {49, 0x800080}, {50, 0x0080FF}, {51, 0x00FFFF},
                                  {53, 0xFFFF00}, {54, 0xFF8000}, {200, 0xC0C0C0}};
    // Runs after the block is stored and whether or not it was readable, so these entries override
    // what the instrument sent.
    for (const Fixed& f : fixed)
        TabCol[f.index].color = f.color;
}

int InstrumentLink::InitCom(char* resource, ViSession& sessionOut)
{
    // 1. The resource manager.
    CnxEthernet = 0;
    if (const ViStatus s = v::OpenDefaultRM(&rmSession); s != VI_SUCCESS) {
        rmSession = 0;
        return s;
    }
    // 2. The serial bridge below firmware 2.0.
    const bool bridge = DialUSB && *records.VersionLogiciel < 2.0;
    if (bridge && resource != RessourceName[2]) {
        std::memcpy(resource, RessourceName[2], sizeof RessourceName[2]);
        resource[sizeof RessourceName[2] - 1] = '\0';
    }
    // 3. Exclusive open without an open time-out.
    if (v::Open(rmSession, resource, VI_EXCLUSIVE_LOCK, 0, &sessionOut) != VI_SUCCESS) {
        v::Close(rmSession);
        rmSession = 0;
        sessionOut = 0;
        return -1;
    }
    const ViSession s = sessionOut;
    // 4. The bridge's line.
    if (bridge) {
        v::SetAttribute(s, VI_ATTR_ASRL_DATA_BITS, 8);
        v::SetAttribute(s, VI_ATTR_ASRL_PARITY, VI_ASRL_PAR_NONE);
        v::SetAttribute(s, VI_ATTR_ASRL_STOP_BITS, VI_ASRL_STOP_ONE);
        v::SetAttribute(s, VI_ATTR_ASRL_FLOW_CNTRL, VI_ASRL_FLOW_RTS_CTS);
        v::SetAttribute(s, VI_ATTR_TERMCHAR, 13);
        v::SetAttribute(s, VI_ATTR_ASRL_END_IN, VI_ASRL_END_TERMCHAR);
        v::SetAttribute(s, VI_ATTR_ASRL_BAUD, kSerialBaud);
        v::SetBuf(s, VI_IO_IN_BUF, kSerialReceiveBuffer);
    }
    // 5. Every link kind.
    SetCurveAttributes(s);
    v::Flush(s, VI_WRITE_BUF | VI_READ_BUF_DISCARD);

    // 6. Identity: each field cut to its size and terminated.
    char answer[kAnswerSize + 1];
    int got = 0;
    WriteCommand(s, "\r*IDN?\r");
    ReadAnswer(s, answer, sizeof answer, got);
    SetupIdentity& id = *records.identity;
    cvi::Scan(answer, "%s[t44], v%f/%s[dt47]/%s[t44], %s", cvi::Text{id.Modele, sizeof id.Modele},
              records.VersionLogiciel, cvi::Text{id.InfoIdent, sizeof id.InfoIdent},
              cvi::Text{id.NumeroSerie, sizeof id.NumeroSerie});

    // 7. The in-use mark, from firmware 2.0 on.
    if (*records.VersionLogiciel >= 2.0) {
        WriteCommand(s, "ZC:USED?\r");
        ReadAnswer(s, answer, sizeof answer, got);
        if (got > 0 && answer[0] == '1') {
            Message(TitreErreurInstrument, MsgErreurConnexionUsed);
            v::Close(s);
            v::Close(rmSession);
            rmSession = 0;
            sessionOut = 0;
            return -2;
        }
        WriteCommand(s, "ZC:USED 1\r");
    }

    // 8. Data format and trace limits.
    WriteCommand(s, "FORM:DATA INT;DINT OFF\r");
    WriteCommand(s, cvi::FmtString("TRAC:LIM 0,%i,1\r", kTraceLimit));

    // 9. Hardware options: channels and Wi-Fi.
    DialWiFi = ModuleWifi = ActivWiFi = 0;
    GetConfigHard(s, OptionsHard);
    if (!(OptionsHard & 0x02)) {
        Appareil2Voies = 1;
        for (int channel = 2; channel < 4; ++channel) {
            records.ReferenceAffichee[channel] = 0;
            if (records.RazTableauPtRef)
                records.RazTableauPtRef(channel);
        }
    } else {
        Appareil2Voies = 0;
    }
    if (OptionsHard & 0x20) {
        ModuleWifi = 1;
        WriteCommand(s, ":SYST:COMM:WIFI?\r");
        char wifi[11];
        ReadAnswer(s, wifi, sizeof wifi, got);
        if (got > 0 && wifi[0] == '1')
            (DialUSB ? ActivWiFi : DialWiFi) = 1;
    }

    // 10. The PC's date and time.
    CnxEthernet = 1;
    const ViStatus lastWrite = EnvoyerDateHeure(s);

    // 11. Persistence colours.
    ReadColours(s);

    // 12. The curve channel on a network link.
    if (HTTP_session != 0 || DialUSB)
        return lastWrite;  // 13.
    ViSession rm = 0;
    if (v::OpenDefaultRM(&rm) != VI_SUCCESS)
        return lastWrite;
    const std::string curve = NetworkResource(records.AdresseIPAppareil, settings.curvePort);
    bool open = false;
    for (int attempt = 0; !curve.empty() && attempt < kCurveOpenAttempts && !open; ++attempt) {
        open = v::Open(rm, curve.c_str(), VI_NO_LOCK, 0, &HTTP_session) == VI_SUCCESS;
        if (!open)
            cvi::Delay(kRetryPause);
    }
    if (open) {
        CnxHttp = 1;
        SetCurveAttributes(HTTP_session);
        return 0;
    }
    // No curve channel: the link is given up and reported as failed.
    HTTP_session = 0;
    v::Close(rm);
    v::Close(rmSession);  // ends the command channel too
    rmSession = 0;
    sessionOut = 0;
    CnxHttp = 0;
    Message(TitreErreurCommunication, MsgErreurPasDeCommunication);
    return -1;
}

ViStatus InstrumentLink::EnvoyerDateHeure(ViSession s)
{
    const std::tm now = localTime();
    WriteCommand(s, cvi::FmtString(":SYST:DATE %i,%i,%i\r", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday));
    return WriteCommand(s, cvi::FmtString(":SYST:TIME %i,%i,%i\r", now.tm_hour, now.tm_min, now.tm_sec));
}

// The release command must go out before the session closes. Zeroing both handles makes a second
// call harmless.
void InstrumentLink::CloseComm(ViSession& s, int release)
{
    if (release && s)
        WriteCommand(s, "ZC:USED 0\r");
    if (s)
        v::Close(s);
    if (rmSession)
        v::Close(rmSession);
    s = 0;
    rmSession = 0;
}

void InstrumentLink::CloseCommHTTP(ViSession& s)
{
    ViSession rm = 0;
    // The manager's handle is not stored anywhere, so it is asked of the session, and this must
    // happen before the session is closed.
    if (s && v::GetAttribute(s, VI_ATTR_RM_SESSION, &rm) == VI_SUCCESS) {
        v::Close(s);
        v::Close(rm);
    } else if (s) {
        v::Close(s);
    }
    s = 0;
}

void InstrumentLink::ScrutationUSB()
{
    WaitCursor(true);
    if (session)
        v::Close(session);
    session = 0;
    if (CycleUsbDevice) {
        // The identifiers from their third character: the hex digits without "0x".
        CycleUsbDevice(cvi::FmtString("%s[i2]", kUsbVendor), cvi::FmtString("%s[i2]", kUsbModel));
    }
    cvi::Delay(kRetryPause);
    if (v::Open(rmSession, RessourceName[1], VI_EXCLUSIVE_LOCK, 0, &session) != VI_SUCCESS)
        session = 0;
    else
        EnvoyerDateHeure(session);  // a box that came back keeps the PC's clock, as when first opened
    if (SessionChangee)
        SessionChangee();
    WaitCursor(false);
}

// Goes through the full InitCom, then sends the set-up database to the instrument with
// EnvoyerConfig, which needs the new session. Listeners are told of the outcome either way.
bool InstrumentLink::RouvrirCommandeReseau()
{
    CloseComm(session, 0);
    m_sansMessage = true;
    const int rc = InitCom(RessourceName[0], session);
    m_sansMessage = false;
    if (rc == 0)
        EnvoyerConfig(session);
    else
        session = 0;
    if (SessionChangee)
        SessionChangee();
    return rc == 0;
}

// Makes a single attempt, unlike InitCom. On success the local manager handle stays open for
// CloseCommHTTP to find later; on failure it is closed here, since no session would lead back to
// it.
void InstrumentLink::ScrutationHTTP()
{
    WaitCursor(true);
    CloseCommHTTP(HTTP_session);
    cvi::Delay(kRetryPause);
    ViSession rm = 0;
    if (v::OpenDefaultRM(&rm) == VI_SUCCESS) {
        const std::string curve = NetworkResource(records.AdresseIPAppareil, settings.curvePort);
        if (!curve.empty() && v::Open(rm, curve.c_str(), VI_NO_LOCK, 0, &HTTP_session) == VI_SUCCESS) {
            SetCurveAttributes(HTTP_session);
        } else {
            HTTP_session = 0;
            v::Close(rm);
        }
    }
    WaitCursor(false);
}

} // namespace ostrana
