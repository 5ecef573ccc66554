// The search state behind the Find window ("Waveform-Find", "Listing-Find"):
// the control states it reads, the scan index and first-search mark, the
// search range between two bars, the edge and level conditions of a channel,
// the value conditions of a bus and chains of bus values, the match count,
// the full-range texts and the checks of the value fields. No window here:
// the dialog hands its controls over and shows what comes back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

class CVelmoraDoc;
class CViewItem;
class IDocBus;

// What the window's controls hold when a command runs.
struct FindControls {
    int32_t rowId = -1;       // the Bus/Signal Name entry's row
    int condition = 0;        // index of the Find entry
    int busItemKind = 0;      // field kind of the Bus Item entry (0 for "Data" of a plain bus)
    std::string minText;      // Min Value
    std::string maxText;      // Max Value
    std::string chainText;    // chain of values (UTF-8)
    bool chainMode = false;
    int startEntry = 0;       // index of the Start At entry
    int endEntry = 0;         // index of the End At entry
    int movedBar = 1;         // bar of the When Found entry
};

// Condition indices of a channel row and of a bus row.
enum FindEdgeCondition { kFindRising = 0, kFindFalling, kFindEither, kFindHigh, kFindLow };
enum FindValueCondition { kFindEqual = 0, kFindNotEqual, kFindInRange, kFindNotInRange };

class CFindSearch {
public:
    // mode 1 waveform, 2 listing.
    CFindSearch(CVelmoraDoc* doc, int mode);

    FindControls& Controls() { return m_c; }
    const FindControls& Controls() const { return m_c; }
    CVelmoraDoc* GetDocument() const { return m_doc; }

    // ---- what the window shows
    // Bar moves go to the owner (position, bar index); the Min Value field is focused and
    // selected after a range warning.
    std::function<void(int position, int bar)> moveBar;
    std::function<void()> selectMinField;
    // The "Address: " read-out after the last found position (empty before).
    const std::string& GetAddressText() const { return m_address; }

    // ---- commands: Next (forward true) and Previous; Statistics gives the count, or -1 when
    // nothing is shown (capture running, entry error, no row).
    bool Search(bool forward);
    int Statistics();

    // ---- the scan state
    void SetFirstSearch() { m_firstSearch = true; }
    bool IsFirstSearch() const { return m_firstSearch; }
    int GetCurrentPosition() const { return m_position; }
    int GetScanIndex() const { return m_scanIndex; }
    // After a new capture: the next search starts at its bar again.
    bool TakeRestart();

    // ---- the value format and fields
    void SetValueFormat(int format) { m_format = format; }
    int GetValueFormat() const { return m_format; }
    int GetLastFormat() const { return m_lastFormat; }
    // The format from the document by mode (1 waveform, 2 listing, else 1).
    int DocumentFormat() const;
    // The bus module's number base for a kind (chain mode) or the Bus Item kind, else the
    // document's format; the last format follows.
    void UpdateFormatForKind(int kind);
    // The selected row, looked up by its id (null when the document no longer holds it), and
    // its bus (null for a channel row or a bus the document no longer holds).
    CViewItem* SelectedRow() const;
    IDocBus* SelectedBus() const;
    bool IsProtocolBus(const IDocBus* bus) const;
    // Member channels of the selected row; the value width of the fields; the maximum M.
    int RowChannelCount() const;
    int ValueWidth() const;
    uint32_t GetMaxValue() const;
    // Characters the value fields take (0: no limit).
    int GetValueTextLimit() const;
    // Full-range texts of the fields for the row and format.
    std::string MaxValueText() const;
    std::string MinValueText() const;
    // Index of the first character the format refuses in a field text, -1 when none.
    static int FindRefusedCharacter(const std::string& text, int format);

    // ---- texts to values
    static int HexTextToValue(const std::string& text, int64_t& value);
    static int DecimalTextToValue(const std::string& text, int64_t& value);
    static int BinaryTextToValue(const std::string& text, int64_t& value);
    static int AsciiTextToValue(const std::string& text, int64_t& value);
    // By the current format (Gray and complement over the row's channels); 0 ok, -1 error.
    int ParseValueText(const std::string& text, int64_t& value) const;
    int64_t TextToValue(const std::string& text) const;
    static bool IsSignedDecimalText(const std::string& text);
    // A record value's low 32 bits read as sign and magnitude over b bits.
    static int64_t SignMagnitudeValue(int64_t value, int bits);

    // ---- checks and chains (before every command)
    bool PrepareSearch();
    bool CheckSignedEntries();
    bool ParseChainText(const std::string& text);
    bool ParseSignedChainText(const std::string& text);
    bool CheckChainElement(const std::string& element);
    const std::vector<std::string>& ChainList() const { return m_chain; }
    // Full-width comma, question mark and colon as their ASCII characters.
    static std::string NormalizeFullWidth(const std::string& text, bool colon);

    // ---- the range
    int GetStartAtPos() const;
    int GetEndAtPos() const;
    bool MatchLevel(int level) const;

private:
    struct Records;
    struct ValueTest;

    bool RunSearch(CViewItem* row, IDocBus* bus);
    bool ScanChannel(int c);
    bool ScanBus(IDocBus* bus);
    bool ScanChain(IDocBus* bus);
    int CountBus(IDocBus* bus, int lo, int hi);
    int CountChain(IDocBus* bus, int lo, int hi);
    bool MatchRecord(ValueTest& test, IDocBus* bus, int64_t value, int kind);
    bool MatchChainElement(IDocBus* bus, int64_t value, int kind, size_t element);
    bool MatchChainField(IDocBus* bus, int64_t value, int kind, const std::string& element);
    void PrepareValueTest(ValueTest& test, IDocBus* bus);
    void ReportEntryError(ValueTest& test, bool protocol);
    void ReportRangeWarning(bool protocol);
    int DsPosition() const;
    int DpPosition() const;

    CVelmoraDoc* m_doc;
    int m_mode;
    FindControls m_c;
    int m_position = 0;
    int m_scanIndex = 0;
    int m_lastFormat = 1;
    bool m_errorShown = false;
    bool m_firstSearch = true;
    bool m_forward = false;
    bool m_counting = false;
    int m_from = 0;
    int m_to = 0;
    int m_format = 1;
    std::vector<std::string> m_chain;
    std::string m_address;
};

// Positions of the Start At and End At entries (lists Ds, [T,] A, B, bars 5 on and Dp, A, B,
// bars 5 on), shared by both search windows.
int FindStartAtPos(const CVelmoraDoc& doc, int entry);
int FindEndAtPos(const CVelmoraDoc& doc, int entry);
// Whether the Start At lists hold T: the capture is triggered and its trigger bar is visible.
bool IsTriggerBarListed(const CVelmoraDoc& doc);

// The trigger-relative index of a sample position that both search windows show:
// with trigger pages p - T + L x (pages - 1), else p - (L - a - 1) (a < L) or p + (a - L),
// a = L x (100 - percent) / 100 + the run's trigger delay.
int TriggerRelativeAddress(const CVelmoraDoc& doc, int position);

// The search windows' message-box texts by id (registered once).
void RegisterFindStrings();

}  // namespace velmora
