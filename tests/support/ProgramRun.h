#pragma once
// Runs a program of the build from a test (the registration tool, vanthost, the sample-database tool) and keeps
// what it printed. The child inherits the test's environment (its registry file, its home) with the offscreen Qt
// platform. Needs QtCore and GoogleTest.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testenv {

struct ProgramRun {
    int exitCode = -1; // -1 when it crashed or did not finish
    QByteArray out;
    QString err;
};

// env: "NAME=value" sets a variable for the child, a bare "NAME" removes it. A run that does not finish within
// timeoutMs is killed and fails the test.
inline ProgramRun runProgram(const QString& program, const QStringList& args, const QStringList& env = {},
                             int timeoutMs = 120000)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& entry : env) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            environment.remove(entry);
        else
            environment.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process.setProcessEnvironment(environment);
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace testenv
