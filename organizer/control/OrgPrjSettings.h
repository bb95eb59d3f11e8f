#pragma once
// OrgPrjSettings: TOrgPrjSettings, the project's Organizer settings (its dates and state): the working copy the
// controller keeps, writes into the project's document tree and hands to the Organizer dialog to edit. Plain
// data; QtCore only.

#include <QDateTime>
#include <QString>

struct TOrgPrjSettings {
    QDateTime Date;
    QDateTime OrderDate;
    QDateTime DeliveryDate;
    QString State;
};
