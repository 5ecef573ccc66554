// The filtered edits of the toolbar boxes: every typed character is looked at,
// only digits and backspace reach the numeric ones (a typed "," or "." is
// refused with the number-only balloon), and the number in the field after
// the key is checked against its range; a bad number brings a
// warning and a fixed text back into the field, all of it selected.
#pragma once
#include <string>

#include "filter_edit.h"

namespace velmora {

class CModelOptions;
class CVelmoraDoc;

// The range a numeric edit accepts and what it puts back.
struct NumberRule {
    int low = 1;
    int high = 1;
    bool emptyRefused = false;  // an empty text is refused even when 0 is in range
    std::string message;        // the warning's text
    std::string restoreText;
    int restoreValue = 0;
};

// Samples of RAM-size index 0..9 (indexes outside give the nearest end of the table).
int RamDepthOfIndex(int index);
// 16777215 / depth + 1, halved for model family 3 at index 5.
int MaxTriggerPages(int ramIndex, int modelFamily);
// The leading decimal digits of a text as a number (0 for none, saturated at INT_MAX).
int LeadingNumber(const std::string& text);

// The rules of the five value-keeping edits (options: the model option file, null when none).
NumberRule FontSizeRule(const CModelOptions* options);
NumberRule ItemHeightRule(const CModelOptions* options);
NumberRule TriggerCountRule();
NumberRule TriggerPosRule(const CModelOptions* options);
NumberRule PageCountRule(int ramIndex, int modelFamily, const CModelOptions* options);
// True when the field's text and its number pass the rule.
bool PassesRule(const NumberRule& rule, const std::string& text, int value);

// The model options of the running program, null when none are loaded.
const CModelOptions* LoadedModelOptions();

// An edit that passes every character (a right click does nothing).
class CToolbarEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CToolbarEdit(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The common part of the value-keeping edits: a filtered edit whose every typed character
// marks it modified; digits and backspace are passed on and checked, a decimal mark is refused
// with the number-only balloon, every other character is swallowed (the paste keys too).
class CNumberEdit : public CFilterEdit {
    Q_OBJECT
public:
    explicit CNumberEdit(int value, QWidget* parent = nullptr);
    bool SetValue(int value);
    bool SetModified(bool modified);
    int GetValue() const { return m_value; }
    bool IsModified() const { return m_modified; }

protected:
    // The rule for the key being checked.
    virtual NumberRule Rule() const = 0;
    void OnChar(QChar c, QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_value;
    bool m_modified = false;
};

class CFontSizeEdit : public CNumberEdit {
    Q_OBJECT
public:
    explicit CFontSizeEdit(QWidget* parent = nullptr) : CNumberEdit(12, parent) {}

protected:
    NumberRule Rule() const override;
};

class CItemHeightEdit : public CNumberEdit {
    Q_OBJECT
public:
    explicit CItemHeightEdit(QWidget* parent = nullptr) : CNumberEdit(18, parent) {}

protected:
    NumberRule Rule() const override;
};

class CTriggerPosEdit : public CNumberEdit {
    Q_OBJECT
public:
    explicit CTriggerPosEdit(QWidget* parent = nullptr) : CNumberEdit(18, parent) {}

protected:
    NumberRule Rule() const override;
};

// The trigger-count edit: 1 to 65535.
class CSuperEdit : public CNumberEdit {
    Q_OBJECT
public:
    explicit CSuperEdit(QWidget* parent = nullptr) : CNumberEdit(18, parent) {}

protected:
    NumberRule Rule() const override;
};

// The trigger-page edit: 1 to the page maximum of its document's RAM size.
class CPageCountEdit : public CNumberEdit {
    Q_OBJECT
public:
    explicit CPageCountEdit(QWidget* parent = nullptr) : CNumberEdit(18, parent) {}
    void SetDocument(const CVelmoraDoc* doc) { m_doc = doc; }
    const CVelmoraDoc* GetDocument() const { return m_doc; }

protected:
    NumberRule Rule() const override;

private:
    const CVelmoraDoc* m_doc = nullptr;
};

}  // namespace velmora
