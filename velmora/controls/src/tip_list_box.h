// A single-selection list with a radio button before each entry (the selected
// one checked) that shows an entry's whole text in a tip when the entry is too
// narrow for it.
#pragma once
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

namespace velmora {

// Whether an entry of that width needs a tip for text of that width (the radio
// button takes 16 pixels).
inline bool TipListNeedsTip(int itemWidth, int textWidth) { return itemWidth - 16 < textWidth; }

class CXTipListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kTipTimerMs = 80;

    explicit CXTipListBox(QWidget* parent = nullptr);
    ~CXTipListBox() override;

    // Shows or hides the tip for the point (viewport coordinates).
    void HoverAt(const QPoint& pos);
    bool IsTipShown() const;
    QString TipText() const;
    QLabel* TipWindow() const { return m_tip; }
    // Whether the list box draws as transparent (button-face backgrounds).
    void SetTransparent(bool on) { m_transparent = on; viewport()->update(); }
    bool IsTransparent() const { return m_transparent; }

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void HideTip();
    void OnTimer();
    QPointer<QLabel> m_tip;
    QTimer m_timer;
    bool m_transparent = false;
};

}  // namespace velmora
