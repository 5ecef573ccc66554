// Saves, recalls and text exports through the instrument, and the download of the files it
// stored by itself. The callers hold the link lock.
#include "ostrana/trace_files.h"
#include "trace_recording.h"

#include "ostrana/config_scope.h"
#include "ostrana/config_texts.h"
#include "ostrana/prog_aveugle.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace ostrana {

namespace {

// Runs each save, recall and export as a sequence of instrument calls on the session in g_context,
// with a message box on failure. A save has the instrument store a file, fetches it and removes
// the instrument's copy; a text export fetches into memory and hands the bytes to TraceText or
// RecordingText. A recall reads the PC file first, then sends and loads it, and on success sets
// entries of the shared data. g_context must be filled through TraceFiles() before these calls,
// though its hooks may stay empty.
TraceFileContext g_context;

// Wait cursor and message panel for the length of one operation.
class Busy {
public:
    explicit Busy(bool panel) : m_panel(panel)
    {
        if (g_context.waitCursor)
            g_context.waitCursor(true);
        if (m_panel && g_context.showMessagePanel)
            g_context.showMessagePanel(Texte(MsgAttente), Texte(MsgChargementEchantillons));
    }
    // Runs on early returns too, and undoes the constructor in reverse: panel first, then cursor.
    ~Busy()
    {
        if (m_panel && g_context.hideMessagePanel)
            g_context.hideMessagePanel();
        if (g_context.waitCursor)
            g_context.waitCursor(false);
    }
    // A copy would hide the panel and restore the cursor a second time.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool m_panel;
};

void CannotCreate() { Message(MsgErreur, MsgErreurCreationFichier); }

// A fetch that failed for another reason than the PC file (RecevoirFichier reports that).
bool FetchFailed(int r) { return r < 0 && r != kPcFileNotWritten; }

// Cuts towards zero and clamps to the int16 range, since converting a double outside it is
// undefined: -33.5 gives -33 and 40000 gives 32767. An infinity or NaN gives 0.
std::int16_t PositionCode(double position)
{
    if (!std::isfinite(position))
        return 0;
    const double t = std::trunc(position);
    return std::int16_t(t < -32768 ? -32768 : t > 32767 ? 32767 : t);
}

// Fetches the temporary file name into buffer and removes it; the data length, or 0 after
// the message of a failed store or fetch.
std::size_t FetchForExport(const std::string& name, int channel, std::vector<char>& buffer)
{
    const ViSession s = g_context.session;
    if (SauverTrace(s, name, channel) != 0) {
        CannotCreate();
        return 0;
    }
    std::size_t length = 0;
    if (RecevoirFichierBuff(s, name, buffer.data(), buffer.size(), &length) < 0) {
        CannotCreate();
        return 0;
    }
    SupprimerFichier(s, name, 1);
    return length;
}

void WriteExport(const std::string& path, TextExport kind, const std::string& text)
{
    if (kind == TextExport::BadFile)
        Message(TitreErreurFichier, MsgErreurLectureFichierDefauts);
    else if (!WriteTextFile(path, text))
        Message(TitreErreurFichier, MsgErreurCreationFichier);
}

} // namespace

TraceFileContext& TraceFiles() { return g_context; }

// Rejects what could lead out of the target folder: separators, and two dots together, even inside
// a name such as a..b. The loop needs unsigned char, as bytes above 0x7F would be negative in a
// signed char and fall under 0x20.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

void SauvegardeTraceTRCPER(const std::string& path, int channel)
{
    Busy busy(false);
    const ViSession s = g_context.session;
    // A failed store leaves no PC file: the instrument's temporary file may be an old one.
    if (SauverTrace(s, path, channel) != 0) {
        CannotCreate();
        return;
    }
    // The result is kept in r so that the instrument's file is removed after a failed fetch too,
    // before the box appears.
    const int r = RecevoirFichier(s, path, 1);
    SupprimerFichier(s, path, 1);
    if (FetchFailed(r))
        CannotCreate();
}

void SauvegardeTraceTXT(const std::string& path, int channel)
{
    Busy busy(false);
    const std::string name = std::string(kTempFile) + ".TRC";
    std::vector<char> buffer(kTraceExportBuffer, 0);
    const std::size_t length = FetchForExport(name, channel, buffer);
    if (length == 0)
        return;
    std::string text;
    // TraceText is given no length, so an image of another size must not reach it.
    const TextExport kind = length == kTrcFileSize
                                ? TraceText(reinterpret_cast<const std::uint8_t*>(buffer.data()), text)
                                : TextExport::BadFile;
    WriteExport(path, kind, text);
}

void RappelTraceTRCPER(const std::string& path, int memory)
{
    if (memory < 0 || memory > 3)
        return;
    Busy busy(true);
    const ViSession s = g_context.session;
    std::strncpy(FileNameMem[memory], FileNamePart(path).c_str(), sizeof FileNameMem[memory] - 1);
    FileNameMem[memory][sizeof FileNameMem[memory] - 1] = '\0';
    int r = LireInfoFichierTRCPER(path, dataTrace[memory], Signal[memory]);
    if (r == 0) {
        r = EnvoyerFichier(s, path);
        if (r == 0) {
            r = ChargerTrace(s, path, memory);
            SupprimerFichier(s, path, 1);
        }
    }
    if (r == 0) {
        data[MemoireAffichee[memory]] = 1;
        data[VoieActive[memory]] = 1;
        // One bit per memory: memory 2 sets 0x0004 and leaves the other bits.
        data[EtatVoies] |= std::uint16_t(1u << memory);
        data[Decadrage[memory]] = PositionCode(dataTrace[memory].Position);
    } else {
        Message(TitreErreurFichier, MsgErreurLectureFichierDefauts);
    }
}

void SauvegardeTraceREC(const std::string& path)
{
    Busy busy(true);
    const ViSession s = g_context.session;
    // An older file of this name goes first, so that the fetch cannot bring it back in place of
    // the new recording.
    SupprimerFichier(s, path, 1);
    if (SauverTrace(s, path, 0) != 0) {
        CannotCreate();
        return;
    }
    const int r = RecevoirFichier(s, path, 1);
    SupprimerFichier(s, path, 1);
    if (FetchFailed(r))
        CannotCreate();
}

void SauvegardeTraceTXTREC(const std::string& path)
{
    Busy busy(true);
    const std::string name = std::string(kTempFile) + ".REC";
    SupprimerFichier(g_context.session, name, 1);
    std::vector<char> buffer(kRecordingExportBuffer, 0);
    const std::size_t length = FetchForExport(name, 0, buffer);
    if (length == 0)
        return;
    std::string text;
    const TextExport kind = length == kRecFileSize
                                ? RecordingText(reinterpret_cast<const std::uint8_t*>(buffer.data()), text)
                                : TextExport::BadFile;
    WriteExport(path, kind, text);
}

void RappelTraceREC(const std::string& path)
{
    Busy busy(true);
    const ViSession s = g_context.session;
    // The file is read and checked before it goes to the instrument; a file that is no
    // recording leaves the instrument, the arrays and `data` as they were.
    Recording recording;
    int r = ReadRecording(path, recording);
    // ReadRecording has already shown its message for a negative result. A result of 1, a file
    // that cannot be opened, falls through to the message at the end, together with a failed send
    // or load.
    if (r < 0)
        return;
    if (r == 0) {
        r = EnvoyerFichier(s, path);
        if (r == 0) {
            r = ChargerTrace(s, path, 0);
            SupprimerFichier(s, path, 1);
        }
    }
    if (r == 0) {
        // The commit waits until the instrument has loaded the file, so a failed transfer leaves
        // the descriptors, headers and samples as they were.
        CommitRecording(recording, recorderPageId, dataTrace);
        for (int k = 0; k < 4; ++k) {
            data[MemoireAffichee[k]] = 1;
            data[VoieActive[k]] = 1;
        }
        data[EtatVoies] |= std::uint16_t(0x000F);
        char(&name)[40] = data[NomFichierRappele];
        std::strncpy(name, FileNamePart(path).c_str(), sizeof name);
    } else {
        Message(TitreErreurFichier, MsgErreurLectureFichierDefauts);
        if (g_context.memoryOff)
            g_context.memoryOff();
    }
}

// Returns count as given, with skipped names and failed fetches included.
int RapatriementFichiers(int count, const char (*names)[300])
{
    const ViSession s = g_context.session;
    for (int i = 0; i < count; ++i) {
        // strnlen stops at 300, so a name may fill its entry without a terminator.
        const std::string name(names[i], strnlen(names[i], 300));
        if (name.size() <= 4 || !IsPlainFileName(name))
            continue;
        // The length test above guarantees four characters here and at least one before them. The
        // comparison is case-sensitive, and an extension outside the three, .TRC for one, goes to
        // RepTrace.
        const std::string ext = name.substr(name.size() - 4);
        const std::string& folder = ext == ".CFG"   ? g_context.RepSetup
                                    : ext == ".FCT" ? g_context.RepFonction
                                    : ext == ".REC" ? g_context.RepRecorder
                                                    : g_context.RepTrace;
        const std::string path = folder + "/" + name;
        // The instrument keeps its file unless the PC file was written whole.
        if (RecevoirFichier(s, path, 0) >= 0)
            SupprimerFichier(s, path, 0);
    }
    return count;
}

} // namespace ostrana
