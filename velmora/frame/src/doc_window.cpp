#include "doc_window.h"

#include "bar_dialogs.h"
#include "bus_property_dlg.h"
#include "bus_setup_dlgs.h"
#include "bus_trigger_sheet.h"
#include "channel_trigger_dlg.h"
#include "signal_filter_dlg.h"

#include <QEvent>
#include <QMdiArea>

#include "bus_data_item.h"
#include "contrast_records.h"
#include "doc_bus_binding.h"
#include "frame_contrast.h"
#include "frame_document.h"
#include "header_module.h"
#include "select_bar_dialog.h"
#include "signal_tree_services.h"
#include "velmora_doc.h"
#include "wave_bus_sources.h"
#include "wave_dso_source.h"

namespace velmora {

namespace {

// Sees a close request before the window does. During a run the window refuses it by
// itself; after a run whose thread is still ending, the request waits (pumping) for that
// thread, so the views never go while it may still call them. Then a modified document asks
// before it closes.
class CCloseGuard : public QObject {
public:
    CCloseGuard(QObject* window, CFrameDocument& doc, int waitMs) : QObject(window), m_doc(doc), m_waitMs(waitMs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent() || event->type() != QEvent::Close || m_doc.IsRunning())
            return false;
        if (m_doc.GetDoc().IsCaptureThreadAlive() && !m_doc.StopAndWait(m_waitMs)) {
            event->ignore();
            return true;
        }
        // A modified capture asks first; Cancel (or a Save that did not happen) keeps it open.
        if (!m_doc.SaveModified()) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    CFrameDocument& m_doc;
    int m_waitMs;
};

} // namespace

CWaveSplitFrame* CreateDocumentChild(QMdiArea* area, CFrameDocument& doc, IWaveFrameHost* host, int waitMs,
                                     IWaveMainServices* main, CFrameContrast* contrast,
                                     std::function<void()> refreshContrast)
{
    WaveFramePanes panes;
    panes.sources = doc.GetWaveBuses().Sources();
    panes.sources.dso = &doc.GetWaveDso();
    panes.sources.main = main;
    panes.sources.contrast = contrast;
    panes.buttonServices.signalFilterDialog = RunSignalFilterDialog;
    panes.buttonServices.channelTriggerDialog = RunChannelTriggerDialog;
    panes.buttonServices.busTriggerSheet = OpenBusTriggerSheet;
    panes.buttonServices.busFilterDialog = RunBusFilterDialog;
    panes.buttonServices.triggerPropertyDialog = [](CVelmoraDoc& d) { d.RunTriggerPropertySheet(0); };
    // A bus whose channels fail its checks shows the not-available picture in the Trigger pane.
    panes.buttonServices.busChannelsOk = [](const IDocBus& bus) {
        CBusDataItem* item = AsBusItem(const_cast<IDocBus*>(&bus));
        return !item || (item->CheckChannelLimit() && item->CheckChannels());
    };
    // The Trigger pane's "Color ...": the colour of the selected row.
    panes.buttonServices.chooseRowColor = [](CVelmoraDoc& d, int) { d.ChooseRowColor(); };
    // The top pane's boxes choose their bars in the Select Bar dialogs.
    panes.choosers = MakeSelectBarChoosers();
    // The window's Bus Property command (menu, toolbar) and the signal tree's entry both come
    // here: the waveform window takes the command before the frame does.
    QWidget* owner = area ? area->window() : nullptr;
    panes.treeServices.busPropertyDialog = [owner](CVelmoraDoc& d) { return RunBusPropertyDialog(d, owner); };
    panes.treeServices.addChannelDialog = [](CVelmoraDoc& d, AddChannelChoice& choice) {
        return RunAddChannelDialog(d, choice.channel, choice.name, choice.color);
    };
    // The tree's Image Encode and the scope strip's menu are the document's commands.
    panes.treeServices.showBusModuleView = [](CVelmoraDoc& d) { d.OnImageEncode(); };
    panes.treeServices.dsoCommand = [&doc](unsigned id) { doc.GetCommandTarget().Execute(id); };
    // The data contrast follows deleted and reversed rows; while one of its pair runs, the
    // Trigger and Filter panes of both take no clicks.
    if (contrast) {
        panes.buttonServices.inRunningContrast = [contrast](const CVelmoraDoc& d) {
            const CVelmoraDoc* basic = contrast->DocList().GetBasicDoc();
            const CVelmoraDoc* other = contrast->DocList().GetContrastDoc();
            return (basic == &d || other == &d) && ((basic && basic->IsRunning()) || (other && other->IsRunning()));
        };
        panes.treeServices.contrastChannelsChanged = [contrast] {
            contrast->HandleRequest(VM_REQ_FILL_CHANNELS, 0, 0);
        };
        panes.treeServices.contrastRowsRemoved = [contrast](CVelmoraDoc& d, int row) {
            contrast->OnRowsRemoved(d, row);
        };
    }
    panes.treeServices.refreshContrast = std::move(refreshContrast);
    // Ctrl+PageUp and Ctrl+PageDown replace the capture: a modified one asks first.
    panes.saveModified = [&doc](CVelmoraDoc&) { return doc.SaveModified(); };
    CWaveSplitFrame* frame = CreateWaveSplitFrame(area, &doc.GetDoc(), host, panes);
    if (!frame)
        return nullptr;
    frame->installEventFilter(new CCloseGuard(frame, doc, waitMs));
    frame->setWindowTitle(QString::fromStdString(doc.GetTitle()));
    return frame;
}

} // namespace velmora
