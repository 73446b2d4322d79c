// The column-name constants are the columns the upgrade list gives each table, in table order.
#include <gtest/gtest.h>

#include <QStringList>

#include "db/Query.h"
#include "db/Transaction.h"

#include "app/Colonne.h"
#include "app/UDM.h"

#include "support/StampaQt.h"
#include "support/TempProgramFolder.h"

// For each table, the column names the catalogue gives, in position order, must equal that table's
// tutte list in Colonne.
TEST(Colonne, EveryTableOfTheFullFormHasExactlyItsConstants)
{
    TempProgramFolder cartella;
    // The data module's database is the one whose catalogue is read.
    const auto dm = cartella.startDataModule();
    const struct
    {
        const char* tabella;
        const QStringList& colonne;
    } casi[] = {
        {"TCLIENTI", Colonne::TCLIENTI::tutte},
        {"TARTICOLI", Colonne::TARTICOLI::tutte},
        {"TFATTURE", Colonne::TFATTURE::tutte},
        {"TDETTFATTURE", Colonne::TDETTFATTURE::tutte},
        {"TIMPOSTAZIONI", Colonne::TIMPOSTAZIONI::tutte},
        {"TCONFIGURAZIONE", Colonne::TCONFIGURAZIONE::tutte},
        {"TPROMEMORIA", Colonne::TPROMEMORIA::tutte},
        {"TPAGAMENTI", Colonne::TPAGAMENTI::tutte},
        {"TSUFFISSI", Colonne::TSUFFISSI::tutte},
    };
    // One transaction serves every query of the test.
    db::Transaction t(dm->Database);
    t.start();
    QStringList tabelle;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.tabella);
        tabelle << QString::fromLatin1(c.tabella);
        // The catalogue keeps names in fixed-width fields padded with spaces, hence TRIM.
        db::Query q(t, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                      "RDB$RELATION_NAME = :T ORDER BY RDB$FIELD_POSITION"));
        q.setParam(QStringLiteral("T"), QString::fromLatin1(c.tabella));
        q.exec();
        QStringList nelloSchema;
        while (q.next())
            nelloSchema << q.value(0).toString();
        EXPECT_EQ(nelloSchema, c.colonne);
    }
    // No table of the program is left without its constants.
    db::Query q(t, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    q.exec();
    QStringList nelloSchema;
    while (q.next())
        nelloSchema << q.value(0).toString();
    // Both lists are sorted, so the order of casi has no effect; a user table left out of casi, or
    // a name in casi with no table, makes them differ.
    tabelle.sort();
    EXPECT_EQ(nelloSchema, tabelle);
}
