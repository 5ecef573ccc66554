// The frame of a decoder's setup-window test: the windows' messages and the
// help pages they open are kept instead of shown, a record with named
// channels is attached, and the module's settings, list page and signals are
// put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "busui/setup_kit.h"
#include "testsignals/trace_record.h"

namespace busui::testing {

template <class Module>
class SetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = SetSetupMessageHandler([this](const SetupMessage& m) { messages.push_back(m); });
        previousHelp = SetHelpOpener([this](const std::string& page) { pages.push_back(page); });
    }
    void TearDown() override
    {
        module.ResetSettings();
        module.ListPage().Reset();
        module.Signals().RemoveAll();
        SetSetupMessageHandler(previous);
        SetHelpOpener(previousHelp);
    }
    // Attaches a record of trace whose first channels are named names.
    void Attach(const testsignals::SignalTrace& trace, std::initializer_list<const char*> names)
    {
        record = std::make_unique<testsignals::TraceRecord>(trace);
        int channel = 0;
        for (const char* name : names)
            record->Channel(channel++).m_strName = name;
        module.AttachBusRecord(&record->Record());
    }
    std::vector<uint8_t> Block() const { return {std::begin(module.settingsBlock), std::end(module.settingsBlock)}; }
    // The texts of the messages shown so far.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const auto& m : messages)
            t.push_back(m.text);
        return t;
    }
    template <class Sheet>
    void Open(Sheet& sheet, int page)
    {
        sheet.SetActivePage(page);
        sheet.show();
    }

    Module& module = Module::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<SetupMessage> messages;
    std::vector<std::string> pages;
    SetupMessageHandler previous;
    HelpOpener previousHelp;
};

} // namespace busui::testing
