// Window classes per module, creation and destruction messages, enumeration, class names and texts.
#include "platform/win/lasterror.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

struct Call {
    HWND hWnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
// Message log shared by recordingProc and failCreateProc. It keeps growing across tests, so a test
// clears it right before the action whose messages it checks. There is no lock: when a worker
// thread creates a window of a recording class, the main thread is waiting in join.
std::vector<Call> g_calls;
void* g_createParams = nullptr;

// Logs each message before handling it, so those passed on to DefWindowProc are recorded too. The
// answer 41 to WM_USER tells a test that this procedure ran and not otherModuleProc, which answers
// 42.
LRESULT recordingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_calls.push_back({hWnd, msg, wParam, lParam});
    // For WM_CREATE, lParam points to the creation data, and lpCreateParams is the last argument
    // given to CreateWindow. The message still goes on to DefWindowProc below.
    if (msg == WM_CREATE)
        g_createParams = reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams;
    if (msg == WM_USER)
        return 41;
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

LRESULT otherModuleProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER)
        return 42;
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// Lets WM_NCCREATE pass and refuses at WM_CREATE, so creation is cancelled when the window already
// has a handle and has to be taken down again.
LRESULT failCreateProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_calls.push_back({hWnd, msg, wParam, lParam});
    if (msg == WM_CREATE)
        return -1;
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// These values serve only as distinct keys for class registration; nothing in these tests reads
// memory through them.
const HINSTANCE kModuleA = reinterpret_cast<HINSTANCE>(0x1000);
const HINSTANCE kModuleB = reinterpret_cast<HINSTANCE>(0x2000);

// Registers a class for the fixture's lifetime; every window of it is destroyed first.
class ClassScope {
public:
    ClassScope(const char16_t* name, HINSTANCE instance, WNDPROC proc) : m_name(name), m_instance(instance)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.lpszClassName = name;
        m_atom = RegisterClass(&wc);
    }
    ~ClassScope()
    {
        // Windows go before the class, because UnregisterClass refuses while a window of the class
        // exists. IsWindow skips null entries from failed creations and handles that a test, or
        // the destruction of a parent, has already ended.
        for (HWND h : m_windows)
            if (IsWindow(h))
                DestroyWindow(h);
        // A zero atom means the registration was refused. Unregistering anyway could remove a
        // class of the same name that somebody else registered.
        if (m_atom)
            UnregisterClass(m_name.c_str(), m_instance);
    }
    ATOM atom() const { return m_atom; }
    HWND create(const char16_t* text = u"", HWND parent = nullptr, void* param = nullptr)
    {
        HWND h = CreateWindow(m_name.c_str(), text, 0, 0, 0, 0, 0, parent, nullptr, m_instance, param);
        // The handle is stored even when creation failed; the destructor sorts out null and stale
        // entries.
        m_windows.push_back(h);
        return h;
    }

private:
    std::u16string m_name;
    HINSTANCE m_instance;
    ATOM m_atom = 0;
    std::vector<HWND> m_windows;
};

// Collects every window an enumeration reports into the vector lp points to.
BOOL collect(HWND h, LPARAM lp)
{
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

std::vector<HWND> enumerateAll()
{
    std::vector<HWND> out;
    // The callback runs before EnumWindows returns, so it can fill a local vector through its
    // address.
    EnumWindows(&collect, reinterpret_cast<LPARAM>(&out));
    return out;
}

std::vector<HWND> enumerateThread(DWORD thread)
{
    std::vector<HWND> out;
    EnumThreadWindows(thread, &collect, reinterpret_cast<LPARAM>(&out));
    return out;
}

std::u16string className(HWND h)
{
    char16_t buffer[256];
    const int n = GetClassName(h, buffer, 256);
    // The returned count excludes the terminator, so it is exactly the length of the name.
    return std::u16string(buffer, n);
}

} // namespace

TEST(WindowClasses, AreRegisteredPerModuleAndComparedIgnoringCase)
{
    ClassScope a(u"xqb_testmessager", kModuleA, recordingProc);
    ASSERT_NE(a.atom(), 0);

    // The same module again, in other letter case: refused.
    WNDCLASS again{};
    again.lpfnWndProc = recordingProc;
    again.hInstance = kModuleA;
    again.lpszClassName = u"XQB_TestMessager";
    // Clearing the error first makes sure that the code checked below comes from this call and is
    // not left over from an earlier one.
    SetLastError(0);
    EXPECT_EQ(RegisterClass(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    // Another module may register the same name; each module's windows get its own procedure.
    ClassScope b(u"XQB_TESTMESSAGER", kModuleB, otherModuleProc);
    ASSERT_NE(b.atom(), 0);
    HWND ha = a.create();
    HWND hb = b.create();
    // The class names differ only in letter case, so the answers 41 and 42 show that the module
    // instance decided which procedure each window got.
    EXPECT_EQ(SendMessage(ha, WM_USER, 0, 0), 41);
    EXPECT_EQ(SendMessage(hb, WM_USER, 0, 0), 42);
    EXPECT_EQ(className(hb), u"XQB_TESTMESSAGER"); // as registered

    // A module's class is not found through another module's instance.
    SetLastError(0);
    EXPECT_EQ(CreateWindow(u"xqb_testmessager", u"", 0, 0, 0, 0, 0, nullptr, nullptr,
                           reinterpret_cast<HINSTANCE>(0x3000), nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    WNDCLASS info{};
    // The lookup ignores case as well: the name is spelled differently from the registration, yet
    // it yields the procedure of kModuleB and not that of kModuleA.
    ASSERT_TRUE(GetClassInfo(kModuleB, u"xqb_TestMessager", &info));
    EXPECT_EQ(info.lpfnWndProc, &otherModuleProc);
}

TEST(WindowClasses, UnregisterRefusesWhileWindowsExistAndUnknownNames)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = recordingProc;
    wc.hInstance = kModuleA;
    wc.lpszClassName = u"unreg_test";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND h = CreateWindow(u"unreg_test", u"", 0, 0, 0, 0, 0, nullptr, nullptr, kModuleA, nullptr);
    ASSERT_NE(h, nullptr);

    SetLastError(0);
    // A refused call leaves the class registered, which is why the same request succeeds once the
    // window is destroyed. That second call also uses other letter case.
    EXPECT_FALSE(UnregisterClass(u"unreg_test", kModuleA));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    ASSERT_TRUE(DestroyWindow(h));
    EXPECT_TRUE(UnregisterClass(u"UNREG_TEST", kModuleA));
    SetLastError(0);
    EXPECT_FALSE(UnregisterClass(u"unreg_test", kModuleA));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    // Registering again after the stop works (a module started a second time).
    EXPECT_NE(RegisterClass(&wc), 0);
    // Unregister again so that the name is free if the test is repeated in the same process.
    EXPECT_TRUE(UnregisterClass(u"unreg_test", kModuleA));
}

TEST(Windows, CreationAndDestructionSendTheirMessagesInOrder)
{
    ClassScope cls(u"lifecycle", kModuleA, recordingProc);
    g_calls.clear();
    int param = 7;
    HWND h = cls.create(u"title", nullptr, &param);
    ASSERT_NE(h, nullptr);
    // Handles have to fit in 32 bits, so a handle kept in a 32-bit value loses nothing.
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(h), 0xFFFFFFFFu);
    // The exact count matters: any further message sent during creation would fail here, before
    // the order is checked.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].msg, WM_NCCREATE);
    EXPECT_EQ(g_calls[1].msg, WM_CREATE);
    EXPECT_EQ(g_createParams, &param);

    g_calls.clear();
    ASSERT_TRUE(DestroyWindow(h));
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].msg, WM_DESTROY);
    EXPECT_EQ(g_calls[1].msg, WM_NCDESTROY);

    // A stale handle reaches nothing, and the next window gets a new handle.
    EXPECT_FALSE(IsWindow(h));
    SetLastError(0);
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(DestroyWindow(h));
    HWND next = cls.create();
    // Handles are not reused at once, so code that still holds the old one cannot reach the new
    // window by mistake.
    EXPECT_NE(next, h);
}

TEST(Windows, CreateFailsWhenTheProcedureAnswersMinusOne)
{
    ClassScope cls(u"failcreate", kModuleA, failCreateProc);
    g_calls.clear();
    EXPECT_EQ(cls.create(), nullptr);
    std::vector<UINT> msgs;
    for (const auto& c : g_calls)
        msgs.push_back(c.msg);
    // The window got as far as WM_CREATE, so the refusal is followed by the normal pair of
    // destruction messages, which lets a procedure release what it set up in WM_NCCREATE.
    EXPECT_EQ(msgs, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    // create returned null, so the log is the only place that still has the handle the window
    // carried during its creation.
    EXPECT_FALSE(IsWindow(g_calls.front().hWnd));
}

TEST(Windows, DestroyingAParentDestroysItsChildrenFirst)
{
    ClassScope cls(u"tree", kModuleA, recordingProc);
    HWND parent = cls.create();
    HWND child = cls.create(u"", parent);
    g_calls.clear();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const auto& c : g_calls)
        seen.emplace_back(c.hWnd, c.msg);
    // The parent hears WM_DESTROY while its child still exists. The child is then taken down
    // completely, and the parent's WM_NCDESTROY comes last.
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{
                        {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(child));
}

TEST(Windows, EnumerationListsTopLevelWindowsInCreationOrder)
{
    ClassScope cls(u"enumtest", kModuleA, recordingProc);
    HWND first = cls.create(u"first");
    HWND child = cls.create(u"child", first);
    HWND second = cls.create(u"second");
    HWND third = cls.create(u"third");

    auto all = enumerateAll();
    // Gives the index in the list. Windows from elsewhere may be listed too, so the checks compare
    // relative positions and not fixed ones.
    auto pos = [&](HWND h) { return std::find(all.begin(), all.end(), h) - all.begin(); };
    EXPECT_LT(pos(first), pos(second));
    EXPECT_LT(pos(second), pos(third));
    EXPECT_EQ(std::count(all.begin(), all.end(), child), 0);

    // The callback stops the enumeration, and a window destroyed before its turn is skipped.
    struct State {
        HWND stopAt;
        HWND destroy;
        std::vector<HWND> seen;
    } state{third, second, {}};
    // The first callback destroys second, which has not been reported yet, so it must not appear
    // in seen. The enumeration goes on to third, where the callback returns FALSE; EnumWindows
    // then returns FALSE as well.
    const BOOL completed = EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<State*>(lp);
            s->seen.push_back(h);
            if (s->destroy && IsWindow(s->destroy)) {
                DestroyWindow(s->destroy);
                // Cleared so that later callbacks do not try to destroy the window again.
                s->destroy = nullptr;
            }
            return h != s->stopAt;
        },
        reinterpret_cast<LPARAM>(&state));
    EXPECT_FALSE(completed);
    EXPECT_EQ(std::count(state.seen.begin(), state.seen.end(), second), 0);
    EXPECT_EQ(state.seen.back(), third);
}

TEST(Windows, ThreadEnumerationAndOwnershipExcludeOtherThreads)
{
    ClassScope cls(u"threadtest", kModuleA, recordingProc);
    HWND mine = cls.create(u"mine");
    HWND theirs = nullptr;
    DWORD theirThread = 0;
    std::thread worker([&] {
        // The class was registered on the main thread but serves here too. The thread that calls
        // CreateWindow becomes the owner of the window.
        theirs = CreateWindow(u"threadtest", u"theirs", 0, 0, 0, 0, 0, nullptr, nullptr, kModuleA, nullptr);
        theirThread = GetWindowThreadProcessId(theirs, nullptr);
        EXPECT_EQ(enumerateThread(theirThread), std::vector<HWND>{theirs});
        // Only the owner destroys its windows; the worker cannot destroy ours.
        SetLastError(0);
        EXPECT_FALSE(DestroyWindow(mine));
        EXPECT_EQ(GetLastError(), 5u);
    });
    // The worker writes theirs and theirThread without a lock; they may be read here only because
    // join comes first.
    worker.join();

    // The worker ended: its window went with it.
    EXPECT_FALSE(IsWindow(theirs));
    DWORD pid = 0;
    const DWORD myThread = GetWindowThreadProcessId(mine, &pid);
    EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
    EXPECT_NE(myThread, theirThread);
    const std::vector<HWND> seen = enumerateThread(myThread);
    EXPECT_NE(std::find(seen.begin(), seen.end(), mine), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), theirs), seen.end());
}

TEST(Windows, ClassNameAndTextAreTruncatedToTheBuffer)
{
    ClassScope cls(u"xqb_pluginmessager_t", kModuleA, recordingProc);
    HWND h = cls.create(u"tKal.basket");
    struct Row {
        int size;
        std::u16string cls;
        std::u16string text;
    };
    // The size counts the terminator: 5 leaves room for four characters, giving "xqb_" and "tKal",
    // and 1 leaves room for the terminator alone, so the count is 0.
    const Row rows[] = {
        {256, u"xqb_pluginmessager_t", u"tKal.basket"},
        {5, u"xqb_", u"tKal"},
        {1, u"", u""},
    };
    for (const auto& row : rows) {
        char16_t buffer[256];
        // The filler makes the checks of buffer[n] meaningful: a zero there must have been written
        // by the call.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        int n = GetClassName(h, buffer, row.size);
        EXPECT_EQ(std::u16string(buffer, n), row.cls) << row.size;
        EXPECT_EQ(buffer[n], 0);
        n = GetWindowText(h, buffer, row.size);
        EXPECT_EQ(std::u16string(buffer, n), row.text) << row.size;
        EXPECT_EQ(buffer[n], 0);
    }
    // "tKal.basket" has 11 characters; the terminator is not counted.
    EXPECT_EQ(GetWindowTextLength(h), 11);
    EXPECT_TRUE(SetWindowText(h, u"other"));
    EXPECT_EQ(GetWindowTextLength(h), 5);
    EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 5);
}

TEST(Windows, UserDataAndSubclassedProcedures)
{
    ClassScope cls(u"subclass", kModuleA, recordingProc);
    HWND h = cls.create();
    // The setter returns the previous value, which is 0 for a new window. The procedure swap below
    // relies on the same rule to get the old procedure.
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 1234);

    const auto previous = SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&otherModuleProc));
    EXPECT_EQ(previous, reinterpret_cast<LONG_PTR>(&recordingProc));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 42);
    // Calls the replaced procedure directly with the same handle, the way a subclass forwards
    // messages: 41 comes from recordingProc although the window itself now answers 42.
    EXPECT_EQ(CallWindowProc(reinterpret_cast<WNDPROC>(previous), h, WM_USER, 0, 0), 41);

    // WM_CLOSE through the default procedure destroys the window.
    SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(h));
}

TEST(Windows, ModuleInstanceIsTheLoadAddressOfTheModule)
{
    const HINSTANCE mine = win::moduleInstance(reinterpret_cast<const void*>(&recordingProc));
    const HINSTANCE platform = win::moduleInstance(reinterpret_cast<const void*>(&RegisterClass));
    EXPECT_NE(mine, nullptr);
    EXPECT_NE(platform, nullptr);
    EXPECT_NE(mine, platform);
    // Any address inside a module will do: two different functions of the test program give the
    // same instance, while RegisterClass gives that of another module.
    EXPECT_EQ(win::moduleInstance(reinterpret_cast<const void*>(&enumerateAll)), mine);
}
