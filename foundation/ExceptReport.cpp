/*
 * Turns an exception and the state of the machine into the text of a bug report. The exception is
 * first described as a TExceptionInfo, joined with a recorded throw where one matches, and the
 * exception lines and the stack section are then written from that description. The section
 * functions append to a list of lines owned by the caller, most blocks closing with a separator.
 * Further helpers build time stamps, the report's file name and the mail body. The module profile
 * decides which exception and stack lines appear.
 */
#include "foundation/ExceptReport.h"

#include "foundation/ModuleProfile.h"
#include "platform/sys/process.h"
#include "platform/sys/stacktrace.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cxxabi.h>
#include <link.h>
#include <memory>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <typeinfo>
#include <vector>

namespace bugreport {

namespace {

QString demangled(const std::type_info* pType)
{
    if (pType == nullptr)
        return QStringLiteral("unknown");
    int status = 0;
    // The demangler returns a buffer from malloc, hence the free deleter. When demangling fails,
    // the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(pType->name(), nullptr, nullptr, &status),
                                                 std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : pType->name());
}

QString hexAddress(const void* pAddress)
{
    // Zero-padded to 16 digits without a 0x prefix, so addresses line up: 0x7f10 becomes
    // 0000000000007F10.
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(pAddress), 16, 16, QChar(u'0')).toUpper();
}

QString stampText(const QDateTime& pTime)
{
    return pTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString stackLine(const void* pAddress)
{
    const platform::sys::CodeLocation where = platform::sys::describeAddress(pAddress);
    QString line = QStringLiteral("[") + hexAddress(pAddress) + QStringLiteral("] ") +
                   QString::fromStdString(where.module.empty() ? std::string("?") : where.module);
    if (!where.function.empty())
        line += u' ' + QString::fromStdString(where.function);
    if (!where.sourceFile.empty())
        line += QStringLiteral(" (%1:%2)").arg(QString::fromStdString(where.sourceFile).section(u'/', -1)).arg(where.line);
    return line;
}

// name=value lines of a file such as /etc/os-release; quotes around a value dropped.
QString keyValue(const QString& pFile, const QString& pKey)
{
    QFile file(pFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // The "=" is part of the match and the key must start the line, so NAME finds neither
        // PRETTY_NAME= nor NAME_X=. The first match wins; a missing file or key gives an empty
        // string.
        if (!line.startsWith(pKey + u'='))
            continue;
        QString value = line.mid(pKey.size() + 1).trimmed();
        if (value.size() >= 2 && (value.startsWith(u'"') || value.startsWith(u'\'')))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

// The value of the first "key : value" line of /proc/cpuinfo.
QString cpuInfo(const QStringList& pLines, const QString& pKey)
{
    for (const QString& line : pLines) {
        const qsizetype colon = line.indexOf(u':');
        // Both sides are trimmed because the keys are padded before the colon. Only the first
        // colon splits, so a value may contain others.
        if (colon > 0 && line.left(colon).trimmed() == pKey)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

} // namespace

QString separatorLine()
{
    return QString(kReportLineWidth, u'-');
}

// Rethrows the exception to learn its type and message, then looks for the throw record of the
// given thread. Anything not derived from std::exception has no message, and IsException keeps its
// default.
TExceptionInfo describeException(std::exception_ptr pException, DWORD pThreadId)
{
    TExceptionInfo info;
    const std::type_info* type = nullptr;
    try {
        std::rethrow_exception(pException);
    } catch (const std::exception& e) {
        info.IsException = true;
        info.Message = QString::fromUtf8(e.what());
        type = &typeid(e);
    } catch (...) {
        // Valid only while the exception is being handled, so it must be asked for inside this
        // catch block. The type_info it points to outlives the block.
        type = abi::__cxa_current_exception_type();
    }
    info.ClassName = demangled(type);
    // The record belongs to this exception when it was thrown as the same type (what() of a derived class is
    // caught as std::exception, but typeid gives the dynamic type as the throw recorded it).
    std::optional<TThrowRecord> record = lastThrowRecord(pThreadId);
    // A record of another type is left over from a different throw and would show a misleading
    // stack. Without a match Throw stays empty, which appendStackSection takes as having no
    // recorded stack, and Address and ModulePath are not filled in.
    if (record && record->Type && type && *record->Type == *type && !record->Stack.empty()) {
        info.Throw = record;
        info.Address = record->Stack.front();
        const std::string module = platform::sys::modulePath(info.Address);
        info.ModulePath = QString::fromStdString(module);
    }
    return info;
}

// Gives the message, or the class name when there is none, always ending in a full stop and with
// every line break as CR LF.
QString exceptionText(const TExceptionInfo& pInfo)
{
    QString text = pInfo.IsException ? pInfo.Message : pInfo.ClassName;
    // The order matters: everything is reduced to LF before LF is expanded. "a\r\nb\rc" becomes
    // "a\nb\nc" and then "a\r\nb\r\nc"; expanding first would double the CR of existing pairs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\n', QStringLiteral("\r\n"));
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

QStringList exceptionLines(const TExceptionInfo& pInfo, const QString& pThreadText)
{
    const bool contactManager = isContactManagerModule();
    QStringList lines;
    lines << QStringLiteral("Exception class: %1").arg(pInfo.ClassName);
    if (pInfo.IsException)
        lines << QStringLiteral("Exception message: %1").arg(exceptionText(pInfo));
    // For the contact manager a thread text replaces the address line. Other modules show the
    // address, the module path if known, and then the thread.
    if (contactManager && !pThreadText.isEmpty()) {
        lines << QStringLiteral("Thread: %1").arg(pThreadText);
    } else {
        lines << QStringLiteral("Exception address: %1").arg(hexAddress(pInfo.Address));
        if (!contactManager && !pInfo.ModulePath.isEmpty())
            lines << QStringLiteral("Exception module: %1").arg(pInfo.ModulePath);
        if (!pThreadText.isEmpty())
            lines << QStringLiteral("Thread: %1").arg(pThreadText);
    }
    lines << separatorLine();
    return lines;
}

void appendStackSection(QStringList& pLines, const TExceptionInfo& pInfo, DWORD pThreadId)
{
    const bool contactManager = isContactManagerModule();
    // With a record, the heading carries the time of the throw, not of the report. The fallback
    // heading has no addresses below it and uses the current time; the contact manager omits it
    // altogether.
    if (pInfo.Throw) {
        pLines << QStringLiteral("Stack list %1, generated %2").arg(QStringLiteral("Exception thread"),
                                                                     stampText(pInfo.Throw->Time));
        for (const void* address : pInfo.Throw->Stack)
            pLines << stackLine(address);
        pLines << separatorLine();
    } else if (!contactManager) {
        // No record: a throw inside the C++ library, or from a module without the wrapper.
        pLines << QStringLiteral("Stack list %1, generated %2")
                      .arg(QStringLiteral("Exception thread (Fallback)"), stampText(QDateTime::currentDateTime()));
        pLines << separatorLine();
    }
    // Another thread's stack cannot be taken from here.
    if (!contactManager && pThreadId != platform::sys::mainThreadId())
        pLines << QStringLiteral("Thread ID <> MainThreadID");
}

QString processorFeatures(const QStringList& pFlags, bool pFdivBug)
{
    // The table's order is the order of the output, not that of the flags. Flags are compared as
    // whole list entries, so "sse2" alone does not also report SSE.
    static const std::pair<const char*, const char*> kFeatures[] = {
        {"mmxext", " MMXex"}, {"mmx", " MMX"},        {"sse", " SSE"},         {"sse2", " SSE2"},
        {"pni", " SSE3"},     {"ssse3", " SSSE3"},    {"sse4a", " SSE4A"},     {"sse4_1", " SSE41"},
        {"sse4_2", " SSE42"}, {"3dnowext", " 3DNow!ex"}, {"3dnow", " 3DNow!"}, {"avx", " AVX"},
        {"lm", " 64 bits"},   {"nx", " DEP"},
    };
    QString text = pFdivBug ? QStringLiteral(" [FDIV Bug]") : QString();
    for (const auto& [flag, name] : kFeatures)
        if (pFlags.contains(QString::fromLatin1(flag)))
            text += QString::fromLatin1(name);
    return text;
}

void appendSystemSection(QStringList& pLines, const QScreen* pMainScreen, int pMonitorIndex)
{
    utsname system{};
    uname(&system);
    const QStringList release = QString::fromUtf8(system.release).split(u'.');
    // Drops a suffix after "-" and yields 0 for a missing or non-numeric part. Release
    // 6.8.12-generic gives 6, 8 and 12, and the build is printed in hexadecimal, as c.
    const auto number = [&](int i) { return release.value(i).section(u'-', 0, 0).toInt(); };
    QString name = keyValue(QStringLiteral("/etc/os-release"), QStringLiteral("NAME"));
    if (name.isEmpty())
        name = QString::fromUtf8(system.sysname);
    pLines << QStringLiteral("System   : %1 %2, Version: %3.%4, Build: %5, \"%6\"")
                  .arg(name, keyValue(QStringLiteral("/etc/os-release"), QStringLiteral("VERSION_ID")))
                  .arg(number(0))
                  .arg(number(1))
                  .arg(QString::number(number(2), 16), QString::fromUtf8(system.version));

    QFile cpuFile(QStringLiteral("/proc/cpuinfo"));
    QStringList cpu;
    if (cpuFile.open(QIODevice::ReadOnly))
        cpu = QString::fromUtf8(cpuFile.readAll()).split(u'\n');
    // Keys absent from cpuinfo come back empty, which leaves their fields blank, the clock at 0
    // MHz and the feature list empty.
    const QStringList flags = cpuInfo(cpu, QStringLiteral("flags")).split(u' ', Qt::SkipEmptyParts);
    pLines << QStringLiteral("Processor: %1, %2, %3 MHz")
                      .arg(cpuInfo(cpu, QStringLiteral("vendor_id")), cpuInfo(cpu, QStringLiteral("model name")))
                      .arg(static_cast<int>(cpuInfo(cpu, QStringLiteral("cpu MHz")).toDouble())) +
                  processorFeatures(flags, cpuInfo(cpu, QStringLiteral("fdiv_bug")) == QStringLiteral("yes"));

    // The struct keyword is needed because a function of the same name hides the type.
    struct sysinfo memory {};
    if (sysinfo(&memory) == 0) {
        // The totals are counted in units of mem_unit bytes; a zero unit is taken as one byte. The
        // result is in whole megabytes: 2097152 units of 4096 bytes give 8192.
        const quint64 unit = memory.mem_unit ? memory.mem_unit : 1;
        pLines << QStringLiteral("Memory: %1; free %2")
                      .arg(static_cast<quint64>(memory.totalram) * unit / 1024 / 1024)
                      .arg(static_cast<quint64>(memory.freeram) * unit / 1024 / 1024);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        pLines << QStringLiteral("Display  : %1x%2 pixels, %3 bpp")
                      .arg(screen->geometry().width())
                      .arg(screen->geometry().height())
                      .arg(screen->depth());
    if (pMainScreen) {
        const QRect area = pMainScreen->availableGeometry();
        // Right and bottom are computed as exclusive edges, since QRect::right() is one less than
        // left plus width. An area 1920 wide starting at 0 prints 1920, not 1919.
        pLines << QStringLiteral("Area     : %1,%2,%3,%4; Monitor: %5")
                      .arg(area.left())
                      .arg(area.top())
                      .arg(area.left() + area.width())
                      .arg(area.top() + area.height())
                      .arg(pMonitorIndex);
    }
    pLines << separatorLine();
}

void appendModulesSection(QStringList& pLines)
{
    std::vector<std::pair<quintptr, QString>> modules;
    // The callback takes no captures so that it converts to a C function pointer; the list travels
    // through the data argument. Returning 0 continues the iteration.
    dl_iterate_phdr(
        [](dl_phdr_info* pInfo, size_t, void* pData) {
            auto* list = static_cast<std::vector<std::pair<quintptr, QString>>*>(pData);
            QString path = QString::fromUtf8(pInfo->dlpi_name ? pInfo->dlpi_name : "");
            // The main program is listed with an empty name, so its path is read from the
            // process's exe link.
            if (path.isEmpty())
                path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
            list->emplace_back(static_cast<quintptr>(pInfo->dlpi_addr), path);
            return 0;
        },
        &modules);
    if (modules.empty())
        return;
    // Pairs compare by base address first, so the list runs in address order.
    std::sort(modules.begin(), modules.end());
    pLines << QStringLiteral("List of loaded modules:");
    for (const auto& [base, path] : modules)
        pLines << QStringLiteral("[%1] %2").arg(base, 16, 16, QChar(u'0')).arg(path);
    pLines << separatorLine();
}

QString reportStamp(const QDateTime& pTime)
{
    // The time uses hyphens because this stamp is meant for file names.
    return pTime.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
}

QString contactManagerStamp(const QDateTime& pTime)
{
    return pTime.toString(QStringLiteral("dd.MM.yyyy hh-mm-ss"));
}

QString reportFileName(const QString& pTempDir, const QString& pTitle, const QString& pStamp)
{
    QString title = pTitle;
    // Separators in the title would otherwise be read as folders. Folder /tmp, title A/B and stamp
    // S give /tmp/A_B.BugReport[S].txt; an empty folder leaves a relative name.
    title.replace(u'/', u'_').replace(u'\\', u'_');
    QString folder = pTempDir;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + title + QStringLiteral(".BugReport[") + pStamp + QStringLiteral("].txt");
}

QString withLineEnd(const QString& pText)
{
    // Only a full CR LF counts as a line end; empty text becomes a single line break.
    return pText.endsWith(QStringLiteral("\r\n")) ? pText : pText + QStringLiteral("\r\n");
}

QString mailBody(const QString& pTitle, const QString& pExceptionText, const QString& pDetails, int pCut)
{
    // The cut applies to the details alone, so title and exception text always remain whole. A
    // negative pCut, or one beyond the length, keeps all the details.
    return QStringLiteral("[Bugreport] ") + pTitle + QStringLiteral("\r\n") + withLineEnd(pExceptionText) +
           QStringLiteral("\r\n") + pDetails.left(pCut);
}

} // namespace bugreport
