// Calls to the UI thread through a context object living there. Blocking
// calls wait on a condition variable; cancelling wakes them with "cancelled".
#include "platform/ui_call.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
namespace detail {

struct PendingCall {
    enum Stage { waiting, running, done, cancelled };
    std::function<void()> fn;
    Stage stage = waiting;
    std::exception_ptr error;
};

// Shared between the receiver and the calls in flight; mutex guards every member.
struct UiCallState {
    std::mutex mutex;
    std::condition_variable cv;
    bool cancelled = false;
    QObject* context = nullptr;  // on the UI thread; cleared (under mutex) before it is deleted
    std::vector<std::shared_ptr<PendingCall>> pending;
};

}  // namespace detail

namespace {

using detail::PendingCall;
using detail::UiCallState;

// True when the caller is on the context's thread or there is no application to post to.
bool RunsHere(QObject* context)
{
    return !QCoreApplication::instance() || !context || QThread::currentThread() == context->thread();
}

void Forget(UiCallState& state, const std::shared_ptr<PendingCall>& call)
{
    auto& list = state.pending;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == call) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace

UiCallReceiver::UiCallReceiver() : m_state(std::make_shared<UiCallState>())
{
    auto* context = new QObject;
    if (QCoreApplication* app = QCoreApplication::instance(); app && context->thread() != app->thread())
        context->moveToThread(app->thread());
    m_state->context = context;
}

UiCallReceiver::~UiCallReceiver()
{
    Cancel();
    QObject* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        std::swap(context, m_state->context);
    }
    if (!context)
        return;
    if (QThread::currentThread() == context->thread())
        delete context;
    else
        context->deleteLater();
}

void UiCallReceiver::Post(std::function<void()> fn)
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (m_state->cancelled)
        return;
    if (!QCoreApplication::instance() || !m_state->context) {
        lock.unlock();
        fn();
        return;
    }
    std::weak_ptr<UiCallState> weak = m_state;
    QMetaObject::invokeMethod(
        m_state->context,
        [weak, fn = std::move(fn)] {
            auto state = weak.lock();
            if (!state)
                return;
            {
                std::lock_guard<std::mutex> guard(state->mutex);
                if (state->cancelled)
                    return;
            }
            fn();
        },
        Qt::QueuedConnection);
}

bool UiCallReceiver::Send(std::function<void()> fn)
{
    // The state is held here so the receiver may go away while this call waits.
    const std::shared_ptr<UiCallState> state = m_state;
    std::unique_lock<std::mutex> lock(state->mutex);
    if (state->cancelled)
        return false;
    if (RunsHere(state->context)) {
        lock.unlock();
        fn();
        return true;
    }
    auto call = std::make_shared<PendingCall>();
    call->fn = std::move(fn);
    state->pending.push_back(call);
    std::weak_ptr<UiCallState> weak = state;
    QMetaObject::invokeMethod(
        state->context,
        [weak, call] {
            auto shared = weak.lock();
            if (!shared)
                return;
            {
                std::lock_guard<std::mutex> guard(shared->mutex);
                if (call->stage != PendingCall::waiting)
                    return;
                call->stage = PendingCall::running;
            }
            try {
                call->fn();
            } catch (...) {
                call->error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> guard(shared->mutex);
                call->stage = PendingCall::done;
                Forget(*shared, call);
            }
            shared->cv.notify_all();
        },
        Qt::QueuedConnection);
    state->cv.wait(lock, [&] { return call->stage == PendingCall::done || call->stage == PendingCall::cancelled; });
    if (call->stage == PendingCall::cancelled) {
        Forget(*state, call);
        return false;
    }
    if (call->error)
        std::rethrow_exception(call->error);
    return true;
}

void UiCallReceiver::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->cancelled = true;
        // A call already running on the UI thread finishes; the others give up.
        for (auto& call : m_state->pending) {
            if (call->stage == PendingCall::waiting)
                call->stage = PendingCall::cancelled;
        }
    }
    m_state->cv.notify_all();
}

bool UiCallReceiver::IsCancelled() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->cancelled;
}

namespace {

std::mutex g_defaultMutex;
std::shared_ptr<UiCallReceiver> g_default;  // bound to g_boundApp
QCoreApplication* g_boundApp = nullptr;
// What the connection to the application's end lives with: a copy of this library inside a
// plug-in that is unloaded before the application goes takes its connection along, so the
// application's end never calls into the unloaded code.
std::unique_ptr<QObject> g_appWatch;

// The receiver of the current application, made on first use; null without an application.
std::shared_ptr<UiCallReceiver> DefaultReceiver()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_defaultMutex);
    if (g_boundApp != app || !g_default) {
        g_default = std::make_shared<UiCallReceiver>();
        g_boundApp = app;
        // The application going away cancels every call still waiting for it.
        if (!g_appWatch) {
            g_appWatch = std::make_unique<QObject>();
            g_appWatch->moveToThread(app->thread());
        }
        QObject::connect(app, &QObject::destroyed, g_appWatch.get(), [] {
            std::shared_ptr<UiCallReceiver> old;
            {
                std::lock_guard<std::mutex> guard(g_defaultMutex);
                old.swap(g_default);
                g_boundApp = nullptr;
            }
            if (old)
                old->Cancel();
        }, Qt::DirectConnection);
    }
    return g_default;
}

}  // namespace

bool UiCall::IsUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void UiCall::Post(std::function<void()> fn)
{
    if (auto receiver = DefaultReceiver())
        receiver->Post(std::move(fn));
    else
        fn();
}

bool UiCall::Send(std::function<void()> fn)
{
    if (auto receiver = DefaultReceiver())
        return receiver->Send(std::move(fn));
    fn();
    return true;
}

void UiCall::CancelPending()
{
    if (auto receiver = DefaultReceiver())
        receiver->Cancel();
}

bool WaitPumping(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QElapsedTimer clock;
    clock.start();
    const auto expired = [&] { return timeoutMs >= 0 && clock.elapsed() >= timeoutMs; };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        while (!done()) {
            if (expired())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitPumpingIntervalMs));
        }
        return true;
    }
    // The timer wakes the event wait at least once per interval. processEvents is used rather
    // than a nested loop so the wait also works after the application was asked to quit.
    QTimer tick;
    tick.start(kWaitPumpingIntervalMs);
    while (!done()) {
        if (expired())
            return false;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace plat
