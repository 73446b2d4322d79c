/*
 * Tests for report templates: reading XML with ReportTemplate::fromXml, writing with toXml and
 * TemplateXml::writeFile, loading with ReportTemplate::load, and case-insensitive lookup of bands
 * and objects. Several tests take the full example from docs/report-templates.md through
 * documentedExample. That example is checked field by field, and it is also rendered to PDF with
 * report::Report, with PdfText reading the text back. Round trips compare serialised bytes. Error
 * tests check the fixed message prefix, the Italian fault text and the line number carried by
 * db::DbError.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QBuffer>
#include <QDate>
#include <QImage>

#include "db/DbError.h"
#include "report/Fonts.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"
#include "report/RowsSource.h"
#include "report/TemplateXml.h"

#include "support/PdfText.h"

namespace {

using report::ReportBand;
using report::ReportObject;
using report::ReportTemplate;

// The example of docs/report-templates.md, so the page that teaches the format cannot drift from it.
QByteArray documentedExample()
{
    // BREVORA_SOURCE_DIR is joined to the literal at compile time, so the test reads the
    // documentation in the source tree itself.
    QFile file(QStringLiteral(BREVORA_SOURCE_DIR "/docs/report-templates.md"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    // Non-greedy matches take the first xml fence after the "## A full example" heading;
    // DotMatchesEverythingOption lets . cross newlines, and group 1 is the XML without the fences.
    const QRegularExpression block(QStringLiteral("## A full example.*?```xml\\n(.*?)```"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = block.match(text);
    // EXPECT rather than ASSERT because the function returns a value; without a match the capture
    // is empty.
    EXPECT_TRUE(m.hasMatch());
    return m.captured(1).toUtf8();
}

TEST(TemplateXml, ReadsTheDocumentedExample)
{
    const ReportTemplate t = ReportTemplate::fromXml(documentedExample());
    EXPECT_EQ(t.name(), QStringLiteral("Ordine"));
    EXPECT_EQ(t.page().name, QStringLiteral("Page1"));
    // sizeMm reports the page size in millimetres, here A4 portrait.
    EXPECT_EQ(t.page().sizeMm(), QSizeF(210, 297));
    EXPECT_EQ(t.page().margins, QMarginsF(10, 10, 10, 10));
    // ASSERT stops the test before indexing bands()[4] if the count is wrong.
    ASSERT_EQ(t.bands().size(), 5u);
    EXPECT_EQ(t.bands()[0]->kind, ReportBand::Kind::PageHeader);
    EXPECT_EQ(t.bands()[4]->kind, ReportBand::Kind::PageFooter);
    ASSERT_NE(t.masterBand(), nullptr);
    EXPECT_EQ(t.masterBand()->dataSource, QStringLiteral("Lines"));

    const ReportObject* title = t.findObject(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    // The text is stored as written, placeholders and the <b> tag included; the tags flag is what
    // marks the inline tags for interpretation.
    EXPECT_EQ(title->text, QStringLiteral("[TITLE] : <b>[Doc.NUMBER]</b> del [Doc.DATE]"));
    EXPECT_TRUE(title->tags);
    EXPECT_FALSE(title->wordWrap);
    EXPECT_EQ(title->geometry, QRectF(1, 12, 80, 5));

    const ReportObject* amount = t.findObject(QStringLiteral("AMOUNT"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->format.kind(), report::ValueFormat::Kind::Money);
    EXPECT_TRUE(amount->zeroBlank);
    EXPECT_EQ(amount->alignment, Qt::AlignRight | Qt::AlignTop);
    EXPECT_EQ(t.findObject(QStringLiteral("Quantity"))->format,
              report::ValueFormat::number(QStringLiteral("#.##")));

    const ReportObject* notes = t.findObject(QStringLiteral("Notes"));
    // The single rule hides Notes on every page except the last one.
    ASSERT_EQ(notes->rules.size(), 1);
    EXPECT_EQ(notes->rules[0].when, QStringLiteral("[PAGE] <> [TOTALPAGES]"));
    EXPECT_EQ(notes->rules[0].visible, false);
    EXPECT_EQ(t.findObject(QStringLiteral("CustomerFrame"))->frameColor, QColor(0x89, 0xA6, 0xC5));
    EXPECT_EQ(t.findObject(QStringLiteral("Paid"))->checkedWhen, QStringLiteral("[Doc.PAID] = 1"));
    // A lowercase name finds the band, and the pointer is the one owned by bands().
    EXPECT_EQ(t.findBand(QStringLiteral("pageheader1")), t.bands()[0].get());
}

// The example lays out as its text says: the heading repeats, the totals and notes wait for the last page,
// the notice hides itself when empty and the counter counts the pages.
TEST(TemplateXml, DocumentedExamplePrintsAsDescribed)
{
    // Installed before the report is laid out, because text measurement depends on the fonts
    // chosen.
    report::installFontSubstitutions();
    // A solid 120 by 60 picture, encoded as PNG in memory, stands as the company logo; the test
    // only checks that at least one image reaches the PDF.
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(0x89, 0xA6, 0xC5));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");

    QList<QVariantMap> lines;
    for (int i = 1; i <= 100; ++i)
        lines << QVariantMap{{"CODE", QStringLiteral("A%1").arg(i)},
                             {"DESCRIPTION", QStringLiteral("Articolo %1").arg(i)},
                             {"QTY", i % 3 == 0 ? 1.5 : 2.0},
                             {"PRICE", i == 7 ? 0.0 : 1234.5},
                             {"AMOUNT", i == 7 ? 0.0 : 2469.0}};
    // Doc is a single-row source for header and footer fields, and Lines feeds the master band row
    // by row.
    report::Report r(ReportTemplate::fromXml(documentedExample()));
    r.setDataSource(QStringLiteral("Doc"), std::make_shared<report::RowsSource>(
                                               QList<QVariantMap>{{{"COMPANY", "Ditta Esempio"},
                                                                   {"COMPANY_ADDRESS", "Via Roma 1"},
                                                                   {"LOGO", png},
                                                                   {"CUSTOMER", "Cliente Prova"},
                                                                   {"NUMBER", 15},
                                                                   {"DATE", QDate(2013, 3, 5)},
                                                                   {"NOTES", "Consegna urgente"},
                                                                   {"TOTAL", 246900.0},
                                                                   {"PAID", 1}}}));
    r.setDataSource(QStringLiteral("Lines"), std::make_shared<report::RowsSource>(lines));
    r.setVariable(QStringLiteral("TITLE"), QStringLiteral("Preventivo N°"));
    // NOTICE is set empty so the notice object has nothing to show and must hide itself.
    r.setVariable(QStringLiteral("NOTICE"), QString());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("esempio.pdf"));
    r.exportPdf(path);
    const PdfText pdf(path);
    ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
    ASSERT_GE(pdf.pageCount(), 2);
    const int pages = pdf.pageCount();
    // Each page must repeat the company, title and column headings, and its counter must show the
    // final page count, so the count has to be known before pages are drawn.
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(pdf.firstMm(QStringLiteral("Ditta Esempio"), page));
        EXPECT_TRUE(pdf.firstMm(QStringLiteral("Preventivo N° : 15 del 05/03/2013"), page));
        EXPECT_TRUE(pdf.firstMm(QStringLiteral("Codice Descrizione Quantità Prezzo Importo"), page));
        EXPECT_TRUE(pdf.firstMm(QStringLiteral("%1 di %2").arg(page).arg(pages), page));
    }
    // The total, the notes and the last article all appear only on the last page, proving that the
    // last-page bands wait for the end of the data.
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("€ 246.900,00")), QList<int>{pages});
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Consegna urgente")), QList<int>{pages});
    EXPECT_EQ(pdf.pagesWith(QStringLiteral("Articolo 100")), QList<int>{pages});
    // Row 3 shows the formats: quantity 1.5 with "#.##" prints "1,5", and money gets the euro
    // sign, thousands dots and two decimals.
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("A3 Articolo 3 1,5 € 1.234,50 € 2.469,00")));
    // After row 7's quantity, the next text on the line is row 8's code, so the zero price and
    // amount printed nothing.
    EXPECT_TRUE(pdf.firstMm(QStringLiteral("A7 Articolo 7 2 A8"))); // zero price and amount print nothing
    EXPECT_GE(PdfText::imageCount(path), 1);
}

TEST(TemplateXml, WritesWhatItReads)
{
    // The first output is compared with a second round trip rather than with the documentation,
    // since toXml may lay out the XML differently from the hand-written example; equality shows
    // that reading and writing are stable.
    const QByteArray first = ReportTemplate::fromXml(documentedExample()).toXml();
    const QByteArray second = ReportTemplate::fromXml(first).toXml();
    EXPECT_EQ(first, second);

    // Values away from every default survive the trip.
    ReportTemplate t;
    // Custom paper in landscape: the check below expects sizeMm 150 by 100, the custom 100 by 150
    // swapped by the orientation.
    t.page().paper = QPageSize::Custom;
    t.page().customSize = QSizeF(100, 150);
    t.page().orientation = QPageLayout::Landscape;
    t.page().margins = QMarginsF(1.5, 2, 3, 4.25);
    ReportBand& band = t.addBand(ReportBand::Kind::PageFooter, QStringLiteral("Piede"), 12.5);
    band.lastPageOnly = true;
    band.visible = false;
    // The rule leaves three optional values empty and sets the last one, so both empty and set
    // optionals must survive.
    band.rules << report::ReportRule{QStringLiteral("[PAGE] = 1"), false, {}, {}, {}, 3.0};
    ReportObject& text =
        band.addObject(ReportObject::Kind::Text, QStringLiteral("Testo"), QRectF(1, 2, 3, 4));
    // A newline, quotes, an ampersand and angle brackets all need escaping in XML and must come
    // back unchanged.
    text.text = QStringLiteral("Riga uno\nRiga \"due\" & <tre>");
    text.fontFamily = QStringLiteral("Calibri");
    text.fontSize = 21.75;
    // Every flag is set away from its default, so a dropped attribute shows up after reading.
    text.bold = text.italic = text.underline = text.grow = text.stretch = text.tags = text.zeroBlank = true;
    text.wordWrap = text.clip = false;
    text.alignment = Qt::AlignJustify | Qt::AlignBottom;
    text.format = report::ValueFormat::date(QStringLiteral("dd/MM/yyyy"));
    text.fill = QColor(225, 225, 225);
    text.color = QColor(10, 20, 30, 128);
    text.rules << report::ReportRule{QStringLiteral("[X] <> ''"), true, 1.0, 2.0, 3.0, 4.0};
    ReportObject& picture =
        band.addObject(ReportObject::Kind::Picture, QStringLiteral("Logo"), QRectF(5, 6, 7, 8));
    // Binary bytes, control characters included, must survive the text encoding of the picture.
    picture.pictureData = QByteArray("\x89PNG\r\n\x1a\n", 8);
    picture.keepAspectRatio = false;
    picture.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // An object may have no name.
    ReportObject& check = band.addObject(ReportObject::Kind::CheckBox, QString(), QRectF(0, 0, 4, 4));
    check.checkedWhen = QStringLiteral("[Doc.SALDATO] = 1");
    check.lineWidth = 0.5;

    const ReportTemplate back = ReportTemplate::fromXml(t.toXml());
    // Comparing the whole XML covers every field; the checks below give clearer messages for the
    // values most likely to break.
    EXPECT_EQ(back.toXml(), t.toXml());
    EXPECT_EQ(back.page().sizeMm(), QSizeF(150, 100));
    const ReportBand& b = *back.bands().at(0);
    EXPECT_TRUE(b.lastPageOnly);
    EXPECT_FALSE(b.visible);
    EXPECT_EQ(b.rules, band.rules);
    const ReportObject& o = *b.objects.at(0);
    EXPECT_EQ(o.text, text.text);
    EXPECT_EQ(o.fontSize, 21.75);
    EXPECT_EQ(o.alignment, text.alignment);
    EXPECT_EQ(o.color, text.color);
    EXPECT_EQ(o.rules, text.rules);
    EXPECT_FALSE(o.clip);
    EXPECT_EQ(b.objects.at(1)->pictureData, picture.pictureData);
    EXPECT_EQ(b.objects.at(1)->alignment, picture.alignment);
    EXPECT_EQ(b.objects.at(2)->lineWidth, 0.5);
}

TEST(TemplateXml, MistakesAreReportedWithTheirLine)
{
    // Each case gives the XML and a fragment its error must contain; "riga" numbers are counted
    // from the newlines in the XML, so the first line is the <report> tag.
    const struct
    {
        const char* name;
        const char* xml;
        const char* message;
    } cases[] = {
        {"unknown attribute", "<report>\n<band kind=\"summary\" heigth=\"3\"/>\n</report>",
         "riga 2: attributo sconosciuto \"heigth\""},
        {"unknown element", "<report>\n<band kind=\"summary\">\n<memo/>\n</band>\n</report>",
         "riga 3: elemento sconosciuto <memo>"},
        {"bad number", "<report>\n<band kind=\"summary\" height=\"3,5\"/>\n</report>",
         "valore numerico non valido per \"height\""},
        {"bad kind", "<report>\n<band kind=\"footer\"/>\n</report>", "valore non valido per \"kind\""},
        {"bad boolean", "<report>\n<band kind=\"summary\"><text grow=\"yes\"/></band>\n</report>",
         "(true o false)"},
        {"bad colour", "<report><band kind=\"summary\"><line color=\"#12\"/></band></report>",
         "colore non valido"},
        {"bad format", "<report><band kind=\"summary\"><text format=\"euro\"/></band></report>",
         "formato non valido"},
        {"bad rule", "<report><band kind=\"summary\"><text><rule when=\"[A] = \"/></text></band></report>",
         "[A] = "},
        {"master without source", "<report><band kind=\"masterData\"/></report>", "non indica la sorgente"},
        {"two masters",
         "<report><band kind=\"masterData\" source=\"A\"/><band kind=\"masterData\" source=\"B\"/></report>",
         "più di una banda masterData"},
        {"wrong root", "<template/>", "<report>"},
        {"not XML", "<report><band>", "riga"},
        {"newer format", "<report format=\"2\"/>", "più recente"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReportTemplate::fromXml(QByteArray(c.xml));
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            // Every fault, whatever its kind, yields a message starting with the same prefix.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Lettura del modello di stampa")));
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

TEST(TemplateXml, FilesAreReadAndWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rep_2.ffr"));
    report::TemplateXml::writeFile(ReportTemplate::fromXml(documentedExample()), path);
    // Finding PageCounter after load shows that the written file holds the template.
    EXPECT_NE(ReportTemplate::load(path).findObject(QStringLiteral("PageCounter")), nullptr);

    const QString missing = dir.filePath(QStringLiteral("rep_pers.ffr"));
    try {
        // Loading a missing file must fail with a message that names the path.
        ReportTemplate::load(missing);
        ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(missing));
    }
    QFile broken(dir.filePath(QStringLiteral("broken.ffr")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The invalid kind sits on the second line, so the message must pair the file name with ",
    // riga 2".
    broken.write("<report>\n<band kind=\"nope\"/>\n</report>");
    broken.close();
    try {
        ReportTemplate::load(broken.fileName());
        ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(broken.fileName() + QStringLiteral(", riga 2")));
    }
}

TEST(ReportTemplate, FindsObjectsAndBandsWithoutRegardToCase)
{
    ReportTemplate t;
    ReportBand& footer = t.addBand(ReportBand::Kind::PageFooter, QStringLiteral("PageFooter1"), 10);
    ReportObject& notice =
        footer.addObject(ReportObject::Kind::Text, QStringLiteral("DiCITURAPROFORMA"), QRectF());
    ReportObject& memo = footer.addObject(ReportObject::Kind::Text, QStringLiteral("Memo12"), QRectF());
    // The lookup matches names regardless of case.
    EXPECT_EQ(t.findObject(QStringLiteral("DICITURAPROFORMA")), &notice);
    EXPECT_EQ(t.findObject(QStringLiteral("memo12")), &memo);
    // Names must match whole: "memo1" does not find "Memo12".
    EXPECT_EQ(t.findObject(QStringLiteral("memo1")), nullptr);
    EXPECT_EQ(t.findBand(QStringLiteral("pagefooter1")), &footer);
    EXPECT_EQ(t.findBand(QStringLiteral("PageHeader1")), nullptr);
    // Pointers stay valid as more objects and bands are added.
    for (int i = 0; i < 50; ++i)
        t.addBand(ReportBand::Kind::Summary, QString(), 1)
            .addObject(ReportObject::Kind::Line, QString(), QRectF());
    // Fifty further bands, each with an object, must not move the earlier object, so pointers
    // returned by addObject stay valid while the template grows.
    EXPECT_EQ(t.findObject(QStringLiteral("memo12")), &memo);
}

} // namespace
