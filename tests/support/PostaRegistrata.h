#pragma once

#include <QFileInfo>
#include <QList>

#include "platform/MailClient.h"

//! A mail client that keeps every message it is handed, and whether its attachment was on disk at that
//! moment, and answers with the code it was given.
class PostaRegistrata final : public platform::MailClient
{
public:
    explicit PostaRegistrata(int esito = 0) : m_esito(esito) {}

    int send(const platform::MailMessage& message) override
    {
        inviati << message;
        allegatoPresente << QFileInfo::exists(message.attachment);
        return m_esito;
    }

    QList<platform::MailMessage> inviati;
    QList<bool> allegatoPresente;

private:
    int m_esito;
};
