/*
 * A test double for PreviewControl that keeps every setting in members and appends each drawing
 * call to a public vector tagged with the page it landed on, so tests can inspect the result
 * afterwards. startDoc opens page 1; newPage closes the current page and opens another; endDoc
 * closes the last one. Closing a page fires onBeforeHeader and onBeforeFooter and copies the
 * header and footer settings into that page's record. Each lifecycle call and event is appended to
 * log, so tests can check their order. maxPages caps the page count, and capacityExceeded reports
 * when that cap was hit.
 */
#pragma once
// A preview control with fixed metrics that records what it is asked to draw, for the
// loader and renderer tests. A full-width character (U+2E80 and above, half-width katakana
// excepted) is size x 20 twips wide, any other size x 10; every text is size x 20 high.

#include <QStringList>
#include <cmath>
#include <ostream>
#include <vector>

#include "preview/PreviewControl.h"

namespace preview {

class FakePreviewControl : public PreviewControl {
  public:
    // page holds pages.size() at the moment of drawing, so it is 1-based, and 0 for anything drawn
    // before startDoc.
    struct Text {
        QString text;
        int x = 0, y = 0;
        FontSpec font;
        int angle = 0;
        std::vector<int> advances;  // grid runs only
        int page = 0;
    };
    struct Shape {
        bool ellipse = false;
        int x1, y1, x2, y2;
        int penWidth, penStyle;
        int page;
    };
    struct Picture {
        QSize size;
        int x, y, width, height;
        int page;
    };
    struct Tag {
        QString text;
        int x, y, page;
    };
    struct PageRecord {
        // These defaults are replaced by the control's paper and orientation as soon as beginPage
        // creates the record.
        int paperSize = 9, orientation = 0;
        HeaderFooterParts header, footer;
        int headerMargin = 0, footerMargin = 0;
        FontSpec headerFooterFont;
    };

    // Works per UTF-16 unit, so U+3042 is wide and U+FF71 is narrow. Both surrogates of a
    // character above U+FFFF lie at or above 0x2E80, so such a character counts as two wide units.
    static bool wide(QChar c) {
        return c.unicode() >= 0x2E80 && !(c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F);
    }

    void setEvents(PreviewControlEvents* events) override { m_events = events; }
    // Clears the recorded output but keeps log, measureCount, penChanges, maxPages and every
    // setting such as font, position and paper.
    void reset() override {
        log << "reset";
        pages.clear();
        texts.clear();
        shapes.clear();
        pictures.clear();
        tags.clear();
        m_inDoc = false;
        full = false;
    }
    // Only pages is cleared here, so texts, shapes and pictures from before startDoc stay until
    // reset.
    bool startDoc() override {
        log << "startDoc";
        pages.clear();
        full = false;
        beginPage();
        m_inDoc = true;
        return true;
    }
    bool newPage() override {
        log << "newPage";
        // At the cap, nothing is finished or begun: full is set and false returned. With maxPages
        // 2 and two pages open, a third newPage is refused. Nothing here checks that startDoc ran
        // first.
        if (maxPages > 0 && pageCount() >= maxPages) return !(full = true);
        finishPage();
        beginPage();
        return true;
    }
    void endDoc() override {
        log << "endDoc";
        // Without startDoc there may be no page record for finishPage to write into, so onEndDoc
        // fires without touching pages.
        if (m_inDoc) finishPage();
        m_inDoc = false;
        if (m_events) m_events->onEndDoc();
    }
    void refresh() override { log << "refresh"; }
    void setDevice(const QString& name) override { m_device = name; }
    QString device() const override { return m_device; }
    bool setPaperSize(int code) override {
        m_paper = code;
        return true;
    }
    int paperSize() const override { return m_paper; }
    void setOrientation(int o) override {
        log << QStringLiteral("orientation %1").arg(o);
        m_orientation = o;
    }
    int orientation() const override { return m_orientation; }
    void setMargins(int top, int bottom, int left, int right) override {
        m_margins = {top, bottom, left, right};
    }
    int marginTop() const override { return m_margins[0]; }
    int marginBottom() const override { return m_margins[1]; }
    int marginLeft() const override { return m_margins[2]; }
    int marginRight() const override { return m_margins[3]; }
    void setHeader(const HeaderFooterParts& parts) override { m_header = parts; }
    void setFooter(const HeaderFooterParts& parts) override { m_footer = parts; }
    void setHeaderMargin(int twips) override { m_headerMargin = twips; }
    void setFooterMargin(int twips) override { m_footerMargin = twips; }
    void setHeaderFooterFont(const FontSpec& font) override { m_hfFont = font; }

    void setFont(const FontSpec& font) override { m_font = font; }
    FontSpec font() const override { return m_font; }
    void setFontName(const QString& name) override { m_font.name = name; }
    void setFontSize(double points) override {
        // Zero, negative, NaN and infinite sizes leave the previous size in place.
        if (points > 0 && std::isfinite(points)) m_font.size = points;
    }
    void setFontBold(bool on) override { m_font.bold = on; }
    void setFontUnderline(bool on) override { m_font.underline = on; }
    int currentX() const override { return m_x; }
    int currentY() const override { return m_y; }
    void setCurrentX(int x) override { m_x = x; }
    void setCurrentY(int y) override { m_y = y; }
    void printText(const QString& text) override {
        texts.push_back({text, m_x, m_y, m_font, m_angle, {}, currentPage()});
        // Advances by the measured width, so each printText also raises measureCount.
        m_x += measureText(text).width;
    }
    void printTextOnGrid(const QString& text, std::span<const int> advances) override {
        texts.push_back(
            {text, m_x, m_y, m_font, m_angle, {advances.begin(), advances.end()}, currentPage()});
        // A grid run moves by the sum of its given advances, not by the measured width.
        for (int a : advances) m_x += a;
    }
    TextExtent measureText(const QString& text) const override {
        ++measureCount;
        double width = 0;
        // At 12 points, "Aあ" measures 120 + 240 = 360 twips wide and 240 high.
        for (QChar c : text) width += m_font.size * (wide(c) ? 20 : 10);
        return {static_cast<int>(std::lround(width)),
                static_cast<int>(std::lround(m_font.size * 20))};
    }
    void setTextAngle(int tenths) override { m_angle = tenths; }
    int textAngle() const override { return m_angle; }

    void setPenWidth(int twips) override {
        m_penWidth = twips;
        // Counts calls, not changes: setting the same width twice counts two.
        ++penChanges;
    }
    void setPenStyle(int style) override {
        m_penStyle = style;
        ++penChanges;
    }
    void setFillStyle(int style) override { fillStyle = style; }
    void drawLine(int x1, int y1, int x2, int y2) override {
        // Pen width and style are captured at drawing time, so later pen changes don't alter
        // recorded shapes.
        shapes.push_back({false, x1, y1, x2, y2, m_penWidth, m_penStyle, currentPage()});
    }
    void drawEllipse(int x1, int y1, int x2, int y2) override {
        shapes.push_back({true, x1, y1, x2, y2, m_penWidth, m_penStyle, currentPage()});
    }
    void drawPicture(const QImage& picture, int x, int y, int width, int height,
                     const std::shared_ptr<const EncodedPicture>&) override {
        pictures.push_back({picture.size(), x, y, width, height, currentPage()});
    }
    // Records the current print position; endTag records nothing, so tags are not paired.
    void beginTag(const QString& text) override { tags.push_back({text, m_x, m_y, currentPage()}); }
    void endTag() override {}

    double zoom() const override { return m_zoom; }
    void setZoom(double percent) override { m_zoom = percent; }
    ZoomMode zoomMode() const override { return m_zoomMode; }
    void setZoomMode(ZoomMode mode) override { m_zoomMode = mode; }
    void setZoomLimits(double, double) override {}
    double zoomMin() const override { return 25; }
    double zoomMax() const override { return 150; }
    void setZoomStep(double) override {}
    double zoomStep() const override { return 25; }
    // Reports page 1 whenever any page exists, and setPreviewPage has no effect on it.
    int previewPage() const override { return pages.empty() ? 0 : 1; }
    void setPreviewPage(int) override {}
    int pageCount() const override { return static_cast<int>(pages.size()); }
    bool capacityExceeded() const override { return full; }
    // Equals pageCount because pages are only ever appended, so the current page is always the
    // last one begun.
    int currentPage() const override { return static_cast<int>(pages.size()); }
    bool saveDocument(const QString&, QString*) override { return false; }
    // Always fails and gives the same error text, but logs the path so tests can see the attempt.
    bool loadDocument(const QString& path, QString* error) override {
        log << "loadDocument " + path;
        if (error) *error = QStringLiteral("not a VDF file");
        return false;
    }

    // Texts of one page joined in drawing order, for quick checks.
    QStringList textsOfPage(int page) const {
        QStringList out;
        for (const Text& t : texts) {
            if (t.page == page) out << t.text;
        }
        return out;
    }

    QStringList log;
    std::vector<PageRecord> pages;
    std::vector<Text> texts;
    std::vector<Shape> shapes;
    std::vector<Picture> pictures;
    std::vector<Tag> tags;
    int fillStyle = 0;
    int penChanges = 0;
    // mutable so the const measureText can count its calls.
    mutable int measureCount = 0;
    int maxPages = 0;  // pages the control takes; 0 no limit
    bool full = false;

  private:
    // The record takes paper and orientation as they stand now, so later changes only reach pages
    // begun afterwards. onNewPage fires after the push, so a handler sees currentPage as the new
    // page's number.
    void beginPage() {
        PageRecord record;
        record.paperSize = m_paper;
        record.orientation = m_orientation;
        pages.push_back(record);
        log << "onNewPage";
        if (m_events) m_events->onNewPage();
    }
    // Settings are copied after each event so a handler can still change the header or footer for
    // this page. The header-footer font is taken after onBeforeHeader, so a font set in
    // onBeforeFooter reaches only later pages. Needs at least one page record.
    void finishPage() {
        log << "onBeforeHeader";
        if (m_events) m_events->onBeforeHeader();
        PageRecord& page = pages.back();
        page.header = m_header;
        page.headerMargin = m_headerMargin;
        page.headerFooterFont = m_hfFont;
        log << "onBeforeFooter";
        if (m_events) m_events->onBeforeFooter();
        page.footer = m_footer;
        page.footerMargin = m_footerMargin;
    }

    PreviewControlEvents* m_events = nullptr;
    bool m_inDoc = false;
    QString m_device;
    int m_paper = 9, m_orientation = 0;
    std::array<int, 4> m_margins{};
    HeaderFooterParts m_header, m_footer;
    int m_headerMargin = 0, m_footerMargin = 0;
    FontSpec m_hfFont;
    FontSpec m_font;
    int m_x = 0, m_y = 0, m_angle = 0;
    int m_penWidth = 0, m_penStyle = 0;
    double m_zoom = 100;
    ZoomMode m_zoomMode = ZoomMode::Percentage;
};

}  // namespace preview

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
