/*
 * Parses the program's command line into an Esito: whether to start, the exit status, the text to
 * print and the --database path. leggi checks in a fixed order, so a parse error or a stray
 * argument wins over --help. soloTesto is a quick pre-scan that main runs before choosing a
 * console or a windowed application. erroreDatabase checks a chosen file before it is attached.
 */
#include "app/LineaComando.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace LineaComando {

namespace {

const QString kDatabase = QStringLiteral("database");

// Built fresh for each leggi call; the options are kept as members so isSet can be asked with the
// same objects that were added.
struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption aiuto;
    QCommandLineOption versione;

    // Qt's own help and version options describe themselves in English.
    Parser()
        : aiuto({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")}, QStringLiteral("Mostra questo aiuto."))
        , versione({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Mostra la versione del programma."))
    {
        parser.addOption(aiuto);
        parser.addOption(versione);
        parser.setApplicationDescription(
            QStringLiteral("Fatture, preventivi e note di credito per piccole imprese e professionisti."));
        // Takes a value named percorso; --database with no following argument makes parse() fail,
        // which leggi reports with status 2.
        parser.addOption(QCommandLineOption(
            kDatabase,
            QStringLiteral("Apre il file di database indicato invece di Database/DATABASE.FDB della cartella dei dati."),
            QStringLiteral("percorso")));
    }
};

} // namespace

Esito leggi(const QStringList& argomenti)
{
    Parser p;
    Esito esito;
    // parse() rather than process(): errors come back here as status 2 with the usage text,
    // instead of ending the program.
    if (!p.parser.parse(argomenti)) {
        esito.avvia = false;
        esito.codice = 2;
        esito.testo = p.parser.errorText() + QLatin1Char('\n') + p.parser.helpText();
        return esito;
    }
    if (!p.parser.positionalArguments().isEmpty()) {
        esito.avvia = false;
        esito.codice = 2;
        esito.testo = QStringLiteral("Argomento non previsto: %1\n").arg(p.parser.positionalArguments().first()) +
                      p.parser.helpText();
        return esito;
    }
    if (p.parser.isSet(p.aiuto)) {
        esito.avvia = false;
        esito.testo = p.parser.helpText();
        return esito;
    }
    if (p.parser.isSet(p.versione)) {
        esito.avvia = false;
        esito.testo = QCoreApplication::applicationName() + QLatin1Char(' ') +
                      QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return esito;
    }
    esito.database = p.parser.value(kDatabase);
    // Catches a --database whose value is present but empty, as with --database=, which parse()
    // accepts.
    if (p.parser.isSet(kDatabase) && esito.database.isEmpty()) {
        esito.avvia = false;
        esito.codice = 2;
        esito.testo = QStringLiteral("Manca il percorso del database dopo --database.\n") + p.parser.helpText();
    }
    return esito;
}

bool soloTesto(const QStringList& argomenti)
{
    // mid(1) skips the program name; only exact spellings count, and anything after -- is left to
    // leggi.
    for (const QString& a : argomenti.mid(1)) {
        if (a == QLatin1String("--"))
            break;
        for (const char* opzione : {"-h", "-?", "--help", "-v", "--version"}) {
            if (a == QLatin1String(opzione))
                return true;
        }
    }
    return false;
}

QString erroreDatabase(const QString& percorso)
{
    const QFileInfo file(percorso);
    if (!file.exists())
        return QStringLiteral("Il database \"%1\" non esiste.").arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    if (!file.isFile())
        return QStringLiteral("\"%1\" non è un file di database.").arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    return QString();
}

} // namespace LineaComando
