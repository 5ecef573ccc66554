// The math module on the panel model: the commands it writes are kept (the link answers
// "1" to every read), message boxes and file choices come from a script.
#pragma once
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/math_fonctions.h"

#include "platform/cvi_panel.h"
#include "platform/cvi_time.h"

#include "../../communication/tests/support/command_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Gives the math tests a scope without hardware. MathTest replaces the instrument link with
// lambdas that append the written bytes to one string and answer reads with "1" and a newline, and
// replaces the dialogs with MathDialogs, which logs requests and hands out queued file paths.
// SetUp keeps the previous link and dialogs and resets the shared model; TearDown puts them back
// and resets again. A derived fixture that overrides SetUp has to call this one before adding its
// own hooks.
class MathDialogs : public cvi::IDialogs {
public:
    int MessageBox(const cvi::MessageBoxRequest& r) override
    {
        shown.push_back(r.title + " / " + r.text);
        // A message box is answered with the request's own escape button, so no test has to script
        // a reply.
        return r.escapeButton;
    }
    bool SelectFile(const cvi::FileRequest& r, std::string& path) override
    {
        requests.push_back(r);
        // An empty queue acts as a cancelled choice: the request is still logged, but path is left
        // as it was.
        if (files.empty())
            return false;
        path = files.front();
        files.pop_front();
        return true;
    }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
    std::vector<std::string> shown;
    std::vector<cvi::FileRequest> requests;
    std::deque<std::string> files;
};

class MathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace ostrana;
        ostrana::CommandIo io;
        io.write = [this](ViSession, const ViByte* b, ViUInt32 n, ViUInt32* done) {
            written.append(reinterpret_cast<const char*>(b), n);
            if (done)
                *done = n;
            return VI_SUCCESS;
        };
        io.read = [](ViSession, ViByte* b, ViUInt32 n, ViUInt32* got) {
            // Copies no more than the caller's buffer holds: a one-byte read gets "1" without the
            // newline.
            const ViUInt32 k = n < 2 ? n : 2;
            std::memcpy(b, "1\n", k);
            if (got)
                *got = k;
            return VI_SUCCESS;
        };
        io.setAttribute = [](ViObject, ViAttr, ViAttrState) { return VI_SUCCESS; };
        // The write lambda captures this fixture, so the old link has to be back in place before
        // the fixture is destroyed.
        previousIo = SetCommandIo(io);
        cvi::ResetModel();
        ResetScopeState();
        ResetScopeParts();
        ResetMathParts();
        InitDatabase();
        // The array starts zeroed, so each panel slot reads as closed.
        ScopeState().FenPrinc = fen;
        ScopeState().session = 1;
        previousDialogs = cvi::SetDialogs(&dialogs);
        DialCom = 0;
    }
    void TearDown() override
    {
        using namespace ostrana;
        cvi::SetDialogs(previousDialogs);
        SetCommandIo(previousIo);
        cvi::ResetModel();
        ResetScopeParts();
        ResetScopeState();
        ResetMathParts();
    }
    // The command texts written since the last Clear, without their "\r".
    std::vector<std::string> Sent()
    {
        return ostrana_tests::CommandTexts(written);
    }
    void TwoChannels(bool on) { ostrana::ScopeState().Appareil2Voies = on ? 1 : 0; }

    std::string written;
    ostrana::CommandIo previousIo;
    cvi::IDialogs* previousDialogs = nullptr;
    MathDialogs dialogs;
    int fen[40] = {};
    cvi::FakeClock clock;
    cvi::ScopedClock useClock{clock};
};
