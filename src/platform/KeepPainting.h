#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace platform {

//! Lets the program's windows repaint while long work runs on their thread. Called often (after each
//! page laid out or printed), it handles the waiting paint and window-system events at most every 50 ms.
//! Input waits until the work is over, from the keyboard and mouse as from the accessibility bus, so
//! nothing can change what the work is reading.
class KeepPainting
{
public:
    KeepPainting() { m_since.start(); }

    void operator()()
    {
        if (m_since.elapsed() < kIntervalMs)
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        m_since.restart();
    }

private:
    static constexpr qint64 kIntervalMs = 50;
    QElapsedTimer m_since;
};

} // namespace platform
