// uartmod's setup dialog (one screen, or one step of a sequence) and its
// packet interval dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <cstdlib>

#include "uart_setup.h"

namespace uartmod {

namespace {

// Two modal dialogs edit the module's one settings block. The setup dialog copies the block when
// it opens, shows it through the shared line controls in m_c, and stores the widgets' state
// through Press, which then closes the dialog with the caller's result code. Back and Cancel write
// the opening copy over the block. The interval dialog, opened from Settings, writes straight into
// the same block, so what it stored is also undone when the setup dialog is left by Back or
// Cancel.
QPushButton* Button(QWidget* parent, const char* text, int id)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::number(id));
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter in an edit field would
    // click one of them.
    b->setAutoDefault(false);
    return b;
}

// Matched by position to the controls that UartLineControls creates, so the order matters, not the
// numeric values.
constexpr int kDialogIds[14] = {1043, 1026, 1027, 1030, 1031, 1037, 1038, 1014, 1048, 1049, 1055, 1063, 1060, 1064};
// The first four positions are the stored Radix values 0 to 3. Position 4 is no radix: it stands
// for RadixActive being 0.
const char* const kFormatTexts[] = {"Binary", "Decimal", "Hexadecimal", "ASCII ", "Default"};

} // namespace

// ---------------------------------------------------------------- packet interval dialog

CPacketIntervalDlg::CPacketIntervalDlg(UartModule& module, QWidget* parent) : QDialog(parent), m_module(module)
{
    setWindowTitle(QStringLiteral("Packet Interval Setting"));
    auto* g = new QGridLayout(this);
    m_mode = new QCheckBox(QStringLiteral("Packet Idle(Time):"), this);
    m_mode->setObjectName(QStringLiteral("1059"));
    m_idle = new QLineEdit(this);
    busui::TakeDecimalNumber(m_idle);  // a time with its unit
    m_idle->setObjectName(QStringLiteral("1060"));
    auto* picture = new busui::CBitmapStatic(this);
    picture->setObjectName(QStringLiteral("1062"));
    picture->SetBitmap(busui::BannerImage(160, 48, QStringLiteral("Idle")), 0xFFFFFF, 1.0, 1.0);
    g->addWidget(m_mode, 0, 0);
    g->addWidget(m_idle, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("(Min: 10ns, Max: 10s)"), this), 1, 1);
    g->addWidget(picture, 2, 0, 1, 2);
    QPushButton* ok = Button(this, "OK", 1063);
    QPushButton* cancel = Button(this, "Cancel", 1055);
    QPushButton* defaults = Button(this, "Default", 1056);
    g->addWidget(ok, 3, 0);
    g->addWidget(cancel, 3, 1);
    g->addWidget(defaults, 3, 2);
    const bool mode = module.Setting(PacketMode) == 1;
    m_mode->setChecked(mode);
    // A stored time is shown only while packet mode is on. Otherwise the field starts at 5ms,
    // whatever the block holds.
    m_idle->setText(mode ? QString::fromStdString(module.Codec().Text(module.Settings(), IdleTime))
                         : QStringLiteral("5ms"));
    // The toggled signal is connected below, after the box has its state, so the first enabling
    // has to be done by hand.
    m_idle->setEnabled(mode);
    connect(m_mode, &QCheckBox::toggled, m_idle, &QWidget::setEnabled);
    connect(ok, &QPushButton::clicked, this, &CPacketIntervalDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, &CPacketIntervalDlg::OnDefault);
}

void CPacketIntervalDlg::OnOk()
{
    m_module.SetSetting(PacketMode, m_mode->isChecked() ? 1 : 0);
    std::string stored;
    // A refused time leaves the dialog open with the field back at 5ms. On success the text that
    // goes into the block is the one handed back in stored, not the field's own text.
    if (!AcceptIdleTime(m_idle->text(), m_mode->isChecked(), &stored)) {
        UartMessage(m_module, this, 53);
        m_idle->setText(QStringLiteral("5ms"));
        return;
    }
    m_module.Codec().SetText(m_module.Settings(), IdleTime, stored.c_str());
    accept();
}

// Changes the widgets only. The block keeps its values until OnOk runs, so Cancel after Default
// loses nothing.
void CPacketIntervalDlg::OnDefault()
{
    m_mode->setChecked(false);
    m_idle->setEnabled(false);
    m_idle->setText(QStringLiteral("5ms"));
}

// ---------------------------------------------------------------- setup dialog

CSetupWizardDlg::CSetupWizardDlg(UartModule& module, QWidget* parent) : QDialog(parent), m_module(module)
{
    setWindowTitle(QString::fromStdString(module.LoadStringById(5)));
    setFixedSize(600, 420);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);  // the caption's help command
    // A block that cannot be decoded is put back to its defaults first.
    if (!module.Codec().InRange(module.Settings(), SamplePoint) || !module.Codec().InRange(module.Settings(), DataLength))
        module.ResetSettings();
    // Taken after the possible reset, so Back and Cancel return to the reset block and not to the
    // one that failed the range test. The Radix correction further down comes later and is undone
    // by them.
    m_opened.assign(module.Settings(), module.Settings() + kSettingsSize);

    auto* banner = new busui::CBitmapStatic(this);
    banner->setObjectName(QStringLiteral("1073"));
    banner->SetBitmap(busui::BannerImage(580, 40, QStringLiteral("UART")), 0xFFFFFF, 1.0, 1.0);
    banner->move(10, 5);
    m_c.Create(this, module, kDialogIds);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("1061"));
    for (const char* t : kFormatTexts)
        m_format->addItem(QString::fromLatin1(t));
    // Fixed places in dialog client pixels.
    struct Place {
        QWidget* w;
        const char* label;
        int x, y;
    };
    const Place places[] = {
        {m_c.channel, "Channel:", 150, 55},          {m_c.parity, "Parity Check:", 150, 85},
        {m_c.dataLength, "Data Length:", 150, 115},  {m_c.direction, "Transmission Direction:", 150, 145},
        {m_c.baud, "Baud Rate:", 150, 175},          {m_c.stop, "Stop Bit:", 150, 225},
        {m_c.sample, "Percentage Sample:", 150, 255}, {m_c.start, "Start", 420, 55},
        {m_c.data, "Data", 420, 85},                 {m_c.parityColour, "Parity", 420, 115},
        {m_c.stopColour, "Stop", 420, 145},          {m_format, "Data Format", 420, 175},
    };
    for (const Place& p : places) {
        auto* l = new QLabel(QString::fromLatin1(p.label), this);
        // Labels stand 140 pixels left of their control in the left column and 80 in the right
        // one: Channel at 150 has its label at 10, Start at 420 has its label at 340.
        l->move(p.x - 140 + (p.x > 300 ? 60 : 0), p.y + 3);
        p.w->setGeometry(p.x, p.y, p.x > 300 ? 120 : 130, 24);
    }
    // The same rectangle as the baud control in the table above. Move both together if either one
    // moves.
    m_c.measured->setGeometry(150, 175, 130, 24);
    (new QLabel(QStringLiteral("(Min: 1bps, Max: 10Mbps)"), this))->move(150, 202);
    m_c.inverted->move(10, 290);
    m_c.autoBaud->move(290, 177);
    // Disabled boxes beside the Start, Parity and Stop rows, matched by y. The controls there end
    // at 420 + 120 = 540, which leaves a gap of 5 pixels before these at 545.
    for (auto [id, y] : {std::pair{1056, 55}, {1054, 115}, {1062, 145}}) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::number(id));
        box->addItem(QStringLiteral("Default"));
        box->setEnabled(false);
        box->setGeometry(545, y, 50, 24);
    }
    QPushButton* settings = Button(this, "Settings...", 1033);
    settings->setGeometry(420, 210, 120, 24);
    QPushButton* defaults = Button(this, "Default", 1041);
    QPushButton* back = Button(this, "Back", 1028);
    QPushButton* next = Button(this, "Next", 1029);
    QPushButton* ok = Button(this, "OK", 1047);
    QPushButton* cancel = Button(this, "Cancel", 2);
    back->setGeometry(293, 380, 90, 26);
    next->setGeometry(393, 380, 90, 26);
    ok->setGeometry(193, 380, 90, 26);
    cancel->setGeometry(493, 380, 90, 26);
    defaults->setGeometry(93, 380, 90, 26);

    m_c.Load(module, true);
    // A nonzero WizardArg means a single screen: OK, Cancel and Default remain. Zero means a step
    // of a sequence, where Back and Next take the place of OK.
    if (module.Setting(WizardArg) != 0) {
        busui::MoveButtonRow(ok, cancel, defaults);
        back->hide();
        next->hide();
    } else {
        ok->hide();
    }
    int radix = static_cast<int>(module.Setting(Field::Radix));
    if (radix < 0 || radix > 4) {
        module.SetSetting(Field::Radix, 2);
        radix = 2;
    }
    // With RadixActive at 0 the box shows Default even though the block still holds a radix, for
    // example 1 for Decimal.
    m_format->setCurrentIndex(module.Setting(RadixActive) ? radix : 4);

    connect(next, &QPushButton::clicked, this, &CSetupWizardDlg::OnNext);
    connect(ok, &QPushButton::clicked, this, &CSetupWizardDlg::OnOk);
    connect(back, &QPushButton::clicked, this, &CSetupWizardDlg::OnBack);
    connect(cancel, &QPushButton::clicked, this, &CSetupWizardDlg::reject);
    connect(defaults, &QPushButton::clicked, this, &CSetupWizardDlg::OnDefault);
    connect(settings, &QPushButton::clicked, this, &CSetupWizardDlg::OnSettings);
}

// The accepting path of the dialog. The result code is only passed on to done, so the same checks
// and stores apply whichever button leads here. A failed check returns with the dialog still open.
void CSetupWizardDlg::Press(int result)
{
    UartModule& m = m_module;
    // Everything is checked before anything is stored: a refused press writes nothing.
    UartLineControls::Values values;
    if (!m_c.Check(m, this, true, &values))
        return;
    // Without a record there is nowhere to put a rate request, and only the settings are stored.
    if (CBPOParamters* record = m.Record()) {
        // The sampling-rate request and its flag.
        if (values.adjustRate)
            record->m_nModuleValue = static_cast<int32_t>(std::trunc(4.0 * values.baud));
        record->m_bModuleFlag = values.adjustRate ? 1 : 0;
    }
    // An empty channel list has index -1. The stored channel is then kept.
    if (m_c.channel->currentIndex() >= 0)
        m.SetSetting(Channel, m_c.SelectedChannel());
    m_c.Store(m, values);
    const int format = m_format->currentIndex();
    // Default clears only RadixActive and leaves Radix alone, so the last chosen radix stays in
    // the block.
    if (format >= 0 && format < 4) {
        m.SetSetting(Field::Radix, format);
        m.SetSetting(RadixActive, 1);
    } else {
        m.SetSetting(RadixActive, 0);
    }
    done(result);
}

// Unlike Press, this stores nothing from the widgets. The distinct result code lets the caller
// tell a step back from a cancel.
void CSetupWizardDlg::OnBack()
{
    std::copy(m_opened.begin(), m_opened.end(), m_module.Settings());
    done(busui::kResultBack);
}

// QDialog also calls this for Escape and for the caption's close button, so the override makes
// those restore the block as well. It ends with done because the base version would report
// QDialog's own code instead of kResultCancel.
void CSetupWizardDlg::reject()
{
    std::copy(m_opened.begin(), m_opened.end(), m_module.Settings());
    done(busui::kResultCancel);
}

void CSetupWizardDlg::OnDefault()
{
    m_c.Defaults();
    m_format->setCurrentIndex(4);
}

void CSetupWizardDlg::OnSettings()
{
    // The dialog lives on the stack, so runInterval, when set, must be finished with it before
    // returning. It replaces the modal exec.
    CPacketIntervalDlg dialog(m_module, this);
    if (runInterval)
        runInterval(dialog);
    else
        dialog.exec();
}

std::string CSetupWizardDlg::HelpPath() const
{
    // A function of this plugin supplies the address, so the folder is looked up from the plugin's
    // own code and not from the running program.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunUartSetupDialog));
    return busui::HelpFilePath(folder, UartLanguage(m_module), "Protocol Analyzer UART ModuleEx.chm");
}

bool CSetupWizardDlg::event(QEvent* e)
{
    // Both events are consumed here, which keeps Qt's own handling of them in QDialog from running
    // after the help has been opened.
    if (e->type() == QEvent::WhatsThis || e->type() == QEvent::EnterWhatsThisMode) {
        busui::OpenHelp(this, m_module.App().GetAppName(), HelpPath());
        return true;
    }
    return QDialog::event(e);
}

void CSetupWizardDlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        busui::OpenHelp(this, m_module.App().GetAppName(), HelpPath());
        return;
    }
    // Other keys must still reach the base class, which turns Escape into reject.
    QDialog::keyPressEvent(e);
}

} // namespace uartmod
