// A drop-down list that paints its items from its own copies of their texts
// and, while the list is dropped, shows the whole text of a highlighted item
// that is too narrow for it in a title tip.
#pragma once
#include <QComboBox>
#include <QPointer>
#include <QWidget>

#include <array>

namespace velmora {

// Where the tip of an item goes, in the item's coordinates: the item rectangle as
// the painter widened it, the text width (with its two blanks) and the offset.
struct CTitleTipPlace {
    QRect rect;   // left = item left + offset - 4, right = left + text width + 1
    bool shown;   // false: the text fits and the tip is hidden
};
CTitleTipPlace TitleTipPlace(const QRect& itemRect, int textWidth, int offset);

// The tip window ("ComboboxTitleTip"): highlight colours, the text and two blanks.
class CTitleTipWnd : public QWidget {
    Q_OBJECT
public:
    CTitleTipWnd();
    // Keeps the owner combo whose font the tip measures with.
    bool Create(QWidget* owner);
    // Shows or hides the tip for an item: rect in global coordinates.
    void Show(const QRect& globalRect, const QString& text, int offset);
    void SetTipsAllowed(bool on) { m_allowed = on; }
    bool TipsAllowed() const { return m_allowed; }
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_allowed = true;
    QPointer<QWidget> m_owner;
    QString m_text;
};

class CTitleTipComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 1000;
    static constexpr int kError = -1;

    explicit CTitleTipComboBox(QWidget* parent = nullptr);
    ~CTitleTipComboBox() override;

    // Appends an item and keeps its text; the error result (and nothing kept) past 1000 items.
    int AddString(const QString& text);
    int SetCurSel(int index);
    // The item's list text and its length.
    int GetItemText(int index, QString& text) const;
    // The kept text of item i (empty for an item added otherwise).
    QString StoredText(int index) const;
    // Plain drop-down lists (not owner-drawn) keep the texts but never show a tip.
    void SetOwnerDrawn(bool on);
    bool IsOwnerDrawn() const { return m_ownerDrawn; }
    CTitleTipWnd& Tip() { return m_tip; }

    void showPopup() override;
    void hidePopup() override;

private:
    friend class CTitleTipDelegate;
    CTitleTipWnd m_tip;
    std::array<QString, kMaxItems> m_texts;
    bool m_ownerDrawn = true;
    bool m_dropped = false;
};

}  // namespace velmora
