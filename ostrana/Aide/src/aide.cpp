// The help file, the web pages and the about panel's identification and links.
#include "ostrana/aide.h"

#include "ostrana/communication.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/help_path.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <QDesktopServices>
#include <QSettings>
#include <QString>
#include <QUrl>

#include <string>
#include <utility>

namespace ostrana {

namespace {

bool OuvreurBureau(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

// The static is built on the first call, so the opener can be used at any time, and the reference
// lets SetOuvreurUrl replace it in place. It starts as the desktop opener.
OuvreurUrl& Ouvreur()
{
    static OuvreurUrl opener = OuvreurBureau;
    return opener;
}

} // namespace

OuvreurUrl SetOuvreurUrl(OuvreurUrl opener)
{
    OuvreurUrl previous = std::move(Ouvreur());
    // An empty function must never be stored: OuvrirUrl calls the opener without a test, and
    // calling an empty std::function throws.
    Ouvreur() = opener ? std::move(opener) : OuvreurUrl(OuvreurBureau);
    return previous;
}

bool OuvrirUrl(const std::string& url)
{
    return Ouvreur()(url);
}

AdressesWeb LireAdressesWeb(const std::string& iniPath)
{
    AdressesWeb a;
    const QSettings ini(QString::fromStdString(iniPath), QSettings::IniFormat);
    const QString home = ini.value(QStringLiteral("Web/HomePage")).toString().trimmed();
    const QString support = ini.value(QStringLiteral("Web/SupportSite")).toString().trimmed();
    // A key that is missing, empty or only spaces keeps the built-in address, for each of the two
    // settings on its own.
    if (!home.isEmpty())
        a.accueil = home.toStdString();
    if (!support.isEmpty())
        a.support = support.toStdString();
    return a;
}

std::string UrlSupport(const std::string& site, int langue)
{
    std::string base = site;
    // A site given with or without its final slash yields the same address; an empty one gets no
    // slash, and the result then starts at "SUPPORT/".
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base + "SUPPORT/support.asp?txtLangue=" + (langue == 0 ? "uk" : "fr") + "&txtProcedure=&onglet=";
}

bool OuvrirDocumentAide(const std::string& path)
{
    // An empty result means that no file matched, so the message shows the path asked for. The
    // later message shows the resolved file instead.
    const std::string document = plat::ResolveHelpPage(path);
    if (document.empty()) {
        cvi::MessagePopup(Texte(MsgAttention), Texte(MsgAideIntrouvable) + path);
        return false;
    }
    if (!OuvrirUrl(QUrl::fromLocalFile(QString::fromStdString(document)).toString().toStdString())) {
        cvi::MessagePopup(Texte(MsgAttention), Texte(MsgAucunLecteurAide) + document);
        return false;
    }
    return true;
}

bool OuvrirAide(const std::string& folder)
{
    return OuvrirDocumentAide((folder.empty() ? std::string(".") : folder) + "/Ostrana.pdf");
}

EtatAPropos& APropos()
{
    static EtatAPropos state;
    return state;
}

void MajPanelAPropos(ViSession session, const PanelAPropos& about)
{
    // Seven characters are sent: two carriage returns and the five of "*IDN?", without the closing
    // zero.
    static constexpr char kQuestion[] = "\r*IDN?\r";
    char answer[101] = {};
    ViUInt32 count = 0;
    {
        // One hold covers both the question and its answer, so that no other exchange under
        // DialCom can slip between them. The block ends it before the panel is touched.
        DialComHold hold;
        ViUInt32 written = 0;
        plat::visa::Write(session, reinterpret_cast<const ViByte*>(kQuestion), 7, &written);
        plat::visa::Read(session, reinterpret_cast<ViByte*>(answer), 100, &count);
    }
    // The count starts at 0, so a read that brings nothing ends here. Above 100, the string would
    // be built from bytes past those requested.
    if (count == 0 || count > 100)
        return;
    // Without the terminator (the box ends its lines with "\n\r").
    std::string text(answer, count);
    // Works back from the end: "ABC\n\r" loses "\r", then "\n", and "ABC" is shown.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (!text.empty())
        cvi::SetCtrlVal(about.panel, about.identification, text);
}

int Presentation(int panel, int control, int event, void*, int, int)
{
    // The links and OK are buttons here: their press (commit) is the click.
    if (event != cvi::EVENT_LEFT_CLICK && event != cvi::EVENT_COMMIT)
        return 0;
    const EtatAPropos& st = APropos();
    const bool home = control == st.about.lienAccueil;
    const bool support = control == st.about.lienSupport;
    if (!home && !support) {
        cvi::RemovePopup(0);
        cvi::SetWaitCursor(0);
        return 0;
    }
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_TEXT_COLOR, kCouleurLienVisite);
    // Draws the purple now, because the opening and the wait below keep this callback busy.
    cvi::ProcessDrawEvents();
    // The settings are read at each click, so an edited address counts from the next one.
    const AdressesWeb web = LireAdressesWeb(st.iniPath.empty() ? LinkSettingsPath() : st.iniPath);
    OuvrirUrl(home ? web.accueil : UrlSupport(web.support, LangueAppli));
    cvi::Delay(st.attente);
    return 0;
}

} // namespace ostrana
