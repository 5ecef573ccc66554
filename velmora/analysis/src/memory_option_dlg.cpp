// The Memory Analyzer's "Option" dialog.
#include "memory_option_dlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

#include "color_button.h"
#include "velmora_doc.h"
#include "memory_analyzer_dlg.h"
#include "platform/message_box.h"
#include "platform/number_typing.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

// Dialog units to pixels, cut to whole numbers: the 270 by 194 dialog becomes 405 by 315 pixels.
QRect Du(int x, int y, int w, int h)
{
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

} // namespace

CMemoryOptionDlg::CMemoryOptionDlg(CVelmoraDoc* doc, QWidget* parent) : QDialog(parent), document(doc)
{
    CMemoryAnalyzerDlg::RegisterStrings();
    setObjectName("MemoryOptionDlg");
    setWindowTitle(QStringLiteral("Option"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(Du(0, 0, 270, 194).size());
    (new QGroupBox(QStringLiteral("Bar Assignment"), this))->setGeometry(Du(10, 6, 247, 39));
    (new QLabel(QStringLiteral("Reaction Bar"), this))->setGeometry(Du(61, 25, 50, 10));
    m_bars = new QComboBox(this);
    m_bars->setObjectName("combo1008");
    m_bars->setGeometry(Du(121, 24, 80, 14));
    (new QGroupBox(QStringLiteral("Active Display Assignment"), this))->setGeometry(Du(10, 49, 247, 45));
    (new QLabel(QStringLiteral("Display Width "), this))->setGeometry(Du(61, 69, 50, 10));
    m_width = new QComboBox(this);
    m_width->setObjectName("combo1010");
    m_width->setEditable(true);
    m_width->setGeometry(Du(121, 67, 80, 14));
    plat::FollowNumberRule(m_width->lineEdit(), plat::NumberKind::Whole);
    (new QGroupBox(QStringLiteral("Color"), this))->setGeometry(Du(10, 98, 247, 63));
    struct ColourDef {
        const char* label;
        int lx, ly, id, bx, by;
    };
    const ColourDef colours[] = {{"Addr", 22, 115, kAddressButton, 65, 111},
                                 {"Data(R)", 137, 115, kReadButton, 195, 107},
                                 {"Data(W)", 22, 139, kWriteButton, 65, 135},
                                 {"Alteration", 137, 139, kAlterationButton, 195, 135}};
    for (const ColourDef& c : colours) {
        (new QLabel(QString::fromLatin1(c.label), this))->setGeometry(Du(c.lx, c.ly, 38, 10));
        auto* b = new CColorButton(this);
        b->setObjectName(QStringLiteral("color%1").arg(c.id));
        b->setGeometry(Du(c.bx, c.by, 50, 15));
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(Du(66, 170, 60, 15));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(Du(131, 170, 60, 15));
    auto* def = new QPushButton(QStringLiteral("Default"), this);
    def->setObjectName("btn1087");
    def->setGeometry(Du(196, 170, 60, 15));
    def->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CMemoryOptionDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CMemoryOptionDlg::reject);
    connect(def, &QPushButton::clicked, this, &CMemoryOptionDlg::OnDefault);
    connect(m_bars, &QComboBox::currentIndexChanged, this, [this](int i) {
        reactionBarName = i >= 0 ? m_bars->itemText(i).toStdString() : std::string();
    });
}

// Null for an id outside the four colour buttons; the callers here use the result unchecked, so
// they must pass one of those.
CColorButton* CMemoryOptionDlg::ColorButton(int id) const
{
    return findChild<CColorButton*>(QStringLiteral("color%1").arg(id));
}

void CMemoryOptionDlg::OnInitDialog()
{
    // Stops exec() from filling the controls again when a caller has already run this method.
    m_initialised = true;
    m_width->clear();
    for (const char* w : {"4", "8", "16", "32"})
        m_width->addItem(QString::fromLatin1(w));
    // Must follow the items: the first item added to an empty combo box becomes current and would
    // overwrite the text.
    m_width->setEditText(QString::number(displayWidth));
    ColorButton(kAddressButton)->SetColor(addressColor);
    ColorButton(kReadButton)->SetColor(readColor);
    ColorButton(kWriteButton)->SetColor(writeColor);
    ColorButton(kAlterationButton)->SetColor(alterationColor);
    // Taken before the list is emptied, as the selection handler writes to this same field.
    const std::string wanted = reactionBarName;
    m_bars->blockSignals(true);
    m_bars->clear();
    if (document) {
        CBarList& bars = document->GetBars();
        // Bars 0, 3 and 4 are not offered, so list positions differ from bar indexes: bars 1, 2
        // and 5 stand at positions 0, 1 and 2.
        for (int i = 0, n = bars.GetBarCount(); i < n; ++i)
            if (i != 0 && i != 3 && i != 4)
                m_bars->addItem(QString::fromStdString(bars.GetBarName(i)));
    }
    // The whole name must match, including case.
    const int found = m_bars->findText(QString::fromStdString(wanted), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A name that is not in the list shows the first entry, or none in an empty list, while
    // reactionBarName keeps the wanted name until the selection changes.
    m_bars->setCurrentIndex(found >= 0 ? found : (m_bars->count() > 0 ? 0 : -1));
    m_bars->blockSignals(false);
    reactionBarName = wanted;
}

// Resets fields and controls together and at once, without waiting for OK.
void CMemoryOptionDlg::OnDefault()
{
    displayWidth = 16;
    addressColor = 0x000000;
    readColor = 0xFD7D3C;
    writeColor = 0x5949E6;
    alterationColor = 0xC8C8C8;
    ColorButton(kAddressButton)->SetColor(addressColor);
    ColorButton(kReadButton)->SetColor(readColor);
    ColorButton(kWriteButton)->SetColor(writeColor);
    ColorButton(kAlterationButton)->SetColor(alterationColor);
    for (int id : {kAddressButton, kReadButton, kWriteButton, kAlterationButton})
        ColorButton(id)->Redraw();
    m_width->setEditText(QStringLiteral("16"));
    m_bars->setCurrentIndex(m_bars->count() > 0 ? 0 : -1);
    // Set directly because selecting an entry that is already current emits no signal, and the
    // name would then keep its old value.
    reactionBarName = m_bars->count() > 0 ? m_bars->itemText(0).toStdString() : std::string();
}

void CMemoryOptionDlg::accept()
{
    addressColor = ColorButton(kAddressButton)->GetColor();
    readColor = ColorButton(kReadButton)->GetColor();
    writeColor = ColorButton(kWriteButton)->GetColor();
    alterationColor = ColorButton(kAlterationButton)->GetColor();
    const std::string text = m_width->currentText().toStdString();
    // A number with a decimal mark after it ("12,5" pasted or dropped) is no width: refused as one
    // out of range is, never read as its leading digits.
    char* end = nullptr;
    const long read = std::strtol(text.c_str(), &end, 10);
    const bool marked = end && end != text.c_str() && (*end == ',' || *end == '.');
    const long value = marked ? 0 : read;
    if (value < 4 || value > 100) {
        plat::MessageBox(plat::StringTable::Instance().LoadString(CMemoryAnalyzerDlg::kIdsWidthRange),
                         plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        displayWidth = 16;
        m_width->setEditText(QStringLiteral("16"));
        return;
    }
    displayWidth = static_cast<int>(value);
    reactionBarChoice = m_bars->currentIndex();
    QDialog::accept();
}

// Fills the controls on the first run only. A later run of the same object shows them as they were
// left, unless OnInitDialog is called again.
int CMemoryOptionDlg::exec()
{
    if (!m_initialised)
        OnInitDialog();
    return QDialog::exec();
}

} // namespace velmora
