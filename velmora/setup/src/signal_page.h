// The "Channels Setup" dialog: the page's lines drawn as a grid, the buttons
// that add, delete and reset lines, the name editor and the two scroll bars.
#pragma once
#include "in_place_edit.h"
#include "signal_entry.h"

#include <QDialog>
#include <QImage>
#include <QMouseEvent>

class QCheckBox;
class QPushButton;
class QScrollBar;

namespace velmora {

class CVelmoraDoc;

class CSignalPage : public QDialog, public INameEditOwner {
    Q_OBJECT
public:
    // Dialog ids of the controls.
    enum : int { kIdAdd = 1001, kIdDelete = 1002, kIdDeleteAll = 1003, kIdRestore = 1004, kIdVScroll = 1006,
                 kIdNameEdit = 1015, kIdReserve = 1131, kIdHScroll = 1429, kIdHelp = 1089 };

    explicit CSignalPage(QWidget* parent = nullptr);
    ~CSignalPage() override;

    // false for a null document (the page keeps the one it had).
    bool SetDocument(CVelmoraDoc* doc);
    // Loads the lines and sets up the controls (done when the dialog is shown).
    void Initialise();

    bool IsReserveWaveform() const { return m_reserve; }
    int GetEntryCount() const { return m_lines.GetEntryCount(); }
    CSignalEntry* GetEntry(int i) const { return m_lines.GetEntry(i); }
    int GetChannelTrigger(int c) const { return m_lines.GetChannelTrigger(c); }
    CSignalLines& Lines() { return m_lines; }
    int EditedLine() const { return m_editLine; }

    bool CommitNameEdit() override;

    void OnAdd();
    void OnDelete();
    void OnDeleteAll();
    void OnRestoreDefaults();
    void OnVScroll(int position);
    void OnHScroll(int position);
    void accept() override;

    // The client area as painted.
    QImage Render() const;
    QScrollBar* VerticalBar() const { return m_vbar; }
    QScrollBar* HorizontalBar() const { return m_hbar; }
    CInPlaceEdit* NameEdit() const { return m_edit; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The second click of a double click toggles nothing.
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtons();
    void UpdateVScroll();
    void UpdateHScroll();
    void PlaceHScroll();
    void OpenEditor(int line);

    CVelmoraDoc* m_doc = nullptr;
    CSignalLines m_lines;
    bool m_initialised = false;
    bool m_reserve = true;
    bool m_capturing = false;
    uint8_t m_paintValue = 0;
    int m_editLine = -1;
    CInPlaceEdit* m_edit = nullptr;
    QScrollBar* m_vbar = nullptr;
    QScrollBar* m_hbar = nullptr;
    QCheckBox* m_reserveBox = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_deleteAll = nullptr;
    QPushButton* m_restore = nullptr;
};

// Runs Channels Setup on the document and, on OK, hands its lines to the document; true on OK.
bool RunChannelsSetupDialog(CVelmoraDoc& doc);

}  // namespace velmora
