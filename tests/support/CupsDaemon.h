#pragma once
// A CUPS scheduler of a test's own: cupsd started as root in the foreground with "User lp" and "FileDevice Yes",
// its server root, state, cache, spool and logs in the test's folder and a local socket there to listen on; it
// never reads or writes the system's CUPS configuration. Stopped by its pid when the object goes (RAII). Where
// cupsd or lpadmin is missing, or the scheduler does not come up, skipReason() says why and nothing runs.
// The client side is pointed at it with ScopedClient (CUPS_SERVER and CUPS_SERVERROOT); libcups reads those once
// per thread, so client calls belong on a thread started after that (runClient). Needs POSIX and the standard
// library only.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testenv {

class CupsDaemon {
public:
    static constexpr const char* Cupsd = "/usr/sbin/cupsd";
    static constexpr const char* Lpadmin = "/usr/sbin/lpadmin";

    explicit CupsDaemon(const std::filesystem::path& pDir) : m_dir(pDir)
    {
        if (access(Cupsd, X_OK) != 0) {
            m_skip = "cupsd is not installed (Debian package cups-daemon)";
            return;
        }
        if (access(Lpadmin, X_OK) != 0) {
            m_skip = "lpadmin is not installed (Debian package cups-client)";
            return;
        }
        if (geteuid() != 0) {
            m_skip = "a scheduler of the test's own must start as root";
            return;
        }
        namespace fs = std::filesystem;
        for (const char* sub : {"root", "state", "cache", "spool", "spool/tmp", "log"})
            fs::create_directories(m_dir / sub);
        write("root/cupsd.conf",
              "Listen " + socket() + "\n"
              "LogLevel warn\n"
              "Browsing No\n"
              "WebInterface No\n"
              "DefaultAuthType None\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n");
        write("root/cups-files.conf",
              "User lp\nGroup lp\nSystemGroup root\nFileDevice Yes\n"
              "ServerRoot " + path("root") + "\nStateDir " + path("state") + "\nCacheDir " + path("cache") +
              "\nRequestRoot " + path("spool") + "\nTempDir " + path("spool/tmp") + "\nErrorLog " +
              path("log/error_log") + "\nAccessLog " + path("log/access_log") + "\nPageLog " +
              path("log/page_log") + "\n");
        const std::vector<std::string> args{Cupsd, "-f", "-c", path("root/cupsd.conf"), "-s",
                                            path("root/cups-files.conf")};
        m_pid = spawn(args, {}, path("log/cupsd.out"));
        if (m_pid <= 0) {
            m_skip = "cupsd could not be started";
            return;
        }
        for (int i = 0; i < 100 && !accepting(); ++i) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_skip = "cupsd ended at once: " + read("log/error_log") + read("log/cupsd.out");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!accepting()) {
            stop();
            m_skip = "cupsd did not listen on its socket";
        }
    }
    ~CupsDaemon() { stop(); }
    CupsDaemon(const CupsDaemon&) = delete;
    CupsDaemon& operator=(const CupsDaemon&) = delete;

    const std::string& skipReason() const { return m_skip; }
    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    std::string socket() const { return path("cups.sock"); }
    std::string serverRoot() const { return path("root"); }
    std::string home() const { return path("home"); }
    std::string path(const std::string& pName) const { return (m_dir / pName).string(); }

    // Stops the scheduler by its pid: SIGTERM, then SIGKILL when it has not ended within ten seconds.
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // Runs a CUPS command against this scheduler; its exit code (-1 when it could not run), output in pOutput.
    int run(const std::vector<std::string>& pArgs, std::string* pOutput = nullptr) const
    {
        const std::string out = path("log/command.out");
        const pid_t child =
            spawn(pArgs, {"CUPS_SERVER=" + socket(), "CUPS_SERVERROOT=" + serverRoot(), "HOME=" + home()}, out);
        if (child <= 0)
            return -1;
        int status = 0;
        waitpid(child, &status, 0);
        if (pOutput)
            *pOutput = read("log/command.out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Adds a queue on the null device with the given PPD, enabled and accepting jobs.
    bool addQueue(const std::string& pName, const std::string& pPpd, std::string* pOutput = nullptr) const
    {
        write(pName + ".ppd", pPpd);
        return run({Lpadmin, "-p", pName, "-v", "file:/dev/null", "-P", path(pName + ".ppd"), "-E"}, pOutput) == 0;
    }

    std::string read(const std::string& pName) const
    {
        std::ifstream in(path(pName));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Points this process's CUPS clients at the scheduler for a scope, with a home folder of the test's own (the
    // user's destination options, lpoptions, are written below it).
    class ScopedClient {
    public:
        explicit ScopedClient(const CupsDaemon& pDaemon)
            : m_server(save("CUPS_SERVER")), m_root(save("CUPS_SERVERROOT")), m_home(save("HOME"))
        {
            std::filesystem::create_directories(pDaemon.home());
            setenv("CUPS_SERVER", pDaemon.socket().c_str(), 1);
            setenv("CUPS_SERVERROOT", pDaemon.serverRoot().c_str(), 1);
            setenv("HOME", pDaemon.home().c_str(), 1);
        }
        ~ScopedClient()
        {
            restore("CUPS_SERVER", m_server);
            restore("CUPS_SERVERROOT", m_root);
            restore("HOME", m_home);
        }
        ScopedClient(const ScopedClient&) = delete;
        ScopedClient& operator=(const ScopedClient&) = delete;

    private:
        static std::optional<std::string> save(const char* pName)
        {
            const char* v = std::getenv(pName);
            return v ? std::optional<std::string>(v) : std::nullopt;
        }
        static void restore(const char* pName, const std::optional<std::string>& pValue)
        {
            if (pValue)
                setenv(pName, pValue->c_str(), 1);
            else
                unsetenv(pName);
        }
        std::optional<std::string> m_server, m_root, m_home;
    };

    // Runs pWork on a thread of its own, so libcups reads the client settings afresh, and waits for it.
    static void runClient(const std::function<void()>& pWork) { std::thread(pWork).join(); }

private:
    void write(const std::string& pName, const std::string& pText) const
    {
        std::ofstream(path(pName)) << pText;
    }

    bool accepting() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socket().c_str(), sizeof addr.sun_path - 1);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        return ok;
    }

    static pid_t spawn(const std::vector<std::string>& pArgs, const std::vector<std::string>& pEnv,
                       const std::string& pOutput)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        for (const std::string& extra : pEnv) {
            const std::string key = extra.substr(0, extra.find('=') + 1);
            std::erase_if(env, [&](const std::string& s) { return s.rfind(key, 0) == 0; });
            env.push_back(extra);
        }
        std::vector<char*> argv, envp;
        for (const std::string& a : pArgs)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, pOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    std::filesystem::path m_dir;
    std::string m_skip;
    pid_t m_pid = -1;
};

// A PPD for the tests' queue: A4 (default), Letter and A5; Upper (default), Lower and Manual trays; 300 and 600
// dpi (600 default).
inline std::string testPrinterPpd(const std::string& pNickName = "Test Printer")
{
    std::string ppd =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TESTPRN.PPD\"\n*Manufacturer: \"Test\"\n"
        "*Product: \"(Test Printer)\"\n*ModelName: \"Test Printer\"\n*ShortNickName: \"Test Printer\"\n"
        "*NickName: \"" + pNickName + "\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
        "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
        "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
        "*PageSize A5/A5: \"<</PageSize[420 595]>>setpagedevice\"\n*CloseUI: *PageSize\n"
        "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
        "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*PageRegion Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
        "*PageRegion A5/A5: \"<</PageSize[420 595]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 36 577 806\"\n"
        "*ImageableArea Letter/Letter: \"18 36 594 756\"\n*ImageableArea A5/A5: \"18 36 402 559\"\n"
        "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/Letter: \"612 792\"\n"
        "*PaperDimension A5/A5: \"420 595\"\n"
        "*OpenUI *InputSlot/Media Source: PickOne\n*OrderDependency: 20 AnySetup *InputSlot\n*DefaultInputSlot: Upper\n"
        "*InputSlot Upper/Upper Tray: \"<</MediaPosition 1>>setpagedevice\"\n"
        "*InputSlot Lower/Lower Tray: \"<</MediaPosition 2>>setpagedevice\"\n"
        "*InputSlot Manual/Manual Feed: \"<</MediaPosition 3>>setpagedevice\"\n*CloseUI: *InputSlot\n"
        "*OpenUI *Resolution/Resolution: PickOne\n*OrderDependency: 30 AnySetup *Resolution\n*DefaultResolution: 600dpi\n"
        "*Resolution 300dpi/300 DPI: \"<</HWResolution[300 300]>>setpagedevice\"\n"
        "*Resolution 600dpi/600 DPI: \"<</HWResolution[600 600]>>setpagedevice\"\n*CloseUI: *Resolution\n"
        "*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" Standard ROM\n";
    return ppd;
}

} // namespace testenv
