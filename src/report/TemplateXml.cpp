/*
 * Converts report templates to and from XML. Reader walks a QXmlStreamReader: run checks the root
 * <report> and its format number, then hands each <page> and <band> child to its reader. Bands
 * read their rule and object children, and objects read their own rules. Every element's
 * attributes pass through an Attributes helper, which records the names asked for and reports any
 * left over. Each problem throws TemplateProblem carrying the current line, and the public read
 * functions turn it into db::DbError. Writer emits the same element and attribute names, and the
 * Named tables map enum values to text for both directions.
 */
#include "report/TemplateXml.h"

#include <cmath>
#include <functional>
#include <optional>

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "db/DbError.h"
#include "report/ReportTemplate.h"
#include "report/RuleExpression.h"

namespace report {

namespace {

const QString kStep = QStringLiteral("Lettura del modello di stampa");
// Written into every file's format attribute; the reader rejects a larger number and accepts this
// one or any smaller one.
constexpr int kFormatVersion = 1;

//! What is wrong with a template, before the file name is known.
struct TemplateProblem
{
    // Thrown only by Reader::fail with the text "riga N: problem"; TemplateXml::read and readFile
    // catch it and rethrow it as db::DbError, adding the path when there is one.
    QString text;
};

// Pairs an XML word with an integer enum value, so one table serves both lookups: by text in
// Attributes::choice and in readBand's object loop, and by value in nameOf.
struct Named
{
    const char* text;
    int value;
};

const Named kBandKinds[] = {{"pageHeader", int(ReportBand::Kind::PageHeader)},
                            {"header", int(ReportBand::Kind::Header)},
                            {"masterData", int(ReportBand::Kind::MasterData)},
                            {"summary", int(ReportBand::Kind::Summary)},
                            {"pageFooter", int(ReportBand::Kind::PageFooter)}};

const Named kObjectKinds[] = {{"text", int(ReportObject::Kind::Text)},
                              {"picture", int(ReportObject::Kind::Picture)},
                              {"line", int(ReportObject::Kind::Line)},
                              {"rectangle", int(ReportObject::Kind::Rectangle)},
                              {"checkbox", int(ReportObject::Kind::CheckBox)}};

const Named kPapers[] = {{"A3", QPageSize::A3},       {"A4", QPageSize::A4},
                         {"A5", QPageSize::A5},       {"Letter", QPageSize::Letter},
                         {"Legal", QPageSize::Legal}, {"custom", QPageSize::Custom}};

const Named kHorizontal[] = {{"left", Qt::AlignLeft},
                             {"center", Qt::AlignHCenter},
                             {"right", Qt::AlignRight},
                             {"justify", Qt::AlignJustify}};

const Named kVertical[] = {{"top", Qt::AlignTop}, {"center", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}};

// Linear search by value where the first match wins; a value with no entry gives the empty text.
template <size_t N> QString nameOf(const Named (&table)[N], int value)
{
    for (const auto& n : table) {
        if (n.value == value)
            return QString::fromLatin1(n.text);
    }
    return QString();
}

QString numberText(double value)
{
    // The C locale keeps '.' as the decimal point whatever the user's locale, and
    // FloatingPointShortest gives the shortest text that reads back to the same double, e.g. 12.5
    // gives "12.5" and 10.0 gives "10".
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

QString colorText(const QColor& color)
{
    // Opaque colours become #RRGGBB and translucent ones #AARRGGBB, so alpha appears only when it
    // carries information; QColor::fromString reads both forms back.
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

// The attributes of one element; what is never asked for is reported as unknown, so typing "heigth" in
// a template is an error rather than a silently ignored setting.
class Attributes
{
public:
    // Copies the attributes of the reader's current element, so it must be built while the reader
    // sits on that start element, before any child is read. The Reader passes a fail that throws,
    // so nothing after a call to m_fail runs.
    Attributes(const QXmlStreamReader& reader, std::function<void(const QString&)> fail)
        : m_attributes(reader.attributes())
        , m_fail(std::move(fail))
    {
    }

    // Marks the name as used even when it is absent, so rejectUnknown complains only about
    // attributes that are present but never asked for. Absent gives nullopt; present but empty
    // gives an empty string.
    std::optional<QString> text(const char* name)
    {
        const QString key = QString::fromLatin1(name);
        m_used.insert(key);
        if (!m_attributes.hasAttribute(key))
            return std::nullopt;
        return m_attributes.value(key).toString();
    }

    QString text(const char* name, const QString& fallback) { return text(name).value_or(fallback); }

    // Leaves target untouched when the attribute is absent, so values already set by the
    // template's defaults survive.
    void read(const char* name, QString& target)
    {
        if (auto v = text(name))
            target = *v;
    }

    // In millimetres this is a hundred metres.
    static constexpr double kLargestNumber = 100000.0;

    void read(const char* name, double& target)
    {
        if (auto v = text(name)) {
            bool ok = false;
            // Surrounding spaces are accepted, but the C locale makes "12,5" an error. The negated
            // test below also rejects NaN, because any comparison with NaN is false, and it
            // rejects infinities, which exceed the bound.
            target = QLocale::c().toDouble(v->trimmed(), &ok);
            // Every number of a template is a length in millimetres, a point size or a percentage: one
            // beyond a hundred metres (or not finite) can only come from a damaged or hostile file.
            if (!ok || !(std::abs(target) <= kLargestNumber))
                m_fail(QStringLiteral("valore numerico non valido per \"%1\": \"%2\"")
                           .arg(QString::fromLatin1(name), *v));
        }
    }

    void read(const char* name, std::optional<double>& target)
    {
        // Checks presence first, so an absent attribute leaves the optional unset instead of
        // becoming 0; only then is the value parsed and stored.
        if (text(name)) {
            double value = 0.0;
            read(name, value);
            target = value;
        }
    }

    void read(const char* name, bool& target)
    {
        if (auto v = text(name)) {
            // Case-insensitive: "TRUE" and "0" are accepted, while "yes" or an empty value is an
            // error.
            const QString s = v->trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("1"))
                target = true;
            else if (s == QLatin1String("false") || s == QLatin1String("0"))
                target = false;
            else
                m_fail(QStringLiteral("valore non valido per \"%1\": \"%2\" (true o false)")
                           .arg(QString::fromLatin1(name), *v));
        }
    }

    // Same pattern as the optional double, so an unset optional means the attribute was absent.
    void read(const char* name, std::optional<bool>& target)
    {
        if (text(name)) {
            bool value = false;
            read(name, value);
            target = value;
        }
    }

    void read(const char* name, QColor& target)
    {
        if (auto v = text(name)) {
            // A blank value gives an invalid QColor, which is what Writer::color writes an invalid
            // colour as, so "no colour" survives a round trip.
            if (v->trimmed().isEmpty()) {
                target = QColor();
                return;
            }
            // Trimmed first, so " #ff0000 " is accepted.
            const QColor color = QColor::fromString(v->trimmed());
            if (!color.isValid())
                m_fail(QStringLiteral("colore non valido per \"%1\": \"%2\"")
                           .arg(QString::fromLatin1(name), *v));
            target = color;
        }
    }

    // Matches case-insensitively against the table and returns that entry's value. On no match it
    // fails with every allowed word listed, e.g. kind="footer" lists pageHeader, header,
    // masterData, summary, pageFooter.
    template <size_t N> std::optional<int> choice(const char* name, const Named (&table)[N])
    {
        const auto v = text(name);
        if (!v)
            return std::nullopt;
        QStringList allowed;
        for (const auto& n : table) {
            if (v->compare(QLatin1String(n.text), Qt::CaseInsensitive) == 0)
                return n.value;
            allowed << QString::fromLatin1(n.text);
        }
        m_fail(QStringLiteral("valore non valido per \"%1\": \"%2\" (ammessi: %3)")
                   .arg(QString::fromLatin1(name), *v, allowed.join(QStringLiteral(", "))));
        return std::nullopt;
    }

    // Must run after every read for the element. An attribute read only for some kinds counts as
    // unknown for the others, e.g. fill on a line object is rejected here.
    void rejectUnknown()
    {
        for (const QXmlStreamAttribute& a : m_attributes) {
            if (!m_used.contains(a.name().toString()))
                m_fail(QStringLiteral("attributo sconosciuto \"%1\"").arg(a.name().toString()));
        }
    }

private:
    QXmlStreamAttributes m_attributes;
    std::function<void(const QString&)> m_fail;
    QSet<QString> m_used;
};

// Error messages take their line number from m_xml, so each check must fail while the reader is
// still on the element being checked.
class Reader
{
public:
    explicit Reader(const QByteArray& xml)
        : m_xml(xml)
    {
    }

    ReportTemplate run()
    {
        ReportTemplate t;
        // Passes over the XML declaration to the first element; false on empty input, or on
        // malformed input before any element.
        if (!m_xml.readNextStartElement())
            fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("il file è vuoto"));
        if (m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("l'elemento principale deve essere <report>, non <%1>").arg(m_xml.name()));
        {
            Attributes a = attributes();
            // A missing format attribute counts as the current version, so "2" fails and "1" or
            // "0.5" passes.
            double version = kFormatVersion;
            a.read("format", version);
            if (version > kFormatVersion)
                fail(QStringLiteral("formato %1 più recente di quello conosciuto (%2)")
                         .arg(numberText(version))
                         .arg(kFormatVersion));
            t.setName(a.text("name", QString()));
            a.rejectUnknown();
        }
        // Each iteration leaves the reader after the child's end element; the loop ends at
        // </report> or on a parse error.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("page"))
                readPage(t.page());
            else if (m_xml.name() == QLatin1String("band"))
                readBand(t);
            else
                unknownElement();
        }
        // A parse error also ends the loop above, so without this check a truncated file would
        // load as a partial template.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return t;
    }

private:
    // [[noreturn]] lets callers go on after a failed check as if it passed, e.g. readBand
    // dereferences kind right after failing on its absence.
    [[noreturn]] void fail(const QString& problem) const
    {
        throw TemplateProblem{QStringLiteral("riga %1: %2").arg(m_xml.lineNumber()).arg(problem)};
    }

    [[noreturn]] void unknownElement() const
    {
        fail(QStringLiteral("elemento sconosciuto <%1>").arg(m_xml.name()));
    }

    Attributes attributes()
    {
        // The lambda captures this; it stays valid because each Attributes is a local that never
        // outlives the Reader.
        return Attributes(m_xml, [this](const QString& problem) { fail(problem); });
    }

    // Parses only to validate and discards the result. A DbError becomes a TemplateProblem with
    // the current line, and blank text compiles to the empty expression, so a missing when or
    // checked attribute is accepted.
    void checkExpression(const QString& text)
    {
        try {
            RuleExpression::parse(text);
        } catch (const db::DbError& e) {
            fail(e.message());
        }
    }

    // Starts from the page's current values, so absent attributes keep them; a second <page>
    // element overwrites the first.
    void readPage(PageSettings& page)
    {
        Attributes a = attributes();
        a.read("name", page.name);
        if (const auto paper = a.choice("paper", kPapers))
            page.paper = QPageSize::PageSizeId(*paper);
        // Width and height are always read, so they count as used even when paper is not custom.
        // With paper="custom" width="210" and no height, the existing height stays and fails only
        // if it is zero or less.
        double width = page.customSize.width();
        double height = page.customSize.height();
        a.read("width", width);
        a.read("height", height);
        page.customSize = QSizeF(width, height);
        if (page.paper == QPageSize::Custom && (width <= 0 || height <= 0))
            fail(QStringLiteral("una pagina \"custom\" richiede width e height"));
        if (const auto orientation = a.text("orientation")) {
            if (orientation->compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                page.orientation = QPageLayout::Landscape;
            else if (orientation->compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
                page.orientation = QPageLayout::Portrait;
            else
                fail(QStringLiteral("orientamento non valido: \"%1\"").arg(*orientation));
        }
        // Each margin keeps its current value unless its attribute is given.
        double left = page.margins.left(), top = page.margins.top(), right = page.margins.right(),
               bottom = page.margins.bottom();
        a.read("marginLeft", left);
        a.read("marginTop", top);
        a.read("marginRight", right);
        a.read("marginBottom", bottom);
        page.margins = QMarginsF(left, top, right, bottom);
        a.rejectUnknown();
        // Moves to the page's end element, passing over anything inside it.
        m_xml.skipCurrentElement();
    }

    void readBand(ReportTemplate& t)
    {
        Attributes a = attributes();
        // Kind is required because addBand needs it; an unrecognised kind fails inside choice.
        const auto kind = a.choice("kind", kBandKinds);
        if (!kind)
            fail(QStringLiteral("banda senza \"kind\""));
        double height = 0.0;
        a.read("height", height);
        // The band is created before its other attributes are read, and the reference is then
        // filled in place.
        ReportBand& band = t.addBand(ReportBand::Kind(*kind), a.text("name", QString()), height);
        a.read("visible", band.visible);
        a.read("source", band.dataSource);
        a.read("firstPageOnly", band.firstPageOnly);
        a.read("lastPageOnly", band.lastPageOnly);
        a.read("repeat", band.repeatOnEveryPage);
        a.rejectUnknown();
        // A masterData band needs a non-blank source. It also fails when the template's
        // masterBand() is not the band just added, which the message reports as more than one
        // masterData band.
        if (band.kind == ReportBand::Kind::MasterData) {
            if (band.dataSource.trimmed().isEmpty())
                fail(QStringLiteral("la banda \"%1\" non indica la sorgente dei dati").arg(band.name));
            if (t.masterBand() != &band)
                fail(QStringLiteral("il modello ha più di una banda masterData"));
        }
        // Rule and object children may interleave; objects keep their file order.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("rule")) {
                band.rules << readRule();
                continue;
            }
            std::optional<int> objectKind;
            // Element names must match exactly, unlike attribute values read through choice, which
            // ignore case.
            for (const auto& n : kObjectKinds) {
                if (m_xml.name() == QLatin1String(n.text))
                    objectKind = n.value;
            }
            if (!objectKind)
                unknownElement();
            // The object is created with an empty name and rectangle, and readObject then fills it
            // from the element's attributes.
            readObject(band.addObject(ReportObject::Kind(*objectKind), QString(), QRectF()));
        }
    }

    // Which attributes are read depends on the kind, so rejectUnknown rejects those that do not
    // apply: fill and frameColor on a line, color on a rectangle or picture, align and valign on
    // anything but text or picture.
    void readObject(ReportObject& o)
    {
        using Kind = ReportObject::Kind;
        Attributes a = attributes();
        a.read("name", o.name);
        // Geometry does not inherit from the new object: each missing coordinate becomes 0.
        double left = 0, top = 0, width = 0, height = 0;
        a.read("left", left);
        a.read("top", top);
        a.read("width", width);
        a.read("height", height);
        o.geometry = QRectF(left, top, width, height);
        a.read("visible", o.visible);
        a.read("stretch", o.stretch);
        a.read("lineWidth", o.lineWidth);
        if (o.kind != Kind::Line) {
            a.read("fill", o.fill);
            a.read("frameColor", o.frameColor);
        }
        if (o.kind != Kind::Rectangle && o.kind != Kind::Picture)
            a.read("color", o.color);
        if (o.kind == Kind::Text || o.kind == Kind::Picture) {
            // Starts from the object's current halves, so align="right" alone keeps its existing
            // vertical alignment.
            Qt::Alignment h = o.alignment & Qt::AlignHorizontal_Mask;
            Qt::Alignment v = o.alignment & Qt::AlignVertical_Mask;
            if (const auto align = a.choice("align", kHorizontal))
                h = Qt::Alignment(*align);
            if (const auto valign = a.choice("valign", kVertical))
                v = Qt::Alignment(*valign);
            o.alignment = h | v;
        }
        switch (o.kind) {
        case Kind::Text:
            readText(a, o);
            break;
        case Kind::Picture:
            a.read("source", o.pictureSource);
            if (const auto data = a.text("data"))
                o.pictureData = QByteArray::fromBase64(data->toLatin1());
            a.read("keepAspectRatio", o.keepAspectRatio);
            break;
        case Kind::CheckBox:
            a.read("checked", o.checkedWhen);
            // Validated here so a bad check-box condition fails at load time.
            checkExpression(o.checkedWhen);
            break;
        case Kind::Line:
        case Kind::Rectangle:
            break;
        }
        a.rejectUnknown();
        // Objects accept only rule children.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("rule"))
                unknownElement();
            o.rules << readRule();
        }
    }

    void readText(Attributes& a, ReportObject& o)
    {
        a.read("text", o.text);
        a.read("font", o.fontFamily);
        a.read("size", o.fontSize);
        // Checked after reading, so both size="0" and a non-positive existing size fail.
        if (o.fontSize <= 0)
            fail(QStringLiteral("dimensione del carattere non valida"));
        a.read("bold", o.bold);
        a.read("italic", o.italic);
        a.read("underline", o.underline);
        a.read("wrap", o.wordWrap);
        a.read("grow", o.grow);
        a.read("clip", o.clip);
        a.read("tags", o.tags);
        a.read("zeroBlank", o.zeroBlank);
        if (const auto format = a.text("format")) {
            // The kind is the text before the first colon and the pattern is everything after it,
            // untrimmed. "money" is valid only without a colon. "number:#,##0.00" and
            // "date:dd/MM/yyyy" need a non-empty pattern, so "number:" and "money:x" fail. A blank
            // format leaves the existing one unchanged.
            const qsizetype colon = format->indexOf(QLatin1Char(':'));
            const QString kind = (colon < 0 ? *format : format->left(colon)).trimmed();
            const QString pattern = colon < 0 ? QString() : format->mid(colon + 1);
            if (kind == QLatin1String("money") && colon < 0)
                o.format = ValueFormat::money();
            else if (kind == QLatin1String("number") && !pattern.isEmpty())
                o.format = ValueFormat::number(pattern);
            else if (kind == QLatin1String("date") && !pattern.isEmpty())
                o.format = ValueFormat::date(pattern);
            else if (!format->trimmed().isEmpty())
                fail(QStringLiteral("formato non valido: \"%1\" (money, number:schema o date:schema)")
                         .arg(*format));
        }
    }

    // A missing when stays empty, which evaluates as always true. The optional fields stay unset
    // when absent, so a rule changes only what it names.
    ReportRule readRule()
    {
        ReportRule r;
        Attributes a = attributes();
        a.read("when", r.when);
        a.read("visible", r.visible);
        a.read("left", r.left);
        a.read("top", r.top);
        a.read("width", r.width);
        a.read("height", r.height);
        a.rejectUnknown();
        checkExpression(r.when);
        // Moves to the rule's end element, passing over any content inside it.
        m_xml.skipCurrentElement();
        return r;
    }

    QXmlStreamReader m_xml;
};

class Writer
{
public:
    explicit Writer(QByteArray* out)
        : m_xml(out)
    {
        // Indents nested elements two spaces.
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    void run(const ReportTemplate& t)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("report"));
        // Always written, so a reader can refuse files from a newer format.
        m_xml.writeAttribute(QStringLiteral("format"), QString::number(kFormatVersion));
        if (!t.name().isEmpty())
            m_xml.writeAttribute(QStringLiteral("name"), t.name());
        writePage(t.page());
        for (const auto& band : t.bands())
            writeBand(*band);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void attr(const char* name, const QString& value)
    {
        m_xml.writeAttribute(QString::fromLatin1(name), value);
    }
    void attr(const char* name, double value) { attr(name, numberText(value)); }
    // Written only when it differs from the fallback; the reader leaves the field at its default
    // when the attribute is absent.
    void flag(const char* name, bool value, bool fallback)
    {
        if (value != fallback)
            attr(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void color(const char* name, const QColor& value, const QColor& fallback)
    {
        // An invalid colour that differs from a valid default is written as empty text, which the
        // reader turns back into an invalid QColor.
        if (value != fallback)
            attr(name, value.isValid() ? colorText(value) : QString());
    }

    // The page is written in full with no defaults left out; width and height appear only for
    // custom paper.
    void writePage(const PageSettings& page)
    {
        m_xml.writeStartElement(QStringLiteral("page"));
        attr("name", page.name);
        attr("paper", nameOf(kPapers, page.paper));
        if (page.paper == QPageSize::Custom) {
            attr("width", page.customSize.width());
            attr("height", page.customSize.height());
        }
        attr("orientation", page.orientation == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                       : QStringLiteral("portrait"));
        attr("marginLeft", page.margins.left());
        attr("marginTop", page.margins.top());
        attr("marginRight", page.margins.right());
        attr("marginBottom", page.margins.bottom());
        m_xml.writeEndElement();
    }

    void writeBand(const ReportBand& band)
    {
        // A default-constructed band is the reference for which flags can be left out.
        const ReportBand defaults;
        m_xml.writeStartElement(QStringLiteral("band"));
        attr("kind", nameOf(kBandKinds, int(band.kind)));
        if (!band.name.isEmpty())
            attr("name", band.name);
        // Height is always written; source and name only when non-empty.
        attr("height", band.height);
        if (!band.dataSource.isEmpty())
            attr("source", band.dataSource);
        flag("visible", band.visible, defaults.visible);
        flag("firstPageOnly", band.firstPageOnly, defaults.firstPageOnly);
        flag("lastPageOnly", band.lastPageOnly, defaults.lastPageOnly);
        flag("repeat", band.repeatOnEveryPage, defaults.repeatOnEveryPage);
        // Rules come before objects, an order the reader does not require.
        for (const ReportRule& rule : band.rules)
            writeRule(rule);
        for (const auto& object : band.objects)
            writeObject(*object);
        m_xml.writeEndElement();
    }

    void writeObject(const ReportObject& o)
    {
        using Kind = ReportObject::Kind;
        // A default-constructed object is the reference for flags, colours and lineWidth.
        const ReportObject d;
        m_xml.writeStartElement(nameOf(kObjectKinds, int(o.kind)));
        if (!o.name.isEmpty())
            attr("name", o.name);
        attr("left", o.geometry.left());
        attr("top", o.geometry.top());
        attr("width", o.geometry.width());
        attr("height", o.geometry.height());
        flag("visible", o.visible, d.visible);
        flag("stretch", o.stretch, d.stretch);
        if (o.kind != Kind::Line) {
            color("fill", o.fill, d.fill);
            color("frameColor", o.frameColor, d.frameColor);
        }
        // Compared exactly, so any difference from the default width is written.
        if (o.lineWidth != d.lineWidth)
            attr("lineWidth", o.lineWidth);
        if (o.kind != Kind::Rectangle && o.kind != Kind::Picture)
            color("color", o.color, d.color);
        if (o.kind == Kind::Text || o.kind == Kind::Picture) {
            const Qt::Alignment h = o.alignment & Qt::AlignHorizontal_Mask;
            const Qt::Alignment v = o.alignment & Qt::AlignVertical_Mask;
            // Alignment halves are written only when they differ from left and top.
            if (h != Qt::AlignLeft)
                attr("align", nameOf(kHorizontal, int(h)));
            if (v != Qt::AlignTop)
                attr("valign", nameOf(kVertical, int(v)));
        }
        switch (o.kind) {
        case Kind::Text:
            // Text, font and size are always written for text objects, even when empty.
            attr("text", o.text);
            attr("font", o.fontFamily);
            attr("size", o.fontSize);
            flag("bold", o.bold, d.bold);
            flag("italic", o.italic, d.italic);
            flag("underline", o.underline, d.underline);
            flag("wrap", o.wordWrap, d.wordWrap);
            flag("grow", o.grow, d.grow);
            flag("clip", o.clip, d.clip);
            flag("tags", o.tags, d.tags);
            flag("zeroBlank", o.zeroBlank, d.zeroBlank);
            // A plain format writes nothing, so the reader keeps the object's default format.
            switch (o.format.kind()) {
            case ValueFormat::Kind::Money:
                attr("format", QStringLiteral("money"));
                break;
            case ValueFormat::Kind::Number:
                attr("format", QStringLiteral("number:") + o.format.pattern());
                break;
            case ValueFormat::Kind::Date:
                attr("format", QStringLiteral("date:") + o.format.pattern());
                break;
            case ValueFormat::Kind::Plain:
                break;
            }
            break;
        case Kind::Picture:
            if (!o.pictureSource.isEmpty())
                attr("source", o.pictureSource);
            if (!o.pictureData.isEmpty())
                attr("data", QString::fromLatin1(o.pictureData.toBase64()));
            flag("keepAspectRatio", o.keepAspectRatio, d.keepAspectRatio);
            break;
        case Kind::CheckBox:
            // Always written, even when empty.
            attr("checked", o.checkedWhen);
            break;
        case Kind::Line:
        case Kind::Rectangle:
            break;
        }
        for (const ReportRule& rule : o.rules)
            writeRule(rule);
        m_xml.writeEndElement();
    }

    void writeRule(const ReportRule& r)
    {
        m_xml.writeStartElement(QStringLiteral("rule"));
        // When is always written; each optional field only when set.
        attr("when", r.when);
        if (r.visible)
            attr("visible", *r.visible ? QStringLiteral("true") : QStringLiteral("false"));
        // References to the four optional fields let one loop write them in the order left, top,
        // width, height.
        const struct
        {
            const char* name;
            const std::optional<double>& value;
        } sizes[] = {{"left", r.left}, {"top", r.top}, {"width", r.width}, {"height", r.height}};
        for (const auto& s : sizes) {
            if (s.value)
                attr(s.name, *s.value);
        }
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

} // namespace

// The message carries the line ("riga N: ...") but no path, since the bytes may come from
// anywhere.
ReportTemplate TemplateXml::read(const QByteArray& xml)
{
    try {
        Reader reader(xml);
        return reader.run();
    } catch (const TemplateProblem& problem) {
        throw db::DbError(kStep, problem.text);
    }
}

// An open failure reports the path with the system's error text, and template problems get the
// path prepended.
ReportTemplate TemplateXml::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(kStep, QStringLiteral("%1: %2").arg(path, file.errorString()));
    try {
        Reader reader(file.readAll());
        return reader.run();
    } catch (const TemplateProblem& problem) {
        throw db::DbError(kStep, QStringLiteral("%1, %2").arg(path, problem.text));
    }
}

// The whole template is serialised into memory; Writer appends to out through the pointer.
QByteArray TemplateXml::write(const ReportTemplate& reportTemplate)
{
    QByteArray out;
    Writer writer(&out);
    writer.run(reportTemplate);
    return out;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure leaves
// any previous file intact. The || chain stops at the first step that fails, and errorString then
// describes that step.
void TemplateXml::writeFile(const ReportTemplate& reportTemplate, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(write(reportTemplate)) < 0 || !file.commit())
        throw db::DbError(QStringLiteral("Scrittura del modello di stampa"),
                          QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace report
