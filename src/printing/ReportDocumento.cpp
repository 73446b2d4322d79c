#include "printing/EsecuzioneStampa.h"

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QScopeGuard>

#include "platform/MailClient.h"
#include "db/Dataset.h"
#include "db/Query.h"
#include "printing/DatasetSource.h"
#include "report/Fonts.h"
#include "report/PreviewDialog.h"
#include "ui/Dialogs.h"

#include "app/UDM.h"

#include "printing/EsportaPdf.h"
#include "printing/MailDocumento.h"
#include "printing/ModelloDocumento.h"
#include "printing/VariabiliDocumento.h"

namespace {

const QString kModoStampa = QStringLiteral("stampa");
const QString kModoEmail = QStringLiteral("email");

//! A setting read from an empty column counts as 0.
int intero(const QVariant& valore)
{
    return valore.isNull() ? 0 : valore.toInt();
}

} // namespace

EsecuzioneStampa::EsecuzioneStampa(Editore editore) : m_editore(std::move(editore))
{
}

EsecuzioneStampa::~EsecuzioneStampa()
{
    m_anteprima.reset();
    if (m_anteprimaInCorso)
        m_editore.stampaInCorso = false;
}

QString EsecuzioneStampa::messaggioModelloMancante()
{
    return QStringLiteral("Attenzione. Il report di stampa selezionato non è dispobinibile");
}

void EsecuzioneStampa::esegui(const QString& modo)
{
    report::PreviewDialog* anteprima = prepara(modo);
    if (!anteprima)
        return;
    anteprima->exec();
    m_anteprima.reset();
    m_anteprimaInCorso = false;
    m_editore.stampaInCorso = false;
}

report::PreviewDialog* EsecuzioneStampa::prepara(const QString& modo)
{
    // The save must only validate while the document is printed, and must store again afterwards
    // whichever way the run ends.
    m_anteprima.reset();
    m_anteprimaInCorso = false;
    m_editore.stampaInCorso = true;
    auto fine = qScopeGuard([this] { m_editore.stampaInCorso = false; });

    // Printing can start before the program's own start-up has put the stand-in fonts in place.
    report::installFontSubstitutions();

    if (!m_editore.salvaDocumento())
        return nullptr;
    m_editore.ricalcola();
    if (!caricaModello())
        return nullptr;
    impostaDati();
    impostaVariabili();
    applicaCartaIntestata();

    if (modo == kModoEmail) {
        inviaEmail();
        return nullptr;
    }
    if (modo != kModoStampa)
        return nullptr;

    const QString numero = m_editore.documento.value(QStringLiteral("NUMERO")).toString();
    m_anteprima = std::make_unique<report::PreviewDialog>(m_report.prepare(), m_editore.finestra);
    m_anteprima->setPdfOptions(OpzioniPdfDocumento(m_editore.nomeTipo + QLatin1Char(' ') + numero));
    m_anteprima->setPdfFileName(m_editore.nomeTipo + QLatin1Char('_') + numero + QStringLiteral(".pdf"));
    m_anteprima->prepare();
    fine.dismiss();
    m_anteprimaInCorso = true;
    return m_anteprima.get();
}

bool EsecuzioneStampa::caricaModello()
{
    const QString file =
        ModelloDocumento::nomeFile(m_editore.dm.TOpzioni.value(QStringLiteral("TIPO_REPORT")));
    if (file.isEmpty()) {
        m_report.setTemplate(ModelloDocumento::predefinito());
        return true;
    }
    const QString percorso = QDir(m_editore.dm.cartellaProgramma()).filePath(file);
    if (!QFileInfo::exists(percorso)) {
        m_editore.dialogs.info(messaggioModelloMancante());
        return false;
    }
    m_report.load(percorso);
    return true;
}

void EsecuzioneStampa::impostaDati()
{
    m_report.setDataSource(
        QStringLiteral("DSRepFatture"),
        std::make_shared<DatasetSource>(m_editore.documento, DatasetSource::Rows::CurrentOnly));
    m_report.setDataSource(QStringLiteral("DSRepDettArticoli"),
                           std::make_shared<DatasetSource>(m_editore.righe));
    m_report.setDataSource(
        QStringLiteral("DSRepOpzioni"),
        std::make_shared<DatasetSource>(m_editore.dm.TOpzioni, DatasetSource::Rows::CurrentOnly));
}

void EsecuzioneStampa::impostaVariabili()
{
    VariabiliDocumento variabili;
    variabili.tipo = m_editore.tipo;
    variabili.nomeFattura = m_editore.dm.NomeFattura;
    variabili.nomeProforma = m_editore.dm.NomeProforma;
    variabili.documento = [this](const QString& campo) { return m_editore.documento.value(campo); };
    variabili.opzioni = [this](const QString& campo) { return m_editore.dm.TOpzioni.value(campo); };
    const QHash<QString, QString> valori = variabili.calcola();
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        m_report.setVariable(it.key(), it.value());

    // Only a pro-forma carries the notice; a template without the object simply has nothing to hide.
    if (m_editore.tipo != 1) {
        if (report::ReportObject* dicitura = m_report.findObject(QStringLiteral("DICITURAPROFORMA")))
            dicitura->visible = false;
    }
}

void EsecuzioneStampa::applicaCartaIntestata()
{
    const db::Dataset& opzioni = m_editore.dm.TOpzioni;
    if (intero(opzioni.value(QStringLiteral("TIPOSTAMPA"))) != 1)
        return;
    // Letterhead paper: the company heading is already printed, the margins leave room for it.
    if (report::ReportBand* intestazione = m_report.findBand(QStringLiteral("PageHeader1")))
        intestazione->visible = false;
    m_report.page().margins = QMarginsF(intero(opzioni.value(QStringLiteral("MARGINESINISTRO"))),
                                        intero(opzioni.value(QStringLiteral("MARGINESUPERIORE"))),
                                        intero(opzioni.value(QStringLiteral("MARGINEDESTRO"))),
                                        intero(opzioni.value(QStringLiteral("MARGINEINFERIORE"))));
}

void EsecuzioneStampa::inviaEmail()
{
    const db::Dataset& documento = m_editore.documento;
    DatiEmail dati;
    dati.NomeTipoCorrente = m_editore.nomeTipo;
    dati.NUMERO = documento.value(QStringLiteral("NUMERO")).toInt();
    dati.DATA = documento.value(QStringLiteral("DATA")).toDate();
    dati.RAGIONE_SOCIALE = m_editore.dm.TOpzioni.value(QStringLiteral("RAGIONE_SOCIALE")).toString();
    dati.cartellaTemp = m_editore.dm.cartellaTemp();

    // The address is the customer's as it stands in the customer list, not a copy in the document.
    const QVariant cliente = documento.value(QStringLiteral("ID_CLIENTE"));
    if (!cliente.isNull()) {
        db::Query q(m_editore.dm.TSDatabase, QStringLiteral("SELECT EMAIL FROM TCLIENTI WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), cliente);
        q.exec();
        if (q.next())
            dati.EMAIL = q.value(0).toString();
    }

    platform::XdgMailClient desktop;
    platform::MailClient& mail = m_editore.mail ? *m_editore.mail : desktop;
    InviaDocumentoEmail(m_report, dati, mail, m_editore.dialogs);
}
