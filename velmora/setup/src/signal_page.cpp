/*
 * Runs a modal dialog page where the user adds bus/signal lines, paints channel cells on a grid
 * and names the lines in an in-place editor. The edits gather in m_lines, which Initialise loads
 * from the document once; mouse, button and scroll handlers change it and then repaint or realign
 * the scroll bars and buttons. An open name edit is tied to its line by m_editLine, and
 * CommitNameEdit writes it back. The lines return to the document only after OK, through
 * RunChannelsSetupDialog. SetDocument must come before Initialise, because a second Initialise
 * does nothing.
 */
#include "signal_page.h"

#include "channel_grid.h"
#include "doc_host.h"
#include "help_open.h"
#include "modal_run.h"
#include "setup_strings.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

namespace cg = channel_grid;

namespace {
constexpr int kPageWidth = 770;
constexpr int kPageHeight = 420;
// Counts characters typed in the editor; CommitNameEdit applies a separate cap in bytes after
// conversion.
constexpr int kNameLimit = 50;
}  // namespace

// Builds the controls at fixed positions, with both scroll bars hidden until Initialise knows the
// line and channel counts. Object names are the numeric control ids as text.
CSignalPage::CSignalPage(QWidget* parent) : QDialog(parent)
{
    RegisterSetupStrings();
    setWindowTitle(QStringLiteral("Channels Setup"));
    setFixedSize(kPageWidth, kPageHeight);
    auto button = [this](int id, const char* text, int x, int y, int w) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setGeometry(x, y, w, 24);
        // Qt makes buttons in a dialog auto-default, so Enter would press whichever one has the
        // focus. Turning that off leaves Ok as the one default button.
        b->setAutoDefault(false);
        return b;
    };
    m_add = button(kIdAdd, "Add Bus/Signal", 20, 8, 120);
    m_delete = button(kIdDelete, "Delete Bus/Signal", 150, 8, 120);
    m_deleteAll = button(kIdDeleteAll, "Delete All", 280, 8, 100);
    m_restore = button(kIdRestore, "Restore Defaults", 390, 8, 120);
    connect(m_add, &QPushButton::clicked, this, &CSignalPage::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CSignalPage::OnDelete);
    connect(m_deleteAll, &QPushButton::clicked, this, &CSignalPage::OnDeleteAll);
    connect(m_restore, &QPushButton::clicked, this, &CSignalPage::OnRestoreDefaults);

    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_vbar->setObjectName(QString::number(kIdVScroll));
    m_vbar->setGeometry(cg::kRight + 4, cg::kFirstLineY, 16, cg::kLineHeight * cg::kVisibleLines);
    m_vbar->setPageStep(8);
    m_vbar->hide();
    connect(m_vbar, &QScrollBar::valueChanged, this, &CSignalPage::OnVScroll);

    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->setObjectName(QString::number(kIdHScroll));
    // The y of 200 is provisional: PlaceHScroll moves the bar below the lines once they are
    // counted.
    m_hbar->setGeometry(cg::kLeft, 200, cg::kRight - cg::kLeft, 16);
    m_hbar->setSingleStep(1);
    m_hbar->setPageStep(cg::kHorzPage);
    m_hbar->hide();
    connect(m_hbar, &QScrollBar::valueChanged, this, &CSignalPage::OnHScroll);

    m_edit = new CInPlaceEdit(this);
    m_edit->setObjectName(QString::number(kIdNameEdit));
    m_edit->setMaxLength(kNameLimit);
    m_edit->Attach(this);
    // Without this filter the page's eventFilter would not see the editor lose the focus, and a
    // typed name would not be committed at that point.
    m_edit->installEventFilter(this);

    m_reserveBox = new QCheckBox(QStringLiteral("Reserve waveform data and show them."), this);
    m_reserveBox->setObjectName(QString::number(kIdReserve));
    m_reserveBox->setGeometry(20, kPageHeight - 40, 300, 24);
    // clicked fires for user action only, so the setChecked call in Initialise does not come back
    // through here.
    connect(m_reserveBox, &QCheckBox::clicked, this, [this](bool on) { m_reserve = on; });

    QPushButton* ok = button(1, "Ok", kPageWidth - 290, kPageHeight - 40, 80);
    QPushButton* cancel = button(2, "Cancel", kPageWidth - 200, kPageHeight - 40, 80);
    QPushButton* help = button(kIdHelp, "Help", kPageWidth - 110, kPageHeight - 40, 80);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CSignalPage::accept);
    connect(cancel, &QPushButton::clicked, this, &CSignalPage::reject);
    connect(help, &QPushButton::clicked, this, [] {
        const bool english = plat::StringTable::Instance().GetLanguage() == plat::langEnglish;
        OpenHelpTopic("Velmora.chm", english ? "::/Introduction to Logic Analysis/Bus Logic Analysis.htm"
                                             : "::/Reference/Dialog/BusSignalD.htm");
    });
    UpdateButtons();
}

CSignalPage::~CSignalPage() = default;

// Keeps a pointer without taking ownership, so the document must outlive the page's use of it.
// Null is refused and leaves any earlier document in place.
bool CSignalPage::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

void CSignalPage::Initialise()
{
    if (m_initialised)
        return;
    // RunChannelsSetupDialog initialises the page and showEvent does so again; the flag keeps the
    // later call from reloading the lines over the user's edits.
    m_initialised = true;
    if (m_doc) {
        // A document reporting no channels is treated as having 32, and one reporting no active
        // channels as capturing all of the model's.
        m_lines.modelChannels = m_doc->GetChannelCount() > 0 ? m_doc->GetChannelCount() : 32;
        m_lines.captureChannels =
            m_doc->GetActiveChannelCount() > 0 ? m_doc->GetActiveChannelCount() : m_lines.modelChannels;
        m_lines.modelChannels = std::min(m_lines.modelChannels, kSetupChannels);
        CChannelRules& rules = m_lines.Rules();
        rules.family = CurrentIdentity().GetModelFamily();
        rules.compression = m_doc->GetParam().GetCompression() != 0;
        rules.compressionType = m_doc->GetParam().GetCompressionType();
        m_lines.Load(*m_doc);
    }
    if (m_lines.GetEntryCount() > 0)
        m_lines.selected = 0;
    UpdateVScroll();
    UpdateHScroll();
    PlaceHScroll();
    m_edit->Show(nullptr, 0);
    UpdateButtons();
    m_reserveBox->setChecked(m_reserve);
    update();
}

void CSignalPage::showEvent(QShowEvent* e)
{
    Initialise();
    QDialog::showEvent(e);
}

// Must be called after any change to the line count or the selection, as nothing else enables or
// disables the two delete buttons.
void CSignalPage::UpdateButtons()
{
    const bool any = m_lines.GetEntryCount() > 0;
    m_delete->setEnabled(any && m_lines.selected >= 0);
    m_deleteAll->setEnabled(any);
}

void CSignalPage::UpdateVScroll()
{
    const int count = m_lines.GetEntryCount();
    // Equivalent to count <= kVisibleLines: the bar appears only when at least one line does not
    // fit.
    if (count - 1 < cg::kVisibleLines) {
        m_vbar->hide();
        return;
    }
    // An unblocked setRange or setValue could call OnVScroll, which commits and closes an open
    // name editor.
    const QSignalBlocker block(m_vbar);
    m_vbar->setRange(0, std::max(0, count - cg::kVisibleLines));
    m_vbar->setValue(m_lines.firstVisible);
    m_vbar->show();
}

void CSignalPage::UpdateHScroll()
{
    const int model = m_lines.modelChannels;
    if (model <= 32) {
        m_hbar->hide();
        return;
    }
    const QSignalBlocker block(m_hbar);
    // Position p shows channels (model - 32) - p ..; the right end shows channel 0 rightmost.
    m_hbar->setRange(0, model - 32);
    m_hbar->setValue(std::clamp(model - 25 - m_lines.firstChannel, 0, model - 32));
    // Reads the channel back from the bar so that the two agree after clamping. With 64 channels
    // the range is 0 to 32, and value 32 gives first channel 0.
    m_lines.firstChannel = (model - 32) - m_hbar->value();
    m_hbar->show();
}

// Puts the bar two line heights below the top of the count row, which moves with the number of
// visible lines, so it is called after that number may have changed.
void CSignalPage::PlaceHScroll()
{
    const int n = cg::VisibleCount(m_lines.GetEntryCount(), m_lines.firstVisible);
    m_hbar->move(cg::kLeft, cg::CountRowTop(n) + cg::kLineHeight * 2);
}

void CSignalPage::OnAdd()
{
    m_lines.Add();
    update();
    UpdateVScroll();
    UpdateButtons();
    // The bar follows the grid up to eight lines; from nine on it stays where it is. OnDelete uses
    // the same limit.
    if (m_lines.GetEntryCount() < 9)
        PlaceHScroll();
}

void CSignalPage::OnDelete()
{
    m_lines.DeleteSelected();
    update();
    UpdateVScroll();
    UpdateButtons();
    if (m_lines.GetEntryCount() <= 8)
        PlaceHScroll();
}

void CSignalPage::OnDeleteAll()
{
    m_edit->Show(nullptr, 0);
    // Forgets the edited line before the lines go, so a later commit cannot write the old text to
    // a new line that gets the same index.
    m_editLine = -1;
    m_lines.DeleteAll();
    UpdateVScroll();
    update();
    UpdateButtons();
    PlaceHScroll();
}

void CSignalPage::OnRestoreDefaults()
{
    m_edit->Show(nullptr, 0);
    m_editLine = -1;
    m_lines.RestoreDefaults();
    UpdateVScroll();
    UpdateHScroll();
    update();
    UpdateButtons();
    PlaceHScroll();
}

void CSignalPage::OnVScroll(int position)
{
    const int limit = std::max(0, m_lines.GetEntryCount() - cg::kVisibleLines);
    const int first = std::clamp(position, 0, limit);
    if (first != m_lines.firstVisible) {
        m_lines.firstVisible = first;
        update();
    }
    // The editor was placed relative to the old firstVisible and would now cover another line.
    // m_editLine is an index into all lines, so the name still reaches the right one after the
    // scroll.
    CommitNameEdit();
}

void CSignalPage::OnHScroll(int position)
{
    const int model = m_lines.modelChannels;
    const int p = std::clamp(position, 0, std::max(0, model - 32));
    // The bar runs opposite to the channel numbers: with 64 channels, position 0 gives first
    // channel 32 and position 32 gives channel 0.
    const int first = (model - 32) - p;
    if (first != m_lines.firstChannel) {
        m_lines.firstChannel = first;
        update();
    }
}

// Hides the editor in every case, then stores its text in the line m_editLine names. Returns
// false, storing nothing, when no line is being edited or no lines exist.
bool CSignalPage::CommitNameEdit()
{
    m_edit->Show(nullptr, 0);
    if (m_editLine < 0 || m_lines.GetEntryCount() == 0)
        return false;
    if (CSignalEntry* e = m_lines.GetEntry(m_editLine))
        // The name is kept as the language's ANSI bytes, as every row name of the document.
        e->SetName(plat::AnsiFromDisplay(m_edit->text().toStdString()).substr(0, 1023));
    m_editLine = -1;
    update();
    return true;
}

void CSignalPage::OpenEditor(int line)
{
    m_editLine = line;
    const int y0 = cg::kFirstLineY + (line - m_lines.firstVisible) * cg::kLineHeight;
    const QRect cell(cg::kLeft, y0, cg::kNameWidth, cg::kLineHeight - 1);
    m_edit->Show(&cell, 1);
    m_edit->setFocus();
    if (const CSignalEntry* e = m_lines.GetEntry(line))
        m_edit->SetText(QString::fromStdString(plat::AnsiForDisplay(e->GetName())));
}

bool CSignalPage::eventFilter(QObject* watched, QEvent* event)
{
    // The page takes the name when its editor loses the focus to another window or control.
    if (watched == m_edit && event->type() == QEvent::FocusOut && m_edit->IsShown() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        CommitNameEdit();
    return QDialog::eventFilter(watched, event);
}

// Handles a left press in two passes: the first selects a line and toggles a channel cell, the
// second opens the name editor on the line hit. A press on a cell therefore does both.
void CSignalPage::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    const int count = m_lines.GetEntryCount();
    cg::Hit hit = cg::HitTest(p.x(), p.y(), m_lines.firstVisible, count);
    const bool visible = hit.line >= m_lines.firstVisible && hit.line < m_lines.firstVisible + cg::kVisibleLines;
    bool onCell = false;
    if (visible && hit.column >= 0 && hit.column < cg::kColumns) {
        onCell = true;
        m_lines.selected = hit.line;
        m_capturing = true;
        const int c = m_lines.firstChannel + hit.column;
        if (m_lines.IsAvailable(c)) {
            CSignalEntry* line = m_lines.GetEntry(hit.line);
            // The pressed cell decides the whole stroke: starting on a set channel clears cells
            // during the drag, starting on an empty one sets them.
            m_paintValue = line->HasChannel(c) ? 0 : 1;
            m_lines.Paint(hit.line, c, m_paintValue);
        } else {
            // An unavailable channel still selects its line, but ending the capture keeps a drag
            // from painting.
            m_capturing = false;
        }
        update();
    }
    // name editing
    hit = cg::HitTest(p.x(), p.y(), m_lines.firstVisible, count);
    const bool lineVisible = hit.line >= m_lines.firstVisible && hit.line < m_lines.firstVisible + cg::kVisibleLines;
    if (!lineVisible) {
        m_edit->Show(nullptr, 0);
        m_edit->clear();
        m_editLine = -1;
    } else {
        // The commit has to precede OpenEditor, which overwrites both m_editLine and the editor's
        // text.
        if ((m_editLine >= 0 && m_editLine != hit.line) || onCell)
            CommitNameEdit();
        OpenEditor(hit.line);
    }
    UpdateButtons();
    QDialog::mousePressEvent(e);
}

// Continues the stroke on the selected line whatever the pointer's height; only x chooses the
// cell.
void CSignalPage::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_capturing || !(e->buttons() & Qt::LeftButton)) {
        QDialog::mouseMoveEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    // Also needed for the division below: just right of kRight the negative difference would
    // truncate to 0 and paint column 0.
    if (p.x() < cg::kLeft || p.x() > cg::kRight)
        return;
    // Columns count from the right edge, so x equal to kRight is column 0. With firstChannel 8,
    // column 3 is channel 11.
    const int column = (cg::kRight - p.x()) / cg::kCellWidth;
    if (column >= cg::kColumns || m_lines.firstChannel + column >= m_lines.modelChannels)
        return;
    const int sel = m_lines.selected;
    if (sel < m_lines.firstVisible || sel >= m_lines.firstVisible + cg::kVisibleLines)
        return;
    if (m_lines.Paint(sel, m_lines.firstChannel + column, m_paintValue))
        update();
}

void CSignalPage::mouseReleaseEvent(QMouseEvent* e)
{
    m_capturing = false;
    QDialog::mouseReleaseEvent(e);
}

// Commits the open name, then checks line widths, and touches the document only when the check
// passes. A refusal returns before QDialog::accept, so the dialog stays open with the edits
// intact.
void CSignalPage::accept()
{
    // OK taken while a name is typed (its shortcut, or Enter outside the editor) keeps the
    // name: the editor's loss of the focus may come only after the page has closed.
    if (m_edit->IsShown())
        CommitNameEdit();
    if (m_lines.FindOversizedLine() >= 0) {
        plat::MessageBox(plat::LoadString(kIdsBusTooWide), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
        return;
    }
    if (m_doc) {
        if (!m_lines.UsesFirstUnit())
            m_doc->SetHasData(false);
        if (m_lines.modified)
            m_doc->DeleteAllViewItems();
    }
    QDialog::accept();
}

QImage CSignalPage::Render() const
{
    QImage img(size(), QImage::Format_RGB32);
    img.fill(palette().color(QPalette::Window));
    {
        plat::CPainter dc(img);
        cg::Paint(dc, m_lines, m_doc);
    }
    return img;
}

void CSignalPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

// On Cancel it returns before AcceptChannelSetup, so the edited lines vanish with the page. On OK
// they are converted while the page still exists, after accept has made its own changes to the
// document.
bool RunChannelsSetupDialog(CVelmoraDoc& doc)
{
    CSignalPage page;
    page.SetDocument(&doc);
    page.Initialise();
    if (RunModal(page) != QDialog::Accepted)
        return false;
    doc.AcceptChannelSetup(page.Lines().ToPage(), page.IsReserveWaveform());
    return true;
}

}  // namespace velmora
