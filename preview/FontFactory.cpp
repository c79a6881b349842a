/*
 * Turns document face names into installed families and measures text with QRawFont sized so that
 * one pixel is one twip. FontFactory::share checks four recent specs first. On a miss, find
 * resolves the family and builds a key of family, size in hundredths of a point and style, then
 * returns cached metrics or makes new ones from outline fonts created once per family and style at
 * an em of 200. FontMetrics scales those fonts to its em, derives the baseline and decoration
 * sizes, and caches glyphs and advances per BMP unit in 256-entry blocks allocated on first use.
 * Glyphs the face lacks come from IPAMincho unless the face is IPAMincho.
 */
#include "preview/FontFactory.h"

#include <QFont>
#include <QFontDatabase>
#include <cmath>
#include <limits>

#include "preview/PageModel.h"

namespace preview {

namespace {

const QString kMincho = QStringLiteral("IPAMincho");

QRawFont makeRawFont(const QString& family, double pixelSize, bool bold, bool italic) {
    QFont font(family);
    // Font merging is off, so a missing glyph reads as index 0 and glyphOf can pick the fallback
    // itself. Hinting is off, so advances are design metrics at every size.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    // QFont takes only a whole pixel size of at least 1, so the exact size is set on the raw font
    // afterwards.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(bold);
    font.setItalic(italic);
    QRawFont raw = QRawFont::fromFont(font);
    raw.setPixelSize(pixelSize);
    return raw;
}

bool containsAny(const QString& text, std::initializer_list<const char*> needles) {
    for (const char* needle : needles) {
        if (text.contains(QString::fromUtf8(needle), Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace

QString resolveFontFamily(const QString& faceName) {
    const QString name = faceName.trimmed();
    // "ＭＳ Ｐ明朝", "MS PMincho", "MS P Gothic": the proportional faces.
    const bool proportional = containsAny(name, {"Ｐ", "MS P", "ＭＳＰ"});
    // Mincho is tested before Gothic, so a name containing both resolves to a Mincho family.
    if (containsAny(name, {"明朝", "Mincho"})) {
        return proportional ? QStringLiteral("IPAPMincho") : kMincho;
    }
    if (containsAny(name, {"ゴシック", "Gothic"})) {
        return proportional ? QStringLiteral("IPAPGothic") : QStringLiteral("IPAGothic");
    }
    if (containsAny(name, {"Courier"})) return QStringLiteral("Liberation Mono");
    if (name.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Liberation Sans");
    }
    if (name.compare(QStringLiteral("Times New Roman"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Liberation Serif");
    }
    // An empty or uninstalled name falls back to IPAMincho.
    if (!name.isEmpty() && QFontDatabase::hasFamily(name)) return name;
    return kMincho;
}

FontMetrics::FontMetrics(const QRawFont& face, const QRawFont& fallback, double sizePoints,
                         bool bold, bool italic)
    : m_raw(face),
      m_fallback(fallback),
      m_em(sizePoints * 20.0),
      m_height(measuredHeight(sizePoints)) {
    // The outline fonts are copies made at the reference size. Resizing them to the em puts their
    // metrics in twips: 10 points gives an em of 200.
    m_raw.setPixelSize(m_em);
    if (m_fallback.isValid()) m_fallback.setPixelSize(m_em);
    measureFace(bold, italic);
}

void FontMetrics::measureFace(bool bold, bool italic) {
    const double ascent = m_raw.ascent(), descent = m_raw.descent();
    // The ascent and descent split the em: ascent 880 and descent 120 at em 200 put the baseline
    // at 176. A face without these metrics uses 0.86 of the em.
    m_baseline = ascent + descent > 0 ? m_em * ascent / (ascent + descent) : m_em * 0.86;
    m_syntheticBold = bold && m_raw.weight() < QFont::DemiBold;
    m_syntheticItalic = italic && m_raw.style() == QFont::StyleNormal;
    // Missing metrics fall back to a tenth of the em for the offset and a twentieth for the
    // thickness, 20 and 10 twips at em 200.
    m_underlineOffset = m_raw.underlinePosition() > 0 ? m_raw.underlinePosition() : m_em / 10;
    m_lineThickness = m_raw.lineThickness() > 0 ? m_raw.lineThickness() : m_em / 20;
}

FontMetrics::Glyph FontMetrics::glyphOf(const QChar* chars, int count) const {
    quint32 glyphs[2] = {0, 0};
    int n = 2;
    Glyph result;
    if (!m_raw.glyphIndexesForChars(chars, count, glyphs, &n) || n < 1) return result;
    result.index = glyphs[0];
    if (result.index == 0 && m_fallback.isValid()) {
        // n is reset because the first call overwrote it. The fallback's glyph is taken only when
        // it is nonzero; otherwise the face's 0 stays.
        n = 2;
        if (m_fallback.glyphIndexesForChars(chars, count, glyphs, &n) && n >= 1 && glyphs[0]) {
            result.index = glyphs[0];
            result.fallback = true;
        }
    }
    return result;
}

FontMetrics::Glyph FontMetrics::glyphOf(char16_t unit) const {
    // The high byte picks the block and the low byte the slot: unit 0x3042 lives in block 0x30,
    // slot 0x42.
    auto& block = m_glyphs[unit >> 8];
    if (!block) {
        block = std::make_unique<std::array<quint32, 256>>();
        block->fill(kNoGlyph);
    }
    quint32& slot = (*block)[unit & 0xFF];
    if (slot == kNoGlyph) {
        const QChar ch(unit);
        const Glyph glyph = glyphOf(&ch, 1);
        // The top bit carries the fallback flag, so the index is masked both when it is stored and
        // when it is read back.
        slot = (glyph.index & ~kFallbackGlyph) | (glyph.fallback ? kFallbackGlyph : 0);
    }
    return Glyph{slot & ~kFallbackGlyph, (slot & kFallbackGlyph) != 0};
}

double FontMetrics::computeAdvance(const QChar* chars, int count) const {
    const Glyph glyph = glyphOf(chars, count);
    const QRawFont& raw = glyph.fallback ? m_fallback : m_raw;
    QPointF advance;
    if (!raw.advancesForGlyphIndexes(&glyph.index, &advance, 1, QRawFont::UseDesignMetrics)) {
        return 0;
    }
    return std::isfinite(advance.x()) ? advance.x() : 0.0;
}

double FontMetrics::advance(const char16_t* text, std::size_t length, std::size_t i) {
    const char16_t unit = text[i];
    // A surrogate pair's whole advance is given on its high unit and its low unit gives 0, so
    // width() counts the pair once. A lone surrogate gives 0, and pairs are never cached.
    if (QChar::isHighSurrogate(unit)) {
        if (i + 1 < length && QChar::isLowSurrogate(text[i + 1])) {
            return computeAdvance(reinterpret_cast<const QChar*>(text + i), 2);
        }
        return 0;
    }
    if (QChar::isLowSurrogate(unit)) return 0;
    auto& block = m_advances[unit >> 8];
    if (!block) {
        block = std::make_unique<std::array<float, 256>>();
        block->fill(std::numeric_limits<float>::quiet_NaN());
    }
    float& slot = (*block)[unit & 0xFF];
    // NaN marks an unknown advance, so an advance of 0 is cached like any other.
    if (std::isnan(slot)) {
        const QChar ch(unit);
        slot = static_cast<float>(computeAdvance(&ch, 1));
    }
    return slot;
}

double FontMetrics::width(const char16_t* text, std::size_t length) {
    double total = 0;
    for (std::size_t i = 0; i < length; ++i) total += advance(text, length, i);
    return total;
}

std::shared_ptr<FontMetrics> FontFactory::share(const FontSpec& font) {
    // A text that switches between a few fonts finds them here without building their keys.
    for (const auto& [spec, metrics] : m_recent) {
        // Empty slots hold null metrics and never match. These entries also keep their metrics
        // alive after the main cache evicts them.
        if (metrics && spec == font) return metrics;
    }
    std::shared_ptr<FontMetrics> metrics = find(font);
    m_recent[m_nextRecent] = {font, metrics};
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    return metrics;
}

std::shared_ptr<FontMetrics> FontFactory::find(const FontSpec& font) {
    auto known = m_families.constFind(font.name);
    if (known == m_families.constEnd()) {
        // The name map is emptied all at once at kMaxFaceNames entries.
        if (m_families.size() >= kMaxFaceNames) m_families.clear();
        known = m_families.insert(font.name, resolveFontFamily(font.name));
    }
    const QString family = known.value();
    std::string key = family.toStdString();
    key += '|';
    // IPAMincho at 10.5 points, bold, gives "IPAMincho|1050B-", so sizes that round to the same
    // hundredth share metrics.
    key += std::to_string(std::lround(font.size * 100.0));
    key += font.bold ? 'B' : '-';
    key += font.italic ? 'I' : '-';
    if (const auto it = m_cache.find(key); it != m_cache.end()) {
        m_used.splice(m_used.end(), m_used, it->second);
        return it->second->second;
    }
    // The face's outline fonts, made once at a reference size.
    const QString faceKey =
        family + QLatin1Char(font.bold ? 'B' : '-') + QLatin1Char(font.italic ? 'I' : '-');
    auto face = m_faces.find(faceKey);
    if (face == m_faces.end()) {
        constexpr double kReferenceEm = 200;
        face = m_faces.insert(
            faceKey, {makeRawFont(family, kReferenceEm, font.bold, font.italic),
                      family != kMincho ? makeRawFont(kMincho, kReferenceEm, false, font.italic)
                                        : QRawFont()});
    }
    auto metrics =
        std::make_shared<FontMetrics>(face->first, face->second, font.size, font.bold, font.italic);
    ++m_made;
    // The least recently used entry is dropped before the new one is added, so the cache never
    // exceeds kCapacity.
    if (m_cache.size() >= kCapacity) {
        m_cache.erase(m_used.front().first);
        m_used.pop_front();
    }
    m_used.emplace_back(key, metrics);
    // emplace_back copied key into the list, so key may be moved into the map only after that.
    m_cache.emplace(std::move(key), std::prev(m_used.end()));
    return metrics;
}

}  // namespace preview
