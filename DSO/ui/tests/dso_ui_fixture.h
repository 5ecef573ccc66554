// A fresh module record beside a staged VISA library and "Oscilloscope.ini", the
// simulated Tektronix scope (or another maker's) on demand, every message box
// recorded with its caption, and a page's controls used as a person uses them.
#pragma once
#include "dso_page.h"
#include "dso_settings.h"
#include "dso_sim.h"

#include "platform/message_box.h"
#include "platform/visa_io.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class DsoUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dso::ResetSettings();
        m_dir = std::filesystem::temp_directory_path() /
                ("dso_ui_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::copy_file(VISA_SHIM_LIBRARY, m_dir / "visa32.so");
        std::ofstream(m_dir / dso::kIniFileName) << "[TDS 2024]\nSamplingType=1\nPinCount=4\n"
                                                    "[TDS 1002]\nSamplingType=1\nPinCount=2\n"
                                                    "[TDS 3034]\nSamplingType=1\nPinCount=4\n"
                                                    "[TDS 6604]\nSamplingType=1\nPinCount=4\n";
        std::ofstream(m_dir / "remap") << "timeout-scale = 0.05\n";
        dso::Oscilloscopeparamdata().m_strProgramFolder = m_dir.string();
        setenv(plat::visa::kRemapVariable, (m_dir / "remap").c_str(), 1);
        m_previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r.text);
            m_captions.push_back(r.caption);
            return plat::IDOK;
        });
    }
    void TearDown() override
    {
        dso::Oscilloscopeparamdata().m_tektronix.Close();
        plat::SetMessageBoxHandler(m_previous);
        unsetenv(plat::visa::kRemapVariable);
        dso::ResetSettings();
        m_sim.reset();
        std::filesystem::remove_all(m_dir);
    }

    // The simulated Tektronix model answers at its USB resource.
    void StartSim(const std::string& model)
    {
        StartSim(std::make_unique<dsosim::CDsoSim>(dsosim::TektronixModel(model)));
    }
    // A simulated scope the test made (and gave its replies) answers at its resource. The I/O
    // time-outs are scaled by timeoutScale: short by default, so that a silent scope is soon
    // given up; a test that needs every reply in its place on a loaded machine gives more.
    void StartSim(std::unique_ptr<dsosim::CDsoSim> sim, double timeoutScale = 0.05)
    {
        m_sim = std::move(sim);
        ASSERT_TRUE(m_sim->Start());
        std::ofstream(m_dir / "remap") << "timeout-scale = " << timeoutScale << "\n"
                                       << m_sim->Resource() << " = 127.0.0.1:" << m_sim->Port() << "\n";
    }
    // The commands the scope received (writes without a reply arrive a little later).
    std::vector<std::string> Log(size_t atLeast) const
    {
        m_sim->WaitForLog(atLeast, 2000);
        return m_sim->Log();
    }

    // A choice in a drop-down list, as the user makes it.
    static void Choose(QComboBox* list, const QString& text)
    {
        const int i = list->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        list->setCurrentIndex(i);
        emit list->activated(i);
    }

    // A maker's page shown on its own (connected: after the dialog's Connect; active: the
    // window active, so that focus moves as a person sees it).
    template <class Page>
    static std::unique_ptr<Page> ShowPage(bool connected, bool active = false, int language = 3)
    {
        auto page = std::make_unique<Page>(nullptr, language);
        if (connected)
            page->SetConnected(true);
        page->show();
        if (active) {
            page->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        }
        return page;
    }
    // A page's controls by id.
    static QLineEdit* Edit(dso::CDsoPage& page, int id) { return static_cast<QLineEdit*>(page.Control(id)); }
    static QComboBox* List(dso::CDsoPage& page, int id) { return static_cast<QComboBox*>(page.Control(id)); }
    static void Click(dso::CDsoPage& page, int id) { QTest::mouseClick(page.Control(id), Qt::LeftButton); }
    // The field's text replaced by typing.
    static void Type(dso::CDsoPage& page, int id, const QString& text)
    {
        Edit(page, id)->clear();
        QTest::keyClicks(Edit(page, id), text);
    }
    static QString Text(dso::CDsoPage& page, int id) { return Edit(page, id)->text(); }
    static bool Checked(dso::CDsoPage& page, int id)
    {
        return static_cast<QAbstractButton*>(page.Control(id))->isChecked();
    }
    // The ids among these whose control is enabled.
    static std::vector<int> Enabled(dso::CDsoPage& page, std::initializer_list<int> ids)
    {
        std::vector<int> on;
        for (int id : ids)
            if (page.Control(id)->isEnabled())
                on.push_back(id);
        return on;
    }
    // A drop-down list's entries.
    static QStringList Entries(QWidget* list)
    {
        auto* l = static_cast<QComboBox*>(list);
        QStringList s;
        for (int i = 0; i < l->count(); ++i)
            s << l->itemText(i);
        return s;
    }
    static QStringList Entries(dso::CDsoPage& page, int id) { return Entries(page.Control(id)); }

    std::filesystem::path m_dir;
    std::unique_ptr<dsosim::CDsoSim> m_sim;
    plat::MessageBoxHandler m_previous;
    std::vector<std::string> m_boxes;
    std::vector<std::string> m_captions;
};
