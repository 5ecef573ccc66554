// The main frame's toolbar boxes seen through the box commands' interfaces:
// the widgets as IToolbarBoxes, the frame as IBoxHost, and the Enter filter.
#pragma once
#include <QObject>
#include <memory>
#include <vector>

#include "box_commands.h"
#include "main_frame.h"

class QComboBox;
class QLineEdit;

namespace velmora {

class CFrameToolbarBoxes : public IToolbarBoxes {
public:
    explicit CFrameToolbarBoxes(CMainToolbars& bars) : m_bars(bars) {}
    int GetSelection(Box box) const override;
    void SetSelection(Box box, int index) override;
    std::string GetText(Box box) const override;
    void SetText(Box box, const std::string& text) override;
    int GetCount(Box box) const override;
    std::string GetItemText(Box box, int index) const override;
    int FindExact(Box box, const std::string& text) const override;
    void ClearList(Box box) override;
    void AddItem(Box box, const std::string& text) override;
    void SelectAllText(Box box) override;
    void SetEditValue(Box box, int value) override;
    // The combo of a box, null for the trigger-delay edit.
    QComboBox* Combo(Box box) const;
    // The edit a person types into.
    QLineEdit* EditOf(Box box) const;

private:
    CMainToolbars& m_bars;
};

class CFrameBoxHost : public IBoxHost {
public:
    explicit CFrameBoxHost(CMainFrame& frame, plat::CProfile& profile) : m_frame(frame), m_profile(profile) {}
    CVelmoraDoc* ActiveDocument() const override;
    plat::CProfile& Profile() const override { return m_profile; }
    const CModelOptions* Options() const override;
    int ModelFamily() const override;
    std::string ModelName() const override;
    bool RunDoubleModeWarning() override;
    void UpdateStatistics(CVelmoraDoc& doc) override;
    bool IsIndexModeFlag() const override { return m_frame.GetToolbarFields().indexMode == 2; }

private:
    CMainFrame& m_frame;
    plat::CProfile& m_profile;
};

// Enter in a box's edit: the box commands take the typed text before the edit sees the key.
class CBoxEnterFilter : public QObject {
public:
    CBoxEnterFilter(CMainFrame& frame, CBoxCommands& commands, IToolbarBoxes::Box box)
        : m_frame(frame), m_commands(commands), m_box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMainFrame& m_frame;
    CBoxCommands& m_commands;
    IToolbarBoxes::Box m_box;
};

struct CMainFrame::CBoxWiring {
    CBoxWiring(CMainFrame& frame, CMainToolbars& bars, plat::CProfile& profile)
        : boxes(bars), host(frame, profile), commands(boxes, host) {}
    CFrameToolbarBoxes boxes;
    CFrameBoxHost host;
    CBoxCommands commands;
    std::vector<std::unique_ptr<CBoxEnterFilter>> filters;
};

}  // namespace velmora
