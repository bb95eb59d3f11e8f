/*
 * Parses, prints and compares four-part version numbers, and works out the program's folders when
 * the globals object is constructed. setAppVersion fills the numbers and setState the release
 * state, independently of each other; the print methods build their text from the fields at each
 * call. The fourth number steers printVersion: below 100 it shows state and build, above 100 an
 * update number. TGlobalVar settles the program folder first, because the root folder is derived
 * from it.
 */
#include "foundation/cGlobal.h"

#include "foundation/DelimitedText.h"
#include "foundation/FormatSettings.h"
#include "foundation/fCmdLine.h"
#include "foundation/fFileUtils.h"

#include <QStringList>

namespace {

const QString kInitPathSwitch = QStringLiteral("-init_path");

// A decimal integer, 0 for a text that is no number.
int toIntDef0(const QString& pText)
{
    // toInt also fails for a number beyond the int range, so such a part becomes 0 too.
    bool ok = false;
    const int value = pText.toInt(&ok, 10);
    return ok ? value : 0;
}

QString withTrailingSeparator(const QString& pDir)
{
    return pDir.endsWith(u'/') ? pDir : pDir + u'/';
}

} // namespace

// ---- TAppVersion

void TAppVersion::reset()
{
    Major = 0;
    Minor = 0;
    Build = 0;
    StateNum = 0;
    // A reset record prints as a release, while a newly constructed one has 0 here and prints as a
    // pre-release build.
    IBuild = 100;
    State = asFINAL;
    IBuildStr.clear();
}

void TAppVersion::setAppVersion(const QString& pVersion)
{
    const QStringList parts = splitDelimitedText(pVersion, u'.');
    if (parts.size() > 0)
        Major = toIntDef0(parts[0]);
    if (parts.size() > 1)
        Minor = toIntDef0(parts[1]);
    if (parts.size() > 2)
        Build = toIntDef0(parts[2]);
    if (parts.size() > 3) {
        // Text and number are both kept because they can differ: "007" prints as 007 in
        // getCompleteVersionStr and as 7 in getCompleteVersion.
        IBuildStr = parts[3];
        IBuild = toIntDef0(parts[3]);
    }
}

void TAppVersion::setState(const QString& pState)
{
    const QString state = pState.toLower().trimmed();
    const qsizetype blank = state.indexOf(u' ');
    // The word counts only when a blank follows it: "Beta 2" gives "beta" and then StateNum 2,
    // whereas "beta" alone leaves word empty and ends as asFINAL.
    const QString word = blank >= 0 ? state.left(blank) : QString();
    if (word == QLatin1String("alpha"))
        State = asALPHA;
    else if (word == QLatin1String("beta"))
        State = asBETA;
    else if (word == QLatin1String("rc"))
        State = asRC;
    else
        State = asFINAL;
    if (State != asFINAL)
        StateNum = toIntDef0(state.mid(blank + 1).trimmed());
}

QString TAppVersion::printAppState() const
{
    QString name;
    switch (State) {
    case asALPHA:
        name = QStringLiteral("Alpha");
        break;
    case asBETA:
        name = QStringLiteral("Beta");
        break;
    case asRC:
        name = QStringLiteral("RC");
        break;
    case asFINAL:
        return QString();
    }
    // Trailing blanks only; the state word itself never starts with one.
    QString result = name + u' ' + QString::number(StateNum);
    while (result.endsWith(u' '))
        result.chop(1);
    return result;
}

QString TAppVersion::getShortVersion() const
{
    QString result = QString::number(Major) + u'.' + QString::number(Minor);
    if (Build > 0)
        result += u'.' + QString::number(Build);
    return result;
}

QString TAppVersion::getCompleteVersion() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Build).arg(IBuild);
}

QString TAppVersion::getCompleteVersionStr() const
{
    // While no fourth part has been set, IBuildStr is empty and the result ends with the dot, as
    // in "1.2.3.".
    return QStringLiteral("%1.%2.%3.").arg(Major).arg(Minor).arg(Build) + IBuildStr;
}

QString TAppVersion::printVersion(const QString& pAppName, QChar pSeparator) const
{
    QString result = pAppName + pSeparator + getShortVersion();
    qsizetype lead = 0;
    // With an empty pAppName the text starts with the separator; a blank or control character is
    // dropped here, a visible separator stays.
    while (lead < result.size() && result.at(lead).unicode() <= 32)
        ++lead;
    result.remove(0, lead);
    if (IBuild < 100) {
        // printAppState is empty for asFINAL; trimming removes the blank left over, so build 17
        // gives "1.2 [17]" with one blank.
        result = (result + u' ' + printAppState()).trimmed();
        result += QStringLiteral(" [") + QString::number(IBuild) + u']';
    } else if (IBuild > 100) {
        result += pSeparator + QStringLiteral("Update ") + QString::number(IBuild - 100);
    }
    return result;
}

int TAppVersion::compareVersion(const TAppVersion& pOther) const
{
    // Comparing rather than subtracting avoids overflow. Parts compare as numbers: 1.10 is above
    // 1.9.
    const auto cmp = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
    if (const int c = cmp(Major, pOther.Major))
        return c;
    if (const int c = cmp(Minor, pOther.Minor))
        return c;
    return cmp(Build, pOther.Build);
}

// ---- TGlobalVar

TGlobalVar::TGlobalVar()
{
    // A switch without a value would make "/" the program folder; the module's folder is the sound choice.
    const QString initPath = hasSwitch(kInitPathSwitch) ? getSwitchValue(kInitPathSwitch) : QString();
    FBinDir = withTrailingSeparator(initPath.isEmpty() ? getModulePath(false) : initPath);
    FRoot = parentFolder(FBinDir);
    FBaseVersion = QStringLiteral("1.0");
    // IBuild stays 0, not 100, until a version with four parts is set.
    AppVersion = TAppVersion();
    AppVersion.Major = 1;
}

QString TGlobalVar::parentFolder(const QString& pDir)
{
    QString dir = pDir;
    if (dir.endsWith(u'/'))
        dir.chop(1);
    // With the closing separator gone, the last one left ends the parent: "/a/b/" gives "/a/",
    // while "bin/" and "/" have none and give an empty text.
    const qsizetype last = dir.lastIndexOf(u'/');
    return last >= 0 ? dir.left(last + 1) : QString();
}

void initializeGlobalUnit()
{
    // The thread locale of the original is the user's default here already: we never set a process locale.
    resetModuleFormatSettings();
}
