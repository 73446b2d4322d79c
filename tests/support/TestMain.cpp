// The main routine of every test executable: a QApplication on the offscreen platform and a watchdog
// that fails a test which leaves a modal window waiting for an answer nobody will give.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/Accessibility.h"

namespace {

class ModalWatchdog : public QObject
{
public:
    explicit ModalWatchdog(int limitMs)
        : m_limitMs(limitMs)
    {
        m_timer.setInterval(200);
        connect(&m_timer, &QTimer::timeout, this, &ModalWatchdog::check);
        m_timer.start();
    }

private:
    void check()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != m_seen) {
            m_seen = modal;
            m_since.restart();
            return;
        }
        if (!modal || m_since.elapsed() < m_limitMs)
            return;
        ADD_FAILURE() << "a modal window was left open: \"" << modal->windowTitle().toStdString() << "\" ("
                      << modal->metaObject()->className() << ")";
        modal->close();
        m_seen = nullptr;
    }

    int m_limitMs;
    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevora"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    ui::installAccessibility();
    ::testing::InitGoogleTest(&argc, argv);
    ModalWatchdog watchdog(10000);
    return RUN_ALL_TESTS();
}
