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

#include <vector>

namespace dso {

std::map<int, QWidget*> MakePageControls(QWidget* page, const PageControlDef* defs, size_t count)
{
    std::map<int, QWidget*> controls;
    std::vector<QWidget*> groups;
    for (size_t i = 0; i < count; ++i) {
        const PageControlDef& d = defs[i];
        const QString text = QString::fromLatin1(d.text);
        QWidget* w = nullptr;
        switch (d.kind) {
        case PageControl::Group: w = new QGroupBox(text, page); groups.push_back(w); break;
        case PageControl::Static: w = new QLabel(text, page); break;
        case PageControl::Edit: w = new QLineEdit(page); break;
        case PageControl::Num: w = new CNumEdit(page); break;
        case PageControl::NumEx: w = new CNumEditEx(page); break;
        case PageControl::Check: w = new QCheckBox(text, page); break;
        case PageControl::Radio: w = new QRadioButton(text, page); break;
        case PageControl::List: w = new QComboBox(page); break;
        }
        const bool field = d.kind == PageControl::List || d.kind == PageControl::Edit || d.kind == PageControl::Num ||
                           d.kind == PageControl::NumEx;
        w->setObjectName(QString::number(d.id));
        w->setGeometry(DialogRect(d.x, d.y, d.w, d.h + (field ? 1 : 0)));
        controls[d.id] = w;
    }
    // The outer group first, so that inner groups lie over it and every control over both.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        (*it)->lower();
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
