/*
 * Tests the numbering queries ProssimoNumero, NumeroDisponibile and VerificaProgressione, and the
 * SQL text their builders produce. A series is the documents of one calendar year, one exact
 * suffix and one TIPODOC, and a NULL suffix matches no series. The fixture writes documents into
 * the data module's shared transaction and passes that same transaction to the functions, so they
 * see the uncommitted rows. The last test attaches to a database without the TIPODOC column and
 * expects each function to raise the engine's DbError.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QDate>
#include <QVariant>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include "app/Credenziali.h"
#include "app/UDM.h"

#include "documents/Numerazione.h"

#include "support/TempProgramFolder.h"

// The year is given explicitly so cases can place documents on either side of a year boundary.
static QDate giorno(int anno, int mese, int giorno)
{
    return QDate(anno, mese, giorno);
}

//! A data module on a fresh program folder (full schema), with documents written into its shared
//! transaction and never committed.
class Numerazione : public ::testing::Test
{
protected:
    //! Stores a document of the series; a null \a suffisso is stored as NULL.
    void documento(int numero, const QDate& data, const QVariant& suffisso = QString(QLatin1String("")),
                   int tipoDoc = 0)
    {
        // Only the columns the numbering reads are filled; RND comes from a counter, so rows get
        // distinct keys 1, 2, 3 in order.
        db::Query insert(tr(), QStringLiteral("INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC) "
                                              "VALUES (:RND, :NUMERO, :SUFFISSO, :DATA, :TIPODOC)"));
        insert.setParam(QStringLiteral("RND"), QString::number(++m_rnd));
        insert.setParam(QStringLiteral("NUMERO"), numero);
        // An empty string stores '' and joins the unsuffixed series, while a null QVariant stores
        // NULL.
        insert.setParam(QStringLiteral("SUFFISSO"), suffisso);
        insert.setParam(QStringLiteral("DATA"), data);
        insert.setParam(QStringLiteral("TIPODOC"), tipoDoc);
        insert.exec();
    }

    db::Transaction& tr() { return m_dm->TSDatabase; }

private:
    // Declared before m_dm so the folder exists when the data module is started from it, members
    // being built in declaration order.
    TempProgramFolder m_folder;
    std::unique_ptr<TDM> m_dm = m_folder.startDataModule();
    int m_rnd = 0;
};

// The unsuffixed series is the empty string, not NULL.
static const QString Vuoto = QStringLiteral("");

TEST_F(Numerazione, ProposesOneAboveTheHighestAndAcceptsANumberInAGap)
{
    // Highest 5, so the proposal is 6; the gaps 3 and 4 are free, as is 6 itself.
    documento(1, giorno(2013, 2, 1));
    documento(2, giorno(2013, 2, 2));
    documento(5, giorno(2013, 2, 5));

    EXPECT_EQ(ProssimoNumero(tr(), giorno(2013, 6, 1), Vuoto, 0), 6);
    EXPECT_TRUE(NumeroDisponibile(tr(), 3, giorno(2013, 6, 1), Vuoto, 0));
    EXPECT_TRUE(NumeroDisponibile(tr(), 6, giorno(2013, 6, 1), Vuoto, 0));
    EXPECT_FALSE(NumeroDisponibile(tr(), 2, giorno(2013, 6, 1), Vuoto, 0));
    EXPECT_FALSE(NumeroDisponibile(tr(), 5, giorno(2013, 6, 1), Vuoto, 0));
}

TEST_F(Numerazione, EachYearSuffixAndKindIsASeriesOfItsOwn)
{
    // 2013 unsuffixed: 1 and 2 on the first and last day; suffix A: 1; TIPODOC 4: 7; 2014: 1.
    documento(1, giorno(2013, 1, 1));
    documento(2, giorno(2013, 12, 31));
    documento(1, giorno(2013, 3, 1), QStringLiteral("A"));
    documento(7, giorno(2013, 3, 1), Vuoto, 4);
    documento(1, giorno(2014, 1, 1));

    const struct
    {
        const char* name;
        QDate data;
        QString suffisso;
        int tipoDoc;
        int prossimo;
    } cases[] = {
        {"first and last day of the year both count", giorno(2013, 6, 1), Vuoto, 0, 3},
        {"suffix A", giorno(2013, 6, 1), QStringLiteral("A"), 0, 2},
        {"suffix never used", giorno(2013, 6, 1), QStringLiteral("B"), 0, 1},
        {"credit notes", giorno(2013, 6, 1), Vuoto, 4, 8},
        {"pro-forma", giorno(2013, 6, 1), Vuoto, 1, 1},
        {"next year restarts", giorno(2014, 12, 31), Vuoto, 0, 2},
        {"empty year", giorno(2015, 1, 1), Vuoto, 0, 1},
        {"year before", giorno(2012, 12, 31), Vuoto, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProssimoNumero(tr(), c.data, c.suffisso, c.tipoDoc), c.prossimo);
    }

    // Number 2 is used only in the 2013 unsuffixed kind-0 series; a different year or suffix makes
    // it free, while 7 stays used in kind 4.
    EXPECT_FALSE(NumeroDisponibile(tr(), 2, giorno(2013, 1, 5), Vuoto, 0));
    EXPECT_TRUE(NumeroDisponibile(tr(), 2, giorno(2013, 1, 5), QStringLiteral("A"), 0));
    EXPECT_TRUE(NumeroDisponibile(tr(), 2, giorno(2014, 1, 5), Vuoto, 0));
    EXPECT_TRUE(NumeroDisponibile(tr(), 1, giorno(2013, 1, 5), Vuoto, 1));
    EXPECT_FALSE(NumeroDisponibile(tr(), 7, giorno(2013, 1, 5), Vuoto, 4));
}

TEST_F(Numerazione, ANullSuffixBelongsToNoSeries)
{
    documento(2, giorno(2013, 2, 1));
    // Were they seen, these would raise the proposal, take number 7 and bound the dates of number 5.
    documento(4, giorno(2013, 3, 20), QVariant());
    documento(6, giorno(2013, 3, 1), QVariant());
    documento(7, giorno(2013, 3, 1), QVariant());

    // A comparison with NULL is never true in SQL, so only number 2 belongs to the series and its
    // date, 1 February, is the only bound on 5.
    EXPECT_EQ(ProssimoNumero(tr(), giorno(2013, 6, 1), Vuoto, 0), 3);
    EXPECT_TRUE(NumeroDisponibile(tr(), 7, giorno(2013, 6, 1), Vuoto, 0));
    EXPECT_TRUE(VerificaProgressione(tr(), 5, giorno(2013, 3, 10), Vuoto, 0));
}

TEST_F(Numerazione, ADateMustLieBetweenTheNeighboursDatesBothIncluded)
{
    // 4 on 10 March and 6 on 20 March bound number 5; the A-suffixed 5 on 1 December is in another
    // series and bounds nothing.
    documento(4, giorno(2013, 3, 10));
    documento(6, giorno(2013, 3, 20));
    documento(5, giorno(2013, 12, 1), QStringLiteral("A"));

    // Neighbours are the nearest lower and higher numbers: for 7 the lower is 6, so 19 March
    // fails; for 4 only 6 qualifies, so 1 January passes against 20 March.
    const struct
    {
        const char* name;
        int numero;
        QDate data;
        bool accettata;
    } cases[] = {
        {"5 on the lower neighbour's day", 5, giorno(2013, 3, 10), true},
        {"5 in between", 5, giorno(2013, 3, 15), true},
        {"5 on the higher neighbour's day", 5, giorno(2013, 3, 20), true},
        {"5 the day before", 5, giorno(2013, 3, 9), false},
        {"5 the day after", 5, giorno(2013, 3, 21), false},
        {"highest on 31 December", 7, giorno(2013, 12, 31), true},
        {"highest before the one below", 7, giorno(2013, 3, 19), false},
        {"lowest on 1 January", 1, giorno(2013, 1, 1), true},
        {"lowest after the one above", 1, giorno(2013, 3, 11), false},
        {"its own number is not a neighbour", 4, giorno(2013, 1, 1), true},
        {"another year has no neighbours", 5, giorno(2014, 1, 1), true},
        {"year before has no neighbours", 5, giorno(2012, 12, 31), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VerificaProgressione(tr(), c.numero, c.data, Vuoto, 0), c.accettata);
    }
}

TEST_F(Numerazione, AMoveToAnotherYearIsCheckedAgainstThatYearsSeries)
{
    // 2014 holds 1 on 10 January and 3 on 20 January; 2013 holds only 1 on 1 December, so 2 in
    // 2013 needs a date from 1 December on, with no upper bound.
    documento(1, giorno(2013, 12, 1));
    documento(1, giorno(2014, 1, 10));
    documento(3, giorno(2014, 1, 20));

    EXPECT_TRUE(VerificaProgressione(tr(), 2, giorno(2014, 1, 15), Vuoto, 0));
    EXPECT_FALSE(VerificaProgressione(tr(), 2, giorno(2014, 1, 5), Vuoto, 0));
    EXPECT_FALSE(VerificaProgressione(tr(), 2, giorno(2014, 1, 21), Vuoto, 0));
    EXPECT_TRUE(VerificaProgressione(tr(), 2, giorno(2013, 12, 31), Vuoto, 0));
    EXPECT_FALSE(VerificaProgressione(tr(), 2, giorno(2013, 11, 30), Vuoto, 0));
}

TEST_F(Numerazione, SuffixesWithApostrophesAndBlanksAreQuoted)
{
    const QString apostrofo = QStringLiteral("d'Italia");
    const QString spazio = QStringLiteral("A B");
    documento(1, giorno(2013, 3, 1), apostrofo);
    documento(3, giorno(2013, 3, 10), apostrofo);
    documento(1, giorno(2013, 3, 1), spazio);

    EXPECT_EQ(ProssimoNumero(tr(), giorno(2013, 6, 1), apostrofo, 0), 4);
    EXPECT_FALSE(NumeroDisponibile(tr(), 3, giorno(2013, 6, 1), apostrofo, 0));
    EXPECT_TRUE(NumeroDisponibile(tr(), 2, giorno(2013, 6, 1), apostrofo, 0));
    EXPECT_TRUE(VerificaProgressione(tr(), 2, giorno(2013, 3, 5), apostrofo, 0));
    EXPECT_FALSE(VerificaProgressione(tr(), 2, giorno(2013, 3, 11), apostrofo, 0));
    EXPECT_EQ(ProssimoNumero(tr(), giorno(2013, 6, 1), spazio, 0), 2);
    // Suffixes are compared exactly: AB and a lone apostrophe have no documents, so both propose
    // 1.
    EXPECT_EQ(ProssimoNumero(tr(), giorno(2013, 6, 1), QStringLiteral("AB"), 0), 1);
    EXPECT_EQ(ProssimoNumero(tr(), giorno(2013, 6, 1), QStringLiteral("'"), 0), 1);
}

TEST(NumerazioneSql, StatementsAreBuiltFromQuotedLiterals)
{
    // Any date in 2013 yields the same year bounds; the suffix has an apostrophe and a trailing
    // blank.
    const QDate data = giorno(2013, 3, 5);
    const QString suffisso = QStringLiteral("l'A ");
    const QString serie = QStringLiteral("WHERE DATA >= '2013/01/01' AND DATA <= '2013/12/31'");

    // The apostrophe is doubled, the blank kept, and the number written as a quoted literal.
    EXPECT_EQ(sqlProssimoNumero(data, suffisso, 4),
              QStringLiteral("SELECT MAX(NUMERO) AS NDOC FROM TFATTURE ") + serie +
                  QStringLiteral(" AND SUFFISSO = 'l''A ' AND TIPODOC = 4"));
    EXPECT_EQ(sqlNumeroDisponibile(12, data, suffisso, 4),
              QStringLiteral("SELECT NUMERO AS NDOC FROM TFATTURE ") + serie +
                  QStringLiteral(" AND NUMERO = '12' AND SUFFISSO = 'l''A ' AND TIPODOC = 4"));
    // A neighbour is the first row in descending or ascending number order beyond the given
    // number.
    EXPECT_EQ(
        sqlNumeroPrecedente(12, data, suffisso, 4),
        QStringLiteral("SELECT FIRST 1 NUMERO,DATA,SUFFISSO FROM TFATTURE ") + serie +
            QStringLiteral(" AND NUMERO < '12' AND SUFFISSO = 'l''A ' AND TIPODOC = 4 ORDER BY NUMERO DESC"));
    EXPECT_EQ(
        sqlNumeroSuccessivo(12, data, suffisso, 4),
        QStringLiteral("SELECT FIRST 1 NUMERO,DATA,SUFFISSO FROM TFATTURE ") + serie +
            QStringLiteral(" AND NUMERO > '12' AND SUFFISSO = 'l''A ' AND TIPODOC = 4 ORDER BY NUMERO ASC"));

    // 31 December still yields the whole year, and the empty suffix becomes ''.
    EXPECT_EQ(sqlProssimoNumero(giorno(2024, 12, 31), Vuoto, 0),
              QStringLiteral("SELECT MAX(NUMERO) AS NDOC FROM TFATTURE WHERE DATA >= '2024/01/01' AND "
                             "DATA <= '2024/12/31' AND SUFFISSO = '' AND TIPODOC = 0"));
}

TEST(NumerazioneErrori, AFailingQueryRaisesTheEngineError)
{
    // A file still in the base form has no TIPODOC column, so the engine refuses every statement.
    TempProgramFolder folder;
    // Attached directly with a transaction of its own, not through a data module.
    db::Connection connection;
    connection.attach(Credenziali::parametri(folder.databasePath()));
    db::Transaction tr(connection);
    tr.start();
    // Each function lets the engine's error through instead of returning a result.
    EXPECT_THROW(ProssimoNumero(tr, giorno(2013, 1, 1), Vuoto, 0), db::DbError);
    EXPECT_THROW(NumeroDisponibile(tr, 1, giorno(2013, 1, 1), Vuoto, 0), db::DbError);
    EXPECT_THROW(VerificaProgressione(tr, 1, giorno(2013, 1, 1), Vuoto, 0), db::DbError);
}
