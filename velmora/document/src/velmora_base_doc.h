// The base of a capture document: the row tree, the selection, the project
// header texts, the file version and where the data came from.
#pragma once
#include "doc_view.h"
#include "view_hints.h"
#include "view_item.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

using CViewItemList = std::vector<std::unique_ptr<CViewItem>>;

class CVelmoraBaseDoc {
public:
    static constexpr int32_t kFileVersion = 31100;  // version of a new or captured document
    static constexpr size_t kTimeSize = 10;
    static constexpr size_t kDateSize = 10;
    static constexpr size_t kFileNameSize = 20;
    static constexpr size_t kTitleSize = 50;
    static constexpr size_t kAuthorSize = 20;
    static constexpr size_t kMemoSize = 150;

    CVelmoraBaseDoc();
    virtual ~CVelmoraBaseDoc();
    CVelmoraBaseDoc(const CVelmoraBaseDoc&) = delete;
    CVelmoraBaseDoc& operator=(const CVelmoraBaseDoc&) = delete;

    // ---- document life ----
    // Initialises a new document; false when initialisation fails.
    virtual bool OnNewDocument();
    // Initialises the document for a new capture.
    virtual bool InitDocument();
    // Appends one default row per channel of the channel count.
    virtual void CreateDefaultChannels();
    // True while the document holds changes that were not saved.
    virtual bool IsModified() const { return m_bModified; }
    // Marks the document changed (or saved).
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // ---- views ----
    // Adds a view to the document's view list.
    void AddView(CDocView* view);
    // Removes a view from the list.
    void RemoveView(CDocView* view);
    // A copy of the view list, in the order the views were added.
    std::vector<CDocView*> GetViews() const;
    // Sends a hint to every view but the sender.
    void UpdateAllViews(CDocView* sender, int hint = 0, const CViewHint* detail = nullptr);
    // True when a view of that kind is in the list.
    bool HasViewOfKind(DocViewKind kind) const;

    // ---- row queries ----
    // The row at an index, null outside the list.
    CViewItem* GetViewItem(int index) const;
    int GetViewItemCount() const { return static_cast<int>(m_rows.size()); }
    // First row with the id, null if none.
    CViewItem* FindViewItemById(int32_t id) const;
    // Index of the first row with the id, -1 if none.
    int FindViewItemIndex(int32_t id) const;
    // Index of the first row attached to the tree item, -1 if none.
    int FindRowByTreeItem(TreeItemHandle item) const;
    // The selected row, null when the selection is outside the list.
    CViewItem* GetSelectedViewItem() const;
    // Number of rows whose bus id is the group's id.
    int GetChildItemCount(const CViewItem* group) const;
    // The n-th member row of the group (list order), null outside 0..count-1.
    CViewItem* GetChildItem(const CViewItem* group, int n) const;
    // Number of the group's members whose channel is below the channel count.
    int GetChildChannelCount(const CViewItem* group) const;
    // The group row of a member row (null for null or a free row).
    CViewItem* GetParentItem(const CViewItem* row) const;
    // Highest row id in the list (unsigned comparison), 0 for an empty list.
    int32_t GetMaxViewItemId() const;

    // ---- shown-row navigation ----
    int GetShownItemCount() const;
    // Index of the first shown row, -1 when none.
    int GetFirstShownRow() const;
    // Index of the last shown row, -1 when none.
    int GetLastShownRow() const;
    // Index of the first shown row (scanning until a missing row), -1 when none.
    int FindFirstShownRow() const;
    // Next shown row after i, i itself when none.
    int GetNextShownRow(int i) const;
    // Previous shown row before i, i itself when none.
    int GetPrevShownRow(int i) const;
    // Index of the n-th shown row, 0 when fewer rows are shown.
    int GetShownRowIndex(int n) const;
    // Position of the current row among the shown rows.
    int GetCurrentShownRow() const;
    // Rows to move from the current row so that n shown rows are passed (signed).
    int CountRowsToShownStep(int n) const;

    // ---- row edits ----
    // Takes the row at index out of the list (caller owns it); null when there is none.
    virtual std::unique_ptr<CViewItem> RemoveViewItem(int index);
    // Inserts the row before index.
    virtual bool InsertViewItem(int index, std::unique_ptr<CViewItem> row);
    // Takes a group row and its members out of the list; null for a channel row or a bad index.
    virtual std::unique_ptr<CViewItemList> DetachViewItemGroup(int index);
    // Inserts rows in order before index.
    virtual bool InsertViewItemGroup(int index, CViewItemList rows);
    // Where the row belongs among the group's members (0: its data channel is taken);
    // unless dryRun the row joins the group there.
    virtual int AddChannelToGroup(int groupIndex, std::unique_ptr<CViewItem>& row, bool dryRun);
    // Shows the members of a collapsed group.
    bool ExpandGroup(int index);
    // Hides the members of an expanded group.
    bool CollapseGroup(int index);
    // Appends a row at the end of the list.
    void AppendViewItem(std::unique_ptr<CViewItem> row);
    // Deletes every row.
    void ClearViewItems();

    // ---- accessors ----
    int32_t GetFileVersion() const { return m_nFileVersion; }
    void SetFileVersion(int32_t v) { m_nFileVersion = v; }
    // 0 the waveform-frame flag, 1 the listing-frame flag, any other -1.
    int32_t GetFrameId(int kind) const;
    // Sets a frame flag; other kinds are ignored.
    void SetFrameId(int kind, int32_t value);
    int32_t GetChannelCount() const { return m_nChannelCount; }
    void SetChannelCount(int32_t n) { m_nChannelCount = n; }
    int32_t GetPositionMode() const { return m_nPositionMode > 0 ? m_nPositionMode : 1; }
    void SetPositionMode(int32_t m) { m_nPositionMode = m; }
    bool IsDemoData() const { return m_bDemoData != 0; }
    void SetDemoData(int v) { m_bDemoData = static_cast<uint8_t>(v); }
    bool IsReadOnlyFile() const { return m_bReadOnlyFile != 0; }
    void SetReadOnlyFile(int v) { m_bReadOnlyFile = static_cast<uint8_t>(v); }
    bool IsSaveOverride() const { return m_bSaveOverride != 0; }
    void SetSaveOverride(int v) { m_bSaveOverride = static_cast<uint8_t>(v); }
    int32_t GetModelId() const { return m_nModelId; }
    void SetModelId(int32_t id) { m_nModelId = id; }
    int32_t GetCurrentRow() const { return m_nCurrentRow; }
    void SetCurrentRow(int32_t r) { m_nCurrentRow = r; }
    int32_t GetSelectedRow() const { return m_nSelectedRow; }
    void SetSelectedRow(int32_t r) { m_nSelectedRow = r; }
    void* GetWaveFrame() const { return m_pWaveFrame; }
    void SetWaveFrame(void* frame) { m_pWaveFrame = frame; }
    void* GetListFrame() const { return m_pListFrame; }
    void SetListFrame(void* frame) { m_pListFrame = frame; }

    // Header texts (zero-terminated, at most the field's width with the terminator).
    const char* GetHeaderTime() const { return m_szTime; }
    const char* GetHeaderDate() const { return m_szDate; }
    const char* GetHeaderFileName() const { return m_szFileName; }
    const char* GetHeaderTitle() const { return m_szTitle; }
    const char* GetHeaderAuthor() const { return m_szAuthor; }
    const char* GetHeaderMemo() const { return m_szMemo; }
    void SetHeaderTime(const char* t) { CopyText(m_szTime, kTimeSize, t); }
    void SetHeaderDate(const char* t) { CopyText(m_szDate, kDateSize, t); }
    void SetHeaderFileName(const char* t) { CopyText(m_szFileName, kFileNameSize, t); }
    void SetHeaderTitle(const char* t) { CopyText(m_szTitle, kTitleSize, t); }
    void SetHeaderAuthor(const char* t) { CopyText(m_szAuthor, kAuthorSize, t); }
    void SetHeaderMemo(const char* t) { CopyText(m_szMemo, kMemoSize, t); }

    // ---- project file ----
    // The 296-byte header block after the file version, both directions.
    void SerializeHeader(plat::CArchive& ar);
    // Header texts of a new document: clock time and date, "File Name", the computer name, "case lemma".
    void InitFileInfo();
    // Sets the time and date texts from the local clock.
    void SetHeaderClock();

    // Whether a project file of model m and version v may be opened; shows the refusal.
    bool CheckFileModel(int32_t fileModelId, int32_t fileVersion, const std::string& filePath,
                        int32_t extra = -1) const;

protected:
    // Copies a text into a fixed field, zero after the terminator.
    static void CopyText(char* field, size_t size, const char* text);
    // Current and selected row after an edit that took rows out.
    void ResetSelectionAfterRemove(int countBefore);

    int32_t m_nWaveFrameOpen = 0;
    int32_t m_nListFrameOpen = 0;
    int32_t m_nCurrentRow = -1;
    int32_t m_nSelectedRow = -1;
    int32_t m_nChannelCount = 0;
    int32_t m_nFileVersion = kFileVersion;
    uint8_t m_bDemoData = 0;
    uint8_t m_bReadOnlyFile = 0;
    uint8_t m_bSaveOverride = 0;
    int32_t m_nModelId = 0;
    char m_szTime[kTimeSize] = {};
    char m_szDate[kDateSize] = {};
    char m_szFileName[kFileNameSize] = {};
    char m_szTitle[kTitleSize] = {};
    char m_szAuthor[kAuthorSize] = {};
    char m_szMemo[kMemoSize] = {};
    int32_t m_nPositionMode = 1;
    CViewItemList m_rows;       // owned; touched on the UI thread only
    void* m_pWaveFrame = nullptr;
    void* m_pListFrame = nullptr;

private:
    std::atomic<bool> m_bModified{false};
    mutable std::mutex m_viewsMutex; // the view list is walked from the capture thread too
    std::vector<CDocView*> m_views;
};

// Name of default row i: "A0".."P7".
std::string DefaultRowName(int i);
// Colour (COLORREF) of default row i.
uint32_t DefaultRowColor(int i);

} // namespace velmora
