/*
 * Turns a table of control rows into child widgets of a page and gives the pages common helpers
 * for reading, checking and refilling them. BuildControls returns the widgets by id, and a page
 * casts them to the type its row asked for, so row kind and cast must agree. The refusal helpers
 * share one pattern: show the message first, then reset the text, select it and move the focus
 * there, so that the user can type over it at once.
 */
#include "page_controls.h"

#include "dso_page.h"
#include "dso_settings.h"
#include "num_edit.h"
#include "scpi_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include "platform/c_number.h"

namespace dso {

QRect FitTextPlace(const QWidget& control, const QString& text, QRect place)
{
    const QFontMetrics fm(control.font());
    // Beside the text: a label's one pixel, a check box's or radio button's indicator.
    const int extra = qobject_cast<const QLabel*>(&control) ? 1 : control.sizeHint().width() - fm.horizontalAdvance(text);
    // A place less than two text lines high counts as one line: with a font 16 pixels high, a
    // height of 30 is widened to fit, while one of 40 keeps its width and may wrap.
    if (place.height() < 2 * fm.height())  // a one-line text (a taller one wraps)
        place.setWidth(std::max(place.width(), fm.horizontalAdvance(text) + extra));
    if (fm.height() > place.height())
        place.setHeight(fm.height());
    return place;
}

std::map<int, QWidget*> BuildControls(QWidget* page, const ControlDef* defs, size_t count)
{
    std::map<int, QWidget*> controls;
    for (size_t i = 0; i < count; ++i) {
        const ControlDef& d = defs[i];
        const QString text = QString::fromLatin1(d.text);
        QWidget* w = nullptr;
        switch (d.kind) {
        case ControlKind::Group: w = new QGroupBox(text, page); break;
        case ControlKind::Static: w = new QLabel(text, page); break;
        case ControlKind::Edit: w = new QLineEdit(page); break;
        case ControlKind::Num: w = new CNumEdit(page); break;
        case ControlKind::NumEx: w = new CNumEditEx(page); break;
        case ControlKind::Check: w = new QCheckBox(text, page); break;
        case ControlKind::Radio: w = new QRadioButton(text, page); break;
        case ControlKind::List: w = new QComboBox(page); break;
        }
        const bool field = d.kind == ControlKind::List || d.kind == ControlKind::Edit || d.kind == ControlKind::Num ||
                           d.kind == ControlKind::NumEx;
        w->setObjectName(QString::number(d.id));
        QRect place = DialogRect(d.x, d.y, d.w, d.h + (field ? 1 : 0));
        if (d.kind == ControlKind::Static || d.kind == ControlKind::Check || d.kind == ControlKind::Radio)
            place = FitTextPlace(*w, text, place);
        w->setGeometry(place);
        controls[d.id] = w;
    }
    // lower() puts a widget beneath its siblings, so the last one lowered ends at the bottom.
    // Walking backwards leaves the table's first group lowest; a group nested in another must
    // therefore come later in the table to stay in front of it.
    for (size_t i = count; i-- > 0;)
        if (defs[i].kind == ControlKind::Group)
            controls[defs[i].id]->lower();
    return controls;
}

double FieldValue(const QLineEdit* edit) { return LeadingNumber(edit->text().toStdString()); }

bool FieldInRange(const QLineEdit* edit, double low, double high)
{
    const double v = FieldValue(edit);
    return !edit->text().isEmpty() && v >= low && v <= high;
}

void PutBack(QLineEdit* edit, const QString& reset)
{
    edit->setText(reset);
    edit->selectAll();
    edit->setFocus();
}

double FieldAtof(const QLineEdit* edit) { return plat::AtofC(edit->text().toLocal8Bit().constData()); }
int FieldAtoi(const QLineEdit* edit) { return std::atoi(edit->text().toLocal8Bit().constData()); }

QString Message(int id) { return QString::fromStdString(Oscilloscopeparamdata().LoadMessage(id)); }

bool RefuseOutOfRange(QLineEdit* edit, double low, double high, int message, const char* reset)
{
    const double value = FieldAtof(edit);
    // The empty test is needed because an empty text reads as 0, which would pass a range such as
    // -1000000 to 1000000.
    if (!edit->text().isEmpty() && value >= low && value <= high)
        return false;
    Oscilloscopeparamdata().ShowMessage(message);
    if (reset)
        edit->setText(QString::fromLatin1(reset));
    edit->selectAll();  // the caret at the end, in view
    edit->setFocus();
    return true;
}

void ShowRefusal(QLineEdit* edit, int message, const char* reset)
{
    Oscilloscopeparamdata().ShowMessage(message);
    if (reset)
        edit->setText(QString::fromLatin1(reset));
    edit->selectAll();
    edit->setFocus();
}

// The result is false so that a caller can return it as its own failure; RefuseOutOfRange signals
// a refusal the other way round, with true.
bool RefuseField(QLineEdit* edit, int message, const QString& reset)
{
    Oscilloscopeparamdata().ShowMessage(message);
    PutBack(edit, reset);
    return false;
}

void FillList(QComboBox* list, const QStringList& entries, int selection)
{
    list->clear();
    list->addItems(entries);
    list->setCurrentIndex(selection);
}

void FillChannelList(QComboBox* list, int pins)
{
    list->clear();
    for (int i = 1; i <= pins; ++i)
        list->addItem(QStringLiteral("CH%1").arg(i));
    if (pins > 0)
        list->addItem(QStringLiteral("External"));
}

void ExchangeChecks(bool save, std::initializer_list<BoxFlag> boxes)
{
    for (const BoxFlag& b : boxes) {
        if (save)
            *b.flag = b.box->isChecked() ? 1 : 0;
        else
            b.box->setChecked(*b.flag != 0);
    }
}

int CheckedRadio(std::initializer_list<QRadioButton*> radios)
{
    int index = 0, checked = -1;
    for (QRadioButton* r : radios) {
        if (r->isChecked())
            checked = index;
        ++index;
    }
    return checked;
}

void CheckRadio(std::initializer_list<QRadioButton*> radios, int index)
{
    // The radios of a page are one exclusive group: its exclusivity is off while one changes.
    int i = 0;
    for (QRadioButton* r : radios) {
        // Qt does not let the checked button of an exclusive group be unchecked, and checking one
        // clears its siblings under the same parent. With exclusivity off during the change, a row
        // can be cleared completely and the other rows keep their state.
        r->setAutoExclusive(false);
        r->setChecked(i++ == index);
        r->setAutoExclusive(true);
    }
}

} // namespace dso
