// What the built-in bus settings dialogs build alike: texts, control ids, the warning box
// and the row of Start, Stop, OK, Cancel, Default and Help.
#pragma once
#include <QString>

#include <string>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace velmora::special_bus {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
// An English text in the current language.
QString T(const char* english);
// A control named by its id, as tests find it.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}
// A warning box with the program's caption.
void Warn(const std::string& text);

struct SetupButtons {
    QPushButton* start = nullptr;
    QPushButton* stop = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* def = nullptr;
    QHBoxLayout* row = nullptr;
};
// The button row: OK accepts, Cancel rejects, Help opens the topic of the language.
SetupButtons MakeSetupButtons(QDialog& dlg, int stopId, int defaultId, int helpId, const char* englishTopic,
                              const char* otherTopic);

} // namespace velmora::special_bus
