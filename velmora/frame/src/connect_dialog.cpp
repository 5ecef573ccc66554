/*
 * Puts the connection logic on screen and turns button clicks and timer ticks into calls on it.
 * The dialog is also the host that the logic calls back to run timers, show messages, close the
 * window or hand a model to the application. After a click or tick, Refresh copies the logic's
 * visibility, texts and rows into the widgets. Once m_closed is set, Refresh leaves the widgets
 * alone, and m_running tells CloseDialog whether there is a modal loop to end.
 */
#include "connect_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "platform/message_box.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

constexpr const char* kDialogTitle = "Vexora Logic Analyzer";
constexpr int kModelColumnWidth = 120;
constexpr int kSerialColumnWidth = 130;  // "S/N"

QString Translated(const char* english)
{
    return QString::fromStdString(plat::TranslateText(english));
}

// The buttons of the bottom row, in their order.
struct ButtonDef {
    int id;
    const char* text;
};
const ButtonDef kButtons[] = {
    {kConnectRunDemo, "Run Demo"}, {kConnectConnect, "Connect"}, {kConnectDemo, "Demo"},
    {kConnectRetry, "Retry"},      {kConnectExit, "Exit"},
};

} // namespace

// m_logic is declared ahead of the timers and the control map, so it receives *this before those
// members exist. Its constructor may keep the reference but must not call the host.
CHardwareConnectDlg::CHardwareConnectDlg(CIoControl& io, ConnectDialogCalls calls, const ConnectTimings& timings,
                                         QWidget* parent)
    : QDialog(parent), m_calls(std::move(calls)), m_logic(io, *this, timings)
{
    setWindowTitle(kDialogTitle);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(Translated("Please Select Machine"), this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_status = new QLabel(Translated("Hardware connection failed!"), this);
    layout->addWidget(m_label);
    layout->addWidget(m_list);
    layout->addWidget(m_status);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    // Refresh walks this map to set visibility, so a control left out of it would not follow the
    // logic.
    m_controls = {{kConnectLabel, m_label}, {kConnectList, m_list}, {kConnectStatus, m_status}};
    for (const ButtonDef& b : kButtons) {
        auto* button = new QPushButton(Translated(b.text), this);
        // A push button in a dialog is auto-default otherwise, and Enter in the list could press
        // it.
        button->setAutoDefault(false);
        row->addWidget(button);
        m_controls[b.id] = button;
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            switch (id) {
            case kConnectRunDemo: m_logic.OnRunDemo(); break;
            case kConnectConnect: m_logic.OnConnect(SelectedRow()); break;
            case kConnectDemo: m_logic.OnDemo(SelectedRow()); break;
            case kConnectRetry: m_logic.OnRetry(); break;
            case kConnectExit: m_logic.OnExit(); break;
            }
            Refresh();
        });
    }
    // The index is the number StartTimer and KillTimer take. The timers repeat, so ticks go on
    // until the logic stops them.
    for (int t = 0; t < 3; ++t) {
        connect(&m_timers[static_cast<size_t>(t)], &QTimer::timeout, this, [this, t] {
            m_logic.OnTimer(t);
            Refresh();
        });
    }
}

CHardwareConnectDlg::~CHardwareConnectDlg() = default;

// The logic starts before the window is shown. If it closes the dialog during OnInitDialog,
// m_running is still false, so CloseDialog just records m_closed and exec() is skipped here.
// m_closed is not reset, so one object serves one run.
void CHardwareConnectDlg::Run()
{
    m_logic.OnInitDialog();
    if (m_closed)
        return;
    Refresh();
    m_running = true;
    exec();
    m_running = false;
}

QWidget* CHardwareConnectDlg::GetControl(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Escape arrives here too. The base reject() is not called, so the window stays until the logic
// answers through CloseDialog or ExitProgram.
void CHardwareConnectDlg::reject()
{
    // Closing the window ends the program as "Exit" does.
    m_logic.OnExit();
}

void CHardwareConnectDlg::Refresh()
{
    if (m_closed)
        return;
    for (const auto& [id, w] : m_controls)
        w->setVisible(m_logic.IsVisible(id));
    m_status->setText(QString::fromStdString(m_logic.GetStatusText()));
    m_label->setText(QString::fromStdString(plat::TranslateText(m_logic.GetLabelText())));
    // The list is built again whenever its rows change (the default rows after "Run Demo" may
    // be as many as the found ones).
    const auto& rows = m_logic.GetShownRows();
    bool same = m_list->topLevelItemCount() == static_cast<int>(rows.size());
    // Two rows shown and two wanted start as the same; a different serial in row 0 then ends the
    // loop with false. An unchanged list is not rebuilt, so the user's selection survives a timer
    // tick.
    for (size_t i = 0; same && i < rows.size(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(static_cast<int>(i));
        same = item->text(0).toStdString() == rows[i].name && item->text(1).toStdString() == rows[i].serial;
    }
    if (!same) {
        m_list->clear();
        const auto captions = m_logic.GetColumnCaptions();
        m_list->setHeaderLabels({QString::fromStdString(captions[0]), QString::fromStdString(captions[1])});
        m_list->header()->setStretchLastSection(false);
        m_list->header()->resizeSection(0, kModelColumnWidth);
        m_list->header()->resizeSection(1, kSerialColumnWidth);
        for (const auto& r : rows)
            m_list->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(r.name), QString::fromStdString(r.serial)}));
        // With row 0 selected, Connect and Demo pass 0 instead of the -1 that stands for no
        // selection.
        if (!rows.empty()) {
            m_list->setCurrentItem(m_list->topLevelItem(0));
            m_list->setFocus();
        }
    }
}

int CHardwareConnectDlg::SelectedRow() const
{
    const QList<QTreeWidgetItem*> sel = m_list->selectedItems();
    return sel.isEmpty() ? -1 : m_list->indexOfTopLevelItem(sel.front());
}

// The string table wins; an id it lacks falls back to the English text.
std::string CHardwareConnectDlg::LoadString(int id)
{
    const unsigned sid = static_cast<unsigned>(id);
    return plat::StringTable::Instance().HasString(sid) ? plat::LoadString(sid) : ConnectEnglishString(id);
}

void CHardwareConnectDlg::StartTimer(int timer, int ms)
{
    if (timer >= 0 && timer < 3)
        m_timers[static_cast<size_t>(timer)].start(ms);
}

void CHardwareConnectDlg::KillTimer(int timer)
{
    if (timer >= 0 && timer < 3)
        m_timers[static_cast<size_t>(timer)].stop();
}

void CHardwareConnectDlg::Pause(int ms)
{
    // A plain wait: the dialog's timers must not run again inside the handler that pauses.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CHardwareConnectDlg::ShowMessage(const std::string& text)
{
    plat::MessageBox(text, kDialogTitle, plat::MB_OK);
}

// Stopping the timers keeps further ticks from the logic. done() ends the loop without passing
// through reject(), which would call OnExit again.
void CHardwareConnectDlg::CloseDialog()
{
    m_closed = true;
    for (QTimer& t : m_timers)
        t.stop();
    if (m_running)
        done(QDialog::Accepted);
}

// The dialog closes before the application hears the exit code. The callback is tested because
// calling an empty std::function throws.
void CHardwareConnectDlg::ExitProgram(int code)
{
    CloseDialog();
    if (m_calls.exitProgram)
        m_calls.exitProgram(code);
}

void CHardwareConnectDlg::SetFileModel(uint16_t modelId, const std::string& name)
{
    if (m_calls.setFileModel)
        m_calls.setFileModel(modelId, name);
}

void CHardwareConnectDlg::SetAppModelId(uint16_t modelId)
{
    if (m_calls.setAppModelId)
        m_calls.setAppModelId(modelId);
}

} // namespace velmora
