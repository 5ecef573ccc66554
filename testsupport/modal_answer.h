// Answers the modal windows that a window test opens: waits for the window, runs the
// test's actions on it, and never leaves a test waiting on a window nobody closes.
#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QFileDialog;

namespace velmora_test {

// How long a test waits for an expected modal window before it fails.
extern int g_modalWaitMs;

namespace detail {
class ModalWatch;
std::shared_ptr<ModalWatch> WatchModal(std::function<QWidget*(QWidget*)> match,
                                       std::function<void(QWidget&)> answer, int timeoutMs, std::string what);
bool WatchAnswered(const ModalWatch& watch);
}  // namespace detail

// One expected modal window; tells whether it was answered.
class ModalAnswer {
public:
    ModalAnswer() = default;
    explicit ModalAnswer(std::shared_ptr<detail::ModalWatch> watch) : m_watch(std::move(watch)) {}
    bool Answered() const { return m_watch && detail::WatchAnswered(*m_watch); }

private:
    std::shared_ptr<detail::ModalWatch> m_watch;
};

// Call before the code that opens the window. Pumping events, waits (up to `timeoutMs`) until a
// modal window of type T that was not already open is shown, then runs `answer` on it inside its
// own event loop. If none appears, or `answer` records a failure or throws, the failure is
// recorded and every open modal window is closed.
template <class T = QWidget>
ModalAnswer AnswerModal(std::function<void(T&)> answer, int timeoutMs = -1)
{
    return ModalAnswer(detail::WatchModal([](QWidget* w) -> QWidget* { return qobject_cast<T*>(w); },
                                          [answer = std::move(answer)](QWidget& w) { answer(*qobject_cast<T*>(&w)); },
                                          timeoutMs < 0 ? g_modalWaitMs : timeoutMs, T::staticMetaObject.className()));
}

// The same for windows whose class has no meta-object of its own (matched by dynamic_cast).
template <class T>
ModalAnswer AnswerModalOf(std::function<void(T&)> answer, int timeoutMs = -1)
{
    return ModalAnswer(detail::WatchModal([](QWidget* w) -> QWidget* { return dynamic_cast<T*>(w); },
                                          [answer = std::move(answer)](QWidget& w) { answer(*dynamic_cast<T*>(&w)); },
                                          timeoutMs < 0 ? g_modalWaitMs : timeoutMs, typeid(T).name()));
}

// Runs the action, which may open modal windows one after the other or none (a button whose
// window a sweep does not know beforehand), and answers each modal window that opens while it
// runs with `answer`, inside that window's own loop; a window the answer leaves open is closed.
// Gives the number of windows answered.
int AnswerModalsDuring(const std::function<void()>& action, const std::function<void(QWidget&)>& answer);

// Names the file in a file dialog as a person does: the dialog goes to the file's folder and the
// name is written into its file-name box (QFileDialog::selectFile leaves a name box that has the
// focus as it is, so an answer that ran once the box took the focus accepted no name).
void ChooseFile(QFileDialog& dialog, const QString& path);

// Closes every modal window that is open (innermost first); returns how many it closed.
int CloseAllModalWindows();

// Installs the guard that, after each test, stops its waits and closes what it left open.
void InstallModalGuard();

}  // namespace velmora_test
