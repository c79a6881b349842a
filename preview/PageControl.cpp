/*
 * Builds a paged document from drawing calls and serves it to views, printing, PDF export and
 * image rendering. startDoc opens the document and begins page 1, newPage and endDoc finish the
 * current page by recording its header and footer, and the text, shape, picture and tag calls
 * append items to the last page. Every recorded piece is charged against the page-model limits and
 * a work budget; once either refuses, m_full or the spent budget stops all further recording.
 * Event handlers run through raise, which counts nesting so the document cannot be restarted,
 * paged or reloaded from inside a handler. Zoom and preview-page setters only touch display state
 * and tell the attached view.
 */
#include "preview/PageControl.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "formats/FileFailure.h"
#include "preview/PageRenderer.h"
#include "preview/PdfExport.h"
#include "preview/PrintDocument.h"
#include "preview/VdfFormat.h"

namespace preview {

namespace {

// Font sizes the control keeps: 1/100 point, from 1/100 to 1638 points.
constexpr double kMaxFontSize = 1638.0;

// Rejects non-finite, non-positive and over-limit sizes and leaves `kept` untouched; otherwise
// rounds to hundredths with a floor of 0.01, e.g. 10.004 becomes 10.00 and 0.003 becomes 0.01.
bool keepFontSize(double points, double& kept) {
    if (!std::isfinite(points) || points <= 0 || points > kMaxFontSize) return false;
    kept = std::max(0.01, std::round(points * 100.0) / 100.0);
    return true;
}

// Hash key of a font: name, size in hundredths and three style flags, e.g. name "A" at 10.5 points
// bold italic gives "A|1050BI-".
QString fontKey(const FontSpec& font) {
    return font.name + QLatin1Char('|') + QString::number(std::lround(font.size * 100)) +
           QLatin1Char(font.bold ? 'B' : '-') + QLatin1Char(font.italic ? 'I' : '-') +
           QLatin1Char(font.underline ? 'U' : '-');
}

// Half away from zero, inline (the recording loop runs once a character).
inline long long roundTwips(double value) {
    // The cast truncates toward zero, so the half is added on the value's own side: 2.5 gives 3
    // and -2.5 gives -3.
    return value >= 0 ? static_cast<long long>(value + 0.5) : -static_cast<long long>(0.5 - value);
}

}  // namespace

// The default font is made at once: the first font of a process also loads the font
// database, which belongs to the start-up rather than to the first document.
PageControl::PageControl() {
    m_metrics = m_fonts.share(m_font);
}
PageControl::~PageControl() = default;

// m_eventDepth counts nested handlers; mayChangeDocument refuses document changes while it is
// above zero.
void PageControl::raise(void (PreviewControlEvents::*handler)()) {
    if (!m_events) return;
    ++m_eventDepth;
    (m_events->*handler)();
    --m_eventDepth;
}

void PageControl::notifyDocument() {
    if (m_view) m_view->documentChanged();
}

void PageControl::notifyDisplay() {
    if (m_view) m_view->displayChanged();
}

// Document ------------------------------------------------------------------------------------

void PageControl::reset() {
    // Refused from inside an event handler, like the other calls that replace or page the
    // document.
    if (!mayChangeDocument()) return;
    m_doc.clear();
    m_open = false;
    m_full = false;
    m_itemTotal = m_textTotal = m_tagTotal = m_pixelTotal = 0;
    // The own budget is reset even while a lent budget is in use; the lent one is left as it is.
    m_ownBudget.reset(WorkBudget::kLoad);
    m_fontIndex.clear();
    // Clearing the ring sets every slot back to -1, so indexes of the old document's fonts cannot
    // be found again.
    m_recentFonts = {};
    m_imageIndex.clear();
    // Font indexes restart with the new document, so the cached slot of the current font is stale.
    m_fontSlot = -1;
    m_previewPage = 0;
    notifyDocument();
}

bool PageControl::startDoc() {
    if (!mayChangeDocument()) return false;
    reset();
    m_open = true;
    // The result is ignored on purpose, so a document always has at least one page.
    work().charge(Work::Page);  // the first page is made whatever the budget
    beginPage();
    notifyDocument();
    return true;
}

// The current page is finished, header and footer included, before the limits are checked; when
// they refuse, that page stays last and the document is marked full.
bool PageControl::newPage() {
    if (!m_open || !mayChangeDocument() || m_full) return false;
    finishPage();
    if (m_doc.pages.size() >= PageModelLimits::maxPages || !work().charge(Work::Page)) {
        m_full = true;
        return false;
    }
    beginPage();
    return true;
}

void PageControl::endDoc() {
    if (!m_open || !mayChangeDocument()) return;
    finishPage();
    m_open = false;
    // The input size comes from the budget, which counts what recording was charged.
    m_doc.inputBytes = work().input();
    // After startDoc there is at least one page, so the range 1..pageCount is never empty here.
    m_previewPage = std::clamp(m_previewPage, 1, pageCount());
    raise(&PreviewControlEvents::onEndDoc);
    notifyDocument();
}

void PageControl::refresh() {
    notifyDocument();
}

void PageControl::beginPage() {
    Page page;
    // Paper and orientation in force now, so changing them mid-document affects only later pages.
    page.format = pageFormatFor(m_paperCode, m_orientation);
    if (!m_doc.pages.empty()) {  // pages of a report are alike: no regrowth page after page
        const Page& previous = m_doc.pages.back();
        page.items.reserve(previous.items.size());
        page.text.reserve(previous.text.size());
        page.charX.reserve(previous.charX.size());
    }
    m_doc.pages.push_back(std::move(page));
    // The first page ever begun becomes the preview page; later pages leave the choice alone.
    if (m_previewPage == 0) m_previewPage = 1;
    // Each page starts writing at the top-left margin corner.
    m_curX = m_marginLeft;
    m_curY = m_marginTop;
    // Raised after the page is pushed, so anything the handler prints lands on the new page.
    raise(&PreviewControlEvents::onNewPage);
}

void PageControl::finishPage() {
    // Each event precedes its part, so a handler may still change the header or footer text or
    // font before it is recorded.
    raise(&PreviewControlEvents::onBeforeHeader);
    recordHeaderFooter(m_header, true);
    raise(&PreviewControlEvents::onBeforeFooter);
    recordHeaderFooter(m_footer, false);
}

void PageControl::recordHeaderFooter(const HeaderFooterParts& parts, bool header) {
    if (m_doc.pages.empty()) return;
    const PageFormat& format = m_doc.pages.back().format;
    FontMetrics& metrics = metricsOf(m_headerFooterFont);
    // A header's top sits at the header margin; a footer's top is lifted by the font height so its
    // bottom sits at the footer margin.
    const long long y =
        header ? m_headerMargin
               : static_cast<long long>(format.height) - m_footerMargin - metrics.height();
    const long long left = m_marginLeft;
    const long long right = static_cast<long long>(format.width) - m_marginRight;
    for (int part = 0; part < 3; ++part) {
        const QString& text = parts[part];
        if (text.isEmpty()) continue;
        const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
        const auto length = static_cast<std::size_t>(text.size());
        const double width = metrics.width(units, length);
        long long x = left;
        // Centred between the margins: with left 1440, right 10466 and width 1000, x = 1440 +
        // llround(8026 / 2) = 5453.
        if (part == 1) x = left + std::llround((right - left - width) / 2);
        if (part == 2) x = right - std::llround(width);
        // mayExtend is false, so header and footer parts never merge into a body text run.
        recordText(units, length, clampCoordinate(x), clampCoordinate(y), m_headerFooterFont, 0,
                   false);
    }
}

// Page format --------------------------------------------------------------------------------

void PageControl::setDevice(const QString& deviceName) {
    m_device = resolvePrinterName(deviceName);
}

bool PageControl::setPaperSize(int paperCode) {
    // An unknown code is refused and the paper in force stays.
    if (!isKnownPaperCode(paperCode)) return false;
    m_paperCode = paperCode;
    return true;
}

void PageControl::setOrientation(int orientation) {
    // Any value other than 0 or 1 is ignored.
    if (orientation == 0 || orientation == 1) m_orientation = orientation;
}

void PageControl::setMargins(int top, int bottom, int left, int right) {
    m_marginTop = clampCoordinate(top);
    m_marginBottom = clampCoordinate(bottom);
    m_marginLeft = clampCoordinate(left);
    m_marginRight = clampCoordinate(right);
}

void PageControl::setHeaderFooterFont(const FontSpec& font) {
    FontSpec kept = font;
    // Unlike setFont, a rejected size discards the whole new font, name and styles included.
    if (!keepFontSize(font.size, kept.size)) return;  // a rejected font leaves the old one
    m_headerFooterFont = kept;
}

// Text ---------------------------------------------------------------------------------------

void PageControl::setFont(const FontSpec& font) {
    FontSpec kept = font;
    // A rejected size keeps the current size while the new name and styles still apply.
    if (!keepFontSize(font.size, kept.size)) kept.size = m_font.size;
    // An unchanged font keeps the cached metrics and document slot.
    if (kept == m_font) return;
    m_font = kept;
    m_metrics = nullptr;
    m_fontSlot = -1;
}

// The single-property setters all go through setFont, so size checking and cache invalidation live
// in one place.
void PageControl::setFontName(const QString& name) {
    FontSpec font = m_font;
    font.name = name;
    setFont(font);
}

void PageControl::setFontSize(double points) {
    FontSpec font = m_font;
    font.size = points;
    setFont(font);
}

void PageControl::setFontBold(bool on) {
    FontSpec font = m_font;
    font.bold = on;
    setFont(font);
}

void PageControl::setFontUnderline(bool on) {
    FontSpec font = m_font;
    font.underline = on;
    setFont(font);
}

void PageControl::setFontItalic(bool on) {
    FontSpec font = m_font;
    font.italic = on;
    setFont(font);
}

// Identity, not equality, is tested: only the member m_font uses the lazily rebuilt shared
// metrics; any other spec, even an equal copy, is looked up in the factory.
FontMetrics& PageControl::metricsOf(const FontSpec& font) const {
    if (&font == &m_font) {
        if (!m_metrics) m_metrics = m_fonts.share(m_font);
        return *m_metrics;
    }
    return m_fonts.metrics(font);
}

// Three lookups from cheapest: the cached slot of the current font, the four-entry ring compared
// by value, then the hash by key; a new font is appended with its name truncated, while its key
// keeps the full name.
std::uint16_t PageControl::fontIndex(const FontSpec& font) {
    if (&font == &m_font && m_fontSlot >= 0) return static_cast<std::uint16_t>(m_fontSlot);
    // A text that switches between a few fonts finds them here without building their keys.
    for (const RecentFont& recent : m_recentFonts) {
        if (recent.slot >= 0 && recent.font == font) {
            if (&font == &m_font) m_fontSlot = recent.slot;
            return static_cast<std::uint16_t>(recent.slot);
        }
    }
    const QString key = fontKey(font);
    auto it = m_fontIndex.constFind(key);
    std::uint16_t index = 0;
    if (it != m_fontIndex.constEnd()) {
        index = it.value();
    } else {
        if (m_doc.fonts.size() >= PageModelLimits::maxFonts) {
            m_full = true;
            // Returns index 0 with the document marked full; recordPlaced's following reserve then
            // refuses, so nothing is recorded with that index.
            return 0;
        }
        index = static_cast<std::uint16_t>(m_doc.fonts.size());
        FontSpec stored = font;
        stored.name.truncate(PageModelLimits::maxNameUnits);
        m_doc.fonts.push_back(stored);
        m_fontIndex.insert(key, index);
    }
    if (&font == &m_font) m_fontSlot = index;
    // The ring is overwritten round robin, slots 0,1,2,3,0, so the four latest fonts stay
    // findable.
    m_recentFonts[m_nextRecentFont] = {font, int(index)};
    m_nextRecentFont = (m_nextRecentFont + 1) % m_recentFonts.size();
    return index;
}

bool PageControl::reserve(std::size_t items, std::size_t textUnits) {
    if (m_full) return false;
    WorkBudget& budget = work();
    // The budget is charged for items before characters; if the character charge fails the item
    // charge stays, and the budget is exhausted anyway.
    const bool fits = m_itemTotal + items <= PageModelLimits::maxItems &&
                      m_textTotal + textUnits <= PageModelLimits::maxTextUnits &&
                      budget.charge(Work::Item, items) && budget.charge(Work::Glyph, textUnits);
    if (!fits) {
        m_full = true;
        // Exhausting the budget makes budget().spent() true, so recordText stops before measuring
        // anything more.
        budget.exhaust();
    }
    return fits;
}

double PageControl::recordText(const char16_t* text, std::size_t length, std::int32_t x,
                               std::int32_t y, const FontSpec& font, int angle, bool mayExtend) {
    // Nothing more is recorded: nothing more is measured. What the text holds beyond the
    // paper is not measured either, so only what shows is charged.
    if (m_full || budget().spent()) return 0;
    FontMetrics& metrics = metricsOf(font);
    // A character further from (x, y) than the paper's farthest corner cannot show, however
    // the text is turned: the text ends before it.
    double reach = 0;
    // Reach is the distance to the farthest paper corner: from (0, 0) on a 1000 by 2000 paper it
    // is hypot(1000, 2000), about 2236.
    if (!m_doc.pages.empty()) {
        const PageFormat& format = m_doc.pages.back().format;
        for (const double cx : {0.0, double(format.width)}) {
            for (const double cy : {0.0, double(format.height)}) {
                reach = std::max(reach, std::hypot(cx - x, cy - y));
            }
        }
    }
    // Offsets of the characters from x, measured once.
    m_offsets.resize(length);
    double width = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // The cut is tested before each unit is added and never falls on a low surrogate, so a
        // surrogate pair is not split.
        if (width > reach && !QChar::isLowSurrogate(text[i])) {
            length = i;
            break;
        }
        m_offsets[i] = width;
        // The full original length is passed so the metrics see the whole text around unit i.
        width += metrics.advance(text, length, i);
    }
    // The returned width covers only the kept units, and is returned even when recordPlaced then
    // drops the text as off paper.
    recordPlaced(text, length, x, y, font, metrics.height(), angle, mayExtend, width);
    return width;
}

void PageControl::recordPlaced(const char16_t* text, std::size_t length, std::int32_t x,
                               std::int32_t y, const FontSpec& font, std::int32_t height, int angle,
                               bool mayExtend, double width) {
    if (!m_open || m_doc.pages.empty() || length == 0) return;
    Page& page = m_doc.pages.back();
    const std::int32_t endX = clampCoordinate(x + roundTwips(width));
    // The box is turned by the angle; only a text wholly outside the paper is dropped.
    const QRect box = textBox(x, y, endX - x, height, angle);
    if (isOutsidePaper(page.format, box.left(), box.top(), box.right(), box.bottom())) return;
    // The font is registered before reserve, so it stays in the document's font list even if
    // reserve then refuses.
    const std::uint16_t index = fontIndex(font);
    if (!reserve(1, length)) return;

    TextRun* last = page.items.empty() ? nullptr : std::get_if<TextRun>(&page.items.back());
    // Extending needs both runs horizontal, the same font and line, the last run ending at the end
    // of the page text, and the new x not left of its last character; "A" at x 100 then "B" at x
    // 220 makes one run of two characters.
    const bool extend = mayExtend && last && angle == 0 && last->angle == 0 &&
                        last->font == index && last->y == y && last->count > 0 &&
                        std::size_t(last->first) + last->count == page.text.size() &&
                        x >= page.charX[last->first + last->count - 1];
    if (!extend) {
        TextRun run;
        run.x = x;
        run.y = y;
        run.angle = static_cast<std::int16_t>(angle);
        run.font = index;
        // A run's characters are the slice of page.text starting at `first`.
        run.first = static_cast<std::uint32_t>(page.text.size());
        page.items.emplace_back(run);
        ++m_itemTotal;
        last = &std::get<TextRun>(page.items.back());
    }
    page.text.append(text, length);
    const std::size_t first = page.charX.size();
    page.charX.resize(first + length);
    std::int32_t* positions = page.charX.data() + first;
    for (std::size_t i = 0; i < length; ++i) {
        // charX holds absolute positions, one per UTF-16 unit, rounded from the measured offsets.
        positions[i] = clampCoordinate(x + roundTwips(m_offsets[i]));
    }
    last->count += static_cast<std::uint32_t>(length);
    // The run's end follows its latest piece.
    last->endX = endX;
    m_textTotal += length;
}

void PageControl::printText(const QString& text) {
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const double width =
        recordText(units, static_cast<std::size_t>(text.size()), m_curX, m_curY, m_font, m_angle);
    // The cursor moves by the measured width even when the text fell outside the paper.
    m_curX = clampCoordinate(m_curX + roundTwips(width));
}

void PageControl::printTextOnGrid(const QString& text, std::span<const int> advances) {
    // Text or advances beyond the shorter of the two are ignored; there is no reach cut here.
    const auto length = std::min<std::size_t>(std::size_t(text.size()), advances.size());
    m_offsets.resize(length);
    long long width = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Offsets are running sums: advances 100, 120, 90 give offsets 0, 100, 220 and width 310.
        m_offsets[i] = double(width);
        width += advances[i];
    }
    recordPlaced(reinterpret_cast<const char16_t*>(text.utf16()), length, m_curX, m_curY, m_font,
                 metricsOf(m_font).height(), m_angle, true, double(width));
    m_curX = clampCoordinate(m_curX + width);
}

QSize PageControl::paperSizeTwips() const {
    // The paper in force for the next page, not necessarily that of the current page.
    const PageFormat format = pageFormatFor(m_paperCode, m_orientation);
    return QSize(format.width, format.height);
}

TextExtent PageControl::measureText(const QString& text) const {
    FontMetrics& metrics = metricsOf(m_font);
    const double width =
        metrics.width(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    // Measured with the current font and no cut at the paper's reach; the width is rounded to
    // whole twips.
    return TextExtent{static_cast<int>(std::lround(width)), metrics.height()};
}

void PageControl::setTextAngle(int tenthsOfDegree) {
    // Normalised into 0..3599: -900 becomes 2700 and 3700 becomes 100.
    m_angle = ((tenthsOfDegree % 3600) + 3600) % 3600;
}

// Drawing ------------------------------------------------------------------------------------

void PageControl::setPenWidth(int twips) {
    m_penWidth = std::clamp(twips, 0, 14400);  // at most an inch
}

void PageControl::setPenStyle(int style) {
    // Styles outside 0..5 are ignored and the style in force stays.
    if (style >= 0 && style <= 5) m_penStyle = static_cast<std::uint8_t>(style);
}

void PageControl::setFillStyle(int style) {
    if (style == 0 || style == 1) m_fillStyle = static_cast<std::uint8_t>(style);
}

// Drops items wholly outside the paper; reserve also refuses once the document is full.
bool PageControl::recordItem(const PageItem& item) {
    if (!m_open || m_doc.pages.empty()) return false;
    Page& page = m_doc.pages.back();
    const QRect box = itemBounds(m_doc, page, item);
    if (isOutsidePaper(page.format, box.left(), box.top(), box.right(), box.bottom())) {
        return false;
    }
    if (!reserve(1, 0)) return false;
    page.items.push_back(item);
    ++m_itemTotal;
    return true;
}

void PageControl::drawLine(int x1, int y1, int x2, int y2) {
    // Shapes take the pen and fill in force at the call; later setter calls do not change them.
    Shape shape;
    shape.kind = ShapeKind::Line;
    shape.penStyle = m_penStyle;
    shape.fillStyle = m_fillStyle;
    shape.penWidth = m_penWidth;
    shape.x1 = clampCoordinate(x1), shape.y1 = clampCoordinate(y1);
    shape.x2 = clampCoordinate(x2), shape.y2 = clampCoordinate(y2);
    recordItem(shape);
}

void PageControl::drawEllipse(int x1, int y1, int x2, int y2) {
    Shape shape;
    shape.kind = ShapeKind::Ellipse;
    shape.penStyle = m_penStyle;
    shape.fillStyle = m_fillStyle;
    shape.penWidth = m_penWidth;
    shape.x1 = clampCoordinate(x1), shape.y1 = clampCoordinate(y1);
    shape.x2 = clampCoordinate(x2), shape.y2 = clampCoordinate(y2);
    recordItem(shape);
}

void PageControl::drawPicture(const QImage& picture, int x, int y, int width, int height,
                              const std::shared_ptr<const EncodedPicture>& file) {
    if (picture.isNull() || !m_open || m_doc.pages.empty()) return;
    // The picture's own size at 96 dpi: 15 twips a pixel.
    const long long w = width > 0 ? width : picture.width() * 15LL;
    const long long h = height > 0 ? height : picture.height() * 15LL;
    Picture item;
    item.x = clampCoordinate(x), item.y = clampCoordinate(y);
    item.width = clampCoordinate(w), item.height = clampCoordinate(h);
    const Page& page = m_doc.pages.back();
    // Tested with the unclamped size, so a huge picture is not taken as smaller than it is.
    if (isOutsidePaper(page.format, item.x, item.y, item.x + w, item.y + h)) return;
    // The same image data, identified by its cache key, is stored once and shared by every
    // placement.
    auto it = m_imageIndex.constFind(picture.cacheKey());
    if (it != m_imageIndex.constEnd()) {
        item.image = it.value();
    } else {
        // Pixels are counted only for a newly stored image, so repeated placements cost nothing
        // against the pixel limit.
        const std::size_t pixels = std::size_t(picture.width()) * std::size_t(picture.height());
        if (m_doc.images.size() >= PageModelLimits::maxImages ||
            m_pixelTotal + pixels > PageModelLimits::maxImagePixels) {
            m_full = true;
            return;
        }
        item.image = static_cast<std::uint32_t>(m_doc.images.size());
        m_doc.images.push_back(picture);
        if (file) {
            // pictureFiles grows only when a file is given, so it can be shorter than images;
            // earlier entries without a file are null.
            m_doc.pictureFiles.resize(m_doc.images.size());
            m_doc.pictureFiles.back() = file;
        }
        m_imageIndex.insert(picture.cacheKey(), item.image);
        m_pixelTotal += pixels;
    }
    recordItem(item);
}

// Tags ---------------------------------------------------------------------------------------

void PageControl::beginTag(const QString& text) {
    if (!m_open || m_doc.pages.empty() || m_full) return;
    Page& page = m_doc.pages.back();
    // A tag marks the cursor point; a point outside the paper records nothing.
    if (isOutsidePaper(page.format, m_curX, m_curY, m_curX, m_curY)) return;
    // A tag is charged to the budget as one item.
    if (m_tagTotal >= PageModelLimits::maxTags || !work().charge(Work::Item)) {
        m_full = true;
        return;
    }
    page.tags.push_back(PageTag{text.left(PageModelLimits::maxNameUnits), m_curX, m_curY});
    ++m_tagTotal;
}

// Viewing ------------------------------------------------------------------------------------

void PageControl::setZoom(double percent) {
    if (!std::isfinite(percent)) return;
    const double zoom = std::clamp(percent, m_zoomMin, m_zoomMax);
    // Switching back from a fitted mode counts as a change even when the value stays.
    const bool changed = zoom != m_zoom || m_zoomMode != ZoomMode::Percentage;
    m_zoom = zoom;
    m_zoomMode = ZoomMode::Percentage;
    if (!changed) return;
    notifyDisplay();
    raise(&PreviewControlEvents::onZoomChanged);
}

void PageControl::setFittedZoom(double percent) {
    // Not clamped to the zoom limits and no view notice: the view worked this zoom out itself.
    if (!std::isfinite(percent) || percent <= 0 || percent == m_zoom) return;
    m_zoom = percent;
    raise(&PreviewControlEvents::onZoomChanged);
}

void PageControl::setZoomMode(ZoomMode mode) {
    // Modes outside 0..4 are ignored.
    if (static_cast<int>(mode) < 0 || static_cast<int>(mode) > 4 || mode == m_zoomMode) return;
    m_zoomMode = mode;
    notifyDisplay();
}

void PageControl::setZoomLimits(double minPercent, double maxPercent) {
    if (!std::isfinite(minPercent) || !std::isfinite(maxPercent) || minPercent <= 0 ||
        minPercent > maxPercent) {
        return;
    }
    m_zoomMin = minPercent;
    m_zoomMax = maxPercent;
    // Only a percentage zoom is pulled back inside the new limits; fitted modes keep their zoom.
    if (m_zoomMode == ZoomMode::Percentage && (m_zoom < minPercent || m_zoom > maxPercent)) {
        setZoom(m_zoom);
    }
}

void PageControl::setZoomStep(double percent) {
    if (std::isfinite(percent) && percent > 0) m_zoomStep = percent;
}

void PageControl::setPreviewPage(int page) {
    // With pages, the page is clamped: 7 with 5 pages shows page 5; with none it stays 0.
    const int kept = pageCount() == 0 ? 0 : std::clamp(page, 1, pageCount());
    if (kept == m_previewPage) return;
    m_previewPage = kept;
    notifyDisplay();
    raise(&PreviewControlEvents::onPreviewPageChanged);
}

// Files and devices --------------------------------------------------------------------------

bool PageControl::saveDocument(const QString& path, QString* error) {
    return writeVdfFile(m_doc, path, error);
}

bool PageControl::loadDocument(const QString& path, QString* error) {
    if (!mayChangeDocument()) {
        if (error) *error = DescribeFault(Fault::DocumentBusy);
        return false;
    }
    PageDocument loaded;
    // The own budget starts fresh for the load, while a lent budget keeps its spending.
    if (!m_externalBudget) m_ownBudget.reset(WorkBudget::kLoad);
    if (!readVdfFile(path, loaded, error, &work())) return false;
    // reset() puts the own budget back to its load state, so the spending of the read is copied
    // here and restored after it.
    const WorkBudget spent = work();
    reset();
    if (!m_externalBudget) m_ownBudget = spent;
    m_doc = std::move(loaded);
    m_doc.inputBytes = work().input();
    // Totals are rebuilt from the loaded pages so later limits count what was loaded.
    for (const Page& page : m_doc.pages) {
        m_itemTotal += page.items.size();
        m_textTotal += page.text.size();
        m_tagTotal += page.tags.size();
    }
    for (const QImage& image : m_doc.images) {
        m_pixelTotal += std::size_t(image.width()) * std::size_t(image.height());
    }
    // reset left the document closed; recording needs startDoc, which replaces the loaded pages.
    m_previewPage = m_doc.pages.empty() ? 0 : 1;
    notifyDocument();
    return true;
}

bool PageControl::print(bool showDialog, QString* error) {
    // Without showDialog no dialog is passed, so printing goes straight to m_device.
    return printDocument(m_doc, m_fonts, m_device, showDialog ? m_printDialog : nullptr, error);
}

bool PageControl::exportPdf(const QString& path, const PdfOptions& options, QString* error) {
    return writePdfFile(m_doc, m_fonts, path, options, error);
}

QImage PageControl::renderPage(int page, double dpi) const {
    // A dpi outside (0, 1200] or a page outside 1..pageCount gives a null image.
    if (page < 1 || page > pageCount() || !std::isfinite(dpi) || dpi <= 0 || dpi > 1200) {
        return QImage();
    }
    const PageFormat& format = m_doc.pages[std::size_t(page - 1)].format;
    // 1440 twips per inch: 11906 twips at 96 dpi give lround(793.7) = 794 pixels, never fewer than
    // 1.
    const int w = std::max(1, static_cast<int>(std::lround(format.width * dpi / 1440.0)));
    const int h = std::max(1, static_cast<int>(std::lround(format.height * dpi / 1440.0)));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawPage(painter, m_doc, std::size_t(page - 1), m_fonts, twipsToDevice(dpi, dpi));
    return image;
}

}  // namespace preview
