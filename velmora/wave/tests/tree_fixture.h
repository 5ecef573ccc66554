// The signal tree on a small document: the pane document of the button tests
// (plain buses, a recording unit host), a capture host so that the buses are
// rebuilt, a recording message box that answers as told, and a shown tree
// form with its tree built from the rows.
#pragma once
#include "button_pane_fixture.h"
#include "host_stubs.h"
#include "capture_host.h"
#include "platform/message_box.h"
#include "tree_form.h"
#include "wave_fixture.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace treetest {

using namespace velmora;

class NoUnitCaptureHost : public velmora_test::CaptureHostStub {};

// Counts the hints the document sends.
class HintLog : public CDocView {
public:
    DocViewKind GetViewKind() const override { return DocViewKind::Other; }
    void OnUpdate(CDocView*, int hint, const CViewHint*) override { hints.push_back(hint); }
    std::vector<int> hints;
};

struct TreeFixture : panetest::PaneDocFixture {
    NoUnitCaptureHost captureHost;
    ICaptureHost* previousCapture = nullptr;
    std::vector<plat::MessageBoxRequest> boxes;
    int answer = plat::IDOK;
    plat::MessageBoxHandler previousBox;
    std::unique_ptr<CTreeForm> form;
    HintLog log;

    TreeFixture()
    {
        wavetest::UseFixedFont();
        QFont::insertSubstitution(CChannelTreeCtrl::kFontFamily, "DejaVu Sans Mono");
        previousCapture = SetCaptureHost(&captureHost);
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
        doc->SetChannelCount(32);
        doc->SetActiveChannelCount(32);
        doc->SetRecordLength(100);
    }
    ~TreeFixture()
    {
        form.reset();
        plat::SetMessageBoxHandler(previousBox);
        SetCaptureHost(previousCapture);
    }
    // Shows the form on the rows made so far, row `selected` selected.
    void Open(int selected = 0, SignalTreeServices services = SignalTreeServices())
    {
        if (doc->GetCurrentRow() < 0 && doc->GetViewItemCount() > 0)
            doc->SetCurrentRow(0);
        doc->SetSelectedRow(selected);
        form = std::make_unique<CTreeForm>();
        form->resize(160, 400);
        form->SetDocument(doc.get(), services);
        form->show();
        form->OnInitialUpdate();
        doc->AddView(&log);
        QApplication::processEvents();
    }
    CSignalTreeCtrl& Tree() { return *form->Tree(); }
    // The names of the rows in list order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (int i = 0; const CViewItem* r = doc->GetViewItem(i); ++i)
            out.push_back(r->GetName());
        return out;
    }
    CViewItem* Row(int i) const { return doc->GetViewItem(i); }
    // A point in the middle of a row's tree line (y offset inside the line).
    QPoint LineOf(int row, int dy = -1)
    {
        QRect rc;
        EXPECT_TRUE(Tree().GetItemRect(Row(row)->GetTreeItem(), rc, false));
        return QPoint(60, rc.top() + (dy < 0 ? rc.height() / 2 : dy));
    }
    // Selects rows of the list in the tree's own selection (as Ctrl clicks would).
    void SelectRows(const std::vector<int>& rows)
    {
        Tree().ClearSelection();
        for (int r : rows)
            Tree().AddRowToSelection(Row(r));
        doc->SetSelectedRow(rows.empty() ? -1 : rows.front());
        Tree().SetSelectionIndexes(rows.empty() ? 0 : rows.front());
    }
    void RenameRows()
    {
        for (int i = 0; CViewItem* r = doc->GetViewItem(i); ++i)
            if (!r->IsBus())
                r->SetName(("CH" + std::to_string(r->GetDataChannel())).c_str());
    }
};

}  // namespace treetest
