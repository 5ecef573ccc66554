// The formula language, the predefined formulas, the ".FCT" files and the scale evaluation.
#include "math_fixture.h"
#include "file_size_limit.h"
#include "kept_file.h"

#include <unistd.h>

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace ostrana;
namespace fs = std::filesystem;

// Exercises the formula code through the shared Formule() state: FormuleValide checks a text and
// splits it into members, CodageNPI puts them in reverse Polish order and GetVerticalScale
// evaluates the result, so the tests call them in that order. The file tests save and load
// formulas in a temporary folder and compare the messages collected in the fixture's dialogs. A
// last test feeds pseudo-random texts through the same chain and checks the counts.
struct Case {
    const char* formula;
    bool twoChannels;
    bool accepted;
};

TEST_F(MathTest, FormulasAreAcceptedOrRefusedAsTheLanguageSays)
{
    // Some pairs show where the limits lie. "ch3+ch1" passes on four channels and is refused on
    // two. Blanks between members pass, yet a trailing blank or a text of blanks alone is refused,
    // while an empty text is accepted. In "ch1--ch2" the first minus subtracts and the second is a
    // sign.
    const Case cases[] = {
        {"ch1+ch2", false, true},
        {"-ch1", false, true},
        {"2*-ch1", false, true},
        {"(divv(1)*ch1/ch2)", false, true},
        {"sqrt(ch1*ch1)+t", false, true},
        {"sin(2*pi*t)", false, true},
        {"ch1 + ch2", false, true},
        {"", false, true},
        {"1.5*ch1", false, true},
        {"ch3+ch1", false, true},
        {"ch3+ch1", true, false},
        {"ch4", true, false},
        {"ch1+ch2", true, true},
        {"ch1+", false, false},
        {"*ch1", false, false},
        {"ch1 ch2", false, false},
        {"ch1(ch2)", false, false},
        {"(ch1", false, false},
        {"ch1)", false, false},
        {"Ch1", false, false},
        {"ch1+ch2 ", false, false},
        {"   ", false, false},
        {"ch1--ch2", false, true},
        {"ch1+-(ch2)", false, true},
        {"()", false, false},
        {"ch5", false, false},
    };
    for (const Case& c : cases) {
        // Set again for each case, since the cases switch between the two kinds of unit.
        TwoChannels(c.twoChannels);
        EXPECT_EQ(FormuleValide(c.formula), c.accepted)
            << '"' << c.formula << "\" on " << (c.twoChannels ? 2 : 4) << " channels";
    }
}

TEST_F(MathTest, TokenizerTakesTheFirstKeywordInTableOrderAndSkipsBlanks)
{
    ASSERT_TRUE(AnalyseSyntaxique(" divv( 1 ) * ch2 -t"));
    // In order: "divv(" with its bracket as one keyword, "1", ")", "*", "ch2", "-", "t", and -1 as
    // the end mark. The blanks leave no code.
    const std::int16_t expected[] = {23, 7, 31, 21, 3, 18, 1, -1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Formule().IdentifierStack[i], expected[i]) << "token " << i;
    // An empty text leaves the stack cleared.
    ASSERT_TRUE(AnalyseSyntaxique(""));
    EXPECT_EQ(Formule().IdentifierStack[0], -1);
}

// Checks the step after the tokenizer, where the digits 1 and 2 become the single integer 12 and
// each minus is sorted into sign or operator.
TEST_F(MathTest, MembersCarryTheirKindsAndValues)
{
    ASSERT_TRUE(FormuleValide("-12*ch1+3.5/pi-t"));
    const EtatFormule& f = Formule();
    // The checker puts the formula in an outer pair of brackets, which gives the first 3 and the
    // last 6. Between them come the sign (2), the integer 12 (4), operators (1), ch1 (7), the
    // reals 3.5 and pi (5) and t (8): ten members, twelve with the brackets.
    const std::uint16_t kinds[] = {3, 2, 4, 1, 7, 1, 5, 1, 5, 1, 8, 6};
    ASSERT_EQ(f.NbreMembres, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(f.TabMembres[i].type, kinds[i]) << "member " << i;
    EXPECT_EQ(f.TabMembres[2].entier, 12);
    // Integers are read from entier and reals from reel; pi arrives as an ordinary real.
    EXPECT_FLOAT_EQ(f.TabMembres[6].reel, 3.5f);
    EXPECT_FLOAT_EQ(f.TabMembres[8].reel, 3.1415927f);
    EXPECT_EQ(f.TabMembres[9].entier, kJetonMoins) << "a minus after an operand is binary";
}

TEST_F(MathTest, OverlongFormulasAndNumbersAreRefusedNotOverflowed)
{
    // 99 characters pass, 100 and more are refused (they do not fit the stored forms).
    const std::string fits = std::string(95, ' ') + "ch1";
    EXPECT_TRUE(FormuleValide(fits.c_str())) << fits.size();
    const std::string hundred = std::string(97, ' ') + "ch1";
    EXPECT_FALSE(FormuleValide(hundred.c_str()));
    // Far beyond any fixed buffer, to show that the length is refused before the text can overrun
    // the stacks.
    const std::string huge = "ch1" + std::string(5000, '+') + "ch1";
    EXPECT_FALSE(FormuleValide(huge.c_str()));
    // 49 ones and 48 plus signs give 97 characters with a token in each, so the token and member
    // stacks are filled about as densely as the length limit allows.
    std::string tokens;
    for (int i = 0; i < 49; ++i)
        tokens += i ? "+1" : "1";
    EXPECT_TRUE(FormuleValide(tokens.c_str())) << "97 one-character tokens";

    // Numbers have a limit of their own: seven characters pass, with or without a decimal point,
    // while eight digits, or nine characters with a point, are refused.
    EXPECT_TRUE(FormuleValide("1234567*ch1"));
    EXPECT_TRUE(FormuleValide("1.23456*ch1"));
    EXPECT_FALSE(FormuleValide("12345678*ch1"));
    EXPECT_FALSE(FormuleValide("ch1*0.1234567"));
}

// The predefined formulas, built here from their rule.
std::string Predefined(int s1, int op, int s2)
{
    // Source numbers start at 0 and names at 1, so source 0 is written "ch1".
    const std::string a = "ch" + std::to_string(s1 + 1), b = "ch" + std::to_string(s2 + 1);
    // Source 4 is the blank one: the formula is the second channel alone, with a minus for
    // operator 1.
    if (s1 == 4)
        return (op == 0 ? "" : "-") + b;
    switch (op) {
    case 0: return a + "+" + b;
    case 1: return a + "-" + b;
    case 2: return "(" + a + "*" + b + ")/divv(1)";
    // A channel divided by itself is 1, so the expected formula is the constant "divv(1)" and
    // names no channel.
    default: return s1 == s2 ? "divv(1)" : "(divv(1)*" + a + "/" + b + ")";
    }
}

TEST_F(MathTest, AllPredefinedFormulasFollowTheirIndexAndPassTheChecks)
{
    int seen = 0;
    for (int s1 = 0; s1 <= 4; ++s1)
        for (int op = 0; op < (s1 == 4 ? 2 : 4); ++op)
            for (int s2 = 0; s2 < 4; ++s2) {
                const int i = IndexFonctionPredefinie(s1, op, s2);
                ASSERT_EQ(i, 16 * s1 + 4 * op + s2);
                EXPECT_EQ(std::string(FonctionPredefinie[i]), Predefined(s1, op, s2)) << "entry " << i;
                EXPECT_TRUE(FormuleValide(FonctionPredefinie[i])) << FonctionPredefinie[i];
                ++seen;
            }
    EXPECT_EQ(seen, kNombreFonctionsPredefinies);
    // Operator 2 with the blank source would compute to 72, one past the last entry, so it has to
    // be refused.
    EXPECT_EQ(IndexFonctionPredefinie(4, 2, 0), -1);
}

// Adds a scratch folder to the math fixture. The base is set up first and torn down last, so its
// state is available while the folder exists.
class FctTest : public MathTest {
protected:
    void SetUp() override
    {
        MathTest::SetUp();
        // The process number keeps test programs running at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("ostrana_fct_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        MathTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const fs::path p = dir / name;
        // Binary mode writes zeros and other bytes unchanged. The unnamed stream closes at the end
        // of the statement, so the file is complete before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path dir;
};

// A formula saved over an older ".FCT" on a disk that takes fewer bytes than the file (a file
// size limit, as a full disk): the save's message, and the older file stays, the same file with
// the same bytes, with no file of the save's own beside it.
TEST_F(FctTest, ASaveTheDiskCutsShortKeepsTheOlderFormula)
{
    const velmora_test::KeptFile older = velmora_test::KeptFile::Make(dir / "f.FCT", std::string(100, 'o'));
    char formula[kFormuleOctets] = "sin(2*pi*t)";
    bool saved = true;
    {
        // 16 bytes is less than the 100 a saved formula takes, so the write must fail part way.
        // The block ends the limit before the checks run.
        velmora_test::FileSizeLimit limit(16);
        saved = SauvegardeFonction(older.Path().string(), formula);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"FILE ERROR / Cannot create function file '*.fct'."});
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(dir), std::vector<std::string>{"f.FCT"});
}

TEST_F(FctTest, SavedFormulaIsOneHundredBytesAndComesBack)
{
    char formula[kFormuleOctets] = "sin(2*pi*t)";
    const std::string path = (dir / "f.FCT").string();
    ASSERT_TRUE(SauvegardeFonction(path, formula));
    EXPECT_EQ(fs::file_size(path), 100u);
    char back[kFormuleOctets];
    // Filled with letters first, so the comparison below succeeds only if the load wrote the
    // terminator itself.
    std::memset(back, 'x', sizeof back);
    ASSERT_TRUE(RappelFonction(path, back));
    EXPECT_STREQ(back, "sin(2*pi*t)");
    EXPECT_TRUE(dialogs.shown.empty());

    // The folder "no" was not created, so the save fails; the load fails on a file that does not
    // exist. Each failure adds one message, and both have the same text.
    EXPECT_FALSE(SauvegardeFonction((dir / "no" / "f.FCT").string(), formula));
    EXPECT_FALSE(RappelFonction((dir / "missing.FCT").string(), back));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0], "FILE ERROR / Cannot create function file '*.fct'.");
    EXPECT_EQ(dialogs.shown[1], dialogs.shown[0]);
}

TEST_F(FctTest, HostileFilesGiveTheirMessageAndNothingPastTheBuffer)
{
    struct File {
        const char* name;
        std::string bytes;
        bool accepted;
        const char* formula;
    };
    // Bytes 0x80 to 0xE3: no zero among them and no character of the formula language.
    std::string binary(100, '\0');
    for (int i = 0; i < 100; ++i)
        binary[i] = char(0x80 + i);
    // 3 + 97 = 100 bytes without a zero. Cut to 99 it still ends in plus signs, so it is refused
    // for its syntax.
    const std::string unterminated = "ch1" + std::string(97, '+');
    // 104 bytes without a terminator: the first 99 are read.
    const std::string cut = std::string(96, ' ') + "ch1" + "+ch2+ch3";
    // Texts with a zero inside are given with their length, 8, because a plain literal would stop
    // at the zero. What follows it is ignored: "ch2" loads, and "ch1+" is refused without its
    // "ch2". A refused file leaves an empty formula.
    const File files[] = {
        {"empty.FCT", "", true, ""},
        {"short.FCT", std::string("ch2\0junk", 8), true, "ch2"},
        {"unterminated.FCT", unterminated, false, ""},
        {"long.FCT", cut, true, "ch1"},
        {"binary.FCT", binary, false, ""},
        {"garbled.FCT", std::string("ch1+\0ch2", 8), false, ""},
    };
    for (const File& f : files) {
        dialogs.shown.clear();
        // Eight guard bytes follow the field; a write past its end would change their 'Z'.
        char buffer[kFormuleOctets + 8];
        std::memset(buffer, 'Z', sizeof buffer);
        // RappelFonction takes a reference to an array of exactly kFormuleOctets, so the start of
        // the larger buffer is viewed as one.
        auto& formula = *reinterpret_cast<char(*)[kFormuleOctets]>(buffer);
        EXPECT_EQ(RappelFonction(Write(f.name, f.bytes), formula), f.accepted) << f.name;
        EXPECT_LE(::strnlen(formula, kFormuleOctets), 99u) << f.name;
        std::string shown = formula;
        // Leading blanks are dropped so that the 96 of long.FCT need not be repeated in the table.
        const std::size_t first = shown.find_first_not_of(' ');
        EXPECT_EQ(first == std::string::npos ? std::string() : shown.substr(first), f.formula) << f.name;
        for (int i = kFormuleOctets; i < kFormuleOctets + 8; ++i)
            EXPECT_EQ(buffer[i], 'Z') << f.name << ": nothing written past the buffer";
        if (f.accepted)
            EXPECT_TRUE(dialogs.shown.empty()) << f.name;
        else
            EXPECT_EQ(dialogs.shown, std::vector<std::string>{"WARNING ! / Formula error !"}) << f.name;
    }
}

TEST_F(MathTest, ReversePolishCodeKeepsThePrecedenceLevels)
{
    // "-" < "+" < "/" < "*": a-b+c codes as a-(b+c); a unary minus follows its operand.
    const auto code = [](const char* formula) {
        EXPECT_TRUE(FormuleValide(formula)) << formula;
        CodageNPI(formula);
        std::string out;
        for (const Membre& m : Formule().NPIStack) {
            if (m.type == kMembreFin)
                break;
            switch (m.type) {
            case kMembreEntier: out += std::to_string(m.entier); break;
            case kMembreReel: out += "r"; break;
            case kMembreMoinsUnaire: out += "~"; break;
            case kMembreTemps: out += "t"; break;
            // Brackets and functions share this kind and appear behind their contents, as "divv("
            // after its 1.
            case kMembreOuvrante: out += MotsCles[m.entier]; break;
            default: out += MotsCles[m.entier]; break;
            }
            out += ' ';
        }
        return out;
    };
    // Read from the left: ch2 + ch3 is formed first and then taken from ch1. Likewise
    // "ch1/ch2*ch3" below divides by the product, so 8, 2 and 4 would give 1 and not 16.
    EXPECT_EQ(code("ch1-ch2+ch3"), "ch1 ch2 ch3 + - ");
    EXPECT_EQ(code("ch1*ch2+ch3"), "ch1 ch2 * ch3 + ");
    EXPECT_EQ(code("2*-ch1"), "2 ch1 ~ * ");
    EXPECT_EQ(code("-(ch1+t)"), "ch1 t + ( ~ ");
    EXPECT_EQ(code("divv(1)*ch1/ch2"), "1 divv( ch1 * ch2 / ");
    EXPECT_EQ(code("ch1/ch2*ch3"), "ch1 ch2 ch3 * / ");
    EXPECT_EQ(code(""), "");
}

TEST_F(MathTest, VerticalScaleIsFixedAndTellsWhenTheFormulaGivesNone)
{
    // ch1 and ch2 share a setting and ch3 differs, which is what separates "ch1+ch2" (0) from
    // "ch1+ch3" (1).
    data[Sensibilite[0]] = 8;
    data[Sensibilite[1]] = 8;
    data[Sensibilite[2]] = 4;
    struct Scale {
        const char* formula;
        int result;
    };
    const Scale cases[] = {
        {"ch1", 0},                // one channel operand
        {"-ch1", 0},
        {"2*ch1", 0},
        {"ch1+ch2", 0},            // two of the same scale and unit
        {"ch1*ch2", 0},
        {"ch1/ch2", 0},
        {"ch1+ch3", 1},            // two of different scales
        {"ch1+ch2+t", 1},          // three operands
        {"ch1*ch2*ch1", 1},
        {"divv(1)", 1},            // no channel
        {"sin(2*pi*t)", 1},        // a function without a scale
        {"sqrt(ch1*ch1)", 1},
        {"(divv(1)*ch1/ch2)", 0},
        {"ch1*0", 1},               // a scale divided by zero
    };
    for (const Scale& c : cases) {
        ASSERT_TRUE(FormuleValide(c.formula)) << c.formula;
        CodageNPI(c.formula);
        float scale = 0;
        // Filled beforehand so that "div" below proves that the unit and its terminator were
        // written.
        char unit[6] = "xxxxx";
        EXPECT_EQ(GetVerticalScale(scale, unit), c.result) << c.formula;
        // The result varies from case to case, but the scale and the unit are expected to be the
        // same for each, including those answering 1.
        EXPECT_FLOAT_EQ(scale, 3.0517695e-05f) << c.formula;
        EXPECT_STREQ(unit, "div") << c.formula;
    }
}

TEST(MathSensibility, KindsZeroThreeAndOthers)
{
    const double volts[16] = {0.0025, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200};
    // Entry 8 is 1, so its value is 8 / 262143, about 3.05177e-05. That is also the fixed scale of
    // the test above.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(GetSensibility(i, 0), float(volts[i] * 8 / 262143)) << i;
    EXPECT_EQ(GetSensibility(8, 0), 3.0517695e-05f);
    // Indices just outside the table, 16 and -1, give 0, as do the kinds 1 and 7 with a valid
    // index.
    EXPECT_EQ(GetSensibility(16, 0), 0.0f);
    EXPECT_EQ(GetSensibility(-1, 0), 0.0f);
    EXPECT_EQ(GetSensibility(0, 3), 10.0f / 32767.0f);
    EXPECT_EQ(GetSensibility(0, 1), 0.0f);
    EXPECT_EQ(GetSensibility(5, 7), 0.0f);
}

} // namespace

namespace {

using namespace ostrana;

// Random texts of keywords and blanks: whatever the checks accept codes every member but
// the closing brackets and the outer bracket once, and the scale evaluation answers 0 or 1.
TEST_F(MathTest, RandomFormulasCodeEveryMemberOnce)
{
    // The fixed seed gives the same texts in each run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, and the upper bits are used because the low bits of such a
    // generator repeat quickly.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int tokens = int(next() % 40);
        for (int i = 0; i < tokens; ++i) {
            // Operands and brackets more often than the rest, so that some texts pass.
            static const int kFavoured[] = {1, 2, 3, 6, 7, 17, 18, 19, 20, 21, 22, 23, 26, 31};
            // About two draws in three pick from the favoured list, the rest from the whole
            // keyword table. The 14 must follow the list's length.
            const int k = next() % 3 ? kFavoured[next() % 14] : int(next() % kNombreMotsCles);
            text += MotsCles[k];
        }
        if (!FormuleValide(text.c_str()))
            continue;
        ++accepted;
        const EtatFormule& f = Formule();
        // Counted on the member table, where the closing bracket of the outer pair is included.
        int closings = 0;
        for (int i = 0; i < f.NbreMembres; ++i)
            closings += f.TabMembres[i].type == kMembreFermante;
        CodageNPI(text.c_str());
        int coded = 0;
        // The index is tested before the member is read, so a stack filled without an end mark
        // still stops the loop.
        while (coded < kMaxMembres && f.NPIStack[coded].type != kMembreFin)
            ++coded;
        // "ch1+ch2" has 5 members with its outer brackets; less 1 closing and the outer opening, 3
        // remain: ch1, ch2 and "+". An empty text, which 0 tokens produce, codes nothing.
        const int expected = text.find_first_not_of(' ') == std::string::npos ? 0 : f.NbreMembres - closings - 1;
        ASSERT_EQ(coded, expected) << '"' << text << '"';
        float scale = 0;
        char unit[6] = {};
        const int r = GetVerticalScale(scale, unit);
        ASSERT_TRUE(r == 0 || r == 1) << text;
    }
    // Refused texts are skipped, so without this check the test could pass having examined
    // nothing.
    EXPECT_GT(accepted, 100);
}

} // namespace
