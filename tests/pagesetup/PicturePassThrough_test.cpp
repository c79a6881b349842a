// Pictures kept at their own size leave the load as their files: the PDF and the .docx hold the
// files' own bytes, and the pages look as they did when the pictures were encoded again.
#include <gtest/gtest.h>

#include <QBuffer>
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

// A noisy grey scan as PNG, or a colour photo as JPEG, as their files.
QByteArray pictureFile(bool scan) {
    QImage image(scan ? 300 : 320, scan ? 400 : 240,
                 scan ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (scan) image.scanLine(y)[x] = uchar(200 + random.bounded(56) - x / 30 % 2 * 150);
            if (!scan) image.setPixel(x, y, qRgb(x * 4 / 5, y, 128));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, scan ? "PNG" : "JPEG", 90);
    return bytes;
}

// Mean difference of the grey levels of page 1 of two PDFs as pdftoppm draws them (0 when it
// is not installed).
double pageDifference(const ScratchFolder& dir, const QByteArray& a, const QByteArray& b) {
    QImage pages[2];
    for (int k = 0; k < 2; ++k) {
        const QString name = QString::fromStdString(dir.file("page")) + QString::number(k);
        ScratchFolder::write(name.toStdString() + ".pdf", (k ? b : a).toStdString());
        bool found = false;
        runTool(QStringLiteral("pdftoppm"),
                {"-r", "40", "-png", "-gray", "-singlefile", name + ".pdf", name}, &found);
        pages[k] = QImage(name + ".png").convertToFormat(QImage::Format_Grayscale8);
    }
    if (pages[0].isNull() || pages[0].size() != pages[1].size()) return pages[0].isNull() ? 0 : 255;
    double sum = 0;
    for (int y = 0; y < pages[0].height(); ++y)
        for (int x = 0; x < pages[0].width(); ++x)
            sum += std::abs(pages[0].scanLine(y)[x] - pages[1].scanLine(y)[x]);
    return sum / (double(pages[0].width()) * pages[0].height());
}

TEST(PicturePassThrough, aScanAndAPhotoAtTheirOwnSizeGoIntoThePdfAndDocxAsTheirFiles) {
    ScratchFolder dir;
    const QByteArray png = pictureFile(true), jpeg = pictureFile(false);
    ScratchFolder::write(dir.file("scan.png"), png.toStdString());
    ScratchFolder::write(dir.file("photo.jpg"), jpeg.toStdString());
    const auto file = parseEncodedPicture(png.toStdString());
    ASSERT_TRUE(file);
    QByteArray idat;
    for (const auto& [offset, length] : file->imageData)
        idat += png.mid(qsizetype(offset), qsizetype(length));

    CreateDefaultIniFile(dir.file("Preview.ini"));
    ScratchFolder::write(dir.file("LINE_PRN.DEF"), "\"L\"\r\n1, 0, 0, \"a\"\r\nEND\r\n");
    ScratchFolder::write(dir.file("STR_PRN.DEF"), "\"S\"\r\nEND\r\n");
    DocumentContext context;
    context.iniPath = dir.file("Preview.ini");
    context.programFolder = context.printFileFolder = QString::fromStdString(dir.path());
    ScratchFolder::write(dir.file("print.txt"), "?BM;010;010;080;100;" + dir.file("scan.png") +
                                                    "\r\n?BM;010;120;100;080;" +
                                                    dir.file("photo.jpg") + "\r\n");
    PageControl control;
    PreviewDocument document(control, context);
    ASSERT_EQ(document.LoadDocument(QString::fromStdString(dir.file("print.txt"))).truncatedAtPage,
              0);
    PageDocument encodedAgain = control.document();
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
        // Drawn as when the pictures were encoded again.
        const QByteArray before = buildPdf(encodedAgain, control.fonts(),
                                           PdfOptions{QStringLiteral("%TOC|"), level}, &error);
        EXPECT_LT(pageDifference(dir, pdf, before), 2.0);
    }

    const QString docx = QString::fromStdString(dir.file("out.docx"));
    ASSERT_TRUE(word::exportWordToFile(
        {QString::fromStdString(context.iniPath), context.printFileFolder, context.programFolder},
        QString::fromStdString(dir.file("print.txt")), docx, &document.loadCache()));
    // Stored, not deflated again: the package holds each file's bytes as they are.
    const QByteArray package = QByteArray::fromStdString(ScratchFolder::read(dir.file("out.docx")));
    EXPECT_TRUE(package.contains(png) && package.contains("word/media/image1.png"));
    EXPECT_TRUE(package.contains(jpeg) && package.contains("word/media/image2.jpeg"));
}

}  // namespace
}  // namespace preview
