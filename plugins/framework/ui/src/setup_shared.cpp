// The pieces the serial decoders' setup windows build alike.
#include "busui/setup_shared.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace busui {

// ---------------------------------------------------------------- texts

int HostLanguage(const BusModule& m)
{
    // Without a record the language is 0, which DialogText::In answers in English.
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString ModuleText(const BusModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

void WarnById(QWidget* parent, const BusModule& m, int id)
{
    ShowSetupMessage(parent, m.App().GetAppName(), m.LoadStringById(id));
}

bool HaveWidgetApplication()
{
    // The cast fails both when no application object exists and when it is one without widget
    // support, so the result tells whether widgets can be created.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* SetupParent()
{
    // This is null when no window of the program is active, and a dialog given it then opens
    // without a parent.
    return QApplication::activeWindow();
}

std::string ModuleHelpPath(const void* address, int language, const std::string& file)
{
    return HelpFilePath(ModuleFolder(address), language, file);
}

CRangeDigitsEdit::CRangeDigitsEdit(const BusModule& module, int64_t min, int64_t max, int messageId,
                                   const char* resetText)
    : m_module(module), m_min(min), m_max(max), m_messageId(messageId), m_reset(resetText)
{
    SetModuleName(module.App().GetAppName());
}

bool CRangeDigitsEdit::AllowChar(QChar c) const
{
    // Backspace arrives as a character and has to pass, or typed digits could not be deleted. A
    // minus sign is refused.
    return c == QChar(0x08) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

void CRangeDigitsEdit::CheckText()
{
    // strtoll saturates a text too long for any number.
    const int64_t value = std::strtoll(text().toLatin1().constData(), nullptr, 10);
    // Empty text converts to 0, so it passes only when 0 lies in the range. With limits 1 and 100,
    // both an empty field and 250 are refused, with the message and the reset text.
    if (value < m_min || value > m_max)
        Refuse(m_module.LoadStringById(m_messageId), QString::fromLatin1(m_reset));
}

void CRangeDigitsEdit::DecimalMarkRefused()
{
    Refuse(m_module.LoadStringById(m_messageId), QString::fromLatin1(m_reset));
}

// ---------------------------------------------------------------- lists

void SelectIndex(QComboBox* list, int64_t index)
{
    // The range is tested on the 64-bit value before the cast. 4294967297 would shrink to 1 as an
    // int; here it selects row 0 like other indexes that do not fit.
    list->setCurrentIndex(index >= 0 && index < list->count() ? static_cast<int>(index) : 0);
}

namespace {
// The order matters: places 0 to 3 are the base numbers used by the pages, and FillBaseList turns
// each place into a row index.
const DialogText kBaseTexts[5] = {{"Binary", "二进制", "二進制"},
                                  {"Decimal", "十进制", "十進制"},
                                  {"Hexadecimal", "十六进制", "十六進制"},
                                  {"ASCII", "ASCII", "ASCII"},
                                  {"Default", "默认", "預設"}};
} // namespace

void FillBaseList(QComboBox* list, int language)
{
    list->clear();
    for (const DialogText& t : kBaseTexts)
        list->addItem(t.In(language));
}

// The list gets a single disabled row. Its index 0 stands for the kBaseDefault entry, so it must
// not be read as a base number the way an index from FillBaseList can be.
void FixBaseList(QComboBox* list, int language)
{
    list->clear();
    list->addItem(kBaseTexts[kBaseDefault].In(language));
    list->setCurrentIndex(0);
    list->setEnabled(false);
}

void RestoreOnCancel(QDialog* window, uint8_t* block, size_t size, int cancelled)
{
    // The bytes are copied at the time of this call, so it has to come before the window changes
    // the block. The slot keeps only a pointer to the block itself, which must therefore still
    // exist when the window finishes.
    auto opened = std::make_shared<std::vector<uint8_t>>(block, block + size);
    QObject::connect(window, &QDialog::finished, window, [opened, block, cancelled](int result) {
        // Only the given result code puts the old bytes back; other results keep what the window
        // wrote.
        if (result == cancelled)
            std::copy(opened->begin(), opened->end(), block);
    });
}

// ---------------------------------------------------------------- buttons

void ShowWizardButtons(int mode, std::initializer_list<QWidget*> stepSet, std::initializer_list<QWidget*> singleSet)
{
    // Other modes leave the visibility of both sets as it is.
    if (mode != 0 && mode != 1)
        return;
    for (QWidget* w : stepSet)
        w->setVisible(mode == 0);
    // This loop runs last and so decides for a widget in both sets: it is hidden in mode 0 and
    // shown in mode 1.
    for (QWidget* w : singleSet)
        w->setVisible(mode == 1);
}

namespace {
class FocusWatch : public QObject {
public:
    FocusWatch(QWidget* w, std::function<void()> action) : QObject(w), m_action(std::move(action))
    {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            m_action();
        // The event is passed on, so the widget still takes the focus in its usual way after the
        // action has run.
        return false;
    }

private:
    std::function<void()> m_action;
};
} // namespace

void WhenFocused(QWidget* w, std::function<void()> action)
{
    // The watcher belongs to the widget and is deleted with it, so the pointer need not be kept.
    // Further calls add further watchers, and each runs its own action.
    new FocusWatch(w, std::move(action));
}

QPushButton* DialogButton(QWidget* parent, const QString& text, int id)
{
    auto* b = Named(new QPushButton(text, parent), id);
    // Keeps Enter from pressing this button merely because it has the focus.
    b->setAutoDefault(false);
    return b;
}

// ---------------------------------------------------------------- packet page

CPacketListPage::CPacketListPage(const QString& caption, PacketPage& page, std::span<const PacketRow> rows,
                                 int columns)
    : CSetupPage(caption), m_page(page), m_table(rows.begin(), rows.end()), m_rows(new QWidget(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_rows);
    auto* g = new QGridLayout(m_rows);
    // A count of zero or less would break the division and the loops below.
    columns = std::max(columns, 1);
    int visible = 0;
    for (const PacketRow& r : m_table)
        visible += r.hidden ? 0 : 1;
    // Rounds up so that the rows fit: 7 visible rows in 3 columns give (7 + 2) / 3 = 3 per column,
    // filled as 3, 3 and 1. The lower limit of 1 keeps the later division valid when no row is
    // visible.
    const int perColumn = std::max(1, (visible + columns - 1) / columns);
    for (int c = 0; c < columns; ++c) {
        g->addWidget(new QLabel(QStringLiteral("Item"), m_rows), 0, 2 * c);
        g->addWidget(new QLabel(QStringLiteral("Color"), m_rows), 0, 2 * c + 1);
    }
    int placed = 0;
    for (const PacketRow& r : m_table) {
        auto* box = Named(new QCheckBox(QString::fromUtf8(r.text), m_rows), r.checkId);
        auto* colour = Named(new CColorButton(m_rows), r.colourId);
        // Hidden rows get their widgets too. That keeps m_shown and m_colour in step with m_table,
        // and OnApply can write a hidden row's values back.
        m_shown.push_back(box);
        m_colour.push_back(colour);
        if (r.hidden) {
            box->hide();
            colour->hide();
            continue;
        }
        const int line = 1 + placed % perColumn, col = 2 * (placed / perColumn);
        g->addWidget(box, line, col);
        g->addWidget(colour, line, col + 1);
        ++placed;
    }
    g->setRowStretch(perColumn + 1, 1);
}

void CPacketListPage::OnInitPage()
{
    for (size_t i = 0; i < m_table.size(); ++i) {
        m_colour[i]->SetColor(m_page.ColourOf(m_table[i].entry));
        m_shown[i]->setChecked(m_page.ShownOf(m_table[i].entry) != 0);
    }
}

bool CPacketListPage::OnApply()
{
    // The page data is written only here; until then changes live in the buttons and boxes, so
    // leaving without OK needs no undo.
    for (size_t i = 0; i < m_table.size(); ++i)
        m_page.ColourOf(m_table[i].entry) = m_colour[i]->GetColor();
    for (size_t i = 0; i < m_table.size(); ++i)
        m_page.ShownOf(m_table[i].entry) = m_shown[i]->isChecked() ? 1 : 0;
    return true;
}

void CPacketListPage::OnDefaults()
{
    // Hidden rows are reset as well, so a later OnApply stores them as shown and in their default
    // colour.
    for (size_t i = 0; i < m_table.size(); ++i) {
        m_colour[i]->SetColor(m_table[i].defaultColour);
        m_shown[i]->setChecked(true);
    }
}

// ---------------------------------------------------------------- data-format page

CGroupFormatPage::CGroupFormatPage(const QString& caption, int activateId, std::span<const FormatRow> rows,
                                   GroupFormatBinding binding)
    : CSetupPage(caption), m_table(rows.begin(), rows.end()), m_binding(std::move(binding)),
      m_bases(m_table.size(), 2)
{
    auto* g = new QGridLayout(this);
    m_activate = Named(new QCheckBox(QStringLiteral("Activate"), this), activateId);
    g->addWidget(m_activate, 0, 0);
    const char* names[4] = {"Binary", "Decimal", "Hexadecimal", "ASCII"};
    for (size_t r = 0; r < m_table.size(); ++r) {
        const FormatRow& row = m_table[r];
        auto* label = Named(new QLabel(QString::fromUtf8(row.label), this), row.labelId);
        m_labels.push_back(label);
        g->addWidget(label, static_cast<int>(r) + 1, 0);
        for (int b = 0; b < 4; ++b) {
            // One exclusive group per row: the rows share the page.
            auto* radio = Named(new QRadioButton(QString::fromLatin1(names[b]), this), row.radioIds[b]);
            // The rows share one parent, so automatic exclusion would allow a single checked
            // button on the whole page. It is switched off, and Show keeps each row to one.
            radio->setAutoExclusive(false);
            // The buttons lie in one flat list, four per row: base 1 of row 2 is at 2 * 4 + 1 = 9.
            m_radio.push_back(radio);
            g->addWidget(radio, static_cast<int>(r) + 1, b + 1);
            connect(radio, &QRadioButton::clicked, this, [this, r, b] {
                // The choice is kept in m_bases and the buttons only mirror it. Without exclusion
                // a click on a checked button unchecks it, and the redraw sets it again.
                m_bases[r] = b;
                Show();
            });
        }
    }
    g->setRowStretch(static_cast<int>(m_table.size()) + 1, 1);
    connect(m_activate, &QCheckBox::clicked, this, [this] { Enable(); });
}

void CGroupFormatPage::Show()
{
    for (size_t r = 0; r < m_table.size(); ++r) {
        // A base outside 0 to 3 is drawn as Hexadecimal while m_bases keeps the original number. A
        // bound 7 appears as button 2 and is still handed back as 7 unless the user clicks a base
        // in that row or takes the defaults.
        const int base = m_bases[r] >= 0 && m_bases[r] < 4 ? m_bases[r] : 2;
        for (int b = 0; b < 4; ++b)
            m_radio[r * 4 + static_cast<size_t>(b)]->setChecked(b == base);
    }
}

void CGroupFormatPage::Enable()
{
    const bool on = m_activate->isChecked();
    for (QLabel* l : m_labels)
        l->setEnabled(on);
    for (QRadioButton* r : m_radio)
        r->setEnabled(on);
}

void CGroupFormatPage::OnInitPage()
{
    m_activate->setChecked(m_binding.active());
    for (size_t r = 0; r < m_table.size(); ++r)
        m_bases[r] = m_binding.base(static_cast<int>(r));
    // Neither setting m_bases nor checking the box in code updates the other controls, so both
    // refreshes are called here.
    Show();
    Enable();
}

bool CGroupFormatPage::OnApply()
{
    // The bases come from m_bases and not from the buttons, and go out in one call, one entry per
    // row in table order.
    m_binding.store(m_activate->isChecked(), m_bases);
    return true;
}

void CGroupFormatPage::OnDefaults()
{
    m_activate->setChecked(false);
    // Each row has its own default base, taken from its table entry.
    for (size_t r = 0; r < m_table.size(); ++r)
        m_bases[r] = m_table[r].defaultBase;
    Show();
    Enable();
}

// ---------------------------------------------------------------- colour and base dialog

CColourBaseDialog::CColourBaseDialog(const QString& caption, std::span<const ColourRow> rows, int language, int okId,
                                     int cancelId, int defaultId, QWidget* parent, int columns)
    : QDialog(parent), m_grid(new QGridLayout(this))
{
    setWindowTitle(caption);
    const int count = static_cast<int>(rows.size());
    // Rounds up when there are several columns: 5 rows in 2 columns give (5 + 1) / 2 = 3. With no
    // rows at all the result is 1, which keeps the button row's place defined.
    const int perColumn = std::max(1, columns > 1 ? (count + columns - 1) / columns : count);
    int i = 0;
    for (const ColourRow& r : rows) {
        const int line = i % perColumn, col = (i / perColumn) * 3;
        m_grid->addWidget(new QLabel(QString::fromUtf8(r.text), this), line, col);
        auto* colour = Named(new CColorButton(this), r.colourId);
        m_grid->addWidget(colour, line, col + 1);
        m_colour.push_back(colour);
        QComboBox* base = nullptr;
        // A baseId of 0 means the row has a colour only.
        if (r.baseId) {
            base = Named(new QComboBox(this), r.baseId);
            if (r.baseActive)
                FillBaseList(base, language);
            else
                FixBaseList(base, language);
            m_grid->addWidget(base, line, col + 2);
        }
        // The null pointer is stored too, so that m_base and m_colour share their indexes. Code
        // that reads m_base has to test for it.
        m_base.push_back(base);
        ++i;
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    const DialogText ok{"OK", "确定", "確定"}, cancel{"Cancel", "取消", "取消"}, defaults{"Default", "默认", "預設"};
    QPushButton* okButton = DialogButton(this, ok.In(language), okId);
    QPushButton* cancelButton = DialogButton(this, cancel.In(language), cancelId);
    QPushButton* defaultButton = DialogButton(this, defaults.In(language), defaultId);
    for (QPushButton* b : {okButton, cancelButton, defaultButton})
        row->addWidget(b);
    m_grid->addLayout(row, perColumn, 0, 1, 3 * std::max(columns, 1));
    connect(okButton, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaultButton, &QPushButton::clicked, this, [this] { OnDefault(); });
}

QPushButton* CColourBaseDialog::Button(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

} // namespace busui
