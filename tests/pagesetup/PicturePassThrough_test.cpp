// Pictures kept at their own size leave the load as their files: the PDF and the .docx hold the
// files' own bytes, and the pages look as they did when the pictures were encoded again.
#include <gtest/gtest.h>
#include <zip.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include "formats/EncodedPicture.h"
#include "pagesetup/CWordReport.h"
#include "preview/PageControl.h"
#include "preview/PdfExport.h"
#include "preview/PreviewDocument.h"
#include "preview/StartUp.h"
#include "tests/foundation/ScratchFolder.h"
#include "tests/preview/PageControlFixture.h"

namespace preview {
namespace {

QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// A noisy grey scan and a colour photo, as their files.
QByteArray scanPng() {
    QImage scan(300, 400, QImage::Format_Grayscale8);
    QRandomGenerator random(7);
    for (int y = 0; y < scan.height(); ++y)
        for (int x = 0; x < scan.width(); ++x)
            scan.scanLine(y)[x] = uchar(200 + random.bounded(56) - (x / 30 % 2) * 150);
    return encode(scan, "PNG");
}
QByteArray photoJpeg() {
    QImage photo(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x * 4 / 5, y, 128));
    return encode(photo, "JPEG");
}

// Bytes of one stored part of a .docx; empty when it is missing or compressed.
QByteArray storedPart(const QString& docx, const char* name) {
    int error = 0;
    zip_t* archive = zip_open(docx.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive) return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0 && st.comp_method == ZIP_CM_STORE) {
        data.resize(qsizetype(st.size));
        zip_file_t* file = zip_fopen(archive, name, 0);
        if (!file || zip_fread(file, data.data(), st.size) != zip_int64_t(st.size)) data.clear();
        if (file) zip_fclose(file);
    }
    zip_discard(archive);
    return data;
}

// Mean difference of grey levels of two renderings of one size (255 when they differ in size).
double meanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 255;
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x) sum += std::abs(ga.scanLine(y)[x] - gb.scanLine(y)[x]);
    return sum / (double(ga.width()) * ga.height());
}

QImage renderPdf(const ScratchFolder& dir, const QByteArray& pdf, const char* name) {
    ScratchFolder::write(dir.file(std::string(name) + ".pdf"), pdf.toStdString());
    bool found = false;
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), QString::fromStdString(dir.file(name)) + ".pdf",
             QString::fromStdString(dir.file(name))},
            &found);
    return QImage(QString::fromStdString(dir.file(name)) + ".png");
}

TEST(PicturePassThrough, aScanAndAPhotoAtTheirOwnSizeGoIntoThePdfAndDocxAsTheirFiles) {
    ScratchFolder dir;
    const QByteArray png = scanPng(), jpeg = photoJpeg();
    ScratchFolder::write(dir.file("scan.png"), png.toStdString());
    ScratchFolder::write(dir.file("photo.jpg"), jpeg.toStdString());
    const auto file = parseEncodedPicture(png.toStdString());
    ASSERT_TRUE(file);
    QByteArray idat;
    for (const auto& [offset, length] : file->imageData) idat += png.mid(qsizetype(offset), qsizetype(length));

    CreateDefaultIniFile(dir.file("Preview.ini"));
    ScratchFolder::write(dir.file("LINE_PRN.DEF"), "\"L\"\r\n1, 0, 0, \"a\"\r\nEND\r\n");
    ScratchFolder::write(dir.file("STR_PRN.DEF"), "\"S\"\r\nEND\r\n");
    DocumentContext context;
    context.iniPath = dir.file("Preview.ini");
    context.programFolder = context.printFileFolder = QString::fromStdString(dir.path());
    const std::string print = "?BM;010;010;080;100;" + dir.file("scan.png") +
                              "\r\n?BM;010;120;100;080;" + dir.file("photo.jpg") + "\r\n";
    ScratchFolder::write(dir.file("print.txt"), print);
    PageControl control;
    PreviewDocument document(control, context);
    ASSERT_EQ(document.LoadDocument(QString::fromStdString(dir.file("print.txt"))).truncatedAtPage,
              0);
    PageDocument encodedAgain = control.document();
    ASSERT_EQ(encodedAgain.images.size(), 2u);
    ASSERT_EQ(encodedAgain.pictureFiles.size(), 2u);
    encodedAgain.pictureFiles.clear();

    for (int level : {0, 6}) {
        SCOPED_TRACE(level);
        QString error;
        const QByteArray pdf = buildPdf(control.document(), control.fonts(),
                                        PdfOptions{QStringLiteral("%TOC|"), level}, &error);
        ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
        EXPECT_TRUE(pdf.contains(jpeg));
        EXPECT_TRUE(pdf.contains(idat));
        EXPECT_TRUE(pdf.contains("/Predictor 15"));
        const QByteArray before = buildPdf(encodedAgain, control.fonts(),
                                           PdfOptions{QStringLiteral("%TOC|"), level}, &error);
        const QImage now = renderPdf(dir, pdf, "now"), then = renderPdf(dir, before, "then");
        if (now.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
        EXPECT_LT(meanDifference(now, then), 2.0);
    }

    const QString docx = QString::fromStdString(dir.file("out.docx"));
    ASSERT_TRUE(word::exportWordToFile(
        {QString::fromStdString(context.iniPath), context.printFileFolder, context.programFolder},
        QString::fromStdString(dir.file("print.txt")), docx, &document.loadCache()));
    EXPECT_EQ(storedPart(docx, "word/media/image1.png"), png);
    EXPECT_EQ(storedPart(docx, "word/media/image2.jpeg"), jpeg);
}

}  // namespace
}  // namespace preview
