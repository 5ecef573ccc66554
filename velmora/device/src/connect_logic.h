// What the hardware connection dialog does, without its window: the search
// with its three timers, the displays it moves through and its five buttons.
// The window shows the controls and runs the timers this class asks for.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmora {

class CIoControl;

// Controls of the connection dialog.
enum ConnectControl : int {
    kConnectLabel = 1319,    // "Please Select Machine"
    kConnectList = 1317,
    kConnectStatus = 1316,   // "Hardware connection failed!"
    kConnectRunDemo = 1035,
    kConnectRetry = 1315,
    kConnectExit = 1034,
    kConnectConnect = 1087,
    kConnectDemo = 1088,
};

// Strings of the dialog, looked up through the host.
enum ConnectString : int {
    kStrSearchFailed = 61796,   // "Hardware Searching failed!"
    kStrSearchSuccess = 61797,  // "Hardware Searching Success."
    kStrSearching = 61798,      // "Searching Hardware"
    kStrModuleNo = 61799,       // "Module No"
};

// Timer numbers and their intervals; tests may shorten them.
struct ConnectTimings {
    int searchTimerMs = 500; // timer 0
    int endTimerMs = 1000;   // timer 1
    int dotsTimerMs = 100;   // timer 2
    int successPauseMs = 1000;
    int retryPauseMs = 100;
};

// What the dialog needs of its window and of the application.
class IConnectHost {
public:
    virtual ~IConnectHost() = default;
    // The dialog's string of that id in the current language.
    virtual std::string LoadString(int id);
    virtual void StartTimer(int timer, int ms) = 0;
    virtual void KillTimer(int timer) = 0;
    virtual void Pause(int ms) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void CloseDialog() = 0;
    virtual void ExitProgram(int code) = 0;
    // The application takes over the model id and name and names the option file after it.
    virtual void SetFileModel(uint16_t modelId, const std::string& name) = 0;
    // The application's model id.
    virtual void SetAppModelId(uint16_t modelId) = 0;
};

// The English texts of the dialog's strings.
std::string ConnectEnglishString(int id);

class CHardwareConnectLogic {
public:
    struct Row {
        std::string name;
        std::string serial;
        uint16_t modelId = 0;
        int deviceIndex = 0;
    };

    // retryOnTimer: the program runs as a 32-bit program on a 64-bit Windows system, so
    // timer 2 repeats the search up to ten times and Retry names the option file. This
    // system has no such query, which counts as no.
    CHardwareConnectLogic(CIoControl& io, IConnectHost& host, const ConnectTimings& timings = ConnectTimings(),
                          bool retryOnTimer = false);

    // The dialog's initialisation.
    void OnInitDialog();
    // A timer of number 0, 1 or 2 fired.
    void OnTimer(int timer);
    // The buttons; selected is the list's selected row, -1 for none.
    void OnRetry();
    void OnRunDemo();
    void OnConnect(int selected);
    void OnDemo(int selected);
    void OnExit();

    // What the window shows.
    bool IsVisible(int control) const;
    const std::string& GetStatusText() const { return m_status; }
    const std::string& GetLabelText() const { return m_label; }
    // Rows shown in the list (empty until shown) and the column captions.
    const std::vector<Row>& GetShownRows() const { return m_shown; }
    std::array<std::string, 2> GetColumnCaptions() const;
    int GetSelectedRow() const { return m_shown.empty() ? -1 : 0; }
    bool IsTimerRunning(int timer) const { return timer >= 0 && timer < 3 && m_timers[timer]; }
    bool IsClosed() const { return m_closed; }
    int GetRetryCount() const { return m_retryCount; }

private:
    void Show(std::initializer_list<int> controls, bool visible);
    void StartTimers();
    void KillTimer(int timer);
    void RowsFromSelectable();
    void RowsFromDefault();
    void ShowRows();
    void SelectRow(int k, int state);
    void Close();
    void ShowSeveralUnits();
    bool SearchAndList();

    CIoControl& m_io;
    IConnectHost& m_host;
    ConnectTimings m_timings;
    bool m_retryOnTimer;
    int m_dots = 0;
    bool m_success = false;
    int m_retryCount = 0;
    bool m_closed = false;
    std::vector<Row> m_rows;
    std::vector<Row> m_shown;
    std::map<int, bool> m_visible;
    std::array<bool, 3> m_timers{};
    std::string m_status = "Hardware connection failed!";
    std::string m_label = "Please Select Machine";
};

} // namespace velmora
