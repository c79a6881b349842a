// Fuzzes the print-file loader on the real control: its font factory measures every size the
// input asks for, and its figure renderer and picture cache read the files of a fixed folder
// (the seeds name /tmp/fuzz_print_file/fig.lst, fig.dat and pic.png in "FG" and "BM" lines).
// An input that takes longer than the time budget fails: a load's cost must stay bounded.
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "FigureFixtures.h"
#include "foundation/SafeFile.h"
#include "preview/PageControl.h"
#include "preview/PreviewDocument.h"

namespace {

constexpr const char* kFolder = "/tmp/fuzz_print_file";
constexpr auto kBudget = std::chrono::seconds(3);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    fuzzing::writeFigureFixtures(kFolder, " 150           130", " 0             0");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto start = std::chrono::steady_clock::now();
    const std::string path = std::string(kFolder) + "/input." + std::to_string(::getpid());
    if (!safefile::replaceFile(path, std::string_view(reinterpret_cast<const char*>(data), size))
             .ok())
        return 0;
    preview::PageControl control;
    preview::DocumentContext context;  // no settings file: every value reads as 0 or empty
    context.printFileFolder = QString::fromUtf8(kFolder);
    context.programFolder = QString::fromUtf8(kFolder);
    preview::PreviewDocument document(control, context);
    const preview::LoadOutcome outcome = document.LoadPrintFile(QString::fromStdString(path));
    // A document the model could not hold whole is never cut without a word.
    if (!outcome.ok || (control.capacityExceeded() && outcome.truncatedAtPage == 0)) std::abort();
    control.renderPage(1, 24);
    ::unlink(path.c_str());
    const auto spent = std::chrono::steady_clock::now() - start;
    if (spent > kBudget) {
        std::fprintf(stderr, "an input of %zu bytes took %lld ms\n", size,
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()));
        std::abort();
    }
    return 0;
}
