#include "contacts/ui/rvlnManagerGUI.h"

#include "contacts/data/rvlnSlotGuard.h"
#include "contacts/ui/rvlnmain.h"
#include "foundation/ExceptGuard.h"
#include "foundation/ModuleProfile.h"
#include "foundation/fFileUtils.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

#include <stdexcept>

namespace rvln {

namespace {

// Marks the window of a call as open for as long as the call runs.
class TOpenMark {
public:
    explicit TOpenMark(bool& pOpen) : FOpen(pOpen) { FOpen = true; }
    ~TOpenMark() { FOpen = false; }
    TOpenMark(const TOpenMark&) = delete;
    TOpenMark& operator=(const TOpenMark&) = delete;

private:
    bool& FOpen;
};

} // namespace

TManagerGUI::TManagerGUI() = default;

TManagerGUI::~TManagerGUI() = default;

std::unique_ptr<TRvln_MainForm> TManagerGUI::create(const QString& pActiveDB)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || !app->inherits("QApplication"))
        throw std::runtime_error("The contact manager window needs a user interface.");
    if (FOpen)
        throw std::runtime_error("The contact manager window is already open.");
    auto form = std::make_unique<TRvln_MainForm>();
    setModuleAppTitle(form->windowTitle());
    if (fileTimeValid(pActiveDB)) {
        TRvln_MainForm& window = *form;
        // A file that cannot be opened is reported; the window shows no database then.
        guardSlot([&] { window.openDatabaseAndSelect(pActiveDB, QString()); });
    }
    return form;
}

int TManagerGUI::runModal(const QString& pActiveDB)
{
    std::unique_ptr<TRvln_MainForm> form = create(pActiveDB);
    const TOpenMark open(FOpen);
    return TRvln_MainForm::modalResultOf(form->exec());
}

void TManagerGUI::runStandAlone(const QString& pActiveDB)
{
    std::unique_ptr<TRvln_MainForm> form = create(pActiveDB);
    const TOpenMark open(FOpen);
    // A loop of this call's own: quitting the application's loop would end the caller's loops as well.
    QEventLoop loop;
    connectGuarded(form.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    form->show();
    loop.exec();
    form->hide();
}

} // namespace rvln
