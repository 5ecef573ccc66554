// The "Export Waveform" dialog and its command offscreen: lines per file from
// the profile and its refusals, the range lists with and without "T Bar", typed
// From/To values in index and time display, the bus list texts, and the request
// the command builds from the choices (extension, exchanged range, inclusive end,
// replace question).
#include "platform/number_typing.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "param_tables.h"

#include "modal_answer.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "bus_data_item.h"
#include "modal_run.h"
#include "platform/message_box.h"
#include "temp_profile.h"
#include "wave_export_dlg.h"
#include "wave_export_fixture.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using wave_export_test::Capture;

// Drives the export dialog and the command around it without a user, against a 40-sample capture
// whose bars stand at 19 (T), 5 (A) and 30 (B). The fixture replaces the message box handler, so
// each box is recorded in messages and answered with answer. Tests write the profile first and
// then build the dialog, which takes its starting values from there. The command tests go further:
// a modal runner fills and closes the dialog, and a start hook records the finished request
// instead of exporting. TearDown puts back the handler and removes the temporary folder.
struct WaveDialogFixture : ::testing::Test {
    TempProfile profile{"velmora_wave_export_dlg"};
    Capture cap;
    std::vector<std::string> messages;
    int answer = plat::IDOK;
    plat::MessageBoxHandler previousBox;
    fs::path dir;
    void SetUp() override
    {
        // The handler reads answer when a box appears, so a test can change the reply between two
        // steps.
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return answer;
        });
        cap.doc->SetTriggered(false);  // an untriggered capture: five range entries
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string
        // and not a literal.
        std::string pattern = "/tmp/velmora_wave_export_dlg_files_XXXXXX";
        dir = mkdtemp(pattern.data());
    }
    void TearDown() override
    {
        // Clears the runner here as well, in case a test ended before it could do so itself.
        SetModalRunner({});
        plat::SetMessageBoxHandler(previousBox);
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Builds a dialog over the plain and the protocol bus, both selected. The document, rows, ids
    // and selection are set before OnInitDialog, which fills the controls; profile values a test
    // wants to see must be written before this call.
    std::unique_ptr<CWaveExportDlg> Make()
    {
        auto d = std::make_unique<CWaveExportDlg>();
        d->SetDocument(cap.doc.get());
        d->SetBusRows({cap.plain, cap.protocol});
        d->SetBusIds({cap.plain->GetId(), cap.protocol->GetId()});
        d->SetBusSelection({1, 1});
        d->OnInitDialog();
        return d;
    }
    // The cast is unchecked, so the caller must name the control's real widget type.
    template <class T>
    static T* C(CWaveExportDlg& d, int id)
    {
        return static_cast<T*>(d.Control(id));
    }
    static QStringList Items(QComboBox* c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    // Acts as a user's pick. Qt does not emit activated for setCurrentIndex, so the signal is sent
    // by hand; it also goes out when the entry was already the current one.
    static void Choose(CWaveExportDlg& d, int combo, int index)
    {
        auto* c = C<QComboBox>(d, combo);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // Sends real key events, so whatever filters or rewrites typed keys takes part, which setText
    // would bypass. For the range edits, choose "User Defined" first, because the other entries
    // leave them disabled.
    static void Type(CWaveExportDlg& d, int edit, const char* text)
    {
        auto* e = C<QLineEdit>(d, edit);
        e->clear();
        QTest::keyClicks(e, text);
    }
};

TEST_F(WaveDialogFixture, TitleByTheProfilesLanguage)
{
    const std::pair<int, const char*> cases[] = {
        {1, "波形导出"}, {2, "波形匯出"}, {3, "Export Waveform"}, {0, "Export Waveform"}};  // 0: the system's
    // The system's language is English under the C or an English locale; under another
    // (a German desktop) the file dialog keeps its own title.
    const QLocale::Language system = QLocale::system().language();
    const bool englishSystem = system == QLocale::English || system == QLocale::C;
    for (auto [language, title] : cases) {
        // Written before the dialog is constructed, since the title is checked without any
        // OnInitDialog call.
        profile.profile->WriteInt("Languages", "Language", language);
        CWaveExportDlg d;
        if (language == 0 && !englishSystem)
            EXPECT_NE(d.windowTitle().toStdString(), "Export Waveform");
        else
            EXPECT_EQ(d.windowTitle().toStdString(), title) << language;
        EXPECT_EQ(d.nameFilters(), QStringList({"Text Files(*.txt)", "CSV Files(*.csv)"}));
        // The extra options are a child widget, and Qt can show such a widget only in its own file
        // dialog, not in the platform's.
        EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_NE(d.findChild<QWidget*>("WaveExportOptions"), nullptr);
    }
}

TEST_F(WaveDialogFixture, LinesPerFileFromTheProfileAndItsRefusals)
{
    // A stored value outside 1000 to 60000 is replaced by 60000, not moved to the nearest limit:
    // 999 gives 60000, not 1000. Both limits themselves are kept.
    const std::pair<int, const char*> stored[] = {{999, "60000"}, {60001, "60000"}, {1000, "1000"}, {60000, "60000"}};
    for (auto [value, shown] : stored) {
        // The section and key texts have to match what the dialog looks up, letter for letter, so
        // keep this spelling.
        profile.profile->WriteInt("WaveExoprt", "Max", value);
        auto d = Make();
        EXPECT_EQ(C<QLineEdit>(*d, CWaveExportDlg::kIdLines)->text().toStdString(), shown) << value;
    }
    struct Case {
        const char* typed;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        {"60001", false, "The input value is over the range! 1000 ~ 60000"},
        {"999", false, "The input value is over the range! 1000 ~ 60000"},
        {"", false, "The value cannot be empty!"},
        {"1000", true, nullptr},
        {"60000", true, nullptr},
    };
    for (const Case& c : cases) {
        auto d = Make();
        d->show();
        // QApplication::focusWidget() reports a widget only in an active window, so the focus
        // check below needs the dialog shown and activated.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        d->activateWindow();
        messages.clear();
        auto* lines = C<QLineEdit>(*d, CWaveExportDlg::kIdLines);
        lines->setText(c.typed);
        // Calls the check directly, so no file has to be chosen and the dialog stays open.
        EXPECT_EQ(d->OnFileNameOK(), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(d->GetLinesPerFile(), std::atoi(c.typed));
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.typed;
            EXPECT_EQ(messages[0], c.message);
            EXPECT_EQ(QApplication::focusWidget(), lines) << c.typed;
            // After a refusal the whole text is selected, ready to be typed over. In the empty
            // case both sides are empty strings.
            EXPECT_EQ(lines->selectedText(), lines->text());
        }
    }
    // Closing writes the profile.
    auto d = Make();
    C<QLineEdit>(*d, CWaveExportDlg::kIdLines)->setText("2500");
    C<QCheckBox>(*d, CWaveExportDlg::kIdAutoOpen)->setChecked(false);
    // The capture is untriggered, so entries 2 and 3 are "A Bar" and "B Bar".
    Choose(*d, CWaveExportDlg::kIdFrom, 2);
    Choose(*d, CWaveExportDlg::kIdTo, 3);
    velmora_test::ChooseFile(*d, QString::fromStdString((dir / "run.txt").string()));
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(profile.profile->GetInt("WaveExoprt", "Max", 0), 2500);
    // The default 1 differs from the expected 0, so a missing entry would fail here; the reads
    // around it choose their defaults in the same way.
    EXPECT_EQ(profile.profile->GetInt("WaveExoprt", "AUTO", 1), 0);
    EXPECT_EQ(profile.profile->GetInt("WaveExoprt", "nIndexOne", 0), 2);
    EXPECT_EQ(profile.profile->GetInt("WaveExoprt", "nIndexTwo", 0), 3);
}

TEST_F(WaveDialogFixture, RangeListsFollowTheTriggerAndTheStoredChoices)
{
    const QStringList six = {"Beginning of Data", "End of Data", "T Bar", "A Bar", "B Bar", "User Defined"};
    const QStringList five = {"Beginning of Data", "End of Data", "A Bar", "B Bar", "User Defined"};
    struct Case {
        const char* what;
        bool triggered;
        int pages;
        QStringList list;
        int shownFrom;  // stored From choice 5
    };
    // "T Bar" is listed only for a triggered capture with a single page. The stored choice 5 is
    // "User Defined" among six entries but lies past the end of five, where the last index is 4,
    // so it falls back to entry 0.
    const Case cases[] = {
        {"triggered, one page", true, 1, six, 5},
        {"triggered, three pages", true, 3, five, 0},
        {"untriggered", false, 1, five, 0},
    };
    for (const Case& c : cases) {
        cap.doc->SetTriggered(c.triggered);
        cap.doc->GetParam().SetTriggerPageMode(c.pages > 1);
        cap.doc->GetParam().SetTriggerPage(c.pages);
        // Called after the page setters, so that what it copies belongs to this case.
        cap.doc->GetParam().TakeRunCopies();
        profile.profile->WriteInt("WaveExoprt", "nIndexOne", 5);
        profile.profile->WriteInt("WaveExoprt", "nIndexTwo", 1);
        auto d = Make();
        EXPECT_EQ(Items(C<QComboBox>(*d, CWaveExportDlg::kIdFrom)), c.list) << c.what;
        EXPECT_EQ(Items(C<QComboBox>(*d, CWaveExportDlg::kIdTo)), c.list) << c.what;
        EXPECT_EQ(C<QComboBox>(*d, CWaveExportDlg::kIdFrom)->currentIndex(), c.shownFrom) << c.what;
        EXPECT_EQ(d->GetFromChoice(), c.shownFrom) << c.what;
        EXPECT_EQ(d->GetToPosition(), 40) << c.what;  // "End of Data"
    }
    // Each entry's position, text and edit state (untriggered, index display: index = x - 19).
    cap.doc->SetTriggered(true);
    cap.doc->GetParam().SetTriggerPageMode(false);
    cap.doc->GetParam().SetTriggerPage(1);
    cap.doc->GetParam().TakeRunCopies();
    auto d = Make();
    auto* edit = C<QLineEdit>(*d, CWaveExportDlg::kIdFromEdit);
    // With one page and a trigger the list has six entries, and each text is the position less 19:
    // A bar 5 gives -14, B bar 30 gives 11. "End of Data" is position 40, one past the last
    // sample, and gives 21.
    const std::tuple<int, int, const char*, bool> entries[] = {
        {0, 0, "-19", false}, {1, 40, "21", false}, {2, 19, "0", false}, {3, 5, "-14", false}, {4, 30, "11", false}};
    for (auto [entry, position, text, enabled] : entries) {
        Choose(*d, CWaveExportDlg::kIdFrom, entry);
        EXPECT_EQ(d->GetFromPosition(), position) << entry;
        EXPECT_EQ(edit->text().toStdString(), text) << entry;
        EXPECT_EQ(edit->isEnabled(), enabled) << entry;
    }
    // "User Defined" only opens the edit: position and text stay.
    Choose(*d, CWaveExportDlg::kIdFrom, 5);
    EXPECT_TRUE(edit->isEnabled());
    // 30 is left over from "B Bar", the last entry the loop chose.
    EXPECT_EQ(d->GetFromPosition(), 30);
    EXPECT_EQ(edit->text().toStdString(), "11");
}

TEST_F(WaveDialogFixture, TypedValuesInIndexAndTimeDisplay)
{
    // Untriggered capture: five entries, "User Defined" is entry 4; T bar at 19 (index = x - 19).
    struct Case {
        int indexMode;
        const char* from;
        const char* to;
        std::optional<std::pair<int, int>> positions;  // none: refused
        const char* message;
    };
    // Index display turns -12 into sample 7 and 2 into 21. Positions 0 to 40 are accepted, so 21
    // passes as 40, while 22 (41) and -20 (-1) are refused. In time display one sample lasts 1 us,
    // so -12000ns is sample 7 as well, and 0.5us, which falls at 19.5, is cut down to 19.
    const Case cases[] = {
        {2, "-12", "2", std::pair{7, 21}, nullptr},
        {2, "-19", "21", std::pair{0, 40}, nullptr},
        {2, "-20", "2", std::nullopt, "The input value is over the range!"},
        {2, "1a", "2", std::nullopt, "The data you input is error!"},
        {2, "", "2", std::nullopt, "The value cannot be empty!"},
        {2, "3", "22", std::nullopt, "The input value is over the range!"},
        {1, "-12us", "2us", std::pair{7, 21}, nullptr},
        {1, "-12000ns", "0.5us", std::pair{7, 19}, nullptr},
        // The time points must lie inside the record: 100 us is sample 119 of 40.
        {1, "-12us", "100us", std::nullopt, "The input value is over the range!"},
        {1, "-25us", "2us", std::nullopt, "The input value is over the range!"},
        {1, "abc", "2us", std::nullopt, "The data you input is error!"},
    };
    for (const Case& c : cases) {
        // Mode 2 is the index display, mode 1 the time display. It is written before Make, so the
        // new dialog starts in it.
        profile.profile->WriteInt("AreaDataMode", "IndexMode", c.indexMode);
        auto d = Make();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        d->activateWindow();
        // Both lists go to "User Defined" before the typing, which opens the two edits.
        Choose(*d, CWaveExportDlg::kIdFrom, 4);
        Choose(*d, CWaveExportDlg::kIdTo, 4);
        Type(*d, CWaveExportDlg::kIdFromEdit, c.from);
        Type(*d, CWaveExportDlg::kIdToEdit, c.to);
        // The text comes back as typed, even for "1a" or "abc": letters are not held back at the
        // keyboard but refused on OK.
        EXPECT_EQ(d->GetFromText(), c.from);
        messages.clear();
        const bool ok = d->OnFileNameOK();
        EXPECT_EQ(ok, c.positions.has_value()) << c.from << " " << c.to;
        if (c.positions) {
            EXPECT_EQ(d->GetFromPosition(), c.positions->first) << c.from;
            EXPECT_EQ(d->GetToPosition(), c.positions->second) << c.to;
            EXPECT_TRUE(messages.empty());
        } else {
            // A refused OK shows exactly one box. The assert also guards messages[0] below.
            ASSERT_EQ(messages.size(), 1u) << c.from << " " << c.to;
            EXPECT_EQ(messages[0], c.message);
            QWidget* focus = QApplication::focusWidget();
            // The cast gives null when nothing, or something other than a line edit, has the
            // focus; the assert then stops the test before edit is used.
            auto* edit = qobject_cast<QLineEdit*>(focus);
            ASSERT_NE(edit, nullptr);
            // Either edit is accepted here, so this does not pin down which of the two values was
            // refused.
            EXPECT_TRUE(edit == d->Control(CWaveExportDlg::kIdFromEdit) || edit == d->Control(CWaveExportDlg::kIdToEdit));
            EXPECT_EQ(edit->selectedText(), edit->text());
        }
    }
}

// "User Defined" after a bar keeps that bar's position and the time the dialog wrote for it; OK
// takes that position again at every rate of the Sampling Setup list, in the longest record.
TEST_F(WaveDialogFixture, AnUnchangedUserDefinedTimeKeepsItsPosition)
{
    profile.profile->WriteInt("AreaDataMode", "IndexMode", 1);
    const int longest = param_tables::kRamSizes[param_tables::kRamSizeCount - 1].samples;
    cap.doc->SetRecordLength(static_cast<uint32_t>(longest));
    for (const param_tables::Rate& rate : param_tables::kRates) {
        SCOPED_TRACE(rate.name);
        cap.doc->GetParam().SetInternalFrequency(rate.hz);
        auto d = Make();
        int wrong = 0;
        for (int p = 1; p <= longest && wrong < 5; p += p < 4096 ? 7 : 4099) {
            for (const int position : {p, longest - p}) {
                cap.doc->SetBarPos(2, position);
                Choose(*d, CWaveExportDlg::kIdTo, 3);  // "B Bar"
                Choose(*d, CWaveExportDlg::kIdTo, 4);  // "User Defined"
                messages.clear();
                const std::string shown = d->GetToText();
                if (!d->OnFileNameOK() || d->GetToPosition() != position) {
                    ADD_FAILURE() << position << " shown as " << shown << " became " << d->GetToPosition();
                    ++wrong;
                }
            }
        }
    }
}

// The range typed with a decimal mark: sample positions refuse it with the number-only balloon
// ("-12,5" never -125 unnoticed); times take "," as their point.
TEST_F(WaveDialogFixture, TypedRangeTakesAMarkAsItsDisplaySays)
{
    struct Case {
        int indexMode;
        const char* typed;
        const char* shown;
        bool balloon;
    };
    // In index display the mark is dropped and the balloon appears, for a point as well as for a
    // comma: "2." stays "2". In time display the comma is turned into a point and no balloon is
    // shown.
    const Case cases[] = {{2, "-12,", "-12", true}, {2, "2.", "2", true}, {1, "-12,5us", "-12.5us", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        profile.profile->WriteInt("AreaDataMode", "IndexMode", c.indexMode);
        auto d = Make();
        d->show();
        Choose(*d, CWaveExportDlg::kIdFrom, 4);
        Choose(*d, CWaveExportDlg::kIdTo, 4);
        for (int id : {int(CWaveExportDlg::kIdFromEdit), int(CWaveExportDlg::kIdToEdit)}) {
            auto* edit = C<QLineEdit>(*d, id);
            edit->clear();
            // The mark is handled as the keys arrive, so the text must be typed and not set.
            QTest::keyClicks(edit, c.typed);
            EXPECT_EQ(edit->text().toStdString(), c.shown);
            EXPECT_EQ(!plat::FieldBalloonText(edit).isEmpty(), c.balloon);
        }
    }
}

TEST_F(WaveDialogFixture, BusListTextsAndChecks)
{
    // A bus bound to a decoder module.
    CViewItem* serial = cap.AddBusRow("SP");
    auto bound = std::make_unique<CBusDataItem>(nullptr, 40, serial->GetId());
    BusModuleTable table{};
    table.shortName = "uart";
    bound->SetProtocolBus(true);
    bound->SetHasModule(true);
    bound->SetModuleTable(&table);
    cap.doc->InsertBusInRowOrder(serial, std::move(bound));  // (reports false even when it inserts)
    // The insertion is confirmed by looking the bus up by its id, as the return value cannot tell.
    ASSERT_NE(cap.doc->GetBusById(serial->GetId()), nullptr);
    auto d = std::make_unique<CWaveExportDlg>();
    // The dialog is built by hand because Make() knows just the two standard buses.
    d->SetDocument(cap.doc.get());
    d->SetBusRows({cap.plain, cap.protocol, serial});
    d->SetBusIds({cap.plain->GetId(), 9999, serial->GetId()});  // an id that finds no bus lists as a plain bus
    d->SetBusSelection({1, 0, 1});
    d->OnInitDialog();
    auto* list = C<QListWidget>(*d, CWaveExportDlg::kIdBusList);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text().toStdString(), " PB(Bus)");
    EXPECT_EQ(list->item(1)->text().toStdString(), " UB(Bus)");
    // The module's short name "uart" is shown in capitals. An entry reads as a space, the row's
    // name and the kind in brackets.
    EXPECT_EQ(list->item(2)->text().toStdString(), " SP(UART)");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    list->item(0)->setCheckState(Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    // The 7s are neither of the two expected values, so an entry that GetBusSelection left
    // unwritten would show.
    std::vector<uint8_t> back(3, 7);
    d->GetBusSelection(back);
    EXPECT_EQ(back, (std::vector<uint8_t>{0, 1, 1}));
}

// ---------------------------------------------------------------- the command

struct CommandFixture : WaveDialogFixture {
    std::vector<CExportRequest> started;
    std::vector<bool> opens;
    // The hook reports success without writing a file, so a test sees the request alone and the
    // folder stays as it was.
    WaveExportCommandHooks Hooks()
    {
        WaveExportCommandHooks h;
        h.start = [this](const CExportRequest& r, bool open) {
            started.push_back(r);
            opens.push_back(open);
            return true;
        };
        return h;
    }
    // Runs the command with the dialog filled by fill, then OK (or Cancel).
    bool Run(const std::function<void(CWaveExportDlg&)>& fill, bool ok = true)
    {
        SetModalRunner([&](QDialog& dlg) {
            // A cast to a reference throws if the command opens some other dialog, so a wrong one
            // cannot go unnoticed.
            auto& e = dynamic_cast<CWaveExportDlg&>(dlg);
            fill(e);
            if (ok)
                e.accept();
            else
                e.reject();
            // The result is read back from the dialog, because accept() can be refused and then
            // leaves it short of Accepted.
            return e.result();
        });
        CExportRequest request;
        const bool r = RunExportWaveform(cap.doc.get(), request, Hooks());
        // The runner refers to locals of this call, so it must not stay installed after the
        // return.
        SetModalRunner({});
        return r;
    }
    std::string P(const char* name) const { return (dir / name).string(); }
};

TEST_F(CommandFixture, RequestsFromTheDialogsChoices)
{
    struct Case {
        const char* what;
        int indexMode;
        const char* filter;
        const char* name;
        int from, to;  // entries of the five-entry list
        const char* fromText;
        const char* toText;
        const char* path;
        int fileType, start, end;
    };
    // The extension test minds case: "run.TXT" becomes "run.TXT.txt", while "run.txt" stays. The
    // request's end is one past the chosen sample: B bar to A bar is put in order as 5 and 30 and
    // ends at 31, and index 2 (sample 21) ends at 22. Position 40 gets nothing added, since it is
    // already the end of the record.
    const Case cases[] = {
        {"run.TXT, text filter", 2, "Text Files(*.txt)", "run.TXT", 0, 1, "", "", "run.TXT.txt", 1, 0, 40},
        {"run.txt stays", 2, "Text Files(*.txt)", "run.txt", 0, 1, "", "", "run.txt", 1, 0, 40},
        {"CSV filter", 2, "CSV Files(*.csv)", "data", 0, 1, "", "", "data.csv", 2, 0, 40},
        {"From above To: B bar to A bar", 2, "CSV Files(*.csv)", "ab", 3, 2, "", "", "ab.csv", 2, 5, 31},
        {"User Defined, index display", 2, "CSV Files(*.csv)", "ui", 4, 4, "-12", "2", "ui.csv", 2, 7, 22},
        {"User Defined, exchanged", 2, "CSV Files(*.csv)", "ux", 4, 4, "2", "-12", "ux.csv", 2, 7, 22},
        {"User Defined, time display", 1, "CSV Files(*.csv)", "ut", 4, 4, "-12us", "2us", "ut.csv", 2, 7, 22},
        {"User Defined up to the last sample", 2, "CSV Files(*.csv)", "ul", 4, 4, "-19", "20", "ul.csv", 2, 0, 40},
        {"User Defined to the end of the record", 1, "CSV Files(*.csv)", "ue", 4, 4, "0us", "21us", "ue.csv", 2, 19, 40},
    };
    for (const Case& c : cases) {
        profile.profile->WriteInt("AreaDataMode", "IndexMode", c.indexMode);
        started.clear();
        const bool r = Run([&](CWaveExportDlg& d) {
            Choose(d, CWaveExportDlg::kIdFrom, c.from);
            Choose(d, CWaveExportDlg::kIdTo, c.to);
            // Bar entries have empty texts here and must not be typed into; for "User Defined" the
            // choices above have already opened the edits.
            if (*c.fromText)
                Type(d, CWaveExportDlg::kIdFromEdit, c.fromText);
            if (*c.toText)
                Type(d, CWaveExportDlg::kIdToEdit, c.toText);
            Choose(d, CWaveExportDlg::kIdDataFormat, 2);  // Decimal(Signed)
            d.selectNameFilter(c.filter);
            velmora_test::ChooseFile(d, QString::fromStdString(P(c.name)));
        });
        ASSERT_TRUE(r) << c.what;
        // Exactly one start per run; the assert also guards started[0] below.
        ASSERT_EQ(started.size(), 1u) << c.what;
        const CExportRequest& q = started[0];
        EXPECT_EQ(q.path, P(c.path)) << c.what;
        EXPECT_EQ(q.fileType, c.fileType) << c.what;
        EXPECT_EQ(q.start, c.start) << c.what;
        EXPECT_EQ(q.end, c.end) << c.what;
        EXPECT_EQ(q.document, cap.doc.get());
        EXPECT_EQ(q.displayMode, c.indexMode);
        EXPECT_EQ(q.recordLength, 40);
        // Data format 2 maps to radix 4, as the table in RadixOfEachDataFormat shows.
        EXPECT_EQ(q.radix, 4);
        EXPECT_EQ(q.layout, 2);  // "Vertical"
        EXPECT_EQ(q.writeHeader, 1);
        EXPECT_EQ(q.hasWaveData, 1);
        EXPECT_EQ(q.linesPerFile, 60000);
        EXPECT_EQ(q.busRows, (std::vector<CViewItem*>{cap.plain, cap.protocol}));
        EXPECT_EQ(q.busSelected, (std::vector<uint8_t>{1, 1}));
        // No replace question comes up, since the hook creates no files and each case has a path
        // of its own.
        EXPECT_TRUE(messages.empty()) << c.what;
    }
}

TEST_F(CommandFixture, RadixOfEachDataFormat)
{
    // The index is the position in the format list, and the two orders differ in the middle:
    // formats 2, 3 and 4 give radix 4, 2 and 3. A change to either order has to be matched here.
    const int radix[7] = {0, 1, 4, 2, 3, 5, 6};
    for (int format = 0; format < 7; ++format)
        EXPECT_EQ(WaveExportRadix(format), radix[format]) << format;
}

TEST_F(CommandFixture, NothingStartsWithoutDocumentOnCancelOrNo)
{
    CExportRequest request;
    EXPECT_FALSE(RunExportWaveform(nullptr, request, Hooks()));
    // Cancel wins even though a file name has been chosen.
    EXPECT_FALSE(Run([&](CWaveExportDlg& d) { velmora_test::ChooseFile(d, QString::fromStdString(P("c.csv"))); }, false));
    // An existing file: No keeps it as it was, Yes starts the export.
    const std::string existing = P("old.csv");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the command looks for the file.
    std::ofstream(existing) << "keep";
    // The fixture's handler now answers the replace question with No; further down the same fill
    // is run again with Yes.
    answer = plat::IDNO;
    auto fill = [&](CWaveExportDlg& d) {
        d.selectNameFilter("CSV Files(*.csv)");
        velmora_test::ChooseFile(d, QString::fromStdString(existing));
    };
    EXPECT_FALSE(Run(fill));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The file has existed. Do you want to replace it?");
    EXPECT_TRUE(started.empty());
    // Reads the file back to show that answering No left its content alone.
    std::ifstream in(existing);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
    answer = plat::IDYES;
    EXPECT_TRUE(Run(fill));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].path, existing);
    // A refused value keeps the dialog open: OK does nothing, the command does not start.
    started.clear();
    answer = plat::IDOK;
    EXPECT_FALSE(Run([&](CWaveExportDlg& d) {
        // An empty line count makes accept() fail with a message box, which the fixture answers
        // with OK.
        C<QLineEdit>(d, CWaveExportDlg::kIdLines)->setText("");
        velmora_test::ChooseFile(d, QString::fromStdString(P("n.csv")));
        d.accept();
        EXPECT_TRUE(d.result() != QDialog::Accepted);
        // The refused dialog is still open, so it is cancelled here and the command sees a result
        // other than Accepted.
        d.reject();
    }, false));
    EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace velmora
