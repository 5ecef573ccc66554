// Drop-down combo boxes whose edit part is one of the toolbar edits; the
// toolbars, the trigger pages and the common setup page use them.
#pragma once
#include <QComboBox>

#include "toolbar_edits.h"

namespace velmora {

// The shared part: an editable box that adds nothing to its list on Enter.
class CEditCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CEditCombo(QWidget* parent);
    // The text of the edit part.
    QString GetWindowText() const { return currentText(); }
    void SetWindowText(const QString& text) { setEditText(text); }

protected:
    // Takes the edit as the box's edit part.
    void Install(QLineEdit* edit);
};

class CToolbarCombo : public CEditCombo {
    Q_OBJECT
public:
    explicit CToolbarCombo(QWidget* parent = nullptr) : CEditCombo(parent), m_edit(new CToolbarEdit) { Install(m_edit); }
    CToolbarEdit* Edit() const { return m_edit; }

private:
    CToolbarEdit* m_edit;
};

class CPageCountCombo : public CEditCombo {
    Q_OBJECT
public:
    explicit CPageCountCombo(QWidget* parent = nullptr) : CEditCombo(parent), m_edit(new CPageCountEdit) { Install(m_edit); }
    CPageCountEdit* Edit() const { return m_edit; }
    // The document whose RAM size bounds the page count; handed on to the edit part.
    void SetDocument(const CVelmoraDoc* doc)
    {
        m_doc = doc;
        m_edit->SetDocument(doc);
    }
    const CVelmoraDoc* GetDocument() const { return m_doc; }

private:
    CPageCountEdit* m_edit;
    const CVelmoraDoc* m_doc = nullptr;
};

class CTriggerCountCombo : public CEditCombo {
    Q_OBJECT
public:
    explicit CTriggerCountCombo(QWidget* parent = nullptr) : CEditCombo(parent), m_edit(new CSuperEdit) { Install(m_edit); }
    CSuperEdit* Edit() const { return m_edit; }

private:
    CSuperEdit* m_edit;
};

class CTriggerPosCombo : public CEditCombo {
    Q_OBJECT
public:
    explicit CTriggerPosCombo(QWidget* parent = nullptr) : CEditCombo(parent), m_edit(new CTriggerPosEdit) { Install(m_edit); }
    CTriggerPosEdit* Edit() const { return m_edit; }

private:
    CTriggerPosEdit* m_edit;
};

class CItemHeightCombo : public CEditCombo {
    Q_OBJECT
public:
    explicit CItemHeightCombo(QWidget* parent = nullptr) : CEditCombo(parent), m_edit(new CItemHeightEdit) { Install(m_edit); }
    CItemHeightEdit* Edit() const { return m_edit; }

private:
    CItemHeightEdit* m_edit;
};

class CFontSizeCombo : public CEditCombo {
    Q_OBJECT
public:
    explicit CFontSizeCombo(QWidget* parent = nullptr) : CEditCombo(parent), m_edit(new CFontSizeEdit) { Install(m_edit); }
    CFontSizeEdit* Edit() const { return m_edit; }

private:
    CFontSizeEdit* m_edit;
};

}  // namespace velmora
