/*
 * Feeds deliberately broken or oversized templates to TemplateXml::read and expects each to be
 * refused with a db::DbError. The error message must begin with the fixed reading-error prefix.
 * Small builders produce the inputs: a shipped template to truncate, deep nesting, nested
 * entities, and bands or text objects with extreme attribute values. Any other exception escapes
 * the loop and fails the test.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include "db/DbError.h"
#include "report/ReportTemplate.h"
#include "report/TemplateXml.h"

namespace {

QByteArray modelloDocumento()
{
    // EXPECT rather than ASSERT, so a missing file yields empty data and the loop still runs the
    // remaining cases.
    QFile f(QStringLiteral(BREVORA_SOURCE_DIR "/templates/rep_1.ffr"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QByteArray annidato(int livelli)
{
    // Opens the text element the given number of times and never closes it, so the parser meets
    // that many nesting levels before hitting the band's end tag.
    return "<report><band kind=\"summary\">" + QByteArray("<text>").repeated(livelli) + "</band></report>";
}

QByteArray risateMiliardarie()
{
    QByteArray dtd = "<!DOCTYPE report [\n<!ENTITY l0 \"ah\">\n";
    // Each entity holds ten references to the one before, so l10 would expand to ten to the tenth
    // copies of "ah", that is 2×10^10 characters.
    for (int i = 1; i <= 10; ++i)
        dtd += QStringLiteral("<!ENTITY l%1 \"%2\">\n")
                   .arg(i)
                   .arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10))
                   .toLatin1();
    return "<?xml version=\"1.0\"?>\n" + dtd + "]>\n<report name=\"&l10;\"/>";
}

QByteArray banda(const char* attributi)
{
    return QByteArray("<report><band kind=\"summary\" ") + attributi + "/></report>";
}

// A minimal band that is otherwise valid, so only the given position, size or font attributes can
// make it fail.
QByteArray oggetto(const char* attributi)
{
    return QByteArray("<report><band kind=\"summary\" height=\"10\"><text ") + attributi +
           " text=\"x\"/></band></report>";
}

} // namespace

// A custom template is whatever file the user picked: a hostile one is refused with a message that says
// why, quickly, and never brings the program down.
TEST(HostileTemplate, IsRefusedWithAMessage)
{
    // Truncation cuts either halfway through the file or twelve bytes after the start of the first
    // text tag, inside that tag.
    const QByteArray documento = modelloDocumento();
    const struct
    {
        const char* nome;
        QByteArray xml;
    } casi[] = {
        {"empty file", QByteArray()},
        {"binary data", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"truncated in the middle", documento.left(documento.size() / 2)},
        {"truncated in a tag", documento.left(documento.indexOf("<text") + 12)},
        {"deeply nested", annidato(100000)},
        {"unknown element", "<report><band kind=\"summary\"><script>x</script></band></report>"},
        {"billion laughs", risateMiliardarie()},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE report [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<report name=\"&x;\"/>"},
        {"huge band height", banda("height=\"1e308\"")},
        {"infinite band height", banda("height=\"1e999\"")},
        {"band height not a number", banda("height=\"nan\"")},
        {"huge position", oggetto("left=\"1e300\" top=\"0\" width=\"10\" height=\"5\"")},
        {"huge width", oggetto("left=\"0\" top=\"0\" width=\"1e300\" height=\"5\"")},
        {"huge font size", oggetto("left=\"0\" top=\"0\" width=\"10\" height=\"5\" size=\"1e12\"")},
        {"huge margin", "<report><page marginLeft=\"1e308\"/></report>"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        try {
            report::TemplateXml::read(c.xml);
            // Reached only if read returned normally.
            ADD_FAILURE() << "accepted";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Lettura del modello di stampa")))
                << e.message().toStdString();
        }
    }
}
