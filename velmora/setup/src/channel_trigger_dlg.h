// The "Channel Trigger Setup" dialog: the trigger condition of each unit
// channel on a hand-drawn pin table with the filter conditions beside it.
#pragma once
#include "pin_table.h"

#include <QDialog>
#include <QImage>

namespace velmora {

class CVelmoraDoc;

class CChannelTriggerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CChannelTriggerDlg(CVelmoraDoc* doc, QWidget* parent = nullptr);

    const CPinTable& Table() const { return m_table; }
    // The table as painted.
    QImage Render();
    // What the mouse events do at a client point.
    void LeftPress(int x, int y);
    void RightPress(int x, int y);
    void RightRelease(int x, int y, const QPoint& screen);
    void MenuCommand(unsigned id);
    void OnRestoreDefaults();
    // OK: every pin is checked first, then all are written and sent.
    void OnOK();
    void accept() override { OnOK(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Pins that stay unavailable: the trigger module's input and the memory stack's synchronous channel.
    void LockUnavailablePins();

    CVelmoraDoc* m_doc;
    CPinTable m_table;
    int m_syncPin = -1;
};

// Runs the dialog on a document with no parent; true on OK.
bool RunChannelTriggerDialog(CVelmoraDoc& doc);

}  // namespace velmora
