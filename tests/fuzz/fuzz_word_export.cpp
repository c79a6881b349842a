// Fuzzes the Word export's reading of a print file: any bytes as the print file, typed into a
// .docx that is built in full and then refused by its target (not a regular file). The main
// part, word/document.xml, must be well-formed XML whatever the print file held.
// Figures and pictures are drawn from the files of a fixed folder, which stands for both
// "%TMPDIR%" and "%APPDIR%" (the seeds name /tmp/fuzz_word_export/fig.lst in "FG" lines and
// %TMPDIR%/pic.png and photo.jpg in "BM" lines): a picture that cannot be read ends the export.
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QXmlStreamReader>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "FigureFixtures.h"
#include "foundation/Cp932.h"
#include "foundation/SafeFile.h"
#include "pagesetup/CWordReport.h"
#include "pagesetup/DocxDocument.h"

namespace {

constexpr const char* kFolder = "/tmp/fuzz_word_export";

class Desktop final : public word::WordDesktop {
  public:
    bool hasWordProcessor() const override { return true; }
    bool openDocument(const QString&) const override { return false; }
};

void write(const std::string& name, std::string_view bytes) {
    safefile::replaceFile(std::string(kFolder) + "/" + name, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // A small paper area: the figure's picture at 300 dpi stays below 200,000 pixels.
    fuzzing::writeFigureFixtures(kFolder, " 40            30", " 5             5");
    write("Preview.ini",
          cp932::fromUtf8("[StdFont]\r\nName=ＭＳ 明朝\r\nSize0=10.0\r\nSize1=8.0\r\n"
                          "[Page]\r\nOrientation=T\r\nTop(mm)=25\r\nLeft(mm)=20\r\n"));
    QImage photo(48, 32, QImage::Format_RGB32);  // many colours: stored as JPEG
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x * 5, y * 7, x * y));
    photo.save(QString::fromUtf8(kFolder) + QStringLiteral("/photo.jpg"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = std::string(kFolder) + "/input." + std::to_string(::getpid());
    if (!safefile::replaceFile(path, std::string_view(reinterpret_cast<const char*>(data), size))
             .ok())
        return 0;
    const Desktop desktop;
    word::DocxDocument document(&desktop);
    document.setOutputPath(QStringLiteral("/dev/null"));
    const QString folder = QString::fromUtf8(kFolder);
    word::CWordReport report(document, desktop, nullptr,
                             {folder + QStringLiteral("/Preview.ini"), folder, folder});
    report.Run(QString::fromStdString(path));
    ::unlink(path.c_str());
    QXmlStreamReader xml(document.documentXml());
    while (!xml.atEnd()) xml.readNext();
    if (xml.hasError()) {
        std::fprintf(stderr, "document.xml: %s at line %lld\n", qPrintable(xml.errorString()),
                     static_cast<long long>(xml.lineNumber()));
        std::abort();
    }
    return 0;
}
