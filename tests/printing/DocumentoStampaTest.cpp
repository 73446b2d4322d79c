/*
 * Checks the printed document end to end: each case copies the report templates into a fresh
 * program folder, writes the company settings, inserts a document row and its lines with direct
 * SQL, and then opens them inside one uncommitted transaction as the editor does, with the
 * document in edit and the lines carrying calculated fields. The pdf helper prepares the report,
 * builds its preview and exports it to a file whose path it supplies itself. The cases then read
 * text boxes in millimetres from that file and compare their edges within a tolerance. Other cases
 * cover a missing or unreadable template, the modal preview with its dialogs, and sending the
 * document by email to a recorder that keeps the messages it is given.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "platform/MailClient.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Script.h"
#include "db/Transaction.h"
#include "report/PreviewDialog.h"

#include "app/TipiDocumento.h"
#include "app/UDM.h"

#include "printing/ReportDocumento.h"

#include "support/PostaRegistrata.h"
#include "support/PdfText.h"
#include "support/SqlDiretto.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

namespace {

// Largest allowed difference, in millimetres, between a measured text box edge and its expected
// value; some checks use 1.0 instead for amounts.
constexpr double kTolleranza = 0.6; // mm

// One document line. An empty codice is inserted as NULL, and the price goes into both IMPORTO and
// IMPORTO_NETTO.
struct Riga
{
    QString codice;
    QString descrizione;
    double qta = 1;
    double prezzo = 0;
};

//! A document as the editor would hold it; \a campi overrides or adds columns of its row.
struct Documento
{
    int tipo = 0;
    int numero = 1;
    QString suffisso;
    QDate data = QDate(2013, 12, 25);
    // Merged over the default columns in apri, so a key here replaces a default and a new key adds
    // a column, such as ID_CLIENTE.
    QVariantMap campi;
    QList<Riga> righe;
};

//! Takes the message instead of opening a mail client.
QByteArray logoPng()
{
    // Fills an image with one colour, draws two bold letters centred in white and returns it
    // encoded as PNG, to be stored as the LOGO setting so that a test can count the images
    // embedded in the PDF.
    QImage logo(490, 320, QImage::Format_RGB32);
    logo.fill(QColor(0x89, 0xA6, 0xC5));
    QPainter p(&logo);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(150);
    f.setBold(true);
    p.setFont(f);
    p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("SR"));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes;
}

//! The document's print on a fresh program folder, on the same datasets the editor hands it (the document
//! row in edit, its lines with CLC_IMPORTO and lkp_codice).
class DocumentoStampa : public ::testing::Test
{
protected:
    // Both template files must exist in the program folder before anything is printed. ASSERT
    // inside SetUp stops the case on a failed copy or update. The company fields written here are
    // the ones the invoice case expects on the page, and later cases change single settings from
    // this starting point.
    void SetUp() override
    {
        for (const char* file : {"rep_1.ffr", "rep_2.ffr"})
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(BREVORA_SOURCE_DIR "/templates/") + QString::fromLatin1(file),
                            m_cartella.file(QString::fromLatin1(file))));
        ASSERT_TRUE(impostazioni(QStringLiteral(
            "RAGIONE_SOCIALE = 'Studio Rossi S.r.l.', INDIRIZZO = 'Via Garibaldi 12', CAP = '20121', "
            "CITTA = 'Milano', PROVINCIA = 'MI', CFISCALE = '09876543210', PIVA = '09876543210', "
            "TEL1 = '02 1234567', EMAIL = 'info@studiorossi.it', WEB = 'www.studiorossi.it', "
            "TIPO_REPORT = 1, TIPOSTAMPA = 0, TIPODOC = 0")));
    }

    // Every answer queued on the scripted dialogs must have been consumed by the end of the case.
    void TearDown() override { EXPECT_TRUE(m_dialogs.allAnswersUsed()); }

    TDM& dm() { return *m_dm; }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    QString cartella() const { return m_cartella.path(); }

    // Returns an AssertionResult so each caller can wrap the statement in ASSERT_TRUE or
    // EXPECT_TRUE.
    testing::AssertionResult esegui(const QString& sql, const QVariantMap& parametri = {})
    {
        return SqlDiretto::esegui(dm().Database, sql, parametri);
    }

    QVariant letto(const QString& sql) { return SqlDiretto::leggi(dm().Database, sql); }

    testing::AssertionResult impostazioni(const QString& assegnazioni, const QVariantMap& parametri = {})
    {
        return SqlDiretto::impostazioni(dm(), assegnazioni, parametri);
    }

    // Inserts a customer whose email is NULL when the argument is empty, then takes the highest ID
    // as the new row's id, which relies on each insert getting a larger ID.
    int cliente(const QString& email)
    {
        EXPECT_TRUE(esegui(
            QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, EMAIL) VALUES ('Bianchi Snc', :EMAIL)"),
            {{"EMAIL", email.isEmpty() ? QVariant() : QVariant(email)}}));
        return letto(QStringLiteral("SELECT MAX(ID) FROM TCLIENTI")).toInt();
    }

    //! Stores \a d and opens it the way the editor does: the row in edit, the lines in the editor's order.
    void apri(const Documento& d)
    {
        // Recorded first because the calculated-field callback and daStampare read the type from
        // m_tipo.
        m_tipo = d.tipo;
        // The documents of earlier cases leave their series, so every case may print its own number.
        ASSERT_TRUE(esegui(QStringLiteral("UPDATE TFATTURE SET SUFFISSO = NULL WHERE RND STARTING WITH '7700'")));
        // Each call makes a new key, for example 77001 and then 77002, which always matches the
        // STARTING WITH filter above.
        const QString rnd = QStringLiteral("7700%1").arg(++m_documenti);
        // Defaults: every optional tax is unticked and every total is zero, so a case sets only
        // the columns it checks.
        QVariantMap riga = {
            {"RND", rnd},
            {"NUMERO", d.numero},
            {"SUFFISSO", d.suffisso},
            {"DATA", d.data},
            {"TIPODOC", d.tipo},
            {"RAGIONE_SOCIALE", "Bianchi Costruzioni Snc di Bianchi Mario & C."},
            {"INDIRIZZO", "Via Roma 1"},
            {"CAP", "00100"},
            {"CITTA", "Roma"},
            {"PROVINCIA", "RM"},
            {"CFISCALE", "RSSMRA70A01H501U"},
            {"PIVA", "01234567890"},
            {"NOTE", ""},
            {"MOD_PAGAMENTO", "Bonifico bancario a 30 giorni"},
            {"IMPOSTAPERC", "22"},
            {"SALDATO", 0},
            {"RIVALSACK", 0},
            {"RIVALSAPERC", 4},
            {"SPESEANTICIPATECK", 0},
            {"RITENUTAACCCK", 0},
            {"RITENUTAACCPERC", 20},
            {"RITENUTAACCSUL", 100},
            {"TRATTENUTACK", 0},
            {"TRATTENUTPERC", 6.75},
            {"TRATTENUTASUL", 50.0},
            {"IMPONIBILE", 0.0},
            {"IMPOSTA", 0.0},
            {"IMPORTOTOTALE", 0.0},
            {"IMPORTO", 0.0},
        };
        // QVariantMap::insert replaces a key that is already present, so campi wins over the
        // defaults.
        for (auto it = d.campi.cbegin(); it != d.campi.cend(); ++it)
            riga.insert(it.key(), it.value());
        // The column list and the parameter list come from the same keys. For columns A and B the
        // text becomes "INSERT INTO TFATTURE (A, B) VALUES (:A, :B)", so each parameter is named
        // after its column and binds the map value with that key.
        const QStringList colonne = riga.keys();
        ASSERT_TRUE(esegui(QStringLiteral("INSERT INTO TFATTURE (%1) VALUES (:%2)")
                               .arg(colonne.join(QStringLiteral(", ")), colonne.join(QStringLiteral(", :"))),
                           riga));
        // The price is bound once and used for both IMPORTO and IMPORTO_NETTO, so every line
        // starts with equal gross and net amounts.
        for (const Riga& r : d.righe) {
            ASSERT_TRUE(
                esegui(QStringLiteral(
                           "INSERT INTO TDETTFATTURE (RND_FATTURA, CODICE, DESCRIZIONE, QTA, IMPORTO, "
                           "IMPORTO_NETTO) VALUES (:RND, :CODICE, :DESCRIZIONE, :QTA, :IMPORTO, :IMPORTO)"),
                       {{"RND", rnd},
                        {"CODICE", r.codice.isEmpty() ? QVariant() : QVariant(r.codice)},
                        {"DESCRIZIONE", r.descrizione},
                        {"QTA", r.qta},
                        {"IMPORTO", r.prezzo}}));
        }

        // The old datasets were built on the previous transaction, so they are destroyed before
        // that transaction is replaced; the lines go first and then the document.
        m_righe.reset();
        m_documento.reset();
        m_transazione = std::make_unique<db::Transaction>(dm().Database);
        db::Dataset::Options opzioniDocumento;
        // With autoCommit off, edits stay in the open transaction; the unsaved-edits case relies
        // on this when it reads the stored row back.
        opzioniDocumento.autoCommit = false;
        opzioniDocumento.emptyAsNull = false;
        m_documento = std::make_unique<db::Dataset>(*m_transazione,
                                                    QStringLiteral("SELECT * FROM TFATTURE WHERE RND = :RND"),
                                                    QStringLiteral("TFATTURE"), opzioniDocumento);
        db::Dataset::Options opzioniRighe;
        opzioniRighe.autoCommit = false;
        m_righe = std::make_unique<db::Dataset>(
            *m_transazione,
            QStringLiteral(
                "SELECT ID, ID_ARTICOLO, RND_FATTURA, CODICE, DESCRIZIONE, QTA, IMPORTO, IMPORTO_NETTO "
                "FROM TDETTFATTURE WHERE RND_FATTURA = :RNDFT"),
            QStringLiteral("TDETTFATTURE"), opzioniRighe);
        // Each record gets the same two calculated columns the editor adds. lkp_codice copies
        // CODICE, and CLC_IMPORTO is QTA × IMPORTO, negated for a credit note; for example 10 ×
        // 12.5 gives 125, or -125 on a credit note. The lambda reads m_tipo when it runs, not when
        // it is set up.
        m_righe->addCalculatedField(QStringLiteral("lkp_codice"));
        m_righe->addCalculatedField(QStringLiteral("CLC_IMPORTO"));
        m_righe->onCalcFields = [this](db::Dataset::Record& r) {
            r.setValue(QStringLiteral("lkp_codice"), r.value(QStringLiteral("CODICE")));
            const double importo =
                r.value(QStringLiteral("QTA")).toDouble() * r.value(QStringLiteral("IMPORTO")).toDouble();
            r.setValue(QStringLiteral("CLC_IMPORTO"),
                       m_tipo == TipiDocumento::NotaCredito ? -importo : importo);
        };
        m_documento->setParam(QStringLiteral("RND"), rnd);
        // The transaction is made active before either dataset opens, so both read inside it.
        m_transazione->ensureActive();
        m_documento->open();
        // The document stays in edit, so the print reads the edit buffer, including values that
        // have been set but not posted.
        m_documento->edit();
        m_righe->setParam(QStringLiteral("RNDFT"), rnd);
        m_righe->open();
        m_rnd = rnd;
    }

    db::Dataset& documento() { return *m_documento; }
    const QString& rnd() const { return m_rnd; }

    //! The document as the editor hands it to the print.
    DocumentoDaStampare daStampare()
    {
        // The displayed type name is derived from the stored type through nomeTipo, in the same
        // way for every case.
        return {.documento = *m_documento, .righe = *m_righe, .tipo = m_tipo, .nomeTipo = nomeTipo(m_tipo)};
    }

    std::optional<report::Report> prepara() { return PreparaReportDocumento(dm(), m_dialogs, daStampare()); }

    // Invoice and pro-forma names come from the data module, so the profession mode can change
    // them; any type not listed falls through to the credit-note name.
    QString nomeTipo(int tipo)
    {
        switch (tipo) {
        case TipiDocumento::Fattura:
            return dm().NomeFattura;
        case TipiDocumento::Proforma:
            return dm().NomeProforma;
        case TipiDocumento::Ricevuta:
            return QStringLiteral("Ricevuta Fiscale");
        case TipiDocumento::Preventivo:
            return QStringLiteral("Preventivo");
        default:
            return QStringLiteral("Nota di credito");
        }
    }

    //! Prepares the document's report, opens its preview and exports the preview's pages; empty when no
    //! report came.
    QString pdf()
    {
        // Returns an empty path when prepara gives no report. Each call writes a numbered file,
        // documento1.pdf, documento2.pdf and so on, so the cases that loop never read a file left
        // by an earlier case.
        const std::optional<report::Report> report = prepara();
        if (!report)
            return {};
        const std::unique_ptr<report::PreviewDialog> anteprima =
            CreaAnteprimaDocumento(*report, daStampare(), m_dialogs, nullptr);
        anteprima->prepare();
        const QString percorso = QDir(cartella()).filePath(QStringLiteral("documento%1.pdf").arg(++m_pdf));
        // Records the name the preview proposes and answers with the fixture's own path, so no
        // file dialog opens; the reference capture holds only as long as this function runs.
        anteprima->askPdfFileName = [&](const QString& proposto) {
            m_nomeProposto = proposto;
            return percorso;
        };
        // Any export error becomes a test failure instead of a dialog.
        anteprima->showError = [](const QString& errore) { ADD_FAILURE() << errore.toStdString(); };
        anteprima->exportPdf();
        if (const QByteArray cartellaCopie = qgetenv("BREVORA_PDF_DIR"); !cartellaCopie.isEmpty()) {
            // Kept for a person to look at.
            const QString copia =
                QDir(QString::fromLocal8Bit(cartellaCopie))
                    .filePath(
                        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                        QStringLiteral(".pdf"));
            // QFile::copy does not overwrite an existing file, so an earlier copy with the same
            // test name is removed first.
            QFile::remove(copia);
            QFile::copy(percorso, copia);
        }
        return percorso;
    }

    // The file name the preview proposed for the last export, for example Fattura_12.pdf.
    QString m_nomeProposto;
    PostaRegistrata m_posta;

private:
    TempProgramFolder m_cartella;
    // Initialised from m_cartella, which is declared just above and so is constructed first;
    // moving these declarations would break that order.
    std::unique_ptr<TDM> m_dm = m_cartella.startDataModule();
    ScriptedDialogs m_dialogs;
    // Declared before the datasets, so at fixture destruction the datasets, destroyed in reverse
    // order, go before the transaction they use.
    std::unique_ptr<db::Transaction> m_transazione;
    std::unique_ptr<db::Dataset> m_documento;
    std::unique_ptr<db::Dataset> m_righe;
    QString m_rnd;
    int m_tipo = 0;
    // Counters behind the document keys in apri and the numbered PDF files in pdf().
    int m_documenti = 0;
    int m_pdf = 0;
};

// The stored totals match the lines: 2 × 450 + 1 × 1234.5 + 10 × 12.5 = 2259.5 taxable, 22 % of
// that is 497.09, and 2259.5 + 497.09 = 2756.59.
Documento fattura()
{
    Documento d;
    d.tipo = 0;
    d.numero = 12;
    d.suffisso = QStringLiteral("/A");
    d.campi = {
        {"NOTE", "Consegna presso il cantiere di via Verdi.\nMerce viaggiante a rischio del committente."},
        {"IMPONIBILE", 2259.5},
        {"IMPOSTA", 497.09},
        {"IMPORTOTOTALE", 2756.59},
        {"IMPORTO", 2756.59}};
    d.righe = {{"CONS-01", "Consulenza tecnica per la progettazione dell'impianto elettrico", 2, 450},
               {"SOP-02", "Sopralluogo in cantiere con verifica delle misure e relazione scritta", 1, 1234.5},
               {"MAT-10", "Cavo unipolare 2,5 mm² (al metro)", 10, 12.5}};
    return d;
}

TEST_F(DocumentoStampa, InvoicePrintsHeadingCustomerTitleLinesAndTotalsWhereTheLayoutPutsThem)
{
    ASSERT_TRUE(impostazioni(QStringLiteral("LOGO = :LOGO"), {{"LOGO", logoPng()}}));
    apri(fattura());
    const QString percorso = pdf();
    ASSERT_FALSE(percorso.isEmpty());
    // The proposed name is built from the type name and the number alone; the /A suffix does not
    // appear in it.
    EXPECT_EQ(m_nomeProposto, QStringLiteral("Fattura_12.pdf"));
    const PdfText pdf(percorso);
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_NEAR(pdf.pageSizeMm(1).width(), 210.0, kTolleranza);
    EXPECT_NEAR(pdf.pageSizeMm(1).height(), 297.0, kTolleranza);
    // The one image is the logo set above.
    EXPECT_EQ(PdfText::imageCount(percorso), 1);

    // Page 10 mm margins; heading band 35.5 mm, customer band 45 mm from 45.5 mm, lines from 90.5 mm,
    // footer 69 mm against the bottom margin, from 218 mm.
    const struct
    {
        const char* testo;
        double left;
        double top;
        std::optional<double> right = std::nullopt;
    } attesi[] = {
        {"Studio Rossi S.r.l.", 10.0, 10.0},
        {"Via Garibaldi 12", 10.0, 19.15},
        {"20121 Milano (MI)", 10.0, 23.94},
        {"P.IVA/C.F.: 09876543210", 10.0, 28.53},
        {"Tel: 02 1234567", 9.94, 33.51},
        {"E-mail: info@studiorossi.it Web: www.studiorossi.it", 9.94, 38.51},
        {"Spettabile:", 98.53, 45.5},
        {"Bianchi Costruzioni Snc", 98.74, 50.38},
        {"Via Roma 1", 98.74, 58.95},
        {"00100 Roma (RM)", 98.83, 64.65},
        {"C.F.: RSSMRA70A01H501U P.IVA: 01234567890", 98.94, 70.38},
        {"Fattura N° : 12/A", 11.06, 69.76},
        {"del:", 61.79, 70.03},
        {"25/12/2013", 68.79, 70.03},
        {"Descrizione", 36.0, 83.5},
        {"Importo", -1, 83.5, 200.33},
        {"Prezzo", -1, 83.5, 174.53},
        {"CONS-01", 10.0, 90.5},
        {"Consulenza tecnica", 36.0, 90.5},
        {"€ 900,00", -1, 90.5, 200.3},
        {"€ 450,00", -1, 90.5, 174.53},
        {"Note:", 11.21, 220.61},
        {"Consegna presso", 10.88, 225.0},
        {"Modalità pagamento:", 10.79, 255.04},
        {"Bonifico bancario", 11.06, 259.27},
        {"Imponibile:", 104.56, 227.14},
        {"€ 2.259,50", -1, 227.14, 199.2},
        {"Imposta (IVA 22 %) :", 104.56, 233.21},
        {"€ 497,09", -1, 233.11, 199.2},
        {"Totale (Imponibile,IVA,Spese):", 104.56, 249.06},
        {"Importo Netto:", 104.6, 267.66},
        {"1 di 1", -1, 282.0, 200.0},
    };
    // A left of -1 marks a right-aligned value that is checked only by its top and right edges. A
    // missing text prints the whole page text to help find the difference.
    for (const auto& a : attesi) {
        SCOPED_TRACE(a.testo);
        const auto box = pdf.firstMm(QString::fromUtf8(a.testo));
        ASSERT_TRUE(box) << pdf.pageText(1).toStdString();
        if (a.left >= 0) {
            EXPECT_NEAR(box->left(), a.left, kTolleranza);
        }
        EXPECT_NEAR(box->top(), a.top, kTolleranza);
        if (a.right) {
            EXPECT_NEAR(box->right(), *a.right, kTolleranza);
        }
    }
    // The net amount is the last line of the totals, in the same column as the other amounts.
    const QList<QRectF> netto = pdf.findMm(QStringLiteral("€ 2.756,59"));
    // The total and the net amount are equal here, so the amount appears twice and the net amount
    // is the later match.
    ASSERT_EQ(netto.size(), 2);
    EXPECT_NEAR(netto.last().top(), 267.66, kTolleranza);
    EXPECT_NEAR(netto.last().right(), 199.2, kTolleranza);
    // Quantities without trailing zeros; the footer shows no unticked tax nor the pro-forma notice.
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("10 € 12,50 € 125,00")));
    const QString testo = pdf.pageText(1);
    // With every optional tax unticked and an invoice type, none of these labels or the notice may
    // appear anywhere on the page.
    for (const char* assente :
         {"Rivalsa", "Ritenuta", "Enasarco", "Spese anticipate", "non costituisce fattura"})
        EXPECT_FALSE(testo.contains(QString::fromUtf8(assente))) << assente;
}

TEST_F(DocumentoStampa, TitleAndProformaNoticeFollowTheKindAndTheProfessionMode)
{
    const QString notizia = QStringLiteral("non costituisce fattura ai sensi dell'art. n. 21");
    const struct
    {
        const char* caso;
        int modo;
        int tipo;
        int numero;
        const char* titolo;
        const char* dicitura; // nullptr: no notice
    } casi[] = {
        {"quotation", 0, 3, 15, "Preventivo N° : 15", nullptr},
        {"credit note", 0, 4, 7, "Nota di credito N° : 7", nullptr},
        {"receipt", 0, 2, 3, "Ricevuta Fiscale N° : 3", nullptr},
        {"pro-forma", 0, 1, 4, "Fattura Proforma N° : 4", "La presente \"Fattura Proforma\" non costituisce"},
        {"profession-mode pro-forma", 1, 1, 5, "Preannuncio di Parcella N° : 5",
         "La presente \"Preannuncio di Parcella\" non costituisce"},
        {"profession-mode invoice", 1, 0, 6, "Parcella N° : 6", nullptr},
    };
    // Settings persist between iterations, so each case writes its own mode before opening its
    // document.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(impostazioni(QStringLiteral("TIPODOC = %1").arg(c.modo)));
        Documento d;
        d.tipo = c.tipo;
        d.numero = c.numero;
        d.righe = {{"", "Prestazione professionale", 1, 100}};
        apri(d);
        const PdfText pdf(this->pdf());
        ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
        const auto titolo = pdf.firstMm(QString::fromUtf8(c.titolo));
        ASSERT_TRUE(titolo) << pdf.pageText(1).toStdString();
        // Every title starts at the same place whatever its length.
        EXPECT_NEAR(titolo->left(), 11.06, kTolleranza);
        // The pro-forma notice sits at the bottom of the page, and its text carries the document's
        // own title.
        if (c.dicitura) {
            const auto riga = pdf.firstMm(QString::fromUtf8(c.dicitura));
            ASSERT_TRUE(riga) << pdf.pageText(1).toStdString();
            EXPECT_NEAR(riga->left(), 10.0, kTolleranza);
            EXPECT_NEAR(riga->top(), 275.21, kTolleranza);
            EXPECT_TRUE(pdf.pageText(1).contains(QStringLiteral("verrà emessa al momento del pagamento.")));
        } else {
            EXPECT_FALSE(pdf.pageText(1).contains(notizia));
        }
    }
}

// Ticking each tax adds a label with its percentages taken from the row's defaults: 4 % for the
// rivalsa, 20 % on 100 % for the withholding, and 6.75 % on 50 %, printed with a decimal comma,
// for the deduction. IMPOSTAPERC set to text prints that text in the tax label.
TEST_F(DocumentoStampa, TickedTaxesPrintTheirLabelsAboveTheirAmounts)
{
    Documento d;
    d.campi = {
        {"RIVALSACK", 1},          {"RIVALSAVATOT", 40.0},    {"RITENUTAACCCK", 1},
        {"RITENUTATOTALE", 208.0}, {"TRATTENUTACK", 1},       {"TRATTENUTATOTALE", 35.1},
        {"SPESEANTICIPATECK", 1},  {"SPESEANTICIPATE", 55.0}, {"LEGGEESENZIONE", "Art. 15 D.p.r. 633/72"},
        {"IMPOSTAPERC", "Esente"}, {"IMPONIBILE", 1040.0},    {"IMPOSTA", 0.0}};
    d.righe = {{"", "Progettazione", 1, 1000}};
    apri(d);
    const PdfText pdf(this->pdf());
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    const struct
    {
        const char* etichetta;
        double top;
        const char* importo;
    } attesi[] = {
        {"Rivalsa 4 % :", 220.9, "€ 40,00"},
        {"Imposta (IVA Esente %) :", 233.21, "€ 0,00"},
        {"Spese anticipate esenti IVA", 239.29, "€ 55,00"},
        {"Ritenuta d'acconto 20 % sul 100% :", 255.17, "€ 208,00"},
        {"Enasarco 6,75 % sul 50% :", 261.0, "€ 35,10"},
    };
    for (const auto& a : attesi) {
        SCOPED_TRACE(a.etichetta);
        const auto etichetta = pdf.firstMm(QString::fromUtf8(a.etichetta));
        ASSERT_TRUE(etichetta) << pdf.pageText(1).toStdString();
        EXPECT_NEAR(etichetta->top(), a.top, kTolleranza);
        const auto importo = pdf.firstMm(QString::fromUtf8(a.importo));
        ASSERT_TRUE(importo);
        // Amounts are checked more loosely, within 1 mm, against the top of their label and the
        // right edge of the amount column.
        EXPECT_NEAR(importo->top(), a.top, 1.0);
        EXPECT_NEAR(importo->right(), 199.2, 1.0);
    }
    // The legal reference of the exemption goes on the second line of its label.
    const auto legge = pdf.firstMm(QStringLiteral("(Art. 15 D.p.r. 633/72):"));
    ASSERT_TRUE(legge);
    EXPECT_NEAR(legge->left(), 104.56, kTolleranza);
    EXPECT_GT(legge->top(), 239.29 + 3.0);
}

// The company line uses a joint label when the two codes are equal and a VAT-only label when only
// that code is present, while with neither code it still prints its label. The customer line is
// left out entirely when the customer has no codes.
TEST_F(DocumentoStampa, CustomerAndCompanyCodeLines)
{
    const struct
    {
        const char* caso;
        const char* cfCliente;
        const char* pivaCliente;
        const char* cfAzienda;
        const char* pivaAzienda;
        const char* rigaCliente;
        const char* rigaAzienda;
        // Used only to choose between the two checks below, with 10.5 mm as the dividing line.
        double sinistraAzienda; // mm
    } casi[] = {
        {"equal codes", "01234567890", "01234567890", "09876543210", "09876543210", "P.IVA/C.F.: 01234567890",
         "P.IVA/C.F.: 09876543210", 10.0},
        {"only VAT numbers", "", "01234567890", "", "09876543210", "P.IVA: 01234567890", "P.IVA: 09876543210",
         // the company line starts with two spaces
         11.0},
        {"neither", "", "", "", "", nullptr, "P.IVA/C.F.:", 10.0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(impostazioni(
            QStringLiteral("CFISCALE = :CF, PIVA = :PIVA"),
            {{"CF", *c.cfAzienda ? QVariant(QString::fromLatin1(c.cfAzienda)) : QVariant()},
             {"PIVA", *c.pivaAzienda ? QVariant(QString::fromLatin1(c.pivaAzienda)) : QVariant()}}));
        Documento d;
        d.campi = {{"CFISCALE", c.cfCliente}, {"PIVA", c.pivaCliente}};
        d.righe = {{"", "Prestazione", 1, 100}};
        apri(d);
        const PdfText pdf(this->pdf());
        ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
        const auto azienda = pdf.firstMm(QString::fromLatin1(c.rigaAzienda));
        ASSERT_TRUE(azienda) << pdf.pageText(1).toStdString();
        EXPECT_NEAR(azienda->top(), 28.53, kTolleranza);
        if (c.sinistraAzienda > 10.5) {
            EXPECT_GT(azienda->left(), 11.0);
        } else {
            EXPECT_NEAR(azienda->left(), 10.0, kTolleranza);
        }
        if (c.rigaCliente) {
            const auto cliente = pdf.firstMm(QString::fromLatin1(c.rigaCliente));
            ASSERT_TRUE(cliente) << pdf.pageText(1).toStdString();
            EXPECT_NEAR(cliente->left(), 98.94, kTolleranza);
            EXPECT_NEAR(cliente->top(), 70.38, kTolleranza);
        } else {
            // The customer box keeps its code line empty.
            for (const PdfText::Word& w : pdf.words(1))
                EXPECT_FALSE(w.boxMm().left() > 95.0 && qAbs(w.boxMm().top() - 70.38) < 1.5)
                    << w.text.toStdString();
        }
    }
}

// At 21 lines per page, 50 lines fill pages 1 and 2 and leave 8 lines for page 3, so the first
// lines of the pages are Riga-1, Riga-22 and Riga-43.
TEST_F(DocumentoStampa, ThreePagesRepeatTheHeadingsAndShowTheTotalsOnlyOnTheLast)
{
    Documento d = fattura();
    d.righe.clear();
    for (int i = 1; i <= 50; ++i)
        d.righe << Riga{QStringLiteral("ART-%1").arg(i), QStringLiteral("Riga-%1").arg(i), 1, 10};
    apri(d);
    const PdfText pdf(this->pdf());
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    ASSERT_EQ(pdf.pageCount(), 3);
    for (int pagina = 1; pagina <= 3; ++pagina) {
        SCOPED_TRACE(pagina);
        for (const char* ripetuto :
             {"Studio Rossi S.r.l.", "Spettabile:", "Bianchi Costruzioni", "Fattura N° : 12/A",
              "Codice Descrizione Quantità Prezzo Importo", "Note:", "Imponibile:", "Importo Netto:"})
            EXPECT_TRUE(pdf.firstMm(QString::fromUtf8(ripetuto), pagina)) << ripetuto;
        // The counter shows the page and the total, for example "2 di 3", at the same place on
        // every page.
        const auto contatore = pdf.firstMm(QStringLiteral("%1 di 3").arg(pagina), pagina);
        ASSERT_TRUE(contatore);
        EXPECT_NEAR(contatore->top(), 282.0, kTolleranza);
        EXPECT_NEAR(contatore->right(), 200.0, kTolleranza);
        // The first line of each page starts right under the headings.
        const auto prima = pdf.firstMm(QStringLiteral("Riga-%1").arg((pagina - 1) * 21 + 1), pagina);
        ASSERT_TRUE(prima);
        EXPECT_NEAR(prima->top(), 90.5, kTolleranza);
    }
    // Each of these texts must be found on page 3 and on no other page.
    for (const char* ultimo : {"€ 2.756,59", "€ 2.259,50", "Consegna presso", "Bonifico bancario"})
        EXPECT_EQ(pdf.pagesWith(QString::fromUtf8(ultimo)), QList<int>{3}) << ultimo;
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Riga-50")), QList<int>{3});
}

TEST_F(DocumentoStampa, ZeroPriceLineShowsNoAmountsAndALongDescriptionGrowsItsRow)
{
    Documento d;
    const QString lunga = QStringLiteral(
        "Manutenzione ordinaria comprensiva di verifica dell'impianto, sostituzione dei filtri, controllo "
        "delle "
        "tenute, pulizia dei bruciatori e rilascio del rapporto di controllo di efficienza energetica");
    // The first line has a zero price, and the second has a description long enough to wrap.
    d.righe = {{"OMAGGIO", "Sopralluogo gratuito", 1, 0}, {"MAN-1", lunga, 1, 180}, {"X-3", "Ultima", 2, 5}};
    apri(d);
    const PdfText pdf(this->pdf());
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    const auto omaggio = pdf.firstMm(QStringLiteral("OMAGGIO Sopralluogo gratuito"));
    ASSERT_TRUE(omaggio);
    // The quantity is still printed on the zero-price row; only the price and amount columns stay
    // empty.
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("OMAGGIO Sopralluogo gratuito 1")))
        << pdf.pageText(1).toStdString();
    // Nothing in the price and amount columns of that row, not even a zero.
    for (const PdfText::Word& w : pdf.words(1))
        EXPECT_FALSE(qAbs(w.boxMm().top() - omaggio->top()) < 1.0 && w.boxMm().left() > 151.5)
            << w.text.toStdString();
    const auto manutenzione = pdf.firstMm(QStringLiteral("MAN-1 Manutenzione"));
    const auto ultima = pdf.firstMm(QStringLiteral("X-3 Ultima"));
    ASSERT_TRUE(manutenzione && ultima);
    // The second row starts 6 mm below the first, which is at 90.5 mm, so the first row did not
    // grow.
    EXPECT_NEAR(manutenzione->top(), 96.5, kTolleranza);
    // The gap to the third row exceeds 8 mm because the long description takes more than one line.
    EXPECT_GT(ultima->top() - manutenzione->top(), 8.0) << "the long description wraps onto more lines";
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("€ 180,00 € 180,00")));
}

TEST_F(DocumentoStampa, WithoutPaymentMethodTheLabelGoesAndTheNotesTakeItsRoom)
{
    QStringList note;
    for (int i = 1; i <= 9; ++i)
        note << QStringLiteral("Nota-%1").arg(i);
    for (const bool pagamento : {true, false}) {
        SCOPED_TRACE(pagamento);
        Documento d;
        // With empty text the payment label and value disappear, and the notes box can show all
        // nine lines instead of stopping before Nota-9.
        d.campi = {{"MOD_PAGAMENTO", pagamento ? QStringLiteral("Rimessa diretta") : QString()},
                   {"NOTE", note.join(QLatin1Char('\n'))}};
        d.righe = {{"", "Prestazione", 1, 100}};
        apri(d);
        const PdfText pdf(this->pdf());
        ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
        EXPECT_EQ(bool(pdf.firstMm(QStringLiteral("Modalità pagamento:"))), pagamento);
        EXPECT_EQ(bool(pdf.firstMm(QStringLiteral("Rimessa diretta"))), pagamento);
        // Nine lines of notes need more than the 29 mm the payment method leaves them.
        EXPECT_EQ(bool(pdf.firstMm(QStringLiteral("Nota-9"))), !pagamento);
        EXPECT_TRUE(pdf.firstMm(QStringLiteral("Nota-1")));
    }
}

TEST_F(DocumentoStampa, LetterheadPaperLeavesOutTheHeadingAndUsesTheSettingsMargins)
{
    ASSERT_TRUE(impostazioni(QStringLiteral("TIPOSTAMPA = 1, MARGINESUPERIORE = 50, MARGINEINFERIORE = 20, "
                                            "MARGINESINISTRO = 15, MARGINEDESTRO = 15, LOGO = :LOGO"),
                             {{"LOGO", logoPng()}}));
    Documento d;
    d.tipo = 3;
    d.numero = 15;
    d.righe = {{"A1", "Prestazione", 1, 100}};
    apri(d);
    const QString percorso = pdf();
    const PdfText pdf(percorso);
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    // The logo is stored, but no image is printed on letterhead paper.
    EXPECT_EQ(PdfText::imageCount(percorso), 0);
    for (const char* assente : {"Studio Rossi", "Via Garibaldi", "Milano", "P.IVA/C.F.", "Tel:", "E-mail:"})
        EXPECT_FALSE(pdf.pageText(1).contains(QString::fromLatin1(assente))) << assente;
    const struct
    {
        const char* testo;
        double left;
        double top;
    } attesi[] = {
        {"Spettabile:", 15.0 + 88.53, 50.0},
        {"Preventivo N° : 15", 15.0 + 1.06, 50.0 + 24.26},
        {"A1", 15.0, 95.0},
        {"Note:", 15.0 + 1.21, 297.0 - 20.0 - 69.0 + 2.61},
    };
    for (const auto& a : attesi) {
        SCOPED_TRACE(a.testo);
        const auto box = pdf.firstMm(QString::fromUtf8(a.testo));
        ASSERT_TRUE(box) << pdf.pageText(1).toStdString();
        EXPECT_NEAR(box->left(), a.left, kTolleranza);
        EXPECT_NEAR(box->top(), a.top, kTolleranza);
    }
    const auto contatore = pdf.firstMm(QStringLiteral("1 di 1"));
    ASSERT_TRUE(contatore);
    // Objects keep their places from the left margin, so the counter's box ends 190 mm to its right.
    EXPECT_NEAR(contatore->right(), 15.0 + 190.0, kTolleranza);
    // The counter moves up by the 10 mm the bottom margin grew, from 282 to 272 mm.
    EXPECT_NEAR(contatore->top(), 272.0, kTolleranza);
}

TEST_F(DocumentoStampa, TemplateFollowsTheReportChoice)
{
    // A customer's own template is provided here, so choice 2 can print in this case.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVORA_SOURCE_DIR "/templates/rep_1.ffr"),
                            QDir(cartella()).filePath(QStringLiteral("rep_pers.ffr"))));
    const struct
    {
        const char* caso;
        const char* tipoReport;
        bool esteso;
    } casi[] = {
        {"standard", "0", false},       {"no choice stored", "NULL", false},         {"detailed", "1", true},
        {"customer's own", "2", false}, {"other value: built-in layout", "3", true},
    };
    // The tipoReport text is spliced into the SQL, so "NULL" stores a real NULL. Detailed layouts
    // show the code column and headings; the others print a short line starting at the left
    // margin.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(impostazioni(QStringLiteral("TIPO_REPORT = ") + QString::fromLatin1(c.tipoReport)));
        // This is the last case, so removing the file affects no later iteration.
        if (QString::fromLatin1(c.tipoReport) == QLatin1String("3")) {
            // The built-in layout needs no file.
            QFile::remove(QDir(cartella()).filePath(QStringLiteral("rep_2.ffr")));
        }
        Documento d;
        d.righe = {{"COD-7", "Prestazione", 3, 100}};
        apri(d);
        const PdfText pdf(this->pdf());
        ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
        EXPECT_EQ(bool(pdf.firstMm(QStringLiteral("Codice Descrizione Quantità Prezzo Importo"))), c.esteso);
        EXPECT_EQ(bool(pdf.firstMm(QStringLiteral("COD-7 Prestazione 3 € 100,00 € 300,00"))), c.esteso);
        if (!c.esteso) {
            const auto riga = pdf.firstMm(QStringLiteral("Prestazione € 300,00"));
            ASSERT_TRUE(riga) << pdf.pageText(1).toStdString();
            EXPECT_NEAR(riga->left(), 10.0, kTolleranza);
            EXPECT_FALSE(pdf.pageText(1).contains(QStringLiteral("COD-7")));
        }
        // No choice here, including an unknown value, shows a message.
        EXPECT_TRUE(dialogs().shown().isEmpty());
    }
}

TEST_F(DocumentoStampa, UnsavedEditsOfTheDocumentArePrintedAndNothingIsWritten)
{
    Documento d;
    d.campi = {{"NOTE", "Nota salvata"}};
    d.righe = {{"", "Prestazione", 1, 100}};
    apri(d);
    // Changed only in the edit buffer of the uncommitted transaction; the SELECT below reads the
    // stored value through a separate path.
    documento().setValue(QStringLiteral("NOTE"), QStringLiteral("Nota-non-ancora-salvata"));
    const PdfText pdf(this->pdf());
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("Nota-non-ancora-salvata")));
    EXPECT_EQ(letto(QStringLiteral("SELECT NOTE FROM TFATTURE WHERE RND = '%1'").arg(rnd())).toString(),
              QStringLiteral("Nota salvata"));
}

TEST_F(DocumentoStampa, MissingCustomerTemplateShowsItsMessageAndPreparesNothing)
{
    // Choice 2 needs a customer template that this case never copies, so prepara returns no report
    // and shows one message.
    ASSERT_TRUE(impostazioni(QStringLiteral("TIPO_REPORT = 2")));
    Documento d;
    d.righe = {{"", "Prestazione", 1, 100}};
    apri(d);
    EXPECT_FALSE(prepara());
    EXPECT_EQ(dialogs().shown(), QStringList{MessaggioModelloMancante()});
    EXPECT_EQ(MessaggioModelloMancante(),
              QStringLiteral("Attenzione. Il report di stampa selezionato non è dispobinibile"));
}

TEST_F(DocumentoStampa, UnreadableTemplateFailsWithTheEngineError)
{
    // Overwrites the template that the SetUp settings print with, giving it a band kind the engine
    // does not accept; prepara has to throw db::DbError rather than return empty.
    QFile rotto(QDir(cartella()).filePath(QStringLiteral("rep_2.ffr")));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rotto.write("<report format=\"1\"><band kind=\"nessuno\"/></report>");
    rotto.close();
    Documento d;
    d.righe = {{"", "Prestazione", 1, 100}};
    apri(d);
    EXPECT_THROW(prepara(), db::DbError);
}

TEST_F(DocumentoStampa, PreviewOpensModalAtFullSizeAndAsksThroughTheDialogs)
{
    apri(fattura());
    const std::optional<report::Report> report = prepara();
    ASSERT_TRUE(report);
    QWidget finestra;
    const std::unique_ptr<report::PreviewDialog> anteprima =
        CreaAnteprimaDocumento(*report, daStampare(), dialogs(), &finestra);
    // The preview is owned by the caller's unique_ptr but parented to the given window and opens
    // modal at zoom 1.
    EXPECT_EQ(anteprima->parentWidget(), &finestra);
    EXPECT_TRUE(anteprima->isModal());
    anteprima->prepare();
    anteprima->show();
    EXPECT_EQ(anteprima->pageCount(), 1);
    EXPECT_DOUBLE_EQ(anteprima->zoom(), 1.0);
    EXPECT_TRUE(anteprima->find(QStringLiteral("Bianchi Costruzioni")));

    // The export asks for its file, and reports a file it cannot write, through the program's dialogs.
    const QString percorso = QDir(cartella()).filePath(QStringLiteral("scelto.pdf"));
    // Queues the path the next file dialog will return, so the export writes there without user
    // input; shown() records the title of each dialog that opened.
    dialogs().queueFile(percorso);
    anteprima->exportPdf();
    EXPECT_EQ(dialogs().shown(), QStringList{QStringLiteral("Esporta in PDF")});
    const PdfText pdf(percorso);
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("Bianchi Costruzioni")));
    // The folder "manca" does not exist, so this export cannot write, and the failure is reported
    // once through the dialogs' error list.
    dialogs().queueFile(QDir(cartella()).filePath(QStringLiteral("manca/scelto.pdf")));
    anteprima->exportPdf();
    EXPECT_EQ(dialogs().errors().size(), 1);
    anteprima->close();
    // Clears what the dialogs recorded before the fixture's TearDown checks them.
    dialogs().clear();
}

TEST_F(DocumentoStampa, EmailSendsThePdfOfTheDocumentToTheCustomersAddress)
{
    const int id = cliente(QStringLiteral("bianchi@example.com"));
    Documento d;
    d.tipo = TipiDocumento::Preventivo;
    d.numero = 15;
    d.suffisso = QStringLiteral("/B");
    d.data = QDate(2013, 3, 5);
    d.campi = {{"ID_CLIENTE", id}};
    d.righe = {{"", "Prestazione", 1, 100}};
    apri(d);
    const std::optional<report::Report> report = prepara();
    ASSERT_TRUE(report);
    // The address comes from the customer row linked through ID_CLIENTE, not from the document
    // row.
    EXPECT_TRUE(InviaDocumentoEmail(*report, DatiEmailDocumento(dm(), daStampare()), m_posta, dialogs()));
    ASSERT_EQ(m_posta.inviati.size(), 1);
    const platform::MailMessage& messaggio = m_posta.inviati.first();
    EXPECT_EQ(messaggio.recipient, QStringLiteral("bianchi@example.com"));
    // The date is printed as day-month-year with dashes, so 2013-03-05 becomes 05-03-2013.
    EXPECT_EQ(messaggio.subject, QStringLiteral("Invio Preventivo 15 del 05-03-2013"));
    EXPECT_TRUE(messaggio.body.endsWith(QStringLiteral("Studio Rossi S.r.l.")));
    // The attachment goes to the program's temporary folder and is named from the type and number
    // without the /B suffix, while the printed title keeps the suffix.
    EXPECT_EQ(QDir::cleanPath(messaggio.attachment),
              QDir::cleanPath(dm().cartellaTemp() + QStringLiteral("/Preventivo_15.pdf")));
    const PdfText pdf(messaggio.attachment);
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("Preventivo N° : 15/B")));
    EXPECT_TRUE(dialogs().shown().isEmpty());
}

} // namespace
