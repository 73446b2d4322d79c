/*
 * Helpers that reach the database through transactions of their own, beside whatever the data
 * module holds open. esegui commits either a script or one statement with bound parameters, and
 * turns any DbError into a gtest failure carrying the message and the SQL. leggi returns the first
 * column of the first row. impostazioni builds an UPDATE of the single settings row and, only once
 * that succeeds, has the data module reopen its settings dataset and reapply the names taken from
 * it.
 */
#include "support/SqlDiretto.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Script.h"
#include "db/Transaction.h"

#include "app/UDM.h"

namespace SqlDiretto {

namespace {

// Binds each map entry by its key; an empty map binds nothing.
void conParametri(db::Query& q, const QVariantMap& parametri)
{
    for (auto it = parametri.cbegin(); it != parametri.cend(); ++it)
        q.setParam(it.key(), it.value());
}

} // namespace

testing::AssertionResult esegui(db::Connection& connessione, const QString& sql, const QVariantMap& parametri)
{
    try {
        db::Transaction tr(connessione);
        tr.start();
        // Without parameters the text goes through db::Script, so it may hold several statements;
        // with parameters it must be a single statement.
        if (parametri.isEmpty()) {
            db::Script(sql).run(tr);
        } else {
            db::Query q(tr, sql);
            conParametri(q, parametri);
            q.exec();
        }
        tr.commit();
    } catch (const db::DbError& e) {
        return testing::AssertionFailure() << e.message().toStdString() << "\n  in: " << sql.toStdString();
    }
    return testing::AssertionSuccess();
}

QVariant leggi(db::Connection& connessione, const QString& sql, const QVariantMap& parametri)
{
    db::Transaction tr(connessione);
    tr.start();
    db::Query q(tr, sql);
    conParametri(q, parametri);
    q.exec();
    // Rows after the first are ignored and an empty result gives an invalid QVariant; a DbError
    // here is not caught and leaves the function.
    return q.next() ? q.value(0) : QVariant();
}

testing::AssertionResult impostazioni(TDM& dm, const QString& assegnazioni, const QVariantMap& parametri)
{
    // The text of assegnazioni goes into the SQL as it stands, and only the row with ID 1 is
    // changed.
    const auto fatto =
        esegui(dm.Database,
               QStringLiteral("UPDATE TIMPOSTAZIONI SET ") + assegnazioni + QStringLiteral(" WHERE ID = 1"),
               parametri);
    // On failure the data module is left as it was, with no reopening.
    if (!fatto)
        return fatto;
    // The settings dataset reads through a snapshot, so its transaction starts again to see the change.
    dm.TOpzioni.close();
    if (dm.TSTOpzioni.isActive())
        dm.TSTOpzioni.commit();
    dm.TOpzioni.open();
    dm.ImpostaNomiDaImpostazioni();
    return testing::AssertionSuccess();
}

} // namespace SqlDiretto
