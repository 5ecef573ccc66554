/*
 * Holds what the makers' pages share: the font, the lookup of controls by id, the link from a
 * check box to its fields and the optional hold on dialog keys.
 */
#include "dso_page.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QStringList>

namespace dso {

QFont DialogFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPointSize(8);
    return font;
}

CDsoPage::CDsoPage(QWidget* dialog, int language) : QWidget(dialog), m_nLanguage(language)
{
    setFont(DialogFont());
}

QWidget* CDsoPage::Control(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CDsoPage::EnableByBox(QCheckBox* box, const int& flag, std::initializer_list<QWidget*> fields)
{
    // The handler runs long after this call, so the fields are copied into a vector, while flag
    // stays a reference and must live as long as the page.
    connect(box, &QCheckBox::clicked, this, [this, &flag, targets = std::vector<QWidget*>(fields)] {
        UpdateData(true);
        for (QWidget* w : targets)
            w->setEnabled(flag != 0);
    });
}

void CDsoPage::keyPressEvent(QKeyEvent* event)
{
    // An accepted key stops here; passed on, it would reach QDialog.
    if (m_bKeepDialogKeys) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default: break;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace dso
