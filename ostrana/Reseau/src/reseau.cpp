/*
 * Finds instruments on serial bridges, raw USB and the network, and tests which ways a chosen one
 * answers. ListePing clears the earlier results, then runs the bridge, USB and UDP searches in
 * turn; finds go into the usb and reseau lists, with listeCompletee called after each addition.
 * TestPing checks one instrument and leaves resource names in the link, which a later connection
 * opens. The UDP requests and answers, the address texts and the class masks are built and read by
 * small functions that the panels use too. VISA sessions and UDP channels are opened and closed
 * within the method that needs them, apart from an rSession that is already there.
 */
#include "ostrana/reseau.h"

#include "ostrana/langue.h"
#include "platform/cvi_format.h"
#include "platform/cvi_net.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ostrana {

namespace v = plat::visa;

namespace {

// The 12 bytes before the command text: 0, "vexora", 1 2 3 4 and the command.
std::string Entete(char commande)
{
    std::string h;
    // Added as a single character: a literal that starts with a zero byte would count as empty
    // text and the header would be one byte short.
    h += '\0';
    h += "vexora";
    h += "\x01\x02\x03\x04";
    h += commande;
    return h;
}

std::string Minuscules(const char* t)
{
    std::string s(t ? t : "");
    // The cast matters for bytes above 127, since tolower is undefined for negative values.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Search without regard to case. An empty motif is found in every text, so callers must rule it
// out where it would mean a false match.
bool Contient(const char* texte, const char* motif)
{
    return Minuscules(texte).find(Minuscules(motif)) != std::string::npos;
}

void Attente(ILinkUi* ui, bool on)
{
    if (ui)
        ui->SetWaitCursor(on);
}

// Sends the text up to its terminator, which is not sent.
ViStatus Ecrire(ViSession s, const char* texte)
{
    ViUInt32 n = 0;
    return v::Write(s, reinterpret_cast<const ViByte*>(texte), ViUInt32(std::strlen(texte)), &n);
}

// Reads at most capacity - 1 bytes and terminates them.
int Lire(ViSession s, char* buffer, int capacity)
{
    // Starts at 0, so a read that delivers nothing leaves an empty text, and the callers judge the
    // text instead of a status.
    ViUInt32 n = 0;
    v::Read(s, reinterpret_cast<ViByte*>(buffer), ViUInt32(capacity - 1), &n);
    buffer[n] = '\0';
    return int(n);
}

// The line of a serial bridge, as the link opens it, with the given time-out.
void LigneDuPont(ViSession s, ViUInt32 timeoutMs)
{
    v::SetAttribute(s, VI_ATTR_TMO_VALUE, timeoutMs);
    v::SetBuf(s, VI_READ_BUF | VI_WRITE_BUF, kFormattedBufferSize);
    v::SetAttribute(s, VI_ATTR_WR_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS);
    v::SetAttribute(s, VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS);
    v::SetAttribute(s, VI_ATTR_ASRL_BAUD, kSerialBaud);
    v::SetAttribute(s, VI_ATTR_ASRL_DATA_BITS, 8);
    v::SetAttribute(s, VI_ATTR_ASRL_PARITY, VI_ASRL_PAR_NONE);
    v::SetAttribute(s, VI_ATTR_ASRL_STOP_BITS, VI_ASRL_STOP_ONE);
    v::SetAttribute(s, VI_ATTR_ASRL_FLOW_CNTRL, VI_ASRL_FLOW_RTS_CTS);
    // 13 is the carriage return, the character that also ends the commands written here.
    v::SetAttribute(s, VI_ATTR_TERMCHAR, 13);
    v::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
}

// A text up to its first line feed.
std::string JusquaLigne(const char* texte)
{
    const char* lf = std::strchr(texte, '\n');
    return lf ? std::string(texte, lf) : std::string(texte);
}

// Cuts the text to fit and terminates it. taille must be at least 1, as taille - 1 would wrap
// round at 0.
void CopierTexte(char* cible, std::size_t taille, const std::string& texte)
{
    const std::size_t n = std::min(texte.size(), taille - 1);
    std::memcpy(cible, texte.data(), n);
    cible[n] = '\0';
}

} // namespace

// Each setting stands alone: one that is missing or unreadable keeps the default of
// ReglagesReseau. A port of 0 or 70000 is ignored, and entries of the ping list that are not
// addresses are dropped.
ReglagesReseau LireReglagesReseau(const std::string& iniPath)
{
    ReglagesReseau r;
    const QSettings ini(QString::fromStdString(iniPath), QSettings::IniFormat);
    const std::string adresse = ini.value("Network/BroadcastAddress").toString().toStdString();
    std::uint8_t octets[4];
    if (LireAdresseIP(adresse.c_str(), octets))
        r.adresseDiffusion = adresse;
    bool ok = false;
    const int port = ini.value("Network/DiscoveryPort", r.portDecouverte).toInt(&ok);
    if (ok && port > 0 && port <= 65535)
        r.portDecouverte = port;
    for (const QString& a : ini.value("Network/PingAnswers").toStringList()) {
        const std::string texte = a.trimmed().toStdString();
        std::uint8_t ip[4];
        if (LireAdresseIP(texte.c_str(), ip))
            r.pingRepond.push_back(texte);
    }
    return r;
}

// With an empty list the pinger is reset by a null function. Otherwise the listed addresses count
// as answering at once, without a packet, and the rest go to the system ping. The list is copied
// into the function, so the settings need not live on.
void InstallerPing(const ReglagesReseau& reglages)
{
    if (reglages.pingRepond.empty()) {
        cvi::SetPinger(nullptr);
        return;
    }
    const std::vector<std::string> liste = reglages.pingRepond;
    cvi::SetPinger([liste](const std::string& adresse, int ms) {
        return std::find(liste.begin(), liste.end(), adresse) != liste.end() || cvi::SystemPing(adresse, ms);
    });
}

std::string RequeteDecouverte()
{
    return Entete('\x01') + "+,";
}

std::string RequeteIPsetup(const char* identifiant, const std::string& ip, const std::string& masque)
{
    std::string id(identifiant ? identifiant : "");
    id = id.substr(0, std::min(id.find('\0'), std::size_t(kChampUDP - 1)));
    std::string d = Entete('\x00') + id + ",0," + ip + "," + masque + ",+,+,+,+,+,+,";
    // The datagram ends with its last comma (looked for from byte 20 on).
    const int last = cvi::FindPattern(d.data(), 20, int(d.size()) - 20, ",", 1, 1);
    if (last >= 0)
        d.resize(std::size_t(last) + 1);
    return d;
}

// Refuses an answer that is null or shorter than kMinReponseUDP and then leaves reponse alone.
// That minimum must not be below kEnteteReponseUDP, or the length of the text would wrap round.
// Items missing from a longer answer stay empty, so callers still have to check the model.
bool LireReponseUDP(const char* octets, int taille, ReponseUDPsetup& reponse)
{
    if (!octets || taille < kMinReponseUDP)
        return false;
    // The answer as a text of its own, whatever its bytes; each item is cut to its field.
    const std::string texte(octets + kEnteteReponseUDP, std::size_t(std::min(taille, kTailleReponseUDP) - kEnteteReponseUDP));
    ReponseUDPsetup r{};
    // 44 is the comma that ends each item. The fifth item is marked d, read and thrown away, so
    // seven items fill six fields and the address is the sixth item.
    cvi::Scan(texte.c_str(), "%s[t44],%s[t44],%s[t44],%s[t44],%s[dt44],%s[t44],%s[t44]", r.identifiant, r.modele,
              r.firmware, r.numeroSerie, r.adresseIP, r.item7);
    reponse = r;
    return true;
}

bool EstDQV105(const char* texte)
{
    return Contient(texte, "DQV105");
}

// The tests for null and empty come first because an empty serial number would be found in every
// answer.
bool ContientNumeroSerie(const char* texte, const char* numeroSerie)
{
    return numeroSerie && *numeroSerie && Contient(texte, numeroSerie);
}

// OkNouveau takes the firmware and serial number back out of this text by its commas, so the order
// and the separators must stay as they are.
std::string LibelleReseau(const ReponseUDPsetup& r)
{
    return cvi::FmtString("%s, %s, %s", r.modele, r.firmware, r.numeroSerie);
}

void MasqueDeClasse(int premierOctet, std::uint8_t masque[4])
{
    masque[0] = 255;
    masque[1] = premierOctet >= 128 ? 255 : 0;
    masque[2] = premierOctet >= 192 ? 255 : 0;
    masque[3] = 0;
}

const char* MasqueDeClasseTexte(int premierOctet)
{
    return premierOctet < 128 ? "255.0.0.0" : premierOctet < 192 ? "255.255.0.0" : "255.255.255.0";
}

bool LireAdresseIP(const char* texte, std::uint8_t ip[4])
{
    if (!texte)
        return false;
    int valeurs[4] = {};
    const char* p = texte;
    for (int i = 0; i < 4; ++i) {
        // At the end of a short text this reads the terminator, finds no dot and returns, so p
        // does not go further.
        if (i > 0 && *p++ != '.')
            return false;
        int chiffres = 0, valeur = 0;
        while (std::isdigit(static_cast<unsigned char>(*p)) && chiffres < 3) {
            valeur = valeur * 10 + (*p++ - '0');
            ++chiffres;
        }
        if (chiffres == 0 || valeur > 255)
            return false;
        valeurs[i] = valeur;
    }
    if (*p)
        return false;
    for (int i = 0; i < 4; ++i)
        ip[i] = std::uint8_t(valeurs[i]);
    return true;
}

// Lists the PC's addresses as text and as bytes with their class masks. False means the host gave
// no address; true can still come with nombre at 0, when none of the texts reads as four numbers.
// The list stops at kMaxAdressesPC.
bool RechercheAddIP(std::string& texte, AdressesPC& tIP_PC)
{
    tIP_PC = AdressesPC{};
    std::vector<std::string> adresses;
    if (!cvi::GetAllTCPHostAddresses(adresses) || adresses.empty()) {
        texte = "No address";
        return false;
    }
    texte = Texte(adressePC);
    for (const std::string& a : adresses) {
        if (tIP_PC.nombre == kMaxAdressesPC)
            break;
        std::uint8_t* octets = tIP_PC.octets[tIP_PC.nombre];
        // A refused address leaves this row unwritten and the count as it is, so the next address
        // takes the row.
        if (!LireAdresseIP(a.c_str(), octets))
            continue;
        texte = cvi::FmtString("%s%s\n ", texte, a);
        MasqueDeClasse(octets[0], tIP_PC.masques[tIP_PC.nombre]);
        ++tIP_PC.nombre;
    }
    return true;
}

// Compares under the class mask of each PC address, where CompatibleAvecPC uses the instrument's
// new mask. Returns 0 when one PC network holds the address and 1 when none does, an empty list
// included.
int TestCompatIP(const std::uint8_t ip[4], const AdressesPC& tIP_PC)
{
    for (int i = 0; i < tIP_PC.nombre; ++i) {
        bool pareil = true;
        for (int b = 0; b < 4; ++b)
            pareil = pareil && (ip[b] & tIP_PC.masques[i][b]) == (tIP_PC.octets[i][b] & tIP_PC.masques[i][b]);
        if (pareil)
            return 0;
    }
    return 1;
}

bool PrerempliIP(const std::string& texte, int octets[4])
{
    const std::size_t deuxPoints = texte.find(':');
    if (deuxPoints == std::string::npos)
        return false;
    unsigned char b[4] = {};
    if (cvi::Scan(texte.c_str() + deuxPoints + 1, "%i[ub1].%i[ub1].%i[ub1].%i[ub1]", &b[0], &b[1], &b[2], &b[3]) != 4)
        return false;
    const int a[4] = {b[0], b[1], b[2], b[3]};
    // The scan gives the first address; its network part by class goes into the group.
    if (a[0] != 192)
        octets[1] = octets[2] = octets[3] = 0;
    octets[0] = a[0];
    if (a[0] >= 128)
        octets[1] = a[1];
    if (a[0] >= 192) {
        octets[1] = a[1];
        octets[2] = a[2];
    }
    return true;
}

// --- bridges -------------------------------------------------------------------------------

std::string NumeroSerieParId(const std::string& nom)
{
    // The serial number stands between the last underscore and the interface suffix:
    // "usb-Maker_Model_ABC123-if00-port0" gives "ABC123". Without an underscore the whole
    // remaining name is returned.
    std::string n = nom;
    const std::size_t interfaceAt = n.rfind("-if");
    if (interfaceAt != std::string::npos)
        n = n.substr(0, interfaceAt);
    const std::size_t blanc = n.rfind('_');
    return blanc == std::string::npos ? n : n.substr(blanc + 1);
}

// Reads the folder afresh at each call and sorts the names, so an index means the same bridge in
// Nombre and Ouvrir while the folder does not change. A folder that cannot be read gives an empty
// list, not an exception.
std::vector<std::string> CPontsParId::Entrees()
{
    std::vector<std::string> noms;
    std::error_code e;
    for (std::filesystem::directory_iterator it(m_dossier, e), end; !e && it != end; it.increment(e)) {
        const std::string nom = it->path().filename().string();
        if (nom.rfind("usb-", 0) == 0)
            noms.push_back(nom);
    }
    std::sort(noms.begin(), noms.end());
    return noms;
}

int CPontsParId::Nombre()
{
    return int(Entrees().size());
}

// The range check also covers a bridge unplugged since Nombre was called.
bool CPontsParId::Ouvrir(int index, PontSerie& pont)
{
    const std::vector<std::string> noms = Entrees();
    if (index < 0 || index >= int(noms.size()))
        return false;
    pont = PontSerie{};
    pont.numeroSerie = NumeroSerieParId(noms[std::size_t(index)]);
    pont.peripherique = m_dossier + "/" + noms[std::size_t(index)];
    return true;
}

// Turns the blanks of the caller's serial number into underscores, in place. The result is -1,
// which makes RessourcePont build the name from the device path.
int GetPortNumXP2000Vista(unsigned, unsigned, char* numeroSerie)
{
    for (char* p = numeroSerie; p && *p; ++p)
        if (*p == ' ')
            *p = '_';
    return -1;
}

// Port 3 gives "ASRL3"; a negative port gives "ASRL" followed by the device path, or an empty name
// if there is no path.
std::string RessourcePont(int port, const std::string& peripherique)
{
    if (port >= 0)
        return cvi::FmtString("ASRL%i", port);
    return peripherique.empty() ? std::string() : "ASRL" + peripherique;
}

// --- discovery -----------------------------------------------------------------------------

CRecherche::CRecherche(InstrumentLink& link) : ponts(std::make_unique<CPontsParId>()), m_link(link) {}

// Asks each bridge for its identity and keeps those that answer as a DQV105. RessourceName[2] is
// overwritten for each bridge tried, so it ends up naming the last one.
void CRecherche::PontsDecouverte(ViSession rm)
{
    const int nombre = std::min(ponts ? ponts->Nombre() : 0, kMaxPonts);
    for (int i = 0; i < nombre; ++i) {
        PontSerie pont;
        if (!ponts->Ouvrir(i, pont))
            continue;
        char serie[300];
        CopierTexte(serie, sizeof serie, pont.numeroSerie);
        const int port = GetPortNumXP2000Vista(pont.vid, pont.pid, serie);
        CopierTexte(m_link.RessourceName[2], sizeof m_link.RessourceName[2], RessourcePont(port, pont.peripherique));
        ViSession s = 0;
        if (v::Open(rm, m_link.RessourceName[2], VI_NO_LOCK, 0, &s) != VI_SUCCESS)
            continue;
        LigneDuPont(s, ViUInt32(delais.pontDecouverteMs));
        Ecrire(s, "\r*IDN?\r");
        char reponse[51];
        Lire(s, reponse, sizeof reponse);
        // Closed before the answer is judged, so that the continue below leaves no session open.
        v::Close(s);
        if (!EstDQV105(reponse))
            continue;
        // The instrument's serial number: after the last comma and its blank, to the line end.
        std::string numero;
        if (const char* virgule = std::strrchr(reponse, ',')) {
            const char* debut = virgule + 1;
            if (*debut == ' ')
                ++debut;
            numero = JusquaLigne(debut);
            while (!numero.empty() && (numero.back() == '\r' || numero.back() == ' '))
                numero.pop_back();
        }
        // A bridge whose own serial number lacks the instrument's is given it: for 1234 it
        // receives "DQV105x-1234". The reset follows a successful write.
        if (!numero.empty() && !ContientNumeroSerie(serie, numero.c_str())) {
            if (ponts->EcrireNumeroSerie(i, cvi::FmtString("DQV105x-%s", numero)))
                ponts->Reinitialiser(i);
        }
        // The entry must be in the list before the callback runs, since RemplirListes reads
        // usb.back() there.
        usb.push_back({JusquaLigne(reponse), i});
        if (listeCompletee)
            listeCompletee(1);
    }
}

// FindRsrc gives the count and the first name, FindNext the following ones, hence the test on i.
// TestDispoScope adds the entries to usb itself.
void CRecherche::UsbDecouverte(ViSession rm)
{
    const std::string expression =
        cvi::FmtString("USB?*RAW{VI_ATTR_MANF_ID == %s && VI_ATTR_MODEL_CODE == %s}", kUsbVendor, kUsbModel);
    ViFindList liste = 0;
    ViUInt32 nombre = 0;
    char nom[VI_FIND_BUFLEN] = {};
    if (v::FindRsrc(rm, expression.c_str(), &liste, &nombre, nom) != VI_SUCCESS)
        return;
    for (ViUInt32 i = 0; i < nombre; ++i) {
        if (i > 0 && v::FindNext(liste, nom) != VI_SUCCESS)
            break;
        CopierTexte(m_link.RessourceName[1], sizeof m_link.RessourceName[1], nom);
        TestDispoScope(m_link.RessourceName[1], true);
    }
    v::Close(liste);
}

// One broadcast, then reads until one times out or fails, or the table is full. Port 0 lets the
// system choose the local port.
void CRecherche::ReseauDecouverte()
{
    cvi::UDPChannel canal = -1;
    if (cvi::CreateUDPChannel(0, &canal) != 0)
        return;
    const std::string requete = RequeteDecouverte();
    cvi::UDPWrite(canal, unsigned(reglages.portDecouverte), reglages.adresseDiffusion, requete.data(), requete.size());
    char reponse[kTailleReponseUDP + 1];
    while (nombreUDP < kMaxReponsesUDP) {
        const int n = cvi::UDPRead(canal, reponse, kTailleReponseUDP, delais.lectureUDPms);
        if (n <= 0)
            break;
        // The answer is read straight into the next free slot; nombreUDP moves on when it is
        // accepted, so a refused answer is overwritten by the next.
        ReponseUDPsetup& r = UDPsetup[nombreUDP];
        if (!LireReponseUDP(reponse, n, r) || !EstDQV105(r.modele))
            continue;
        // The entry's value is the index in UDPsetup, which EnvoyerIPsetup later needs to find the
        // instrument's identifier.
        reseau.push_back({LibelleReseau(r), nombreUDP});
        ++nombreUDP;
        if (listeCompletee)
            listeCompletee(0);
    }
    cvi::DisposeUDPChannel(canal);
}

// Indexes kept from an earlier search no longer hold after this, because the table is cleared and
// filled again. If VISA cannot be opened the network search still runs.
void CRecherche::ListePing()
{
    Attente(ui, true);
    usb.clear();
    reseau.clear();
    nombreUDP = 0;
    std::memset(UDPsetup, 0, sizeof UDPsetup);
    ViSession rm = 0;
    if (v::OpenDefaultRM(&rm) == VI_SUCCESS) {
        PontsDecouverte(rm);
        UsbDecouverte(rm);
        v::Close(rm);
    }
    ReseauDecouverte();
    Attente(ui, false);
}

// In discovery it adds a recognised instrument to usb and returns 0. Otherwise it returns 0 for no
// match, 1 when the answer contains the serial number and 2 when the instrument also reports WiFi
// on. The exclusive lock makes the opening fail while another session holds the instrument. An
// existing rSession is used and left open; a manager opened here is closed here.
int CRecherche::TestDispoScope(const char* ressource, bool decouverte, const char* numeroSerie)
{
    ViSession rm = rSession;
    ViSession propre = 0;
    if (!rm) {
        if (v::OpenDefaultRM(&propre) != VI_SUCCESS)
            return 0;
        rm = propre;
    }
    int resultat = 0;
    ViSession s = 0;
    if (v::Open(rm, ressource, VI_EXCLUSIVE_LOCK, 0, &s) == VI_SUCCESS) {
        v::SetAttribute(s, VI_ATTR_TMO_VALUE, ViUInt32(delais.dispoMs));
        v::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
        Ecrire(s, decouverte ? "\rZC:IDN?\r" : "\r*IDN?\r");
        char reponse[151];
        Lire(s, reponse, sizeof reponse);
        if (decouverte) {
            if (EstDQV105(reponse)) {
                usb.push_back({JusquaLigne(reponse), int(usb.size())});
                if (listeCompletee)
                    listeCompletee(1);
            }
        } else if (ContientNumeroSerie(reponse, numeroSerie)) {
            resultat = 1;
            int options = 0;
            m_link.GetConfigHard(s, options);
            // The WiFi question is sent to instruments that have this option bit set, so the
            // others are not asked a command they may not know.
            if (options & 0x20) {
                Ecrire(s, ":SYST:COMM:WIFI?\r");
                char wifi[11];
                if (Lire(s, wifi, sizeof wifi) > 0 && wifi[0] == '1')
                    resultat = 2;
            }
        }
        v::Close(s);
    }
    if (propre)
        v::Close(propre);
    return resultat;
}

// The firmware version chooses the USB test: below 2.0 the bridges are asked one after the other
// until one gives the serial number, from 2.0 on the raw USB resource is opened by its name.
// Without a VISA manager both USB tests are skipped.
Indicateurs CRecherche::TestPing(const InstrumentChoisi& setup)
{
    Indicateurs ind;
    ViSession rm = rSession;
    ViSession propre = 0;
    if (!rm && v::OpenDefaultRM(&propre) == VI_SUCCESS)
        rm = propre;
    if (rm && setup.VersionLogiciel < 2.0) {
        // The bridges, each asked for its identity.
        const int nombre = std::min(ponts ? ponts->Nombre() : 0, kMaxPonts);
        for (int i = 0; i < nombre && !ind.usb; ++i) {
            PontSerie pont;
            if (!ponts->Ouvrir(i, pont))
                continue;
            char serie[300];
            CopierTexte(serie, sizeof serie, pont.numeroSerie);
            const int port = GetPortNumXP2000Vista(pont.vid, pont.pid, serie);
            const std::string nom = RessourcePont(port, pont.peripherique);
            ViSession s = 0;
            if (nom.empty() || v::Open(rm, nom.c_str(), VI_NO_LOCK, 0, &s) != VI_SUCCESS)
                continue;
            LigneDuPont(s, ViUInt32(delais.pontTestMs));
            v::Flush(s, VI_WRITE_BUF | VI_READ_BUF_DISCARD);
            Ecrire(s, "\r*IDN?\r");
            char reponse[151];
            Lire(s, reponse, sizeof reponse);
            v::Close(s);
            ind.usb = ContientNumeroSerie(reponse, setup.NumeroSerie) ? 1 : 0;
        }
    } else if (rm && setup.NumeroSerie[0]) {
        // Raw USB: the instrument of that serial number answers when it can be opened.
        CopierTexte(m_link.RessourceName[1], sizeof m_link.RessourceName[1],
                    cvi::FmtString("USB::%s::%s::%s::RAW", kUsbVendor, kUsbModel, setup.NumeroSerie));
        ViSession s = 0;
        if (v::Open(rm, m_link.RessourceName[1], VI_EXCLUSIVE_LOCK, 0, &s) == VI_SUCCESS) {
            v::SetAttribute(s, VI_ATTR_TMO_VALUE, ViUInt32(delais.usbTestMs));
            v::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
            Ecrire(s, "\r*IDN?\r");
            char reponse[151];
            Lire(s, reponse, sizeof reponse);
            v::Close(s);
            // The resource name already contains the serial number, so a successful opening is
            // enough and the answer's text is not examined.
            ind.usb = 1;
        }
    }
    if (propre)
        v::Close(propre);
    // The network: a ping first, then the instrument's own answer.
    const std::string ip = cvi::FmtString("%i.%i.%i.%i", setup.OctetsIP[0], setup.OctetsIP[1], setup.OctetsIP[2],
                                          setup.OctetsIP[3]);
    // Written whether or not the ping succeeds, since CSelection::Connecter opens RessourceName[0]
    // after a call of this method.
    CopierTexte(m_link.RessourceName[0], sizeof m_link.RessourceName[0],
                NetworkResource(ip.c_str(), m_link.settings.commandPort));
    if (cvi::Ping(ip, delais.pingMs))
        ind.reseau = TestDispoScope(m_link.RessourceName[0], false, setup.NumeroSerie);
    // reseau holds the result of TestDispoScope, so 2 lights WiFi as well.
    ind.wifi = ind.reseau == 2 ? 1 : 0;
    return ind;
}

// Sends an address to the instrument of that UDPsetup entry. It goes out as a broadcast, which
// reaches an instrument whose present address lies outside the PC's networks. True means the
// request was sent: the answer is read but not judged, and IPAppareil finds out by a ping. The
// pause gives the instrument time to take the address.
bool CRecherche::EnvoyerIPsetup(int index, const std::string& ip, const std::string& masque)
{
    if (index < 0 || index >= kMaxReponsesUDP)
        return false;
    cvi::UDPChannel canal = -1;
    if (cvi::CreateUDPChannel(0, &canal) != 0)
        return false;
    const std::string requete = RequeteIPsetup(UDPsetup[index].identifiant, ip, masque);
    cvi::UDPWrite(canal, unsigned(reglages.portDecouverte), reglages.adresseDiffusion, requete.data(), requete.size());
    char reponse[kTailleReponseUDP];
    cvi::UDPRead(canal, reponse, sizeof reponse, delais.lectureUDPms);
    cvi::DisposeUDPChannel(canal);
    cvi::Delay(delais.pauseApresIPsetup);
    return true;
}

} // namespace ostrana
