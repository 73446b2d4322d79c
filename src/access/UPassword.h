#pragma once

#include <functional>

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TDM;

namespace ui {
class BalloonTip;
class Dialogs;
} // namespace ui

//! The login window "Password": asks for the password before the main window is shown, and lets the
//! user change it. Only the verifier of the password is kept, in the settings row. Closing the window
//! ends the program.
class TFPassword final : public QDialog
{
    Q_OBJECT

public:
    TFPassword(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TFPassword() override;
    TFPassword(const TFPassword&) = delete;
    TFPassword& operator=(const TFPassword&) = delete;

    //! Opens the window modally, centred on the screen, and returns when it has closed: true after a
    //! correct password (\a alEntrare has run), false when the program must end.
    [[nodiscard]] static bool Apri(TDM& dm, ui::Dialogs& dialogs, std::function<void()> alEntrare);

    //! What a correct password leads to: the grid layouts restored and the main window shown. An
    //! exception from it counts as a database error, which ends the program.
    std::function<void()> alEntrare;

    //! "Entra" (or "Cambia" in change mode): checks the password, changes it when a new one is typed,
    //! and enters.
    void BEntraClick();
    //! "Cambia password": switches between the normal and the change mode.
    void BCambiaPasswordClick();

    //! True once the window has closed in a way that ends the program: closed by the user, or a database
    //! error while changing the password or entering.
    bool terminaProgramma() const { return m_terminaProgramma; }
    bool modoCambio() const { return m_modoCambio; }

    //! Client-area heights of the two modes; with the tool window's caption the window is 123 and 165
    //! pixels tall.
    static constexpr int kAltezzaNormale = 106;
    static constexpr int kAltezzaCambio = 148;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void creaControlli();
    //! Reads the stored verifier; the reminder balloon follows when it is the default one.
    void FormShow();
    void mostraPromemoria();
    //! The client area \a altezza pixels tall, the buttons at its bottom.
    void disponi(int altezza);
    void impostaModo(bool cambio);
    //! True when \a password is the one whose verifier is stored. Throws db::DbError.
    bool passwordGiusta(const QString& password);
    //! Stores the verifier of \a nuova and commits it. Throws db::DbError.
    void salvaPassword(const QString& nuova);
    //! After a database error: the program ends.
    void termina();

    TDM& m_dm;
    ui::Dialogs& m_dialogs;

    bool m_modoCambio = false;
    bool m_terminaProgramma = false;
    bool m_passwordPredefinita = false;

    QLabel* IPassword = nullptr;
    QLabel* LPassword = nullptr;
    QLineEdit* EPassword = nullptr;
    QLabel* LNuovaPassword = nullptr;
    QLineEdit* ENuovaPassword = nullptr;
    QPushButton* BEntra = nullptr;
    QPushButton* BCambiaPassword = nullptr;
    ui::BalloonTip* m_promemoria = nullptr;
};
