// The status bar's progress indicator: a progress bar 0..100 with a step
// counter and the text that status pane 2 shows for it.
#pragma once
#include <QPointer>
#include <QProgressBar>
#include <string>

class QStatusBar;
class QRect;

namespace velmora {

class CStatusProgress {
public:
    static constexpr int kRangeMax = 100;

    CStatusProgress();
    // Creates the progress bar in the status bar (a permanent widget of that width); false when it fails.
    bool Create(QStatusBar* bar, int width);
    // Position 0, counter 0, text "End!".
    void Reset();
    // Counter + 1 with its text ("   %d %", or "Ready!" and 0 at 100); the new counter.
    int Advance();
    // Advance, then one step of the bar (wrapping at its upper limit).
    void Step();
    // Moves the bar to a rectangle of its parent.
    void Move(const QRect& rect);
    const std::string& GetText() const { return m_text; }
    int GetCounter() const { return m_counter; }
    // Position of the bar (kept also without a widget).
    int GetPosition() const { return m_position; }
    QProgressBar* GetControl() const { return m_control; }

private:
    void SetPosition(int pos);

    QPointer<QProgressBar> m_control;
    int m_counter = 0;
    int m_position = 0;
    std::string m_text;
};

} // namespace velmora
