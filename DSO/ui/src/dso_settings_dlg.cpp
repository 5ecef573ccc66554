/*
 * Builds the settings dialog in code, fills it from the shared settings record and runs the
 * choices made in it. The constructor places and connects the controls, then OnInitDialog loads
 * the record. From then on the mode and the GPIB option live in two members, which UpdateData
 * exchanges with the radios and the check box. Connect and OK first read the controls, then copy
 * the members, brand and address into the record, and after that call the instrument's functions
 * or the page. A maker's page is made when it is first shown and is hidden, not deleted, when
 * another brand is picked.
 */
#include "dso_settings_dlg.h"

#include "connection_controls.h"
#include "dso_dispatch.h"
#include "dso_settings.h"
#include "page_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

#include <algorithm>

namespace dso {

namespace {

// The position in this list serves directly as the brand number for the first five entries, so
// their order must not change. BK Precision at position 5 is the exception, translated by its text
// in BrandOfEntry and back through kBkPosition in FillBrandList.
const char* const kBrandEntries[] = {"Tektronix", "Tessaro", "PicoScope", "Agilent", "Owon", "BK Precision"};
constexpr int kBkPosition = 5;
// Gaps of the page placement, in pixels.
constexpr int kPageGap = 5;
constexpr int kButtonMargin = 5;

CDsoSettings& S() { return Oscilloscopeparamdata(); }


template <class W>
W* Place(W* w, const QRect& r)
{
    QRect place = r;
    // A label keeps its place but is never smaller than its text (a taller face than the
    // template's grows it downwards).
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QFontMetrics fm = label->fontMetrics();
        place.setWidth(std::max(place.width(), fm.horizontalAdvance(label->text()) + 1));
        if (fm.height() > place.height())
            place.setHeight(fm.height());
    }
    w->setGeometry(place);
    return w;
}

// The member pointer lets one helper serve both setEnabled and setVisible; Keep makes no call, so
// the widget's present state stands.
void Apply(Set s, QWidget* w, void (QWidget::*set)(bool))
{
    if (s != Set::Keep)
        (w->*set)(s == Set::On);
}

} // namespace

CDsoSettingsDlg::CDsoSettingsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("DSO Settings"));
    setFont(DialogFont());
    Place(new QLabel(QStringLiteral("Oscilloscope Brand:"), this), DialogRect(14, 15, 71, 8));
    m_brandList = Place(new QComboBox(this), DialogRect(93, 13, 90, 13));
    m_brandList->setObjectName(QStringLiteral("4099"));
    m_group = Place(new QGroupBox(QStringLiteral("Connection Mode"), this), DialogRect(7, 32, 236, 54));
    m_usb = Place(new QRadioButton(QStringLiteral("USB"), this), DialogRect(35, 46, 42, 10));
    m_tcpIp = Place(new QRadioButton(QStringLiteral("TCP/IP"), this), DialogRect(100, 46, 42, 10));
    m_auto = Place(new QRadioButton(QStringLiteral("AUTO"), this), DialogRect(165, 46, 42, 10));
    m_ipLabel = Place(new QLabel(QStringLiteral("IP:"), this), DialogRect(35, 68, 19, 9));
    m_ip = Place(new QLineEdit(this), DialogRect(63, 66, 99, 13));
    m_ip->setObjectName(QStringLiteral("4103"));
    // Limits the shape to four groups of up to three digits, not their values: 999 or a missing
    // group can be typed, and ParseIPAddress settles what it means.
    m_ip->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("(\\d{0,3}\\.){0,3}\\d{0,3}")), m_ip));
    m_gpib = Place(new QCheckBox(QStringLiteral("Use the Agilent GPIB-to-USB Switching Card"), this),
                   DialogRect(35, 68, 159, 10));
    m_connect = Place(new QPushButton(Message(kMsgConnect), this), DialogRect(54, 95, 50, 14));
    m_ok = Place(new QPushButton(QStringLiteral("OK"), this), DialogRect(119, 95, 50, 14));
    m_cancel = Place(new QPushButton(QStringLiteral("Cancel"), this), DialogRect(184, 95, 50, 14));
    m_ok->setDefault(true);
    m_connect->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    // The check's text in full, within the group box (the system's check mark may be wider
    // than the template's).
    const int groupRight = DialogRect(7, 32, 236, 54).right() - DialogRect(0, 0, 4, 0).width();
    // With the template's numbers the width lands between 238 and 305 pixels (right edge 357 less
    // x 52). std::clamp needs its lower bound not above the upper one, so keep that true when
    // moving the check or the group.
    m_gpib->resize(std::clamp(m_gpib->sizeHint().width(), m_gpib->width(), groupRight - m_gpib->x()), m_gpib->height());
    // The group box stays behind the controls it frames.
    m_group->lower();
    // Must come before OnInitDialog: FillBrandList may take the present height, 186 pixels, as
    // that of the dialog without a page.
    setFixedSize(DialogRect(0, 0, 250, 115).size());

    // activated and clicked come from the user's action, not from setCurrentIndex or setChecked,
    // so filling the controls from code does not run these handlers again.
    connect(m_brandList, &QComboBox::activated, this, [this] { OnSelchangeBrand(); });
    connect(m_usb, &QRadioButton::clicked, this, [this] { OnUsbMode(); });
    connect(m_tcpIp, &QRadioButton::clicked, this, [this] { OnTcpIpMode(); });
    connect(m_auto, &QRadioButton::clicked, this, [this] { OnAutoMode(); });
    connect(m_gpib, &QCheckBox::clicked, this, [this] { OnAgilentGpibToUsb(); });
    connect(m_connect, &QPushButton::clicked, this, [this] { OnConnect(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    OnInitDialog();
}

// The pages have two owners, m_pages and their Qt parent. Members go before the QDialog base, and
// a deleted page leaves its parent's child list, so none is deleted twice.
CDsoSettingsDlg::~CDsoSettingsDlg() = default;

int CDsoSettingsDlg::BrandOfEntry(int position, const QString& text)
{
    return text == QLatin1String("BK Precision") ? kBKPrecision : position;
}

uint32_t CDsoSettingsDlg::ParseIPAddress(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char('.'));
    uint32_t address = 0;
    for (int i = 0; i < 4; ++i) {
        const int field = i < fields.size() ? fields[i].toInt() : 0;
        address = address << 8 | uint32_t(std::clamp(field, 0, 255));
    }
    return address;
}

// The range check comes before the index, so a brand number outside the table gives null like a
// brand whose page was not yet made.
CDsoPage* CDsoSettingsDlg::Page(int brand) const
{
    return brand >= 0 && brand < kBrandCount ? m_pages[size_t(brand)].get() : nullptr;
}

// The order matters: the list must be filled before UpdateConnectButton asks for the selected
// brand, and the mode must be loaded before the steps that depend on it. UpdateData comes last
// because the earlier steps change the mode and the GPIB option in the members.
void CDsoSettingsDlg::OnInitDialog()
{
    FillBrandList();
    UpdateConnectionControls(S().m_nBrand, false, true);
    ShowBrandPage(S().m_nBrand);
    UpdateConnectButton();
    UpdateData(false);
}

void CDsoSettingsDlg::FillBrandList()
{
    // Left, top, right and bottom, with the last two just past the edge, so rc[3] - rc[1] is the
    // height. The record outlives the dialog, so a later dialog finds the height set and keeps it.
    std::array<int, 4>& rc = S().m_rcDialog;
    if (rc[3] - rc[1] == 0) {
        // The dialog's size before any page was added.
        const QRect r = geometry();
        rc = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    for (const char* entry : kBrandEntries)
        m_brandList->addItem(QString::fromLatin1(entry));
    m_brandList->setCurrentIndex(S().m_nBrand == kBKPrecision ? kBkPosition : S().m_nBrand);
    m_ip->setText(QString::fromStdString(CDsoSettings::FormatIPAddress(S().m_nIPAddress)));
}

void CDsoSettingsDlg::UpdateConnectionControls(int brand, bool brandChanged, bool fromInit)
{
    // On opening, the members come from the record; on a change of brand they keep what the user
    // has chosen so far. Either way they must be set before the mode is used below.
    if (fromInit) {
        m_nConnectMode = S().m_nConnectMode;
        m_bGpibToUsb = S().m_bGpibToUsb ? 1 : 0;
    }
    const ConnectionControls c = ConnectionControlsFor(brand, m_nConnectMode, brandChanged);
    Apply(c.usb, m_usb, &QWidget::setEnabled);
    Apply(c.tcpIp, m_tcpIp, &QWidget::setEnabled);
    Apply(c.autoMode, m_auto, &QWidget::setEnabled);
    Apply(c.ipShown, m_ipLabel, &QWidget::setVisible);
    Apply(c.ipShown, m_ip, &QWidget::setVisible);
    Apply(c.ipEnabled, m_ipLabel, &QWidget::setEnabled);
    Apply(c.ipEnabled, m_ip, &QWidget::setEnabled);
    Apply(c.gpibShown, m_gpib, &QWidget::setVisible);
    Apply(c.gpibEnabled, m_gpib, &QWidget::setEnabled);
    // Changes the member, not the check box, so the caller has to run UpdateData(false) afterwards
    // to show it.
    if (c.gpibChecked != Set::Keep)
        m_bGpibToUsb = c.gpibChecked == Set::On ? 1 : 0;
}

void CDsoSettingsDlg::ShowBrandPage(int brand)
{
    for (int b = 0; b < kBrandCount; ++b)
        if (b != brand && m_pages[size_t(b)])
            m_pages[size_t(b)]->hide();
    if (brand == kLeCroy)
        S().m_pLeCroyHost = this;
    // The base height comes from the record because the dialog's present height may still include
    // another brand's page.
    const std::array<int, 4>& rc = S().m_rcDialog;
    const int baseHeight = rc[3] - rc[1];
    CDsoPage* page = Page(brand);
    if (!page && brand >= 0 && brand < kBrandCount) {
        if (const PageFactory make = PageFactoryOf(brand)) {
            m_pages[size_t(brand)] = make(this, S().m_nLanguage);
            page = m_pages[size_t(brand)].get();
        }
    }
    if (!page) {
        // A maker without a page: the dialog at its own size.
        setFixedSize(width(), baseHeight);
        m_connect->setGeometry(DialogRect(54, 95, 50, 14));
        m_ok->setGeometry(DialogRect(119, 95, 50, 14));
        m_cancel->setGeometry(DialogRect(184, 95, 50, 14));
        return;
    }
    // With a base of 186 and a page 269 pixels high the dialog becomes 186 + 269 + 5 = 460 high,
    // and the 22-pixel buttons move to y = 460 - 5 - 22 = 433. The buttons are placed from
    // height(), so the resize must come first.
    setFixedSize(width(), baseHeight + page->height() + kPageGap);
    const QRect group = m_group->geometry();
    page->move(group.left(), group.top() + group.height() + kPageGap);
    page->show();
    for (QPushButton* b : {m_connect, m_ok, m_cancel})
        b->move(b->x(), height() - kButtonMargin - b->height());
}

// The button's text is more than a label: OnConnect reads it to decide between connecting and
// disconnecting. While connected, the brand list is locked, so the selection cannot drift from the
// brand in the record.
void CDsoSettingsDlg::UpdateConnectButton()
{
    QWidget* const connection[] = {m_usb, m_tcpIp, m_auto, m_ip, m_gpib};
    if (S().m_bConnected) {
        m_connect->setText(Message(kMsgDisconnect));
        m_brandList->setEnabled(false);
        for (QWidget* w : connection)
            w->setEnabled(false);
        return;
    }
    m_connect->setText(Message(kMsgConnect));
    m_brandList->setEnabled(true);
    // What the maker offers in the current mode comes back; what it does not stays grey
    // (BK Precision: USB only).
    const ConnectionControls c = ConnectionControlsFor(SelectedBrand(), m_nConnectMode, false);
    Apply(c.usb, m_usb, &QWidget::setEnabled);
    Apply(c.tcpIp, m_tcpIp, &QWidget::setEnabled);
    Apply(c.autoMode, m_auto, &QWidget::setEnabled);
    Apply(c.ipEnabled, m_ip, &QWidget::setEnabled);
    Apply(c.gpibEnabled, m_gpib, &QWidget::setEnabled);
}

// The order of the radios in both lists is the numbering of the mode, so the two must stay alike.
void CDsoSettingsDlg::UpdateData(bool save)
{
    if (save)
        m_nConnectMode = CheckedRadio({m_usb, m_tcpIp, m_auto});
    else
        CheckRadio({m_usb, m_tcpIp, m_auto}, m_nConnectMode);
    ExchangeChecks(save, {{m_gpib, &m_bGpibToUsb}});
}

int CDsoSettingsDlg::SelectedBrand() const
{
    return BrandOfEntry(m_brandList->currentIndex(), m_brandList->currentText());
}

// Takes mode and GPIB option from the members, so callers run UpdateData(true) first.
void CDsoSettingsDlg::CommitConnection()
{
    CDsoSettings& s = S();
    s.m_nBrand = SelectedBrand();
    s.m_bGpibToUsb = m_bGpibToUsb != 0;
    s.m_nConnectMode = m_nConnectMode;
    s.m_nIPAddress = ParseIPAddress(m_ip->text());
}

// The controls are read first, since the closing UpdateData(false) would otherwise put older
// member values over the user's choice. It also shows a GPIB option that the new brand has just
// switched, for example on for Agilent.
void CDsoSettingsDlg::OnSelchangeBrand()
{
    UpdateData(true);
    const int brand = SelectedBrand();
    ShowBrandPage(brand);
    UpdateConnectionControls(brand, true);
    UpdateData(false);
}

void CDsoSettingsDlg::OnUsbMode()
{
    m_nConnectMode = 0;
    m_ip->setEnabled(false);
    m_ip->hide();
    m_ipLabel->hide();
    m_gpib->show();
    // Position 0 is Tektronix, whose GPIB check is usable in USB mode; for the other entries the
    // check appears but keeps its enabled state.
    if (m_brandList->currentIndex() == 0)
        m_gpib->setEnabled(true);
    UpdateData(false);
}

// The address and the GPIB check occupy the same spot in the group box, so one is hidden as the
// other appears. The GPIB option is also cleared, so a hidden tick is not committed.
void CDsoSettingsDlg::OnTcpIpMode()
{
    m_nConnectMode = 1;
    m_ip->setEnabled(true);
    m_ip->show();
    m_ipLabel->setEnabled(true);
    m_ipLabel->show();
    m_gpib->setEnabled(false);
    m_gpib->hide();
    m_bGpibToUsb = 0;
    UpdateData(false);
}

// AUTO looks like USB, but OnUsbMode leaves the mode at 0; the mode is therefore set after it, and
// the second UpdateData moves the mark to AUTO.
void CDsoSettingsDlg::OnAutoMode()
{
    OnUsbMode();
    m_nConnectMode = 2;
    UpdateData(false);
}

void CDsoSettingsDlg::OnAgilentGpibToUsb()
{
    UpdateData(true);
}

void CDsoSettingsDlg::OnConnect()
{
    OkCounter() = 0;
    UpdateData(true);
    CDsoSettings& s = S();
    const DsoFunctionTable& table = DsoModule()->functions;
    if (m_connect->text() != Message(kMsgConnect)) {
        // Set before the page is told, because the page shows the model text from the record.
        s.m_strModel = "None";
        table.CloseScope();
        if (CDsoPage* page = Page(s.m_nBrand))
            page->SetConnected(s.m_bConnected);
    } else {
        // ConnectScope is passed just the connected flag, so brand, mode and address go into the
        // record before the call. If it returns 0 the page is not told, but the button is still
        // refreshed below.
        CommitConnection();
        if (table.ConnectScope(s.m_bConnected ? 1 : 0))
            if (CDsoPage* page = Page(s.m_nBrand))
                page->SetConnected(s.m_bConnected);
    }
    UpdateConnectButton();
}

// Commits before Apply, because the page works on the record and is itself chosen by the brand
// just stored. A brand without a page closes the dialog at once.
void CDsoSettingsDlg::OnOK()
{
    ++OkCounter();
    UpdateData(true);
    CommitConnection();
    CDsoPage* page = Page(S().m_nBrand);
    if (!page || page->Apply())
        accept();
}

void RunDsoSettingsDialog()
{
    // The cast gives null both without an application object and with a plain QCoreApplication,
    // under which widgets cannot be made.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    CDsoSettingsDlg dialog(QApplication::activeWindow());
    dialog.exec();
}

} // namespace dso
