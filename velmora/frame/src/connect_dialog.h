// The hardware connection dialog's window: the unit list, the status text and
// the buttons "Run Demo", "Retry", "Exit", "Connect" and "Demo", driven by the
// dialog's logic.
#pragma once
#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <map>

#include "connect_logic.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace velmora {

// What the dialog tells the application.
struct ConnectDialogCalls {
    std::function<void(uint16_t modelId, const std::string& name)> setFileModel;
    std::function<void(uint16_t modelId)> setAppModelId;
    std::function<void(int code)> exitProgram;  // "Exit" and closing the window
};

class CHardwareConnectDlg : public QDialog, private IConnectHost {
public:
    CHardwareConnectDlg(CIoControl& io, ConnectDialogCalls calls, const ConnectTimings& timings = ConnectTimings(),
                        QWidget* parent = nullptr);
    ~CHardwareConnectDlg() override;

    // Initialises and, unless the logic closed it at once, shows the dialog modally.
    void Run();
    // The logic and the controls, for the window's tests.
    CHardwareConnectLogic& GetLogic() { return m_logic; }
    QWidget* GetControl(int id) const;
    QTreeWidget* GetList() const { return m_list; }

protected:
    void reject() override;

private:
    // IConnectHost
    std::string LoadString(int id) override;
    void StartTimer(int timer, int ms) override;
    void KillTimer(int timer) override;
    void Pause(int ms) override;
    void ShowMessage(const std::string& text) override;
    void CloseDialog() override;
    void ExitProgram(int code) override;
    void SetFileModel(uint16_t modelId, const std::string& name) override;
    void SetAppModelId(uint16_t modelId) override;

    // Shows what the logic says: visible controls, texts and rows.
    void Refresh();
    int SelectedRow() const;

    ConnectDialogCalls m_calls;
    CHardwareConnectLogic m_logic;
    std::array<QTimer, 3> m_timers;
    std::map<int, QWidget*> m_controls;
    QLabel* m_label = nullptr;
    QLabel* m_status = nullptr;
    QTreeWidget* m_list = nullptr;
    bool m_closed = false;
    bool m_running = false;
};

} // namespace velmora
