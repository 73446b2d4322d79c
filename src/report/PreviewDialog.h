#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "report/PdfExport.h"
#include "report/PreparedReport.h"

class QAction;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace report {

class PageView;

//! The modal print preview, "Anteprima di stampa": one page at a time at 100 % to start, with print,
//! zoom, find, page setup, page navigation and export to PDF on its toolbar. prepare() sets it up so
//! tests can show() it and press its actions without a nested event loop; run() is prepare() + exec().
class PreviewDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit PreviewDialog(PreparedReport report, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    //! Asks where to export, given a proposed name; empty for none. Defaults to a save dialog.
    std::function<QString(const QString& proposed)> askPdfFileName;
    //! Shows the print dialog for \a printer; false when the user cancels.
    std::function<bool(QPrinter& printer)> askPrint;
    //! Shows the page setup dialog for \a printer; false when the user cancels.
    std::function<bool(QPrinter& printer)> askPageSetup;
    //! Reports a failed print or export. Defaults to an error box titled "Brevora".
    std::function<void(const QString& message)> showError;

    void setPdfOptions(const PdfOptions& options) { m_pdfOptions = options; }
    //! The name the export proposes.
    void setPdfFileName(const QString& proposed) { m_pdfFileName = proposed; }

    void prepare();
    int run();

    int pageCount() const { return m_report.pageCount(); }
    //! 1 for the first page.
    int currentPage() const { return m_page + 1; }
    //! 1.0 is the paper's real size on screen.
    double zoom() const { return m_zoom; }

    void goToPage(int number);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void zoomToFit();
    //! Goes to the next match of \a text after the current one (wrapping to the first page) and marks
    //! the matches on that page; false when the report does not contain it.
    bool find(const QString& text);
    void print();
    void pageSetup();
    void exportPdf();
    //! The printer the print and page setup commands share, made at first use on the default printer.
    QPrinter& printer();

private:
    void buildUi();
    //! An action of the dialog with its shortcut; the caller puts it on the toolbar.
    QAction* addCommand(const QString& objectName, const QString& text, const QKeySequence& shortcut,
                        const std::function<void()>& handler);
    void findFromBox();
    void showCurrentPage();
    void setZoom(double zoom);
    double screenPixelsPerMm() const;

    PreparedReport m_report;
    PdfOptions m_pdfOptions;
    QString m_pdfFileName;
    std::unique_ptr<QPrinter> m_printer;

    int m_page = 0;
    double m_zoom = 1.0;
    QString m_findText;
    int m_findMatch = -1; //!< index of the current match among all matches of m_findText

    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace report
