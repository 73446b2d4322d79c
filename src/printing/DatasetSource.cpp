/*
 * Walks a row index of its own over the dataset: first() and next() move it, eof() compares it
 * with count(), and value() reads the row it points at. In CurrentOnly mode the single row is
 * whatever row the dataset itself points to.
 */
#include "printing/DatasetSource.h"

#include "db/Dataset.h"

DatasetSource::DatasetSource(const db::Dataset& dataset, Rows rows) : m_dataset(dataset), m_rows(rows)
{
}

void DatasetSource::open()
{
    m_row = 0;
}

bool DatasetSource::first()
{
    m_row = 0;
    return !eof();
}

bool DatasetSource::next()
{
    // Stops at count(), so further calls past the end stay at eof instead of counting on.
    if (m_row < count())
        ++m_row;
    return !eof();
}

bool DatasetSource::eof() const
{
    return m_row >= count();
}

int DatasetSource::count() const
{
    if (!m_dataset.isOpen())
        return 0;
    if (m_rows == Rows::CurrentOnly)
        return m_dataset.recordIndex() >= 0 ? 1 : 0;
    return m_dataset.count();
}

bool DatasetSource::hasField(const QString& field) const
{
    return m_dataset.fieldIndex(field) >= 0;
}

QVariant DatasetSource::value(const QString& field) const
{
    if (eof())
        return QVariant();
    if (m_rows == Rows::CurrentOnly)
        return m_dataset.value(field);
    const int index = m_dataset.fieldIndex(field);
    return index < 0 ? QVariant() : m_dataset.valueAt(m_row, index);
}
