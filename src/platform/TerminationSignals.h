#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

//! Turns the requests of the system to end the program (SIGTERM, SIGINT, SIGHUP) into a Qt signal that
//! the event loop delivers. While the object lives its handlers replace whatever handled those signals
//! before, a library's included; those come back when it goes. One object at a time.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    //! Throws std::system_error when the pipe the handlers write to cannot be made.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace platform
