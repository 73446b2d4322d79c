#include <QString>

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Query.h"

#include "DbFixture.h"

namespace {

class StoredTextTest : public DbFixture
{
protected:
    std::unique_ptr<db::Dataset> clienti(bool autoCommit)
    {
        db::Dataset::Options o;
        o.autoCommit = autoCommit;
        auto ds = std::make_unique<db::Dataset>(work, QStringLiteral("SELECT * FROM TCLIENTI ORDER BY ID"),
                                                QStringLiteral("TCLIENTI"), o);
        ds->open();
        return ds;
    }

    int clientiSalvati() { return committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(); }

    //! The message of the DbError \a action throws; empty when it throws none.
    template <class F> static QString rifiuto(F action)
    {
        try {
            action();
        } catch (const db::DbError& e) {
            return e.message();
        }
        return QString();
    }
};

// A character the database cannot hold is refused when the row is posted, naming the character and the
// column, whether the dataset writes at once or caches its rows; nothing is stored and the row stays in edit.
TEST_F(StoredTextTest, DatasetPostRefusesACharacterWithoutByteNamingItAndTheField)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* shown;
    } cases[] = {
        {"emoji", "Pizzeria 🍕 Napoli", "\"🍕\" (U+1F355)"},
        {"Chinese name", "Wang 王伟", "\"王\" (U+738B)"},
        {"Greek letter", "Studio Ωmega", "\"Ω\" (U+03A9)"},
    };
    for (const bool autoCommit : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (autoCommit ? " auto-commit" : " cached"));
            auto ds = clienti(autoCommit);
            ds->append();
            ds->setValue(QStringLiteral("CITTA"), QStringLiteral("Roma"));
            ds->setValue(QStringLiteral("RAGIONE_SOCIALE"), QString::fromUtf8(c.text));
            const QString message = rifiuto([&] { ds->post(); });
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.shown))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("\"RAGIONE_SOCIALE\""))) << message.toStdString();
            EXPECT_EQ(ds->state(), db::Dataset::State::Insert);
            // Applying the cache posts the row again and is refused the same way.
            if (!autoCommit) {
                EXPECT_EQ(rifiuto([&] { ds->applyUpdates(); }), message);
            }
            EXPECT_EQ(clientiSalvati(), 0);
        }
    }
}

// Pasted typographic characters without a byte are stored as their equivalents; those with a byte are
// stored as they are, and the row is found again by its old values for the next change.
TEST_F(StoredTextTest, DatasetStoresEquivalentsAndKeepsCharactersThatHaveAByte)
{
    const QString incollato = QString::fromUtf8("l’ordine “n° 7” – e‐mail ﬁne… 5 € a\u2009b");
    const QString salvato = QString::fromUtf8("l’ordine “n° 7” – e-mail fine… 5 € a b");
    auto ds = clienti(true);
    ds->append();
    ds->setValue(QStringLiteral("RAGIONE_SOCIALE"), incollato);
    ASSERT_NO_THROW(ds->post());
    EXPECT_EQ(committed(QStringLiteral("SELECT RAGIONE_SOCIALE FROM TCLIENTI")).toString(), salvato);
    EXPECT_EQ(committed(QStringLiteral("SELECT OCTET_LENGTH(RAGIONE_SOCIALE) FROM TCLIENTI")).toInt(),
              salvato.size());

    ds->setValue(QStringLiteral("CITTA"), QStringLiteral("Roma"));
    ASSERT_NO_THROW(ds->post());
    EXPECT_EQ(committed(QStringLiteral("SELECT CITTA FROM TCLIENTI")).toString(), QStringLiteral("Roma"));
}

TEST_F(StoredTextTest, StatementParameterRefusesACharacterWithoutByteNamingIt)
{
    db::Query q(work,
                QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, NOTE) VALUES (:RAGIONE, :NOTE)"));
    q.setParam(QStringLiteral("RAGIONE"), QStringLiteral("Rossi"));
    q.setParam(QStringLiteral("NOTE"), QString::fromUtf8("chiamare ☎ dopo le 9"));
    const QString message = rifiuto([&] { q.exec(); });
    EXPECT_TRUE(message.contains(QString::fromUtf8("\"☎\" (U+260E)"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("\"NOTE\""))) << message.toStdString();
    EXPECT_EQ(db::Query::scalar(work, QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 0);

    // The same statement with a text it can hold still runs.
    q.setParam(QStringLiteral("NOTE"), QString::fromUtf8("chiamare − dopo le 9 €"));
    ASSERT_NO_THROW(q.exec());
    EXPECT_EQ(db::Query::scalar(work, QStringLiteral("SELECT NOTE FROM TCLIENTI")).toString(),
              QString::fromUtf8("chiamare - dopo le 9 €"));
}

TEST_F(StoredTextTest, StatementTextRefusesACharacterWithoutByte)
{
    const QString message = rifiuto([&] {
        db::Query::execute(work,
                           QString::fromUtf8("INSERT INTO TCLIENTI (RAGIONE_SOCIALE) VALUES ('Caffè ☕')"));
    });
    EXPECT_TRUE(message.contains(QString::fromUtf8("\"☕\" (U+2615)"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("istruzione SQL"))) << message.toStdString();
    EXPECT_EQ(db::Query::scalar(work, QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 0);
}

} // namespace
