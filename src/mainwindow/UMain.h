#pragma once

#include <functional>

#include <QList>
#include <QMainWindow>
#include <QPair>

#include "db/Dataset.h"

#include "documents/StatoEditore.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QWidget;

class GraficoFatturato;
class PaginaArticoli;
class PaginaClienti;
class PannelloPromemoria;
class TDM;
class TFFattura;

namespace ui {
class DateEdit;
class DBGrid;
class Dialogs;
} // namespace ui

//! The main window: Home page with the recent documents, the document list with its filters and
//! totals, the customers and articles pages, the new-document keys and the grid layouts.
class TFMain final : public QMainWindow
{
    Q_OBJECT

public:
    TFMain(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TFMain() override;
    TFMain(const TFMain&) = delete;
    TFMain& operator=(const TFMain&) = delete;

    //! Opens the editor on a document; by default ApriDocumento, which shows it modally. Tests put
    //! their own steps here.
    std::function<void(TFFattura& editor, const QString& rnd, int tipo)> apriEditor;
    //! The settings window; \a primoAvvio is its first-start mode. Returns false when the program must end.
    std::function<bool(bool primoAvvio)> apriImpostazioni;
    //! The update check on demand and the about window.
    std::function<void()> verificaAggiornamenti;
    std::function<void()> apriInformazioni;
    //! Printing of the document list.
    std::function<void()> stampaDocumenti;
    //! The wait between two layout writes when the window closes.
    int attesaTraSalvataggiMs = 20;

    //! The four pages, for tests.
    QTabWidget* pagine() const { return PageControl1; }
    //! The customers' and the articles' pages, built the first time they are asked for.
    PaginaClienti* paginaClienti();
    PaginaArticoli* paginaArticoli();
    PannelloPromemoria* pannelloPromemoria() const { return PPromemoria; }

    // The operations of the document lists.
    void FiltraDocumenti();
    void CreaDocumento(int tipo);
    void BModificaDocumentoClick();
    void BModificaDocHomeClick();
    void BEliminaFatturaClick();
    //! "Esporta XML" of the document list: the current invoice or credit note, as stored, into a folder
    //! the user chooses.
    void BEsportaXmlClick();
    void ImpostaNomiDocumenti();
    //! Reloads the recent-documents list and the revenue chart (also when the Home page is shown).
    void TabSheet5Show();
    //! Shows the Documenti page, from another page, with its period set to month \a mese of \a anno.
    void MostraDocumentiDelMese(int anno, int mese);
    void DocumentiShow();

    //! The show sequence that runs at the first showing.
    void FormShow();
    //! Stores the grid layouts; the close sequence.
    void FormClose();

    //! The grids whose layout the file keeps, each with its section (the pages not built yet are built).
    QList<QPair<ui::DBGrid*, QString>> griglieConLayout();
    //! The file of the grid layouts.
    QString fileLayout() const;
    //! Period of the document list.
    ui::DateEdit* inizioPeriodo() const { return DTStartF; }
    ui::DateEdit* finePeriodo() const { return DTStopF; }

    db::Dataset QFatture;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* creaBanner();
    //! Fill the two pages of the window itself, already in the tab widget.
    void creaHome(QWidget* pagina);
    void creaDocumenti(QWidget* pagina);
    QWidget* creaStriscia();
    QFrame* creaPannelloNuovi(const QString& nome, QList<QPushButton*>& collegamenti);
    //! Puts a page just built into its place in the tab, with its grid's stored layout.
    void inserisciPagina(QWidget* pagina, QWidget* segnaposto, ui::DBGrid* griglia, const QString& sezione);
    //! griglieConLayout() without building a page.
    QList<QPair<ui::DBGrid*, QString>> griglieCostruite() const;
    void collegaEditor(TFFattura& editor);
    void collegaScorciatoie();

    void apriDocumento(ui::DBGrid* griglia, db::Dataset& dati, bool recenti);
    //! Asks about the paid mark of the current row and writes the answer itself, so the grid sets nothing;
    //! a failed write is shown and the list reloaded from the database.
    void segnaSaldato(db::Dataset& dati, const QString& nome);
    void scriviSaldato(db::Dataset& dati, const QVariant& valore);
    void riempiTotali();
    //! "Esporta XML" is enabled while the current row is an invoice or a credit note.
    void aggiornaEsportaXml();
    void nascondiPannelli();
    void QFattureCalcFields(db::Dataset::Record& riga) const;

    TDM& m_dm;
    ui::Dialogs& m_dialogs;
    //! The one editor state of the program, handed to every editor this window makes.
    StatoEditore m_statoEditore;
    bool m_primaVolta = true;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* Documenti = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;

    // Banner
    QToolButton* suiButton4 = nullptr;
    QToolButton* BVerificaAggiornamenti = nullptr;
    QToolButton* suiButton3 = nullptr;

    // Home
    PannelloPromemoria* PPromemoria = nullptr;
    QWidget* PUltimiDocumenti = nullptr;
    ui::DBGrid* DBGDocumentiRecenti = nullptr;
    QPushButton* BElencoDocHome = nullptr;
    QPushButton* BNuovoDocHome = nullptr;
    QPushButton* BModificaDocHome = nullptr;
    QFrame* PDocumentiHome = nullptr;
    GraficoFatturato* m_grafico = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;

    // Documenti
    QPushButton* BNuovoDocumento = nullptr;
    QPushButton* BModificaDocumento = nullptr;
    QPushButton* BEliminaFattura = nullptr;
    QPushButton* BStampaDocumenti = nullptr;
    QPushButton* BEsportaXml = nullptr;
    QFrame* PDocumenti = nullptr;
    QLineEdit* ECercaFatture = nullptr;
    QCheckBox* CBFattura = nullptr;
    QCheckBox* CBFatturaProforma = nullptr;
    QCheckBox* CBRicevuta = nullptr;
    QCheckBox* CBPreventivo = nullptr;
    QCheckBox* CBNotaCredito = nullptr;
    QButtonGroup* RGStato = nullptr;
    ui::DateEdit* DTStartF = nullptr;
    ui::DateEdit* DTStopF = nullptr;
    ui::DBGrid* DBGridFatture = nullptr;
    QLabel* LNumeroDocumenti = nullptr;
    QLabel* LImponibile = nullptr;
    QLabel* LImposta = nullptr;
    QLabel* LImporto = nullptr;

    // New-document links of the two pop-up panels: kinds 0 to 4, Home first.
    QList<QPushButton*> m_collegamentiHome;
    QList<QPushButton*> m_collegamentiDocumenti;

    PaginaClienti* m_paginaClienti = nullptr;
    PaginaArticoli* m_paginaArticoli = nullptr;
    int m_paginaPrecedente = 0;

    // Bottom strip
    QLabel* LSito = nullptr;
    QLabel* LVersione = nullptr;
};
