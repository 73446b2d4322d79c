// brevora-db: creates a database in the base form, or brings a file up to date with the program's
// own upgrade list.
#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QFileInfo>

#include "db/DbError.h"

#include "app/Credenziali.h"
#include "app/FormaBase.h"
#include "app/UDM.h"

namespace {

int uso()
{
    std::fprintf(stderr, "uso: brevora-db create PERCORSO | brevora-db upgrade PERCORSO\n");
    return 2;
}

void aggiorna(const QString& percorso)
{
    // The same data module and upgrade list as a start of the program, on the given file.
    TDM dm(QFileInfo(percorso).absolutePath());
    dm.Database.attach(Credenziali::parametri(QFileInfo(percorso).absoluteFilePath()));
    dm.TSDatabase.start();
    dm.EseguiAggiornamenti();
    dm.TSDatabase.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return uso();
    try {
        if (args[1] == QLatin1String("create"))
            FormaBase::creaDatabase(args[2]);
        else if (args[1] == QLatin1String("upgrade"))
            aggiorna(args[2]);
        else
            return uso();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
