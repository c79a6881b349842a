#pragma once
// The files the print-file fuzzers' seeds name: the definition files of figures, one figure
// data file, a list naming it twice (its paper `width` x `height` mm, entries at `entryMm`) and
// a small flat picture, written into `folder`.
#include <QImage>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/Cp932.h"
#include "foundation/SafeFile.h"

namespace fuzzing {

inline void writeFigureFixtures(const std::string& folder, std::string_view paperMm,
                                std::string_view entryMm) {
    std::filesystem::create_directories(folder);
    const auto write = [&folder](const std::string& name, std::string_view bytes) {
        safefile::replaceFile(folder + "/" + name, bytes);
    };
    write("LINE_PRN.DEF", "\"L\"\r\n1, 0, 0, \"a\"\r\n2, 3, 2, \"b\"\r\nEND\r\n");
    write("STR_PRN.DEF", cp932::fromUtf8("\"S\"\r\n1, 0, \"ＭＳ 明朝\", 200, 0, 0, 0, \"a\"\r\n"
                                         "2, 0, \"Arial\", 2000, 1, 1, 1, \"b\"\r\nEND\r\n"));
    write("fig.dat", cp932::fromUtf8("t\r\nt\r\n0, 0, 0, 0, 9, 9\r\n座標情報\r\n1, 0, 0\r\n"
                                     "2, 9, 9\r\nEND\r\n線分情報\r\n1, 1, 2, 2\r\nEND\r\n"
                                     "円情報\r\n1, 1, 4.5, 1\r\nEND\r\n文字情報\r\n寸法\r\n"
                                     "1, 1, 2, 1\r\nEND\r\n"));
    const std::string entry = folder + "/fig.dat\r\n" + std::string(entryMm) + "\r\n";
    write("fig.lst", "t\r\n" + std::string(paperMm) + "\r\n" + entry + entry + "END\r\n");
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(QString::fromStdString(folder) + QStringLiteral("/pic.png"));
}

}  // namespace fuzzing
