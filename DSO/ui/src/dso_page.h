// The stack-parameter page of one maker, shown by the "DSO Settings" dialog
// below its connection controls, and the table that says which maker has
// which page. A maker's page derives from CDsoPage, and its maker's line in
// dso_pages.cpp makes it; a maker without a line shows no page.
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QKeyEvent;

namespace dso {

// Dialog units of the module's 8-point "Tahoma" templates as pixels.
constexpr QRect DialogRect(int x, int y, int w, int h)
{
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

// The templates' 8-point "Tahoma", or the nearest face of the same width the system has
// (the dialog-unit sizes above are made for it; a wider face would clip the texts).
QFont DialogFont();

class CDsoPage : public QWidget {
public:
    // A child window of the dialog, made in the record's language (1 Simplified,
    // 2 Traditional Chinese, any other value English).
    CDsoPage(QWidget* dialog, int language);

    int Language() const { return m_nLanguage; }

    // After the dialog's Connect (connected: the record's flag, true) and its Disconnect
    // (false, the model text already "None"): the page shows the model and enables or clears
    // itself as its maker does (the PicoScope page sets its model text and its stack and
    // trigger controls here; the Rigol page does nothing on a disconnect).
    virtual void SetConnected(bool connected) = 0;
    // The dialog's OK, after brand and connection were committed to the record: validates,
    // stores the page's block in the record and sends it to the instrument. False keeps the
    // dialog open (the page has shown its message).
    virtual bool Apply() = 0;

    // A control of the page by its id (also its object name), null for another id.
    QWidget* Control(int id) const;

protected:
    // From now on Enter and Escape inside the page do nothing: they neither press OK nor close
    // the dialog (the makers whose pages keep them call this once; on the others they reach the
    // dialog).
    void KeepDialogKeys() { m_bKeepDialogKeys = true; }
    void keyPressEvent(QKeyEvent* event) override;
    // The page's values from its controls (save) or into them (a page without values has
    // nothing to exchange).
    virtual void UpdateData(bool save) { (void)save; }
    // A click on box takes the page's values from its controls, then enables fields as flag
    // (the box's value on the page) says.
    void EnableByBox(QCheckBox* box, const int& flag, std::initializer_list<QWidget*> fields);

    // The page's controls by id (BuildControls makes them).
    std::map<int, QWidget*> m_controls;

private:
    int m_nLanguage;
    bool m_bKeepDialogKeys = false;
};

// Makes the page of a maker as a child of dialog.
using PageFactory = std::unique_ptr<CDsoPage> (*)(QWidget* dialog, int language);

template <class Page>
std::unique_ptr<CDsoPage> MakePage(QWidget* dialog, int language)
{
    return std::make_unique<Page>(dialog, language);
}

// The factory of a brand's page (dso::Brand), null for a maker without a page.
PageFactory PageFactoryOf(int brand);

} // namespace dso
