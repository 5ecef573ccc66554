// The measurement block and its panel on the panel model; the commands written are kept.
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/mesures.h"

#include "platform/cvi_panel.h"

#include "../../communication/tests/support/command_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ostrana;

// Runs the measurement panel on the panel model and checks the texts and colours it shows, the
// commands it writes and the state it leaves. SetUp puts in place a writer that appends to
// `written`, resets the shared state and sets the link count to 1, because the writer expects the
// lock at every command. A typical test opens the panel, passes a Block to
// LectureMesuresAutomatiques, then compares Value, Colour and Sent. Sent also empties the buffer,
// so each comparison covers only the commands written since the one before.
class MesuresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CommandIo io;
        io.write = [this](ViSession, const ViByte* b, ViUInt32 n, ViUInt32* done) {
            // The link lock is held around every command.
            EXPECT_EQ(DialCom.load(), 1) << std::string(reinterpret_cast<const char*>(b), n);
            written.append(reinterpret_cast<const char*>(b), n);
            if (done)
                *done = n;
            return VI_SUCCESS;
        };
        // A read succeeds with zero bytes, so code that asks the instrument something gets an
        // empty answer and not an error.
        io.read = [](ViSession, ViByte*, ViUInt32, ViUInt32* got) {
            if (got)
                *got = 0;
            return VI_SUCCESS;
        };
        io.setAttribute = [](ViObject, ViAttr, ViAttrState) { return VI_SUCCESS; };
        // The lambdas in io capture this fixture, so the earlier functions are kept and TearDown
        // puts them back before the fixture goes away.
        previousIo = SetCommandIo(io);
        cvi::ResetModel();
        ResetScopeState();
        ResetScopeParts();
        ResetMesuresParts();
        InitDatabase();
        // Panel handles land in the fixture's own array, indexed by panel number, so a test can
        // read fen[kPanelMesures] directly.
        ScopeState().FenPrinc = fen;
        ScopeState().session = 1;
        ScopeState().NomFichierScope = "Bench";
        InstallMesures();
        // These hooks are set after InstallMesures so that they are the ones in force whatever it
        // installs. They give a fixed position and record what closing reports.
        MesuresParts().LirePosition = [](int& top, int& left) { top = 120, left = 640; };
        MesuresParts().GarderPosition = [this](int top, int left) { kept = {top, left}; };
        MesuresParts().DecocherMenus = [this] { ++unchecked; };
        DialCom = 1;  // the callers hold the link
    }
    void TearDown() override
    {
        // Closing writes a command, so it has to come while DialCom is still 1 and the test writer
        // is still in place.
        if (fen[kPanelMesures])
            ClosePanelMeas();
        DialCom = 0;
        SetCommandIo(previousIo);
        cvi::ResetModel();
        ResetScopeParts();
        ResetScopeState();
        ResetMesuresParts();
    }
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out = ostrana_tests::CommandTexts(written);
        written.clear();
        return out;
    }
    // A block with the reference word and every text "<i>.5 V".
    static std::array<std::uint8_t, kBlocMesuresOctets> Block(std::uint16_t reference)
    {
        // The block starts zeroed. The reference word is stored high byte first: 0x0005 becomes 00
        // 05. Each text is copied with its terminator, so "12.5 V" takes seven bytes of its field.
        std::array<std::uint8_t, kBlocMesuresOctets> b{};
        b[0] = std::uint8_t(reference >> 8);
        b[1] = std::uint8_t(reference);
        for (int i = 0; i < kNombreMesures; ++i) {
            const std::string t = std::to_string(i) + ".5 V";
            std::memcpy(b.data() + ChampsMesures[i].offset, t.c_str(), t.size() + 1);
        }
        return b;
    }
    std::string Value(int i)
    {
        std::string t;
        cvi::GetCtrlVal(fen[kPanelMesures], kMesValeur + i, t);
        return t;
    }
    int Colour(int control)
    {
        // -1 matches none of the expected colours, so a read that leaves c alone fails the
        // comparison.
        int c = -1;
        cvi::GetCtrlAttribute(fen[kPanelMesures], control, cvi::ATTR_TEXT_COLOR, c);
        return c;
    }

    std::string written;
    CommandIo previousIo;
    int fen[40] = {};
    std::array<int, 2> kept{};
    int unchecked = 0;
};

TEST_F(MesuresTest, OpeningShowsDashesAndSwitchesTheInstrumentsMeasurementsOn)
{
    // Channels count from 0 here and from 1 in texts: reference 1 appears as "2:" in the title.
    data[VoieReference] = 1;
    const int p = CreatePanelMeas();
    ASSERT_GT(p, 0);
    EXPECT_EQ(fen[kPanelMesures], p);
    EXPECT_EQ(MesuresAutoAffichees.load(), 1);
    EXPECT_EQ(Sent(), std::vector<std::string>{":MEAS:AUTO 1"});
    std::string title, label;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "- Bench - 2: Auto. measurements");
    cvi::GetCtrlVal(p, kMesLabel, label);
    EXPECT_EQ(label, "Vmin =");
    cvi::GetCtrlVal(p, kMesLabel + 9, label);
    EXPECT_EQ(label, "Over-=");
    cvi::GetCtrlVal(p, kMesLabel + 18, label);
    EXPECT_EQ(label, "N    =");
    int top = 0, left = 0;
    cvi::GetPanelAttribute(p, cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, left);
    EXPECT_EQ(top, 120);
    EXPECT_EQ(left, 640);
    EXPECT_EQ(ValMesures().VoieRef, 1);
    for (int i = 0; i < kNombreMesures; ++i) {
        EXPECT_STREQ(ValMesures().Textes[i], "---");
        EXPECT_EQ(Value(i), "---") << "shown until the first block";
    }

    ClosePanelMeas();
    EXPECT_EQ(Sent(), std::vector<std::string>{":MEAS:AUTO 0"});
    EXPECT_EQ(fen[kPanelMesures], 0);
    EXPECT_FALSE(cvi::PanelExists(p));
    // The panel was not moved, so the position kept at closing is the one LirePosition gave.
    EXPECT_EQ(kept, (std::array<int, 2>{120, 640}));
}

TEST_F(MesuresTest, ABlockIsShownInItsReferenceChannelsColour)
{
    data[VoieReference] = 2;
    CreatePanelMeas();
    // Drops the command written by the opening, so the next Sent shows only what the block caused.
    Sent();
    const auto b = Block(0x0002);
    LectureMesuresAutomatiques(b.data());
    EXPECT_TRUE(Sent().empty()) << "the reported reference is the set-up's";
    for (int i = 0; i < kNombreMesures; ++i) {
        EXPECT_EQ(Value(i), std::to_string(i) + ".5 V");
        EXPECT_EQ(Colour(kMesLabel + i), 0x6464FF);
        EXPECT_EQ(Colour(kMesValeur + i), 0x6464FF);
    }
}

TEST_F(MesuresTest, NoValidReferenceGivesDashesAtTheNextRefresh)
{
    data[VoieReference] = 3;
    CreatePanelMeas();
    LectureMesuresAutomatiques(Block(0x0003).data());
    Sent();
    // 5 is outside channels 0 to 3, so the block has no usable reference. The set-up still holds
    // 3, which is sent again as INT4, one higher than the index.
    LectureMesuresAutomatiques(Block(0x0005).data());
    EXPECT_EQ(ValMesures().VoieRef, kPasDeReference);
    EXPECT_EQ(Value(0), "0.5 V") << "the panel keeps its texts until the next refresh";
    EXPECT_EQ(Sent(), std::vector<std::string>{":DISP:CURS:REF INT4"});
    MAJ_panelMeas();
    for (int i = 0; i < kNombreMesures; ++i)
        EXPECT_EQ(Value(i), "---");
    // The colour is still that of channel index 3, left by the earlier valid block.
    EXPECT_EQ(Colour(kMesLabel), 0xFF00FF) << "no reference keeps the colour";

    // No block at all (the recorder when blocks stop coming) shows the dashes at once.
    LectureMesuresAutomatiques(Block(0x0003).data());
    LectureMesuresAutomatiques(nullptr);
    EXPECT_EQ(Value(4), "---");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MesuresTest, AnotherReportedReferenceIsSentAgainUnderTheCallersLock)
{
    data[VoieReference] = 1;
    CreatePanelMeas();
    Sent();
    LectureMesuresAutomatiques(Block(0x0000).data());
    // The command repeats the set-up's choice, index 1 as INT2, and not the block's index 0, while
    // the panel takes the colour of the block's channel.
    EXPECT_EQ(Sent(), std::vector<std::string>{":DISP:CURS:REF INT2"});
    EXPECT_EQ(DialCom.load(), 1) << "the lock the caller holds is neither taken again nor released";
    EXPECT_EQ(Colour(kMesValeur), 0xFF0000) << "the block is shown as it came";
}

TEST_F(MesuresTest, TextsAreReadWithinTheirFields)
{
    CreatePanelMeas();
    std::array<std::uint8_t, kBlocMesuresOctets> b;
    b.fill('7');  // no terminator anywhere
    b[0] = 0;
    b[1] = 1;
    LectureMesuresAutomatiques(b.data());
    for (int i = 0; i < kNombreMesures; ++i) {
        // One byte of each field is left for the terminator, so a field of size 10 would give nine
        // sevens.
        const std::string expected(std::size_t(ChampsMesures[i].taille - 1), '7');
        EXPECT_EQ(std::string(ValMesures().Textes[i]), expected) << "field " << i;
        EXPECT_EQ(Value(i), expected);
    }
    // Texts that end early are shown as they are; bytes after the terminator are ignored.
    auto c = Block(0x0001);
    // The ten bytes are "1%", a terminator and seven letters; only the first two characters may
    // reach the panel.
    std::memcpy(c.data() + ChampsMesures[8].offset, "1%\0garbage", 10);
    LectureMesuresAutomatiques(c.data());
    EXPECT_EQ(Value(8), "1%");
    // The instrument writes its micro sign as the ANSI byte; the panel shows it as such.
    std::memcpy(c.data() + ChampsMesures[11].offset, "2.50\xB5s", 7);
    LectureMesuresAutomatiques(c.data());
    // The single byte B5 has become the micro sign's own character in the panel's text.
    EXPECT_EQ(Value(11), "2.50\u00B5s");
}

TEST_F(MesuresTest, CloseBoxUnchecksTheMenusAndStopsTheMeasurements)
{
    // The link starts free because the close box takes it itself: the writer still expects 1
    // during the command, and the count must be back at 0 afterwards. Only the opening needs the
    // explicit hold.
    DialCom = 0;
    data[ModeCurseurs] = 0x13;
    const int p = [this] {
        DialComHold hold;
        return CreatePanelMeas();
    }();
    Sent();
    cvi::OperateClosePanel(p);
    EXPECT_EQ(unchecked, 1);
    // Closing clears bit 0x10 and keeps the low bits: 0x13 becomes 0x03.
    EXPECT_EQ(data[ModeCurseurs], 0x03);
    EXPECT_EQ(Sent(), std::vector<std::string>{":MEAS:AUTO 0"});
    EXPECT_EQ(MesuresAutoAffichees.load(), 0);
    EXPECT_EQ(fen[kPanelMesures], 0);
    EXPECT_EQ(DialCom.load(), 0);
    // Closed, a block is taken without touching a panel.
    DialCom = 1;
    LectureMesuresAutomatiques(Block(0x0001).data());
    EXPECT_EQ(ValMesures().VoieRef, 1);
}

TEST_F(MesuresTest, CtrlCCopiesThePanel)
{
    const int p = CreatePanelMeas();
    // A plain C comes first to show that only the Ctrl combination copies the panel.
    cvi::OperateKey(p, 'C');
    EXPECT_NE(cvi::LastClipboardPanel(), p);
    cvi::OperateKey(p, kToucheCtrlC);
    EXPECT_EQ(cvi::LastClipboardPanel(), p);
}

} // namespace
