/*
 * Modal print preview of a prepared report, which it keeps as its own member. run() resets page,
 * zoom and search and sizes the window before exec. Every change of page, zoom or search ends in
 * showCurrentPage, which hands page, scale and search text to the PageView and brings the page
 * box, zoom label and navigation actions in line. Printing, page setup, choosing the PDF file and
 * showing errors go through callbacks set in the constructor. Each command catches exceptions and
 * reports them through showError. The printer is made on first use and kept, so page-setup choices
 * carry over to later prints.
 */
#include "report/PreviewDialog.h"

#include <algorithm>
#include <exception>

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "db/DbError.h"
#include "platform/BusyCursor.h"
#include "platform/KeepPainting.h"
#include "report/PagePainter.h"
#include "report/PageView.h"
#include "report/PrintReport.h"

namespace report {

namespace {

// zoomIn and zoomOut move through these levels; a zoom between two steps, as zoomToFit gives,
// moves to the next step in the chosen direction.
const double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

struct Match
{
    int page;
    QRectF rect;
};

// Every match in the report, in page order and in drawing order within a page; find keeps an index
// into this list.
QList<Match> allMatches(const PreparedReport& report, const QString& text)
{
    QList<Match> matches;
    for (int page = 0; page < report.pageCount(); ++page) {
        for (const QRectF& rect : findOnPage(report.pages[size_t(page)], text))
            matches << Match{page, rect};
    }
    return matches;
}

QString errorText(const std::exception& e)
{
    // A DbError's own message is shown in preference to what().
    if (const auto* db = dynamic_cast<const db::DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace

PreviewDialog::PreviewDialog(PreparedReport report, QWidget* parent)
    : QDialog(parent)
    , m_report(std::move(report))
{
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    setModal(true);
    // The callbacks default to real dialogs; being members, they can be replaced before run().
    askPdfFileName = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Esporta in PDF"), proposed,
                                            QStringLiteral("Documenti PDF (*.pdf)"));
    };
    askPrint = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        // The range allowed in the print dialog covers the report's pages, and is at least 1 so
        // that an empty report still gives a valid range.
        dialog.setMinMax(1, qMax(1, pageCount()));
        return dialog.exec() == QDialog::Accepted;
    };
    askPageSetup = [this](QPrinter& printer) {
        QPageSetupDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    showError = [this](const QString& message) {
        QMessageBox::critical(this, QStringLiteral("Brevora"), message);
    };
    buildUi();
}

PreviewDialog::~PreviewDialog() = default;

QAction* PreviewDialog::addCommand(const QString& objectName, const QString& text,
                                   const QKeySequence& shortcut, const std::function<void()>& handler)
{
    // Each command is also added to the dialog itself, so its shortcut works wherever the focus
    // is, even for a command on no toolbar.
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    // The tooltip adds the shortcut in the platform's notation, in parentheses after the text.
    action->setToolTip(shortcut.isEmpty() ? text
                                          : QStringLiteral("%1 (%2)").arg(
                                                text, shortcut.toString(QKeySequence::NativeText)));
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
    return action;
}

void PreviewDialog::buildUi()
{
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    const auto makeToolbar = [this](const QString& name) {
        auto* toolbar = new QToolBar(this);
        toolbar->setObjectName(name);
        toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolbar->setIconSize(QSize(16, 16));
        return toolbar;
    };

    // First row: what to do with the pages and how big to show them.
    QToolBar* commands = makeToolbar(QStringLiteral("commands"));
    commands->addAction(addCommand(QStringLiteral("print"), QStringLiteral("Stampa"), QKeySequence::Print,
                                   [this] { print(); }));
    commands->addAction(addCommand(QStringLiteral("pageSetup"), QStringLiteral("Imposta pagina"),
                                   QKeySequence(), [this] { pageSetup(); }));
    QAction* exportAction = addCommand(QStringLiteral("exportPdf"), QStringLiteral("Esporta in PDF"),
                                       QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportPdf(); });
    exportAction->setIcon(icon(QStyle::SP_DialogSaveButton));
    commands->addAction(exportAction);
    commands->addSeparator();
    commands->addAction(addCommand(QStringLiteral("zoomOut"), QStringLiteral("Zoom indietro"),
                                   QKeySequence::ZoomOut, [this] { zoomOut(); }));
    m_zoomLabel = new QLabel(commands);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    // Wide enough for "000 %" plus a margin, so the toolbar does not shift as the zoom goes from
    // 25 % to 400 %.
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("000 %")) + 8);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    commands->addWidget(m_zoomLabel);
    commands->addAction(addCommand(QStringLiteral("zoomIn"), QStringLiteral("Zoom avanti"),
                                   QKeySequence::ZoomIn, [this] { zoomIn(); }));
    commands->addAction(addCommand(QStringLiteral("zoomFit"), QStringLiteral("Adatta alla pagina"),
                                   QKeySequence(), [this] { zoomToFit(); }));
    commands->addSeparator();
    commands->addAction(addCommand(QStringLiteral("closePreview"), QStringLiteral("Chiudi"), QKeySequence(),
                                   [this] { reject(); }));

    // Second row: moving through the pages and finding text.
    QToolBar* navigation = makeToolbar(QStringLiteral("navigation"));
    // The page buttons show only their icons; each button exists once its action has been added to
    // the toolbar, and only then is it fetched.
    const auto addPageCommand = [&](const QString& name, const QString& text, const QKeySequence& shortcut,
                                    QStyle::StandardPixmap pixmap, const std::function<void()>& handler) {
        QAction* action = addCommand(name, text, shortcut, handler);
        action->setIcon(icon(pixmap));
        navigation->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(navigation->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    };
    addPageCommand(QStringLiteral("firstPage"), QStringLiteral("Prima pagina"),
                   QKeySequence(Qt::CTRL | Qt::Key_Home), QStyle::SP_MediaSkipBackward,
                   [this] { firstPage(); });
    addPageCommand(QStringLiteral("previousPage"), QStringLiteral("Pagina precedente"),
                   QKeySequence(Qt::Key_PageUp), QStyle::SP_MediaSeekBackward, [this] { previousPage(); });
    auto* pageLabel = new QLabel(QStringLiteral(" Pagina "), navigation);
    navigation->addWidget(pageLabel);
    m_pageBox = new QSpinBox(navigation);
    m_pageBox->setObjectName(QStringLiteral("pageNumber"));
    // The range is 1 to 1 even when the report has no pages.
    m_pageBox->setRange(1, qMax(1, pageCount()));
    // The page changes only when typing ends, so typing 12 does not visit page 1 first.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setMinimumWidth(m_pageBox->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 36);
    pageLabel->setBuddy(m_pageBox);
    navigation->addWidget(m_pageBox);
    m_pageCountLabel = new QLabel(QStringLiteral(" di %1 ").arg(pageCount()), navigation);
    m_pageCountLabel->setObjectName(QStringLiteral("pageCount"));
    navigation->addWidget(m_pageCountLabel);
    // showCurrentPage blocks this signal while it sets the box, so showing a page does not loop
    // back into goToPage.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int number) { goToPage(number); });
    addPageCommand(QStringLiteral("nextPage"), QStringLiteral("Pagina successiva"),
                   QKeySequence(Qt::Key_PageDown), QStyle::SP_MediaSeekForward, [this] { nextPage(); });
    addPageCommand(QStringLiteral("lastPage"), QStringLiteral("Ultima pagina"),
                   QKeySequence(Qt::CTRL | Qt::Key_End), QStyle::SP_MediaSkipForward, [this] { lastPage(); });
    navigation->addSeparator();
    auto* findLabel = new QLabel(QStringLiteral("Trova: "), navigation);
    navigation->addWidget(findLabel);
    m_findEdit = new QLineEdit(navigation);
    m_findEdit->setObjectName(QStringLiteral("findText"));
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMaximumWidth(200);
    findLabel->setBuddy(m_findEdit);
    navigation->addWidget(m_findEdit);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { findFromBox(); });
    navigation->addAction(addCommand(QStringLiteral("find"), QStringLiteral("Trova successivo"),
                                     QKeySequence(Qt::Key_F3), [this] { findFromBox(); }));
    // Only added to the dialog, not to a toolbar; the Find shortcut reaches it through the
    // dialog's actions.
    addCommand(QStringLiteral("focusFind"), QStringLiteral("Trova"), QKeySequence::Find, [this] {
        m_findEdit->setFocus();
        m_findEdit->selectAll();
    });

    m_view = new PageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    // setWidget gives the scroll area ownership of the view, which was made without a parent.
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setContentsMargins(6, 2, 6, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(commands);
    layout->addWidget(navigation);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_status);
}

// Sizes the window for the page at 100 % plus room for the toolbars, at most 90 % of the screen's
// available size and at least 760×480: A4 at 96 dpi asks for 874×1243 before those bounds apply.
void PreviewDialog::prepare()
{
    m_page = 0;
    m_zoom = 1.0;
    m_findText.clear();
    m_findMatch = -1;
    const QSizeF page = m_report.pageSizeMm() * screenPixelsPerMm();
    QSize wanted(qRound(page.width()) + 80, qRound(page.height()) + 120);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() * 0.9);
    resize(wanted.expandedTo(QSize(760, 480)));
    showCurrentPage();
}

int PreviewDialog::run()
{
    prepare();
    return exec();
}

double PreviewDialog::screenPixelsPerMm() const
{
    // The horizontal DPI serves both axes.
    return logicalDpiX() / 25.4;
}

void PreviewDialog::showCurrentPage()
{
    // An empty report shows a blank sheet, with m_page left at 0.
    const ReportPage* page = m_report.pageCount() > 0 ? &m_report.pages[size_t(m_page)] : nullptr;
    m_view->setPage(page, m_report.pageSizeMm(), m_zoom * screenPixelsPerMm(), m_findText);
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->setValue(currentPage());
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(qRound(m_zoom * 100)));
    // The actions are looked up by the object names given in buildUi.
    findChild<QAction*>(QStringLiteral("firstPage"))->setEnabled(m_page > 0);
    findChild<QAction*>(QStringLiteral("previousPage"))->setEnabled(m_page > 0);
    findChild<QAction*>(QStringLiteral("nextPage"))->setEnabled(m_page + 1 < pageCount());
    findChild<QAction*>(QStringLiteral("lastPage"))->setEnabled(m_page + 1 < pageCount());
}

// Numbers are 1-based and clamped, so 0 goes to the first page and anything past the end to the
// last.
void PreviewDialog::goToPage(int number)
{
    if (pageCount() == 0)
        return;
    const int page = qBound(1, number, pageCount()) - 1;
    // Returns early only when the page is unchanged and the box already shows the number; a
    // clamped request, such as previousPage from page 1 asking for 0, still redraws and scrolls to
    // the top.
    if (page == m_page && m_pageBox->value() == number)
        return;
    m_page = page;
    showCurrentPage();
    // Each page change starts at the top of the sheet.
    m_scroll->verticalScrollBar()->setValue(0);
}

void PreviewDialog::firstPage()
{
    goToPage(1);
}

void PreviewDialog::previousPage()
{
    goToPage(currentPage() - 1);
}

void PreviewDialog::nextPage()
{
    goToPage(currentPage() + 1);
}

void PreviewDialog::lastPage()
{
    goToPage(pageCount());
}

void PreviewDialog::setZoom(double zoom)
{
    // The zoom is kept between 10 % and 800 %.
    m_zoom = qBound(0.1, zoom, 8.0);
    showCurrentPage();
}

void PreviewDialog::zoomIn()
{
    for (const double step : kZoomSteps) {
        // The 1e-6 tolerance keeps a zoom equal to a step, give or take rounding, from counting as
        // below it: from 1.0 zoomIn goes to 1.25, and from 1.1 also to 1.25; at 4.0 nothing
        // happens.
        if (step > m_zoom + 1e-6) {
            setZoom(step);
            return;
        }
    }
}

void PreviewDialog::zoomOut()
{
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < m_zoom - 1e-6) {
            setZoom(*it);
            return;
        }
    }
}

void PreviewDialog::zoomToFit()
{
    const QSizeF page = m_report.pageSizeMm() * screenPixelsPerMm();
    // 30 pixels are left free around the sheet.
    const QSize room = m_scroll->viewport()->size() - QSize(30, 30);
    // A viewport with no room yet, as before the dialog is laid out, leaves the zoom as it is.
    if (page.isEmpty() || room.isEmpty())
        return;
    // The smaller ratio makes the whole page fit: 770×570 pixels of room for a 794×1123 page gives
    // min(0.97, 0.51), so 51 %.
    setZoom(qMin(room.width() / page.width(), room.height() / page.height()));
}

void PreviewDialog::findFromBox()
{
    find(m_findEdit->text());
}

// Repeating the same text moves to the next match and wraps round after the last one. A new text
// starts from the first match on or after the current page: with matches on pages 0, 2, 2 and 5
// and page 2 showing, the index is set to 0 and then advanced to 1, the first match on page 2.
// With no match from this page on, the index stays -1 and wraps to the very first match.
bool PreviewDialog::find(const QString& text)
{
    const QList<Match> matches = allMatches(m_report, text);
    if (text != m_findText) {
        m_findText = text;
        // A new search starts on the page being looked at.
        m_findMatch = -1;
        for (int i = 0; i < matches.size(); ++i) {
            if (matches[i].page >= m_page) {
                m_findMatch = i - 1;
                break;
            }
        }
    }
    // With no match, the status is cleared for an empty text and names the text otherwise;
    // showCurrentPage passes the new search text to the view.
    if (matches.isEmpty()) {
        m_findMatch = -1;
        m_status->setText(text.isEmpty() ? QString() : QStringLiteral("Testo non trovato: \"%1\"").arg(text));
        showCurrentPage();
        return false;
    }
    m_findMatch = (m_findMatch + 1) % int(matches.size());
    const Match& match = matches[m_findMatch];
    m_page = match.page;
    showCurrentPage();
    const QPointF at = m_view->toPixels(match.rect.center());
    // A 60-pixel margin around the match's centre keeps its surroundings in view too.
    m_scroll->ensureVisible(qRound(at.x()), qRound(at.y()), 60, 60);
    m_status->setText(QStringLiteral("\"%1\": %2 di %3").arg(text).arg(m_findMatch + 1).arg(matches.size()));
    return true;
}

// Made once at high resolution with the template's paper and orientation, then kept, so page-setup
// changes persist; the document name is the PDF title, or the window title when that is empty.
QPrinter& PreviewDialog::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const PageSettings& page = m_report.page;
        if (page.paper == QPageSize::Custom)
            m_printer->setPageSize(QPageSize(page.customSize, QPageSize::Millimeter));
        else
            m_printer->setPageSize(QPageSize(page.paper));
        m_printer->setPageOrientation(page.orientation);
        m_printer->setDocName(m_pdfOptions.title.isEmpty() ? windowTitle() : m_pdfOptions.title);
    }
    return *m_printer;
}

void PreviewDialog::print()
{
    try {
        QPrinter& target = printer();
        // Clears any earlier page range, so each print dialog opens on all pages.
        target.setFromTo(0, 0);
        if (!askPrint(target))
            return;
        const platform::BusyCursor attesa;
        // The busy cursor stays for the whole print, and KeepPainting is passed as the callback
        // run for each page.
        printReport(m_report, target, platform::KeepPainting());
    } catch (const std::exception& e) {
        showError(errorText(e));
    }
}

void PreviewDialog::pageSetup()
{
    try {
        askPageSetup(printer());
    } catch (const std::exception& e) {
        showError(errorText(e));
    }
}

void PreviewDialog::exportPdf()
{
    try {
        // Proposes the last path exported to; an empty answer means the dialog was cancelled.
        QString path = askPdfFileName(m_pdfFileName);
        if (path.isEmpty())
            return;
        // The check ignores letter case, so "doc" becomes "doc.pdf" while "A.PDF" stays as it is.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QLatin1String(".pdf");
        const platform::BusyCursor attesa;
        writePdf(m_report, path, m_pdfOptions, platform::KeepPainting());
        // Remembered only after a successful write, because writePdf throws when it fails.
        m_pdfFileName = path;
        m_status->setText(QStringLiteral("Esportato in %1").arg(path));
    } catch (const std::exception& e) {
        showError(errorText(e));
    }
}

} // namespace report
