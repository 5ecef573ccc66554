#include "toolbar_edits.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <climits>
#include <cstdio>

#include "device_identity.h"
#include "filter_edit.h"
#include "doc_host.h"
#include "model_options.h"
#include "platform/message_box.h"
#include "platform/number_typing.h"
#include "platform/string_table.h"
#include "toolbar_strings.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

constexpr int kRamDepths[] = {2048, 16384, 32768, 65536, 131072, 262144, 524288, 1048576, 2097152, 4194304};
constexpr int kLargestHeight = 180;  // without an option file

// Maximum and message of the font-size and row-height edits.
NumberRule SizeRule(const CModelOptions* options, const char* restore, int restoreValue)
{
    RegisterToolbarStrings();
    // low stays at 1. Emptying the field therefore reads as 0 and is refused, although
    // emptyRefused is false.
    NumberRule r;
    if (options) {
        r.high = options->GetOption2(4);
        r.message = plat::LoadString(kIdsHeightRangeHead) + std::to_string(r.high) + "!";
    } else {
        r.high = kLargestHeight;
        r.message = plat::LoadString(kIdsHeightRange180);
    }
    r.restoreText = restore;
    r.restoreValue = restoreValue;
    return r;
}

}  // namespace

int RamDepthOfIndex(int index)
{
    constexpr int n = static_cast<int>(std::size(kRamDepths));
    // Clamps to the table: index -3 gives 2048 and index 12 gives 4194304.
    return kRamDepths[index < 0 ? 0 : index >= n ? n - 1 : index];
}

int MaxTriggerPages(int ramIndex, int modelFamily)
{
    // Index 0 gives 16777215 / 2048 + 1 = 8191 + 1 = 8192 pages. Index 5 gives 63 + 1 = 64, or 32
    // for model family 3.
    int max = 16777215 / RamDepthOfIndex(ramIndex) + 1;
    if (modelFamily == 3 && ramIndex == 5)
        max /= 2;
    return max;
}

// Stops at the first character that is not a digit: "50%" gives 50, while "" and "%5" give 0.
int LeadingNumber(const std::string& text)
{
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + (c - '0');
        // Tested after each digit, so v stays far below the limit of long long however long the
        // text is.
        if (v > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(v);
}

NumberRule FontSizeRule(const CModelOptions* options) { return SizeRule(options, "12", 12); }

NumberRule ItemHeightRule(const CModelOptions* options) { return SizeRule(options, "18", 18); }

NumberRule TriggerCountRule()
{
    RegisterToolbarStrings();
    return {1, 65535, false, plat::LoadString(kIdsCountRange), "1", 1};
}

NumberRule TriggerPosRule(const CModelOptions* options)
{
    RegisterToolbarStrings();
    // Option 10 at zero raises the lower end to 1, which also refuses an empty field, since that
    // reads as 0.
    if (options && options->GetOption(10) == 0)
        return {1, 99, false, plat::LoadString(kIdsPercentRange1to99), "50%", 50};
    // With the option file the field must hold a number; without one an empty field is 0.
    return {0, 100, options != nullptr, plat::LoadString(kIdsPercentRange), "50%", 50};
}

NumberRule PageCountRule(int ramIndex, int modelFamily, const CModelOptions* options)
{
    RegisterToolbarStrings();
    int n = MaxTriggerPages(ramIndex, modelFamily);
    // The smaller limit wins, and the message quotes it: 8192 pages with an option value of 500
    // gives " 1 ~ 500 ".
    if (options && options->GetOption2(0) < n)
        n = options->GetOption2(0);
    char middle[32];
    std::snprintf(middle, sizeof middle, " 1 ~ %d ", n);
    return {1, n, false, plat::LoadString(kIdsPageRangeHead) + middle + plat::LoadString(kIdsPageRangeTail), "1", 1};
}

bool PassesRule(const NumberRule& rule, const std::string& text, int value)
{
    if (rule.emptyRefused && text.empty())
        return false;
    return value >= rule.low && value <= rule.high;
}

// The pointer refers to the host's own object, so callers must not delete it. The Rule methods ask
// for it again each time instead of keeping it.
const CModelOptions* LoadedModelOptions()
{
    const IDocumentHost* host = GetDocumentHost();
    return host && host->GetModelOptions().IsLoaded() ? &host->GetModelOptions() : nullptr;
}

// ---- CToolbarEdit ----

CToolbarEdit::CToolbarEdit(QWidget* parent) : QLineEdit(parent) {}

void CToolbarEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        return;
    QLineEdit::mousePressEvent(event);
}

// Left empty so that the standard menu does not open from the keyboard either.
void CToolbarEdit::contextMenuEvent(QContextMenuEvent*) {}

// ---- CNumberEdit ----

CNumberEdit::CNumberEdit(int value, QWidget* parent) : CFilterEdit(parent), m_value(value)
{
    SetRightButtonIgnored(true);
}

// Sets the number only. The shown text stays as it is and no rule is applied, so the caller has to
// keep the two in step.
bool CNumberEdit::SetValue(int value)
{
    m_value = value;
    return true;
}

bool CNumberEdit::SetModified(bool modified)
{
    m_modified = modified;
    return true;
}

void CNumberEdit::OnChar(QChar c, QKeyEvent* e)
{
    m_modified = true;
    // A decimal mark in a field of whole numbers: refused with the number-only balloon, the
    // text as it was (and the rest of a dropped text with it), so "2,8" never becomes 28.
    if (IsDecimalMark(c)) {
        DecimalMarkRefused();
        return;
    }
    if (!IsAsciiDigit(c) && c != QChar(8))
        return;  // swallowed, the paste keys' characters too
    const NumberRule rule = Rule();
    PassOn(e);
    const std::string now = text().left(1023).toStdString();
    m_value = LeadingNumber(now);
    if (PassesRule(rule, now, m_value))
        return;
    plat::MessageBox(rule.message, plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
    PutBack(QString::fromStdString(rule.restoreText), true);
    m_value = rule.restoreValue;
}

void CNumberEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection where the system has one: swallowed as the paste
    // key is.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        event->accept();
        return;
    }
    CFilterEdit::mouseReleaseEvent(event);
}

NumberRule CFontSizeEdit::Rule() const { return FontSizeRule(LoadedModelOptions()); }

NumberRule CItemHeightEdit::Rule() const { return ItemHeightRule(LoadedModelOptions()); }

NumberRule CTriggerPosEdit::Rule() const { return TriggerPosRule(LoadedModelOptions()); }

NumberRule CSuperEdit::Rule() const { return TriggerCountRule(); }

NumberRule CPageCountEdit::Rule() const
{
    // Without a document index 0 applies, the smallest depth and so the largest page count.
    const int ram = m_doc ? m_doc->GetParam().GetRamSizeIndex() : 0;
    return PageCountRule(ram, CurrentIdentity().GetModelFamily(), LoadedModelOptions());
}

}  // namespace velmora
