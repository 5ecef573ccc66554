// The text label some main toolbars carry beside their boxes; it paints its
// own text in a 10-point font on the button face.
#pragma once
#include <QWidget>

namespace velmora {

class CToolbarLabel : public QWidget {
    Q_OBJECT
public:
    explicit CToolbarLabel(const QString& text, QWidget* parent = nullptr);
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_text; }
    // Width of the text in the label's font.
    int TextWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont LabelFont() const;

    QString m_text;
};

}  // namespace velmora
