/*
 * Shows a hand-drawn table of trigger and filter conditions per pin and lets the user change
 * trigger conditions before they reach the document. The constructor copies the conditions into
 * m_table; mouse presses and menu commands work on that copy, and Render draws from it. OnOK
 * writes the trigger conditions back, while Cancel leaves the document as it was. Unavailable pins
 * hold condition -1, which LockUnavailablePins has to set again whenever the conditions have been
 * loaded or reset in bulk.
 */
#include "channel_trigger_dlg.h"

#include "bc_menu.h"
#include "grid_paint.h"
#include "help_open.h"
#include "modal_run.h"
#include "setup_strings.h"

#include "doc_host.h"
#include "velmora_doc.h"

#include "platform/string_table.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

using namespace grid_paint;

constexpr plat::COLORREF kSettable = 0xC0C0A0;
constexpr int kTableHeight = 210;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

CChannelTriggerDlg::CChannelTriggerDlg(CVelmoraDoc* doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    RegisterSetupStrings();
    setObjectName("ChannelTriggerDlg167");
    setWindowTitle(Q(plat::TranslateText("Channel Trigger Setup")));
    auto* ok = new QPushButton(Q(plat::TranslateText("OK")), this);
    auto* cancel = new QPushButton(Q(plat::TranslateText("Cancel")), this);
    auto* restore = new QPushButton(Q(plat::TranslateText("Restore Defaults")), this);
    restore->setObjectName("1104");
    auto* help = new QPushButton(Q(plat::TranslateText("Help")), this);
    help->setObjectName("1105");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, restore, help})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    // The top margin equals the height of the painted table image, which keeps the buttons below
    // it.
    layout->setContentsMargins(8, kTableHeight, 8, 8);
    layout->addLayout(buttons);
    setMinimumSize(530, kTableHeight + 50);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(restore, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
    connect(help, &QPushButton::clicked, this, [] {
        OpenLanguageHelpTopic("Velmora.chm", "::/User Interface/Menu/Menu/Trigger.htm",
                              "::/Reference/Dialog/SignalTriggerD.htm");
    });
    ok->setDefault(true);
    if (!m_doc)
        return;

    // Opening
    m_table.SetChannelCount(m_doc->GetChannelCount());
    // The document keeps trigger conditions by row and the table keeps them by pin, so each row
    // with a channel in range is copied to its pin. Filter conditions are read by channel from the
    // parameters and need no row.
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const CViewItem* row = m_doc->GetViewItem(i);
        const int c = row->GetChannel();
        if (c >= 0 && c < CPinTable::kPins)
            m_table.SetCondition(c, row->GetTriggerCondition());
    }
    const CParamClass& p = m_doc->GetParam();
    for (int c = 0; c < m_doc->GetChannelCount() && c < CPinTable::kPins; ++c)
        m_table.SetFilter(c, p.GetFilterCondition(c));
    const CViewItem* sel = m_doc->GetSelectedViewItem();
    // With nothing selected, pin 0 is marked. A bus stands for no single pin, so it gives -1 and
    // no cell is marked.
    m_table.SetSelected(!sel ? 0 : sel->IsBus() ? -1 : sel->GetChannel());
    m_table.SetTriggerModule(p.IsTriggerModuleActive());
    const CStackedUnits& stack = p.GetStackedUnits();
    // The synchronous channel is taken out of use only for an enabled stack in mode 1. It is kept
    // in m_syncPin because restoring the defaults has to lock it again.
    if (stack.m_bEnabled && stack.m_nMode == 1) {
        m_syncPin = stack.m_nSyncChannel;
        m_table.SetLockedPin(m_syncPin);
    }
    // This has to follow the row loop, which would otherwise overwrite the -1 marks with the rows'
    // own conditions.
    LockUnavailablePins();
    ok->setFocus();
}

void CChannelTriggerDlg::LockUnavailablePins()
{
    const CParamClass& p = m_doc->GetParam();
    if (p.IsTriggerModuleActive()) {
        // The input channel is asked for on each call, and one outside the table is passed over.
        const int in = m_doc->GetTriggerModuleInChannel();
        if (in >= 0 && in < CPinTable::kPins)
            m_table.SetCondition(in, -1);
    }
    if (m_syncPin >= 0 && m_syncPin < CPinTable::kPins)
        m_table.SetCondition(m_syncPin, -1);
}

QImage CChannelTriggerDlg::Render()
{
    // The image is at least 530 wide because the table's rules reach x 510; a wider dialog only
    // gets more background on the right.
    QImage image(std::max(width(), 530), kTableHeight, QImage::Format_RGB32);
    plat::CPainter dc(image);
    dc.FillRect({0, 0, image.width(), image.height()}, kFace);
    for (int k = 0; k < 8; ++k)
        Label(dc, CPinTable::TriggerCell(k).left + 12, 6, 100, std::to_string(k));
    // Each port takes 44 pixels, a filter line above a trigger line. Port row 2 has these labels
    // at y 119 and 139, between the rules at 113 and 157.
    for (int r = 0; r < 4; ++r) {
        Label(dc, 13, 41 + 44 * r, 90, PortLabel(r));
        Label(dc, 48, 31 + 44 * r, 90, plat::LoadString(kIdsFilterCondition));
        Label(dc, 48, 51 + 44 * r, 90, plat::LoadString(kIdsTriggerCondition));
    }
    for (int pin = 0; pin < CPinTable::kPins; ++pin) {
        const plat::PRect r = CPinTable::TriggerCell(pin);
        dc.FillRect(r, kShadow);
        // Filling one pixel inside the cell leaves the shadow colour as its border; the fill
        // colour tells whether the pin can be set.
        dc.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, m_table.IsSettable(pin) ? kSettable : kFace);
        DrawCentred(dc, r, m_table.Condition(pin), 0);
        // The selected pin gets a narrow strip at its right edge with a small triangle pointing
        // down, drawn last so that it lies over the condition.
        if (pin == m_table.Selected()) {
            VLine(dc, r.right - 6, r.top, r.bottom);
            dc.SetPen(plat::PenStyle::Solid, 1, 0);
            dc.SetBrush(0);
            dc.Polygon({{r.right - 4, r.top + 6}, {r.right - 2, r.top + 6}, {r.right - 3, r.bottom - 7}});
        }
    }
    for (int pin = 0; pin < CPinTable::kPins; ++pin)
        DrawCentred(dc, CPinTable::FilterCell(pin), m_table.Filter(pin), 1);
    for (int j = 0; j <= 8; ++j)
        HLine(dc, 45, 510, 25 + 22 * j);
    for (int x : {10, 45, 150, 510})
        VLine(dc, x, 25, 201);
    // Only every second rule runs on into the port column, so a port's label spans both of its
    // lines.
    for (int i = 0; i <= 4; ++i)
        HLine(dc, 10, 50, 25 + 44 * i);
    return image;
}

void CChannelTriggerDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

void CChannelTriggerDlg::LeftPress(int x, int y)
{
    // The table decides whether the press changed anything; the dialog is redrawn only when it
    // says so.
    if (m_table.LeftPress(x, y))
        repaint();
}

void CChannelTriggerDlg::RightPress(int x, int y)
{
    // The press only selects; the menu waits for RightRelease. A pin that cannot be set leaves the
    // selection as it was.
    const int pin = CPinTable::PinAt(x, y);
    if (pin < 0 || !m_table.IsSettable(pin))
        return;
    m_table.SetSelected(pin);
    update();
}

void CChannelTriggerDlg::RightRelease(int x, int y, const QPoint& screen)
{
    // The menu acts on the selected pin, not on whatever lies under the pointer. A bus selection
    // (-1) or a locked pin opens no menu.
    const int pin = m_table.Selected();
    if (pin < 0 || pin >= CPinTable::kPins || m_table.Condition(pin) == -1)
        return;
    const plat::PRect r = CPinTable::TriggerCell(pin);
    // The release must fall inside the selected cell, so a press dragged elsewhere opens no menu.
    if (!(x > r.left && x < r.right && y > r.top && y < r.bottom))
        return;
    BCMenu menu(this);
    menu.LoadMenu(168);
    menu.LoadToolbar(246);
    // While the trigger module is active, the three edge commands are disabled and only the other
    // conditions can be picked.
    if (m_table.TriggerModule())
        for (unsigned id : {CPinTable::kCmdRising, CPinTable::kCmdFalling, CPinTable::kCmdEither})
            menu.EnableItem(id, false);
    // A result of 0 means the menu was closed without a choice, so no command is run.
    if (const unsigned id = menu.TrackPopupMenu(screen))
        MenuCommand(id);
    update();
}

void CChannelTriggerDlg::MenuCommand(unsigned id)
{
    if (m_table.MenuCommand(id))
        update();
}

void CChannelTriggerDlg::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        LeftPress(p.x(), p.y());
        return;  // the press is not passed on
    }
    if (e->button() == Qt::RightButton)
        RightPress(p.x(), p.y());
    QDialog::mousePressEvent(e);
}

void CChannelTriggerDlg::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A quick second click already arrived as a second press; the double click adds nothing.
    e->accept();
}

void CChannelTriggerDlg::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton)
        RightRelease(p.x(), p.y(), e->globalPosition().toPoint());
    QDialog::mouseReleaseEvent(e);
}

void CChannelTriggerDlg::OnRestoreDefaults()
{
    // Resets only the table's trigger conditions, and only for pins that have a row. Filters are
    // not touched, and the document changes only with OK.
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const int c = m_doc->GetViewItem(i)->GetChannel();
        if (c >= 0 && c < m_doc->GetChannelCount() && c < CPinTable::kPins)
            m_table.SetCondition(c, 0);
    }
    // The trigger module's input and the synchronous channel stay unavailable.
    LockUnavailablePins();
    repaint();
}

void CChannelTriggerDlg::OnOK()
{
    if (!m_doc)
        return;
    // Gathers just the channels that have a row, so a pin without one is not written even though
    // the table shows it.
    std::vector<int> channels;
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const int c = m_doc->GetViewItem(i)->GetChannel();
        if (c >= 0 && c < m_doc->GetChannelCount())
            channels.push_back(c);
    }
    // Every pin is checked before any is written, so a refusal leaves the rows and the unit as they were.
    if (!GetDocumentHost())
        return;
    // One channel beyond the table or the active channels refuses the whole OK; returning without
    // accept keeps the dialog open with the choices made so far.
    for (int c : channels)
        if (c >= CPinTable::kPins || c >= m_doc->GetActiveChannelCount())
            return;
    for (int c : channels)
        m_doc->SetChannelTriggerCondition(c, m_table.Condition(c));
    // Set after the writes, so a refused OK does not mark the settings as changed.
    m_doc->SetSettingsChanged(true);
    QDialog::accept();
}

bool RunChannelTriggerDialog(CVelmoraDoc& doc)
{
    // The dialog works directly on the caller's document. The result is true only when OnOK got as
    // far as accept; Cancel gives false.
    CChannelTriggerDlg dlg(&doc, nullptr);
    return RunModal(dlg) == QDialog::Accepted;
}

}  // namespace velmora
