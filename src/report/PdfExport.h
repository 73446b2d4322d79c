#pragma once

#include <functional>

#include <QString>

namespace report {

struct PreparedReport;

//! Document properties and resolution of an exported PDF.
struct PdfOptions
{
    QString title;
    QString author;
    QString subject;
    QString creator = QStringLiteral("Brevora");
    //! Dots per inch of the drawing coordinates; text stays text and scales freely either way.
    int resolution = 1200;
};

//! Writes every page of \a report to a PDF at \a path, overwriting it, with each page the size of the
//! template's paper and the template's margins drawn by us (the writer's own margins are whole points).
//! Throws db::DbError naming the file when it cannot be written. \a onPage runs after each page drawn.
void writePdf(const PreparedReport& report, const QString& path, const PdfOptions& options = {},
              const std::function<void()>& onPage = {});

} // namespace report
