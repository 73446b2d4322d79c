#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace ui {
class Dialogs;
}

//! "Aggiornamento": tells that a newer version is out and offers its download page.
class TFAggiornamento final : public QDialog
{
    Q_OBJECT

public:
    TFAggiornamento(const QString& indirizzo, ui::Dialogs& dialogs, QWidget* parent = nullptr);

    //! Shows the window modally, centred on the screen. True when the user chose "Aggiorna": the page is
    //! open in the browser and the program must end.
    static bool Apri(const QString& indirizzo, ui::Dialogs& dialogs, QWidget* parent = nullptr);

    void BAggiornaClick();
    void BNonAggiornareClick();

private:
    QString m_indirizzo;
    ui::Dialogs& m_dialogs;
    QLabel* LMessaggio = nullptr;
    QLabel* LInformazioni = nullptr;
    QPushButton* LSito = nullptr;
    QPushButton* BAggiorna = nullptr;
    QPushButton* BNonAggiornare = nullptr;
};
