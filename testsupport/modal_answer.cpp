#include "modal_answer.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace velmora_test {

// AnswerModal reads this when it is called, so a change affects only waits started later.
int g_modalWaitMs = 8000;

namespace {

constexpr int kModalPollMs = 10;

// Failures recorded so far by the running test.
int FailureCount()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no result to count.
    if (!info)
        return 0;
    const ::testing::TestResult* result = info->result();
    int failed = 0;
    // Callers compare two of these counts, so failures from before an answer are not held against
    // it.
    for (int i = 0; i < result->total_part_count(); ++i)
        failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

// What is up instead: the modal window and the other windows shown, for the failure's text.
std::string OpenWindows()
{
    std::string out;
    auto name = [](const QWidget* w) {
        return std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() + "\"";
    };
    if (const QWidget* modal = QApplication::activeModalWidget())
        out += "; the modal window up: " + name(modal);
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != QApplication::activeModalWidget())
            out += "; shown: " + name(w);
    return out;
}

// QPointer turns null when its window is deleted, so a later window at the same address is not
// taken for an old one.
std::vector<QPointer<QWidget>> OpenModalWindows()
{
    std::vector<QPointer<QWidget>> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            out.emplace_back(w);
    return out;
}

}  // namespace

namespace detail {

// Whether some wait is running its answer on this window.
bool BeingAnswered(QWidget* w);

// A wait goes from Waiting to Answering and then to Answered or Failed; a timeout takes it from
// Waiting straight to Failed. After a timeout the timer keeps running to catch late windows, but
// after an answer it stays stopped.
class ModalWatch : public QObject {
public:
    enum class State { Waiting, Answering, Answered, Failed, Stopped };

    ModalWatch(std::function<QWidget*(QWidget*)> match, std::function<void(QWidget&)> answer, int timeoutMs,
               std::string what)
        : m_match(std::move(match)), m_answer(std::move(answer)), m_timeoutMs(timeoutMs), m_what(std::move(what)),
          m_before(OpenModalWindows())
    {
        m_clock.start();
        m_timer.setInterval(kModalPollMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start();
    }
    State GetState() const { return m_state; }
    // The window whose answer is running, if any.
    QWidget* AnsweredWindow() const { return m_window; }
    // Stops the polling in every state, but keeps an outcome already reached.
    void Stop()
    {
        m_timer.stop();
        if (m_state == State::Waiting)
            m_state = State::Stopped;
    }

private:
    bool WasOpenBefore(QWidget* w) const
    {
        return std::any_of(m_before.begin(), m_before.end(), [w](const QPointer<QWidget>& p) { return p == w; });
    }
    // Looks only at the active modal window; a new one beneath another is found when it comes to
    // the top.
    QWidget* NewModalWindow() const
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || WasOpenBefore(w))
            return nullptr;
        return m_match(w);
    }
    void Tick()
    {
        if (m_state == State::Failed) {
            // Too late: a window of this kind that shows up after the wait is closed at once.
            if (NewModalWindow())
                CloseAllModalWindows();
            return;
        }
        if (m_state != State::Waiting)
            return;
        if (QWidget* w = NewModalWindow()) {
            // The answer may run event loops of its own, so the timer stops first; otherwise Tick
            // would run again in the middle of the answer.
            m_timer.stop();
            m_state = State::Answering;
            m_window = w;
            const int failures = FailureCount();
            // A failure inside a window the answer opened closes every window, so the answer returns;
            // so does a window the answer opened that nothing answers within the limit.
            QPointer<QWidget> nested;
            QElapsedTimer nestedClock;
            // Fires only while the answer runs an event loop. Declared after the locals its slot
            // captures by reference, so it is destroyed before them.
            QTimer watchAnswer;
            watchAnswer.setInterval(kModalPollMs);
            QObject::connect(&watchAnswer, &QTimer::timeout, [&] {
                if (FailureCount() > failures) {
                    CloseAllModalWindows();
                    return;
                }
                QWidget* top = QApplication::activeModalWidget();
                // A nested window that has its own wait is left to that wait, and the clock starts
                // afresh for the next one.
                if (!top || top == w || !top->isVisible() || WasOpenBefore(top) || BeingAnswered(top)) {
                    nested = nullptr;
                    return;
                }
                // Each nested window gets the full limit: with 8000 ms, one that follows another
                // after 5000 ms still has 8000.
                if (nested != top) {
                    nested = top;
                    nestedClock.start();
                } else if (nestedClock.elapsed() > m_timeoutMs) {
                    ADD_FAILURE() << "answering the " << m_what << " opened a modal "
                                  << top->metaObject()->className() << " \"" << top->windowTitle().toStdString()
                                  << "\" that nothing answered within " << m_timeoutMs << " ms";
                    CloseAllModalWindows();
                }
            });
            watchAnswer.start();
            // An exception must not pass through Qt's event loop, so it becomes a failure, which
            // the count below picks up.
            try {
                m_answer(*w);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "answering the " << m_what << " threw: " << e.what();
            } catch (...) {
                ADD_FAILURE() << "answering the " << m_what << " threw";
            }
            watchAnswer.stop();
            m_window = nullptr;
            if (FailureCount() > failures) {
                m_state = State::Failed;
                CloseAllModalWindows();
            } else {
                m_state = State::Answered;
            }
            return;
        }
        // Checked after the search, so a window found on the last tick is still answered.
        if (m_clock.elapsed() > m_timeoutMs) {
            m_state = State::Failed;
            ADD_FAILURE() << "no modal " << m_what << " appeared within " << m_timeoutMs << " ms" << OpenWindows();
            CloseAllModalWindows();
        }
    }

    std::function<QWidget*(QWidget*)> m_match;
    std::function<void(QWidget&)> m_answer;
    int m_timeoutMs;
    std::string m_what;
    std::vector<QPointer<QWidget>> m_before;
    QElapsedTimer m_clock;
    QTimer m_timer;
    State m_state = State::Waiting;
    QPointer<QWidget> m_window;
};

namespace {
// The waits of the running test; the guard drops them when it ends.
std::vector<std::shared_ptr<ModalWatch>>& Watches()
{
    static std::vector<std::shared_ptr<ModalWatch>> watches;
    return watches;
}
}  // namespace

// The list keeps the wait alive even when the caller drops the returned ModalAnswer.
std::shared_ptr<ModalWatch> WatchModal(std::function<QWidget*(QWidget*)> match, std::function<void(QWidget&)> answer,
                                       int timeoutMs, std::string what)
{
    auto watch = std::make_shared<ModalWatch>(std::move(match), std::move(answer), timeoutMs, std::move(what));
    Watches().push_back(watch);
    return watch;
}

bool WatchAnswered(const ModalWatch& watch) { return watch.GetState() == ModalWatch::State::Answered; }

// The windows AnswerModalsDuring is answering now.
std::vector<QWidget*>& AnsweredDuring()
{
    static std::vector<QWidget*> windows;
    return windows;
}

bool BeingAnswered(QWidget* w)
{
    return std::any_of(Watches().begin(), Watches().end(),
                       [w](const std::shared_ptr<ModalWatch>& watch) { return watch->AnsweredWindow() == w; }) ||
           std::find(AnsweredDuring().begin(), AnsweredDuring().end(), w) != AnsweredDuring().end();
}

}  // namespace detail

int AnswerModalsDuring(const std::function<void()>& action, const std::function<void(QWidget&)>& answer)
{
    const std::vector<QPointer<QWidget>> before = OpenModalWindows();
    std::vector<QPointer<QWidget>> handled;
    const auto known = [](const std::vector<QPointer<QWidget>>& list, QWidget* w) {
        return std::any_of(list.begin(), list.end(), [w](const QPointer<QWidget>& p) { return p == w; });
    };
    int answered = 0;
    bool busy = false;
    QTimer poll;
    poll.setInterval(kModalPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (busy || !w || !w->isVisible() || known(before, w) || known(handled, w) || detail::BeingAnswered(w))
            return;
        busy = true;
        handled.emplace_back(w);
        detail::AnsweredDuring().push_back(w);
        QPointer<QWidget> window(w);
        try {
            answer(*w);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "answering a modal " << w->metaObject()->className() << " threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "answering a modal window threw";
        }
        auto& during = detail::AnsweredDuring();
        during.erase(std::remove(during.begin(), during.end(), w), during.end());
        if (window && window->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                dialog->reject();
            if (window && window->isVisible())
                window->close();
        }
        ++answered;
        busy = false;
    });
    poll.start();
    action();
    poll.stop();
    return answered;
}

void ChooseFile(QFileDialog& dialog, const QString& path)
{
    // For "/tmp/a/b.txt" the folder is "/tmp/a" and the name "b.txt".
    const QFileInfo file(path);
    dialog.setDirectory(file.absolutePath());
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(file.fileName());
    else
        dialog.selectFile(path);
}

int CloseAllModalWindows()
{
    int closed = 0;
    // Each pass closes the innermost window; what it reveals is closed by the next pass.
    for (int pass = 0; pass < 64; ++pass) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        // close() can be refused by the window's close event; hide() then takes it down
        // regardless.
        if (w->isVisible())
            w->close();
        if (w->isVisible())
            w->hide();
        ++closed;
    }
    return closed;
}

namespace {

class ModalGuard : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Clearing the list drops only its own share, so a wait held elsewhere would poll on into
        // the next test unless stopped.
        for (const auto& watch : detail::Watches())
            watch->Stop();
        detail::Watches().clear();
        CloseAllModalWindows();
    }
};

}  // namespace

// GoogleTest takes ownership of the listener. Call once, before the tests run; each call adds
// another guard.
void InstallModalGuard() { ::testing::UnitTest::GetInstance()->listeners().Append(new ModalGuard); }

}  // namespace velmora_test
