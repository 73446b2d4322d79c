#include "printing/Anteprima.h"

#include "platform/BusyCursor.h"
#include "platform/KeepPainting.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

std::unique_ptr<report::PreviewDialog> CreaAnteprima(const report::Report& report, ui::Dialogs& dialogs,
                                                     QWidget* parent, const report::PdfOptions& opzioniPdf,
                                                     const QString& nomePdf)
{
    // A list of thousands of rows takes a while to lay out before the first page shows; the windows
    // behind go on repainting meanwhile.
    auto anteprima = [&] {
        const platform::BusyCursor attesa;
        return std::make_unique<report::PreviewDialog>(report.prepare(platform::KeepPainting()), parent);
    }();
    anteprima->askPdfFileName = [&dialogs](const QString& proposto) {
        return dialogs.saveFile(QStringLiteral("Esporta in PDF"), QStringLiteral("Documenti PDF (*.pdf)"),
                                proposto);
    };
    anteprima->showError = [&dialogs](const QString& messaggio) { dialogs.error(messaggio); };
    anteprima->setPdfOptions(opzioniPdf);
    anteprima->setPdfFileName(nomePdf);
    return anteprima;
}
