#pragma once
// OrgPrjSettings: TOrgPrjSettings, the project's Organizer settings (project date, order date, delivery date,
// state), the working copy the Organizer dialog edits, with its storage below the node "project" of the plug-in
// data and the project-number generator of the "setup" settings (the values the project-number dialog edits are
// ProjectNumbering's). The controller reads the settings when a project is loaded,
// writes them when it is saved or the report module asks for it, and starts them anew for a new project; the
// Organizer dialog binds to the same record. Tests drive it over a document and a settings store, without a window.
// Depends on the basket document access, the registry settings store, the module's format settings and the dialog
// layer (a number that cannot be made is explained in a message box); no Qt Widgets.

#include <QDateTime>
#include <QString>

class TAppRegistry;
class TVANTBasketDOM;

struct TOrgPrjSettings {
    QDateTime Date;
    QDateTime OrderDate;
    QDateTime DeliveryDate;
    QString State;

    // The settings from the document: Date is pNow unless a stored date reads; OrderDate and DeliveryDate are Date
    // unless their own stored dates read; State is the stored text. A stored date's "value" (yyyy-MM-dd) wins over
    // its "text" in the module's short date form, which is read only when the value is missing or unreadable. The
    // text nodes are found or created, as the dialog expects them; the value nodes are only read. Host failures
    // throw.
    void readFromDOM(TVANTBasketDOM& pDOM, const QDateTime& pNow);
    // Replaces the texts of project date (text, value), state, order date and delivery date in this order, each
    // node found or created. Host failures throw.
    void writeToDOM(TVANTBasketDOM& pDOM) const;
    // A new project's dates: all three are pNow; State stays.
    void startNewProject(const QDateTime& pNow);

    // The next number from the "setup" settings of pReg (AutoPrjNum, NIFormat with "#" for the counter,
    // NICounter, NIIncrement), advancing the counter. Empty, with nothing changed, when numbering is off; empty,
    // with the user told why, when the step is below 1 or the counter cannot grow by it.
    static QString nextProjectNumber(TAppRegistry& pReg);
};
