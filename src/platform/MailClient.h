#pragma once

#include <QString>

namespace platform {

//! A new message for the user's mail client; empty parts are left out.
struct MailMessage
{
    //! One address, or empty for a message without a recipient.
    QString recipient;
    QString subject;
    QString body;
    //! Full path of the one attached file, or empty.
    QString attachment;
};

//! Opens a new message in the user's mail client, filled in, for the user to review and send there.
class MailClient
{
public:
    virtual ~MailClient() = default;

    //! Blocks until the client has taken the message. Returns 0 when it accepted it, -1 when no mail
    //! client could be started, otherwise the client's own error code.
    virtual int send(const MailMessage& message) = 0;
};

//! The desktop's mail client through `xdg-email --utf8`, found on PATH.
class XdgMailClient final : public MailClient
{
public:
    //! \a waitMs is how long the tool may run before the message counts as handed over.
    explicit XdgMailClient(int waitMs = 20000)
        : m_waitMs(waitMs)
    {
    }

    //! The exit code of xdg-email, or -1 when it is missing, cannot be started or crashes; 0 when the
    //! mail program is still open after the wait (the user is writing the message).
    int send(const MailMessage& message) override;

private:
    int m_waitMs;
};

} // namespace platform
