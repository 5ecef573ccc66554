#include "dso_page.h"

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

} // namespace dso
