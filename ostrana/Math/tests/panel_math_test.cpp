// The formula editor on the panel model and switching a math channel on the instrument.
#include "math_fixture.h"

#include "platform/ansi.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

namespace {

using namespace ostrana;

// Drives the formula editor through its controls and checks the three places a change can reach:
// the panel, the shared data table and the text sent to the instrument. Open starts the editor for
// a channel and empties the sent text, the tests then type, choose and commit on the controls, and
// Sent shows what went out. The channel's formula and flag are read on opening, so tests set them
// in data beforehand. The XY hooks record which axis read-outs an accepted formula refreshes.
class EditorTest : public MathTest {
protected:
    void SetUp() override
    {
        // The base SetUp resets the scope and math parts, so the hooks below have to be set after
        // it.
        MathTest::SetUp();
        InstallMath();
        ScopeParts().AfficheTraceXY = [this] { return xyOpen; };
        MathParts().InfosSourceXY = [this](int axis, const std::string& info) {
            xyTexts.push_back(std::to_string(axis) + " " + info);
        };
    }
    int Open(int n)
    {
        // The number counts from 0 while the display counts from 1: Open(1) gives the panel titled
        // MATH2.
        ScopeParts().EditeurMath(n);
        const int p = fen[kPanelMath];
        EXPECT_GT(p, 0);
        // Drops whatever was written up to and including the opening, so later checks see just
        // what the test's own actions send.
        written.clear();
        return p;
    }
    std::vector<std::string> Items(int p, int control)
    {
        int count = 0;
        cvi::GetNumListItems(p, control, count);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            std::string l;
            cvi::GetLabelFromIndex(p, control, i, l);
            out.push_back(l);
        }
        return out;
    }
    std::string Text(int p)
    {
        std::string t;
        cvi::GetCtrlVal(p, kMathTexte, t);
        return t;
    }
    void Type(int p, const std::string& formula) { cvi::OperateSetValue(p, kMathTexte, formula); }

    bool xyOpen = false;
    std::vector<std::string> xyTexts;
};

TEST_F(EditorTest, OpensOnTheChannelsFormulaWithTheInstrumentsChannels)
{
    plat::CopyToField(data[FonctionMath[1]], "ch1*ch2");
    data[MathActive[1]] = 1;
    const int p = Open(1);
    std::string title;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "MATH2: Definition");
    EXPECT_EQ(Text(p), "ch1*ch2");
    EXPECT_EQ(cvi::CtrlValue(p, kMathAppliquer).number, 1);
    EXPECT_EQ(cvi::GetActiveCtrl(p), kMathTexte);
    EXPECT_EQ(cvi::Popups(), std::vector<int>{p});
    // The last entry, three spaces, means no first operand. Its index is 4 here and 2 on a
    // two-channel unit.
    EXPECT_EQ(Items(p, kMathSource1), (std::vector<std::string>{"ch1", "ch2", "ch3", "ch4", "   "}));
    EXPECT_EQ(Items(p, kMathOperateur), (std::vector<std::string>{"+", "-", "*", "/"}));
    EXPECT_EQ(Items(p, kMathSource2), (std::vector<std::string>{"ch1", "ch2", "ch3", "ch4"}));
    EXPECT_EQ(Items(p, kMathClavier).size(), 14u);
    cvi::OperateCommit(p, kMathAnnuler);
    EXPECT_EQ(fen[kPanelMath], 0);
    EXPECT_FALSE(cvi::PanelExists(p));
    // Cancelling closes the editor without a single command.
    EXPECT_TRUE(written.empty());

    TwoChannels(true);
    const int q = Open(2);
    EXPECT_EQ(Items(q, kMathSource1), (std::vector<std::string>{"ch1", "ch2", "   "}));
    EXPECT_EQ(Items(q, kMathSource2), (std::vector<std::string>{"ch1", "ch2"}));
    const std::vector<std::string> keys = Items(q, kMathClavier);
    // Two keys fewer than the 14 above: the ones for ch3 and ch4 are absent.
    EXPECT_EQ(keys.size(), 12u);
    for (const std::string& k : keys)
        EXPECT_TRUE(k != "ch3" && k != "ch4") << k;
}

TEST_F(EditorTest, PredefinedEntryFollowsTheThreeListsAndNoneDropsProductAndQuotient)
{
    const int p = Open(0);
    // Index 3 is "/" and index 1 of the second list is ch2. The first list is still at ch1, hence
    // the quotient of ch1 by ch2 expected below.
    cvi::OperateSetIndex(p, kMathOperateur, 3);
    cvi::OperateSetIndex(p, kMathSource2, 1);
    cvi::OperateCommit(p, kMathSaisir);
    EXPECT_EQ(Text(p), "(divv(1)*ch1/ch2)");
    cvi::OperateSetIndex(p, kMathSource1, 4);  // none
    // Without a first operand the operator can only be a sign, so "*" and "/" leave the list.
    // Index 3 chosen earlier no longer exists and becomes 0.
    EXPECT_EQ(Items(p, kMathOperateur), (std::vector<std::string>{"+", "-"}));
    EXPECT_EQ(Math().Operateur, 0) << "an operator above \"-\" falls back to \"+\"";
    cvi::OperateSetIndex(p, kMathOperateur, 1);
    cvi::OperateSetIndex(p, kMathSource2, 2);
    cvi::OperateCommit(p, kMathSaisir);
    EXPECT_EQ(Text(p), "-ch3");
    // Choosing a channel again brings all four operators back. The operator stays at index 1, "-",
    // which the second opening checks.
    cvi::OperateSetIndex(p, kMathSource1, 1);
    EXPECT_EQ(Items(p, kMathOperateur).size(), 4u);
    // Leaving by cancel does not undo the three choices: they are held outside the panel, which is
    // destroyed here.
    cvi::OperateCommit(p, kMathAnnuler);
    // The three choices stay for the next opening.
    const int q = Open(0);
    int index = -1;
    cvi::GetCtrlIndex(q, kMathSource1, index);
    EXPECT_EQ(index, 1);
    cvi::GetCtrlIndex(q, kMathOperateur, index);
    EXPECT_EQ(index, 1);
}

TEST_F(EditorTest, AcceptedFormulaIsSentAndTheChannelBecomesMath)
{
    const int p = Open(0);
    Type(p, "ch1 + ch2");
    cvi::OperateSetValue(p, kMathAppliquer, 1);
    // The XY window is open with channel index 2 on axis 0 and channel index 0 on axis 1.
    // Accepting MATH1, index 0, therefore concerns axis 1 alone.
    xyOpen = true;
    data[VoiesXY[0]] = 2;
    data[VoiesXY[1]] = 0;
    cvi::OperateCommit(p, kMathValider);
    // The formula goes out exactly as typed, spaces included, followed by the completion query.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"CALC:MATH1 (ch1 + ch2)", "*OPC?"}));
    EXPECT_EQ(plat::FieldText(data[FonctionMath[0]]), "ch1 + ch2");
    EXPECT_EQ(data[MathActive[0]], 1);
    EXPECT_EQ(data[VoieActive[0]], 1);
    EXPECT_EQ(data[MemoireAffichee[0]], 0);
    EXPECT_EQ(fen[kPanelMath], 0);
    EXPECT_EQ(DialCom.load(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(xyTexts.size(), 1u) << "only the Y read-out shows MATH1";
    EXPECT_EQ(xyTexts[0].substr(0, 2), "1 ");

    // Switching it off sends the removal and the probe factor again.
    data[Sonde[0]] = 10;
    // Opening again also empties the sent text, so the three commands checked below come from
    // switching off alone.
    const int q = Open(0);
    EXPECT_EQ(cvi::CtrlValue(q, kMathAppliquer).number, 1);
    cvi::OperateSetValue(q, kMathAppliquer, 0);
    cvi::OperateCommit(q, kMathValider);
    const std::vector<std::string> off = Sent();
    ASSERT_EQ(off.size(), 3u);
    EXPECT_EQ(off[0], "CALC:MATH1:DEL");
    EXPECT_EQ(off[1], "*OPC?");
    // Searching from position 0 and expecting 0 is a "starts with" test: the command is fixed
    // here, the value after it is not.
    EXPECT_EQ(off[2].rfind(":DISP:TRAC:Y:PDIV1", 0), 0u) << off[2];
    EXPECT_EQ(data[MathActive[0]], 0);
}

TEST_F(EditorTest, RefusedFormulasAreNeverSent)
{
    const int p = Open(3);
    // 3 + 96 + 4 characters make 103. Cut to 99, the text would be just ch1 and spaces, with the
    // operator and second channel gone; the formula is still expected to be refused.
    const std::string tooLong = "ch1" + std::string(96, ' ') + "+ch2";  // 103 characters
    for (const std::string& bad : {std::string("ch1+"), std::string("Ch1"), tooLong, std::string("12345678*ch1")}) {
        // Emptied on each pass, so the comparison below proves exactly one message per refused
        // formula.
        dialogs.shown.clear();
        Type(p, bad);
        cvi::OperateSetValue(p, kMathAppliquer, 1);
        cvi::OperateCommit(p, kMathValider);
        EXPECT_EQ(dialogs.shown, std::vector<std::string>{"WARNING ! / Formula error !"}) << bad;
        EXPECT_EQ(fen[kPanelMath], p) << "the editor stays open";
        EXPECT_TRUE(written.empty()) << bad;
        EXPECT_EQ(data[MathActive[3]], 0);
    }
    Type(p, tooLong);
    EXPECT_EQ(Text(p).size(), 99u) << "the text kept of an overlong formula";
    // The link is free again after the refusals; a count left above 0 would mean it is still held.
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(EditorTest, EmptyFormulaIsStoredAndSwitchesNothingOn)
{
    plat::CopyToField(data[FonctionMath[2]], "ch3");
    data[MathActive[2]] = 1;
    const int p = Open(2);
    // The reset button clears the text and the apply box together.
    cvi::OperateCommit(p, kMathRAZ);
    EXPECT_EQ(Text(p), "");
    EXPECT_EQ(cvi::CtrlValue(p, kMathAppliquer).number, 0);
    cvi::OperateSetValue(p, kMathAppliquer, 1);
    EXPECT_EQ(cvi::CtrlValue(p, kMathAppliquer).number, 0) << "no apply without a formula";

    cvi::OperateCommit(p, kMathAnnuler);

    // Validated empty with "Apply the function" still set (from the channel's flag): the
    // empty text is stored and nothing goes out.
    plat::CopyToField(data[FonctionMath[2]], "");
    // The earlier cancel left the channel's flag at 1, so the editor opens with apply set although
    // the formula is now empty. Typing cannot reach this state, as the check above shows.
    const int q = Open(2);
    EXPECT_EQ(cvi::CtrlValue(q, kMathAppliquer).number, 1);
    cvi::OperateCommit(q, kMathValider);
    EXPECT_EQ(fen[kPanelMath], 0);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(data[MathActive[2]], 1);

    // An empty formula counts as success, 1, and leaves the flags alone.
    EXPECT_EQ(ActiverFonction(2, 1, ""), 1);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(plat::FieldText(data[FonctionMath[2]]), "");
    EXPECT_EQ(data[MathActive[2]], 1) << "the flags stay as they were";
    // Channel indices run from 0 to 3; one past either end returns 0 and sends nothing.
    EXPECT_EQ(ActiverFonction(4, 1, "ch1"), 0);
    EXPECT_EQ(ActiverFonction(-1, 0, "ch1"), 0);
    EXPECT_TRUE(written.empty());
}

TEST_F(EditorTest, FilesAreOpenedAndSavedInTheFunctionFolder)
{
    // Both hooks share this local, so the folder kept after a save can be read straight from it.
    std::string folder = "/tmp";
    MathParts().RepFonction = [&] { return folder; };
    MathParts().SetRepFonction = [&](const std::string& f) { folder = f; };
    // The process number in the name keeps test runs going on at the same time from sharing a
    // file.
    const std::string path = ::testing::TempDir() + "ostrana_editor_" + std::to_string(::getpid()) + ".FCT";
    const int p = Open(0);
    Type(p, "sqrt(ch1*ch1)+t");
    dialogs.files.push_back(path);
    cvi::OperateCommit(p, kMathSauver);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Save the mathematical function in a '*.FCT' file");
    EXPECT_EQ(dialogs.requests[0].folder, "/tmp");
    EXPECT_EQ(dialogs.requests[0].filter, "*.FCT");
    // The folder is kept without its final slash, while TempDir ends with one.
    EXPECT_EQ(folder + "/", ::testing::TempDir());

    // Emptied first, so the text found after the recall can only have come from the file.
    cvi::OperateCommit(p, kMathRAZ);
    dialogs.files.push_back(path);
    cvi::OperateCommit(p, kMathOuvrir);
    EXPECT_EQ(dialogs.requests.back().title, "Recall a mathematical function from a '*.FCT' file");
    EXPECT_EQ(Text(p), "sqrt(ch1*ch1)+t");
    std::remove(path.c_str());
}

} // namespace

namespace {

using namespace ostrana;

// MATH3 of a two-channel unit stands in for its third input: switching it off switches the
// input off through the scope panel's channel button.
TEST_F(EditorTest, OffOnATwoChannelUnitSwitchesTheInputOffThroughTheScopePanel)
{
    TwoChannels(true);
    fen[4] = cvi::NewPanel(0, "main", 0, 0, 600, 900);
    ASSERT_GT(CreateControleScope(), 0);
    plat::CopyToField(data[FonctionMath[2]], "ch1-ch2");
    data[MathActive[2]] = 1;
    data[VoieActive[2]] = 1;
    // The button is set to match the active flag, so switching off has a real change to make.
    // Offset 2 is the third input, the one MATH3 stands in for.
    cvi::SetCtrlVal(fen[kScopePanel], kCtrlVoie + 2, 1);
    const int p = Open(2);
    cvi::OperateSetValue(p, kMathAppliquer, 0);
    cvi::OperateCommit(p, kMathValider);
    const std::vector<std::string> sent = Sent();
    // Only the removal's place is fixed, as the first command. The switch-off of trace 3 may come
    // anywhere among the others.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "CALC:MATH3:DEL");
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":DISP:TRAC:STAT3 0"), sent.end());
    EXPECT_EQ(data[MathActive[2]], 0);
    EXPECT_EQ(data[VoieActive[2]], 0);
    EXPECT_EQ(cvi::CtrlValue(fen[kScopePanel], kCtrlVoie + 2).number, 0);
    EXPECT_EQ(DialCom.load(), 0);
}

} // namespace
