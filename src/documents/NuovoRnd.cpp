#include "documents/NuovoRnd.h"

#include <QDateTime>
#include <QRandomGenerator>

#include "db/Query.h"

namespace {

qint64 secondiLocali()
{
    // Local wall-clock time read as if it were UTC, rounded to the nearest second.
    const QDateTime adesso = QDateTime::currentDateTime();
    const QDateTime comeUtc(adesso.date(), adesso.time(), Qt::UTC);
    return (comeUtc.toMSecsSinceEpoch() + 500) / 1000;
}

int casuale()
{
    // Seeded once from the clock when the program starts.
    static QRandomGenerator generatore{quint32(QDateTime::currentMSecsSinceEpoch())};
    return int(generatore.bounded(1000));
}

} // namespace

bool RndInUso(db::Transaction& tr, const QString& rnd)
{
    db::Query q(tr, QStringLiteral("SELECT (SELECT COUNT(*) FROM TFATTURE WHERE RND = :RND) + "
                                   "(SELECT COUNT(*) FROM TDETTFATTURE WHERE RND_FATTURA = :RND) FROM RDB$DATABASE"));
    q.setParam(QStringLiteral("RND"), rnd);
    q.exec();
    return q.next() && q.value(0).toInt() > 0;
}

QString NuovoRnd(db::Transaction& tr, const std::function<qint64()>& secondi, const std::function<int()>& caso)
{
    qint64 s = secondi();
    for (;;) {
        // A thousand draws find a free number unless nearly all of this second's are taken; then the
        // next second is used, which keeps the key's form.
        for (int tentativo = 0; tentativo < 1000; ++tentativo) {
            const QString rnd = QString::number(s) + QLatin1Char('0') + QString::number(caso());
            if (!RndInUso(tr, rnd))
                return rnd;
        }
        ++s;
    }
}

QString NuovoRnd(db::Transaction& tr)
{
    return NuovoRnd(tr, secondiLocali, casuale);
}
