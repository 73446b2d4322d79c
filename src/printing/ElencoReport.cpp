/*
 * Builds the three list printouts. Each one loads its template from the program's resources, binds
 * one of the data module's shared datasets under the source name the template reads, and sets the
 * search text and any further variables. The prepara functions return nullopt on an empty dataset
 * before any template is loaded, so the Stampa functions then do nothing. A template resource that
 * cannot be opened throws db::DbError.
 */
#include "printing/ElencoReport.h"

#include "printing/Anteprima.h"

#include <utility>

#include <QFile>

#include "db/Dataset.h"
#include "db/DbError.h"
#include "printing/DatasetSource.h"
#include "report/PreviewDialog.h"
#include "report/ReportTemplate.h"
#include "ui/Dialogs.h"

#include "app/UDM.h"

// Resources of a static library are registered by hand, from outside any namespace (the macro declares
// the registration function where it is used).
static void registraModelliElenco()
{
    // The same resource the built-in document layout is read from; the list templates sit under
    // :/modelli/elenchi in it.
    Q_INIT_RESOURCE(ModelliDocumento);
}

namespace {

//! The list template \a nome, built into the program beside the document layout: the lists print the same
//! whatever files the program folder holds.
report::ReportTemplate modelloElenco(const QString& nome)
{
    // Called before each open, so the resource is registered even when nothing else has registered
    // it yet.
    registraModelliElenco();
    // For example RepClienti opens :/modelli/elenchi/RepClienti.ffr.
    QFile file(QStringLiteral(":/modelli/elenchi/") + nome + QStringLiteral(".ffr"));
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Il modello di stampa dell'elenco non è disponibile."));
    return report::ReportTemplate::fromXml(file.readAll());
}

// The template is moved into the report. The dataset is read through a DatasetSource with all its
// rows, and the search text becomes the template's Des variable.
report::Report elenco(report::ReportTemplate modello, const QString& sorgente, const db::Dataset& dati,
                      const QString& ricerca)
{
    report::Report rep(std::move(modello));
    rep.setDataSource(sorgente, std::make_shared<DatasetSource>(dati));
    rep.setVariable(QStringLiteral("Des"), ricerca);
    return rep;
}

} // namespace

report::ReportTemplate RepElencoFatture()
{
    return modelloElenco(QStringLiteral("RepElencoFatture"));
}

report::ReportTemplate RepClienti()
{
    return modelloElenco(QStringLiteral("RepClienti"));
}

report::ReportTemplate RepArticoli()
{
    return modelloElenco(QStringLiteral("RepArticoli"));
}

QString TipoDocFilter(const FiltroDocumenti& filtro)
{
    // With every box ticked the line is the single word Tutti, not the five names.
    if (filtro.fattura && filtro.proforma && filtro.preventivo && filtro.ricevuta && filtro.notaCredito)
        return QStringLiteral("Tutti");
    QString tipi;
    // Kind 0 takes the first place with no separator; every later ticked name gets ", " in front
    // whatever precedes it.
    if (filtro.fattura)
        tipi = filtro.nomeFattura;
    // The order of this table sets the order of the line, with Preventivo before Ricevuta.
    const std::pair<bool, QString> seguenti[] = {
        {filtro.proforma, filtro.nomeProforma},
        {filtro.preventivo, QStringLiteral("Preventivo")},
        {filtro.ricevuta, QStringLiteral("Ricevuta")},
        {filtro.notaCredito, QStringLiteral("Nota credito")},
    };
    for (const auto& [spuntato, nome] : seguenti) {
        if (spuntato)
            tipi += QStringLiteral(", ") + nome;
    }
    return tipi;
}

QString PeriodoElenco(const QDate& dal, const QDate& al)
{
    // Both dates use the data module's date format; a null QDate prints as an empty string.
    return QStringLiteral("Dal ") + dal.toString(TDM::formatoData()) + QStringLiteral(" al ") +
           al.toString(TDM::formatoData());
}

std::optional<report::Report> preparaElencoDocumenti(TDM& dm, const FiltroDocumenti& filtro)
{
    // Checked before the template is loaded, so an empty list neither reads the resource nor
    // throws.
    if (dm.TFatture.isEmpty())
        return std::nullopt;
    report::Report rep =
        elenco(RepElencoFatture(), QStringLiteral("DSRepElencoFatture"), dm.TFatture, filtro.ricerca);
    // Variables that only the documents template reads; TITOLOFT is fixed text.
    rep.setVariable(QStringLiteral("Periodo"), PeriodoElenco(filtro.dal, filtro.al));
    rep.setVariable(QStringLiteral("TITOLOFT"), QStringLiteral("Elenco Documenti"));
    rep.setVariable(QStringLiteral("TipoDocFilter"), TipoDocFilter(filtro));
    return rep;
}

std::optional<report::Report> preparaElencoClienti(TDM& dm, const QString& ricerca)
{
    if (dm.TClienti.isEmpty())
        return std::nullopt;
    return elenco(RepClienti(), QStringLiteral("DSRepClienti"), dm.TClienti, ricerca);
}

std::optional<report::Report> preparaElencoArticoli(TDM& dm, const QString& ricerca)
{
    if (dm.TArticoli.isEmpty())
        return std::nullopt;
    return elenco(RepArticoli(), QStringLiteral("DSRepArticoli"), dm.TArticoli, ricerca);
}

namespace {

void mostra(const std::optional<report::Report>& elenco, ui::Dialogs& dialogs, QWidget* parent)
{
    if (!elenco)
        return;
    // The preview runs modally and is destroyed when the temporary unique_ptr ends at the end of
    // this statement.
    CreaAnteprima(*elenco, dialogs, parent)->run();
}

} // namespace

void StampaElencoDocumenti(TDM& dm, ui::Dialogs& dialogs, const FiltroDocumenti& filtro, QWidget* parent)
{
    mostra(preparaElencoDocumenti(dm, filtro), dialogs, parent);
}

void StampaElencoClienti(TDM& dm, ui::Dialogs& dialogs, const QString& ricerca, QWidget* parent)
{
    mostra(preparaElencoClienti(dm, ricerca), dialogs, parent);
}

void StampaElencoArticoli(TDM& dm, ui::Dialogs& dialogs, const QString& ricerca, QWidget* parent)
{
    mostra(preparaElencoArticoli(dm, ricerca), dialogs, parent);
}
