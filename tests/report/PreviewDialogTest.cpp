/*
 * Tests a PreviewDialog showing a three-page prepared report. SetUp builds a fresh dialog for each
 * test, prepares it, shows it and waits until it is exposed. Each test then finds the dialog's
 * actions and widgets by object name and checks page navigation, zoom, find with its on-page
 * marker, PDF export and printing. The export and print tests replace the askPdfFileName,
 * showError, askPageSetup and askPrint callbacks with lambdas, so no native dialog opens. Those
 * tests write their files into the fixture's temporary directory.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include "report/Fonts.h"
#include "report/PageView.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"
#include "report/RowsSource.h"

#include "support/PdfText.h"

namespace {

using report::PreviewDialog;

class PreviewDialogTest : public ::testing::Test
{
protected:
    // Font substitutions are installed once for the whole suite, before any dialog lays out text.
    static void SetUpTestSuite() { report::installFontSubstitutions(); }

    void SetUp() override
    {
        // A new dialog per test keeps each test's page, zoom and find state separate from the
        // others.
        m_preview = std::make_unique<PreviewDialog>(threePages());
        m_preview->prepare();
        m_preview->show();
        // Waiting for exposure makes the later size checks and grabs see a window that is really
        // on screen; ASSERT stops the test if it never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_preview.get()));
    }

    // 120 rows of 5 mm: 47 on each page, the last 26 on the third.
    static report::PreparedReport threePages()
    {
        // The template has a page header, a column heading, one master row per data row and a
        // footer with the page counter. The rows are 5 mm high.
        report::Report r(report::ReportTemplate::fromXml(R"(<report>
          <band kind="pageHeader" height="20"><text width="190" height="5" text="Ditta Esempio"/></band>
          <band kind="header" height="10"><text width="50" height="5" text="Numero"/></band>
          <band kind="masterData" height="5" source="Righe"><text width="50" height="5" text="Riga-[Righe.N]"/></band>
          <band kind="pageFooter" height="10"><text width="100" height="5" text="[PAGE] di [TOTALPAGES]"/></band>
        </report>)"));
        QList<QVariantMap> rows;
        // N runs from 1 to 120, so the page of row N is known: with 47 rows a page, row 100 is on
        // page 3.
        for (int i = 1; i <= 120; ++i)
            rows << QVariantMap{{"N", i}};
        r.setDataSource(QStringLiteral("Righe"), std::make_shared<report::RowsSource>(rows));
        return r.prepare();
    }

    QAction* action(const char* name) const
    {
        // EXPECT_NE records the missing name but still returns null, so a caller that dereferences
        // must assert first, as the command loop does.
        auto* a = m_preview->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    template <typename T> T* child(const char* name) const
    {
        auto* w = m_preview->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Pixels of the find marker (yellow over white) in the page as shown.
    int markedPixels() const
    {
        // The pixel test is loose (red above 220, green above 200, blue below 150) so it accepts
        // antialiased marker edges. White fails on blue, so an unmarked page should count nothing.
        const QImage image = child<report::PageView>("pageView")->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 220 && c.green() > 200 && c.blue() < 150)
                    ++count;
            }
        }
        return count;
    }

    // Owned through unique_ptr so each test's dialog is destroyed in fixture teardown.
    std::unique_ptr<PreviewDialog> m_preview;
    QTemporaryDir m_dir;
};

TEST_F(PreviewDialogTest, OpensModalAtFullSizeOnTheFirstPage)
{
    EXPECT_EQ(m_preview->windowTitle(), QStringLiteral("Anteprima di stampa"));
    EXPECT_TRUE(m_preview->isModal());
    EXPECT_EQ(m_preview->pageCount(), 3);
    EXPECT_EQ(m_preview->currentPage(), 1);
    EXPECT_EQ(m_preview->zoom(), 1.0);
    EXPECT_EQ(child<QLabel>("zoomLabel")->text(), QStringLiteral("100 %"));
    EXPECT_EQ(child<QSpinBox>("pageNumber")->value(), 1);
    EXPECT_EQ(child<QLabel>("pageCount")->text().trimmed(), QStringLiteral("di 3"));
    // 100 %: the sheet as large on screen as on paper.
    const auto* view = child<report::PageView>("pageView");
    // Logical DPI divided by 25.4 mm per inch gives the screen scale. At 96 dpi that is about 3.78
    // pixels per mm.
    EXPECT_NEAR(view->pixelsPerMm(), m_preview->logicalDpiX() / 25.4, 1e-9);
    // Example at 96 dpi: the 210 mm A4 width becomes ceil(793.7) = 794 pixels, so the view is 818
    // pixels wide.
    EXPECT_EQ(view->width(), qCeil(210.0 * view->pixelsPerMm()) + 24);

    const struct
    {
        const char* name;
        const char* text;
    } commands[] = {
        {"print", "Stampa"},
        {"pageSetup", "Imposta pagina"},
        {"exportPdf", "Esporta in PDF"},
        {"zoomIn", "Zoom avanti"},
        {"zoomOut", "Zoom indietro"},
        {"zoomFit", "Adatta alla pagina"},
        {"firstPage", "Prima pagina"},
        {"previousPage", "Pagina precedente"},
        {"nextPage", "Pagina successiva"},
        {"lastPage", "Ultima pagina"},
        {"find", "Trova successivo"},
        {"closePreview", "Chiudi"},
    };
    // The trace names the command whose lookup or caption fails.
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        QAction* a = action(c.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.text));
    }
    // On page 1 only the backward commands are disabled.
    EXPECT_FALSE(action("firstPage")->isEnabled());
    EXPECT_FALSE(action("previousPage")->isEnabled());
    EXPECT_TRUE(action("nextPage")->isEnabled());
}

TEST_F(PreviewDialogTest, MovesThroughThePages)
{
    auto* pageBox = child<QSpinBox>("pageNumber");
    action("nextPage")->trigger();
    EXPECT_EQ(m_preview->currentPage(), 2);
    EXPECT_EQ(pageBox->value(), 2);
    action("lastPage")->trigger();
    EXPECT_EQ(m_preview->currentPage(), 3);
    // On the last page the forward commands are disabled.
    EXPECT_FALSE(action("nextPage")->isEnabled());
    EXPECT_FALSE(action("lastPage")->isEnabled());
    action("previousPage")->trigger();
    EXPECT_EQ(m_preview->currentPage(), 2);
    action("firstPage")->trigger();
    EXPECT_EQ(m_preview->currentPage(), 1);
    pageBox->setValue(3);
    EXPECT_EQ(m_preview->currentPage(), 3);
    // goToPage clamps out-of-range pages: 99 becomes 3 and 0 becomes 1. The spin box follows the
    // page it lands on.
    m_preview->goToPage(99);
    EXPECT_EQ(m_preview->currentPage(), 3);
    m_preview->goToPage(0);
    EXPECT_EQ(m_preview->currentPage(), 1);
    EXPECT_EQ(pageBox->value(), 1);

    // Escape closes the dialog, which leaves it hidden.
    QTest::keyClick(m_preview.get(), Qt::Key_Escape);
    EXPECT_FALSE(m_preview->isVisible());
}

TEST_F(PreviewDialogTest, ZoomsInStepsAndToTheWholePage)
{
    auto* view = child<report::PageView>("pageView");
    const int full = view->width();
    action("zoomIn")->trigger();
    // One step in goes from 1.0 to 1.25. The label shows the zoom as a whole percentage.
    EXPECT_EQ(m_preview->zoom(), 1.25);
    EXPECT_GT(view->width(), full);
    EXPECT_EQ(child<QLabel>("zoomLabel")->text(), QStringLiteral("125 %"));
    action("zoomOut")->trigger();
    action("zoomOut")->trigger();
    // Two steps down from 1.25 reach 0.75, so each step here is 0.25.
    EXPECT_EQ(m_preview->zoom(), 0.75);
    action("zoomFit")->trigger();
    // After zoomFit the whole page view must fit inside the scroll area's viewport in both
    // directions.
    const QSize room = child<QScrollArea>("pageScroll")->viewport()->size();
    EXPECT_LE(view->height(), room.height());
    EXPECT_LE(view->width(), room.width());
}

TEST_F(PreviewDialogTest, FindGoesToTheNextMatchAndMarksIt)
{
    EXPECT_EQ(markedPixels(), 0);
    auto* findText = child<QLineEdit>("findText");
    // The lowercase query finds the row printed as "Riga-100", so matching ignores case. Row 100
    // comes after 2 × 47 rows, so it is on page 3.
    QTest::keyClicks(findText, QStringLiteral("riga-100"));
    QTest::keyClick(findText, Qt::Key_Return);
    EXPECT_EQ(m_preview->currentPage(), 3);
    EXPECT_EQ(child<QLabel>("status")->text(), QStringLiteral("\"riga-100\": 1 di 1"));
    EXPECT_GT(markedPixels(), 0);

    // Each search goes on from the last match and wraps round to the first page.
    m_preview->firstPage();
    QList<int> pages;
    for (int i = 0; i < 4; ++i) {
        // After firstPage the first search still lands on page 1, so the search includes the
        // current page before moving on.
        EXPECT_TRUE(m_preview->find(QStringLiteral("Ditta Esempio")));
        pages << m_preview->currentPage();
    }
    EXPECT_EQ(pages, (QList<int>{1, 2, 3, 1}));

    // A failed search keeps the current page, shows the not-found message and clears the marker.
    EXPECT_FALSE(m_preview->find(QStringLiteral("assente")));
    EXPECT_EQ(m_preview->currentPage(), 1);
    EXPECT_EQ(child<QLabel>("status")->text(), QStringLiteral("Testo non trovato: \"assente\""));
    EXPECT_EQ(markedPixels(), 0);
}

TEST_F(PreviewDialogTest, ExportsThePdfUnderTheChosenName)
{
    QString proposed;
    QStringList errors;
    // The callback receives the name set by setPdfFileName. It returns a path without extension,
    // and the file is then looked for under the ".pdf" name.
    m_preview->askPdfFileName = [&](const QString& name) {
        proposed = name;
        return m_dir.filePath(QStringLiteral("Preventivo_15"));
    };
    m_preview->showError = [&](const QString& message) { errors << message; };
    m_preview->setPdfFileName(QStringLiteral("Preventivo_15.pdf"));
    action("exportPdf")->trigger();
    EXPECT_EQ(proposed, QStringLiteral("Preventivo_15.pdf"));
    const PdfText pdf(m_dir.filePath(QStringLiteral("Preventivo_15.pdf")));
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    EXPECT_EQ(pdf.pageCount(), 3);
    // "3 di 3" on page 3 shows the page counter was filled in the exported file.
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("3 di 3"), 3));

    // An empty name counts as a cancel: nothing is written and no error is shown.
    m_preview->askPdfFileName = [](const QString&) { return QString(); }; // cancelled
    action("exportPdf")->trigger();
    EXPECT_TRUE(errors.isEmpty());

    // A file in a folder that does not exist cannot be written. The single error message must name
    // that path.
    const QString unwritable = m_dir.filePath(QStringLiteral("manca/x.pdf"));
    m_preview->askPdfFileName = [&](const QString&) { return unwritable; };
    action("exportPdf")->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(unwritable));
}

TEST_F(PreviewDialogTest, PrintsThroughThePrintDialogOnTheSharedPrinter)
{
    QPrinter* asked = nullptr;
    const QString path = m_dir.filePath(QStringLiteral("stampa.pdf"));
    // askPageSetup must receive the dialog's own printer, which starts out on A4.
    m_preview->askPageSetup = [&](QPrinter& printer) {
        asked = &printer;
        return true;
    };
    action("pageSetup")->trigger();
    EXPECT_EQ(asked, &m_preview->printer());
    EXPECT_EQ(asked->pageLayout().pageSize().id(), QPageSize::A4);

    // Print reuses the printer seen by page setup. The lambda sends it to a PDF and limits it to
    // pages 2 to 3.
    m_preview->askPrint = [&](QPrinter& printer) {
        EXPECT_EQ(&printer, asked);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setFromTo(2, 3);
        return true;
    };
    action("print")->trigger();
    const PdfText pdf(path);
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    ASSERT_EQ(pdf.pageCount(), 2);
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("2 di 3"), 1));
    // Rows 1–47 fill page 1, so Riga-48 opens page 2. Its top of 40 mm is the 10 mm margin plus
    // the 20 mm page header and the 10 mm heading.
    const auto row = pdf.firstMm(QStringLiteral("Riga-48"), 1);
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->left(), 10.0, 0.5);
    EXPECT_NEAR(row->top(), 40.0, 0.5);

    // Cancelling the print dialog prints nothing.
    QFile::remove(path);
    m_preview->askPrint = [](QPrinter&) { return false; };
    action("print")->trigger();
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
