// The road of a waveform export: Single Run on the simulated unit, Ctrl+Shift+E,
// the "Export Waveform" dialog filled through its widgets, OK, the modal busy
// indicator up while the worker writes and down at its end, and the CSV on disk
// read back by Python's csv module: one line per position From..To with the
// capture's levels. A second export to the same file answers No to the replace
// question and writes nothing.
#include "python_csv.h"
#include "frame_fixture.h"
#include "modal_answer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "display_index.h"
#include "frame_states.h"
#include "loading_indicator.h"
#include "modal_run.h"
#include "packet_export_dlg.h"
#include "packet_export_thread.h"
#include "wave_export_dlg.h"

namespace frametest {
namespace {

std::vector<std::vector<std::string>> ReadWaveCsv(const std::string& csv, const std::string& dir)
{
    return velmora_test::CsvRowsByPython(csv, dir, "utf-8");
}

// What the modal indicator went through.
struct IndicatorLog {
    int runs = 0;
    int ends = 0;
    bool visibleWhileUp = false;
    bool visibleAfter = true;
    CVelmoraDoc* doc = nullptr;
};

class RecordingIndicator : public ILoadingIndicator {
public:
    explicit RecordingIndicator(IndicatorLog& log) : m_log(log) {}
    void SetDocument(CVelmoraDoc* doc) override
    {
        // The document it was bound to (it lets go of it once the export has ended).
        if (doc)
            m_log.doc = doc;
        m_dlg.SetDocument(doc);
    }
    QSize WindowSize() const override { return m_dlg.WindowSize(); }
    void MoveTo(const QPoint& p) override { m_dlg.MoveTo(p); }
    void Show(bool show) override { m_dlg.Show(show); }
    void RestartTimer() override { m_dlg.RestartTimer(); }
    void RunModal() override
    {
        ++m_log.runs;
        m_dlg.RunModal();
        m_log.visibleAfter = m_dlg.isVisible();
    }
    void End() override
    {
        ++m_log.ends;
        // The end comes while the indicator is up: it is on the screen until then.
        m_log.visibleWhileUp = m_log.visibleWhileUp || m_dlg.isVisible();
        m_dlg.End();
    }

private:
    IndicatorLog& m_log;
    CLoadingIndicatorDlg m_dlg{nullptr};
};

TEST_F(MainFrameTest, ExportWaveformWritesTheChosenRangeAsCsv)
{
    if (std::system("python3 -c 'import csv' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not installed";
    std::vector<std::string> opened;
    PacketExportHooks hooks;
    hooks.open = [&opened](const std::string& p) { plat::UiCall::Post([&opened, p] { opened.push_back(p); }); };
    // Slow writes keep the export running while the indicator comes up.
    hooks.write = [](const void* data, size_t size, FILE* file) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::fwrite(data, 1, size, file);
    };
    const PacketExportHooks previousHooks = SetPacketExportHooks(hooks);

    CMainFrame& f = MakeFrame();
    f.SetAccelerators({{QKeySequence(Qt::Key_F5), ID_SINGLE_RUN},
                       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), ID_EXPORT_WAVEFORM}});
    IndicatorLog log;
    f.SetLoadingIndicatorFactory([&log](QWidget*) { return std::make_unique<RecordingIndicator>(log); });
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    d.GetParam().SetRamSizeIndex(3);
    d.GetParam().SetFrequencyIndex(11);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    ASSERT_TRUE(d.HasWaveData());
    ASSERT_GT(d.GetRecordLength(), 400u);

    const std::string dir = m_dir.path().toStdString();
    const std::string chosen = dir + "/wave";
    const int fromPos = 100, toPos = 299;
    const int fromIndex = ToDisplayIndex(fromPos, &d), toIndex = ToDisplayIndex(toPos, &d);
    std::string title;
    int dialogs = 0;
    auto fill = [&](QDialog& dlg) {
        auto* e = dynamic_cast<CWaveExportDlg*>(&dlg);
        if (!e)
            return dlg.exec();
        ++dialogs;
        title = e->windowTitle().toStdString();
        const int user = static_cast<int>(e->RangeEntries().size()) - 1;
        for (int id : {CWaveExportDlg::kIdFrom, CWaveExportDlg::kIdTo}) {
            auto* c = static_cast<QComboBox*>(e->Control(id));
            c->setCurrentIndex(user);
            emit c->activated(user);
        }
        auto type = [e](int id, int value) {
            auto* edit = static_cast<QLineEdit*>(e->Control(id));
            edit->clear();
            QTest::keyClicks(edit, QString::number(value));
        };
        type(CWaveExportDlg::kIdFromEdit, fromIndex);
        type(CWaveExportDlg::kIdToEdit, toIndex);
        static_cast<QRadioButton*>(e->Control(CWaveExportDlg::kIdNo))->click();  // no header
        e->selectNameFilter("CSV Files(*.csv)");
        velmora_test::ChooseFile(*e, QString::fromStdString(chosen));
        e->accept();
        return e->result();
    };
    SetModalRunner(fill);
    QTest::keyClick(&f, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(plat::WaitPumping([&] { return !opened.empty(); }, 20000));
    EXPECT_EQ(dialogs, 1);
    // The profile leaves the language to the system's: English under the C or an English locale.
    if (QLocale::system().language() == QLocale::English || QLocale::system().language() == QLocale::C) {
        EXPECT_EQ(title, "Export Waveform");
    }
    EXPECT_EQ(log.runs, 1);
    EXPECT_EQ(log.ends, 1);
    EXPECT_TRUE(log.visibleWhileUp);
    EXPECT_FALSE(log.visibleAfter);
    EXPECT_EQ(log.doc, &d);
    const std::string csv = chosen + ".csv";
    ASSERT_EQ(opened, std::vector<std::string>{csv});

    const auto cells = ReadWaveCsv(csv, dir);
    size_t at = 0;
    while (at < cells.size() && (cells[at].empty() || cells[at][0] != "//Channel name"))
        ++at;
    ASSERT_LT(at + 2, cells.size());
    const std::vector<std::string> names = cells[at];
    // Columns of the document's channel rows: their data channels.
    std::vector<std::pair<size_t, int>> channelColumns;
    for (int i = 0; i < d.GetViewItemCount(); ++i) {
        const CViewItem* row = d.GetViewItem(i);
        if (row->IsBus())
            continue;
        for (size_t j = 1; j < names.size(); ++j)
            if (names[j] == row->GetName() || names[j] == std::string("*") + row->GetName())
                channelColumns.emplace_back(j, row->GetDataChannel());
    }
    ASSERT_FALSE(channelColumns.empty());
    at += 2;  // the names and an empty line
    ASSERT_EQ(cells.size() - at, static_cast<size_t>(toPos - fromPos + 1));
    for (int pos = fromPos; pos <= toPos; ++pos, ++at) {
        const std::vector<std::string>& row = cells[at];
        ASSERT_EQ(row.at(0), std::to_string(ToDisplayIndex(pos, &d))) << pos;
        for (auto [column, channel] : channelColumns) {
            int level = -1;
            ASSERT_TRUE(d.GetChannelLevelAt(channel, static_cast<uint32_t>(pos), level));
            ASSERT_EQ(row.at(column), std::to_string(level)) << pos << " " << names[column];
        }
    }

    // Again to the same file: No to the replace question writes nothing.
    const auto stamp = std::filesystem::last_write_time(csv);
    const auto size = std::filesystem::file_size(csv);
    std::vector<std::string> asked;
    plat::SetMessageBoxHandler([&asked](const plat::MessageBoxRequest& r) {
        asked.push_back(r.text);
        return plat::IDNO;
    });
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::qWait(300);
    SetModalRunner({});
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(asked, std::vector<std::string>{"The file has existed. Do you want to replace it?"});
    EXPECT_EQ(log.runs, 1);
    EXPECT_EQ(std::filesystem::last_write_time(csv), stamp);
    EXPECT_EQ(std::filesystem::file_size(csv), size);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
    SetPacketExportHooks(previousHooks);
}

}  // namespace
}  // namespace frametest
