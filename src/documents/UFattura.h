#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QHash>

#include "db/Dataset.h"
#include "db/Transaction.h"

#include "documents/Currency.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class TDM;
class TFGenera;
struct DatiTotali;
struct StatoEditore;

namespace platform {
class MailClient;
}
namespace ui {
class DateEdit;
class DBGrid;
class Dialogs;
class FieldBinder;
} // namespace ui

//! The document editor: one window for every kind of document, new or existing.
class TFFattura final : public QDialog
{
    Q_OBJECT

public:
    //! Appends a line for an article chosen elsewhere (the article list): ID, code, description, price.
    using AggiungiArticolo = std::function<void(const QVariant& id, const QString& codice,
                                                const QString& descrizione, double prezzo)>;

    //! \a stato is the program's one editor state; it must outlive the window.
    TFFattura(TDM& dm, ui::Dialogs& dialogs, StatoEditore& stato, QWidget* parent = nullptr);
    ~TFFattura() override;
    TFFattura(const TFFattura&) = delete;
    TFFattura& operator=(const TFFattura&) = delete;

    //! True when the window is opened for a new document (then the key is empty).
    bool NuovoDocumento = false;

    //! Sets everything up for the document \a rnd of kind \a tipo (a new one when NuovoDocumento is set)
    //! and shows the window modally; returns when it has closed.
    void ApriDocumento(const QString& rnd, int tipo);
    //! The set-up of ApriDocumento without the modal loop, so tests can drive the window.
    void preparaDocumento(const QString& rnd, int tipo);

    //! Checks the document and, unless a print is running, writes the row and its lines together.
    //! Returns false when a check refused it, after telling the user why.
    bool SalvaDocumento();
    //! Reads the stored document and its lines again, dropping what this window had not saved: the answer
    //! to a save that met the document changed by another workstation.
    void RicaricaDocumento();
    //! The recalculation of the totals ("Ricalcola (F5)").
    void BRicalcolaClick();
    //! The taxable and net unit prices under the document's current options.
    Currency CalcolaNetto(Currency importo);
    Currency ScorporaNetto(Currency netto);

    //! Windows the editor opens, handed in by the program so this folder does not know them.
    //! The customer list returns the chosen customer's ID, or nothing when the user chose none.
    std::function<std::optional<QVariant>()> apriElencoClienti;
    //! The article list calls the given function for the article the user chooses.
    std::function<void(const AggiungiArticolo&)> apriElencoArticoli;
    //! The two ways a document is printed: "Stampa (F12)" shows the preview, "Invia E-Mail (F11)" hands
    //! the PDF to the mail client.
    enum class ModoStampa { Stampa, Email };
    //! Validates the document without writing it, recalculates it and prints it in \a modo; waits until
    //! the preview has closed.
    void StampaDocumento(ModoStampa modo);
    //! The mail client of "Invia E-Mail (F11)"; the desktop's own when none is set.
    platform::MailClient* clientPosta = nullptr;
    //! Shows the generate window of "Genera", already set up for this document; by default its modal
    //! loop. Tests drive the window here instead.
    std::function<void(TFGenera&)> apriGenera;
    //! Opens the invoice just generated (its key) in a new editor once this one has closed. Set by
    //! whoever opens editors, since a new editor needs the windows they hand it; unset, the editor only
    //! closes.
    std::function<void(const QString& rnd)> apriGenerato;

    db::Dataset& documento() { return m_TFatture; }
    db::Dataset& righe() { return m_TDettArticoli; }
    TDM& dataModule() { return m_dm; }
    const StatoEditore& stato() const { return m_stato; }

    //! Adds a line for an article, with the prices converted by the net-price box.
    void aggiungiArticolo(const QVariant& id, const QString& codice, const QString& descrizione,
                          double prezzo);

    //! True for the kinds the electronic invoice takes: invoices and credit notes.
    static bool esportabileInXml(int tipo);
    //! Asks where an "Esporta XML" writes its file, proposing the folder chosen last in this run (the
    //! user's documents folder before the first choice); empty when the user cancels.
    static QString scegliCartellaXml(ui::Dialogs& dialogs);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void creaControlli();
    //! Opens the stored document of the key already set, in editing.
    void apriEsistente();
    //! What the numbering checks of the next save compare with.
    void ricordaNumeroSalvato();
    //! The question of a number already used; "Sì" puts the next free number of the series.
    void chiediNuovoNumero(const QDate& data, const QString& suffisso);
    QWidget* creaIntestazione();
    QWidget* creaRighe();
    QWidget* creaPannelloInferiore();
    void collegaDati();

    void riempiSuffissi();
    void riempiPagamenti(bool nuovo);
    void CBSuffissoChange(const QString& scelto);
    void CBIntestarioChange();
    void BElencoClick();
    void BServiziClick();
    void BAggiungiRigaClick();
    void BEliminaRigaClick();
    //! The lines grid takes the focus on the current line's first column.
    void focusPrimaColonna();
    void BSalvaClick();
    void BAnnullaClick();
    void BStampaClick();
    void BInviaEmailClick();
    //! Saves the document, lets the user make an invoice of it, then closes and hands the invoice on.
    void BGeneraClick();
    void CBSpeseAnticipateClick();
    void CBPrezziNettiClick();
    void BDescrizioneClick();
    void BConfermaClick();
    //! "Esporta XML": saves the document, asks for the folder and exports the stored document.
    void BEsportaXmlClick();
    //! True when the electronic invoice needs the nature of an operation without VAT: an exempt
    //! document, or a Rivalsa that the settings keep out of VAT.
    bool naturaRichiesta() const;
    //! The nature list is enabled while a nature is needed; when it no longer is, it leaves the row.
    void aggiornaNatura();
    //! The stamp duty the document would have by default: an exempt document above the threshold.
    bool bolloPredefinito() const;
    //! Applies that default unless the user chose the stamp duty for this document.
    void aggiornaBollo();
    void impostaDidascalie();
    //! The accessible names of the rate boxes, from the captions of their check boxes.
    void nominaAliquote();
    void nuovaRiga(db::Dataset::Record& riga);
    void calcolaRiga(db::Dataset::Record& riga) const;
    void prezzoDigitato(const QVariant& valore);
    //! Writes the current line's price as the price column shows it (net with "Prezzi netti" ticked,
    //! taxable otherwise) and the other price converted from it under the document's options.
    void impostaPrezzo(double prezzo);
    void articoloScelto(const QVariant& id);
    void scorciatoia(int tasto);

    DatiTotali datiTotali() const;
    //! True when the customer box names the customer the document holds, not just any text.
    bool clienteScelto() const;
    //! The close rule: true when the window may close.
    bool puoChiudere();
    void annullaModifiche();

    TDM& m_dm;
    ui::Dialogs& m_dialogs;
    StatoEditore& m_stato;

    db::Transaction m_TSTFatture;
    db::Dataset m_TFatture;
    db::Dataset m_TDettArticoli;
    db::Dataset m_TClienti;
    db::Transaction m_TSArticoli;
    db::Dataset m_TArticoli;
    //! The article codes by key, read from m_TArticoli when a line needs one after the articles changed:
    //! looking each line's article up in the whole list made a long document slow to open.
    mutable QHash<int, QString> m_codiciArticoli;
    mutable bool m_codiciArticoliLetti = false;
    ui::FieldBinder* m_binder = nullptr;
    bool m_chiusuraConsentita = false;
    bool m_prezziNetti = false;
    //! The document is stored: a save updates it, and may meet it changed by another workstation.
    bool m_inArchivio = false;
    //! The user ticked or cleared "Bollo virtuale" (or the stored choice differs from the default): the
    //! default no longer follows the totals.
    bool m_bolloScelto = false;

    // Header
    QLineEdit* ENumero = nullptr;
    QComboBox* CBSuffisso = nullptr;
    ui::DateEdit* EData = nullptr;
    QComboBox* CBIntestario = nullptr;
    QPushButton* BElenco = nullptr;
    QCheckBox* CBSaldato = nullptr;
    QComboBox* CBModPagamento = nullptr;
    // Pages
    QTabWidget* PCDocumento = nullptr;
    QWidget* TSRighe = nullptr;
    ui::DBGrid* DBGArticoli = nullptr;
    QPushButton* BAggiungiRiga = nullptr;
    QPushButton* BEliminaRiga = nullptr;
    QPushButton* BServizi = nullptr;
    QWidget* PDescrizione = nullptr;
    QPlainTextEdit* MDescrizione = nullptr;
    QPushButton* BConferma = nullptr;
    QPlainTextEdit* MNote = nullptr;
    // Tax options and totals
    QCheckBox* CBRivalsa = nullptr;
    QComboBox* CBRivalsaPerc = nullptr;
    QComboBox* CBImpostaPerc = nullptr;
    QCheckBox* CBSpeseAnticipate = nullptr;
    QComboBox* CBLeggeEsenzione = nullptr;
    QComboBox* CBNatura = nullptr;
    QCheckBox* CBRitenuta = nullptr;
    QComboBox* CBRitenutaPerc = nullptr;
    QComboBox* CBRitenutaSul = nullptr;
    QCheckBox* CBTrattenuta = nullptr;
    QComboBox* CBTrattenutaPerc = nullptr;
    QComboBox* CBTrattenutaSul = nullptr;
    QCheckBox* CBPrezziNetti = nullptr;
    QCheckBox* CBBolloVirtuale = nullptr;
    QLineEdit* EImponibile = nullptr;
    QLineEdit* ERivalsa = nullptr;
    QLineEdit* EImposta = nullptr;
    QLineEdit* ESpeseAnticipate = nullptr;
    QLineEdit* ERitenuta = nullptr;
    QLineEdit* ETrattenuta = nullptr;
    QLineEdit* ETotale = nullptr;
    QLineEdit* EImportoNetto = nullptr;
    // Commands
    QPushButton* BGenera = nullptr;
    QPushButton* BEsportaXml = nullptr;
    QPushButton* BInviaEmail = nullptr;
    QPushButton* BStampa = nullptr;
    QPushButton* BAnnulla = nullptr;
    QPushButton* BSalva = nullptr;
    QPushButton* BRicalcola = nullptr;
};
