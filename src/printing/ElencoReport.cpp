#include "printing/ElencoReport.h"

#include <utility>

#include "db/Dataset.h"
#include "printing/DatasetSource.h"
#include "report/PreviewDialog.h"
#include "report/ReportTemplate.h"
#include "ui/Dialogs.h"

#include "app/UDM.h"

namespace {

// The three templates share the page and its footer; each adds its title band and its row band.

QByteArray inizio(const char* nome)
{
    return QByteArrayLiteral(R"xml(<?xml version="1.0" encoding="UTF-8"?>
<report format="1" name=")xml") +
           nome + QByteArrayLiteral(R"xml(">
  <page name="Page1" paper="A4" orientation="portrait"
        marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
)xml");
}

// The date box keeps the engine's default font, as the counter beside it does not.
const QByteArray kPiePagina = QByteArrayLiteral(R"xml(
  <band kind="pageFooter" name="PageFooter1" height="6">
    <text name="Pagina" left="0" top="1" width="190" height="5" font="Arial" size="8.25" align="center"
          text="[PAGE] di [TOTALPAGES]"/>
    <text name="Data" left="165" top="1" width="25" height="5" format="date:dd/MM/yyyy" text="[DATE]"/>
  </band>
</report>
)xml");

// The search line of the customer and article lists, with the silver line under it.
const QByteArray kFiltroRicerca = QByteArrayLiteral(R"xml(
    <text left="0" top="13" width="28" height="4" font="Tahoma" size="8.25" bold="true"
          text="Elenco Filtrato per:"/>
    <text name="Des" left="28.04" top="13" width="161.7" height="4" font="Tahoma" size="8.25" text="[Des]"/>
    <line name="Separatore" left="0" top="18" width="95" height="0" color="silver"/>
)xml");

const QByteArray kElencoFatture = QByteArrayLiteral(R"xml(
  <band kind="pageHeader" name="ReportTitle1" height="32" firstPageOnly="true">
    <text name="Titolo" left="0" top="0" width="190" height="9" font="Calibri" size="21.75" bold="true"
          align="center" text="[TITOLOFT]"/>
    <text left="0" top="11" width="28" height="4" font="Tahoma" size="8.25" bold="true"
          text="Elenco Filtrato per:"/>
    <text name="Des" left="28.04" top="11" width="161.7" height="4" font="Tahoma" size="8.25" text="[Des]"/>
    <text left="0" top="15" width="14" height="4" font="Tahoma" size="8.25" bold="true" text="Periodo:"/>
    <text name="Periodo" left="14" top="15" width="161.7" height="4" font="Tahoma" size="8.25"
          text="[Periodo]"/>
    <text left="0" top="19" width="26" height="4" font="Tahoma" size="8.25" bold="true" text="Tipo documento:"/>
    <text name="TipoDocFilter" left="26" top="19" width="149.7" height="4" font="Tahoma" size="8.25"
          text="[TipoDocFilter]"/>
    <line name="Separatore" left="0" top="24.97" width="95" height="0" color="silver"/>
    <text left="0" top="26.76" width="20" height="5" font="Calibri" size="9.75" bold="true" align="center"
          text="Numero"/>
    <text left="20.85" top="26.76" width="29" height="5" font="Calibri" size="9.75" bold="true" align="center"
          text="Tipo"/>
    <text left="50.9" top="26.76" width="20" height="5" font="Calibri" size="9.75" bold="true" align="center"
          text="Data"/>
    <text left="72" top="26.76" width="76" height="5" font="Calibri" size="9.75" bold="true"
          text="Ragione Sociale"/>
    <text left="149" top="26.76" width="28" height="5" font="Calibri" size="9.75" bold="true" align="center"
          text="Importo"/>
    <text left="178" top="26.76" width="12" height="5" font="Calibri" size="9.75" bold="true" align="center"
          text="Saldato"/>
    <line name="Riga" left="0" top="31.76" width="190" height="0"/>
  </band>

  <band kind="masterData" name="MasterData1" height="5" source="DSRepElencoFatture">
    <text name="Numero" left="0" top="0" width="20" height="5" font="Calibri" size="9.75"
          text="[DSRepElencoFatture.NUMERO][DSRepElencoFatture.SUFFISSO]"/>
    <text name="Tipo" left="20.85" top="0" width="29" height="5" font="Calibri" size="9.75" grow="true"
          text="[DSRepElencoFatture.CLC_NOMEDOCUMENTO]"/>
    <text name="DataDoc" left="50.9" top="0" width="20" height="5" font="Calibri" size="9.75"
          format="date:dd/MM/yyyy" text="[DSRepElencoFatture.DATA]"/>
    <text name="RagioneSociale" left="72" top="0" width="76" height="5" font="Calibri" size="9.75" grow="true"
          text="[DSRepElencoFatture.RAGIONE_SOCIALE]"/>
    <text name="Importo" left="149" top="0" width="28" height="5" font="Calibri" size="9.75" align="right"
          format="money" text="[DSRepElencoFatture.IMPORTO]"/>
    <checkbox name="Saldato" left="182.53" top="0.26" width="4" height="4" frameColor="#000000"
              lineWidth="0.2" checked="[DSRepElencoFatture.SALDATO] = 1"/>
  </band>
)xml");

const QByteArray kClienti = QByteArrayLiteral(R"xml(
  <band kind="pageHeader" name="ReportTitle1" height="20" firstPageOnly="true">
    <text name="Titolo" left="0" top="0" width="190" height="9" font="Calibri" size="21.75" bold="true"
          align="center" text="Elenco Clienti"/>)xml") +
                            kFiltroRicerca + QByteArrayLiteral(R"xml(  </band>

  <band kind="masterData" name="MasterData1" height="41" source="DSRepClienti">
    <text name="RagioneSociale" left="0" top="0" width="190" height="5" font="Calibri" size="9.75"
          fill="#E1E1E1" text="[DSRepClienti.RAGIONE_SOCIALE]"/>
    <text name="Indirizzo" left="0" top="6" width="190" height="5" font="Calibri" size="9.75"
          text="[DSRepClienti.INDIRIZZO] - [DSRepClienti.CAP] [DSRepClienti.CITTA] ([DSRepClienti.PROVINCIA])"/>
    <text left="0" top="12" width="9" height="4" font="Calibri" size="9.75" wrap="false" text="Tel 1:"/>
    <text name="Tel1" left="9" top="12" width="32" height="4" font="Calibri" size="9.75"
          text="[DSRepClienti.TEL1]"/>
    <text left="42" top="12" width="9" height="4" font="Calibri" size="9.75" wrap="false" text="Tel 2:"/>
    <text name="Tel2" left="51" top="12" width="32" height="4" font="Calibri" size="9.75"
          text="[DSRepClienti.TEL2]"/>
    <text left="84" top="12" width="9" height="4" font="Calibri" size="9.75" wrap="false" text="Fax:"/>
    <text name="Fax" left="93" top="12" width="32" height="4" font="Calibri" size="9.75"
          text="[DSRepClienti.FAX]"/>
    <text left="0" top="17" width="12" height="4" font="Calibri" size="9.75" wrap="false" text="E-Mail:"/>
    <text name="Email" left="12" top="17" width="72" height="4" font="Calibri" size="9.75"
          text="[DSRepClienti.EMAIL]"/>
    <text left="0" top="22" width="10" height="4" font="Calibri" size="9.75" wrap="false" text="Web:"/>
    <text name="Web" left="10" top="22" width="74" height="4" font="Calibri" size="9.75"
          text="[DSRepClienti.WEB]"/>
    <text left="0" top="27" width="10" height="4" font="Calibri" size="9.75" wrap="false" text="Note:"/>
    <text name="Note" left="10" top="27" width="180" height="12" font="Calibri" size="9.75"
          text="[DSRepClienti.NOTE]"/>
  </band>
)xml");

const QByteArray kArticoli = QByteArrayLiteral(R"xml(
  <band kind="pageHeader" name="ReportTitle1" height="28" firstPageOnly="true">
    <text name="Titolo" left="0" top="0" width="190" height="9" font="Calibri" size="21.75" bold="true"
          align="center" text="Elenco Articoli"/>)xml") +
                             kFiltroRicerca + QByteArrayLiteral(R"xml(
    <text left="0" top="22" width="33" height="5" font="Calibri" size="9.75" bold="true" align="center"
          text="Codice"/>
    <text left="35" top="22" width="125" height="5" font="Calibri" size="9.75" bold="true" align="center"
          text="Descrizione"/>
    <text left="162" top="22" width="28" height="5" font="Calibri" size="9.75" bold="true" align="center"
          text="Prezzo"/>
    <line name="Riga" left="0" top="27" width="190" height="0"/>
  </band>

  <band kind="masterData" name="MasterData1" height="5" source="DSRepArticoli">
    <text name="Codice" left="0" top="0" width="33" height="5" font="Calibri" size="9.75"
          text="[DSRepArticoli.CODICE]"/>
    <text name="Descrizione" left="35" top="0" width="125" height="5" font="Calibri" size="9.75"
          text="[DSRepArticoli.DESCRIZIONE]"/>
    <text name="Prezzo" left="162" top="0" width="28" height="5" font="Calibri" size="9.75" align="right"
          format="money" text="[DSRepArticoli.PREZZO]"/>
  </band>
)xml");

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
    return report::ReportTemplate::fromXml(inizio("RepElencoFatture") + kElencoFatture + kPiePagina);
}

report::ReportTemplate RepClienti()
{
    return report::ReportTemplate::fromXml(inizio("RepClienti") + kClienti + kPiePagina);
}

report::ReportTemplate RepArticoli()
{
    return report::ReportTemplate::fromXml(inizio("RepArticoli") + kArticoli + kPiePagina);
}

QString TipoDocFilter(const FiltroDocumenti& filtro)
{
    if (filtro.fattura && filtro.proforma && filtro.preventivo && filtro.ricevuta && filtro.notaCredito)
        return QStringLiteral("Tutti");
    QString tipi;
    if (filtro.fattura)
        tipi = filtro.nomeFattura;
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
    return QStringLiteral("Dal ") + dal.toString(TDM::formatoData()) + QStringLiteral(" al ") +
           al.toString(TDM::formatoData());
}

std::optional<report::Report> preparaElencoDocumenti(TDM& dm, const FiltroDocumenti& filtro)
{
    if (dm.TFatture.isEmpty())
        return std::nullopt;
    report::Report rep =
        elenco(RepElencoFatture(), QStringLiteral("DSRepElencoFatture"), dm.TFatture, filtro.ricerca);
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

std::unique_ptr<report::PreviewDialog> creaAnteprimaElenco(const report::Report& elenco, ui::Dialogs& dialogs,
                                                           QWidget* parent)
{
    auto anteprima = std::make_unique<report::PreviewDialog>(elenco.prepare(), parent);
    anteprima->askPdfFileName = [&dialogs](const QString& proposto) {
        return dialogs.saveFile(QStringLiteral("Esporta in PDF"), QStringLiteral("Documenti PDF (*.pdf)"),
                                proposto);
    };
    anteprima->showError = [&dialogs](const QString& messaggio) { dialogs.error(messaggio); };
    return anteprima;
}

namespace {

void mostra(const std::optional<report::Report>& elenco, ui::Dialogs& dialogs, QWidget* parent)
{
    if (!elenco)
        return;
    creaAnteprimaElenco(*elenco, dialogs, parent)->run();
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
