// A Word export onto a place that cannot take it says why, in the PDF export's words, and
// leaves the old file as it was.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdio>
#include <ostream>

#include "pagesetup/CWordReport.h"
#include "tests/foundation/ChildProcess.h"
#include "tests/foundation/ScratchFolder.h"

namespace {

enum class Place { Full, ReadOnly, Locked };

struct PlaceCase {
    const char* name;
    Place place;
    const char* reason;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class WordExportPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(WordExportPlace, namesTheReasonAndKeepsTheOldFile) {
    ScratchFolder dir;
    const std::string place = dir.file("place"), target = place + "/out.docx";
    ScratchFolder::write(dir.file("print.txt"), "?R1heading\r\nbody\r\n");
    ::mkdir(place.c_str(), 0700);
    const int rc = InChild([&] {
        if (!MountPrivateTmpfs(place, "size=64k")) return kChildSkipped;
        ScratchFolder::write(target, "old");
        if (GetParam().place == Place::Full)
            ScratchFolder::write(place + "/filler", std::string(128 * 1024, 'f'));
        if (GetParam().place == Place::ReadOnly &&
            ::mount(nullptr, place.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return kChildSkipped;
        if (GetParam().place == Place::Locked) ::chmod(target.c_str(), 0444);
        const QString dirName = QString::fromStdString(dir.path());
        QString error;
        const bool written = word::exportWordToFile(
            {dirName + "/Preview.ini", dirName, dirName}, dirName + "/print.txt",
            QString::fromStdString(target), nullptr, &error);
        const QString expected = "ﾌｧｲﾙに書き込めませんでした。\n" + QString::fromStdString(target) +
                                 ": " + QString::fromUtf8(GetParam().reason);
        if (error != expected) std::fprintf(stderr, "%s\n", qPrintable(error));
        return !written && error == expected && ScratchFolder::read(target) == "old" ? 0 : 1;
    });
    if (rc == kChildSkipped) GTEST_SKIP() << "no private mount here";
    EXPECT_EQ(rc, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, WordExportPlace,
    ::testing::Values(PlaceCase{"full", Place::Full, "ﾃﾞｨｽｸの空き領域が不足しています"},
                      PlaceCase{"readOnly", Place::ReadOnly, "読み取り専用の場所です"},
                      PlaceCase{"locked", Place::Locked, "ｱｸｾｽが拒否されました"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
