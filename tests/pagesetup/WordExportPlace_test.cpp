// A Word export onto a place that cannot take it said only that it failed. It names the
// reason in the PDF export's words and leaves the old file as it was.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdio>

#include "pagesetup/CWordReport.h"
#include "tests/foundation/ChildProcess.h"
#include "tests/foundation/ScratchFolder.h"

// Each place must make the export fail with the matching reason while the existing target stays
// unchanged.
TEST(WordExportPlace, namesTheReasonAndKeepsTheOldFile) {
    enum Place { Full, ReadOnly, Locked };
    const std::pair<Place, const char*> cases[] = {{Full, "ﾃﾞｨｽｸの空き領域が不足しています"},
                                                   {ReadOnly, "読み取り専用の場所です"},
                                                   {Locked, "ｱｸｾｽが拒否されました"}};
    for (const auto& [place, reason] : cases) {
        ScratchFolder dir;
        // The target lives inside the mount point, so the conditions set on the mount apply to it.
        const std::string folder = dir.file("place"), target = folder + "/out.docx";
        const QString in = QString::fromStdString(dir.path());
        ScratchFolder::write(dir.file("print.txt"), "?R1heading\r\nbody\r\n");
        ::mkdir(folder.c_str(), 0700);
        const int rc = InChild([&] {
            // The 64k tmpfs is too small for the 128 KiB filler (128 << 10 bytes), so the Full
            // case runs out of space.
            if (!MountPrivateTmpfs(folder, "size=64k")) return kChildSkipped;
            // "old" is written before the place is made unwritable, so the final check can tell
            // whether the export touched it.
            ScratchFolder::write(target, "old");
            if (place == Full)
                ScratchFolder::write(folder + "/filler", std::string(128 << 10, 'f'));
            if (place == ReadOnly &&
                ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return kChildSkipped;
            if (place == Locked) ::chmod(target.c_str(), 0444);
            QString error;
            const bool written =
                word::exportWordToFile({in + "/Preview.ini", in, in}, in + "/print.txt",
                                       QString::fromStdString(target), nullptr, &error);
            // The expected message is the fixed first line, then the target path, ": " and the
            // case's reason.
            const QString expected = "ﾌｧｲﾙに書き込めませんでした。\n" +
                                     QString::fromStdString(target) + ": " +
                                     QString::fromUtf8(reason);
            // The actual message is printed so that a mismatch shows in the log.
            if (error != expected) std::fprintf(stderr, "%s\n", qPrintable(error));
            return !written && error == expected && ScratchFolder::read(target) == "old" ? 0 : 1;
        });
        // A child that could not mount or remount skips the whole test.
        if (rc == kChildSkipped) GTEST_SKIP() << "no private mount here";
        EXPECT_EQ(rc, 0) << reason;
    }
}
