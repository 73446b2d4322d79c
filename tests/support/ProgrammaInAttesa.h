#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

//! Tests that start the real program as a process wait for it to come up with these.
namespace ProgrammaInAttesa {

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

} // namespace ProgrammaInAttesa
