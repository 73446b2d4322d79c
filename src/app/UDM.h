#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Transaction.h"

#include "app/ElencoAggiornamenti.h"

//! The data module: the database connection, the shared transaction, the five shared datasets every
//! window reads and writes through, the upgrade list and two file services. It runs the start-up.
class TDM final : public QObject
{
    Q_OBJECT

public:
    //! The start-up steps that need windows, handed in by the main routine so this module knows none.
    struct PassiFinestre
    {
        std::function<void()> creaFinestraPrincipale; //!< step 9
        std::function<void()> splashEControllo;       //!< step 10
        std::function<void()> offriAggiornamento;     //!< step 11
        std::function<void()> login;                  //!< step 12
    };

    //! \a cartellaProgramma is the folder of the program's data: the database, temp and web live under it
    //! (the program folder itself, or the user's data location for an installed program).
    explicit TDM(const QString& cartellaProgramma, QObject* parent = nullptr);
    ~TDM() override;

    //! The start-up sequence. Steps 1 to 8 throw on failure (the caller shows the message and ends
    //! the program); the window steps that follow handle their own failures.
    void DataModuleCreate(const PassiFinestre& finestre = {});

    //! Step 4: attaches Database/DATABASE.FDB under the program folder.
    void ConnettiDatabase();
    //! Step 6: the upgrade list, on TSDatabase.
    void EseguiAggiornamenti();
    //! Step 7: opens the shared datasets, each in its own started transaction.
    void ApriDataset();
    //! Step 8: the names of kinds 0 and 1 for the profession mode of the settings row.
    void ImpostaNomiDaImpostazioni();
    //! Closes the shared datasets and opens them again, each in a fresh transaction, so that they show
    //! what the file holds now. They stay the same objects, so the windows showing them keep working.
    void RiapriDataset();
    //! After Database.disconnect() and a change of the file: attaches it again, starts TSDatabase, runs
    //! the upgrade list (a restored file may come from an older version), reopens the shared datasets
    //! and sets the kind names again. Throws DbError when the file cannot be attached or read.
    void RicollegaDatabase();

    QString cartellaProgramma() const { return m_cartella; }
    //! Database/DATABASE.FDB under the data folder, unless another file was chosen.
    QString percorsoDatabase() const;
    //! Another database file (the command line's --database), or a server's database ("host:path",
    //! "host/port:path", "inet://..."); empty goes back to the one of the data folder.
    void setPercorsoDatabase(const QString& percorso);
    //! The user and password of a server's database; a file is always attached with the program's own.
    void setCredenzialiServer(const QString& utente, const QString& password);
    //! True when the database is a server's, shared with other workstations.
    bool suServer() const;
    //! The path of the template file \a nome: the first of the data folder, the program folder and the
    //! installed data folder that holds it; empty when none does.
    QString percorsoModello(const QString& nome) const;
    QString cartellaTemp() const;
    QString cartellaWeb() const;

    //! The four-part file version of an executable ("1.3.2.0"); empty for a file without one.
    static QString VersioneFile(const QString& percorso);
    //! Appends the full path of every file in \a cartella (given with its trailing separator);
    //! sub-folders are skipped.
    static void ElencoFile(const QString& cartella, QStringList& elenco);
    //! The short date format of the whole program.
    static QString formatoData() { return QStringLiteral("dd/MM/yyyy"); }

    db::Connection Database;
    db::Transaction TSDatabase;
    db::Transaction TSClienti;
    db::Transaction TSArticoli;
    db::Transaction TSTFatture;
    db::Transaction TSTOpzioni;
    db::Transaction TSTConfigurazione;

    db::Dataset TClienti;
    db::Dataset TArticoli;
    db::Dataset TFatture;
    db::Dataset TOpzioni;
    db::Dataset TConfigurazione;

    ElencoAggiornamenti Aggiornamenti;

    QString NomeFattura;
    QString NomeProforma;
    QString UltimaVersione;
    QString IndirizzoAggiornamento;

    //! The profession mode of the settings row (NULL when the row is not there).
    QVariant modoProfessione() const;

private:
    void TFattureCalcFields(db::Dataset::Record& riga) const;
    QList<db::Dataset*> datasetCondivisi();

    QString m_cartella;
    QString m_database;
    QString m_utenteServer;
    QString m_passwordServer;
};
