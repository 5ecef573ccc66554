// The scope panel with its menu bar, file dialogs and message boxes answered by the test.
#pragma once
#include "scope_fixture.h"

#include "ostrana/aide.h"
#include "ostrana/menu_scope.h"
#include "ostrana/menu_scope_parts.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_view.h"

#include <algorithm>
#include <deque>

namespace menu_test {

using namespace ostrana;

// Answers the file dialogs and message boxes from queues; records every request.
class Dialogs : public cvi::IDialogs {
public:
    // Without a queued answer the box is dismissed as if by Escape, so a test that expects no
    // question cannot confirm one by accident.
    int MessageBox(const cvi::MessageBoxRequest& r) override
    {
        boxes.push_back(r);
        if (answers.empty())
            return r.escapeButton;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // An empty queue and a queued empty path both count as Cancel; the second form lets a test
    // cancel one dialog among several.
    bool SelectFile(const cvi::FileRequest& r, std::string& path) override
    {
        files.push_back(r);
        if (paths.empty())
            return false;
        path = paths.front();
        paths.pop_front();
        return !path.empty();
    }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }

    std::deque<int> answers;
    std::deque<std::string> paths;
    std::vector<cvi::MessageBoxRequest> boxes;
    std::vector<cvi::FileRequest> files;
};

// Adds the menu bar, the dialogs and a message log to the panel fixture. Calls to the menu's
// neighbours go into the same calls list as the panel's, so a test can compare their order.
class ScopeMenuTest : public ScopePanelTest {
protected:
    void SetUp() override
    {
        // Comes first, because it resets the panel model and ScopeState, which would lose the main
        // panel created below.
        ScopePanelTest::SetUp();
        ResetMenuParts();
        ResetAide();
        InstallMenuScope();
        ScopeState().FenPrinc[4] = cvi::NewPanel(0, "main", 0, 0, 400, 600);
        cvi::DisplayPanel(ScopeState().FenPrinc[4]);
        cvi::SetDialogs(&dialogs);
        previousHandler = cvi::SetMessageHandler([this](const std::string& t, const std::string& m) {
            messages.push_back(t + "|" + m);
        });
        ScopeMenuParts& m = MenuParts();
        // Logs the request without rebuilding anything. A test that needs the rebuilt panel
        // discards the old one and calls Build() itself.
        m.MajPanel = [this](int, int rebuild) { calls.push_back("MajPanel " + std::to_string(rebuild)); };
        m.FermerAffichageTrace = [this](int mode) { calls.push_back("Fermer " + std::to_string(mode)); };
        ScopeParts().AffichageCurseurs = [this] { calls.push_back("curseurs"); };
    }
    void TearDown() override
    {
        // Undoes SetUp() in reverse: handler and dialogs refer to members of this class and are
        // detached before the base cleans up.
        cvi::SetMessageHandler(previousHandler);
        cvi::SetDialogs(nullptr);
        ResetMenuParts();
        ResetAide();
        ScopePanelTest::TearDown();
    }
    const MenuScopeItems& I() { return MenuScope(); }
    int Menu(int item)
    {
        const int r = cvi::OperateMenu(I().menuBar, item);
        EXPECT_GE(r, 0) << "item " << item;
        return r;
    }
    bool Checked(int item)
    {
        int v = 0;
        cvi::GetMenuBarAttribute(I().menuBar, item, cvi::ATTR_CHECKED, v);
        return v != 0;
    }
    bool Dimmed(int item)
    {
        int v = 0;
        cvi::GetMenuBarAttribute(I().menuBar, item, cvi::ATTR_DIMMED, v);
        return v != 0;
    }
    // Position of the first command with this prefix since the last Clear(), or npos. Comparing
    // positions shows the order of sending.
    std::size_t IndexSent(const std::string& prefix)
    {
        const std::vector<std::string> sent = Sent();
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (sent[i].rfind(prefix, 0) == 0)
                return i;
        return std::string::npos;
    }

    Dialogs dialogs;
    cvi::MessageHandler previousHandler;
    std::vector<std::string> messages;
};

} // namespace menu_test
