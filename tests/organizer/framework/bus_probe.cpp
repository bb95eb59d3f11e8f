// A bus participant built as a module of its own (see bus_probe.h); the test opens two copies.
#include "tests/organizer/framework/bus_probe.h"

#include "organizer/framework/xqb_pluginmessager.h"
#include "platform/sys/process.h"

#include <map>
#include <string>

namespace {

struct TAnswer {
    INT Value = 0;
    bool Handled = false;
};

struct TProbe {
    std::string Name;
    // Null until setup has installed a function; write then drops the entry.
    TBusJournal Journal = nullptr;
    std::map<std::string, TAnswer> Answers;
    DWORD LastThread = 0;

    void write(const std::string& pEntry) const
    {
        if (Journal)
            Journal(pEntry.c_str());
    }

    // The entry is written before the answer is stored, so the journal shows the Result left by
    // earlier receivers. A text without an answer leaves both Result and the handled flag as they
    // were.
    void onFirst(const PPMDispatchData& pData, bool& pHandled)
    {
        LastThread = platform::sys::currentThreadId();
        const std::string text(pluginMessageText(*pData));
        write(Name + ".1:" + text + "@" + std::to_string(pData->Result));
        if (const auto it = Answers.find(text); it != Answers.end()) {
            pData->Result = it->second.Value;
            pHandled = it->second.Handled;
        }
    }

    void onSecond(const PPMDispatchData& pData, bool&) { write(Name + ".2:" + std::string(pluginMessageText(*pData))); }
};

TProbe& probe()
{
    // One object for the life of the module: the listeners are bound to its address, so setup
    // assigns new contents to it and does not create another.
    static TProbe p;
    return p;
}

void setup(const char* pName, TBusJournal pJournal)
{
    probe() = TProbe{};
    probe().Name = pName;
    probe().Journal = pJournal;
}

void start(HWND pHost)
{
    initPluginMessager(pHost, TPMDispatcher::method<&TProbe::onFirst>(&probe()));
}

void stop()
{
    donePluginMessager();
}

INT send(const char* pText, void* pData)
{
    return sendPluginMessage(pText, pData);
}

void answer(const char* pText, INT pAnswer, bool pHandled)
{
    probe().Answers[pText] = TAnswer{pAnswer, pHandled};
}

void addSecondListener()
{
    // The dispatcher exists only while the bus runs, so a call before start adds nothing and
    // reports nothing.
    if (TPMDispatcher* dispatcher = getPluginMessageDispatcher())
        dispatcher->addListener(TPMDispatcher::method<&TProbe::onSecond>(&probe()));
}

HWND window()
{
    return pluginMessagerWindow();
}

DWORD lastThread()
{
    return probe().LastThread;
}

const TBusProbeApi kApi{&setup, &start, &stop, &send, &answer, &addSecondListener, &window, &lastThread};

} // namespace

// The module is built with hidden visibility, so this function must be exported explicitly for
// dlsym to find it.
extern "C" __attribute__((visibility("default"))) const TBusProbeApi* busProbeApi()
{
    return &kApi;
}
