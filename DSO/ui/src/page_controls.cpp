#include "page_controls.h"

#include "dso_page.h"
#include "num_edit.h"
#include "scpi_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

namespace dso {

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
        w->setGeometry(DialogRect(d.x, d.y, d.w, d.h + (field ? 1 : 0)));
        controls[d.id] = w;
    }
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

} // namespace dso
