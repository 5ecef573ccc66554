// The one road of both exports (packet list and waveform): the part file in
// text mode with its write hook and its stop check, the header lines the two
// headers share, the run over the part files with its failures and its stop,
// and the modal busy indicator that stays up until the export has ended.
#pragma once
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CParamClass;

namespace plat {
class CSafeFile;
}

namespace velmora {

class CExportPin;
class CVelmoraDoc;
class ILoadingIndicator;

// A part file as a text-mode file: every "\n" of a text reaches the disk as CR LF.
class CExportPartFile {
public:
    using WriteFn = std::function<size_t(const void* data, size_t size, FILE* file)>;
    // write: unset for fwrite. cancel: the flag that asks the export to stop (null: never).
    CExportPartFile(FILE* file, WriteFn write, const std::atomic<bool>* cancel = nullptr);
    // Text with "\n" line ends; false once a write has failed.
    bool WriteText(const std::string& text);
    // Text whose line ends are CR LF already.
    bool WriteRaw(const char* data, size_t size);
    // Writes out once it has grown large and empties it (a writer calls it after each record).
    bool Spill(std::string& out);
    bool Ok() const { return m_ok; }
    // The system's error number of the write that failed (0 while none has).
    int Error() const { return m_error; }
    // The check a writer makes before each record: true once the export has been asked to stop
    // (the part then ends unfinished, Stopped) or a write has failed.
    bool Stop();
    bool Stopped() const { return m_stopped; }

private:
    bool Put(const char* data, size_t size);
    FILE* m_file;
    WriteFn m_write;
    const std::atomic<bool>* m_cancel;
    bool m_ok = true;
    bool m_stopped = false;
    int m_error = 0;
};

// ---- the lines both headers write alike ----
// CSV only a line of rows + 1 commas; the export banner, an empty line, "//Filename: name" and
// the "//File size:" line.
void AppendHeaderOpening(std::string& out, int rows, bool csv, const std::string& fileName);
// 136 "-" and the "// File created on:" line with today's date.
void AppendHeaderRuleAndDate(std::string& out);
// The sampling-mode and the sampling-rate line of the document.
void AppendSamplingLines(std::string& out, const CVelmoraDoc& doc);
// "// Trigger Properties: Trigger position = N%".
void AppendTriggerPositionLine(std::string& out, const ::CParamClass& p);
// The port thresholds after "Trigger level": A and B for the sixteen-channel families and the
// compression of the other kind, A to C for compression of kind 1, else A to D. format takes the
// port letter and the voltage; the last port of four is written with lastFormat, and a list of
// two or three ends with a line feed.
void AppendPortThresholds(std::string& out, const ::CParamClass& p, const char* format, const char* lastFormat);

// ---- the run over the part files ----
// Where the parts of an export go.
struct ExportPartPlan {
    bool folder = false;      // the parts go into a new folder
    std::string folderPath;
    std::string base;         // part paths are base [+ "_k"] + extension
    std::string extension;    // the chosen path's last four characters
    bool numbered = false;    // names carry "_k"
};
// The plan for path and count records with perFile records a file: more records than one file
// holds go into a folder named after the file, as numbered parts; otherwise the one file has
// the chosen name.
ExportPartPlan PlanExportParts(const std::string& path, long long count, int perFile);
std::string ExportPartPath(const ExportPartPlan& plan, int part);

// The life of an export's part files, in one place for both exports: the folder of a split
// export (made new; removed again only when this export made it, and only while empty), each
// part written as a new file beside its name and finished there, and the names taken by the
// finished parts together. Nothing that stood before the export is removed or changed unless a
// finished part takes its name in a commit; what is not committed goes with the object.
class CExportParts {
public:
    explicit CExportParts(ExportPartPlan plan);
    ~CExportParts();
    CExportParts(const CExportParts&) = delete;
    CExportParts& operator=(const CExportParts&) = delete;
    // Makes the folder of a split export (nothing to do for one file); false after showing why
    // not: the catalog text when it exists already, the file failure text for any other cause.
    bool MakeFolder(const std::string& chosenPath);
    // Opens the new file of part k (the part before, unless finished, goes); null (error set)
    // when it cannot be made.
    FILE* Open(int part, int& error);
    // The open part is whole: it waits for the commit. False (error set, its file gone) when the
    // disk refused its data.
    bool Finish(int& error);
    // The open part goes unfinished.
    void Drop();
    // The finished parts take their names, in order; false (error set) when one could not: it
    // and the later ones go, the earlier ones keep their names.
    bool Commit(int& error);
    // Every new file goes, and the folder the export made when nothing else is in it.
    void Abandon();
    void RemoveFolderIfEmpty();

private:
    ExportPartPlan m_plan;
    bool m_madeFolder = false;
    std::unique_ptr<plat::CSafeFile> m_current;
    std::vector<std::unique_ptr<plat::CSafeFile>> m_finished;
};

// One export as the road runs it.
struct ExportRun {
    std::string path;  // as chosen (for the folder message)
    ExportPartPlan plan;
    int parts = 1;
    bool openWhenDone = false;
    // Writes part k (its name without folder) into the file; the header goes into part 0.
    std::function<void(int part, const std::string& fileName, CExportPartFile& file)> writePart;
};

// Writes the parts one after another on the calling thread; once all are whole they take their
// names together. A part the stop request cut short goes; the parts before it take their names,
// part 0 stamped with its size. A folder or part that cannot be made or written ends the export
// with its message and leaves nothing of it: every file that stood before stays as it was. The pin
// (null: the export reads no document) is let go last, which ends the busy indicator. False
// when the export failed.
bool RunExportParts(const ExportRun& run, std::unique_ptr<CExportPin> pin);

// UI thread: runs the indicator modally, bound to the document so that Escape asks the export
// to stop, until the document's export has ended; an export that has ended already leaves it
// down.
void RunIndicatorUntilExportEnds(CVelmoraDoc& doc, ILoadingIndicator& indicator);

}  // namespace velmora
