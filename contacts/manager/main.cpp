// rolvane-manager: the contact manager's maintenance window for a person at the desktop, without the host. A thin
// COM client (it links the platform and Qt only, never the contact manager itself): it creates the registered
// contact manager, sets the user's language, selects the database when one is given and runs the window
// stand-alone until it is closed.
//   rolvane-manager [DATABASE]
// Exit codes: 0 the window was closed; 1 usage, the contact manager is not registered or failed.

#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "platform/com/combase.h"
#include "platform/com/errorinfo.h"
#include "platform/qtcom/QStringBstr.h"
#include "typelibs/Rolvane_TLB.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

constexpr const char* kUsage = "usage: rolvane-manager [DATABASE]\n"
                               "  opens the contact manager's window, on DATABASE (a .sqb file) when given\n";

int fail(const QString& pMessage)
{
    std::fprintf(stderr, "rolvane-manager: %s\n", pMessage.toLocal8Bit().constData());
    return 1;
}

// The description the failed call left in the thread's error object, or the code.
QString failureText(HRESULT pResult)
{
    com::ComPtr<IErrorInfo> info;
    com::BStr description;
    if (GetErrorInfo(0, info.put()) == S_OK && info && SUCCEEDED(info->GetDescription(description.put())) &&
        !description.empty())
        return com::toQString(description);
    return QStringLiteral("error 0x%1").arg(quint32(pResult), 8, 16, QLatin1Char('0'));
}

int run(const QString& pDatabase)
{
    com::ComPtr<Rolvane::IRolvane> manager;
    const HRESULT created = CoCreateInstance(Rolvane::CLSID_Rolvane, nullptr, CLSCTX_INPROC_SERVER,
                                             Rolvane::IID_IRolvane, manager.put_void());
    if (created == REGDB_E_CLASSNOTREG)
        return fail(QStringLiteral("the contact manager (Rolvane.Rolvane) is not registered; register it with "
                                   "\"vendrak rolvane.so\" in the program folder"));
    if (FAILED(created))
        return fail(QStringLiteral("the contact manager could not be created: ") + failureText(created));
    // The user's language: the desktop's.
    HRESULT hr = manager->setGUILanguage(com::BStr(u"").get());
    if (SUCCEEDED(hr) && !pDatabase.isEmpty())
        hr = manager->selectActiveDB(com::toBStr(pDatabase).get());
    if (FAILED(hr))
        return fail(failureText(hr));
    if (manager->showManagerGUI(VARIANT_TRUE) < 0)
        return fail(failureText(E_FAIL));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 1 && (args[0] == u"--help" || args[0] == u"-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() > 1 || (args.size() == 1 && args[0].startsWith(u'-'))) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    // The recent list keeps whole paths.
    const QString database = args.isEmpty() ? QString() : QFileInfo(args[0]).absoluteFilePath();
    const com::Apartment apartment;
    return run(database);
}
