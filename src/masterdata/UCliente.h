#pragma once

#include <optional>

#include <QDialog>
#include <QString>
#include <QVariant>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TDM;

namespace ui {
class Dialogs;
class FieldBinder;
} // namespace ui

//! The customer edit window: creates one customer or changes one, in place on the data module's
//! shared TClienti, with the field checks and the duplicate question on the codice fiscale.
class TFCliente final : public QDialog
{
    Q_OBJECT

public:
    enum class Modo { Nuovo, Modifica };

    //! The window deletes itself when it closes.
    TFCliente(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TFCliente() override;
    TFCliente(const TFCliente&) = delete;
    TFCliente& operator=(const TFCliente&) = delete;

    //! Creates the window, opens it modally on a new customer or on the customer \a id and returns when
    //! it has closed: the ID of the customer it saved, or nothing when nothing was saved.
    static std::optional<QVariant> Apri(TDM& dm, ui::Dialogs& dialogs, QWidget* parent, Modo modo,
                                        const QVariant& id = QVariant());

    //! Appends a new row to the shared dataset ("Nuovo Cliente").
    void preparaNuovo();
    //! Puts the customer \a id of the shared dataset into edit. A search filter hiding that customer is
    //! lifted until the window closes. Returns false, after telling the user, when the customer is gone.
    [[nodiscard]] bool preparaModifica(const QVariant& id);

    //! The save routine: the checks in order, then the row is posted. Returns false when a check refused
    //! it, after telling the user why and moving the focus to the box. It does not close the window.
    bool SalvaCliente();
    //! Reads the customer again as stored, dropping what this window had not saved.
    void ricaricaCliente();
    //! "Salva (F10)" and "Annulla (F9)".
    void BSalvaClick();
    void BAnnullaClick();

    //! True while the user has made no edit since the record was loaded (or since the last "Salva").
    bool invariato() const { return m_invariato; }

signals:
    //! The customer \a id was written to the database.
    void clienteSalvato(const QVariant& id);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void creaControlli();
    void collegaDati();
    void limitaNote();
    //! The close rule: true when the window may close.
    bool puoChiudere();
    void annullaModifiche();
    void ripristinaFiltro();

    TDM& m_dm;
    ui::Dialogs& m_dialogs;
    ui::FieldBinder* m_binder = nullptr;

    // State of one opening.
    Modo m_modo = Modo::Nuovo;
    QVariant m_id;
    QString m_cfOriginale;
    bool m_invariato = true;
    bool m_filtroSospeso = false;
    bool m_chiusuraConsentita = false;

    QLineEdit* EDenominazione = nullptr;
    QLineEdit* ECF = nullptr;
    QLineEdit* EPiva = nullptr;
    QLineEdit* EIndirizzo = nullptr;
    QLineEdit* ECitta = nullptr;
    QLineEdit* ECap = nullptr;
    QLineEdit* EProvincia = nullptr;
    QLineEdit* ETelefono1 = nullptr;
    QLineEdit* ETelefono2 = nullptr;
    QLineEdit* EFax = nullptr;
    QLineEdit* EEmail = nullptr;
    QLineEdit* EWeb = nullptr;
    QLineEdit* ECodiceDestinatario = nullptr;
    QLineEdit* ENazione = nullptr;
    QLineEdit* EPec = nullptr;
    QPlainTextEdit* MNote = nullptr;
    QPushButton* BAnnulla = nullptr;
    QPushButton* BSalva = nullptr;
};
