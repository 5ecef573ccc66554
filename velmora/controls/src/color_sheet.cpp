/*
 * Shows and edits the shared colours (page 1) and the document's row colours and line widths (page
 * 2), and stores them when the sheet closes with OK. Edits live in the list cells until then: OnOK
 * reads the cells back and writes the profile keys, the view items and, with contrast on, the
 * oscilloscope channels. Page 1 also keeps m_colors, which feeds its preview and refills the
 * cells, so the two have to be kept in step. Page 2 depends on page 1 for the background and the
 * preview colours, so page 1 has to be created first.
 */
#include "color_sheet.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QStyle>
#include <QTableWidgetItem>
#include <QFont>
#include <QGroupBox>
#include <QPainter>
#include <QPen>
#include <QShowEvent>

#include <algorithm>

#include "help_open.h"
#include "modal_run.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {

namespace {

// Lines of `text` no wider than `width`: broken at spaces, or between any two characters of a
// text without spaces (Chinese).
QStringList WrapText(const QString& text, const QFontMetrics& fm, int width)
{
    // Greedy fill: pieces join the line while it still fits. With 10-pixel characters and a width
    // of 70, "one two three" gives "one two" (exactly 70) and "three".
    QStringList lines;
    QString line;
    const bool words = text.contains(QLatin1Char(' '));
    const QStringList pieces = words ? text.split(QLatin1Char(' ')) : QStringList();
    const int count = words ? int(pieces.size()) : int(text.size());
    for (int i = 0; i < count; ++i) {
        const QString piece = words ? pieces[i] : QString(text[i]);
        const QString longer = line.isEmpty() ? piece : line + (words ? QStringLiteral(" ") : QString()) + piece;
        // The test for an empty line lets a piece wider than the width stand alone instead of
        // putting an empty line before it.
        if (!line.isEmpty() && fm.horizontalAdvance(longer) > width) {
            lines << line;
            line = piece;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

constexpr const char* kHelpFile = "Velmora.chm";
constexpr int kEnglish = 3;
// These numbers must match the order in which InitColumns and page 2 insert the columns.
constexpr int kColorColumn = 2;
constexpr int kWidthColumn = 3;
// Indexes into the seven-colour arrays for DrawWaveSample; CopyWaveColors and page 1's paintEvent
// list their rows in this same order, so a change here has to be made in all three.
enum WaveCopy { kWaveBg, kWaveCursor, kWaveGrid, kWaveBus, kWaveBusText, kWaveTime, kWaveFilterBar };

QString Text(unsigned id) { return QString::fromStdString(plat::LoadString(id)); }
QString Tr(const char* english) { return QString::fromStdString(plat::TranslateText(english)); }

void ShowCellColor(CXListCtrl* list, int row, uint32_t color)
{
    const QString empty;
    list->SetItemText(row, kColorColumn, &empty, color, color);
}

// The common columns of both pages: name, "Relating" with a header check box, colour.
void InitColumns(CXListCtrl* list, int nameWidth)
{
    list->InsertColumn(0, Text(kIdsColumnName), Qt::AlignLeft, nameWidth);
    list->InsertColumn(1, Text(kIdsColumnRelating), Qt::AlignHCenter, 80);
    list->InsertColumn(2, Text(kIdsColumnColor), Qt::AlignHCenter, 100);
}

// The name column as wide as its longest name (with the cell's margins) needs.
int FitNameColumn(CXListCtrl* list)
{
    // Starting from the present width means the column can grow but not shrink. From 97 pixels
    // with a longest name of 120, it becomes 128 and the result is 31; when all names fit, the
    // result is 0.
    int widest = list->columnWidth(0);
    for (int row = 0; row < list->rowCount(); ++row)
        if (const QTableWidgetItem* item = list->item(row, 0))
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(item->text()) + 8);
    const int grown = widest - list->columnWidth(0);
    list->setColumnWidth(0, widest);
    return grown;
}

void AddRow(CXListCtrl* list, const QString& name)
{
    // Rows are appended, so the order of the AddRow calls fixes the row numbers by which colours
    // and names are matched later.
    const int row = list->InsertItem(list->GetItemCount(), name);
    list->SetCheckbox(row, 1, 0);
    list->SetColorCell(row, kColorColumn, true);
}

// The waveform sample both pages draw: x0 its left edge, top its top, h its height.
void DrawWaveSample(QPainter& p, int x0, int top, int h, const std::array<uint32_t, 7>& c, uint32_t bus,
                    uint32_t trace, bool filterBars, int cursorY)
{
    p.fillRect(QRect(x0, top, 100, h), RefToColor(c[kWaveBg]));
    p.setPen(RefToColor(c[kWaveGrid]));
    p.drawLine(40, top, 40, top + h);
    p.drawLine(90, top, 90, top + h);
    if (filterBars) {
        p.fillRect(QRect(48, top, 4, h), RefToColor(c[kWaveFilterBar]));
        p.fillRect(QRect(76, top, 4, h), RefToColor(c[kWaveFilterBar]));
    }
    const int d = x0 - 20;  // the second page's sample sits 10 pixels further right
    p.setPen(RefToColor(bus));
    for (int y : {top + 18, top + 30}) {
        p.drawLine(x0, y, 40 + d, y);
        p.drawLine(50 + d, y, 80 + d, y);
        p.drawLine(90 + d, y, 120 + d, y);
    }
    // Each pass draws a cross in a gap of the bus rails, where the value changes: with x0 at 20
    // the crosses span 40..50 and 80..90.
    for (int x : {40 + d, 80 + d}) {
        p.drawLine(x, top + 18, x + 10, top + 30);
        p.drawLine(x, top + 30, x + 10, top + 18);
    }
    QFont f(QStringLiteral("Swiss"));
    f.setPointSize(8);
    p.setFont(f);
    p.setPen(RefToColor(c[kWaveBusText]));
    const int textH = p.fontMetrics().height();
    p.drawText(QRect(x0 + 5, top + 19, 20, textH), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("0"));
    p.drawText(QRect(58 + d, top + 19, 20, textH), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("1"));
    p.drawText(QRect(98 + d, top + 19, 20, textH), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("0"));
    // The two page heights need different offsets: h 70 puts the trace at top + 55 and top + 40, h
    // 60 at top + 50 and top + 39.
    const int low = top + h - 15 + (h == 60 ? 5 : 0), high = top + h - 30 + (h == 60 ? 9 : 0);
    p.setPen(RefToColor(trace));
    const QPoint pts[] = {{x0, low}, {45 + d, low}, {45 + d, high}, {85 + d, high}, {85 + d, low}, {120 + d, low}};
    p.drawPolyline(pts, 6);
    p.setPen(RefToColor(c[kWaveTime]));
    const int timeY = h == 60 ? top + 41 : top + 44;
    for (int x : {x0, 60 + d, 100 + d})
        p.drawText(QRect(x, timeY, 20, textH), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("10"));
    // A dashed cursor line of 2-pixel pieces: x0 and x0 + 1 in the cursor colour, the next two in
    // the background colour, and so on for 100 pixels.
    for (int x = x0; x < x0 + 100; x += 2) {
        p.setPen(RefToColor(((x - x0) / 2) % 2 == 0 ? c[kWaveCursor] : c[kWaveBg]));
        p.drawLine(x, cursorY, x + 1, cursorY);
    }
}

// Column 1 holds each row's "Relating" box.
bool IsRelatingTicked(const CXListCtrl& list, int row) { return list.GetCheckbox(row, 1) == 1; }

bool IsAnyRelatingTicked(const CXListCtrl& list)
{
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (IsRelatingTicked(list, row))
            return true;
    return false;
}

}  // namespace

std::string ColorSettingHelpTopic(int language)
{
    return language == kEnglish ? "::/Main.htm" : "::/Reference/Dialog/ColorSetting.htm";
}

// ---- CColorPage1 ----

CColorPage1::CColorPage1(QWidget* parent)
    : plat::CPropertyPage(Tr("Workaround"), parent), m_list(new CXListCtrl(this)),
      m_contrastBox(new QCheckBox(this)), m_whitePrintBox(new QCheckBox(this)), m_preview(new QGroupBox(this))
{
    // The pages are members of the sheet, so their constructors run before its body; each
    // therefore registers the texts itself, and repeats do nothing.
    RegisterColorSettingStrings();
    m_list->setObjectName(QStringLiteral("1233"));
    m_contrastBox->setObjectName(QStringLiteral("1131"));
    m_whitePrintBox->setObjectName(QStringLiteral("1308"));
    m_preview->setObjectName(QStringLiteral("1232"));
    m_list->SetPageOps(1, this);
    setMinimumSize(380, 315);
}

bool CColorPage1::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

void CColorPage1::OnInitDialog()
{
    m_list->SetPageKind(1);
    m_list->setGeometry(10, 10, 360, 160);
    InitColumns(m_list, 115);
    m_list->SetHeaderCheckedState(1, 1);
    for (int row = 0; row < kSharedColorCount; ++row)
        AddRow(m_list, Text(SharedColorNameId(row)));
    // The names are measured, so the rows have to be in the list by now.
    FitNameColumn(m_list);
    m_list->SetGridlines(true);
    // The long text wraps on as many lines as the page's width needs (a multi-line check box);
    // what is below moves down by the extra lines.
    const QString contrast =
        Tr("After the background is altered, corresponding color automatically changes according to the contrast ratio.");
    m_contrastBox->setToolTip(contrast);
    const int textWidth = 360 - style()->pixelMetric(QStyle::PM_IndicatorWidth)
                          - style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) - 4;
    const QStringList lines = WrapText(contrast, m_contrastBox->fontMetrics(), textWidth);
    m_contrastBox->setText(lines.join(QLatin1Char('\n')));
    // Two lines at a spacing of 15 need 34 pixels, so what is below moves down by 14; one line
    // needs 19 and is raised to 20, which moves nothing.
    const int contrastHeight = std::max(20, int(lines.size()) * m_contrastBox->fontMetrics().lineSpacing() + 4);
    m_contrastBox->setGeometry(10, 172, 360, contrastHeight);
    const int below = contrastHeight - 20;
    m_whitePrintBox->setText(Tr("When being printed, the background is white."));
    m_whitePrintBox->setGeometry(10, 192 + below, 360, 20);
    m_preview->setTitle(Tr("Preview"));
    m_preview->setGeometry(10, 215 + below, 225, 92);
    setMinimumSize(380, 315 + below);
    m_preview->lower();

    m_colors = CColorSettings::Read(*plat::CProfile::Default()).colors;
    ShowColors();
    const CColorSettings s = CColorSettings::Read(*plat::CProfile::Default());
    m_whitePrint = s.whitePrint;
    m_whitePrintBox->setChecked(m_whitePrint);
    // Only the tick and the flag are set. Calling SetContrast here would adjust the colours just
    // read from the profile once more.
    if (s.contrast) {
        m_contrastBox->setChecked(true);
        m_contrast = true;
    }
    // Qt emits clicked for the user's clicks but not for setChecked, so SetContrast can set the
    // box without calling itself again.
    connect(m_contrastBox, &QCheckBox::clicked, this, [this](bool on) { SetContrast(on); });
    connect(m_whitePrintBox, &QCheckBox::clicked, this, [this](bool on) { m_whitePrint = on; });
}

void CColorPage1::SetContrast(bool on)
{
    m_contrastBox->setChecked(on);
    m_contrast = on;
    // Switching off does not bring the earlier colours back: the adjusted ones have replaced them
    // in m_colors.
    if (on)
        ContrastFromWaveBackground();
    ShowColors();
    update();
}

void CColorPage1::SetWhitePrint(bool on)
{
    m_whitePrintBox->setChecked(on);
    m_whitePrint = on;
}

void CColorPage1::ShowColors()
{
    // This overwrites the cells, so a colour that is only in a cell is lost unless it was copied
    // to m_colors first. Before the rows exist the loop does nothing.
    for (int row = 0; row < kSharedColorCount && row < m_list->GetItemCount(); ++row)
        ShowCellColor(m_list, row, m_colors[row]);
    update();
}

void CColorPage1::SetDefaultOptions()
{
    SetWhitePrint(true);
    // This clears the tick only; m_contrast keeps its value until SetContrast(false), which
    // OnApplyButton calls last.
    m_contrastBox->setChecked(false);
}

void CColorPage1::ClearRowChecks()
{
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_list->SetCheckbox(row, 1, 0);
}

SharedColors CColorPage1::CellColors() const
{
    // The cells can be ahead of m_colors, since ShowPickedColor changes just the cell.
    SharedColors c{};
    for (int row = 0; row < kSharedColorCount; ++row)
        c[row] = CellColor(row);
    return c;
}

bool CColorPage1::IsAnyRowChecked() const { return IsAnyRelatingTicked(*m_list); }

bool CColorPage1::IsRowChecked(int row) const { return IsRelatingTicked(*m_list, row); }

void CColorPage1::ShowPickedColor(int row, uint32_t color)
{
    // m_colors is left alone here: SetRowColor updates it, while m_picked waits for
    // ApplyPickedColor to spread it over the ticked rows.
    ShowCellColor(m_list, row, color);
    m_picked = color;
    m_anyRelated = true;
}

void CColorPage1::ApplyPickedColor()
{
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (IsRowChecked(row))
            ShowCellColor(m_list, row, m_picked);
    update();
}

void CColorPage1::SetRowColor(int row, uint32_t color)
{
    if (row < 0 || row >= kSharedColorCount)
        return;
    m_colors[row] = color;
    // The contrast rules start from the cells, not from m_colors, so the new background must
    // already be shown in its cell when this is called, as ShowPickedColor does.
    if (row == kRowWaveBackground && m_contrast) {
        ContrastFromWaveBackground();
        ShowColors();
    } else if ((row == kRowListBackground1 || row == kRowListBackground2) && m_contrast) {
        ContrastFromListBackground();
        ShowColors();
    }
    // With contrast off, ticked rows change together, provided the edited row is ticked too. With
    // rows 3 and 4 ticked, a colour for row 3 goes to both, one for row 5 to row 5 alone.
    if (IsRowChecked(row) && !m_contrast)
        for (int r = 0; r < kSharedColorCount; ++r)
            if (IsRowChecked(r))
                m_colors[r] = color;
    update(QRect(20, 230, 101, 71));
    update(QRect(125, 230, 101, 71));
}

void CColorPage1::ContrastFromWaveBackground()
{
    SharedColors cells = CellColors();
    // The namespace is needed: the member of the same name hides the free function, and the call
    // would not compile without it.
    velmora::ContrastFromWaveBackground(cells);
    // These are the rows the rule can change. The waveform background, both bus error rows and the
    // bus unknown line keep their m_colors values.
    for (int row : {kRowListBackground1, kRowListBackground2, kRowCursor, kRowGrid, kRowUnknownLine, kRowDefaultBus,
                    kRowBusText, kRowListText, kRowTimeText, kRowSignalFilterBar})
        m_colors[row] = cells[row];
}

void CColorPage1::ContrastFromListBackground()
{
    SharedColors cells = CellColors();
    velmora::ContrastFromListBackground(cells);
    m_colors[kRowListText] = cells[kRowListText];
}

void CColorPage1::paintEvent(QPaintEvent* e)
{
    plat::CPropertyPage::paintEvent(e);
    QPainter p(this);
    const int t = m_preview->geometry().top() + 15;
    const std::array<uint32_t, 7> wave = {m_colors[kRowWaveBackground], m_colors[kRowCursor], m_colors[kRowGrid],
                                          m_colors[kRowDefaultBus],      m_colors[kRowBusText], m_colors[kRowTimeText],
                                          m_colors[kRowSignalFilterBar]};
    // the channel trace: the inverse of the background keeps it visible on any colour
    DrawWaveSample(p, 20, t, 70, wave, m_colors[kRowDefaultBus], m_colors[kRowWaveBackground] ^ 0x00FF00, true, 288);
    // Four bands that fill the 70-pixel height, 17 pixels each and 19 for the last, alternating
    // between the two list backgrounds.
    const int bands[4][2] = {{0, 17}, {17, 34}, {34, 51}, {51, 70}};
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(125, t + bands[i][0], 100, bands[i][1] - bands[i][0]),
                   RefToColor(m_colors[i % 2 == 0 ? kRowListBackground1 : kRowListBackground2]));
    p.setPen(Qt::white);
    for (int x : {150, 175, 200})
        p.drawLine(x, t, x, t + 70);
    p.setPen(RefToColor(m_colors[kRowListText]));
    const int textH = p.fontMetrics().height();
    for (int y : {t + 5, t + 20, t + 35}) {
        for (int x : {130, 160, 190})
            p.drawText(QRect(x, y, 15, textH), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("0"));
        p.drawText(QRect(210, y, 15, textH), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("1"));
    }
    for (int x : {130, 160, 190, 210})
        p.drawText(QRect(x, t + 53, 15, textH), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("1"));
}

// ---- CColorPage2 ----

CColorPage2::CColorPage2(CColorSheet* sheet, QWidget* parent)
    : plat::CPropertyPage(Tr("Waveform"), parent), m_sheet(sheet), m_list(new CXListCtrl(this)),
      m_preview(new QGroupBox(this))
{
    RegisterColorSettingStrings();
    m_list->setObjectName(QStringLiteral("1236"));
    m_preview->setObjectName(QStringLiteral("1237"));
    m_list->SetPageOps(2, this);
    setMinimumSize(380, 320);
}

bool CColorPage2::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

void CColorPage2::OnInitDialog()
{
    m_analogRow = 0;
    m_analogName = Text(kIdsAnalogWaveform);
    const CColorSettings s = CColorSettings::Read(*plat::CProfile::Default());
    m_analogColor = s.analogColor;
    // The profile holds a width in pixels, the combo needs an index: 2 becomes 1, and the missing
    // value 0 becomes 0, "1 pixel".
    m_analogWidth = s.analogPen > 0 ? s.analogPen - 1 : 0;
    m_list->SetPageKind(2);
    m_list->setGeometry(10, 10, 370, 210);
    InitColumns(m_list, 97);
    m_list->InsertColumn(3, Text(kIdsColumnLineWidth), Qt::AlignHCenter, 85);
    m_list->SetHeaderCheckedState(1, 1);
    // This sets m_analogRow and the names, so it has to come before the rows are added and the
    // combos are filled.
    CollectRowNames();
    for (const QString& name : m_rowNames)
        AddRow(m_list, name);
    // A longer name widens the list (and the page) by what its column grew.
    if (const int grown = FitNameColumn(m_list); grown > 0) {
        m_list->setGeometry(10, 10, 370 + grown, 210);
        setMinimumWidth(std::max(minimumWidth(), 390 + grown));
    }
    FillLineWidthCombos();
    m_list->SetGridlines(true);
    m_preview->setTitle(Tr("Preview"));
    m_preview->setGeometry(10, 234, 140, 82);
    m_preview->lower();
    // the preview's channel trace starts in the first channel row's colour
    if (m_doc)
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
            if (const CViewItem* item = m_doc->GetViewItem(i); item && item->IsShown() && !item->IsBus()) {
                m_channelTrace = item->GetColor();
                break;
            }
    if (m_sheet)
        m_sheet->CopyWaveColors();
    ShowRowColors();
}

void CColorPage2::CollectRowNames()
{
    m_rowNames.clear();
    if (m_doc)
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
            const CViewItem* item = m_doc->GetViewItem(i);
            // The other loops over the items leave hidden ones out too; a row number would
            // otherwise point at the wrong item. With items 0 and 2 shown and 1 hidden, item 2 is
            // row 1.
            if (!item || !item->IsShown())
                continue;
            QString name = QString::fromLocal8Bit(item->GetName());
            if (item->GetBusId() != -1)
                name = QStringLiteral("  ") + name;
            m_rowNames.push_back(name);
        }
    // The analog row follows the last item, so its index equals the number of shown items; without
    // a document it is row 0.
    m_analogRow = static_cast<int>(m_rowNames.size());
    m_rowNames.push_back(m_analogName);
}

void CColorPage2::FillLineWidthCombos()
{
    // GetRowLineWidth reads the width back from the digits at the start of these texts, so they
    // must begin with the pixel count.
    m_widths = {QStringLiteral("1 pixel"), QStringLiteral("2 pixel"), QStringLiteral("3 pixel")};
    int choice = 1;  // a width no choice matches keeps the choice before it; the first such starts at "2 pixel"
    int n = 0;
    if (m_doc)
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
            const CViewItem* item = m_doc->GetViewItem(i);
            if (!item || !item->IsShown())
                continue;
            const int width = item->GetPenWidth();
            if (width >= 1 && width <= 3)
                choice = width - 1;
            m_list->SetComboBox(n++, kWidthColumn, true, &m_widths, 3, choice);
        }
    m_list->SetComboBox(m_analogRow, kWidthColumn, true, &m_widths, 3, m_analogWidth);
}

void CColorPage2::SetLineWidth(int row, int index)
{
    // The index is used as it is, so it must be 0..2 and the texts must be filled in.
    m_list->SetItemText(row, kWidthColumn, m_widths[static_cast<size_t>(index)]);
}

int CColorPage2::GetRowLineWidth(int row) const
{
    const QString text = m_list->GetComboText(row, kWidthColumn);
    int n = 0;
    // Reads up to the first character that is no digit: "3 pixel" gives 3, and a text without a
    // leading digit gives 0.
    for (QChar ch : text) {
        if (!ch.isDigit())
            break;
        n = n * 10 + ch.digitValue();
    }
    return n;
}

void CColorPage2::ShowRowColors()
{
    m_busRows.clear();
    const bool contrast = m_sheet && m_sheet->IsContrast();
    const bool defaults = m_sheet && m_sheet->IsDefaultsPressed();
    const uint32_t background = m_sheet ? m_sheet->m_page1.CellColor(kRowWaveBackground) : 0;
    int n = 0;
    if (m_doc)
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
            const CViewItem* item = m_doc->GetViewItem(i);
            if (!item || !item->IsShown())
                continue;
            // Each call starts from the item's own colour, which stays unchanged until OK, so the
            // contrast is not applied on top of an earlier result.
            uint32_t color = item->GetColor();
            if (item->IsBus())
                m_busRows.push_back(QString::number(n));
            if (contrast)
                color = ContrastColor(background, color);
            ShowCellColor(m_list, n, color);
            if (defaults)
                SetLineWidth(n, 0);
            ++n;
        }
    if (contrast)
        m_analogColor = ContrastColor(background, m_analogColor);
    ShowCellColor(m_list, m_analogRow, m_analogColor);
    if (defaults)
        SetLineWidth(m_analogRow, 0);
}

void CColorPage2::showEvent(QShowEvent* e)
{
    plat::CPropertyPage::showEvent(e);
    // The background may have changed on page 1 meanwhile. With contrast off the cells are not
    // refilled, so colours picked here stay.
    if (IsInitialised() && m_sheet && m_sheet->IsContrast()) {
        m_sheet->CopyWaveColors();
        ShowRowColors();
    }
}

void CColorPage2::SetDefaultRowColors()
{
    int n = 0;
    if (m_doc)
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
            const CViewItem* item = m_doc->GetViewItem(i);
            if (!item || !item->IsShown())
                continue;
            // Only the cells change; the items take the colours at OK. Channel 9 gets entry 1,
            // 0x0000FF.
            ShowCellColor(m_list, n++, item->IsBus() ? kDefaultBusRowColor : DefaultChannelColor(item->GetChannel()));
        }
    ShowCellColor(m_list, m_analogRow, 0xFFFFFF);
}

void CColorPage2::ClearRowChecks()
{
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_list->SetCheckbox(row, 1, 0);
}

void CColorPage2::SetDefaultLineWidths()
{
    for (int row = 0; row <= m_analogRow && row < m_list->GetItemCount(); ++row)
        SetLineWidth(row, 0);
}

bool CColorPage2::IsBusRow(int row) const
{
    // m_busRows holds row numbers as text, filled by ShowRowColors, so the row is compared as text
    // too: row 3 as "3".
    const QString text = QString::number(row);
    return std::find(m_busRows.begin(), m_busRows.end(), text) != m_busRows.end();
}

bool CColorPage2::IsAnyRowChecked() const { return IsAnyRelatingTicked(*m_list); }

bool CColorPage2::IsRowChecked(int row) const { return IsRelatingTicked(*m_list, row); }

void CColorPage2::ShowPickedColor(int row, uint32_t color)
{
    ShowCellColor(m_list, row, color);
    m_picked = color;
    m_anyRelated = true;
}

void CColorPage2::ApplyPickedColor()
{
    for (int row = 0; row < m_analogRow; ++row)
        if (IsRowChecked(row))
            ShowCellColor(m_list, row, m_picked);
    m_channelTrace = m_picked;
    // the analog traces take the colour only when their own row is ticked
    if (IsRowChecked(m_analogRow))
        ShowCellColor(m_list, m_analogRow, m_picked);
    update();
}

void CColorPage2::SetRowColor(int row, uint32_t color)
{
    // This concerns the preview alone. Once a bus colour is picked, m_busPicked makes paintEvent
    // use it in place of page 1's default bus colour.
    if (IsBusRow(row)) {
        m_busTrace = color;
        m_busPicked = true;
    } else {
        m_channelTrace = color;
    }
    update(QRect(30, 250, 101, 61));
}

void CColorPage2::paintEvent(QPaintEvent* e)
{
    plat::CPropertyPage::paintEvent(e);
    if (m_sheet)
        m_sheet->CopyWaveColors();
    const std::array<uint32_t, 7> wave = m_sheet ? m_sheet->WaveColors() : std::array<uint32_t, 7>{};
    QPainter p(this);
    const int u = m_preview->geometry().top() + 16;
    DrawWaveSample(p, 30, u, 60, wave, m_busPicked ? m_busTrace : wave[kWaveBus], m_channelTrace, false, 302);
}

// ---- CColorSheet ----

CColorSheet::CColorSheet(const QString& caption, int language, QWidget* parent, int startPage)
    : plat::CPropertySheet(caption, parent, startPage), m_page2(this), m_language(language),
      m_writer(ProfileColorWriter(*plat::CProfile::Default()))
{
    RegisterColorSettingStrings();
    AddPage(&m_page1);
    AddPage(&m_page2);
    SetButtonTexts(Text(kIdsSheetOkText), Text(kIdsSheetCancelText), Text(kIdsSheetHelpText),
                   Text(kIdsSheetDefaultText));
    // The Apply button carries the "Default" text here, so it is usable from the start and not
    // only after a change.
    if (QPushButton* def = Button(plat::kSheetApplyId))
        def->setEnabled(true);
}

bool CColorSheet::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    m_page1.SetDocument(doc);
    m_page2.SetDocument(doc);
    // both pages read their settings before the user acts
    m_page1.EnsureCreated();
    // Page 2 comes second, as its set-up reads the waveform background from page 1's cells.
    m_page2.EnsureCreated();
    return true;
}

void CColorSheet::CopyWaveColors()
{
    const int rows[7] = {kRowWaveBackground, kRowCursor,   kRowGrid,           kRowDefaultBus,
                         kRowBusText,        kRowTimeText, kRowSignalFilterBar};
    for (int i = 0; i < 7; ++i)
        m_wave[i] = m_page1.CellColor(rows[i]);
}

void CColorSheet::OnOK()
{
    m_page1.EnsureCreated();
    m_page2.EnsureCreated();
    SharedColors colors{};
    for (int row = 0; row < kSharedColorCount; ++row)
        colors[row] = m_page1.CellColor(row);
    const bool contrast = m_page1.IsContrast();
    WriteSharedColors(m_writer, colors, m_page1.IsWhitePrint(), contrast);
    const uint32_t background = colors[kRowWaveBackground];
    if (m_doc) {
        int n = 0;
        // i counts items and n counts rows, which differ once an item is hidden; the loop ends at
        // the first null item.
        for (int i = 0;; ++i) {
            CViewItem* item = m_doc->GetViewItem(i);
            if (!item)
                break;
            if (!item->IsShown())
                continue;
            uint32_t color = m_page2.CellColor(n);
            // Page 2 refills its cells only when shown, so a background changed on page 1 after
            // that would not reach the items without this step.
            if (contrast)
                color = ContrastColor(background, color);
            item->SetColor(color);
            item->SetPenWidth(m_page2.GetRowLineWidth(n));
            ++n;
        }
    }
    uint32_t analog = m_page2.CellColor(m_page2.AnalogRow());
    if (contrast)
        analog = ContrastColor(background, analog);
    m_writer("AnalogClr", static_cast<int>(analog));
    // Stored as a pixel count; OnInitDialog takes 1 off to get the combo index.
    m_writer("AnalogPen", m_page2.GetRowLineWidth(m_page2.AnalogRow()));
    // The buses are rebuilt after the items have their new colours and widths.
    if (m_doc)
        m_doc->RebuildBuses(false);
    if (contrast)
        ApplyContrastToDso();
    done(plat::IDOK);
}

void CColorSheet::ApplyContrastToDso()
{
    if (!m_dso)
        return;
    const uint32_t background = m_page1.CellColor(kRowWaveBackground);
    for (int i = 0; i < m_dso->GetChannelCount(); ++i)
        m_dso->SetChannelColor(i, ContrastColor(background, m_dso->GetChannelColor(i)));
}

void CColorSheet::OnApplyButton()
{
    m_page1.EnsureCreated();
    m_page2.EnsureCreated();
    m_defaultsPressed = true;
    // The defaults go into the pages only; the profile and the items follow at OK.
    m_page1.Colors() = CColorSettings::DefaultColors();
    m_page1.SetDefaultOptions();
    m_page1.ShowColors();
    m_page2.SetDefaultRowColors();
    m_page2.ClearRowChecks();
    m_page1.ClearRowChecks();
    m_page2.SetDefaultLineWidths();
    if (GetActiveIndex() == 1)
        m_page2.update(QRect(30, 250, 101, 61));
    // This comes last because it clears the flag that SetDefaultOptions leaves set; being off, it
    // shows the default colours without adjusting them.
    m_page1.SetContrast(false);
}

void CColorSheet::OnHelp() { OpenHelpTopic(kHelpFile, ColorSettingHelpTopic(m_language)); }

namespace {
// The colours of the document's oscilloscope channels.
class CDocDsoColors : public IDsoChannelColors {
public:
    explicit CDocDsoColors(CVelmoraDoc& doc) : m_doc(doc) {}
    int GetChannelCount() const override { return CDsoModuleHost::kChannels; }
    uint32_t GetChannelColor(int channel) const override
    {
        const CDsoChannelState* c = m_doc.GetDsoHost().Channel(channel);
        // A channel without a state counts as black.
        return c ? c->m_crColor : 0;
    }
    void SetChannelColor(int channel, uint32_t color) override { m_doc.GetDsoHost().SetChannelColor(channel, color); }

private:
    CVelmoraDoc& m_doc;
};
}  // namespace

bool RunColorSettingSheet(CVelmoraDoc& doc, const std::string& caption, int language)
{
    CColorSheet sheet(QString::fromStdString(caption), language, nullptr, 0);
    sheet.SetDocument(&doc);
    // The sheet uses dso in OnOK, so it has to live until RunModal returns.
    CDocDsoColors dso(doc);
    sheet.SetDsoColors(&dso);
    sheet.SetActivePage(0);
    return RunModal(sheet) == plat::IDOK;
}

}  // namespace velmora
