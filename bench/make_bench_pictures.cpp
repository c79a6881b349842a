// Writes one noisy picture for the benchmarks' ordinary documents:
//   make_bench_pictures OUT WIDTH HEIGHT SEED QUALITY GREY [PROGRESSIVE [FLAT]]
// The format follows OUT's suffix (JPEG or PNG); the noise keeps a JPEG near a phone photo's size.
// PROGRESSIVE 1 writes a progressive JPEG. FLAT 1 draws a screenshot instead of noise: flat
// panels, rules and lines of "text" in a few colours.
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdlib>

// A window of panels and text lines, as a screenshot of a dialog or a report shows them.
void drawScreenshot(QImage& image, QRandomGenerator& random) {
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    const int w = image.width(), h = image.height();
    painter.fillRect(0, 0, w, 32, QColor(40, 70, 130));
    painter.fillRect(0, 32, 240, h - 32, QColor(225, 228, 235));
    painter.fillRect(260, 60, w - 290, h - 90, Qt::white);
    for (int y = 80; y < h - 50; y += 22) {
        const int length = 200 + int(random.bounded(w - 600));
        for (int x = 280; x < 280 + length; x += 9)
            if (random.bounded(6) != 0) painter.fillRect(x, y, 7, 11, QColor(30, 30, 30));
    }
    for (int y = 50; y < h - 40; y += 28) painter.fillRect(16, y, 200, 16, QColor(170, 180, 200));
}

int main(int argc, char** argv) {
    if (argc < 7 || argc > 9) return 2;
    QImage image(std::atoi(argv[2]), std::atoi(argv[3]),
                 std::atoi(argv[6]) ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    QRandomGenerator random(std::atoi(argv[4]));
    if (argc == 9 && std::atoi(argv[8]) != 0) {
        drawScreenshot(image, random);
    } else {
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (qsizetype x = 0; x < image.bytesPerLine(); ++x)
                line[x] = uchar(96 + random.bounded(64) + (x + y) % 64);
        }
    }
    QImageWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setQuality(std::atoi(argv[5]));
    writer.setProgressiveScanWrite(argc >= 8 && std::atoi(argv[7]) != 0);
    return writer.write(image) ? 0 : 1;
}
