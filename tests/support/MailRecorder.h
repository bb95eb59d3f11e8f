#pragma once
// The desktop's mail and browser programs replaced for the scope of a test: xdg-email and xdg-open (the real
// xdg-utils) hand their "mailto:" address to a small recording script, named by MAILER and BROWSER; without a
// display or desktop variables every machine takes that path. urls() answers what the script got, one per call.

#include "tests/support/TestEnv.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace testenv {

class MailRecorder {
public:
    // pMailerExit: the mail program's exit code (not 0: it fails, the browser still works).
    explicit MailRecorder(int pMailerExit = 0)
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"})
            m_env.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
        m_env.push_back(std::make_unique<ScopedEnv>("MAILER", script("mailer.sh", pMailerExit)));
        m_env.push_back(std::make_unique<ScopedEnv>("BROWSER", script("browser.sh", 0)));
    }

    QStringList urls() const
    {
        QFile log(QString::fromStdString(m_dir.file("urls.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    const TempDir& dir() const { return m_dir; }

private:
    std::string script(const char* pName, int pExitCode) const
    {
        const std::string path = m_dir.file(pName);
        {
            std::ofstream out(path);
            out << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_dir.file("urls.log") << "'\nexit " << pExitCode
                << "\n";
        }
        chmod(path.c_str(), 0755);
        return path;
    }

    TempDir m_dir;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

} // namespace testenv
