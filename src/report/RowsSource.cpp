/*
 * Serves in-memory rows as a DataSource. The constructor lowers every key once, so a lookup in any
 * letter case matches, and a single row index acts as the cursor.
 */
#include "report/RowsSource.h"

namespace report {

RowsSource::RowsSource(QList<QVariantMap> rows, const QStringList& fields)
{
    for (const QString& field : fields)
        m_fields << field.toLower();
    for (const QVariantMap& row : rows) {
        QHash<QString, QVariant> lowered;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            const QString key = it.key().toLower();
            lowered.insert(key, it.value());
            // Without given fields, every key becomes a field in first-seen order: rows {B} and
            // then {a, b} give b, a.
            if (fields.isEmpty() && !m_fields.contains(key))
                m_fields << key;
        }
        m_rows << lowered;
    }
}

void RowsSource::open()
{
    m_row = 0;
}

bool RowsSource::first()
{
    m_row = 0;
    return !eof();
}

bool RowsSource::next()
{
    // The index stops at count(), so after the last row eof() stays true and value() returns an
    // invalid QVariant.
    if (m_row < count())
        ++m_row;
    return !eof();
}

bool RowsSource::eof() const
{
    return m_row >= count();
}

int RowsSource::count() const
{
    return int(m_rows.size());
}

bool RowsSource::hasField(const QString& field) const
{
    return m_fields.contains(field.toLower());
}

QVariant RowsSource::value(const QString& field) const
{
    return eof() ? QVariant() : m_rows.at(m_row).value(field.toLower());
}

} // namespace report
