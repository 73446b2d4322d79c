/*
 * Implements the data module: one connection, a transaction per shared dataset plus TSDatabase for
 * the upgrade list, and five shared datasets set to auto-commit. Start-up runs fixed steps:
 * folders, locale, attach, start TSDatabase, upgrades, open the datasets with the settings first,
 * set the mode names, then run the window callbacks. RicollegaDatabase and RiapriDataset repeat
 * the later steps on the same objects. TFatture's calculated columns read the settings row on
 * every fetch, which is why TOpzioni opens before it.
 */
#include "app/UDM.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "platform/FileVersion.h"

#include "app/Cartelle.h"
#include "app/Connessione.h"
#include "app/Credenziali.h"
#include "app/TipiDocumento.h"

namespace {

// vuotiComeNull decides whether empty strings are written as NULL; only TFatture passes false. The
// filter date format is formatoData, dd/MM/yyyy.
db::Dataset::Options condivise(bool vuotiComeNull)
{
    db::Dataset::Options o;
    o.autoCommit = true;
    o.emptyAsNull = vuotiComeNull;
    o.filterDateFormat = TDM::formatoData();
    return o;
}

// NUMEROSUFF is built by the server, where under standard SQL a NULL SUFFISSO makes the whole
// concatenation NULL. CLC_NUM, built in TFattureCalcFields, treats a NULL suffix as empty.
const QString kSelectFatture = QStringLiteral(
    "SELECT ID, RND, ID_CLIENTE, NUMERO, SUFFISSO, DATA, RAGIONE_SOCIALE, INDIRIZZO, CITTA, PROVINCIA, CAP, "
    "PIVA, CFISCALE, NOTE, BANCA, MOD_PAGAMENTO, IMPONIBILE, IMPOSTAPERC, IMPOSTA, IMPORTO, SALDATO, "
    "RIVALSACK, RIVALSAVATOT, RIVALSAPERC, SPESEANTICIPATECK, SPESEANTICIPATE, RITENUTAACCCK, "
    "RITENUTAACCPERC, RITENUTAACCSUL, RITENUTATOTALE, LEGGEESENZIONE, IMPORTOTOTALE, TIPODOC, "
    "NUMERO || '' || SUFFISSO AS NUMEROSUFF FROM TFATTURE ORDER BY DATA,TIPODOC,NUMERO,RAGIONE_SOCIALE");

void creaCartella(const QString& percorso)
{
    // An existing folder is accepted as is; a plain file at that path makes mkpath fail and
    // throws.
    if (QFileInfo(percorso).isDir())
        return;
    if (!QDir().mkpath(percorso))
        throw std::runtime_error(
            QStringLiteral("Impossibile creare la cartella %1.").arg(QDir::toNativeSeparators(percorso)).toStdString());
}

} // namespace

// Members are built in declaration order, so Database exists before the transactions take it, and
// each transaction exists before its dataset. TSTOpzioni alone reads through a snapshot.
TDM::TDM(const QString& cartellaProgramma, QObject* parent)
    : QObject(parent)
    , TSDatabase(Database)
    , TSClienti(Database)
    , TSArticoli(Database)
    , TSTFatture(Database)
    , TSTOpzioni(Database, db::Transaction::Isolation::Snapshot)
    , TSTConfigurazione(Database)
    , TClienti(TSClienti, QStringLiteral("SELECT * FROM TCLIENTI"), QStringLiteral("TCLIENTI"), condivise(true))
    , TArticoli(TSArticoli, QStringLiteral("SELECT * FROM TARTICOLI"), QStringLiteral("TARTICOLI"), condivise(true))
    , TFatture(TSTFatture, kSelectFatture, QStringLiteral("TFATTURE"), condivise(false))
    , TOpzioni(TSTOpzioni, QStringLiteral("SELECT * FROM TIMPOSTAZIONI"), QStringLiteral("TIMPOSTAZIONI"),
               condivise(true))
    , TConfigurazione(TSTConfigurazione, QStringLiteral("SELECT ID, PERCORSOWEB FROM TCONFIGURAZIONE"),
                      QStringLiteral("TCONFIGURAZIONE"), condivise(true))
    , Aggiornamenti(TSDatabase)
    , m_cartella(QDir(cartellaProgramma).absolutePath())
{
    TFatture.addCalculatedField(QStringLiteral("CLC_NUM"));
    TFatture.addCalculatedField(QStringLiteral("CLC_NOMEDOCUMENTO"));
    TFatture.onCalcFields = [this](db::Dataset::Record& riga) { TFattureCalcFields(riga); };
    // A new settings row starts in mode 0, ModoFattura, with TIPO_REPORT 0.
    TOpzioni.onNewRecord = [](db::Dataset::Record& riga) {
        riga.setValue(QStringLiteral("TIPODOC"), 0);
        riga.setValue(QStringLiteral("TIPO_REPORT"), 0);
    };
}

TDM::~TDM()
{
    // Datasets first, then their transactions, then the connection: members die in reverse order,
    // which is exactly that; nothing uncommitted is left because the shared datasets commit each write.
}

QString TDM::percorsoDatabase() const
{
    if (!m_database.isEmpty())
        return m_database;
    return m_cartella + QStringLiteral("/Database/DATABASE.FDB");
}

void TDM::setPercorsoDatabase(const QString& percorso)
{
    // An empty string and a server string are kept verbatim. A file path is made absolute at once,
    // so "arch.fdb" chosen in /home/u stays /home/u/arch.fdb if the working folder changes later.
    if (percorso.isEmpty() || Connessione::suServer(percorso))
        m_database = percorso;
    else
        m_database = QFileInfo(percorso).absoluteFilePath();
}

void TDM::setCredenzialiServer(const QString& utente, const QString& password)
{
    m_utenteServer = utente;
    m_passwordServer = password;
}

bool TDM::suServer() const
{
    return Connessione::suServer(m_database);
}

QString TDM::percorsoModello(const QString& nome) const
{
    for (const QString& cartella : Cartelle::cartelleModelli(m_cartella, QCoreApplication::applicationDirPath())) {
        const QString percorso = QDir(cartella).filePath(nome);
        if (QFileInfo::exists(percorso))
            return percorso;
    }
    return QString();
}

QString TDM::cartellaTemp() const
{
    return m_cartella + QStringLiteral("/temp");
}

QString TDM::cartellaWeb() const
{
    return m_cartella + QStringLiteral("/web");
}

void TDM::DataModuleCreate(const PassiFinestre& finestre)
{
    // 1. The folder for PDF files and downloads.
    creaCartella(cartellaTemp());
    // 2. The folder of the news page.
    creaCartella(cartellaWeb());
    // 3. Dates read and written as day/month/year everywhere, numbers in the Italian way.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // 4. Connect the database file beside the program.
    ConnettiDatabase();
    // 5. The shared transaction.
    TSDatabase.start();
    // 6. Bring the schema up to date.
    EseguiAggiornamenti();
    // 7. The shared datasets.
    ApriDataset();
    // 8. Names of kinds 0 and 1 for the profession mode.
    ImpostaNomiDaImpostazioni();

    // 9 to 12. The windows: main window, splash with the update check, update offer, login.
    for (const auto& passo : {finestre.creaFinestraPrincipale, finestre.splashEControllo,
                              finestre.offriAggiornamento, finestre.login}) {
        // An unset step is skipped, so DataModuleCreate() with the default argument runs only
        // steps 1 to 8.
        if (passo)
            passo();
    }
}

void TDM::ConnettiDatabase()
{
    db::Connection::Params parametri = Credenziali::parametri(percorsoDatabase());
    if (suServer()) {
        parametri.user = m_utenteServer;
        parametri.password = m_passwordServer;
    }
    Database.attach(parametri);
}

void TDM::EseguiAggiornamenti()
{
    Aggiornamenti.esegui();
}

QList<db::Dataset*> TDM::datasetCondivisi()
{
    return {&TClienti, &TArticoli, &TFatture, &TOpzioni, &TConfigurazione};
}

void TDM::ApriDataset()
{
    // The settings first: the document names, computed as the documents are fetched, depend on their row.
    for (db::Dataset* dataset : {&TOpzioni, &TConfigurazione, &TClienti, &TArticoli, &TFatture}) {
        dataset->open();
        dataset->transaction().ensureActive();
    }
}

void TDM::RiapriDataset()
{
    for (db::Dataset* dataset : datasetCondivisi()) {
        dataset->close();
        // The settings row reads through a snapshot, which would go on showing the rows it started with.
        if (dataset->transaction().isActive())
            dataset->transaction().commit();
    }
    ApriDataset();
}

void TDM::RicollegaDatabase()
{
    // Upgrades run before the datasets reopen, so columns that a restored older file lacks exist
    // when SELECT * is fetched again.
    Database.reconnect();
    TSDatabase.ensureActive();
    EseguiAggiornamenti();
    RiapriDataset();
    ImpostaNomiDaImpostazioni();
}

void TDM::ImpostaNomiDaImpostazioni()
{
    const QVariant modo = modoProfessione();
    // An empty name means there is no settings row or the mode is unknown. NomeFattura and
    // NomeProforma then keep their previous values, which are empty on the first start.
    if (TipiDocumento::nomeFattura(modo).isEmpty())
        return;
    NomeFattura = TipiDocumento::nomeFattura(modo);
    NomeProforma = TipiDocumento::nomeProforma(modo);
}

QVariant TDM::modoProfessione() const
{
    // A closed or empty dataset gives a NULL variant, which nomeLista turns into an empty name for
    // kinds 0 and 1.
    if (!TOpzioni.isOpen() || TOpzioni.isEmpty())
        return QVariant();
    return TOpzioni.valueAt(0, TOpzioni.fieldIndex(QStringLiteral("TIPODOC")));
}

void TDM::TFattureCalcFields(db::Dataset::Record& riga) const
{
    // Truncated to 20 and 100 characters. modoProfessione is asked for each row, so a change of
    // mode shows in the names only once the rows are fetched again.
    riga.setValue(QStringLiteral("CLC_NUM"),
                  TipiDocumento::numeroConSuffisso(riga.value(QStringLiteral("NUMERO")),
                                                   riga.value(QStringLiteral("SUFFISSO")))
                      .left(20));
    riga.setValue(QStringLiteral("CLC_NOMEDOCUMENTO"),
                  TipiDocumento::nomeLista(riga.value(QStringLiteral("TIPODOC")), modoProfessione()).left(100));
}

QString TDM::VersioneFile(const QString& percorso)
{
    return platform::FileVersion::read(percorso);
}

void TDM::ElencoFile(const QString& cartella, QStringList& elenco)
{
    const QDir dir(cartella);
    const QStringList nomi =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // The folder is joined without a separator: "/tmp/" and "a.pdf" give "/tmp/a.pdf", but "/tmp"
    // would give "/tmpa.pdf". Hidden and system files are included and names are sorted; elenco is
    // appended to, not cleared.
    for (const QString& nome : nomi)
        elenco << cartella + nome;
}
