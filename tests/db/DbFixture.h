#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "db/Connection.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include "app/Credenziali.h"

#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

//! A fresh base-form database attached on one connection, with a spare read-committed transaction
//! for checking what another transaction sees.
class DbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection.attach(Credenziali::parametri(folder.databasePath()));
        work.start();
        other.start();
    }

    void TearDown() override
    {
        other.rollback();
        work.rollback();
    }

    //! Runs \a sql in a transaction of its own and commits it.
    void executeCommitted(const QString& sql) { ASSERT_TRUE(SqlDiretto::esegui(connection, sql)); }

    //! The first column of the first row of \a sql, read by a new transaction that sees every commit.
    QVariant committed(const QString& sql) { return SqlDiretto::leggi(connection, sql); }

    TempProgramFolder folder;
    db::Connection connection;
    db::Transaction work{connection};
    db::Transaction other{connection};
};
