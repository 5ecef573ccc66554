// The Memory Analyzer's Export..., Import... and Merge... buttons.
#include <QTabBar>

#include <ctime>
#include <filesystem>

#include "memory_analyzer_dlg.h"
#include "memory_files.h"
#include "memory_merge_dlg.h"
#include "platform/message_box.h"
#include "platform/sheet_file.h"
#include "platform/string_table.h"
#include "platform/workbook.h"

namespace velmora {

namespace {

// Local time of the call, put by localtime_r into the function's own struct, so no shared static
// buffer is read.
std::tm Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Keeps only the last path component: the head of a written file names the file without its
// folder.
std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

void ShowOpenFailed()
{
    plat::MessageBox(plat::StringTable::Instance().LoadString(IDS_MEM_OPEN_FAILED), plat::kMessageBoxCaption,
                     plat::MB_ICONWARNING);
}

// A workbook that cannot be read: its text, and the command ends.
void ShowSheetError(const plat::CSheetFile& sheet)
{
    plat::MessageBox(sheet.GetFileError(), plat::kMessageBoxCaption, plat::MB_ICONERROR);
}

}  // namespace

// The velmora:: prefix is needed: inside the class the plain name finds this method and not the
// free function. A labels line replaces m_columnKinds, any other line leaves it as it was.
bool CMemoryAnalyzerDlg::ParseColumnKinds(const std::string& line, const std::string& separator)
{
    return velmora::ParseColumnKinds(line, separator, m_columnKinds);
}

void CMemoryAnalyzerDlg::OnExport()
{
    // Cleared ahead of the file dialog, so a cancelled export clears it too.
    m_foundFrameShown = false;
    // Must come before the dialog title and the open-failed text are loaded from the string table.
    RegisterMemFileStrings();
    const std::string path =
        ChooseMemFile(this, true, plat::StringTable::Instance().LoadString(IDS_MEM_EXPORT));
    if (path.empty())
        return;
    const int kind = HasTxtExtension(path) ? CMemFileKind::kText : CMemFileKind::kCsv;
    // The whole file is built in memory before the disk is touched, so the target is truncated
    // only when its new bytes are ready.
    const std::string bytes = BuildAnalyzerFile(kind, FileName(path), m_model.GetCurrentTable(), Today());
    if (!WriteWholeFile(path, bytes)) {
        ShowOpenFailed();
        return;
    }
    OpenMemFile(path);
}

void CMemoryAnalyzerDlg::OnImport()
{
    m_foundFrameShown = false;
    RegisterMemFileStrings();
    const std::string path =
        ChooseMemFile(this, false, plat::StringTable::Instance().LoadString(IDS_MEM_IMPORT));
    if (path.empty())
        return;
    // Owned here until it is handed to AddImportedTable: an early return drops it and the model
    // never holds a half-read table. m_columnKinds is different, as the readers change it
    // directly.
    auto table = std::make_unique<CMemGroupTable>();
    if (HasTxtExtension(path)) {
        std::vector<std::string> lines;
        if (!ReadTextLines(path, false, lines)) {
            ShowOpenFailed();
            return;
        }
        ImportTextLines(lines, *table, m_columnKinds);
    } else {
        // Read without the sheet file's backup: a backup rewrites the workbook (values only) or
        // replaces a ".bak" beside the file, and reading a file must leave it as it is.
        plat::CSheetFile sheet(path, kMemSheetName, false);
        if (!sheet.GetFileError().empty()) {
            ShowSheetError(sheet);
            return;
        }
        // Only a file that is no workbook stops here; a workbook that gave an error text was
        // already reported above.
        if (!sheet.IsLoaded() && !sheet.IsWorkbook()) {
            ShowOpenFailed();
            return;
        }
        ImportSheetRows(sheet, *table, m_columnKinds);
    }
    AddImportedTable(std::move(table));
}

// Takes ownership of the table and makes it the current one. A table without rows is dropped and
// the display stays as it was.
void CMemoryAnalyzerDlg::AddImportedTable(std::unique_ptr<CMemGroupTable> table)
{
    if (table->GetRowCount() == 0)
        return;
    SetCellsPerRow(*table);
    // The plain pointer is taken before the move empties the unique_ptr; it stays valid because
    // the move hands over the object without relocating it.
    CMemGroupTable* t = table.get();
    m_model.ImportedTables().push_back(std::move(table));
    m_model.SetCurrentTable(t);
    RefreshDisplay();
    m_tabs->setCurrentIndex(m_tabs->count() - 1);
    m_model.SetNotBusTable(true);
}

void CMemoryAnalyzerDlg::OnMerge()
{
    m_foundFrameShown = false;
    RegisterMemFileStrings();
    std::string objectPath, mergePath;
    {
        // The inner block ends the dialog before any file is read, so the paths are copied out
        // first.
        CMergeDlg dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        objectPath = dlg.GetObjectFilePath();
        mergePath = dlg.GetMergeFilePath();
    }
    // The dialog's OK does not check that both files were chosen, so an empty path is caught here.
    if (objectPath.empty() || mergePath.empty()) {
        ShowOpenFailed();
        return;
    }
    // The result is written as analyzer text: never over a workbook.
    if (plat::WorkbookFormatOf(objectPath) != plat::WorkbookFormat::kNone) {
        plat::MessageBox(kMemMergeFailText, plat::kMessageBoxCaption, plat::MB_ICONERROR);
        return;
    }
    CMemGroupTable object, merge;
    // Tells a sheet error that ReadSheetTable has already shown from other failures. Without it
    // the user would get the merge-fail box on top of the sheet's own message.
    m_sheetOpenFailed = false;
    // Object first, then merge: both readings pass the same m_columnKinds, so the second starts
    // with what the first left there.
    const bool objectRead = EndsWithTxt(objectPath) ? ReadTextTable(object, objectPath)
                                                    : ReadSheetTable(object, objectPath);
    if (m_sheetOpenFailed)
        return;
    const bool mergeRead = EndsWithTxt(mergePath) ? ReadTextTable(merge, mergePath) : ReadSheetTable(merge, mergePath);
    if (m_sheetOpenFailed)
        return;
    if (objectRead && mergeRead)
        MergeAndSave(object, merge, objectPath);
    else
        plat::MessageBox(kMemMergeFailText, plat::kMessageBoxCaption, plat::MB_ICONERROR);
}

bool CMemoryAnalyzerDlg::ReadTextTable(CMemGroupTable& table, const std::string& path)
{
    std::vector<std::string> lines;
    // Opened for writing as well, so a read-only file is refused before any merging. This holds
    // for the file to merge too, though only the object file is written.
    if (!ReadTextLines(path, true, lines)) {
        ShowOpenFailed();
        return false;
    }
    return MergeTextLines(lines, table, m_columnKinds);
}

bool CMemoryAnalyzerDlg::ReadSheetTable(CMemGroupTable& table, const std::string& path)
{
    plat::CSheetFile sheet(path, kMemSheetName, false);  // no backup: see OnImport
    if (!sheet.GetFileError().empty()) {
        ShowSheetError(sheet);
        m_sheetOpenFailed = true;
        return false;
    }
    // A file or sheet that could not be read is a failed read, not an empty table.
    if (!sheet.IsLoaded())
        return false;
    return MergeSheetRows(sheet, table, m_columnKinds);
}

// Writes the result over the object file. The object table is completed in place before the write,
// so it stays changed when the write fails.
bool CMemoryAnalyzerDlg::MergeAndSave(CMemGroupTable& object, const CMemGroupTable& merge, const std::string& path)
{
    // The same refusal as in OnMerge, repeated so that this method keeps the rule whoever calls
    // it.
    if (plat::WorkbookFormatOf(path) != plat::WorkbookFormat::kNone)
        return false;
    MergeTables(object, merge);
    // The test that chose the reader also chooses the layout, so the object file is written back
    // in the layout it was read in.
    const int kind = EndsWithTxt(path) ? CMemFileKind::kText : CMemFileKind::kCsv;
    if (!WriteWholeFile(path, BuildAnalyzerFile(kind, FileName(path), &object, Today()))) {
        ShowOpenFailed();
        return false;
    }
    OpenMemFile(path);
    return true;
}

}  // namespace velmora
