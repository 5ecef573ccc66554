// The name editor of the channel list: a hidden edit shown over a cell; Enter
// commits the name through the owner, losing the focus does not.
#pragma once
#include <QLineEdit>

namespace velmora {

class INameEditOwner {
public:
    virtual ~INameEditOwner() = default;
    // Takes the edit's text as the edited row's name and hides the edit; false when
    // no row was being edited.
    virtual bool CommitNameEdit() = 0;
};

class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CInPlaceEdit(QWidget* parent = nullptr);
    ~CInPlaceEdit() override;

    // Binds the edit to its owner and hides it.
    void Attach(INameEditOwner* owner);
    // Sets the text with the caret after its last character.
    void SetText(const QString& text);
    // flag 1 with a rectangle: shows the edit there (only moves it when shown) and
    // catches Enter for the whole thread; else hides it and lets Enter go. 1 when shown.
    int Show(const QRect* rect, int flag);
    bool IsShown() const { return m_shown; }
    // Commits through the owner; true.
    bool Commit();
    // The edit that is shown now, or null.
    static CInPlaceEdit* Current();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    INameEditOwner* m_owner = nullptr;
    bool m_shown = false;
    bool m_catching = false;
};

}  // namespace velmora
