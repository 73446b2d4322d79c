#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

#include "platform/Http.h"

class QWidget;
class TDM;

namespace ui {
class Dialogs;
}

//! The update check: at start it asks the update server for the latest version, the download page and
//! the news archive while the splash is on screen, then offers a newer version; the main window's
//! "Aggiornamenti" button asks for the version alone. Every failure of the server is silent.
class ControlloAggiornamenti
{
public:
    //! \a server is the base address of the update server; empty skips every request, as without a network.
    ControlloAggiornamenti(TDM& dm, ui::Dialogs& dialogs, const QString& server);

    //! Steps of the start before the login: the splash, the online steps, the pause, the splash released.
    void allAvvio();
    //! After allAvvio(): the update window when the server's version is newer. True when the user chose
    //! "Aggiorna", so the program must end.
    bool offriAggiornamento(QWidget* parent = nullptr);
    //! The "Aggiornamenti" button: the version and the download page, then the update window or the
    //! notice that there is nothing new. True when the user chose "Aggiorna".
    bool suRichiesta(QWidget* parent = nullptr);

    //! Whether \a server is a newer version than \a attuale, each read as the number its digits make once
    //! the dots are gone; nothing when either is not made of digits and dots.
    static std::optional<bool> versionePiuRecente(const QString& server, const QString& attuale);

    //! The pause with the splash on screen after the online steps.
    int pausaMs = 3500;
    //! The bound of each request and of the news archive's download.
    platform::Http::Limits limiti;
    //! The program's own version, as sent to the server.
    QString versioneAttuale;
    //! Opens the update window on the download address; true for "Aggiorna". Tests replace it.
    std::function<bool(const QString& indirizzo, QWidget* parent)> apriFinestraAggiornamento;

    //! What the server answered: the latest version (trimmed) and the download page; empty when unknown.
    QString UltimaVersione;
    QString IndirizzoAggiornamento;

private:
    QUrl indirizzo(const QString& percorso) const;
    std::optional<QString> chiedi(const QString& percorso) const;
    bool chiediVersione();
    void passiInLinea();
    void installaNotizie(const QString& archivio);
    bool offri(QWidget* parent);

    TDM& m_dm;
    ui::Dialogs& m_dialogs;
    QString m_server;
};
