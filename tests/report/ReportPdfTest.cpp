/*
 * Checks the report engine end to end. Each test builds a Report from an XML template, binds
 * variables and RowsSource data, and exports it to a numbered PDF in a temporary directory.
 * PdfText then reads the file back to check page sizes, word positions in millimetres, page
 * breaks, formats, rules, pictures and error messages. Some tests look at the PreparedReport items
 * directly or paint a page into an image. The pdffonts and pdfinfo tools are run through QProcess
 * to check fonts and document properties. The last tests use a slow data source and a paint
 * counter to check progress callbacks and that windows keep repainting during layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include "db/DbError.h"
#include "platform/KeepPainting.h"
#include "report/Fonts.h"
#include "report/PagePainter.h"
#include "report/DataSource.h"
#include "report/PdfExport.h"
#include "report/PreparedReport.h"
#include "report/PrintReport.h"
#include "report/Report.h"
#include "report/RowsSource.h"

#include "support/PdfText.h"

namespace {

using report::Report;
using report::ReportTemplate;
using report::RowsSource;

// Half a millimetre allows for rounding in the PDF and in pdftotext's word boxes.
constexpr double kTolerance = 0.5; // mm

// Waits at most 60 seconds and returns only standard output. A tool that does not run yields an
// empty string, so the contains checks that follow fail instead of hanging.
QString tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A plain red image encoded in the given format, used as the bytes of a picture field or variable.
QByteArray imageBytes(const char* format, const QSize& size = QSize(80, 40))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

std::shared_ptr<RowsSource> rows(const QList<QVariantMap>& list)
{
    return std::make_shared<RowsSource>(list);
}

// Rows whose single field N counts from 1, so each printed "Riga-N" tells its position in the
// source.
std::shared_ptr<RowsSource> numbered(int count)
{
    QList<QVariantMap> list;
    for (int i = 1; i <= count; ++i)
        list << QVariantMap{{"N", i}};
    return rows(list);
}

//! The "Riga-N" words of a PDF in reading order, with their pages and boxes.
struct RowWord
{
    // The number after the "Riga-" prefix; toInt gives 0 if the rest is not a number.
    int number;
    int page;
    QRectF box;
};

// Words are kept in the order pdf.words() returns them, so tests can compare positions in the list
// with row numbers.
QList<RowWord> rowWords(const PdfText& pdf)
{
    QList<RowWord> found;
    for (const PdfText::Word& w : pdf.words()) {
        if (w.text.startsWith(QLatin1String("Riga-")))
            found << RowWord{w.text.mid(5).toInt(), w.page, w.boxMm()};
    }
    return found;
}

class ReportPdf : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { report::installFontSubstitutions(); }

    // Each call writes a new file (report1.pdf, report2.pdf, …), so a second export in the same
    // test never reads the first. m_path keeps the latest file for the command-line tools.
    PdfText exported(const Report& r, const report::PdfOptions& options = {})
    {
        m_path = m_dir.filePath(QStringLiteral("report%1.pdf").arg(++m_count));
        r.exportPdf(m_path, options);
        PdfText pdf(m_path);
        EXPECT_TRUE(pdf.ok()) << pdf.error().toStdString();
        return pdf;
    }

    static Report fromXml(const char* xml) { return Report(ReportTemplate::fromXml(QByteArray(xml))); }

    QTemporaryDir m_dir;
    // Path of the last exported PDF.
    QString m_path;
    // Counter that names each export.
    int m_count = 0;
};

TEST_F(ReportPdf, TextLandsAtItsMillimetrePositions)
{
    Report r = fromXml(R"(<report>
      <page paper="A4" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
      <band kind="pageHeader" height="30">
        <text left="30" top="12" width="100" height="5" font="Tahoma" size="9" text="Sinistra"/>
        <text left="0" top="0" width="190" height="5" font="Arial" size="9" align="right" text="Destra"/>
        <text left="50" top="20" width="90" height="5" font="Tahoma" size="9" align="center" text="Centro"/>
        <text left="0" top="20" width="40" height="9" font="Tahoma" size="9" valign="bottom" text="Basso"/>
      </band>
      <band kind="header" height="20">
        <text left="15" top="5" width="50" height="5" font="Calibri" size="9.75" text="Intestazione"/>
        <text left="30" top="5" width="50" height="5" font="Arial" size="9.75" text="Colonna"/>
        <text left="120" top="5" width="50" height="5" font="Tahoma" size="15" bold="true" text="Grande"/>
      </band>
      <band kind="pageFooter" height="15">
        <text left="5" top="2" width="50" height="5" font="Tahoma" size="8.25" text="Piede"/>
      </band>
    </report>)");
    const PdfText pdf = exported(r);
    // With no rows, all three page bands fit on one A4 sheet.
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_NEAR(pdf.pageSizeMm(1).width(), 210.0, kTolerance);
    EXPECT_NEAR(pdf.pageSizeMm(1).height(), 297.0, kTolerance);

    // Each expected edge adds the 10 mm margin to the object's place in its band. Sinistra: 10 +
    // 30 = 40 left and 10 + 12 = 22 top. Destra, right-aligned in 190 mm, ends at 200. Centro
    // centres at 10 + 50 + 90/2 = 105. Basso, bottom-aligned in a 9 mm box at 20, ends at 10 + 20
    // + 9 = 39.
    const struct
    {
        const char* word;
        std::optional<double> left, right, centre, top, bottom;
    } cases[] = {
        {"Sinistra", 40.0, {}, {}, 22.0, {}},
        {"Destra", {}, 200.0, {}, 10.0, {}},
        {"Centro", {}, {}, 105.0, 30.0, {}},
        {"Basso", 10.0, {}, {}, {}, 39.0},
        // pdftotext puts a word's top at the ascent the font file declares, which for Carlito differs from
        // the line ascent the text is placed by; its left edge is still exact.
        {"Intestazione", 25.0, {}, {}, {}, {}},
        {"Colonna", 40.0, {}, {}, 45.0, {}}, // header band below the 30 mm page header
        {"Grande", 130.0, {}, {}, 45.0, {}},
        {"Piede", 15.0, {}, {}, 274.0, {}}, // footer against the bottom margin: 297 - 10 - 15 + 2
    };
    // Only the edges a case sets are checked; the others stay empty optionals.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const auto box = pdf.firstMm(QString::fromLatin1(c.word));
        ASSERT_TRUE(box);
        if (c.left) {
            EXPECT_NEAR(box->left(), *c.left, kTolerance);
        }
        if (c.right) {
            EXPECT_NEAR(box->right(), *c.right, kTolerance);
        }
        if (c.centre) {
            EXPECT_NEAR(box->center().x(), *c.centre, kTolerance);
        }
        if (c.top) {
            EXPECT_NEAR(box->top(), *c.top, kTolerance);
        }
        if (c.bottom) {
            EXPECT_NEAR(box->bottom(), *c.bottom, kTolerance);
        }
    }
}

TEST_F(ReportPdf, PagesTakeTheTemplatesPaperAndOrientation)
{
    const struct
    {
        const char* page;
        double width, height;
    } cases[] = {
        {R"(<page paper="A4"/>)", 210, 297},
        {R"(<page paper="A4" orientation="landscape"/>)", 297, 210},
        {R"(<page paper="A5"/>)", 148, 210},
        {R"(<page paper="custom" width="100" height="150"/>)", 100, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // The page element is spliced in before a band holding a single word, so only the paper
        // changes between cases.
        const QByteArray xml =
            QByteArray("<report>") + c.page +
            R"(<band kind="pageHeader" height="10"><text width="50" height="5" text="Carta"/></band></report>)";
        const PdfText pdf = exported(Report(ReportTemplate::fromXml(xml)));
        EXPECT_NEAR(pdf.pageSizeMm(1).width(), c.width, kTolerance);
        EXPECT_NEAR(pdf.pageSizeMm(1).height(), c.height, kTolerance);
        const auto box = pdf.firstMm(QStringLiteral("Carta"));
        ASSERT_TRUE(box);
        // The word lands 10 mm from the top left on every paper, the custom size included.
        EXPECT_NEAR(box->left(), 10.0, kTolerance);
        EXPECT_NEAR(box->top(), 10.0, kTolerance);
    }
}

TEST_F(ReportPdf, PlaceholdersTakeVariablesFieldsAndPageNumbers)
{
    Report r = fromXml(R"(<report>
      <band kind="pageHeader" height="40">
        <text top="0" width="190" height="5" text="Titolo: [titolo]"/>
        <text top="6" width="190" height="5" text="Cliente [Doc.Ragione_Sociale] n. [Doc.NUMERO][DOC.SUFFISSO]"/>
        <text top="12" width="190" height="5" text="Pagina [PAGE] di [TOTALPAGES] stampata il [DATE]"/>
        <text top="18" width="190" height="5" text="[non segnaposto] [a-b] [ ]"/>
        <text top="24" width="190" height="5" text="Vuoto:[Doc.VUOTO]:fine"/>
      </band>
    </report>)");
    // The variable is set as TITOLO but written [titolo] in the template, so variable names ignore
    // case.
    r.setVariable(QStringLiteral("TITOLO"), QStringLiteral("Fattura N°"));
    // The source is registered as "doc" and referred to as Doc and DOC, and fields are written in
    // mixed case, so source and field names also ignore case.
    r.setDataSource(QStringLiteral("doc"), rows({{{"RAGIONE_SOCIALE", "Rossi & Figli"},
                                                  {"NUMERO", 15},
                                                  {"SUFFISSO", "/A"},
                                                  {"VUOTO", QVariant()}}}));
    const PdfText pdf = exported(r);
    const QString text = pdf.pageText(1);
    EXPECT_TRUE(text.contains(QStringLiteral("Titolo: Fattura N°"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Cliente Rossi & Figli n. 15/A"))) << text.toStdString();
    // [DATE] prints today's date as dd/MM/yyyy.
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina 1 di 1 stampata il ") +
                              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << text.toStdString();
    // Bracketed text that is not a plain name (a space, a hyphen, a blank) is printed as it
    // stands.
    EXPECT_TRUE(text.contains(QStringLiteral("[non segnaposto] [a-b] [ ]"))) << text.toStdString();
    // A null field prints as nothing, so the colons close up.
    EXPECT_TRUE(text.contains(QStringLiteral("Vuoto::fine"))) << text.toStdString();
}

// Only the run between the tags is bold: the PDF then holds the bold face next to the regular one.
TEST_F(ReportPdf, BoldTagsMakeTheirRunBold)
{
    // The &lt;b&gt; entities make the attribute hold real <b> tags. With tags="true" they mark a
    // bold run rather than print.
    Report r = fromXml(R"(<report>
      <band kind="pageHeader" height="10">
        <text width="190" height="5" font="Arial" size="9" tags="true" text="Preventivo N° : &lt;b&gt;[N]&lt;/b&gt; del"/>
      </band>
    </report>)");
    r.setVariable(QStringLiteral("N"), QStringLiteral("15<b>"));
    const PdfText pdf = exported(r);
    EXPECT_EQ(pdf.pageText(1), QStringLiteral("Preventivo N° : 15<b> del")); // tags in values print as text
    // The Arial text comes out in Liberation Sans faces: the tagged run in the bold face, the rest
    // in the regular one.
    const QString fonts = tool(QStringLiteral("pdffonts"), {m_path});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans-Bold"))) << fonts.toStdString();
    // The trailing space tells the regular face apart from the "-Bold" name.
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans "))) << fonts.toStdString();

    // Without tags="true" the same markup prints as plain text.
    Report plain = fromXml(R"(<report><band kind="pageHeader" height="10">
        <text width="190" height="5" font="Arial" size="9" text="a &lt;b&gt;b&lt;/b&gt;"/></band></report>)");
    EXPECT_EQ(exported(plain).pageText(1), QStringLiteral("a <b>b</b>"));
}

TEST_F(ReportPdf, FormatsAndZeroBlankApplyToFieldValues)
{
    // [LINE] prints the row's position, counting from 1.
    Report r = fromXml(R"(<report>
      <band kind="masterData" height="6" source="Righe">
        <text left="0" width="10" height="5" text="R[LINE]"/>
        <text left="20" width="40" height="5" align="right" format="money" text="[Righe.V]"/>
        <text left="70" width="30" height="5" align="right" format="number:#.##" text="[Righe.V]"/>
        <text left="110" width="30" height="5" align="right" format="number:#,##0.00" zeroBlank="true" text="[Righe.V]"/>
        <text left="150" width="30" height="5" format="date:dd/MM/yyyy" text="[Righe.D]"/>
      </band>
    </report>)");
    // Trace of the three rows. Row 1, 1234.5: money gives "€ 1.234,50", "#.##" gives "1234,5" and
    // "#,##0.00" gives "1.234,50"; the date prints as 25/12/2013. Row 2, 0.0: only money prints,
    // because "#.##" has no required digit, zeroBlank hides the zero and a null date is empty. Row
    // 3, 2.256: all three formats round to 2,26.
    r.setDataSource(QStringLiteral("Righe"), rows({{{"V", 1234.5}, {"D", QDate(2013, 12, 25)}},
                                                   {{"V", 0.0}, {"D", QVariant()}},
                                                   {{"V", 2.256}, {"D", QDate(2014, 1, 2)}}}));
    const PdfText pdf = exported(r);
    EXPECT_EQ(pdf.pageText(1), QStringLiteral("R1 € 1.234,50 1234,5 1.234,50 25/12/2013 "
                                              "R2 € 0,00 "
                                              "R3 € 2,26 2,26 2,26 02/01/2014"));
    // Money and patterns align on the right edge of their boxes.
    const auto money = pdf.firstMm(QStringLiteral("€ 1.234,50"));
    ASSERT_TRUE(money);
    // The money box ends at 10 mm margin + 20 left + 40 width = 70.
    EXPECT_NEAR(money->right(), 70.0, kTolerance);
}

TEST_F(ReportPdf, RowsBreakIntoPagesWithRepeatedHeadingsAndPageCounter)
{
    Report r = fromXml(R"(<report>
      <page paper="A4" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
      <band kind="pageHeader" height="20"><text width="190" height="5" text="Ditta Esempio"/></band>
      <band kind="header" height="10"><text top="2" width="50" height="5" text="Numero"/></band>
      <band kind="masterData" height="5" source="Righe"><text width="50" height="5" text="Riga-[Righe.N]"/></band>
      <band kind="summary" height="8"><text width="50" height="5" text="Fine elenco"/></band>
      <band kind="pageFooter" height="10">
        <text left="90" top="2" width="100" height="5" align="right" text="Pagina [PAGE] di [TOTALPAGES]"/>
      </band>
    </report>)");
    r.setDataSource(QStringLiteral("Righe"), numbered(120));
    const PdfText pdf = exported(r);

    // 237 mm for rows on each page (297 - 20 margins - 20 header - 10 heading - 10 footer): 47 rows of 5 mm.
    ASSERT_EQ(pdf.pageCount(), 3);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(pdf.firstMm(QStringLiteral("Ditta Esempio"), page));
        const auto heading = pdf.firstMm(QStringLiteral("Numero"), page);
        ASSERT_TRUE(heading);
        // Heading top: 10 mm margin + 20 mm page header + 2 mm offset = 32.
        EXPECT_NEAR(heading->top(), 32.0, kTolerance);
        const auto counter = pdf.firstMm(QStringLiteral("Pagina %1 di 3").arg(page), page);
        ASSERT_TRUE(counter);
        // The footer starts at 297 − 10 − 10 = 277, so the counter's top is at 279. Its right edge
        // is 10 + 90 + 100 = 200.
        EXPECT_NEAR(counter->top(), 279.0, kTolerance);
        EXPECT_NEAR(counter->right(), 200.0, kTolerance);
    }
    // The summary band prints once, after the last row.
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Fine elenco")), QList<int>{3});

    const QList<RowWord> found = rowWords(pdf);
    ASSERT_EQ(found.size(), 120);
    for (int i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].number, i + 1);
        // Rows 1–47 go on page 1, 48–94 on page 2 and 95–120 on page 3. Each page's first row
        // starts at 10 + 20 + 10 = 40 mm.
        EXPECT_EQ(found[i].page, i / 47 + 1);
        EXPECT_NEAR(found[i].box.top(), 40.0 + (i % 47) * 5.0, kTolerance);
        EXPECT_LE(found[i].box.bottom(), 277.0); // above the footer
    }
    const auto closing = pdf.firstMm(QStringLiteral("Fine elenco"), 3);
    ASSERT_TRUE(closing);
    // The summary follows straight after the last row, one 5 mm row lower.
    EXPECT_NEAR(closing->top(), found.last().box.top() + 5.0, kTolerance);
}

TEST_F(ReportPdf, ClosingBandThatDoesNotFitMovesToANewPageWithoutHeadings)
{
    Report r = fromXml(R"(<report>
      <band kind="pageHeader" height="20"><text width="190" height="5" text="Ditta Esempio"/></band>
      <band kind="header" height="10"><text top="2" width="50" height="5" text="Numero"/></band>
      <band kind="masterData" height="5" source="Righe"><text width="50" height="5" text="Riga-[Righe.N]"/></band>
      <band kind="summary" height="8"><text width="50" height="5" text="Fine elenco"/></band>
      <band kind="pageFooter" height="10"><text width="100" height="5" text="Pagina [PAGE] di [TOTALPAGES]"/></band>
    </report>)");
    // 47 rows of 5 mm take 235 of the 237 mm, so the 8 mm summary has to go to a new page.
    r.setDataSource(QStringLiteral("Righe"), numbered(47)); // fills page 1 to within 2 mm
    const PdfText pdf = exported(r);
    ASSERT_EQ(pdf.pageCount(), 2);
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Riga-47")), QList<int>{1});
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Fine elenco")), QList<int>{2});
    // The column heading is not repeated on a page that holds only the summary. The page header
    // still is.
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Numero")), QList<int>{1});
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Ditta Esempio")), (QList<int>{1, 2}));
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("Pagina 2 di 2"), 2));
    const auto closing = pdf.firstMm(QStringLiteral("Fine elenco"), 2);
    ASSERT_TRUE(closing);
    // With no heading on page 2, the summary sits right under the page header: 10 + 20 = 30 mm.
    EXPECT_NEAR(closing->top(), 30.0, kTolerance);
}

TEST_F(ReportPdf, EmptySourcePrintsHeadingsAndClosingOnly)
{
    Report r = fromXml(R"(<report>
      <band kind="header" height="10"><text width="50" height="5" text="Numero"/></band>
      <band kind="masterData" height="5" source="Righe"><text width="50" height="5" text="Riga-[Righe.N]"/></band>
      <band kind="summary" height="8"><text width="50" height="5" text="Fine elenco"/></band>
    </report>)");
    // With no rows, the heading and summary print one after the other and the master band prints
    // nothing.
    r.setDataSource(QStringLiteral("Righe"), rows({}));
    const PdfText pdf = exported(r);
    EXPECT_EQ(pdf.pageText(1), QStringLiteral("Numero Fine elenco"));
}

TEST_F(ReportPdf, GrowingTextPushesTheFollowingRowsDown)
{
    // Code stretches to the row's height and Description grows with its text. Amount does neither.
    Report r = fromXml(R"(<report>
      <band kind="masterData" height="6" source="Righe">
        <text name="Code" left="0" width="25" height="5" font="Tahoma" size="9" stretch="true" frameColor="#000000" text="[Righe.CODE]"/>
        <text name="Description" left="26" width="94" height="5" font="Tahoma" size="9" grow="true" text="[Righe.DESCR]"/>
        <text name="Amount" left="165" width="25" height="5" font="Tahoma" size="9" align="right" format="money" text="[Righe.V]"/>
      </band>
      <band kind="summary" height="6"><text width="50" height="5" text="Fine"/></band>
    </report>)");
    QStringList paragraphs;
    for (int i = 1; i <= 8; ++i)
        paragraphs << QStringLiteral("Paragrafo-%1").arg(i);
    r.setDataSource(QStringLiteral("Righe"),
                    rows({{{"CODE", "C1"}, {"DESCR", "Breve"}, {"V", 1.0}},
                          {{"CODE", "C2"}, {"DESCR", paragraphs.join('\n')}, {"V", 2.0}},
                          {{"CODE", "C3"}, {"DESCR", "Ultima"}, {"V", 3.0}}}));
    const PdfText pdf = exported(r);
    const auto c1 = pdf.firstMm(QStringLiteral("C1"));
    const auto c2 = pdf.firstMm(QStringLiteral("C2"));
    const auto c3 = pdf.firstMm(QStringLiteral("C3"));
    const auto first = pdf.firstMm(QStringLiteral("Paragrafo-1"));
    const auto last = pdf.firstMm(QStringLiteral("Paragrafo-8"));
    const auto amount = pdf.firstMm(QStringLiteral("€ 2,00"));
    const auto closing = pdf.firstMm(QStringLiteral("Fine"));
    ASSERT_TRUE(c1 && c2 && c3 && first && last && amount && closing);
    // An ungrown row keeps the band's 6 mm height.
    EXPECT_NEAR(c2->top() - c1->top(), 6.0, kTolerance);
    EXPECT_NEAR(first->top(), c2->top(), kTolerance);
    EXPECT_NEAR(amount->top(), c2->top(), kTolerance); // the other columns keep their line at the top
    // The grown text must run well past a single line: more than 3 mm for each of the seven line
    // steps.
    EXPECT_GT(last->top() - first->top(), 7 * 3.0);
    // The grown row keeps the 1 mm gap of its design below the text.
    const double lineHeight = (last->top() - first->top()) / 7.0;
    // The band is 6 mm for a 5 mm text box, a 1 mm gap. Row 3 starts one line step below the last
    // line's top plus that gap.
    EXPECT_NEAR(c3->top(), last->top() + lineHeight + 1.0, kTolerance);
    EXPECT_NEAR(closing->top(), c3->top() + 6.0, kTolerance);

    // The stretched code box reaches the bottom of the grown row.
    const report::PreparedReport prepared = r.prepare(platform::KeepPainting());
    const auto& items = prepared.pages.at(0).items;
    std::vector<QRectF> codes;
    for (const auto& item : items) {
        if (item.objectName == QLatin1String("Code"))
            codes.push_back(item.rect);
    }
    ASSERT_EQ(codes.size(), 3u);
    // The stretched code box of row 2 ends where row 3's code box begins. Row 1's code box is
    // stretched to the 6 mm band, not kept at its 5 mm.
    EXPECT_NEAR(codes[1].bottom(), codes[2].top(), 0.001);
    EXPECT_NEAR(codes[0].height(), 6.0, 0.001);
}

TEST_F(ReportPdf, BoxesThatDoNotGrowShowOnlyTheLinesThatFit)
{
    Report r = fromXml(R"(<report>
      <band kind="pageHeader" height="30">
        <text name="Note" width="180" height="12" font="Tahoma" size="9" text="[NOTE]"/>
        <text name="Unclipped" left="100" width="80" height="4" font="Tahoma" size="9" clip="false" text="[NOTE2]"/>
        <text name="OneLine" top="20" width="20" height="5" font="Tahoma" size="9" wrap="false" text="Lunghissima-parola-senza-fine"/>
      </band>
    </report>)");
    r.setVariable(QStringLiteral("NOTE"), QStringLiteral("Nota-1\nNota-2\nNota-3\nNota-4\nNota-5"));
    r.setVariable(QStringLiteral("NOTE2"), QStringLiteral("Libera-1\nLibera-2"));
    const PdfText pdf = exported(r);
    // A 12 mm box holds three 9 pt lines. The 4 mm box with clip="false" still shows both of its
    // lines.
    for (const char* shown : {"Nota-1", "Nota-2", "Nota-3", "Libera-1", "Libera-2"})
        EXPECT_TRUE(pdf.firstMm(QString::fromLatin1(shown))) << shown;
    for (const char* cut : {"Nota-4", "Nota-5"})
        EXPECT_FALSE(pdf.firstMm(QString::fromLatin1(cut))) << cut;

    const report::PreparedReport prepared = r.prepare(platform::KeepPainting());
    for (const auto& item : prepared.pages.at(0).items) {
        if (item.objectName == QLatin1String("OneLine")) {
            // With wrap="false" the long word stays one line instead of breaking.
            EXPECT_EQ(item.lineCount, 1);
        }
    }
}

// Only a line wider than its box is clipped, at the box's side; the same line in a box that does not clip
// runs on past it, so the word is long enough to tell.
TEST_F(ReportPdf, ALineTooLongForABoxThatDoesNotWrapIsCutAtTheSide)
{
    Report r = fromXml(R"(<report>
      <band kind="pageHeader" height="30">
        <text name="Clipped" top="5" width="20" height="5" font="Tahoma" size="9" wrap="false" text="Lunghissima-parola-senza-fine"/>
        <text name="Unclipped" top="15" width="20" height="5" font="Tahoma" size="9" wrap="false" clip="false" text="Lunghissima-parola-senza-fine"/>
        <text name="Short" top="25" width="20" height="5" font="Tahoma" size="9" wrap="false" text="Breve"/>
      </band>
    </report>)");
    const report::PreparedReport prepared = r.prepare(platform::KeepPainting());
    // Painting at 8 pixels per mm makes 0.2 mm almost two pixels, enough to test just past a box's
    // edge.
    constexpr double pixelsPerMm = 8.0;
    const QSizeF sheet = prepared.page.sizeMm();
    QImage image((sheet * pixelsPerMm).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(pixelsPerMm, pixelsPerMm);
        // The painter is scaled so paintPage can draw in millimetres. The painter is closed before
        // the image is read.
        report::paintPage(painter, prepared.pages.at(0));
    }
    // Whether any pixel between the two abscissas, on the height of the box, is not white.
    const auto inked = [&](const QRectF& box, double fromMm, double toMm) {
        // The loops run over the box's height and the given range of x in millimetres, converted
        // to pixels.
        for (int y = int(box.top() * pixelsPerMm); y < int(box.bottom() * pixelsPerMm); ++y)
            for (int x = int(fromMm * pixelsPerMm); x < int(toMm * pixelsPerMm); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    QHash<QString, QRectF> boxes;
    for (const auto& item : prepared.pages.at(0).items)
        boxes.insert(item.objectName, item.rect);
    // One item for each of the three differently named objects.
    ASSERT_EQ(boxes.size(), 3);
    for (const QString& name :
         {QStringLiteral("Clipped"), QStringLiteral("Unclipped"), QStringLiteral("Short")}) {
        SCOPED_TRACE(name.toStdString());
        const QRectF box = boxes.value(name);
        EXPECT_TRUE(inked(box, box.left(), box.right()));
        // Only the unclipped line leaves ink past the right edge. The clipped one is cut there and
        // "Breve" fits inside.
        EXPECT_EQ(inked(box, box.right() + 0.2, box.right() + 30.0), name == QLatin1String("Unclipped"));
    }
}

TEST_F(ReportPdf, RulesHideObjectsAndChangeTheirSizeOnEachPage)
{
    Report r = fromXml(R"(<report>
      <band kind="pageHeader" height="30">
        <text name="Avviso" width="100" height="5" text="Avviso-[AVVISO]">
          <rule when="[AVVISO] = ''" visible="false"/>
        </text>
        <text name="Flag" top="6" width="100" height="5" text="Rivalsa-presente">
          <rule when="[Doc.RIVALSACK] = 0" visible="false"/>
        </text>
        <text name="Note" top="12" width="100" height="4" font="Tahoma" size="9" text="Nota-1&#10;Nota-2&#10;Nota-3">
          <rule when="[Doc.PAGAMENTO] = ''" height="12"/>
        </text>
      </band>
      <band kind="header" height="8">
        <text width="100" height="5" text="Intestazione-colonne"/>
        <rule when="[Doc.NASCONDI] = 1" visible="false"/>
      </band>
      <band kind="masterData" height="100" source="Righe"><text width="50" height="5" text="Riga-[Righe.N]"/></band>
      <band kind="pageFooter" height="10">
        <text name="Totale" width="100" height="5" text="Totale-finale">
          <rule when="[PAGE] &lt;&gt; [TOTALPAGES]" visible="false"/>
        </text>
        <text left="100" width="90" height="5" text="Pagina-[PAGE]"/>
      </band>
    </report>)");
    // 297 − 20 margins − 30 header − 8 heading − 10 footer = 229 mm fits two 100 mm rows, so five
    // rows take three pages.
    r.setDataSource(QStringLiteral("Righe"), numbered(5)); // two rows a page
    const struct
    {
        const char* name;
        QString avviso;
        QVariantMap doc;
        bool avvisoShown, flagShown, allNotes, headings;
    } cases[] = {
        {"hidden",
         QString(),
         {{"RIVALSACK", 0}, {"PAGAMENTO", QString()}, {"NASCONDI", 1}},
         false,
         false,
         true,
         false},
        {"shown",
         QStringLiteral("Urgente"),
         {{"RIVALSACK", 1}, {"PAGAMENTO", "Bonifico"}, {"NASCONDI", 0}},
         true,
         true,
         false,
         true},
        {"null flag counts as zero",
         QStringLiteral("x"),
         {{"RIVALSACK", QVariant()}, {"PAGAMENTO", QVariant()}, {"NASCONDI", QVariant()}},
         true,
         false,
         true,
         true},
    };
    // The same Report is run again for each case with new variable and data. Every rule is
    // evaluated afresh in each run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.setVariable(QStringLiteral("AVVISO"), c.avviso);
        r.setDataSource(QStringLiteral("Doc"), rows({c.doc}));
        const PdfText pdf = exported(r);
        ASSERT_EQ(pdf.pageCount(), 3);
        EXPECT_EQ(pdf.pagesWith(QStringLiteral("Avviso-Urgente")).size() +
                      pdf.pagesWith(QStringLiteral("Avviso-x")).size(),
                  c.avvisoShown ? 3 : 0);
        EXPECT_EQ(pdf.pagesWith(QStringLiteral("Rivalsa-presente")).size(), c.flagShown ? 3 : 0);
        EXPECT_EQ(pdf.pagesWith(QStringLiteral("Nota-1")).size(), 3);
        EXPECT_EQ(pdf.pagesWith(QStringLiteral("Nota-3")).size(), c.allNotes ? 3 : 0);
        EXPECT_EQ(pdf.pagesWith(QStringLiteral("Intestazione-colonne")).size(), c.headings ? 3 : 0);
        EXPECT_EQ(pdf.pagesWith(QStringLiteral("Totale-finale")), QList<int>{3});
        EXPECT_EQ(pdf.pagesWith(QStringLiteral("Pagina-2")), QList<int>{2});
    }
}

TEST_F(ReportPdf, ObjectsFoundByNameCanBeChangedBeforeARun)
{
    Report r = fromXml(R"(<report>
      <page paper="A4" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
      <band kind="pageHeader" name="PageHeader1" height="35.5">
        <text name="Ditta" width="138" height="8" text="Ditta-Esempio"/>
      </band>
      <band kind="header" name="Header1" height="20">
        <text name="Memo12" width="100" height="5" text="Cliente-Prova"/>
        <text name="DiCITURAPROFORMA" top="6" width="190" height="5" text="Dicitura-proforma"/>
      </band>
    </report>)");
    // Name lookup ignores case but not punctuation: "memo_12" finds nothing, while "memo12" finds
    // Memo12.
    ASSERT_EQ(r.findObject(QStringLiteral("memo_12")), nullptr);
    report::ReportObject* memo = r.findObject(QStringLiteral("memo12"));
    report::ReportObject* notice = r.findObject(QStringLiteral("DICITURAPROFORMA"));
    ASSERT_TRUE(memo && notice);

    PdfText pdf = exported(r);
    auto customer = pdf.firstMm(QStringLiteral("Cliente-Prova"));
    ASSERT_TRUE(customer);
    // 10 mm margin + 35.5 mm page header.
    EXPECT_NEAR(customer->top(), 45.5, kTolerance);
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("Dicitura-proforma")));

    // Changes to the found object take effect in the next export. The new text's [X] is resolved
    // at that run.
    notice->visible = false;
    memo->text = QStringLiteral("Cliente-Nuovo [X]");
    memo->geometry.moveTo(88, 4);
    r.setVariable(QStringLiteral("X"), QStringLiteral("Srl"));
    // Letterhead paper: no heading, and the margins of the sheet the user prints on.
    r.findBand(QStringLiteral("pageheader1"))->visible = false;
    // Band lookup also ignores case.
    r.page().margins = QMarginsF(15, 50, 15, 20);
    pdf = exported(r);
    EXPECT_FALSE(pdf.firstMm(QStringLiteral("Dicitura-proforma")));
    EXPECT_FALSE(pdf.firstMm(QStringLiteral("Ditta-Esempio")));
    customer = pdf.firstMm(QStringLiteral("Cliente-Nuovo Srl"));
    ASSERT_TRUE(customer);
    // Without the page header, the header band starts at the 50 mm top margin. The moved text
    // lands at 15 + 88 = 103 left and 50 + 4 = 54 top.
    EXPECT_NEAR(customer->left(), 103.0, kTolerance);
    EXPECT_NEAR(customer->top(), 54.0, kTolerance);
}

TEST_F(ReportPdf, PicturesFromFieldsAndVariablesAreDrawn)
{
    Report r = fromXml(R"(<report>
      <band kind="pageHeader" height="60">
        <picture name="Logo" left="141" width="49" height="32" source="[Opzioni.LOGO]" keepAspectRatio="false" align="right"/>
        <picture name="Foto" top="35" width="30" height="20" source="[FOTO]"/>
      </band>
    </report>)");
    // The logo comes from a PNG in a field and the photo from a JPG in a variable.
    r.setVariable(QStringLiteral("FOTO"), imageBytes("JPG"));
    r.setDataSource(QStringLiteral("Opzioni"), rows({{{"LOGO", imageBytes("PNG")}}}));
    exported(r);
    // Both pictures are embedded in the PDF.
    EXPECT_EQ(PdfText::imageCount(m_path), 2);

    // An empty field or variable leaves the box blank.
    r.setVariable(QStringLiteral("FOTO"), QByteArray());
    r.setDataSource(QStringLiteral("Opzioni"), rows({{{"LOGO", QVariant()}}}));
    exported(r);
    EXPECT_EQ(PdfText::imageCount(m_path), 0);
}

TEST_F(ReportPdf, CheckBoxesFollowTheirCondition)
{
    // The checked condition is evaluated per row.
    Report r = fromXml(R"(<report>
      <band kind="masterData" height="5" source="Righe">
        <checkbox name="Saldato" left="182.53" top="0.26" width="4" height="4" frameColor="#000000" checked="[Righe.SALDATO] = 1"/>
      </band>
    </report>)");
    r.setDataSource(QStringLiteral("Righe"),
                    rows({{{"SALDATO", 1}}, {{"SALDATO", 0}}, {{"SALDATO", QVariant()}}}));
    const report::PreparedReport prepared = r.prepare(platform::KeepPainting());
    QList<bool> states;
    for (const auto& item : prepared.pages.at(0).items)
        states << item.checked;
    EXPECT_EQ(states, (QList<bool>{true, false, false}));
    // The second row's box: 10 + 182.53 = 192.53 left and 10 + 5 mm row + 0.26 = 15.26 top.
    EXPECT_EQ(prepared.pages.at(0).items.at(1).rect, QRectF(192.53, 15.26, 4, 4));
}

TEST_F(ReportPdf, RowTallerThanAPageContinuesOnTheNextPages)
{
    // Only the description grows. The 150-line row needs several pages on its own.
    Report r = fromXml(R"(<report>
      <band kind="header" height="8"><text width="50" height="5" text="Intestazione"/></band>
      <band kind="masterData" height="6" source="Righe">
        <text width="25" height="5" font="Tahoma" size="9" text="[Righe.CODE]"/>
        <text left="26" width="94" height="5" font="Tahoma" size="9" grow="true" text="[Righe.DESCR]"/>
      </band>
      <band kind="pageFooter" height="10"><text width="100" height="5" text="Pagina [PAGE] di [TOTALPAGES]"/></band>
    </report>)");
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Riga-%1").arg(i);
    r.setDataSource(QStringLiteral("Righe"), rows({{{"CODE", "Primo"}, {"DESCR", "Breve"}},
                                                   {{"CODE", "Lungo"}, {"DESCR", lines.join('\n')}},
                                                   {{"CODE", "Dopo"}, {"DESCR", "Fine"}}}));
    const PdfText pdf = exported(r);
    ASSERT_GE(pdf.pageCount(), 3);
    const QList<RowWord> found = rowWords(pdf);
    ASSERT_EQ(found.size(), 150);
    for (int i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].number, i + 1);
        // No line runs into the 10 mm footer, which starts at 297 − 10 − 10 = 277.
        EXPECT_LE(found[i].box.bottom(), 277.0);
        // Each continuation page repeats the heading first. Lines start below 10 + 8 = 18 mm.
        EXPECT_GE(found[i].box.top(), 18.0 - kTolerance); // below the repeated heading
    }
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Intestazione")).size(), pdf.pageCount());
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Primo")), QList<int>{1});
    // The row's code prints once, on the row's first page, while the grown text continues alone.
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Lungo")), QList<int>{1});
    // The next row follows on the page where the long text ends.
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Dopo")), QList<int>{found.last().page});
}

TEST_F(ReportPdf, FirstAndLastPageOnlyBands)
{
    // Two pageFooter bands: the lastPageOnly one appears only on the last page, and the plain one
    // on every page.
    Report r = fromXml(R"(<report>
      <band kind="pageHeader" height="40" firstPageOnly="true"><text width="100" height="5" text="Titolo-elenco"/></band>
      <band kind="masterData" height="120" source="Righe"><text width="50" height="5" text="Riga-[Righe.N]"/></band>
      <band kind="pageFooter" height="10" lastPageOnly="true"><text width="100" height="5" text="Ultimo-piede"/></band>
      <band kind="pageFooter" height="10"><text width="100" height="5" text="[PAGE] di [TOTALPAGES]"/></band>
    </report>)");
    r.setDataSource(QStringLiteral("Righe"), numbered(5));
    const PdfText pdf = exported(r);
    ASSERT_EQ(pdf.pageCount(), 3);
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Titolo-elenco")), QList<int>{1});
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Ultimo-piede")), QList<int>{3});
    // 227 mm on the first page (title and footer), 267 on the second, 257 on the last (two footers).
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Riga-1")), QList<int>{1});
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Riga-2")), QList<int>{2});
    // Rows 2 and 3 fill page 2's 267 mm, so row 4 opens page 3.
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Riga-4")), QList<int>{3});
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("3 di 3"), 3));
}

TEST_F(ReportPdf, UnknownNamesStopTheRunNamingThem)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"[NONESISTE]", "variabile sconosciuta: [NONESISTE]"},
        {"[Altro.CAMPO]", "sorgente dei dati sconosciuta: [Altro.CAMPO]"},
        {"[Doc.MANCA]", "campo sconosciuto: [Doc.MANCA]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Report r;
        // The template is built in code: one page-header band holding one text object with the
        // unknown name.
        r.reportTemplate()
            .addBand(report::ReportBand::Kind::PageHeader, QString(), 10)
            .addObject(report::ReportObject::Kind::Text, QString(), QRectF(0, 0, 50, 5))
            .text = QString::fromLatin1(c.text);
        r.setDataSource(QStringLiteral("Doc"), rows({{{"CAMPO", 1}}}));
        try {
            // prepare must throw a DbError whose message names the kind of name and the
            // placeholder.
            r.prepare();
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << e.message().toStdString();
        }
    }
    // A master band whose source was never set also stops the run.
    Report master = fromXml(R"(<report><band kind="masterData" height="5" source="Assente"/></report>)");
    EXPECT_THROW(master.prepare(), db::DbError);
}

TEST_F(ReportPdf, DocumentPropertiesAreWrittenAndTheFileStaysReadable)
{
    Report r = fromXml(
        R"(<report><band kind="pageHeader" height="10"><text width="50" height="5" text="Contenuto"/></band></report>)");
    report::PdfOptions options;
    options.title = QStringLiteral("Preventivo 15");
    options.author = QStringLiteral("Brevora");
    options.subject = QStringLiteral("Brevora – fatture e preventivi, più semplici");
    const PdfText pdf = exported(r, options);
    EXPECT_EQ(pdf.pageText(1), QStringLiteral("Contenuto"));
    const QString info = tool(QStringLiteral("pdfinfo"), {m_path});
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Preventivo 15"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Brevora"))) << info.toStdString();
    EXPECT_TRUE(
        info.contains(QStringLiteral("Subject:         Brevora – fatture e preventivi, più semplici")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Creator:         Brevora"))) << info.toStdString();
    // pdfinfo reports no syntax errors in the written file.
    EXPECT_FALSE(info.contains(QStringLiteral("Syntax Error")));

    const QString missingFolder = m_dir.filePath(QStringLiteral("manca/report.pdf"));
    // A file in a missing folder cannot be written, and exportPdf reports that as a DbError.
    EXPECT_THROW(r.exportPdf(missingFolder), db::DbError);
}

} // namespace

namespace {

//! Rows that take a millisecond each to read, as from a slow source, and a look at the watcher's paint
//! count as the last row is read.
class SlowRows : public report::DataSource
{
public:
    // atLastRow is called when next reaches the row whose N equals the row count, the last row
    // when N counts from 1.
    SlowRows(const QList<QVariantMap>& rows, std::function<void()> atLastRow)
        : m_rows(rows), m_atLastRow(std::move(atLastRow))
    {
    }
    void open() override { m_rows.open(); }
    bool first() override { return m_rows.first(); }
    bool next() override
    {
        // The 1 ms sleep before each row makes a 150-row layout last long enough for a repaint to
        // fall inside it.
        QThread::msleep(1);
        const bool more = m_rows.next();
        // The check runs only when next found a row.
        if (more && m_rows.value(QStringLiteral("N")).toInt() == m_rows.count())
            m_atLastRow();
        return more;
    }
    bool eof() const override { return m_rows.eof(); }
    int count() const override { return m_rows.count(); }
    bool hasField(const QString& field) const override { return m_rows.hasField(field); }
    QVariant value(const QString& field) const override { return m_rows.value(field); }

private:
    // The rows are held by value and every call is passed on to them.
    RowsSource m_rows;
    std::function<void()> m_atLastRow;
};

class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    // Counts paint events without drawing anything.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// 297 − 20 margins − 10 footer = 267 mm holds 53 rows. 120 or 150 rows therefore take three pages.
const char* const kRowsTemplate = R"(<report>
  <page paper="A4" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
  <band kind="masterData" height="5" source="Righe"><text width="50" height="5" text="Riga-[Righe.N]"/></band>
  <band kind="pageFooter" height="10"><text width="100" height="5" text="Pagina [PAGE] di [TOTALPAGES]"/></band>
</report>)";

} // namespace

TEST_F(ReportPdf, EachPageLaidOutWrittenOrPrintedIsReported)
{
    Report r = fromXml(kRowsTemplate);
    r.setDataSource(QStringLiteral("Righe"), numbered(120));
    int laidOut = 0;
    // The callback is called once for each page laid out.
    const report::PreparedReport prepared = r.prepare([&] { ++laidOut; });
    ASSERT_EQ(prepared.pageCount(), 3);
    // Every pass reports its pages: the first assumes one page, the second confirms three.
    EXPECT_EQ(laidOut, 6);

    int written = 0;
    report::writePdf(prepared, m_dir.filePath(QStringLiteral("pagine.pdf")), {}, [&] { ++written; });
    // writePdf reports each page it writes.
    EXPECT_EQ(written, 3);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("stampa.pdf")));
    printer.setFromTo(2, 3);
    int printed = 0;
    report::printReport(prepared, printer, [&] { ++printed; });
    // With pages 2 to 3 selected, printReport reports only the two pages it prints.
    EXPECT_EQ(printed, 2);

    int exported = 0;
    r.exportPdf(m_dir.filePath(QStringLiteral("esportato.pdf")), {}, [&] { ++exported; });
    // exportPdf lays out and then writes, so it reports both passes of layout and the three
    // written pages.
    EXPECT_EQ(exported, 6 + 3);
}

// A long layout on the windows' thread lets them repaint meanwhile, and its pages come out as without.
TEST_F(ReportPdf, WindowsRepaintWhileALongReportIsLaidOut)
{
    PaintCounter watcher;
    watcher.resize(120, 80);
    watcher.show();
    QCoreApplication::processEvents();
    const int before = watcher.paints;
    // update only schedules a paint. The count can rise before layout ends only if events are
    // handled during prepare.
    watcher.update();

    QList<QVariantMap> list;
    for (int i = 1; i <= 150; ++i)
        list << QVariantMap{{"N", i}};
    int duringLayout = -1;
    Report r = fromXml(kRowsTemplate);
    // Only the first arrival at the last row records the count.
    r.setDataSource(QStringLiteral("Righe"), std::make_shared<SlowRows>(list, [&] {
                        if (duringLayout < 0)
                            duringLayout = watcher.paints;
                    }));
    const report::PreparedReport prepared = r.prepare(platform::KeepPainting());
    // A count above the one before layout shows that the window was repainted while the rows were
    // being read.
    EXPECT_GT(duringLayout, before);
    EXPECT_EQ(prepared.pageCount(), 3);
}
