/*
 * Runs the contact search dialog once and returns the chosen ids by value, so nothing the caller
 * receives depends on the dialog. A cancelled run returns the defaults.
 */
#include "contacts/ui/rvlnSearchGUI.h"

#include "contacts/ui/rvlnsearch.h"

#include <QApplication>
#include <QPointer>

#include <stdexcept>

namespace rvln {

TSearchPick runSearchGUI(HWND pParentWindow, const QString& pDatabase)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Widgets need a QApplication; a plain QCoreApplication is refused before the form is created.
    if (!app || !app->inherits("QApplication"))
        throw std::runtime_error("The contact search needs a user interface.");
    // The owning window may go while the dialog runs (and free it with itself): a guarded pointer knows.
    QPointer<TRvln_SearchForm> form = new TRvln_SearchForm(pParentWindow);
    // Deletes the form on return and on exceptions alike; if it is already gone, the pointer is
    // null and delete does nothing.
    struct Release {
        QPointer<TRvln_SearchForm>& form;
        ~Release() { delete form.data(); }
    } release{form};

    form->setColumnMode(0);
    form->prepareSearch(pDatabase);
    TSearchPick pick;
    const int result = form->exec();
    // The pointer is tested first, because the form may have been destroyed during exec().
    if (!form || result != QDialog::Accepted)
        return pick;
    pick.Confirmed = true;
    pick.ContactID = form->getResultContactID();
    pick.AddressID = form->getResultAddressID();
    pick.PersonID = form->getResultPersonID();
    pick.ContactUID = form->getResultContactUID();
    return pick;
}

} // namespace rvln
