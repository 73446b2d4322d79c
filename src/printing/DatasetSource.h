#pragma once

#include "report/DataSource.h"

namespace db {
class Dataset;
}

//! A Dataset's rows as the report sees them: the visible rows in the dataset's current order and filter,
//! or only its current row (edits not yet posted included). The dataset's own cursor never moves, so a
//! grid on it keeps its position while the report reads.
class DatasetSource final : public report::DataSource
{
public:
    enum class Rows { All, CurrentOnly };

    explicit DatasetSource(const db::Dataset& dataset, Rows rows = Rows::All);

    void open() override;
    bool first() override;
    bool next() override;
    bool eof() const override;
    int count() const override;
    bool hasField(const QString& field) const override;
    QVariant value(const QString& field) const override;

private:
    const db::Dataset& m_dataset;
    Rows m_rows;
    int m_row = 0;
};
