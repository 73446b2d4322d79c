#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace db {
class Connection;
}
class TDM;

//! Checks and set-ups that reach the database beside the windows, as another program would.
namespace SqlDiretto {

//! Runs \a sql in a transaction of its own and commits it: a script of one or more statements, or one
//! statement with named \a parametri. The failure carries the engine's message and the text.
testing::AssertionResult esegui(db::Connection& connessione, const QString& sql,
                                const QVariantMap& parametri = {});

//! The first column of the first row of \a sql as committed data shows it; invalid when there is no row.
QVariant leggi(db::Connection& connessione, const QString& sql, const QVariantMap& parametri = {});

//! Changes the settings row with \a assegnazioni ("IVAPREDEFINITA = '22', ...") and has the data module
//! read it again, as the settings window does.
testing::AssertionResult impostazioni(TDM& dm, const QString& assegnazioni,
                                      const QVariantMap& parametri = {});

} // namespace SqlDiretto
