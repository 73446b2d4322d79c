#include "platform/MailClient.h"

#include <QProcess>
#include <QStringList>

namespace platform {

namespace {

const QString kProgram = QStringLiteral("xdg-email");

QStringList arguments(const MailMessage& message)
{
    // --utf8 must come first: it applies only to the options after it.
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    if (!message.attachment.isEmpty())
        args << QStringLiteral("--attach") << message.attachment;
    if (!message.recipient.isEmpty())
        args << message.recipient;
    return args;
}

} // namespace

int XdgMailClient::send(const MailMessage& message)
{
    auto* process = new QProcess;
    // Nothing is read from the tool; its complaints still reach the console for diagnosis.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(kProgram, arguments(message));
    if (!process->waitForStarted(-1)) {
        delete process;
        return -1;
    }
    // A mail program started by xdg-email may stay in the foreground for as long as the user keeps it
    // open. Once the compose window has had time to appear, the message is in the user's hands: the
    // program is left running and the window goes back to work instead of freezing.
    if (!process->waitForFinished(m_waitMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return 0;
    }
    const int result = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    delete process;
    return result;
}

} // namespace platform
