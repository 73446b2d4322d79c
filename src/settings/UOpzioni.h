#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class ListaImpostazioni;
class TDM;

namespace ui {
class Dialogs;
class FieldBinder;
} // namespace ui

//! The settings window: the company's data, the tax defaults of new documents, the labels of the
//! surcharge and of the second withholding, the profession mode, the default notes, the payment methods
//! and numbering suffixes with their defaults, the archive's export and restore, and the print options.
//! It edits the one settings row of the data module in place.
class TFOpzioni final : public QDialog
{
    Q_OBJECT

public:
    TFOpzioni(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TFOpzioni() override;
    TFOpzioni(const TFOpzioni&) = delete;
    TFOpzioni& operator=(const TFOpzioni&) = delete;

    //! Opens the window modally and returns when it has closed: false when the user left the first
    //! start without settings ("Annulla", or No to the closing question), which ends the program.
    static bool Apri(TDM& dm, ui::Dialogs& dialogs, QWidget* parent, bool primoAvvio);

    //! Set by the caller before the window is shown: the program's first start, without a company name.
    bool PrimoAvvio = false;

    //! The set-up before the window is shown: the settings row read afresh, the two lists opened, the
    //! radio buttons from the stored row. Throws db::DbError.
    void prepara();
    //! Reads the settings row again in a fresh transaction, dropping what was not saved.
    void rileggiRiga();

    //! The save routine: the checks, then the row is posted and the window closes. Returns false, after
    //! telling the user why and moving the focus to the box, when a check refused it.
    bool SalvaImpostazioni();
    void BSalvaClick();
    void BAnnullaClick();

    //! True while the user has made no counted change since the window was loaded.
    bool invariato() const { return m_invariato; }
    //! True when the window closed in a way that ends the program (first start only).
    bool terminaProgramma() const { return m_terminaProgramma; }
    //! True when a restore replaced the database while the window was open.
    bool archivioRipristinato() const { return m_ripristinato; }

    //! The address "Richiedi report di stampa personalizzato" writes to.
    static QString indirizzoRichiestaReport();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* creaDatiAnagrafici();
    QWidget* creaProfiloFatturazione();
    QWidget* creaNotePredefinite();
    QWidget* creaBackup();
    QWidget* creaStampa();
    QWidget* creaFatturaElettronica();
    //! Shows the stored codes in the e-invoice tab's lists.
    void mostraCodiciFatturaElettronica();
    void collegaDati();

    //! The radio buttons and what they enable, from the stored row.
    void FormShow();
    void aggiornaIntestazione();
    void aggiornaDidascalieNote();
    void nominaNote();
    void aggiornaAnteprimaLogo();
    void BCaricaLogoClick();
    void BEliminaLogoClick();
    void BEsportaClick();
    void BImportaClick();
    void segnaModifica() { m_invariato = false; }
    void annullaModifiche();
    //! The close rule: true when the window may close.
    bool puoChiudere();

    TDM& m_dm;
    ui::Dialogs& m_dialogs;
    ui::FieldBinder* m_binder = nullptr;

    bool m_invariato = true;
    bool m_terminaProgramma = false;
    bool m_chiusuraConsentita = false;
    bool m_ripristinato = false;
    //! True while the e-invoice lists are set from the row, which is no change of the user's.
    bool m_mostraCodici = false;

    QTabWidget* PCOpzioni = nullptr;
    QWidget* TSDatiAnagrafici = nullptr;
    QWidget* TSNotePredefinite = nullptr;
    QTabWidget* PCNote = nullptr;

    // Dati Anagrafici
    QLineEdit* EDenominazione = nullptr;
    QLineEdit* ECF = nullptr;
    QLineEdit* EPiva = nullptr;
    QLineEdit* EIndirizzo = nullptr;
    QLineEdit* ECitta = nullptr;
    QLineEdit* ECap = nullptr;
    QLineEdit* EProv = nullptr;
    QLineEdit* ETelefono = nullptr;
    QLineEdit* EFax = nullptr;
    QLineEdit* EEmail = nullptr;
    QLineEdit* EWeb = nullptr;

    // Profilo Fatturazione
    QRadioButton* RBRivalsa = nullptr;
    QRadioButton* RBRivalsaPersonalizzata = nullptr;
    QLineEdit* ERivalsaPersonalizzata = nullptr;
    QComboBox* CBRivalsa = nullptr;
    QCheckBox* CBRivalsaRitenuta = nullptr;
    QCheckBox* CBRivalsaEsenteIva = nullptr;
    QCheckBox* DBCBPredRADoc = nullptr;
    QComboBox* CBAliquotaRitenuta = nullptr;
    QComboBox* CBImponibileRitenuta = nullptr;
    QCheckBox* DBCBPredTRDoc = nullptr;
    QRadioButton* RBTrattenuta = nullptr;
    QRadioButton* RBTrattenutaPersonalizzata = nullptr;
    QLineEdit* ETrattenutaPersonalizzata = nullptr;
    QComboBox* CBAliquotaTrattenuta = nullptr;
    QComboBox* CBImponibileTrattenuta = nullptr;
    QComboBox* CBIva = nullptr;
    QRadioButton* RBFattura = nullptr;
    QRadioButton* RBParcella = nullptr;

    // Lists
    ListaImpostazioni* m_pagamenti = nullptr;
    ListaImpostazioni* m_suffissi = nullptr;

    // Impostazioni predefinite
    QPlainTextEdit* MNote[5] = {};

    // Backup
    QPushButton* BEsporta = nullptr;
    QPushButton* BImporta = nullptr;

    // Stampa
    QRadioButton* RBClassico = nullptr;
    QRadioButton* RBDettagliata = nullptr;
    QRadioButton* RBPersonalizzato = nullptr;
    QPushButton* BRichiediReport = nullptr;
    QRadioButton* RBSAutomatica = nullptr;
    QRadioButton* RBNessunaIntestazione = nullptr;
    QLineEdit* ELogo = nullptr;
    QPushButton* BCaricaLogo = nullptr;
    QPushButton* BEliminaLogo = nullptr;
    QLabel* DBImgLogo = nullptr;
    QLineEdit* ESuperiore = nullptr;
    QLineEdit* EInferiore = nullptr;
    QLineEdit* ESinistro = nullptr;
    QLineEdit* EDestro = nullptr;
    QComboBox* CBRegimeFiscale = nullptr;
    QComboBox* CBTipoRitenuta = nullptr;
    QLineEdit* ECausalePagamento = nullptr;
    QLineEdit* EIban = nullptr;
    QLineEdit* EProgressivoInvio = nullptr;
    QButtonGroup* m_report = nullptr;

    QPushButton* BAnnulla = nullptr;
    QPushButton* BSalva = nullptr;
};
