#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include "report/DataSource.h"

namespace report {

//! Rows held in memory, one map of field name to value per row, in the order given.
class RowsSource final : public DataSource
{
public:
    //! \a fields names the fields when rows may lack some (or there are none); by default every key that
    //! appears in a row is a field. Field names compare without regard to case.
    explicit RowsSource(QList<QVariantMap> rows, const QStringList& fields = {});

    void open() override;
    bool first() override;
    bool next() override;
    bool eof() const override;
    int count() const override;
    bool hasField(const QString& field) const override;
    QVariant value(const QString& field) const override;

private:
    QList<QHash<QString, QVariant>> m_rows; //!< keys in lower case
    QStringList m_fields;                   //!< in lower case
    int m_row = 0;
};

} // namespace report
