#include <exception>
#include <memory>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include "db/DbError.h"
#include "platform/TerminationSignals.h"
#include "ui/CloseRule.h"
#include "ui/MessageDialogs.h"

#include "access/ControlloAggiornamenti.h"
#include "access/ServerAggiornamenti.h"
#include "access/UInfo.h"
#include "access/UPassword.h"
#include "app/Applicazione.h"
#include "app/UDM.h"
#include "mainwindow/UMain.h"
#include "settings/UOpzioni.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    impostaApplicazione(app);
    QApplication::setQuitOnLastWindowClosed(false);

    ui::MessageDialogs dialogs;
    TDM dm(QApplication::applicationDirPath());
    std::unique_ptr<platform::TerminationSignals> segnali;
    std::unique_ptr<TFMain> finestra;

    ControlloAggiornamenti aggiornamenti(dm, dialogs, QStringLiteral(BREVORA_UPDATE_SERVER));
    // "Aggiorna" in the update window ends the program before the login.
    bool aggiornaSubito = false;

    TDM::PassiFinestre passi;
    // 9. The main window, not shown yet.
    passi.creaFinestraPrincipale = [&] {
        // Firebird took SIGTERM and SIGINT when the database was attached, to shut its connection down
        // under a program that then lives on; from here on those signals and SIGHUP end the program in order.
        segnali = std::make_unique<platform::TerminationSignals>();
        QObject::connect(segnali.get(), &platform::TerminationSignals::received, segnali.get(),
                         [&] { ui::endProgram(finestra.get()); });
        finestra = std::make_unique<TFMain>(dm, dialogs);
        finestra->apriImpostazioni = [&](bool primoAvvio) {
            return TFOpzioni::Apri(dm, dialogs, finestra.get(), primoAvvio);
        };
        finestra->verificaAggiornamenti = [&] {
            if (aggiornamenti.suRichiesta(finestra.get()))
                ui::endProgram(finestra.get());
        };
        finestra->apriInformazioni = [&] { TFInfo::Apri(dialogs, finestra.get()); };
    };
    // 10. The splash while the update server is asked, then the pause.
    passi.splashEControllo = [&] { aggiornamenti.allAvvio(); };
    // 11. A newer version is offered. A signal that ended the program during the start stops the steps
    // still to come, here and in the login.
    passi.offriAggiornamento = [&] {
        if (!ui::isEnding())
            aggiornaSubito = aggiornamenti.offriAggiornamento();
    };
    // 12. The login; the right password shows the main window.
    passi.login = [&] {
        if (aggiornaSubito || ui::isEnding())
            return;
        // The main window shows once the login window is gone: at a first start it opens the settings
        // window at once, which must not sit under a login window still on screen.
        if (!TFPassword::Apri(dm, dialogs, [] {})) {
            finestra.reset();
            return;
        }
        if (ui::isEnding())
            return;
        // Without a window manager "maximized" means nothing, so the window also takes the whole screen.
        if (QScreen* schermo = QGuiApplication::primaryScreen())
            finestra->setGeometry(schermo->availableGeometry());
        finestra->showMaximized();
    };

    try {
        dm.DataModuleCreate(passi);
    } catch (const db::DbError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Brevora"), e.message());
        return 1;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Brevora"), QString::fromUtf8(e.what()));
        return 1;
    }

    if (!finestra || !finestra->isVisible())
        return 0;
    return QApplication::exec();
}
