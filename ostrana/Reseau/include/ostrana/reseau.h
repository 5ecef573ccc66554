// Finding the instruments the PC can reach and giving a network instrument an address:
// the USB serial bridges (by serial number), the raw USB instruments (VISA find), the
// network instruments (UDP discovery), the live test of the selected instrument and the
// IP set-up datagram. Everything here runs on the UI thread while no instrument is
// connected.
//
// The broadcast address and the discovery port are settings ([Network] BroadcastAddress,
// DiscoveryPort in ~/.config/Ostrana/ostrana.ini, defaults "255.255.255.255" and 50000);
// tests and the simulator use 127.0.0.1 and a high port.
#pragma once
#include "ostrana/communication.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrana {

inline constexpr int kMaxReponsesUDP = 100;
inline constexpr int kTailleReponseUDP = 300;   // bytes read of one answer
inline constexpr int kMinReponseUDP = 21;       // shorter answers are skipped
inline constexpr int kEnteteReponseUDP = 12;    // header bytes not examined
inline constexpr int kMaxPonts = 20;            // serial bridges of one discovery
inline constexpr int kMaxAdressesPC = 10;
inline constexpr int kChampUDP = 20;            // one item of an answer, terminator included

// Waits of the discovery and the availability tests (named so tests can shorten them).
struct DelaisReseau {
    int lectureUDPms = 500;          // each read of a discovery or IP set-up answer
    double pauseApresIPsetup = 1.0;  // seconds after an IP set-up request
    int pontDecouverteMs = 500;      // serial bridge identity during discovery
    int pontTestMs = 200;            // serial bridge identity in TestPing
    int usbTestMs = 500;             // raw USB identity in TestPing
    int dispoMs = 350;               // TestDispoScope
    int pingMs = 200;                // TestPing's ping
    int pingProgMs = 100;            // the IP programming panel's pings
};

// One network discovery answer: six items of at most 19 characters.
struct ReponseUDPsetup {
    char identifiant[kChampUDP];
    char modele[kChampUDP];
    char firmware[kChampUDP];
    char numeroSerie[kChampUDP];
    char adresseIP[kChampUDP];
    char item7[kChampUDP];
};
static_assert(sizeof(ReponseUDPsetup) == 120, "six 20-byte items");

struct ReglagesReseau {
    std::string adresseDiffusion = "255.255.255.255";
    int portDecouverte = 50000;
    // Addresses whose ping counts as answered without asking the system ([Network]
    // PingAnswers, comma separated): the simulator's loopback address where the system
    // allows no unprivileged ping.
    std::vector<std::string> pingRepond;
};
// Reads the settings; an address that is no dotted IPv4 address or a port outside 1-65535
// keeps the default.
ReglagesReseau LireReglagesReseau(const std::string& iniPath);
// Installs the ping of the settings: the listed addresses answer, the others are asked.
void InstallerPing(const ReglagesReseau& reglages);

// The 14-byte discovery request.
std::string RequeteDecouverte();
// The IP set-up request for the instrument of that identifier: header and
// "<id>,0,<ip>,<mask>,+,+,+,+,+,+,", up to and including its last comma.
std::string RequeteIPsetup(const char* identifiant, const std::string& ip, const std::string& masque);
// Scans an answer of size bytes into the record: false (record untouched) when it has 20
// bytes or fewer. Every item is cut to 19 characters.
bool LireReponseUDP(const char* octets, int taille, ReponseUDPsetup& reponse);
// Contains "DQV105", letter case ignored.
bool EstDQV105(const char* texte);
// Contains the serial number (letter case ignored); an empty serial number matches nothing.
bool ContientNumeroSerie(const char* texte, const char* numeroSerie);
// "model, firmware, serial" of the network list.
std::string LibelleReseau(const ReponseUDPsetup& reponse);

// The PC's own addresses (at most 10) with their class masks.
struct AdressesPC {
    int nombre = 0;
    std::uint8_t octets[kMaxAdressesPC][4] = {};
    std::uint8_t masques[kMaxAdressesPC][4] = {};
};
// Class mask of a first address byte: below 128 255.0.0.0, to 191 255.255.0.0, else
// 255.255.255.0.
void MasqueDeClasse(int premierOctet, std::uint8_t masque[4]);
const char* MasqueDeClasseTexte(int premierOctet);
// Fills tIP_PC and writes the address text ("Computer IP address : " and each address
// followed by "\n "); "No address" and false when the PC's addresses cannot be listed.
bool RechercheAddIP(std::string& texte, AdressesPC& tIP_PC);
// 0 when the address lies in the subnet of one of the PC's addresses, 1 otherwise.
int TestCompatIP(const std::uint8_t ip[4], const AdressesPC& tIP_PC);
// The network part of the first address after the ":" of the address text, by class, for
// the new-instrument panel's IP group; false (bytes untouched) without an address.
bool PrerempliIP(const std::string& texte, int octets[4]);
// Four dotted numbers 0-255 into bytes; false otherwise.
bool LireAdresseIP(const char* texte, std::uint8_t ip[4]);

// --- USB serial bridges -------------------------------------------------------------------
struct PontSerie {
    unsigned vid = 0, pid = 0;
    std::string numeroSerie;
    std::string peripherique;  // the device the bridge is reached by
};

// The bridges of the machine. Linux has no manufacturing library for them: the default
// lists the USB serial devices under /dev/serial/by-id, each named by its serial number.
class IPontsSerie {
public:
    virtual ~IPontsSerie() = default;
    virtual int Nombre() = 0;
    virtual bool Ouvrir(int index, PontSerie& pont) = 0;
    // Writes a serial number into the bridge; false when that is not available.
    virtual bool EcrireNumeroSerie(int index, const std::string& numero) = 0;
    virtual void Reinitialiser(int index) = 0;
};

class CPontsParId : public IPontsSerie {
public:
    explicit CPontsParId(std::string dossier = "/dev/serial/by-id") : m_dossier(std::move(dossier)) {}
    int Nombre() override;
    bool Ouvrir(int index, PontSerie& pont) override;
    bool EcrireNumeroSerie(int, const std::string&) override { return false; }
    void Reinitialiser(int) override {}

private:
    std::vector<std::string> Entrees();
    std::string m_dossier;
};

// The serial number of a by-id name "usb-<maker>_<product>_<serial>-if00-port0".
std::string NumeroSerieParId(const std::string& nom);
// The COM port of a bridge from the Windows registry: Linux has none, so -1. Blanks of the
// serial number text are replaced by "_" in place.
int GetPortNumXP2000Vista(unsigned vid, unsigned pid, char* numeroSerie);
// "ASRL<port>", or "ASRL<device>" when the port is unknown but the device is.
std::string RessourcePont(int port, const std::string& peripherique);

// --- discovery and availability ---------------------------------------------------------
// What the selected instrument's test needs of `Setup`.
struct InstrumentChoisi {
    char Modele[kModeleSize] = "";
    char NumeroSerie[kNumeroSerieSize] = "";
    double VersionLogiciel = 0;
    std::uint8_t OctetsIP[4] = {};
};

struct Indicateurs {
    int reseau = 0;  // 0, 1 or 2 of TestDispoScope
    int usb = 0;
    int wifi = 0;
};

struct EntreeListe {
    std::string texte;
    int valeur = 0;
};

class CRecherche {
public:
    explicit CRecherche(InstrumentLink& link);

    // Runs the three searches and fills usb, reseau and UDPsetup.
    void ListePing();
    // Tests the selected instrument over USB and the network.
    Indicateurs TestPing(const InstrumentChoisi& setup);
    // 0 no answer or another instrument, 1 the selected one, 2 the same with Wi-Fi on; with
    // the discovery flag an answering instrument joins the USB list and the result is 0.
    int TestDispoScope(const char* ressource, bool decouverte, const char* numeroSerie = "");
    // Sends the IP set-up request for UDPsetup entry index, waits for its answer and
    // pauses. false when the channel cannot be made.
    bool EnvoyerIPsetup(int index, const std::string& ip, const std::string& masque);

    std::vector<EntreeListe> usb;     // the new-instrument panel's USB list
    std::vector<EntreeListe> reseau;  // and its network list
    ReponseUDPsetup UDPsetup[kMaxReponsesUDP] = {};
    int nombreUDP = 0;

    ViSession rSession = 0;  // the program's resource manager; ListePing opens its own
    ReglagesReseau reglages;
    DelaisReseau delais;
    std::unique_ptr<IPontsSerie> ponts;
    // The got-focus handling of a list after an entry joined it (1 USB, 0 network).
    std::function<void(int typeCom)> listeCompletee;
    // Also the cursor (the link's ILinkUi).
    ILinkUi* ui = nullptr;

private:
    void PontsDecouverte(ViSession rm);
    void UsbDecouverte(ViSession rm);
    void ReseauDecouverte();
    InstrumentLink& m_link;
};

} // namespace ostrana
