#include "ui/CsvExport.h"

#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include "platform/BusyCursor.h"
#include "platform/Money.h"

#include "db/DatasetModel.h"
#include "db/DbError.h"
#include "ui/Controls.h"
#include "ui/DBGrid.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"

namespace ui {

namespace {

using Column = db::DatasetModel::Column;

QString quoted(QString field)
{
    return QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString numberText(double value)
{
    // Shortest exact digits, never an exponent or a thousands dot, which would turn the cell into text.
    QLocale italian(QLocale::Italian, QLocale::Italy);
    italian.setNumberOptions(QLocale::OmitGroupSeparator);
    return italian.toString(value, 'f', QLocale::FloatingPointShortest);
}

QString moneyText(double value)
{
    // The grid's own rounding to cents, without the euro sign and the thousands dots: "€ -1.234,50" gives
    // "-1234,50".
    QString text = platform::formatMoney(value, platform::MoneyForm::SignedNumber);
    const QString euro = QStringLiteral("€ ");
    if (text.startsWith(euro))
        text.remove(0, euro.size());
    return text.remove(QLatin1Char('.'));
}

//! The text of one cell: what the grid shows, except that amounts and numbers are written bare so the
//! spreadsheet reads them as numbers, and a check box is written out.
QString cellText(const db::DatasetModel& model, int row, int column)
{
    const Column& c = model.columns().at(column);
    const QModelIndex index = model.index(row, column);
    const QVariant value = model.data(index, Qt::EditRole);
    switch (c.kind) {
    case Column::Kind::CheckBox:
        return model.data(index, Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("Sì")
                                                                            : QStringLiteral("No");
    case Column::Kind::Money:
        return value.isNull() ? QString() : moneyText(value.toDouble());
    case Column::Kind::Number:
        return value.isNull() ? QString() : numberText(value.toDouble());
    case Column::Kind::Date:
        return value.isNull() ? QString() : value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case Column::Kind::Text:
    case Column::Kind::Lookup:
        break;
    }
    return model.displayText(row, column);
}

QString csvLine(const QStringList& fields)
{
    QStringList line;
    for (const QString& f : fields)
        line << quoted(f);
    return line.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

[[noreturn]] void cannotWrite(const QString& path, const QString& reason)
{
    throw db::DbError(
        QStringLiteral("Impossibile scrivere il file \"%1\"").arg(QDir::toNativeSeparators(path)), reason);
}

} // namespace

void writeCsv(const DBGrid& grid, const QString& path)
{
    const db::DatasetModel* model = grid.datasetModel();
    QList<int> columns;
    QStringList captions;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        columns << column;
        captions << model->columns().at(column).caption;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, file.errorString());
    // The byte order mark is how spreadsheets know the file is UTF-8 and not the system's code page.
    QByteArray text = QByteArrayLiteral("\xEF\xBB\xBF") + csvLine(captions).toUtf8();
    const int rows = model ? model->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        QStringList fields;
        for (int column : columns)
            fields << cellText(*model, row, column);
        text += csvLine(fields).toUtf8();
    }
    if (file.write(text) != text.size() || !file.commit())
        cannotWrite(path, file.errorString());
}

void exportCsv(const DBGrid& grid, Dialogs& dialogs, const QString& fileName)
{
    const QString proposed =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(fileName);
    const QString path =
        dialogs.saveFile(QStringLiteral("Esporta CSV"), QStringLiteral("File CSV (*.csv)"), proposed);
    if (path.isEmpty())
        return;
    guard(dialogs, [&] {
        // The cursor is back before an error box opens.
        const platform::BusyCursor attesa;
        writeCsv(grid, path);
    });
}

QPushButton* csvExportButton(const QString& objectName)
{
    return commandButton(objectName, QStringLiteral("Esporta CSV"), QStringLiteral(":/icons/esporta.svg"),
                         110);
}

} // namespace ui
