/*
 * Turns messages, calls, stack dumps and exceptions into text lines and appends them to one file
 * that the first write creates. The log routines shape a line with buildLine and pass it through
 * write to writeLine, which folds duplicates, opens the file on demand and puts the time in front.
 * Calling functions are found by resolving captured stack addresses with levelAt and filtering
 * them with isLogged. File access and the remembered last call are guarded by FLogCS; it is
 * recursive because methods that hold it call writeLine, which takes it again. FAppendFile is read
 * only while the file is opened, so it has to be set before the first line.
 */
#include "foundation/cLog.h"

#include "foundation/FormatSettings.h"
#include "foundation/ModuleProfile.h"
#include "foundation/cSystem.h"
#include "foundation/fCmdLine.h"
#include "foundation/fFileUtils.h"
#include "foundation/fSystem.h"
#include "platform/sys/stacktrace.h"

#include <QDateTime>
#include <QFileInfo>

#include <cxxabi.h>

#include <memory>
#include <typeinfo>

// The other fields count only while known is set; levelAt leaves them at their defaults otherwise,
// and the stack walks stop at such a level. unit and className are the two names that isLogged
// looks up in its include and exclude sets.
struct TLogger::Level {
    bool known = false; // the address lies in a module
    QString unit;       // source file name without extension
    QString className;  // the class part of the procedure name, empty for a plain function
    QString procedure;  // the procedure name without the class part
    QString source;     // source file name, or the unit name
    int line = 0;
};

namespace {

// Nesting of template arguments and braces in a demangled name: separators count only outside them.
class TNesting {
public:
    // Takes the next character; true when it is no bracket and stands outside all of them.
    bool outside(QChar pChar)
    {
        // A closing bracket with nothing open falls through to the last branch and counts as an
        // ordinary character, so the depths cannot become negative.
        if (pChar == u'<')
            ++FAngle;
        else if (pChar == u'>' && FAngle > 0)
            --FAngle;
        else if (pChar == u'{')
            ++FBrace;
        else if (pChar == u'}' && FBrace > 0)
            --FBrace;
        else
            return FAngle == 0 && FBrace == 0;
        return false;
    }

private:
    int FAngle = 0;
    int FBrace = 0;
};

// Splits a demangled name such as "void ns::TFoo::bar<int>(QString const&) const" into class part ("TFoo") and
// procedure ("bar<int>").
void splitFunction(QString pName, QString& pClass, QString& pProcedure)
{
    // This prefix has to go first: its parenthesis and its blank would otherwise be taken for the
    // parameter list and for the end of a return type.
    pName.remove(QStringLiteral("(anonymous namespace)::"));
    qsizetype nameEnd = pName.size();
    qsizetype nameStart = 0;
    TNesting nameNesting;
    for (qsizetype i = 0; i < pName.size(); ++i) {
        const QChar c = pName[i];
        if (!nameNesting.outside(c))
            continue;
        // Each blank outside brackets moves the start on, so several leading words are dropped.
        // The first parenthesis ends the name, except right after "operator", where it belongs to
        // operator(). For a lambda such as "TFoo::bar()::{lambda()#1}::operator()() const" the
        // scan stops after "TFoo::bar", which reports the lambda under its enclosing method.
        if (c == u' ') {
            nameStart = i + 1; // a return type ends here
        } else if (c == u'(' && !pName.mid(nameStart, i - nameStart).endsWith(QLatin1String("operator"))) {
            nameEnd = i;
            break;
        }
    }
    // In "void ns::TFoo::bar<int>(QString const&) const" the name runs from 5 to 23, giving
    // "ns::TFoo::bar<int>" and then the parts "ns", "TFoo" and "bar<int>".
    const QString qualified = pName.mid(nameStart, nameEnd - nameStart);
    QStringList parts;
    qsizetype partStart = 0;
    TNesting partNesting;
    for (qsizetype i = 0; i < qualified.size(); ++i) {
        const QChar c = qualified[i];
        // Colons inside template arguments do not separate, so "TMap<ns::K>::find" has two parts
        // and not three.
        if (partNesting.outside(c) && c == u':' && i + 1 < qualified.size() && qualified[i + 1] == u':') {
            parts << qualified.mid(partStart, i - partStart);
            partStart = i + 2;
            ++i;
        }
    }
    parts << qualified.mid(partStart);
    pProcedure = parts.last();
    // Only the part next to the procedure is kept. For a free function inside a namespace that is
    // the namespace name, as the text alone does not tell the two apart.
    pClass = parts.size() > 1 ? parts[parts.size() - 2] : QString();
}

QString dateTimeText()
{
    const TFormatSettings& fs = moduleFormatSettings();
    return QDateTime::currentDateTime().toString(fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat);
}

QString exceptionClassName()
{
    // Gives a type only while a handler is active, so this function has to be called inside a
    // catch block. A null type stands for an exception that did not come from C++ code.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr)
        return QStringLiteral("unknown exception");
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. When it fails,
    // the mangled name is reported instead.
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                       &std::free);
    return QString::fromLatin1(status == 0 && plain ? plain.get() : type->name());
}

} // namespace

TLogger::TLogger(const QString& pFile)
    : FFileName(pFile.isEmpty() ? getRollingLogFileName(QString(), 10) : pFile)
{
    // Matches the unit name levelAt derives from this source file, so the logger's own levels are
    // passed over when the caller is searched.
    FExcludes.insert(QStringLiteral("cLog"));
}

TLogger::~TLogger()
{
    std::lock_guard lock(FLogCS);
    if (!FFileInit)
        return; // never written: no file of ours exists
    // The size is asked while the file is still open. The closing line goes out without time and
    // folding, and it has to precede close.
    if (FLog.size() > 0) {
        const QString stopped = QStringLiteral("===== Logging STOPPED: ") + dateTimeText() + QStringLiteral(" =====");
        writeLine(buildLine(stopped, omtLog, QString()), true, false);
        FLog.close();
    } else {
        FLog.close();
        QFile::remove(FFileName);
    }
}

void TLogger::initWithParameters()
{
    if (moduleProfile().HasSwitchValue) {
        // A missing or non-numeric switch value leaves ok false and gives level 0, which means no
        // time in front of the lines.
        bool ok = false;
        const int level = getDebugSwitchValue(QStringLiteral("-logTime")).toInt(&ok);
        FTimeLevel = ok ? level : 0;
    } else {
        FTimeLevel = 0; // the contact manager's copy reads no switch values
    }
    FUseCSV = hasDebugSwitch(QStringLiteral("-logCSV"));
    FLogUnit = hasDebugSwitch(QStringLiteral("-logUnit"));
    FAppendFile = hasDebugSwitch(QStringLiteral("-keepLogs"));
}

QString TLogger::typeName(TOutputMsgType pType) const
{
    // An empty name makes buildLine leave the type out; omtLog relies on this for the start and
    // stop lines and for plain call lines.
    switch (pType) {
    case omtMessage:
        return moduleProfile().LogNamesMessage ? QStringLiteral("Message") : QString();
    case omtInfo:
        return QStringLiteral("Info");
    case omtWarning:
        return QStringLiteral("Warning");
    case omtError:
        return QStringLiteral("Error");
    case omtFatal:
        return QStringLiteral("Fatal");
    case omtQuestion:
        return QStringLiteral("Question");
    case omtLog:
        return QString();
    case omtTimer:
        return QStringLiteral("Timer");
    case omtDebug:
        return QStringLiteral("Debug");
    }
    return QString();
}

QString TLogger::buildLine(const QString& pMsg, TOutputMsgType pType, const QString& pFacility) const
{
    const QString name = typeName(pType);
    QString line;
    // A warning "a, b" with facility TFoo becomes Warning,TFoo,"a, b" in CSV form and "Warning:
    // TFoo: a, b" in plain form. In CSV an empty type or facility is left out together with its
    // comma, so the number of fields varies.
    if (FUseCSV) {
        if (!name.isEmpty())
            line += name + QLatin1Char(',');
        if (!pFacility.isEmpty())
            line += quote(pFacility) + QLatin1Char(',');
        line += quote(pMsg);
    } else {
        // With LogAlwaysTypeName set, a line without a type name still begins with ": ".
        if (!name.isEmpty() || moduleProfile().LogAlwaysTypeName)
            line += name + QStringLiteral(": ");
        if (!pFacility.isEmpty())
            line += pFacility + QStringLiteral(": ");
        line += pMsg;
    }
    return line;
}

QString TLogger::timePrefix() const
{
    // Level 2 counts milliseconds since midnight, so one minute past midnight gives 60000. Levels
    // other than 1 and 2 give no prefix.
    switch (FTimeLevel) {
    case 1:
        return QTime::currentTime().toString(moduleFormatSettings().LongTimeFormat);
    case 2:
        return QString::number(QTime::currentTime().msecsSinceStartOfDay());
    default:
        return QString();
    }
}

bool TLogger::openLocked()
{
    // Without FAppendFile an older file of the same name is removed first, because the open mode
    // below appends in either case. Unbuffered hands each line to the system at once, so lines
    // already written outlive a crash of the process.
    if (!FAppendFile)
        QFile::remove(FFileName);
    FLog.setFileName(FFileName);
    if (!FLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false; // the next write tries again
    // Has to be set before the start line is written: writeLine opens the file whenever the flag
    // is false and would otherwise call back into this method without end.
    FFileInit = true;
    const QString started = QStringLiteral("===== Logging STARTED: ") + dateTimeText() + QStringLiteral(" =====");
    writeLine(buildLine(started, omtLog, QString()), true, false);
    return true;
}

void TLogger::writeLine(const QString& pLine, bool pWithTime, bool pFold)
{
    std::lock_guard lock(FLogCS);
    // The comparison uses the line before the time is added, as a changing time would make equal
    // lines differ. Clearing FLastLine after a match is what lets the third line of a run through
    // again. Folding needs both the logger's own setting and the module profile.
    if (pFold && FFoldDuplicates && moduleProfile().LogFoldsDuplicates) {
        // In a run of identical lines the first, third, fifth... are written.
        if (pLine == FLastLine) {
            FLastLine.clear();
            return;
        }
        FLastLine = pLine;
    }
    // When the file cannot be opened the line is dropped without an error to the caller.
    if (!FFileInit && !openLocked())
        return;
    QString line = pLine;
    if (pWithTime) {
        const QString prefix = timePrefix();
        if (!prefix.isEmpty())
            line = prefix + (FUseCSV ? QStringLiteral(", ") : QStringLiteral(" ")) + pLine;
    }
    // The file is not opened in text mode, so Qt translates no line ends and the CR LF has to be
    // written out here.
    FLog.write(line.toUtf8() + "\r\n");
}

void TLogger::write(const QString& pLine)
{
    writeLine(pLine, true, true);
}

void TLogger::log(const QString& pMsg, TOutputMsgType pType, const QString& pFacility)
{
    write(buildLine(pMsg, pType, pFacility));
}

void TLogger::log(const QString& pMsg, const QVariantList& pArgs, const QString& pFacility, TOutputMsgType pType)
{
    // The text "read" with the arguments 1 and 2 gives "read 1, 2"; with an empty text the line
    // starts at the first argument.
    QString text = pMsg;
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    log(text + joinVariants(pArgs, QStringLiteral(", ")), pType, pFacility);
}

bool TLogger::isLogged(const Level& pLevel) const
{
    if (!pLevel.known)
        return false;
    // Includes override excludes but do not narrow the log: a name in neither set is still logged.
    // With unit Foo excluded and class TBar included, methods of TBar in Foo are logged while the
    // other code of Foo is not.
    if (!FIncludes.isEmpty() && (FIncludes.contains(pLevel.unit) || FIncludes.contains(pLevel.className)))
        return true;
    return !FExcludes.contains(pLevel.unit) && !FExcludes.contains(pLevel.className);
}

void TLogger::logCall(const QVariantList& pArgs, const std::optional<QString>& pRes, TOutputMsgType pType)
{
    QString function, facility, source;
    int line = 0;
    try {
        // Walks from the innermost level outwards and takes the first one that passes the filter.
        // If none does, function and facility stay empty and the line shows just the arguments in
        // parentheses.
        for (const void* address : platform::sys::captureStack()) {
            const Level level = levelAt(address);
            if (!level.known)
                break; // the end of what can be located
            if (!isLogged(level))
                continue;
            function = level.procedure;
            // A plain function is filed under its unit, except with FLogUnit, where the source
            // file already stands in the text.
            facility = !level.className.isEmpty() ? level.className : (FLogUnit ? QString() : level.unit);
            source = level.source;
            line = level.line;
            break;
        }
    } catch (...) {
        // A failed location lookup leaves the function name empty.
    }
    {
        // Remembered for logLastCallRes, which adds the result in a later line. The fields belong
        // to the logger and not to a thread, so they hold the latest call from any of them.
        std::lock_guard lock(FLogCS);
        FLastClass = facility;
        FLastFunc = function;
    }
    QString text;
    if (FLogUnit)
        text += source + QLatin1Char('[') + QString::number(line) + QStringLiteral("]: ");
    text += function + QLatin1Char('(') + joinVariants(pArgs, QStringLiteral(", ")) + QLatin1Char(')');
    if (pRes)
        text += QStringLiteral(" => ") + *pRes;
    log(text, pType, facility);
}

void TLogger::logCall(const QVariant& pArg, const std::optional<QString>& pRes, TOutputMsgType pType)
{
    logCall(QVariantList{pArg}, pRes, pType);
}

void TLogger::logCall(TOutputMsgType pType)
{
    logCall(QVariantList{}, std::nullopt, pType);
}

void TLogger::writeStack(const QString& pHeader, int pSkip)
{
    // The extra 1 accounts for this method's own level on top of those the caller wants skipped.
    // The lock is held from the header to the last level, so lines of other threads cannot come
    // between them.
    const auto frames = platform::sys::captureStack(pSkip + 1);
    std::lock_guard lock(FLogCS);
    writeLine(pHeader, false, true);
    for (const void* address : frames) {
        const Level level = levelAt(address);
        if (!level.known)
            break;
        // Filtered levels are left out of the dump without a mark, so neighbouring lines need not
        // be direct callers of each other.
        if (!isLogged(level))
            continue;
        QString text = level.source + QLatin1Char('[') + QString::number(level.line) + QStringLiteral("]: ");
        const QString facility = !level.className.isEmpty() ? level.className : (FLogUnit ? QString() : level.unit);
        if (!facility.isEmpty())
            text += facility + QLatin1Char('.');
        writeLine(text + level.procedure, false, true);
    }
}

void TLogger::logStack(const QString& pInfo)
{
    writeStack(pInfo.isEmpty() ? QStringLiteral("[Call stack dump]") : QStringLiteral("Call stack: ") + pInfo, 1);
}

void TLogger::logException(bool pInclStack)
{
    // Outside a catch block there is no current exception and nothing is logged.
    if (std::exception_ptr current = std::current_exception())
        logException(current, nullptr, pInclStack);
}

void TLogger::logException(std::exception_ptr pExceptObj, const void* pExceptAddr, bool pInclStack)
{
    if (!pExceptObj)
        return;
    QString headline;
    // An exception_ptr cannot be inspected directly. Rethrowing it makes it the current exception,
    // which is what exceptionClassName needs, and gives access to what() for types derived from
    // std::exception.
    try {
        std::rethrow_exception(pExceptObj);
    } catch (const std::exception& e) {
        headline = exceptionClassName() + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        headline = exceptionClassName();
    }
    // Held over the whole report so that its lines stay together; the headline is already complete
    // by then.
    std::lock_guard lock(FLogCS);
    write(QStringLiteral("[Exception Info]"));
    write(headline);
    if (pExceptAddr) {
        const Level level = levelAt(pExceptAddr);
        if (level.known) {
            const QString procedure =
                level.className.isEmpty() ? level.procedure : level.className + QLatin1Char('.') + level.procedure;
            write(QStringLiteral("Unit \"%1\", Procedure \"%2\", Unit \"%3\", Line %4")
                      .arg(level.unit, procedure, level.source)
                      .arg(level.line));
        }
    }
    if (pInclStack)
        writeStack(QStringLiteral("[Call stack dump]"), 1);
}

void TLogger::logSysCall(const QString& pSystem, const QString& pProcName, const std::optional<QString>& pRes,
                         const QVariantList& pArgs)
{
    // System "Sys", procedure "Open", argument "a,b" and result 0 give Sys: Open("a,b"): 0.
    // Arguments are quoted singly, so a comma inside one stays distinct from the separators.
    QString text;
    if (!pSystem.isEmpty())
        text += pSystem + QStringLiteral(": ");
    text += pProcName + QLatin1Char('(') + quote(pArgs) + QLatin1Char(')');
    if (pRes)
        text += QStringLiteral(": ") + *pRes;
    {
        std::lock_guard lock(FLogCS);
        FLastClass = pSystem;
        FLastFunc = pProcName;
    }
    log(text);
}

void TLogger::logSysCall(const QString& pSystem, const QString& pProcName, const std::optional<QString>& pRes,
                         const QVariant& pArg)
{
    logSysCall(pSystem, pProcName, pRes, QVariantList{pArg});
}

void TLogger::logSysCall(const QString& pSystem, const QString& pProcName, const std::optional<QString>& pRes)
{
    logSysCall(pSystem, pProcName, pRes, QVariantList{});
}

void TLogger::logLastCallRes(const QString& pRes)
{
    logLastCallRes(QVariantList{pRes});
}

void TLogger::logLastCallRes(const QVariantList& pResults)
{
    QString text;
    {
        // Reads the names without clearing them, so several results can be reported for one call.
        // After bar of TFoo, the value 5 gives "TFoo.bar => 5". The lock covers only the reading;
        // log takes it again for the write.
        std::lock_guard lock(FLogCS);
        if (!FLastClass.isEmpty())
            text += FLastClass + QLatin1Char('.');
        if (!FLastFunc.isEmpty())
            text += FLastFunc + QStringLiteral(" => ");
    }
    QStringList results;
    for (const QVariant& value : pResults)
        results << variantText(value);
    log(text + results.join(QStringLiteral(", ")));
}

void TLogger::includeSymbol(const QString& pSymbol)
{
    // A symbol is a unit name without extension or a class name without namespace, since it is
    // compared with what levelAt produces.
    std::lock_guard lock(FLogCS);
    FIncludes.insert(pSymbol);
}

void TLogger::excludeSymbol(const QString& pSymbol)
{
    std::lock_guard lock(FLogCS);
    FExcludes.insert(pSymbol);
}

QString TLogger::quote(const QString& pText, QChar pQuoteChar, QChar pDelimiter)
{
    // A text that needs no quotes is returned as it is. The text a"b comes back as "a""b", the
    // form from which a CSV reader restores the single quote character.
    if (!pText.contains(pQuoteChar) && !pText.contains(pDelimiter) && !pText.contains(u'\r') &&
        !pText.contains(u'\n'))
        return pText;
    QString doubled = pText;
    doubled.replace(pQuoteChar, QString(2, pQuoteChar));
    return pQuoteChar + doubled + pQuoteChar;
}

QString TLogger::quote(const QVariantList& pValues, QChar pQuoteChar, QChar pDelimiter)
{
    QStringList parts;
    for (const QVariant& value : pValues)
        parts << quote(variantText(value), pQuoteChar, pDelimiter);
    return parts.join(pDelimiter);
}

QString TLogger::getRollingLogFileName(const QString& pPrefix, int pNumberOfOldFilesToStay)
{
    // Needs no logger instance. The static name is the same in each run, so for a logger using it
    // FAppendFile decides whether earlier content is kept.
    const QString folder = getAppFolder(CSIDL_OWN_LOG);
    if (hasDebugSwitch(QStringLiteral("-staticLogs")))
        return folder + pPrefix + QStringLiteral(".log");
    return makeRollingFileName(folder, pPrefix, QStringLiteral(".log"), pNumberOfOldFilesToStay);
}

TLogger::Level TLogger::levelAt(const void* pAddress)
{
    const platform::sys::CodeLocation location = platform::sys::describeAddress(pAddress);
    TLogger::Level level;
    // A null address marks a place that could not be located; callers test known before they use
    // the rest.
    level.known = location.address != nullptr;
    if (!level.known)
        return level;
    if (!location.sourceFile.empty()) {
        const QFileInfo file(QString::fromStdString(location.sourceFile));
        // completeBaseName cuts only the last extension: "cLog.cpp" gives "cLog", while "a.b.cpp"
        // gives "a.b".
        level.unit = file.completeBaseName();
        level.source = file.fileName();
    }
    splitFunction(QString::fromStdString(location.function), level.className, level.procedure);
    if (level.source.isEmpty())
        level.source = level.unit;
    level.line = location.line;
    return level;
}
