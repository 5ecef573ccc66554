// The drivers' test VISA library (see fake_visa.h).
#include "fake_visa.h"

#include "fake_log.h"
#include "platform/visa.h"

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Plays a VISA library with one instrument whose reads time out. The exported calls share one set
// of open object ids, one log and two fault switches, all guarded by g_mutex. An id is added by
// opening a manager, a session or a find list and removed by viClose, so a test can count what a
// driver left open. Calls on an id outside the set return VI_ERROR_INV_OBJECT. The VisaFake
// functions set the faults, read the log and the count, and clear everything.
std::mutex g_mutex;
std::vector<std::string> g_log;
std::set<ViObject> g_open;
// Ids start at 1, which leaves 0 free to mean no session.
ViObject g_next = 1;
bool g_openFails = false;
bool g_attributeFails = false;

// Takes no lock itself: the caller already holds g_mutex, and a std::mutex locked twice by one
// thread would deadlock. Log follows the same rule.
ViObject NewObject()
{
    const ViObject id = g_next++;
    g_open.insert(id);
    return id;
}

void Log(const std::string& line) { g_log.push_back(line); }

} // namespace

// C linkage keeps the names unmangled and default visibility exports them, so dlsym finds them by
// their plain names.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT void VisaFakeSetFaults(int openFails, int attributeFails)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_openFails = openFails != 0;
    g_attributeFails = attributeFails != 0;
}

FAKE_EXPORT int VisaFakeOpenSessions()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return int(g_open.size());
}

FAKE_EXPORT int VisaFakeLog(char* out, int size)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return fakelib::CopyLog(g_log, out, size);
}

FAKE_EXPORT void VisaFakeReset()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log.clear();
    g_open.clear();
    // Numbering restarts too, so the ids in a test's expected log do not depend on earlier tests.
    // An id kept from before the reset can then match a new object.
    g_next = 1;
    g_openFails = g_attributeFails = false;
}

FAKE_EXPORT ViStatus viOpenDefaultRM(ViSession* vi)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    *vi = NewObject();
    Log("viOpenDefaultRM -> " + std::to_string(*vi));
    return VI_SUCCESS;
}

FAKE_EXPORT ViStatus viFindRsrc(ViSession rm, const ViChar* expr, ViFindList* list, ViUInt32* count, ViChar* desc)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("viFindRsrc " + std::to_string(rm) + " " + expr);
    if (!g_open.count(rm))
        return VI_ERROR_INV_OBJECT;
    if (std::strncmp(expr, "USB", 3) != 0 && std::strncmp(expr, "GPIB", 4) != 0)
        return VI_ERROR_RSRC_NFOUND;
    // The copy has no length check, so desc needs room for the whole resource text and its final
    // zero.
    std::strcpy(desc, visafake::kResource);
    if (count)
        *count = 1;
    // A requested find list is an open object of its own and counts until it is closed with
    // viClose.
    if (list)
        *list = NewObject();
    return VI_SUCCESS;
}

FAKE_EXPORT ViStatus viOpen(ViSession rm, const ViChar* name, ViUInt32, ViUInt32, ViSession* vi)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A manager that is not open is refused before the log line is written, so such a call leaves
    // no trace in the log.
    if (!g_open.count(rm)) {
        *vi = 0;
        return VI_ERROR_INV_OBJECT;
    }
    *vi = g_openFails ? 0 : NewObject();
    Log("viOpen " + std::to_string(rm) + " " + name + " -> " + std::to_string(*vi));
    // With the fault on, the session is 0 and no id is used up, so the next successful open takes
    // the number this one would have had.
    return g_openFails ? VI_ERROR_RSRC_NFOUND : VI_SUCCESS;
}

FAKE_EXPORT ViStatus viClose(ViObject vi)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("viClose " + std::to_string(vi));
    // erase gives the number of ids removed, so closing the same object twice reports an error the
    // second time.
    return g_open.erase(vi) ? VI_SUCCESS : VI_ERROR_INV_OBJECT;
}

FAKE_EXPORT ViStatus viSetAttribute(ViObject vi, ViAttr, ViAttrState value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("viSetAttribute " + std::to_string(vi) + " " + std::to_string(value));
    if (!g_open.count(vi))
        return VI_ERROR_INV_OBJECT;
    return g_attributeFails ? VI_ERROR_NSUP_ATTR_STATE : VI_SUCCESS;
}

FAKE_EXPORT ViStatus viWrite(ViSession vi, const ViByte* buf, ViUInt32 count, ViUInt32* written)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The buffer need not end in a zero, so the text is built from exactly count bytes.
    Log("viWrite " + std::to_string(vi) + " " + std::string(reinterpret_cast<const char*>(buf), count));
    if (written)
        *written = count;
    return g_open.count(vi) ? VI_SUCCESS : VI_ERROR_INV_OBJECT;
}

FAKE_EXPORT ViStatus viRead(ViSession vi, ViByte*, ViUInt32, ViUInt32* read)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("viRead " + std::to_string(vi));
    if (read)
        *read = 0;
    // An open session times out with 0 bytes read, like an instrument that sends no answer.
    return g_open.count(vi) ? VI_ERROR_TMO : VI_ERROR_INV_OBJECT;
}

FAKE_EXPORT ViStatus viPrintf(ViSession vi, const ViChar* format, ...)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The format is logged as passed; the arguments after it are not filled in.
    Log("viPrintf " + std::to_string(vi) + " " + format);
    return g_open.count(vi) ? VI_SUCCESS : VI_ERROR_INV_OBJECT;
}

FAKE_EXPORT ViStatus viScanf(ViSession vi, const ViChar*, ...)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_open.count(vi) ? VI_ERROR_TMO : VI_ERROR_INV_OBJECT;
}
