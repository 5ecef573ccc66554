#include "setting_edits.h"

#include "platform/message_box.h"
#include "platform/number_typing.h"
#include "platform/string_table.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <mutex>

namespace velmora {

namespace {

enum SettingEditStringId : unsigned {
    IDS_NAME_EMPTY = 61557,
    IDS_MAX_CHARACTERS = 61558,
    IDS_BIT_COUNT_RANGE = 61559,
};

const plat::StringEntry kSettingEditStrings[] = {
    {IDS_NAME_EMPTY, "The name can't empty!", nullptr, nullptr},
    {IDS_MAX_CHARACTERS, "Max input characters", nullptr, nullptr},
    {IDS_BIT_COUNT_RANGE, "The input must between 1 and 28!", nullptr, nullptr},
};

void Warn(unsigned id)
{
    plat::MessageBox(plat::LoadString(id), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

}  // namespace

void RegisterSettingEditStrings()
{
    // Each name or bit count edit calls this from its constructor, so the flag keeps the table
    // from being registered again.
    static std::once_flag once;
    std::call_once(once, [] { plat::StringTable::Instance().Register(kSettingEditStrings); });
}

// ---------------------------------------------------------------- CNameEdit

CNameEdit::CNameEdit(QWidget* parent) : CFilterEdit(parent)
{
    RegisterSettingEditStrings();
}

void CNameEdit::SetText(const QString& text)
{
    m_last = text;
    setText(text);
}

void CNameEdit::OnChar(QChar c, QKeyEvent* e)
{
    // A selection makes room, because the typed character replaces it, and backspace (8) has to
    // work in a full field.
    const bool full = maxLength() > 0 && text().size() >= maxLength() && !hasSelectedText();
    if (full && c != QChar(8)) {
        e->accept();
        Warn(IDS_MAX_CHARACTERS);
        return;
    }
    PassOn(e);
    CheckEmptied();
}

void CNameEdit::keyPressEvent(QKeyEvent* e)
{
    CFilterEdit::keyPressEvent(e);
    // Delete can empty the field as backspace can, so the check follows once the base class has
    // handled the key.
    if (e->key() == Qt::Key_Delete)
        CheckEmptied();
}

void CNameEdit::CheckEmptied()
{
    if (!text().isEmpty())
        return;
    Warn(IDS_NAME_EMPTY);
    PutBack(m_last, true);
}

// ---------------------------------------------------------------- CBitCountEdit

CBitCountEdit::CBitCountEdit(QWidget* parent) : CFilterEdit(parent)
{
    RegisterSettingEditStrings();
    // Nine digits make at most 999999999, which fits an int, so the conversions here cannot
    // overflow.
    setMaxLength(9);
}

void CBitCountEdit::SetValue(int bits)
{
    setText(QString::number(bits));
}

int CBitCountEdit::Value() const
{
    bool ok = false;
    const int v = text().toInt(&ok);
    return ok ? v : 0;
}

void CBitCountEdit::OnChar(QChar c, QKeyEvent* e)
{
    if (c != QChar(8) && !IsAsciiDigit(c)) {
        e->accept();
        if (IsDecimalMark(c))
            DecimalMarkRefused();
        return;
    }
    PassOn(e);
    bool ok = false;
    const long long v = text().toLongLong(&ok);
    if (ok && v >= kMin && v <= kMax)
        return;
    Warn(IDS_BIT_COUNT_RANGE);
    // An emptied text fails to convert and 0 is below the range, so both become "1"; typing 9
    // after 2 makes 29, which becomes "28".
    PutBack(ok && v > kMax ? QStringLiteral("28") : QStringLiteral("1"), true);
}

// ---------------------------------------------------------------- CNumberComboEdit

CNumberComboEdit::CNumberComboEdit(int low, int high, QString suffix, QWidget* parent)
    : CFilterEdit(parent), m_low(low), m_high(high), m_suffix(std::move(suffix))
{
}

void CNumberComboEdit::OnChar(QChar c, QKeyEvent* e)
{
    // Backspace and the edit's own control keys (clipboard, undo) go on; a paste comes back
    // here character by character.
    if (c.unicode() < 0x20) {
        PassOn(e);
        return;
    }
    if (IsDecimalMark(c)) {
        DecimalMarkRefused();
        return;
    }
    if (m_suffix.contains(c)) {
        PassOn(e);
        return;
    }
    if (!IsAsciiDigit(c)) {
        plat::ShowNumberOnlyBalloon(this);
        return;
    }
    QString would = text();
    if (hasSelectedText())
        would.replace(selectionStart(), static_cast<int>(selectedText().size()), c);
    else
        would.insert(cursorPosition(), c);
    bool ok = false;
    const long long v = CNumberCombo::ParseNumber(would, m_suffix, &ok);
    if (ok && v > m_high) {
        plat::ShowFieldBalloon(this, QString::fromStdString(plat::OutOfRangeWord(
                                         QString::number(m_low), QString::number(m_high), text())));
        return;
    }
    PassOn(e);
}

// ---------------------------------------------------------------- CNumberCombo

CNumberCombo::CNumberCombo(int low, int high, int initial, QString suffix, QWidget* parent)
    : QComboBox(parent), m_low(low), m_high(high), m_value(initial), m_suffix(std::move(suffix))
{
    setEditable(true);
    setLineEdit(new CNumberComboEdit(low, high, m_suffix, this));
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::editTextChanged, this, &CNumberCombo::OnEdited);
}

void CNumberCombo::TellPutBack()
{
    plat::ShowFieldBalloon(lineEdit(), QString::fromStdString(plat::OutOfRangeWord(
                                           QString::number(m_low), QString::number(m_high), currentText())));
}

int CNumberCombo::ParseNumber(const QString& text, const QString& suffix, bool* ok)
{
    QString t = text.trimmed();
    if (!suffix.isEmpty() && t.endsWith(suffix))
        t.chop(suffix.size());
    // The second trim takes the blanks before the suffix: "70 % " becomes "70 %", then "70 ", then
    // 70.
    return t.trimmed().toInt(ok);
}

void CNumberCombo::OnEdited(const QString& text)
{
    bool ok = false;
    const int v = ParseNumber(text, m_suffix, &ok);
    // Each keystroke is judged alone. With a range of 0 to 100, typing 150 into an empty edit
    // stores 1, then 15, and leaves 15 when the last digit makes 150.
    if (ok && v >= m_low && v <= m_high)
        m_value = v;
}

}  // namespace velmora
