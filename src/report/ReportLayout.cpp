/*
 * Turns a report template, its data sources and variables into laid-out pages. ReportLayout::run
 * repeats a Pass with an assumed total page count until the count it produces matches, so
 * [TOTALPAGES] and last-page bands are right, for at most five passes. A Pass opens the sources,
 * starts a page, places the Header bands once, repeats the master band per row, places the Summary
 * bands and closes the last page. Each band is first laid out into a BandInstance relative to its
 * own corner, with rules applied, placeholders filled and growing text measured, then put at the
 * running y on the page. Page footers are laid out when a page starts so their height reserves the
 * bottom of the body, and drawn when it finishes.
 */
#include "report/ReportLayout.h"

#include <optional>
#include <utility>
#include <vector>

#include <QRegularExpression>

#include "db/DbError.h"
#include "report/DataSource.h"
#include "report/ReportTemplate.h"
#include "report/RuleExpression.h"
#include "report/TextBlock.h"

namespace report {

namespace {

// Tolerance in mm for the fit tests, so rounding does not push a band that fits exactly onto the
// next page.
constexpr double kEps = 0.001;
// The fifth pass keeps whatever page count it reaches.
constexpr int kMaxPasses = 5;
const QString kStep = QStringLiteral("Preparazione della stampa");

const QRegularExpression& placeholderPattern()
{
    // A bracketed identifier, optionally followed by one dot and a second identifier, as [TIPODOC]
    // or [DS.FIELD]; capture 1 is the name without brackets. Text such as [A.B.C] or [1X] does not
    // match and stays literal.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\[([A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)?)\])"));
    return pattern;
}

//! A stretch of a text box's text: literal text, or a placeholder to fill, with the emphasis of the
//! tags around it.
struct Segment
{
    QString literal;
    QString name;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Splits a text box's text into literal and placeholder segments; with tags on, it also reads <b>,
// <i>, <u> and their closing tags, and three entities, all in any letter case. Any other markup is
// kept as literal text.
QList<Segment> parseText(const QString& text, bool tags)
{
    QList<Segment> segments;
    // Counters rather than flags, so in <b><b>x</b>y</b> the y is still bold.
    int bold = 0, italic = 0, underline = 0;
    QString pending;
    // Turns the text gathered so far into segments with the current emphasis; it runs before each
    // tag changes a counter, so earlier text keeps its emphasis.
    const auto flush = [&] {
        qsizetype at = 0;
        const auto addLiteral = [&](const QString& literal) {
            // Empty literals are dropped, so two adjacent placeholders give no empty segment
            // between them.
            if (!literal.isEmpty())
                segments << Segment{literal, QString(), bold > 0, italic > 0, underline > 0};
        };
        for (auto it = placeholderPattern().globalMatch(pending); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            addLiteral(pending.mid(at, m.capturedStart() - at));
            segments << Segment{QString(), m.captured(1), bold > 0, italic > 0, underline > 0};
            at = m.capturedEnd();
        }
        addLiteral(pending.mid(at));
        pending.clear();
    };
    if (!tags) {
        // Without tags the whole text is one stretch, and angle brackets and entities print as
        // written.
        pending = text;
        flush();
        return segments;
    }
    static const struct
    {
        const char* tag;
        char which;
        int step;
    } kTags[] = {{"<b>", 'b', 1},   {"</b>", 'b', -1}, {"<i>", 'i', 1},
                 {"</i>", 'i', -1}, {"<u>", 'u', 1},   {"</u>", 'u', -1}};
    static const struct
    {
        const char* entity;
        char character;
    } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
    qsizetype i = 0;
    while (i < text.size()) {
        bool consumed = false;
        if (text.at(i) == QLatin1Char('<')) {
            for (const auto& t : kTags) {
                const QLatin1String tag(t.tag);
                if (QStringView(text).mid(i, tag.size()).compare(tag, Qt::CaseInsensitive) == 0) {
                    flush();
                    int& counter = t.which == 'b' ? bold : (t.which == 'i' ? italic : underline);
                    // Clamped at zero: in "</b>x<b>y" the stray closing tag leaves x plain and y
                    // bold.
                    counter = qMax(0, counter + t.step);
                    i += tag.size();
                    consumed = true;
                    break;
                }
            }
        } else if (text.at(i) == QLatin1Char('&')) {
            for (const auto& e : kEntities) {
                const QLatin1String entity(e.entity);
                if (QStringView(text).mid(i, entity.size()).compare(entity, Qt::CaseInsensitive) == 0) {
                    // An entity becomes plain text after the tag check, so "&lt;b&gt;" prints
                    // "<b>" rather than turning bold on.
                    pending += QLatin1Char(e.character);
                    i += entity.size();
                    consumed = true;
                    break;
                }
            }
        }
        // A '<' or '&' that starts no known tag or entity is kept as an ordinary character.
        if (!consumed)
            pending += text.at(i++);
    }
    flush();
    return segments;
}

//! A laid-out object inside its band; stretch tells that its bottom follows the band's.
struct Entry
{
    PageItem item;
    bool stretch = false;
};

//! One printing of a band, objects relative to the band's top-left corner.
struct BandInstance
{
    // mm; it can exceed the bottom of the lowest entry, since the band keeps its own height.
    double height = 0.0;
    std::vector<Entry> entries;
};

// Places the first line of text below the box's top according to the vertical alignment, and, when the
// box clips, keeps only the lines whose baseline lies inside it.
void finishText(PageItem& item, Qt::Alignment alignment)
{
    // Free space is the box height less the text height: with a 10 mm box and 4 mm of text,
    // centring gives top 3 and bottom alignment 6. Text taller than the box gets negative free
    // space, clamped to start at the top.
    const TextBlock& block = *item.text;
    const double free = item.rect.height() - block.heightMm();
    double top = 0.0;
    if (alignment & Qt::AlignVCenter)
        top = free / 2.0;
    else if (alignment & Qt::AlignBottom)
        top = free;
    item.textTop = qMax(0.0, top);
    item.firstLine = 0;
    item.lineCount = block.lineCount();
    if (!item.clip)
        return;
    // A line is kept while its baseline, top plus ascent, lies within the box.
    int fit = 0;
    while (fit < item.lineCount &&
           item.textTop + block.lineTopMm(fit) + block.ascentMm(fit) <= item.rect.height() + kEps)
        ++fit;
    item.lineCount = fit;
}

// Breaks a band that is taller than a page at \a cut: whole text lines above the cut stay, the rest of
// every text and everything below the cut go on. Nothing is returned when nothing would stay.
std::optional<std::pair<BandInstance, BandInstance>> split(const BandInstance& band, double cut)
{
    // The head is exactly as tall as the cut; tail entries are moved up by the cut so they start
    // at the tail's top.
    BandInstance head, tail;
    head.height = cut;
    // Records whether the head takes any content; without it the same row would be split again on
    // each new page.
    bool progress = false;
    double tailBottom = 0.0;
    for (const Entry& e : band.entries) {
        const QRectF r = e.item.rect;
        // Entries that start at or below the cut go wholly to the tail.
        if (r.top() >= cut - kEps) {
            Entry moved = e;
            moved.item.rect.translate(0.0, -cut);
            tailBottom = qMax(tailBottom, moved.item.rect.bottom());
            tail.entries.push_back(std::move(moved));
            continue;
        }
        // Entries that end above the cut stay wholly in the head.
        if (r.bottom() <= cut + kEps) {
            head.entries.push_back(e);
            progress = true;
            continue;
        }
        Entry upper = e;
        upper.item.rect.setBottom(cut);
        Entry lower = e;
        lower.item.rect = QRectF(r.left(), 0.0, r.width(), r.bottom() - cut);
        if (e.item.kind == PageItem::Kind::Text && e.item.text) {
            const TextBlock& block = *e.item.text;
            const int first = e.item.firstLine;
            const double origin = r.top() + e.item.textTop - block.lineTopMm(first);
            int fit = 0;
            // Unlike finishText, a line stays in the head only when its whole height ends above
            // the cut.
            while (fit < e.item.lineCount &&
                   origin + block.lineTopMm(first + fit) + block.lineHeightMm(first + fit) <= cut + kEps)
                ++fit;
            upper.item.lineCount = fit;
            lower.item.firstLine = first + fit;
            lower.item.lineCount = e.item.lineCount - fit;
            // The remaining lines start at the top of the tail part.
            lower.item.textTop = 0.0;
            const double rest =
                block.heightMm(lower.item.firstLine, lower.item.firstLine + lower.item.lineCount);
            // The lower part is made at least as tall as the lines it carries.
            lower.item.rect.setHeight(qMax(lower.item.rect.height(), rest));
            progress = progress || fit > 0;
            // The upper part is kept when it shows lines, a fill or a frame.
            if (fit > 0 || upper.item.fill.isValid() || upper.item.frameColor.isValid())
                head.entries.push_back(std::move(upper));
            // The lower part goes on when lines remain, or when it stretches so its frame
            // continues.
            if (lower.item.lineCount > 0 || e.stretch) {
                tailBottom = qMax(tailBottom, lower.item.rect.bottom());
                tail.entries.push_back(std::move(lower));
            }
            continue;
        }
        // A frame that follows the band's height is drawn on both pages; anything else stays whole.
        if (e.stretch) {
            head.entries.push_back(std::move(upper));
            tail.entries.push_back(std::move(lower));
            continue;
        }
        // Any other object crossing the cut, such as a picture or line, stays whole in the head
        // and overhangs the cut.
        head.entries.push_back(e);
        progress = true;
    }
    if (!progress)
        return std::nullopt;
    // The tail keeps what remains of the band's height, or more when a moved entry reaches lower.
    tail.height = qMax(band.height - cut, tailBottom);
    // Stretching entries reach down to the tail's final height.
    for (Entry& e : tail.entries) {
        if (e.stretch)
            e.item.rect.setBottom(qMax(e.item.rect.bottom(), tail.height));
    }
    return std::make_pair(std::move(head), std::move(tail));
}

//! One pass over the template with an assumed page count.
class Pass
{
public:
    // The Pass keeps references to the caller's template, sources, variables, compiled rules and
    // callback, so it must not outlive ReportLayout::run. The compiled map is shared by all
    // passes, so each condition is parsed once per run.
    Pass(const ReportTemplate& reportTemplate, const QHash<QString, std::shared_ptr<DataSource>>& sources,
         const QHash<QString, QVariant>& variables, const QDate& today, int assumedTotal, bool keepAllPages,
         QHash<QString, RuleExpression>& compiled, const std::function<void()>& onPage)
        : m_template(reportTemplate)
        , m_sources(sources)
        , m_variables(variables)
        , m_today(today)
        , m_total(assumedTotal)
        , m_keepAllPages(keepAllPages)
        , m_compiled(compiled)
        , m_onPage(onPage)
    {
        m_out.page = reportTemplate.page();
        m_pageHeight = m_out.page.sizeMm().height();
    }

    // Rewinds every source first, so a rerun pass reads the same rows again from the start.
    PreparedReport run()
    {
        for (const auto& source : m_sources) {
            source->open();
            source->first();
        }
        // The first page does not repeat headings; the Header bands are placed just below by
        // placeOnce.
        startPage(false);
        for (const auto& band : m_template.bands()) {
            if (band->kind == ReportBand::Kind::Header)
                placeOnce(*band);
        }
        if (const ReportBand* master = m_template.masterBand())
            placeRows(*master);
        for (const auto& band : m_template.bands()) {
            if (band->kind == ReportBand::Kind::Summary)
                placeOnce(*band);
        }
        finishPage();
        // Moves the result out, so each Pass is run once.
        return std::move(m_out);
    }

private:
    [[noreturn]] static void fail(const QString& problem) { throw db::DbError(kStep, problem); }

    // The reserved names are tested first in any case, so a variable named PAGE is never read.
    // Dotted names look the source up by lower-case prefix: [DS.PREZZO] uses "ds". An unknown
    // field is an error only when the source has rows; with no rows the value comes from the
    // source.
    QVariant resolve(const QString& name) const
    {
        if (name.compare(QLatin1String("PAGE"), Qt::CaseInsensitive) == 0)
            return m_pageNo;
        if (name.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0)
            return m_total;
        if (name.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0)
            return m_today;
        if (name.compare(QLatin1String("LINE"), Qt::CaseInsensitive) == 0)
            return m_line;
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const auto source = m_sources.value(name.left(dot).toLower());
            if (!source)
                fail(QStringLiteral("sorgente dei dati sconosciuta: [%1]").arg(name));
            const QString field = name.mid(dot + 1);
            if (!source->hasField(field) && source->count() > 0)
                fail(QStringLiteral("campo sconosciuto: [%1]").arg(name));
            return source->value(field);
        }
        // Undotted names are variables, looked up in lower case; an unknown one throws.
        const auto variable = m_variables.constFind(name.toLower());
        if (variable == m_variables.cend())
            fail(QStringLiteral("variabile sconosciuta: [%1]").arg(name));
        return *variable;
    }

    // Conditions are cached by their exact text; evaluation reads each name through resolve().
    bool holds(const QString& condition)
    {
        auto it = m_compiled.find(condition);
        if (it == m_compiled.end())
            it = m_compiled.insert(condition, RuleExpression::parse(condition));
        return it->isTrue([this](const QString& name) { return resolve(name); });
    }

    // Parsing is cached per object for the pass, but placeholders are resolved on every call, so
    // page numbers and row values are those of the current page and row. With zeroBlank a zero
    // value prints as empty.
    QList<TextBlock::Run> expandText(const ReportObject& o)
    {
        auto segments = m_segments.constFind(&o);
        if (segments == m_segments.cend())
            segments = m_segments.insert(&o, parseText(o.text, o.tags));
        QList<TextBlock::Run> runs;
        for (const Segment& s : *segments) {
            QString text = s.literal;
            if (!s.name.isEmpty()) {
                const QVariant value = resolve(s.name);
                text = o.zeroBlank && ValueFormat::isZero(value) ? QString() : o.format.apply(value);
            }
            runs << TextBlock::Run{text, s.bold, s.italic, s.underline};
        }
        return runs;
    }

    // A picture source must be exactly one placeholder after trimming: "[LOGO] x" throws. A QImage
    // value is used as is; bytes are decoded once per pass and cached, so a logo on every page or
    // row is decoded once. No bytes give a null image.
    QImage picture(const ReportObject& o)
    {
        QVariant value;
        const QString source = o.pictureSource.trimmed();
        if (!source.isEmpty()) {
            const QRegularExpressionMatch m = placeholderPattern().match(source);
            if (!m.hasMatch() || m.capturedLength() != source.size())
                fail(QStringLiteral("origine dell'immagine non valida: %1").arg(source));
            value = resolve(m.captured(1));
        } else {
            value = o.pictureData;
        }
        if (value.typeId() == QMetaType::QImage)
            return value.value<QImage>();
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            return QImage();
        auto cached = m_pictures.constFind(bytes);
        if (cached == m_pictures.cend())
            cached = m_pictures.insert(bytes, QImage::fromData(bytes));
        return *cached;
    }

    // One font object per face, shared by every text in it.
    const QFont& fontOf(const ReportObject& o)
    {
        // Family, size and the three flags: bold Arial at 10 gives "Arial|10|100".
        const QString key = QStringLiteral("%1|%2|%3%4%5")
                                .arg(o.fontFamily)
                                .arg(o.fontSize)
                                .arg(int(o.bold))
                                .arg(int(o.italic))
                                .arg(int(o.underline));
        auto it = m_fonts.constFind(key);
        if (it == m_fonts.cend())
            it = m_fonts.insert(key, TextBlock::layoutFont(TextBlock::Font{o.fontFamily, o.fontSize, o.bold,
                                                                           o.italic, o.underline}));
        return *it;
    }

    // Rules apply in order and each true one overrides, so a later rule wins. \a design gets the
    // rect after the rules and before growth, so the caller can tell how much the box grew. Hidden
    // objects yield nothing.
    std::optional<Entry> layoutObject(const ReportObject& o, QRectF& design)
    {
        QRectF r = o.geometry;
        bool visible = o.visible;
        for (const ReportRule& rule : o.rules) {
            if (!holds(rule.when))
                continue;
            visible = rule.visible.value_or(visible);
            if (rule.left)
                r.moveLeft(*rule.left);
            if (rule.top)
                r.moveTop(*rule.top);
            if (rule.width)
                r.setWidth(*rule.width);
            if (rule.height)
                r.setHeight(*rule.height);
        }
        if (!visible)
            return std::nullopt;
        design = r;
        Entry e;
        e.stretch = o.stretch;
        PageItem& item = e.item;
        item.kind = o.kind;
        item.objectName = o.name;
        item.rect = r;
        item.fill = o.fill;
        item.frameColor = o.frameColor;
        item.lineWidth = o.lineWidth;
        item.color = o.color;
        item.alignment = o.alignment;
        switch (o.kind) {
        case ReportObject::Kind::Text: {
            // Past its assumed page count a pass only measures, and only growing text moves anything.
            if (!o.grow && !keepsItems())
                break;
            item.text = std::make_shared<const TextBlock>(expandText(o), fontOf(o), r.width(), o.wordWrap,
                                                          o.alignment);
            item.clip = o.clip;
            // Growing only extends a box; a shorter text keeps the designed height.
            if (o.grow && item.text->heightMm() > r.height())
                item.rect.setHeight(item.text->heightMm());
            break;
        }
        case ReportObject::Kind::Picture:
            item.image = picture(o);
            item.keepAspectRatio = o.keepAspectRatio;
            break;
        case ReportObject::Kind::CheckBox:
            // An empty condition means unchecked, with nothing evaluated.
            item.checked = !o.checkedWhen.trimmed().isEmpty() && holds(o.checkedWhen);
            break;
        case ReportObject::Kind::Line:
        case ReportObject::Kind::Rectangle:
            break;
        }
        return e;
    }

    // True rules may change the band's visibility and height, a later true rule winning.
    std::optional<BandInstance> layoutBand(const ReportBand& band)
    {
        bool visible = band.visible;
        double height = band.height;
        for (const ReportRule& rule : band.rules) {
            if (!holds(rule.when))
                continue;
            visible = rule.visible.value_or(visible);
            height = rule.height.value_or(height);
        }
        if (!visible)
            return std::nullopt;
        BandInstance instance;
        instance.height = height;
        for (const auto& object : band.objects) {
            QRectF design;
            auto entry = layoutObject(*object, design);
            if (!entry)
                continue;
            // A box that grew pushes the band down by as much, keeping the gap below it.
            if (entry->item.rect.height() > design.height())
                instance.height =
                    qMax(instance.height, entry->item.rect.bottom() + qMax(0.0, height - design.bottom()));
            instance.entries.push_back(std::move(*entry));
        }
        // Stretching and text placement wait until the band's height is final, so vertical
        // alignment uses the grown rect.
        for (Entry& e : instance.entries) {
            if (e.stretch)
                e.item.rect.setBottom(qMax(e.item.rect.bottom(), instance.height));
            if (e.item.kind == PageItem::Kind::Text && e.item.text)
                finishText(e.item, e.item.alignment);
        }
        return instance;
    }

    bool pageBandApplies(const ReportBand& band) const
    {
        // lastPageOnly is judged against this pass's assumed total; when that assumption is wrong,
        // the page count changes and run() lays the report out again.
        return (!band.firstPageOnly || m_pageNo == 1) && (!band.lastPageOnly || m_pageNo == m_total);
    }

    // A pass that runs past the page count it assumed will be laid out again, so from then on it only
    // counts pages and keeps nothing to draw: the pages of a long report are held once, not twice.
    bool keepsItems() const { return m_keepAllPages || m_pageNo <= m_total; }

    // Turns band coordinates into page coordinates: x shifted by the left margin, y by where the
    // band goes.
    void putAt(const BandInstance& band, double y)
    {
        if (!keepsItems())
            return;
        const double left = m_out.page.margins.left();
        for (const Entry& e : band.entries) {
            PageItem item = e.item;
            item.rect.translate(left, y);
            m_page.items.push_back(std::move(item));
        }
    }

    void place(const BandInstance& band)
    {
        putAt(band, m_y);
        m_y += band.height;
    }

    void placeInBody(const BandInstance& band)
    {
        place(band);
        m_bodyEmpty = false;
    }

    // Room left above the footers reserved for this page.
    double available() const { return m_bodyBottom - m_y; }

    // Footers are laid out first so their total height sets the body bottom; being laid out at
    // page start, their [PAGE] and row values are those at that moment. Then come the page headers
    // and, when rows continue, the repeating Header bands; m_rowsTop marks where rows start on
    // this page.
    void startPage(bool continuesRows)
    {
        ++m_pageNo;
        m_page = ReportPage();
        m_rowsOnPage = 0;
        m_y = m_out.page.margins.top();
        m_footers.clear();
        double footerHeight = 0.0;
        for (const auto& band : m_template.bands()) {
            if (band->kind != ReportBand::Kind::PageFooter || !pageBandApplies(*band))
                continue;
            if (auto instance = layoutBand(*band)) {
                footerHeight += instance->height;
                m_footers.push_back(std::move(*instance));
            }
        }
        m_bodyBottom = m_pageHeight - m_out.page.margins.bottom() - footerHeight;
        for (const auto& band : m_template.bands()) {
            if (band->kind != ReportBand::Kind::PageHeader || !pageBandApplies(*band))
                continue;
            if (auto instance = layoutBand(*band))
                place(*instance);
        }
        if (continuesRows) {
            for (const auto& band : m_template.bands()) {
                if (band->kind != ReportBand::Kind::Header || !band->repeatOnEveryPage)
                    continue;
                if (auto instance = layoutBand(*band))
                    place(*instance);
            }
        }
        m_rowsTop = m_y;
        m_bodyEmpty = true;
    }

    void finishPage()
    {
        // Footers are stacked downward from the body bottom, in template order.
        double y = m_bodyBottom;
        for (const BandInstance& footer : m_footers) {
            putAt(footer, y);
            y += footer.height;
        }
        m_out.pages.push_back(std::move(m_page));
        m_page = ReportPage();
        if (m_onPage)
            m_onPage();
        // When a non-final pass first goes past the page count it assumed, it will be rerun
        // anyway, so the items of the pages kept so far are dropped and only the page count is
        // kept.
        if (!m_keepAllPages && m_pageNo == m_total + 1) {
            for (ReportPage& page : m_out.pages)
                page.items = std::vector<PageItem>();
        }
    }

    // Headers before the rows and closing bands after them: moved whole to a new page when they do
    // not fit, and that page does not repeat the column headings.
    void placeOnce(const ReportBand& band)
    {
        // A band that does not fit moves to a new page, laid out again there so page values are
        // right; on a page whose body is empty it is placed even when it overflows, which ends the
        // loop.
        auto instance = layoutBand(band);
        if (!instance)
            return;
        if (instance->height > available() + kEps && !m_bodyEmpty) {
            finishPage();
            startPage(false);
            instance = layoutBand(band);
            if (!instance)
                return;
        }
        placeInBody(*instance);
        // Rows start below this band, so it does not count toward a row's "taller than a page"
        // test.
        m_rowsTop = m_y;
    }

    void placeRows(const ReportBand& master)
    {
        const auto source = m_sources.value(master.dataSource.toLower());
        if (!source)
            fail(QStringLiteral("sorgente dei dati sconosciuta: %1").arg(master.dataSource));
        // [LINE] counts rows from 1 for the row being laid out.
        m_line = 0;
        m_rowsTop = m_y;
        for (bool more = source->first(); more; more = source->next()) {
            ++m_line;
            placeRow(master);
        }
    }

    // A row that fits is placed. One taller than the whole rows area is split at the space left,
    // its head placed and its tail carried to the next page. If nothing can be split off, a row
    // alone on its page is placed overflowing. Otherwise the page ends and the row is tried again.
    void placeRow(const ReportBand& master)
    {
        auto instance = layoutBand(master);
        if (!instance)
            return;
        bool piece = false;
        for (;;) {
            if (instance->height <= available() + kEps) {
                placeInBody(*instance);
                ++m_rowsOnPage;
                return;
            }
            // A row taller than a whole page is broken; a shorter one moves whole to the next page.
            if (instance->height > m_bodyBottom - m_rowsTop + kEps) {
                // A negative space, when the page is already over, cuts at zero.
                if (auto parts = split(*instance, qMax(0.0, available()))) {
                    placeInBody(parts->first);
                    ++m_rowsOnPage;
                    finishPage();
                    startPage(true);
                    *instance = std::move(parts->second);
                    piece = true;
                    continue;
                }
                if (m_rowsOnPage == 0) {
                    placeInBody(*instance);
                    ++m_rowsOnPage;
                    return;
                }
            }
            finishPage();
            startPage(true);
            // A tail piece is not laid out again, since that would restart the whole row; a whole
            // row is re-laid so page values show the new page.
            if (!piece) {
                instance = layoutBand(master);
                if (!instance)
                    return;
            }
        }
    }

    const ReportTemplate& m_template;
    const QHash<QString, std::shared_ptr<DataSource>>& m_sources;
    const QHash<QString, QVariant>& m_variables;
    QDate m_today;
    int m_total;
    bool m_keepAllPages;
    QHash<QString, RuleExpression>& m_compiled;
    const std::function<void()>& m_onPage;
    QHash<QByteArray, QImage> m_pictures;
    QHash<QString, QFont> m_fonts;
    // These caches live for one pass only.
    QHash<const ReportObject*, QList<Segment>> m_segments; //!< each text parsed once per pass

    PreparedReport m_out;
    double m_pageHeight = 0.0;
    ReportPage m_page;
    std::vector<BandInstance> m_footers;
    int m_pageNo = 0;
    int m_line = 0;
    int m_rowsOnPage = 0;
    bool m_bodyEmpty = true; //!< nothing but page headers and repeated headings on the page yet
    double m_y = 0.0;
    double m_rowsTop = 0.0;
    double m_bodyBottom = 0.0;
};

} // namespace

ReportLayout::ReportLayout(const ReportTemplate& reportTemplate,
                           const QHash<QString, std::shared_ptr<DataSource>>& sources,
                           const QHash<QString, QVariant>& variables, const QDate& today,
                           std::function<void()> onPage)
    : m_template(reportTemplate)
    , m_sources(sources)
    , m_variables(variables)
    , m_today(today)
    , m_onPage(std::move(onPage))
{
}

// Pass 0 assumes 1 page; if it makes 3, pass 1 assumes 3, and a matching count stops the loop. The
// sources are closed only after the final pass.
PreparedReport ReportLayout::run()
{
    QHash<QString, RuleExpression> compiled;
    int assumed = 1;
    PreparedReport result;
    for (int pass = 0;; ++pass) {
        // Should the count never settle, the last pass keeps every page of the count it assumed.
        const bool last = pass + 1 == kMaxPasses;
        Pass layout(m_template, m_sources, m_variables, m_today, assumed, last, compiled, m_onPage);
        result = layout.run();
        if (result.pageCount() == assumed || last)
            break;
        assumed = result.pageCount();
    }
    for (const auto& source : m_sources)
        source->close();
    return result;
}

} // namespace report
