#pragma once

#include <memory>

#include <QString>

#include "report/PdfExport.h"

class QWidget;

namespace report {
class PreviewDialog;
class Report;
} // namespace report
namespace ui {
class Dialogs;
}

//! The modal print preview of a report, for documents and lists alike: laid out now and not yet shown
//! (run() shows it). Its PDF file choice and its errors go through \a dialogs, so tests answer them; its
//! export proposes \a nomePdf and writes the document properties \a opzioniPdf.
std::unique_ptr<report::PreviewDialog> CreaAnteprima(const report::Report& report, ui::Dialogs& dialogs,
                                                     QWidget* parent,
                                                     const report::PdfOptions& opzioniPdf = {},
                                                     const QString& nomePdf = {});
