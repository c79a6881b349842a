/*
 * Builds a word-processing (.docx) package in memory and writes it out. Typed text collects in an
 * open run under the current run format. A format change, a picture or a paragraph end flushes
 * that run into m_runs, and closing a paragraph appends its XML to m_body, so only the open
 * paragraph is kept as structures. Pictures are encoded once into m_media, whose order fixes their
 * relationship id and file name. package() joins a fixed head, m_body and a tail that closes the
 * open paragraph and the last section, then zips them with the styles, settings, relationship and
 * media parts; finish() either replaces the output file or writes a temporary file and opens it
 * with the desktop.
 */
#include "pagesetup/DocxDocument.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <QBuffer>
#include <QXmlStreamWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "formats/EncodedPicture.h"
#include "formats/FileFailure.h"
#include "formats/PictureStorage.h"
#include "foundation/Numeric.h"
#include "foundation/SafeFile.h"
#include "foundation/TempFile.h"

namespace word {

namespace {

// A4 paper in twips (a twentieth of a point, as the margins below convert with points * 20); a
// landscape section swaps width and height.
constexpr int kA4WidthTwips = 11906;
constexpr int kA4HeightTwips = 16838;
// Drawing sizes are in EMU, 12700 to the point, so 100 pt becomes 1,270,000; kLargestEmu is the
// bound every extent and offset is clamped to.
constexpr double kEmuPerPoint = 12700;
constexpr long long kLargestEmu = 27273042316LL;
constexpr int kPictureDotsPerMeter = 3780;  // 96 dpi

// Declared as xmlns:w on the root of the document, styles and settings parts; every literal w:
// element name written elsewhere depends on it.
const QString kMainNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kRelationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
// A relationship's type is this prefix plus a short name, such as "styles" or "image".
const QString kRelationshipType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

// Whole numbers for the file: half to even, limited to what the attribute holds.
long long Whole(double value, long long lo, long long hi) {
    // NaN or an infinity gives the low bound instead of reaching the conversion.
    if (!std::isfinite(value)) return lo;
    // nearbyint in the default rounding mode rounds half to even: 20.5 becomes 20 and 21.5 becomes
    // 22.
    return std::clamp(static_cast<long long>(std::nearbyint(value)), lo, hi);
}

// The text without the characters XML cannot hold: controls (but TAB and form feed in a run's
// text, which the run turns into elements), U+FFFE and U+FFFF; a lone surrogate becomes U+FFFD.
QString XmlText(const QString& text, bool runText = false) {
    // Reserving the input's size is enough, since each unit is kept, dropped or replaced one for
    // one.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is copied as two units and both are consumed, so the next branch sees only
        // unpaired halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
        } else if ((c.unicode() >= 0x20 && c.unicode() < 0xFFFE) ||
                   (runText && (c == u'\t' || c == u'\f'))) {
            // Kept are U+0020 to U+FFFD, so LF and CR are dropped too; TAB and form feed are kept
            // only when runText is set. For example, "a\x01b" gives "ab".
            out += c;
        }
    }
    return out;
}

// One part of the package: a writer over its bytes, the XML declaration written.
class Part {
  public:
    // m_bytes is declared before m_xml, so it exists when the writer is pointed at it; the
    // declaration is written with standalone="yes".
    Part() : m_xml(&m_bytes) { m_xml.writeStartDocument(QStringLiteral("1.0"), true); }
    QXmlStreamWriter& xml() { return m_xml; }
    // writeEndDocument closes every element still open, so a caller may leave its root element
    // open.
    QByteArray finish() {
        m_xml.writeEndDocument();
        return m_bytes;
    }

  private:
    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
};

// An element with attributes and nothing inside.
void Empty(QXmlStreamWriter& xml, const QString& name,
           std::initializer_list<std::pair<const char*, QString>> attributes = {}) {
    // Attributes written after writeEmptyElement go on that element; the writer closes it at the
    // next element or at the end.
    xml.writeEmptyElement(name);
    for (const auto& [attribute, value] : attributes)
        xml.writeAttribute(QLatin1String(attribute), value);
}

QString Num(long long value) {
    return QString::number(value);
}

// <w:val="..."/> elements, the most common kind.
void Val(QXmlStreamWriter& xml, const QString& name, const QString& value) {
    Empty(xml, name, {{"w:val", value}});
}

void WriteRunProperties(QXmlStreamWriter& xml, const std::optional<double>& size, bool bold,
                        bool underline, int raise) {
    // A run with nothing to set gets no w:rPr at all, so plain runs stay bare.
    if (!bold && raise == 0 && !size && !underline) return;
    xml.writeStartElement(QStringLiteral("w:rPr"));
    if (bold) Empty(xml, QStringLiteral("w:b"));
    // w:position counts half-points: a raise of 3 pt becomes 6, clamped to ±3168.
    if (raise != 0) Val(xml, QStringLiteral("w:position"), Num(Whole(raise * 2.0, -3168, 3168)));
    if (size) {
        // Also in half-points: 10.5 pt gives 21 and 10.25 pt gives 20 (half to even), clamped to
        // 1..3276. The same value is written for complex scripts.
        const QString half = Num(Whole(*size * 2, 1, 3276));
        Val(xml, QStringLiteral("w:sz"), half);
        Val(xml, QStringLiteral("w:szCs"), half);
    }
    if (underline) Val(xml, QStringLiteral("w:u"), QStringLiteral("single"));
    xml.writeEndElement();
}

// Run content: text in <w:t xml:space="preserve">, a TAB as <w:tab/>, a form feed as a page
// break.
void WriteRunText(QXmlStreamWriter& xml, const QString& text) {
    // from marks the start of the text not yet written; each TAB or form feed ends a slice.
    qsizetype from = 0;
    const auto flushText = [&](qsizetype to) {
        if (to > from) {
            // xml:space="preserve" keeps the slice's leading, trailing and repeated spaces.
            xml.writeStartElement(QStringLiteral("w:t"));
            xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            xml.writeCharacters(text.mid(from, to - from));
            xml.writeEndElement();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\t' && text[i] != u'\f') continue;
        flushText(i);
        if (text[i] == u'\t')
            Empty(xml, QStringLiteral("w:tab"));
        else
            Empty(xml, QStringLiteral("w:br"), {{"w:type", QStringLiteral("page")}});
        // Example: "A\tB\fC" gives t A, tab, t B, a page break, t C. Adjacent controls write no
        // empty w:t, because flushText skips empty slices.
        from = i + 1;
    }
    flushText(text.size());
}

void WriteSectionProperties(QXmlStreamWriter& xml, const PageSetup& section) {
    // Only orientation 1 is landscape; any other value gives portrait.
    const bool landscape = section.orientation == 1;
    const int w = landscape ? kA4HeightTwips : kA4WidthTwips;
    const int h = landscape ? kA4WidthTwips : kA4HeightTwips;
    xml.writeStartElement(QStringLiteral("w:sectPr"));
    xml.writeEmptyElement(QStringLiteral("w:pgSz"));
    xml.writeAttribute(QStringLiteral("w:w"), Num(w));
    xml.writeAttribute(QStringLiteral("w:h"), Num(h));
    if (landscape) xml.writeAttribute(QStringLiteral("w:orient"), QStringLiteral("landscape"));
    // Margins stay on the paper: at least 0 and together below its size.
    const auto twips = [](double points, int limit) { return Whole(points * 20, 0, limit); };
    // Each margin is clamped in twips, so top + bottom and left + right stay at most one below the
    // paper. With a portrait h of 16838 and a 72 pt top (1440), the bottom may reach 15397. A top
    // of 1000 pt is cut to 16837 and leaves the bottom at 0.
    const long long top = twips(section.topMargin, h - 1);
    const long long bottom = twips(section.bottomMargin, h - 1 - top);
    const long long left = twips(section.leftMargin, w - 1);
    const long long right = twips(section.rightMargin, w - 1 - left);
    // The header, footer and gutter distances are fixed at 0.
    const QString zero = QStringLiteral("0");
    Empty(xml, QStringLiteral("w:pgMar"),
          {{"w:top", Num(top)},
           {"w:right", Num(right)},
           {"w:bottom", Num(bottom)},
           {"w:left", Num(left)},
           {"w:header", zero},
           {"w:footer", zero},
           {"w:gutter", zero}});
    xml.writeEndElement();
}

}  // namespace

// The desktop may be null; finish() then still writes the temporary file but returns false.
DocxDocument::DocxDocument(const WordDesktop* desktop) : m_desktop(desktop) {
    newDocument();
}

// Resets every piece of typed and stored state, so one object can start a fresh document.
void DocxDocument::newDocument() {
    m_viewType = 0;
    m_styleFont.reset();
    m_section = PageSetup{};
    // The default section has margins of 72 pt (one inch) on all four sides until setPageSetup
    // replaces them.
    m_section.topMargin = m_section.bottomMargin = 72;
    m_section.leftMargin = m_section.rightMargin = 72;
    m_paragraph = ParagraphFormat{};
    m_format = RunFormat{};
    m_runFormat = RunFormat{};
    m_runText.clear();
    m_runs.clear();
    m_body.clear();
    m_media.clear();
    m_mediaIds.clear();
    m_drawingCount = 0;
}

void DocxDocument::setViewType(int viewType) {
    m_viewType = viewType;
}

void DocxDocument::setPageSetup(const PageSetup& setup) {
    // The setup is held for the section being typed. It is written when that section ends
    // (insertSectionBreak) or in the tail, so it must be set before the section's break.
    m_section = setup;
}

void DocxDocument::insertSectionBreak() {
    // The paragraph that ends here carries m_section as its section properties, which describe the
    // section before the break.
    closeParagraph(true);
}

void DocxDocument::insertPageBreak() {
    // Typed as a form feed so it stays in the current run; WriteRunText turns it into a page-break
    // element.
    typeText(QStringLiteral("\f"));
}

bool DocxDocument::setStyleFont(const QString& styleName, const StyleFont& font) {
    // Only the Normal style is known; any other name returns false and changes nothing.
    if (styleName != kNormalStyleName) return false;
    m_styleFont = font;
    return true;
}

bool DocxDocument::applyStyle(const QString& styleName) {
    if (styleName != kNormalStyleName) return false;
    // Marks the paragraph with pStyle "a", the id stylesXml gives Normal. The mark stays on the
    // following paragraphs, because closeParagraph keeps m_paragraph.
    m_paragraph.styled = true;
    return true;
}

void DocxDocument::setAutoSpace(bool latin, bool digits) {
    m_paragraph.autoSpaceLatin = latin;
    m_paragraph.autoSpaceDigits = digits;
}

void DocxDocument::setLineSpacingRule(LineSpacingRule rule) {
    m_paragraph.rule = rule;
    // Single spacing fixes the pitch at 12 pt; Exactly keeps the last spacing that was set.
    if (rule == LineSpacingRule::Single) m_paragraph.spacing = 12;
}

void DocxDocument::setLineSpacing(double points) {
    // Zero, negative or non-finite values are ignored, and the previous spacing stays.
    if (std::isfinite(points) && points > 0) m_paragraph.spacing = points;
}

void DocxDocument::setFontSize(double points) {
    // Ignored unless positive and finite. The size takes effect at the next typed text, which
    // starts a new run if the format differs.
    if (std::isfinite(points) && points > 0) m_format.size = points;
}

void DocxDocument::setBold(bool on) {
    m_format.bold = on;
}

void DocxDocument::setUnderline(bool on) {
    m_format.underline = on;
}

void DocxDocument::setRaise(int points) {
    m_format.raise = points;
}

void DocxDocument::typeText(const QString& text) {
    // Empty text neither flushes the run nor adopts a changed format.
    if (text.isEmpty()) return;
    // A format that changed since the run began flushes the run, so setters split runs only when
    // text follows. For example, setBold(true) and then typing "x" ends the plain run and starts a
    // bold one.
    if (!(m_runFormat == m_format)) flushRun();
    m_runFormat = m_format;
    m_runText += text;
}

void DocxDocument::newParagraph() {
    closeParagraph(false);
}

void DocxDocument::flushRun() {
    // Controls are removed here. A run left empty is dropped, though its text is cleared either
    // way.
    QString text = XmlText(m_runText, true);
    m_runText.clear();
    if (text.isEmpty()) return;
    m_runs.push_back({m_runFormat, std::move(text), std::nullopt});
}

void DocxDocument::closeParagraph(bool endsSection) {
    // The open run is flushed first, so its text lands in this paragraph.
    flushRun();
    QBuffer body(&m_body);
    // Append mode adds the paragraph after what m_body already holds. A fresh writer with no
    // document start writes only the fragment, whose w: prefixes are bound later by documentHead.
    body.open(QIODevice::Append);
    QXmlStreamWriter xml(&body);
    // Section properties go in only when a section ends here.
    WriteParagraph(xml, m_paragraph, endsSection ? std::optional(m_section) : std::nullopt, m_runs,
                   {}, {});
    // The runs are cleared, but the paragraph and run formats carry on into the next paragraph.
    m_runs.clear();
}

QString DocxDocument::addPicture(const QImage& picture, const PictureFile& file) {
    // A null picture gives an empty id, which insertPicture reports as false.
    if (picture.isNull()) return {};
    // The same picture placed again refers to its one copy in the package.
    if (const auto known = m_mediaIds.constFind(picture.cacheKey()); known != m_mediaIds.constEnd())
        return known.value();
    Media media;
    // An already encoded file with the same dimensions is stored as it is, without encoding again;
    // a missing file or a size mismatch falls through to encoding.
    if (file && file->width == picture.width() && file->height == picture.height()) {
        media.file = file;
        media.jpeg = file->kind == preview::EncodedPicture::Kind::Jpeg;
        // fromRawData points into the file's bytes without copying them; media.file holds that
        // file alongside them.
        media.bytes = QByteArray::fromRawData(file->bytes.data(), qsizetype(file->bytes.size()));
        m_media.push_back(std::move(media));
        // Ids count from 1 in push order: the i-th media is rIdImage(i+1), the numbering package()
        // relies on for its relationships and file names.
        const QString id = QStringLiteral("rIdImage%1").arg(m_media.size());
        m_mediaIds.insert(picture.cacheKey(), id);
        return id;
    }
    // More than 8 bits a channel is more than the document shows: stored with 8, half the
    // bytes to encode and keep.
    QImage image = picture.depth() <= 32
                       ? picture
                       : picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                           : QImage::Format_RGB32);
    // 96 dpi is recorded in the encoded file.
    image.setDotsPerMeterX(kPictureDotsPerMeter);
    image.setDotsPerMeterY(kPictureDotsPerMeter);
    // StorageFor picks JPEG or PNG; the choice also decides the extension package() gives this
    // media.
    media.jpeg = preview::StorageFor(image) == preview::PictureStorage::Jpeg;
    QBuffer buffer(&media.bytes);
    // A failed encode adds nothing and returns an empty id.
    if (!buffer.open(QIODevice::WriteOnly) ||
        !image.save(&buffer, media.jpeg ? "JPEG" : "PNG", media.jpeg ? preview::kJpegQuality : -1))
        return {};
    m_media.push_back(std::move(media));
    const QString id = QStringLiteral("rIdImage%1").arg(m_media.size());
    m_mediaIds.insert(picture.cacheKey(), id);
    return id;
}

bool DocxDocument::insertPicture(const QImage& picture, QSizeF size,
                                 std::optional<double> floatingLeft, const PictureFile& file) {
    // The picture is stored or found before anything is flushed, so a refused picture leaves the
    // open run untouched.
    const QString relId = addPicture(picture, file);
    if (relId.isEmpty()) return false;
    // Flushing keeps the text typed before the picture ahead of it in the paragraph.
    flushRun();
    // Each placement gets its own drawing id, counting from 1, even when the media is shared; the
    // run takes the current format.
    m_runs.push_back({m_format, {}, Drawing{relId, size, ++m_drawingCount, floatingLeft}});
    return true;
}

bool DocxDocument::insertInlinePicture(const QImage& picture, QSizeF size,
                                       const PictureFile& file) {
    // The negated test also refuses NaN sizes.
    if (!(size.width() > 0 && size.height() > 0)) return false;
    return insertPicture(picture, size, std::nullopt, file);
}

bool DocxDocument::insertFloatingPicture(const QImage& picture, QSizeF size, double left,
                                         const PictureFile& file) {
    // A floating picture also needs a finite left offset.
    if (!(size.width() > 0 && size.height() > 0) || !std::isfinite(left)) return false;
    return insertPicture(picture, size, left, file);
}

namespace {

void WriteDrawing(QXmlStreamWriter& xml, const QString& relId, QSizeF size, int id,
                  std::optional<double> floatingLeft) {
    // Extents in EMU, at least 1: a 150 x 100 pt picture is 1,905,000 x 1,270,000.
    const QString cx = Num(Whole(size.width() * kEmuPerPoint, 1, kLargestEmu));
    const QString cy = Num(Whole(size.height() * kEmuPerPoint, 1, kLargestEmu));
    const QString zero = QStringLiteral("0");
    xml.writeStartElement(QStringLiteral("w:drawing"));
    // A floating picture is anchored behind the text with no wrapping. Its left offset is measured
    // from the column and its top sits at the paragraph.
    if (floatingLeft) {
        xml.writeStartElement(QStringLiteral("wp:anchor"));
        for (const char* name : {"distT", "distB", "distL", "distR", "simplePos"})
            xml.writeAttribute(QLatin1String(name), zero);
        // The drawing id also serves as relativeHeight, which orders overlapping anchored pictures
        // by placement.
        xml.writeAttribute(QStringLiteral("relativeHeight"), Num(id));
        xml.writeAttribute(QStringLiteral("behindDoc"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("locked"), zero);
        xml.writeAttribute(QStringLiteral("layoutInCell"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("allowOverlap"), QStringLiteral("1"));
        Empty(xml, QStringLiteral("wp:simplePos"), {{"x", zero}, {"y", zero}});
        // The left offset may be negative, so it is clamped on both sides.
        const QString left = Num(Whole(*floatingLeft * kEmuPerPoint, -kLargestEmu, kLargestEmu));
        xml.writeStartElement(QStringLiteral("wp:positionH"));
        xml.writeAttribute(QStringLiteral("relativeFrom"), QStringLiteral("column"));
        xml.writeTextElement(QStringLiteral("wp:posOffset"), left);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("wp:positionV"));
        xml.writeAttribute(QStringLiteral("relativeFrom"), QStringLiteral("paragraph"));
        xml.writeTextElement(QStringLiteral("wp:posOffset"), zero);
        xml.writeEndElement();
    } else {
        // An inline picture sits in the line like a character, with no distance to the text.
        xml.writeStartElement(QStringLiteral("wp:inline"));
        for (const char* name : {"distT", "distB", "distL", "distR"})
            xml.writeAttribute(QLatin1String(name), zero);
    }
    Empty(xml, QStringLiteral("wp:extent"), {{"cx", cx}, {"cy", cy}});
    Empty(xml, QStringLiteral("wp:effectExtent"),
          {{"l", zero}, {"t", zero}, {"r", zero}, {"b", zero}});
    if (floatingLeft) Empty(xml, QStringLiteral("wp:wrapNone"));
    const QString name = QStringLiteral("Picture %1").arg(id);
    // docPr and cNvPr share the drawing id and its name.
    Empty(xml, QStringLiteral("wp:docPr"), {{"id", Num(id)}, {"name", name}});
    xml.writeStartElement(QStringLiteral("wp:cNvGraphicFramePr"));
    Empty(xml, QStringLiteral("a:graphicFrameLocks"), {{"noChangeAspect", QStringLiteral("1")}});
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("a:graphic"));
    xml.writeStartElement(QStringLiteral("a:graphicData"));
    xml.writeAttribute(QStringLiteral("uri"),
                       QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture"));
    xml.writeStartElement(QStringLiteral("pic:pic"));
    xml.writeStartElement(QStringLiteral("pic:nvPicPr"));
    Empty(xml, QStringLiteral("pic:cNvPr"), {{"id", Num(id)}, {"name", name}});
    Empty(xml, QStringLiteral("pic:cNvPicPr"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("pic:blipFill"));
    // r:embed names the relationship from addPicture, which package() maps to the media file.
    Empty(xml, QStringLiteral("a:blip"), {{"r:embed", relId}});
    xml.writeStartElement(QStringLiteral("a:stretch"));
    Empty(xml, QStringLiteral("a:fillRect"));
    xml.writeEndElement();
    xml.writeEndElement();  // pic:blipFill
    xml.writeStartElement(QStringLiteral("pic:spPr"));
    xml.writeStartElement(QStringLiteral("a:xfrm"));
    // The shape transform repeats the extent, with no offset.
    Empty(xml, QStringLiteral("a:off"), {{"x", zero}, {"y", zero}});
    Empty(xml, QStringLiteral("a:ext"), {{"cx", cx}, {"cy", cy}});
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("a:prstGeom"));
    xml.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
    Empty(xml, QStringLiteral("a:avLst"));
    xml.writeEndElement();
    xml.writeEndElement();  // pic:spPr
    xml.writeEndElement();  // pic:pic
    xml.writeEndElement();  // a:graphicData
    xml.writeEndElement();  // a:graphic
    xml.writeEndElement();  // wp:inline or wp:anchor
    xml.writeEndElement();  // w:drawing
}

}  // namespace

// Writes one w:p: paragraph properties when any are needed, then the closed runs, then openText as
// one more run in openFormat (the still-open run passed in by documentTail).
void DocxDocument::WriteParagraph(QXmlStreamWriter& xml, const ParagraphFormat& format,
                                  const std::optional<PageSetup>& endsSection,
                                  const std::vector<Run>& runs, const QString& openText,
                                  const RunFormat& openFormat) {
    xml.writeStartElement(QStringLiteral("w:p"));
    // Properties are written only when the paragraph is styled, an auto space is off, a spacing
    // rule is set or a section ends; a default paragraph stays bare.
    const bool properties = format.styled || !format.autoSpaceLatin || !format.autoSpaceDigits ||
                            format.rule || endsSection;
    if (properties) {
        xml.writeStartElement(QStringLiteral("w:pPr"));
        if (format.styled) Val(xml, QStringLiteral("w:pStyle"), QStringLiteral("a"));
        if (!format.autoSpaceLatin) Val(xml, QStringLiteral("w:autoSpaceDE"), QStringLiteral("0"));
        if (!format.autoSpaceDigits) Val(xml, QStringLiteral("w:autoSpaceDN"), QStringLiteral("0"));
        // Exact spacing in twips: 15 pt gives 300, clamped to 1..31680.
        if (format.rule == LineSpacingRule::Exactly) {
            Empty(xml, QStringLiteral("w:spacing"),
                  {{"w:line", Num(Whole(format.spacing * 20, 1, 31680))},
                   {"w:lineRule", QStringLiteral("exact")}});
        } else if (format.rule == LineSpacingRule::Single) {
            // Single spacing is 240 under the auto rule, which is one line.
            Empty(xml, QStringLiteral("w:spacing"),
                  {{"w:line", QStringLiteral("240")}, {"w:lineRule", QStringLiteral("auto")}});
        }
        // The section properties come last inside w:pPr.
        if (endsSection) WriteSectionProperties(xml, *endsSection);
        xml.writeEndElement();
    }
    const auto writeRun = [&xml](const RunFormat& f, const QString& text,
                                 const std::optional<Drawing>& drawing) {
        xml.writeStartElement(QStringLiteral("w:r"));
        WriteRunProperties(xml, f.size, f.bold, f.underline, f.raise);
        if (drawing)
            WriteDrawing(xml, drawing->relId, drawing->size, drawing->id, drawing->floatingLeft);
        else
            WriteRunText(xml, text);
        xml.writeEndElement();
    };
    for (const Run& run : runs) writeRun(run.format, run.text, run.drawing);
    // Empty open text writes no run.
    if (!openText.isEmpty()) writeRun(openFormat, openText, std::nullopt);
    xml.writeEndElement();
}

// Declares every prefix the body uses and leaves w:document and w:body open for the body and the
// tail.
QByteArray DocxDocument::documentHead() const {
    QByteArray head;
    QXmlStreamWriter xml(&head);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("w:document"));
    xml.writeAttribute(QStringLiteral("xmlns:w"), kMainNamespace);
    xml.writeAttribute(
        QStringLiteral("xmlns:r"),
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"));
    xml.writeAttribute(
        QStringLiteral("xmlns:wp"),
        QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"));
    xml.writeAttribute(QStringLiteral("xmlns:a"),
                       QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main"));
    xml.writeAttribute(QStringLiteral("xmlns:pic"),
                       QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture"));
    xml.writeStartElement(QStringLiteral("w:body"));
    xml.writeCharacters(QString());  // closes the start tag
    return head;
}

QByteArray DocxDocument::documentTail() const {
    // The open paragraph and the last section close here, so the document can be written at
    // any time and typing may go on afterwards.
    QByteArray tail;
    QXmlStreamWriter xml(&tail);
    // Written from the current state without changing it: the open paragraph, even when empty,
    // with its open run text filtered as flushRun would filter it.
    WriteParagraph(xml, m_paragraph, std::nullopt, m_runs, XmlText(m_runText, true), m_runFormat);
    // The last section's properties follow the last paragraph directly inside w:body.
    WriteSectionProperties(xml, m_section);
    // These literal closing tags end the elements documentHead left open.
    return tail + "</w:body></w:document>\n";
}

QByteArray DocxDocument::documentXml() const {
    // The same bytes package() zips, joined into one array.
    return documentHead() + m_body + documentTail();
}

QByteArray DocxDocument::stylesXml() const {
    Part part;
    QXmlStreamWriter& xml = part.xml();
    xml.writeStartElement(QStringLiteral("w:styles"));
    xml.writeAttribute(QStringLiteral("xmlns:w"), kMainNamespace);
    // The document defaults give no space after a paragraph and single line spacing, which the
    // Normal style inherits.
    xml.writeStartElement(QStringLiteral("w:docDefaults"));
    xml.writeStartElement(QStringLiteral("w:rPrDefault"));
    xml.writeStartElement(QStringLiteral("w:rPr"));
    Val(xml, QStringLiteral("w:kern"), QStringLiteral("2"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("w:pPrDefault"));
    xml.writeStartElement(QStringLiteral("w:pPr"));
    Empty(xml, QStringLiteral("w:spacing"),
          {{"w:after", QStringLiteral("0")},
           {"w:line", QStringLiteral("240")},
           {"w:lineRule", QStringLiteral("auto")}});
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();  // w:docDefaults

    // A default style of a type, its id and name.
    const auto startStyle = [&xml](const char* type, const char* id, const char* name) {
        xml.writeStartElement(QStringLiteral("w:style"));
        xml.writeAttribute(QStringLiteral("w:type"), QLatin1String(type));
        xml.writeAttribute(QStringLiteral("w:default"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("w:styleId"), QLatin1String(id));
        Val(xml, QStringLiteral("w:name"), QLatin1String(name));
    };
    // The built-in Normal style, which a Japanese word processor names 標準.
    startStyle("paragraph", "a", "Normal");
    Empty(xml, QStringLiteral("w:qFormat"));
    xml.writeStartElement(QStringLiteral("w:pPr"));
    Val(xml, QStringLiteral("w:widowControl"), QStringLiteral("0"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("w:rPr"));
    // Without setStyleFont, the Normal style has no fonts or size of its own.
    if (m_styleFont) {
        const StyleFont& f = *m_styleFont;
        // hAnsi and cs both take otherName.
        const QString other = XmlText(f.otherName);
        Empty(xml, QStringLiteral("w:rFonts"),
              {{"w:ascii", XmlText(f.asciiName)},
               {"w:eastAsia", XmlText(f.farEastName)},
               {"w:hAnsi", other},
               {"w:cs", other}});
        Val(xml, QStringLiteral("w:color"), QStringLiteral("auto"));
        Val(xml, QStringLiteral("w:spacing"), QStringLiteral("0"));
        Val(xml, QStringLiteral("w:w"), QStringLiteral("100"));
        Val(xml, QStringLiteral("w:kern"), QStringLiteral("2"));
        Val(xml, QStringLiteral("w:position"), QStringLiteral("0"));
        // Half-points, as in the runs: 10.5 pt gives 21.
        const QString half = Num(Whole(f.size * 2, 1, 3276));
        Val(xml, QStringLiteral("w:sz"), half);
        Val(xml, QStringLiteral("w:szCs"), half);
    }
    xml.writeEndElement();  // w:rPr
    xml.writeEndElement();  // w:style

    // The default character style, id a0.
    startStyle("character", "a0", "Default Paragraph Font");
    Val(xml, QStringLiteral("w:uiPriority"), QStringLiteral("1"));
    Empty(xml, QStringLiteral("w:semiHidden"));
    Empty(xml, QStringLiteral("w:unhideWhenUsed"));
    xml.writeEndElement();
    xml.writeEndElement();  // w:styles
    return part.finish();
}

namespace {

// Deleters: an archive that is never closed is discarded, so an early return writes nothing.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipSourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct ZipErrorFini {
    void operator()(zip_error_t* error) const { zip_error_fini(error); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

// A part of the package, in the order they are zipped: its bytes in pieces, zipped as one.
struct PackagePart {
    std::string name;
    std::vector<QByteArray> pieces;
    bool stored = false;  // not compressed
};

// Zips the parts, in their given order, into a buffer in memory and returns its bytes. Any libzip
// failure gives an empty array, which finish() takes as a failed package.
QByteArray Zip(const std::vector<PackagePart>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    // The error is released on every return.
    const std::unique_ptr<zip_error_t, ZipErrorFini> errorOwner(&error);
    // An empty, growing buffer source that receives the archive when it is closed.
    const ZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) return {};
    ZipArchive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) return {};
    // The archive holds a reference of its own from here; `buffer` keeps ours for reading.
    zip_source_keep(buffer.get());
    for (const PackagePart& part : parts) {
        std::vector<zip_buffer_fragment_t> fragments;
        for (const QByteArray& piece : part.pieces) {
            // libzip only reads them (the pointer is not const in its interface).
            fragments.push_back({reinterpret_cast<zip_uint8_t*>(const_cast<char*>(piece.data())),
                                 static_cast<zip_uint64_t>(piece.size())});
        }
        // The source reads the pieces in place; they stay alive in `parts` until zip_close reads
        // them.
        ZipSource data(
            zip_source_buffer_fragment(archive.get(), fragments.data(), fragments.size(), 0));
        if (!data) return {};
        const zip_int64_t index =
            zip_file_add(archive.get(), part.name.c_str(), data.get(), ZIP_FL_ENC_UTF_8);
        // After a failed add, `data` is still owned here and is freed on return.
        if (index < 0) return {};
        data.release();  // the archive's now
        // Stored parts skip compression.
        if (part.stored &&
            zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0) < 0)
            return {};
    }
    // zip_close writes the whole archive into the buffer source.
    if (zip_close(archive.get()) < 0) return {};
    archive.release();  // closed and freed by zip_close
    QByteArray out;
    // Reads the buffer back: its size from stat, then one read of exactly that many bytes. A
    // failed or short read gives an empty result.
    if (zip_source_open(buffer.get()) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(buffer.get(), &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0) {
            out.resize(static_cast<qsizetype>(st.size));
            if (zip_source_read(buffer.get(), out.data(), st.size) !=
                static_cast<zip_int64_t>(st.size))
                out.clear();
        }
        zip_source_close(buffer.get());
    }
    return out;
}

// A relationships part: (id, type under the officeDocument relationships, target).
QByteArray Relationships(const std::vector<std::array<QString, 3>>& relationships) {
    Part part;
    QXmlStreamWriter& xml = part.xml();
    xml.writeStartElement(QStringLiteral("Relationships"));
    xml.writeAttribute(QStringLiteral("xmlns"), kRelationshipsNamespace);
    // For example, ("rIdStyles", "styles", "styles.xml") becomes Type = kRelationshipType +
    // "styles".
    for (const auto& [id, type, target] : relationships) {
        Empty(xml, QStringLiteral("Relationship"),
              {{"Id", id}, {"Type", kRelationshipType + type}, {"Target", target}});
    }
    xml.writeEndElement();
    return part.finish();
}

QByteArray ContentTypes() {
    Part part;
    QXmlStreamWriter& xml = part.xml();
    xml.writeStartElement(QStringLiteral("Types"));
    xml.writeAttribute(
        QStringLiteral("xmlns"),
        QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
    const auto byExtension = [&xml](const char* extension, const char* type) {
        Empty(xml, QStringLiteral("Default"),
              {{"Extension", QLatin1String(extension)}, {"ContentType", QLatin1String(type)}});
    };
    // Media are typed by extension, so the .png and .jpeg names that package() gives must match
    // these.
    byExtension("rels", "application/vnd.openxmlformats-package.relationships+xml");
    byExtension("xml", "application/xml");
    byExtension("png", "image/png");
    byExtension("jpeg", "image/jpeg");
    const auto byPart = [&xml](const char* name, const char* kind) {
        Empty(xml, QStringLiteral("Override"),
              {{"PartName", QLatin1String(name)},
               {"ContentType",
                QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.") +
                    QLatin1String(kind) + QStringLiteral("+xml")}});
    };
    // The three XML parts under word/ get their own content types; the relationship parts fall
    // under "rels".
    byPart("/word/document.xml", "document.main");
    byPart("/word/styles.xml", "styles");
    byPart("/word/settings.xml", "settings");
    xml.writeEndElement();
    return part.finish();
}

QByteArray Settings(int viewType) {
    Part part;
    QXmlStreamWriter& xml = part.xml();
    xml.writeStartElement(QStringLiteral("w:settings"));
    xml.writeAttribute(QStringLiteral("xmlns:w"), kMainNamespace);
    // View type 1 asks for the normal view; any other value writes no view element.
    if (viewType == 1) Val(xml, QStringLiteral("w:view"), QStringLiteral("normal"));
    // A default tab stop of 840 twips, which is 42 pt.
    Val(xml, QStringLiteral("w:defaultTabStop"), QStringLiteral("840"));
    xml.writeStartElement(QStringLiteral("w:compat"));
    Empty(xml, QStringLiteral("w:compatSetting"),
          {{"w:name", QStringLiteral("compatibilityMode")},
           {"w:uri", QStringLiteral("http://schemas.microsoft.com/office/word")},
           {"w:val", QStringLiteral("15")}});
    xml.writeEndElement();
    xml.writeEndElement();
    return part.finish();
}

}  // namespace

QByteArray DocxDocument::package() const {
    // rIdStyles and rIdSettings come first; the images follow as rIdImage1 and on in m_media's
    // order, matching addPicture's ids.
    std::vector<std::array<QString, 3>> documentRelationships{
        {QStringLiteral("rIdStyles"), QStringLiteral("styles"), QStringLiteral("styles.xml")},
        {QStringLiteral("rIdSettings"), QStringLiteral("settings"),
         QStringLiteral("settings.xml")}};
    const auto mediaName = [this](std::size_t i) {
        // Names are relative to word/, such as media/image1.png and media/image2.jpeg; the
        // extension follows the stored kind.
        return "media/image" + std::to_string(i + 1) + (m_media[i].jpeg ? ".jpeg" : ".png");
    };
    for (std::size_t i = 0; i < m_media.size(); ++i) {
        documentRelationships.push_back({QStringLiteral("rIdImage%1").arg(i + 1),
                                         QStringLiteral("image"),
                                         QString::fromStdString(mediaName(i))});
    }
    // The document part is zipped from three pieces (head, body and tail) without joining them
    // first.
    std::vector<PackagePart> parts{
        {"[Content_Types].xml", {ContentTypes()}},
        {"_rels/.rels",
         {Relationships({{QStringLiteral("rId1"), QStringLiteral("officeDocument"),
                          QStringLiteral("word/document.xml")}})}},
        {"word/document.xml", {documentHead(), m_body, documentTail()}},
        {"word/styles.xml", {stylesXml()}},
        {"word/settings.xml", {Settings(m_viewType)}},
        {"word/_rels/document.xml.rels", {Relationships(documentRelationships)}}};
    // A JPEG or PNG is compressed already: it is stored as it is.
    for (std::size_t i = 0; i < m_media.size(); ++i)
        parts.push_back({"word/" + mediaName(i), {m_media[i].bytes}, true});
    return Zip(parts);
}

bool DocxDocument::finish(QString* error) {
    // An empty package means zipping failed; false is returned with error left as it was.
    const QByteArray bytes = package();
    if (bytes.isEmpty()) return false;
    // With an output path set, that file is replaced and nothing is opened.
    if (!m_outputPath.isEmpty()) {
        if (!preview::ReplaceFileReporting(m_outputPath, bytes, error)) return false;
        m_writtenPath = m_outputPath;
        return true;
    }
    // Sets the file message for `path` and the errno `err`, when one is wanted; it always returns
    // false.
    const auto notWritten = [error](const std::string& path, int err) {
        if (error) {
            *error = preview::DescribeFileFailure(QString::fromStdString(path),
                                                  {safefile::Status::Failed, err});
        }
        return false;
    };
    const auto path = MakeTempFileName(".docx");
    // Without a temporary name, the message names the temporary folder and errno.
    if (!path) return notWritten(TempFolder(), errno);
    // The file was just made empty, exclusively and private; it is filled in place.
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // O_NOFOLLOW refuses a symbolic link at the name; O_TRUNC keeps nothing from before.
    safefile::Descriptor fd(::open(path->c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid() || !safefile::writeAll(fd.get(), view) || !fd.close()) {
        // errno is taken before unlink can change it.
        const int err = errno;
        ::unlink(path->c_str());
        return notWritten(*path, err);
    }
    // The written path is kept even when opening fails.
    m_writtenPath = QString::fromStdString(*path);
    // True only when a desktop exists and opens the file; the file stays either way.
    return m_desktop != nullptr && m_desktop->openDocument(m_writtenPath);
}

}  // namespace word
