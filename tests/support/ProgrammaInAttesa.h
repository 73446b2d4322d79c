#pragma once

#include <csignal>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

//! Tests that start the real program as a process wait for it to come up with these.
namespace ProgrammaInAttesa {

//! Past the splash's pause of 3.5 seconds after the update check: the program waits at its login.
constexpr int kDopoSplashMs = 5000;

//! True once the main thread of \a pid sleeps in the event loop's poll: the program is up and idle.
inline bool inAttesa(qint64 pid)
{
    QFile wchan(QStringLiteral("/proc/%1/task/%1/wchan").arg(pid));
    return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("poll");
}

//! Polls \a condition until it holds or \a ms have passed.
template <class Condition> bool attendi(Condition condition, int ms)
{
    const QDeadlineTimer scadenza(ms);
    while (!condition()) {
        if (scadenza.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

//! Waits until \a processo is up and idle in its event loop (two looks apart, so a short wait during the
//! start is not taken for an idle window); false when it ended or did not settle within \a ms.
inline bool attendiInAttesa(const QProcess& processo, int ms = 60000)
{
    const qint64 pid = processo.processId();
    return attendi(
               [pid] {
                   if (!inAttesa(pid))
                       return false;
                   QThread::msleep(100);
                   return inAttesa(pid);
               },
               ms) &&
           processo.state() == QProcess::Running;
}

//! Sends \a segnale to the running \a processo and waits for its end: success when it exits by itself with
//! status 0; otherwise it is killed and the failure says how it ended and what it printed.
inline testing::AssertionResult terminaConSegnale(QProcess& processo, int segnale)
{
    ::kill(pid_t(processo.processId()), segnale);
    if (!processo.waitForFinished(10000)) {
        processo.kill();
        processo.waitForFinished(10000);
        return testing::AssertionFailure() << "the program lives on after the signal";
    }
    if (processo.exitStatus() != QProcess::NormalExit)
        return testing::AssertionFailure() << "the program crashed:\n" << processo.readAll().toStdString();
    if (processo.exitCode() != 0)
        return testing::AssertionFailure() << "exit status " << processo.exitCode() << ":\n"
                                           << processo.readAll().toStdString();
    return testing::AssertionSuccess();
}

} // namespace ProgrammaInAttesa
