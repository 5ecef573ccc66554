// The recorder window's markers: placement, images and levels on the panel model, and the
// drops that set offsets and levels through the recorder control panel.
#include "ostrana/recorder_reperes.h"

#include "ostrana/config_scope.h"
#include "ostrana/recorder_curseurs.h"
#include "ostrana/controle_scope.h"
#include "ostrana/trace_r.h"
#include "platform/cvi_controls.h"
#include "recorder_panel_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ostrana::testing {
namespace {

namespace fs = std::filesystem;

TEST(PlacerRepere, OnThePlotAndStubsBeyondItsEdges)
{
    const int H = 320;
    struct Case {
        double v;
        int top, width, labelTop;
        bool stub;
    } cases[] = {
        {88, 7, 10, -2, false},              // exactly at the top edge
        {89, 0, 3, 3, true},                 // above it: a stub at 0, its label at 3
        {-89, H + 12, 3, H + 3, true},       // below the bottom edge
        {-88, 7 + H, 10, H - 2, false},
        {0, 7 + H / 2, 10, H / 2 - 2, false},
        {11, 7 + 140, 10, 138, false},       // half a division up: 4 - 0.5 of 8 divisions
        {-5, int(7 + 320 * (4 + 5 / 22.0) / 8), 10, int(7 + 320 * (4 + 5 / 22.0) / 8) - 9, false},
    };
    for (const Case& c : cases) {
        const PlaceRepere r = PlacerRepere(c.v, H);
        EXPECT_EQ(r.top, c.top) << c.v;
        EXPECT_EQ(r.width, c.width) << c.v;
        EXPECT_EQ(r.labelTop, c.labelTop) << c.v;
        EXPECT_EQ(r.horsPlot, c.stub) << c.v;
    }
}

TEST(ChuteRepereR, DivisionsFromTheDroppedTop)
{
    ChuteRepere c = ChuteRepereR(87, 320);
    EXPECT_FALSE(c.borne);
    EXPECT_EQ(c.divisions, 2.0);
    c = ChuteRepereR(400, 320);  // past the bottom: counted at the bottom
    EXPECT_TRUE(c.borne);
    EXPECT_EQ(c.t, 327);
    EXPECT_EQ(c.markerTop, 327);
    EXPECT_EQ(c.labelTop, 318);
    EXPECT_EQ(c.divisions, -4.0);
    c = ChuteRepereR(-30, 320);  // past the top
    EXPECT_TRUE(c.borne);
    EXPECT_EQ(c.markerTop, 7);
    EXPECT_EQ(c.labelTop, -2);
    EXPECT_EQ(c.divisions, 4.0);
}

TEST(EchellePrefixee, ScaleInTheUnitOfItsPrefix)
{
    EXPECT_DOUBLE_EQ(EchellePrefixee(0.005), 5);
    EXPECT_DOUBLE_EQ(EchellePrefixee(2e-6), 2);
    EXPECT_DOUBLE_EQ(EchellePrefixee(5e-9), 5);
    EXPECT_DOUBLE_EQ(EchellePrefixee(2000), 2);
    EXPECT_DOUBLE_EQ(EchellePrefixee(5e6), 5);
    EXPECT_DOUBLE_EQ(EchellePrefixee(2), 2);
}

TEST(NomImageTypeTrig, BaseNameChannelNumberAndExtension)
{
    EXPECT_EQ(NomImageTypeTrig(0, 0), "none1.bmp");
    EXPECT_EQ(NomImageTypeTrig(2, 1), "Sup2.bmp");
    EXPECT_EQ(NomImageTypeTrig(3, 2), "Infsup3.bmp");
    EXPECT_EQ(NomImageTypeTrig(4, 3), "Ext4.bmp");
    EXPECT_EQ(NomImageTypeTrig(5, 0), "");
    EXPECT_EQ(NomImageTypeTrig(-1, 0), "");
}

class RecorderMarkersTest : public RecorderPanelTest {
protected:
    void SetUp() override
    {
        RecorderPanelTest::SetUp();
        InstallReperesR();
        AjouterReperesCurseursR(panel);
        // One folder per test process: CTest runs this fixture's tests side by side.
        folder = fs::path(::testing::TempDir()) /
                 ("ostrana_recorder_markers_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "bitmap");
        for (const char* name : {"none1.bmp", "InfSup3.bmp", "ext4.BMP", "Sup2.bmp"})
            std::ofstream(folder / "bitmap" / name) << "BM";
        SetDossierProgrammeR(folder.string());
        // The recorder control panel's value controls record their commits.
        cvi::BindCtrlCallback("ControleRecorderTest", [this](int p, int c, int e, void*, int, int) {
            if (e == cvi::EVENT_COMMIT) {
                double v = 0;
                cvi::GetCtrlVal(p, c, v);
                commits.push_back({c, v});
            }
            return 0;
        });
        for (int c = 21; c <= 49; ++c) {
            cvi::SetCtrlAttribute(recorderPanel, c, cvi::ATTR_MIN_VALUE, -1e9);
            cvi::SetCtrlAttribute(recorderPanel, c, cvi::ATTR_MAX_VALUE, 1e9);
            cvi::InstallCtrlCallback(recorderPanel, c, "ControleRecorderTest");
        }
    }
    void TearDown() override
    {
        SetDossierProgrammeR("");
        fs::remove_all(folder);
        RecorderPanelTest::TearDown();
    }
    std::string Image(int k)
    {
        std::string s;
        cvi::GetCtrlAttribute(panel, kRepRImage + k, cvi::ATTR_IMAGE_FILE, s);
        return s;
    }
    struct Commit {
        int control;
        double value;
        bool operator==(const Commit&) const = default;
    };
    fs::path folder;
    std::vector<Commit> commits;
};

TEST_F(RecorderMarkersTest, TriggerTypesShowTheirImageAndLevels)
{
    DataTrace.MasqueVoies = 0xF;
    DataTrace.GaucheGraphe = kGaucheGrapheCurseurs;
    const int types[4] = {0, 2, 3, 4};
    for (int k = 0; k < 4; ++k) {
        data[TypeTriggerRec[k]] = std::uint16_t(types[k]);
        DataTrace.PosVoie[k] = std::int16_t(22 * k);
        data[NiveauTrigger[k]] = 11;
        data[NiveauTrigger2[k]] = -22;
    }
    AfficheRepereR();
    // Channel markers at the graph's left edge.
    EXPECT_EQ(Attr(kRepRVoie, cvi::ATTR_LEFT), kGaucheGrapheCurseurs);
    EXPECT_EQ(Attr(kRepRVoieLabel, cvi::ATTR_LEFT), kGaucheGrapheCurseurs + 1);
    EXPECT_EQ(Attr(kRepRVoie + 1, cvi::ATTR_TOP), 7 + 320 * 3 / 8);
    // Images beside the right edge, found whatever the case of the shipped files.
    EXPECT_EQ(Image(0), (folder / "bitmap" / "none1.bmp").string());
    EXPECT_EQ(Image(1), (folder / "bitmap" / "Sup2.bmp").string());
    EXPECT_EQ(Image(2), (folder / "bitmap" / "InfSup3.bmp").string());
    EXPECT_EQ(Image(3), (folder / "bitmap" / "ext4.BMP").string());
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Attr(kRepRImage + k, cvi::ATTR_LEFT), kWidth - 52 + 10 * k) << k;
        EXPECT_TRUE(Visible(kRepRImage + k)) << k;
    }
    // Type 0: no level; 2 and 3: level 1 only; 4: both.
    const bool level1[4] = {false, true, true, true};
    const bool level2[4] = {false, false, false, true};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Visible(kRepRNiveau1 + k), level1[k]) << k;
        EXPECT_EQ(Visible(kRepRNiveau1Label + k), level1[k]) << k;
        EXPECT_EQ(Visible(kRepRNiveau2 + k), level2[k]) << k;
        EXPECT_EQ(Visible(kRepRNiveau2Label + k), level2[k]) << k;
    }
    // Levels at the right edge, relative to the channel's zero line.
    EXPECT_EQ(Attr(kRepRNiveau1 + 3, cvi::ATTR_LEFT), kWidth - 12);
    EXPECT_EQ(Attr(kRepRNiveau1 + 3, cvi::ATTR_TOP), PlacerRepere(66 + 11, 320).top);
    EXPECT_EQ(Attr(kRepRNiveau2 + 3, cvi::ATTR_TOP), PlacerRepere(66 - 22, 320).top);
    // A level beyond the top edge is a stub at the window's edge.
    data[NiveauTrigger[3]] = 30;
    AfficheRepereR();
    EXPECT_EQ(Attr(kRepRNiveau1 + 3, cvi::ATTR_LEFT), kWidth - 3);
    EXPECT_EQ(Attr(kRepRNiveau1 + 3, cvi::ATTR_WIDTH), 3);
    EXPECT_EQ(Attr(kRepRNiveau1 + 3, cvi::ATTR_TOP), 0);
    EXPECT_EQ(Attr(kRepRNiveau1Label + 3, cvi::ATTR_TOP), 3);
}

TEST_F(RecorderMarkersTest, AbsentAndRecalledChannels)
{
    DataTrace.MasqueVoies = 0x5;  // CH1 and CH3
    for (int k = 0; k < 4; ++k)
        data[TypeTriggerRec[k]] = 4;
    data[MemoireAffichee[2]] = 1;
    AfficheRepereR();
    for (int c : {kRepRVoie + 1, kRepRVoieLabel + 1, kRepRImage + 1, kRepRNiveau1 + 1, kRepRNiveau2Label + 1})
        EXPECT_FALSE(Visible(c)) << c;
    // A recalled recording keeps its channel marker only.
    EXPECT_TRUE(Visible(kRepRVoie + 2));
    EXPECT_TRUE(Visible(kRepRVoieLabel + 2));
    for (int c : {kRepRImage + 2, kRepRNiveau1 + 2, kRepRNiveau1Label + 2, kRepRNiveau2 + 2, kRepRNiveau2Label + 2})
        EXPECT_FALSE(Visible(c)) << c;
    EXPECT_TRUE(Visible(kRepRNiveau2));
    // A type outside the table: no image and no level.
    data[TypeTriggerRec[0]] = 9;
    AfficheRepereR();
    EXPECT_EQ(Image(0), "");
    EXPECT_FALSE(Visible(kRepRNiveau1));
    EXPECT_FALSE(Visible(kRepRNiveau2));
}

TEST_F(RecorderMarkersTest, DropsSetOffsetAndLevelsThroughTheRecorderPanel)
{
    DataTrace.MasqueVoies = 0xF;
    data[TypeTriggerRec[0]] = 1;
    AfficheRepereR();
    // CH1 at 5 mV/div dropped at top 87 with a plot of 320 pixels: 2 divisions, 10 mV.
    ASSERT_EQ(cvi::OperateDropCtrl(panel, kRepRVoie, 87, 0), 0);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].control, kChuteOffset);
    EXPECT_DOUBLE_EQ(commits[0].value, 10);
    // Level 1 of the same channel dropped at the same place while its offset reads 10: 0.
    ASSERT_EQ(cvi::OperateDropCtrl(panel, kRepRNiveau1, 87, 588), 0);
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[1].control, kChuteNiveau1);
    EXPECT_DOUBLE_EQ(commits[1].value, 0);
    // Level 2 of CH2 at 20 V/div (a x10 probe) dropped past the bottom: the bottom, -4 div.
    ScopeState().dataTrace[1].CoefSonde = 10;
    ScopeState().dataTrace[1].IndexSensibilite = 9;  // 2 V/div
    cvi::SetCtrlVal(recorderPanel, kChuteOffset + 1, 5.0);
    data[TypeTriggerRec[1]] = 4;
    AfficheRepereR();
    ASSERT_EQ(cvi::OperateDropCtrl(panel, kRepRNiveau2 + 1, 400, 588), 0);
    ASSERT_EQ(commits.size(), 3u);
    EXPECT_EQ(commits[2].control, kChuteNiveau2 + 1);
    EXPECT_DOUBLE_EQ(commits[2].value, 20 * -4.0 - 5);
    EXPECT_EQ(Attr(kRepRNiveau2 + 1, cvi::ATTR_TOP), 327);
    EXPECT_EQ(Attr(kRepRNiveau2Label + 1, cvi::ATTR_TOP), 318);
    // Other events change nothing.
    RefVoieR(panel, kRepRVoie, cvi::EVENT_COMMIT, nullptr, 87, 0);
    EXPECT_EQ(commits.size(), 3u);
}

TEST_F(RecorderMarkersTest, MarkersAreDraggable)
{
    for (int k = 0; k < 4; ++k)
        for (int c : {kRepRVoie + k, kRepRNiveau1 + k, kRepRNiveau2 + k})
            EXPECT_EQ(Attr(c, cvi::ATTR_DRAGGABLE), 1) << c;
}

} // namespace
} // namespace ostrana::testing
