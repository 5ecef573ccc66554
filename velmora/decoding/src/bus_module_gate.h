// The gate that serialises the calls into one decoder library.
//
// Who calls a decoder: the UI thread (Bus Property and the decoder's setup sheet, the packet
// list, the waveform window's queries, the frame's command-state timer asking for the module's
// own view), the capture thread (the decode after a run) and the export thread (the packet
// list's export). Their calls into one library never overlap: each takes the library's gate.
//
// The gate is owned by one thread at a time and may be taken again by its owner. No operating
// system lock stays held while a call runs: the gate's own mutex guards only its owner and
// count, so a call that opens a modal window or runs a nested event loop (a setup sheet, the
// module's own view, a toolbar handler) keeps the gate for its thread while the timers and
// repaints of that loop, on the same thread, go through; another thread that asks meanwhile
// waits on the condition variable until the owner gives the gate back.
#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

class CBusModuleGate {
public:
    // BasicLockable, so std::lock_guard<CBusModuleGate> and std::unique_lock work.
    void lock();
    void unlock();
    bool try_lock();

    // Runs `call`, which opens a modal window or a nested event loop, holding the gate for this
    // thread: the loop's own calls into the module go through, other threads wait until it
    // returns.
    template <class F>
    decltype(auto) CallModal(F&& call)
    {
        ModalScope scope(*this);
        return std::forward<F>(call)();
    }

    // True while a modal call of some thread runs inside the gate.
    bool IsInModalCall() const;
    // True when the calling thread owns the gate.
    bool IsOwnedByThisThread() const;

private:
    class ModalScope {
    public:
        explicit ModalScope(CBusModuleGate& gate);
        ~ModalScope();
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

    private:
        CBusModuleGate& m_gate;
    };

    mutable std::mutex m_state;  // guards the three fields below, never held across a call
    std::condition_variable m_free;
    std::thread::id m_owner;  // the thread in the module, none when free
    int m_depth = 0;          // how often the owner took the gate
    int m_modalDepth = 0;     // modal calls of the owner still running
};
