// The exit question, the shortcut help, the web links and the about identification on the
// panel model, the instrument being the simulated box.
#include "link_fixture.h"

#include "ostrana/aide.h"
#include "ostrana/calendar.h"
#include "ostrana/langue.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_view.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace ostrana;

namespace {

// Runs the exit question, shortcut help, web links, identification and help document on the panel
// model, and compares the resulting boxes, hook calls and URLs with fixed expectations. The hooks
// are lambdas that note calls in a list or read fixture fields when invoked, so a test changes the
// session or option by assigning the field. Closing the main window runs the event loop, whose
// return code tells whether the program ended. A derived fixture adds an about panel, a settings
// file and a URL recorder.
class AideTest : public link_test::LinkTest {
protected:
    // ResetAide comes before the hooks are filled, since it would otherwise clear them. Session
    // and OptionIP are read through `this` at call time, so values assigned later in a test still
    // take effect.
    void SetUp() override
    {
        LinkTest::SetUp();
        ResetAide();
        RegisterAide();
        AideParts& a = Aide();
        a.FenPrinc = fen;
        a.Session = [this] { return session; };
        a.OptionIP = [this] { return optionIP; };
        a.ToutFermer = [this](int wifi) { calls.push_back("ToutFermer " + std::to_string(wifi)); };
        a.AffichePanelCom = [this] { calls.push_back("AffichePanelCom"); };
        a.ToucheTrace = [this](int key) { calls.push_back("key " + std::to_string(key)); };
        fen[4] = cvi::NewPanel(0, "Ostrana", 0, 0, 300, 500);
        cvi::InstallPanelCallback(fen[4], "SortirPanelCallback");
        cvi::DisplayPanel(fen[4]);
        // A child of the main window, so that tests can tell the whole window from its scope
        // panel: Ctrl-C must copy the parent, and the opened help must leave this child active.
        fen[7] = cvi::NewPanel(fen[4], "scope", 0, 0, 200, 500);
        cvi::DisplayPanel(fen[7]);
    }
    // The hooks capture this fixture and point at its `fen` array, so they are dropped first,
    // while both still exist. The language is global and goes back to 0 for the next test.
    void TearDown() override
    {
        ResetAide();
        LangueAppli = 0;
        LinkTest::TearDown();
    }
    // Closes the main window as a person would, inside the user-interface loop: 0 when the
    // program ended, 99 when it kept running.
    int CloseMainWindow()
    {
        bool closed = false;
        // The first turn of the pump closes the window. A second turn happens only if that close
        // did not end the loop, and it then quits with 99, so the loop cannot run forever.
        cvi::SetEventPump([&] {
            if (!closed) {
                closed = true;
                cvi::OperateClosePanel(fen[4]);
            } else {
                cvi::QuitUserInterface(99);
            }
        });
        const int code = cvi::RunUserInterface();
        // The pump holds references to locals of this method and must be removed before they go
        // out of scope.
        cvi::SetEventPump(nullptr);
        return code;
    }
    // Arms a recorder start relative to the box's clock, not the PC's. With 3600 the start is at
    // 11:20:30 on the same day; with -60 it is at 10:19:30.
    void DelayedStartIn(int seconds)
    {
        data[ModeAppareil] = 1;
        data[DepartDiffere] = 1;
        std::uint32_t now = 0;
        ConversionDate01011970(now, 2014, 2, 27, 10, 20, 30);  // the box's clock
        // A negative offset is converted to unsigned and wraps, which still gives the right
        // earlier time: now + (2^32 - 60) is now - 60 in 32 bits.
        data[HeureDepartDiffere] = now + seconds;
    }

    int fen[50] = {};
    ViSession session = 0;
    int optionIP = 0;
    std::vector<std::string> calls;
};

TEST_F(AideTest, ExitQuestionButtonsAndWhatEachLeadsTo)
{
    // `answer` is the button number counted from 1. Answer 3 exists only when `ip` is 0, because
    // the other form of the question has two buttons; it closes the link and shows the connection
    // panel, and the program goes on (99).
    struct Case {
        int ip, answer, code;
        std::vector<std::string> calls;
    } const cases[] = {
        {0, 1, 0, {"ToutFermer 0"}},
        {0, 2, 99, {}},
        {0, 3, 99, {"ToutFermer 0", "AffichePanelCom"}},
        {1, 1, 0, {"ToutFermer 0"}},
        {1, 2, 99, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ip) + " " + std::to_string(c.answer));
        optionIP = c.ip;
        calls.clear();
        boxes.asked.clear();
        // Assigning the queue, rather than appending, also discards an answer left over from the
        // preceding case.
        boxes.answers = {c.answer};
        EXPECT_EQ(CloseMainWindow(), c.code);
        EXPECT_EQ(calls, c.calls);
        ASSERT_EQ(boxes.asked.size(), 1u);
        const cvi::MessageBoxRequest& q = boxes.asked[0];
        EXPECT_EQ(q.title, "WARNING !");
        if (c.ip) {
            EXPECT_EQ(q.text, "Are you sure you want to quit Ostrana ?\n");
            EXPECT_EQ(q.buttons, (std::vector<std::string>{"__Exit", "__Cancel"}));
        } else {
            EXPECT_EQ(q.text, "\n\n\nWhich action do you choose ?");
            EXPECT_EQ(q.buttons, (std::vector<std::string>{"__Exit", "__Cancel", "New connection"}));
        }
        EXPECT_EQ(q.enterButton, 1);
        EXPECT_EQ(q.escapeButton, 2);
        // Whatever the choice, the wait cursor must be off once the question has been dealt with.
        EXPECT_EQ(cvi::GetWaitCursor(), 0);
    }
}

TEST_F(AideTest, DelayedRecorderStartAheadAsksFirstAndNoKeepsTheProgramRunning)
{
    // A live session is needed here: without one the exit question comes straight away, as the
    // next test checks.
    session = s;
    DelayedStartIn(3600);
    // Button 2 is No, and Escape gives the same number, so dismissing the box also keeps the
    // program running. The single recorded box shows that the exit question is then not reached.
    boxes.answers = {2};
    EXPECT_EQ(CloseMainWindow(), 99);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, Texte(MsgDeclenchementDiffereRecorder));
    EXPECT_EQ(boxes.asked[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(boxes.asked[0].escapeButton, 2);
    EXPECT_TRUE(calls.empty());
    // Zero means the link is free again after the box's clock was read, on the No path as well as
    // on the Yes path below.
    EXPECT_EQ(DialCom.load(), 0);

    // Yes goes on to the exit question.
    boxes.asked.clear();
    // The first 1 is Yes to the warning, the second is Exit in the question that follows, hence
    // two boxes and a return code of 0.
    boxes.answers = {1, 1};
    EXPECT_EQ(CloseMainWindow(), 0);
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[1].text, "\n\n\nWhich action do you choose ?");
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(AideTest, NoWarningForAStartThatIsPastOrWithoutALink)
{
    // Each row breaks one of the conditions for the warning and keeps the other two: a start 60
    // seconds ago, no session, and a device mode other than 1.
    struct Case {
        bool link;
        int seconds;
        int mode;
    } const cases[] = {{true, -60, 1}, {false, 3600, 1}, {true, 3600, 0}};
    for (const Case& c : cases) {
        session = c.link ? s : 0;
        DelayedStartIn(c.seconds);
        // Must follow DelayedStartIn, which sets the mode to 1 itself.
        data[ModeAppareil] = static_cast<std::uint16_t>(c.mode);
        boxes.asked.clear();
        // If the warning did appear, 2 would answer it with No and the text check below would
        // fail; for the exit question it means Cancel.
        boxes.answers = {2};
        CloseMainWindow();
        ASSERT_EQ(boxes.asked.size(), 1u);
        EXPECT_EQ(boxes.asked[0].text, "\n\n\nWhich action do you choose ?");
    }
}

TEST_F(AideTest, CtrlCCopiesTheWholeMainWindow)
{
    cvi::OperateKey(fen[4], cvi::KEY_CTRL | 'C');
    EXPECT_EQ(cvi::LastClipboardPanel(), fen[4]);
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(AideTest, ShortcutHelpOpensClosesSurvivesARebuildAndPassesItsKeys)
{
    // A commit toggles the help: it opens the panel when entry kPanelAstuceNumero is 0 and closes
    // it otherwise, as the later calls show.
    AstuceClavier(0, 0, cvi::EVENT_COMMIT, nullptr, 0, 0);
    const int help = fen[kPanelAstuceNumero];
    ASSERT_GT(help, 0);
    std::string title, text;
    cvi::GetPanelAttribute(help, cvi::ATTR_TITLE, title);
    cvi::GetCtrlVal(help, kCtrlAstuceTexte, text);
    EXPECT_EQ(title, "Shortcut Keys");
    EXPECT_EQ(text, std::string(Texte(RaccourciClavier1)) + Texte(RaccourciClavier2));
    // Finding the text at position 0 means that it starts with these lines; the rest is covered by
    // the comparison above.
    EXPECT_EQ(text.rfind("Ctrl-C : Copy of the selected screen\rF1 : Autoset CH1\r", 0), 0u);
    // The keyboard stays with the scope panel after the help opens, so shortcuts keep working
    // there.
    EXPECT_EQ(cvi::GetActivePanel(), fen[7]);

    // A key typed while the help itself has the focus must reach ToucheTrace with its code
    // unchanged.
    cvi::OperateKey(help, cvi::VKEY_F1 + 6);
    EXPECT_EQ(calls, (std::vector<std::string>{"key " + std::to_string(cvi::VKEY_F1 + 6)}));

    // The rebuild discards the old panel and stores a new handle. From here on `help` is stale,
    // which is why the following lines read the handle from `fen`.
    RouvrirAstuce();
    EXPECT_GT(fen[kPanelAstuceNumero], 0);
    EXPECT_FALSE(cvi::PanelExists(help));

    AstuceClavier(0, 0, cvi::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(fen[kPanelAstuceNumero], 0);
    AstuceClavier(0, 0, cvi::EVENT_COMMIT, nullptr, 0, 0);
    ASSERT_GT(fen[kPanelAstuceNumero], 0);
    // Closing by the window's own close button must also zero the entry; otherwise the next commit
    // would try to close a panel that is gone.
    cvi::OperateClosePanel(fen[kPanelAstuceNumero]);
    EXPECT_EQ(fen[kPanelAstuceNumero], 0);
}

// Adds a hand-built about panel whose four controls share the callback "Presentation". URLs are
// recorded instead of being opened, and the web addresses come from a settings file private to the
// process.
class AProposTest : public AideTest {
protected:
    void SetUp() override
    {
        AideTest::SetUp();
        ini = std::filesystem::temp_directory_path() / ("ostrana_web_" + std::to_string(getpid()) + ".ini");
        // The unnamed stream is destroyed at the end of the statement, so the file is complete
        // before anything reads it. SupportSite has no final slash, while the expected support
        // URLs have one before "SUPPORT".
        std::ofstream(ini) << "[Web]\nHomePage=http://home.test/\nSupportSite=http://support.test\n";
        about = cvi::NewPanel(0, "About", 0, 0, 200, 300);
        for (int c = 1; c <= 4; ++c) {
            cvi::NewCtrl(about, c == 1 ? cvi::CtrlKind::TextMsg : cvi::CtrlKind::Command, c, "", 10 * c, 10);
            cvi::InstallCtrlCallback(about, c, "Presentation");
        }
        cvi::SetCtrlVal(about, 1, "from the panel");
        EtatAPropos& st = APropos();
        // The panel, then its identification text, home link and support link. Control 4 is left
        // out on purpose of these roles: a click on it counts as a click elsewhere.
        st.about = {about, 1, 2, 3};
        st.iniPath = ini.string();
        previous = SetOuvreurUrl([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The recorder captures this fixture, so the earlier opener returns before the fixture goes
    // away.
    void TearDown() override
    {
        SetOuvreurUrl(previous);
        APropos() = EtatAPropos();
        std::filesystem::remove(ini);
        AideTest::TearDown();
    }
    std::filesystem::path ini;
    int about = 0;
    OuvreurUrl previous;
    std::vector<std::string> opened;
};

TEST_F(AProposTest, LinksOpenTheMakersPagesFromTheSettingsAndTurnPurple)
{
    // Language 0 gives "uk" in the support address, and both 1 and 2 give "fr". The home page does
    // not depend on the language.
    struct Case {
        int langue;
        int control;
        const char* url;
    } const cases[] = {
        {0, 2, "http://home.test/"},
        {0, 3, "http://support.test/SUPPORT/support.asp?txtLangue=uk&txtProcedure=&onglet="},
        {2, 3, "http://support.test/SUPPORT/support.asp?txtLangue=fr&txtProcedure=&onglet="},
        {1, 3, "http://support.test/SUPPORT/support.asp?txtLangue=fr&txtProcedure=&onglet="},
    };
    cvi::InstallPopup(about);
    for (const Case& c : cases) {
        LangueAppli = c.langue;
        opened.clear();
        cvi::CallCtrlCallback(about, c.control, cvi::EVENT_LEFT_CLICK);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], c.url);
        int colour = 0;
        cvi::GetCtrlAttribute(about, c.control, cvi::ATTR_TEXT_COLOR, colour);
        EXPECT_EQ(colour, kCouleurLienVisite);
    }
    // One wait per click, four in total, counted on the fake clock, so the test does not really
    // sleep.
    EXPECT_EQ(clock.DelaysOf(kAttenteLienWeb), std::size(cases));
    // Following a link leaves the about panel open; its popup was installed once, before the loop.
    EXPECT_EQ(cvi::Popups().size(), 1u);
    // Another control closes the about panel.
    cvi::CallCtrlCallback(about, 4, cvi::EVENT_LEFT_CLICK);
    EXPECT_TRUE(cvi::Popups().empty());
    // `opened` was last cleared for the final case, so a size of 1 shows that control 4 opened no
    // page.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(AProposTest, WithoutSettingsTheDefaultsAreUsed)
{
    // Opening for output truncates the file, which removes both settings written by SetUp.
    std::ofstream(ini) << "";
    const AdressesWeb web = LireAdressesWeb(ini.string());
    EXPECT_EQ(web.accueil, kPageAccueilDefaut);
    EXPECT_EQ(web.support, kSiteSupportDefaut);
}

TEST_F(AProposTest, IdentificationFromTheInstrumentWithoutItsTerminator)
{
    MajPanelAPropos(s, APropos().about);
    std::string text;
    cvi::GetCtrlVal(about, 1, text);
    EXPECT_EQ(text, ostranasim::CInstrument::IdentityText(sim.Instrument().Settings()));
    EXPECT_EQ(DialCom.load(), 0);
    // No answer leaves the panel's text.
    cvi::SetCtrlVal(about, 1, "from the panel");
    // Session 0 stands for an instrument that gives no answer.
    MajPanelAPropos(0, APropos().about);
    cvi::GetCtrlVal(about, 1, text);
    EXPECT_EQ(text, "from the panel");
}

// The box ends its lines with "\n\r": the identification loses its whole line end, and an
// answer without one keeps every character.
TEST_F(AProposTest, IdentificationLosesTheWholeLineEndAndNoCharacterOfItsOwn)
{
    // These line ends are served by a socket of the test's own, because the simulated box would
    // send only its usual one.
    const struct {
        const char* answer;
        const char* shown;
    } cases[] = {
        {"ABC\n\r", "ABC"},
        {"ABC\r", "ABC"},
        {"ABC\n", "ABC"},
        {"ABC", "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        // The port was left at 0 in bind, so the system picked a free one; it is read back here
        // for the resource name.
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size), 0);
        std::string asked;
        std::thread box([&] {
            const int peer = accept(listener, nullptr, nullptr);
            if (peer < 0)
                return;
            char buf[16];
            // The request "\r*IDN?\r" has 7 characters and may arrive in several pieces, so
            // reading goes on until they are in.
            while (asked.size() < 7) {
                const ssize_t n = recv(peer, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                asked.append(buf, static_cast<size_t>(n));
            }
            send(peer, c.answer, std::strlen(c.answer), MSG_NOSIGNAL);
            char rest;
            // Keeping the connection open means the client cannot take a disconnection for the end
            // of the answer.
            recv(peer, &rest, 1, 0);  // until the session closes
            close(peer);
        });
        ViSession link = 0;
        const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(ntohs(at.sin_port)) + "::SOCKET";
        if (plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &link) != VI_SUCCESS) {
            // Wakes the thread blocked in accept, which then returns. Without this, join would
            // wait forever, and leaving without join would destroy a running std::thread and
            // terminate the process.
            shutdown(listener, SHUT_RDWR);  // the box stops waiting
            box.join();
            close(listener);
            FAIL() << "no session to " << name;
        }
        plat::visa::SetAttribute(link, VI_ATTR_TMO_VALUE, 2000);
        cvi::SetCtrlVal(about, 1, "from the panel");
        MajPanelAPropos(link, APropos().about);
        // Closing comes before join, because the thread waits in its last recv until the session
        // ends. `asked` belongs to the thread until join has returned.
        plat::visa::Close(link);
        box.join();
        close(listener);
        EXPECT_EQ(asked, "\r*IDN?\r");
        std::string text;
        cvi::GetCtrlVal(about, 1, text);
        EXPECT_EQ(text, c.shown);
    }
}

// The help document: the data folder's copy as a file URL; a missing copy, and a desktop with no
// viewer, each give their message instead of nothing.
TEST(AideFichier, HelpIsThePdfOfTheFolderAsAFileUrlOrAMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space in the folder name is deliberate: the expected URL keeps it as it is, not as
    // "%20".
    const std::string folder = dir.path().toStdString() + "/a b";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Ostrana.pdf") << "%PDF-1.4\n";
    std::vector<std::string> messages;
    const cvi::MessageHandler previousMessages =
        cvi::SetMessageHandler([&](const std::string&, const std::string& text) { messages.push_back(text); });
    struct Case {
        const char* name;
        std::string folder;
        bool viewer;
        bool opened;
        std::string message;  // the start of the message; empty: none
    };
    const Case cases[] = {
        {"the copy in a viewer", folder, true, true, ""},
        {"no copy", folder + "/missing", true, false, "The help document cannot be found: "},
        {"no viewer", folder, false, false, "No program to show the help document is available: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        std::vector<std::string> urls;
        // The return value plays the desktop: false means that no program took the URL. The lambda
        // refers to locals of this iteration, so the earlier opener is put back before they end.
        const OuvreurUrl previous = SetOuvreurUrl([&](const std::string& u) {
            urls.push_back(u);
            return c.viewer;
        });
        EXPECT_EQ(OuvrirAide(c.folder), c.opened);
        SetOuvreurUrl(previous);
        if (c.viewer && c.opened) {
            ASSERT_EQ(urls.size(), 1u);
            EXPECT_EQ(urls[0], "file://" + folder + "/Ostrana.pdf");
        }
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            // Only the start is compared, as the rest of the message varies with the temporary
            // folder.
            EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
        }
    }
    cvi::SetMessageHandler(previousMessages);
}

} // namespace
