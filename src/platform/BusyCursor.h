#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace platform {

//! The busy cursor over every window of the program while work runs on their thread; the previous
//! cursor comes back when the object goes, however the work ends. Nests.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace platform
