#include "dso_page.h"

namespace dso {

CDsoPage::CDsoPage(QWidget* dialog, int language) : QWidget(dialog), m_nLanguage(language)
{
    setFont(QFont(QStringLiteral("tahoma"), 8));
}

} // namespace dso
