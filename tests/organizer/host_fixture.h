#pragma once
// The stand-in host as the organizer tests that run it in process set it up: its model and COM face over a
// project store that never touches a file, optionally with one new project. Depends on the host's model and COM
// objects only.

#include "host/com/ComHost.h"
#include "host/model/HostApplication.h"
#include "host/model/ProjectStore.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace orgtest {

// Project files are never read; saving either fails or, for tests that let the host save, writes nothing.
class TNoFileStore final : public host::ProjectStore {
public:
    enum class TSave { Fails, WritesNothing };
    explicit TNoFileStore(TSave pSave = TSave::Fails) : FSave(pSave) {}

    std::unique_ptr<host::Project> load(const QString&) override { throw std::runtime_error("no files here"); }
    void save(const host::Project&, const QString&) override
    {
        if (FSave == TSave::Fails)
            throw std::runtime_error("no files here");
    }

private:
    TSave FSave;
};

// The stand-in host with one new project.
class THostSession {
public:
    THostSession() { app.newProject(); }
    host::Project& project() { return *app.currentProject(); }
    QStringList calls() const { return const_cast<host::HostApplication&>(app).callLog().lines(); }
    void clearCalls() { app.callLog().clear(); }

    TNoFileStore store;
    host::HostApplication app{store};
    host::ComHost comHost{app};
};

} // namespace orgtest
