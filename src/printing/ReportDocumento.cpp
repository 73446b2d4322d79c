/*
 * Assembles a document's report in a fixed order. The template comes first (built-in or the file
 * the settings choose), then the three data sources, then the computed variables and the pro-forma
 * notice, then the letterhead option. Later steps look up bands and objects by name in the loaded
 * template, so the template must already be in place. The same file supplies the preview's PDF
 * file name and properties, and the e-mail data, whose address is read from TCLIENTI.
 */
#include "printing/ReportDocumento.h"

#include <QMarginsF>

#include "db/Dataset.h"
#include "db/Query.h"
#include "report/Fonts.h"
#include "report/PreviewDialog.h"
#include "ui/Dialogs.h"

#include "app/UDM.h"

#include "printing/Anteprima.h"
#include "printing/DatasetSource.h"
#include "printing/EsportaPdf.h"
#include "printing/ModelloDocumento.h"
#include "printing/VariabiliDocumento.h"

namespace {

//! Loads the template the settings choose into \a report; false (after saying so) when its file is missing.
bool caricaModello(report::Report& report, TDM& dm, ui::Dialogs& dialogs)
{
    // A TIPO_REPORT outside 0 to 2 gives an empty name, and so the built-in layout with no file
    // lookup.
    const QString file = ModelloDocumento::nomeFile(dm.TOpzioni.value(QStringLiteral("TIPO_REPORT")));
    if (file.isEmpty()) {
        report.setTemplate(ModelloDocumento::predefinito());
        return true;
    }
    // An empty path from percorsoModello counts as a missing file: the user is told and the print
    // stops.
    const QString percorso = dm.percorsoModello(file);
    if (percorso.isEmpty()) {
        dialogs.info(MessaggioModelloMancante());
        return false;
    }
    // Errors raised by load pass through to the caller uncaught.
    report.load(percorso);
    return true;
}

void impostaDati(report::Report& report, TDM& dm, const DocumentoDaStampare& documento)
{
    // The document and the settings each feed one row, their current one; the lines feed all their
    // rows in the editor's order.
    report.setDataSource(
        QStringLiteral("DSRepFatture"),
        std::make_shared<DatasetSource>(documento.documento, DatasetSource::Rows::CurrentOnly));
    report.setDataSource(QStringLiteral("DSRepDettArticoli"),
                         std::make_shared<DatasetSource>(documento.righe));
    report.setDataSource(QStringLiteral("DSRepOpzioni"),
                         std::make_shared<DatasetSource>(dm.TOpzioni, DatasetSource::Rows::CurrentOnly));
}

void impostaVariabili(report::Report& report, TDM& dm, const DocumentoDaStampare& documento)
{
    VariabiliDocumento variabili;
    variabili.tipo = documento.tipo;
    variabili.nomeFattura = dm.NomeFattura;
    variabili.nomeProforma = dm.NomeProforma;
    // The lambdas hold references to documento and dm; they are used only inside calcola() below,
    // while both are alive.
    variabili.documento = [&documento](const QString& campo) { return documento.documento.value(campo); };
    variabili.opzioni = [&dm](const QString& campo) { return dm.TOpzioni.value(campo); };
    const QHash<QString, QString> valori = variabili.calcola();
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        report.setVariable(it.key(), it.value());

    // Only a pro-forma carries the notice; a template without the object simply has nothing to hide.
    if (documento.tipo != TipiDocumento::Proforma) {
        if (report::ReportObject* dicitura = report.findObject(QStringLiteral("DICITURAPROFORMA")))
            dicitura->visible = false;
    }
}

void applicaCartaIntestata(report::Report& report, const db::Dataset& opzioni)
{
    // Any value other than 1, NULL included, keeps the template's own heading and margins.
    if (opzioni.value(QStringLiteral("TIPOSTAMPA")).toInt() != 1)
        return;
    // Letterhead paper: the company heading is already printed, the margins leave room for it.
    if (report::ReportBand* intestazione = report.findBand(QStringLiteral("PageHeader1")))
        intestazione->visible = false;
    // The four settings are read as whole numbers and passed in left, top, right, bottom order, as
    // QMarginsF takes them.
    report.page().margins = QMarginsF(opzioni.value(QStringLiteral("MARGINESINISTRO")).toInt(),
                                      opzioni.value(QStringLiteral("MARGINESUPERIORE")).toInt(),
                                      opzioni.value(QStringLiteral("MARGINEDESTRO")).toInt(),
                                      opzioni.value(QStringLiteral("MARGINEINFERIORE")).toInt());
}

QString numero(const DocumentoDaStampare& documento)
{
    // NUMERO as plain text; a NULL number gives an empty string.
    return documento.documento.value(QStringLiteral("NUMERO")).toString();
}

} // namespace

QString MessaggioModelloMancante()
{
    return QStringLiteral("Attenzione. Il report di stampa selezionato non è dispobinibile");
}

std::optional<report::Report> PreparaReportDocumento(TDM& dm, ui::Dialogs& dialogs,
                                                     const DocumentoDaStampare& documento)
{
    // Printing can start before the program's own start-up has put the stand-in fonts in place.
    report::installFontSubstitutions();

    report::Report report;
    // On failure caricaModello has already shown the message.
    if (!caricaModello(report, dm, dialogs))
        return std::nullopt;
    impostaDati(report, dm, documento);
    impostaVariabili(report, dm, documento);
    // Runs last, so it changes the band and margins of the template actually loaded.
    applicaCartaIntestata(report, dm.TOpzioni);
    return report;
}

std::unique_ptr<report::PreviewDialog> CreaAnteprimaDocumento(const report::Report& report,
                                                              const DocumentoDaStampare& documento,
                                                              ui::Dialogs& dialogs, QWidget* parent)
{
    // For a Fattura numbered 12 the PDF is titled "Fattura 12" and the proposed file is
    // "Fattura_12.pdf".
    return CreaAnteprima(report, dialogs, parent,
                         OpzioniPdfDocumento(documento.nomeTipo + QLatin1Char(' ') + numero(documento)),
                         documento.nomeTipo + QLatin1Char('_') + numero(documento) + QStringLiteral(".pdf"));
}

DatiEmail DatiEmailDocumento(TDM& dm, const DocumentoDaStampare& documento)
{
    const db::Dataset& riga = documento.documento;
    DatiEmail dati;
    dati.NomeTipoCorrente = documento.nomeTipo;
    // A NULL NUMERO gives 0 and a NULL DATA gives an invalid date.
    dati.NUMERO = riga.value(QStringLiteral("NUMERO")).toInt();
    dati.DATA = riga.value(QStringLiteral("DATA")).toDate();
    dati.RAGIONE_SOCIALE = dm.TOpzioni.value(QStringLiteral("RAGIONE_SOCIALE")).toString();
    dati.cartellaTemp = dm.cartellaTemp();

    // With no customer on the document the address stays empty and no query runs.
    const QVariant cliente = riga.value(QStringLiteral("ID_CLIENTE"));
    if (cliente.isNull())
        return dati;
    db::Query q(dm.TSDatabase, QStringLiteral("SELECT EMAIL FROM TCLIENTI WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), cliente);
    q.exec();
    // A customer id with no TCLIENTI row also leaves the address empty; only the first row is
    // read.
    if (q.next())
        dati.EMAIL = q.value(0).toString();
    return dati;
}
