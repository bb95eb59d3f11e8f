#pragma once
// frmDM: TDM, the Organizer's data module, and the table of process message ids that the Organizer's forms and
// frames exchange on the module message bus. TDM listens on the bus: edit notifications (300) set the basket
// manager's project-changed flag, stored (501) and reloaded (600) project data clear it, and every change of that
// flag is announced by posting 400. It also shows the bus's progress reports in the wait dialog.
// Created by the controller at start-up and kept for the module's life. Depends on the module message bus, the
// wait dialog, the logger and the plug-in globals (basket manager).
//
// None of the messages carries text or data.

#include "foundation/AppEvent.h"

#include <QObject>

#include <cstdint>

namespace WYICOM {
struct Project;
}

// Organizer data of the project was edited (sent synchronously by the editors).
constexpr std::uint32_t APPMSG_SETTINGS_EDITED = 300;
// The project-changed state changed (posted by TDM).
constexpr std::uint32_t APPMSG_PROJECT_CHANGED = 400;
// Editors are to store their content into the contact records (sent before an export).
constexpr std::uint32_t APPMSG_STORE_PROJECT_SETTINGS = 500;
// The project's Organizer data was stored.
constexpr std::uint32_t APPMSG_PROJECT_SETTINGS_STORED = 501;
// Editors are to reload from the project.
constexpr std::uint32_t APPMSG_LOAD_PROJECT_SETTINGS = 600;

class TDM : public QObject {
public:
    explicit TDM(QObject* pOwner = nullptr);
    ~TDM() override;
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Points the basket manager's project-changed notification at this data module. Done at creation; detaching
    // the basket manager clears the notification, so whoever attaches it again calls this once more.
    void connectBasketManager();

    TAppEvents* AppEvents; // owned

private:
    void DataModuleCreate();
    bool AppEventsMessage(TAppEvents* pSender, TAppMessage& pMsg);
    bool AppEventsProgress(TAppEvents* pSender, int pVal);
    void ProjectChangedNotify(WYICOM::Project* pProject);
};
