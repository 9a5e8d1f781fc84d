// bench_window: opens the generated 50,000-paragraph contract in the real window, offscreen,
// and reports
//   - the extraction alone, and the document view's fill from the same blocks (the fill must
//     take no longer than the extraction);
//   - the open button's whole command (extraction, fill, worker start), the run until its
//     rebuild has been drawn, and the longest gap between two event-loop iterations of the UI
//     thread while the run is in progress (target: under 50 ms).
//
//   bench_window [PARAGRAPHS] [REPEATS]      (defaults 50000 and 3; best of REPEATS reported)
#include "bench/docgen.hpp"
#include "intake/extract.hpp"
#include "ui/startup.hpp"
#include "ui/vantrel_app.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class ScriptedDialogs final : public vantrel::ui::DialogSeam {
public:
    explicit ScriptedDialogs(QString path) : path_(std::move(path)) {}
    std::optional<QString> get_open_file_name(QWidget*, const QString&) override { return path_; }
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString&, const QString&) override {}
    void critical(QWidget*, const QString&, const QString& message) override {
        std::fprintf(stderr, "load failed: %s\n", message.toUtf8().constData());
        std::_Exit(1);
    }

private:
    QString path_;
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::size_t paragraphs = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;

    QApplication application(argc, argv);
    vantrel::ui::install_font_substitutions();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contract.docx"));
    {
        const std::string bytes = vantrel::bench::generate_contract_docx(paragraphs);
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    }

    ScriptedDialogs dialogs(path);
    QMainWindow root;
    vantrel::ui::VantrelApp window(&root, &dialogs);
    root.show();
    QCoreApplication::processEvents();

    double extract_ms = 1e300;
    double fill_ms = 1e300;
    double first_paint_ms = 0;
    double open_ms = 1e300;
    double run_ms = 1e300;
    double longest_pass_ms = 0; // while the run is in progress, the rebuild excluded
    double rebuild_pass_ms = 0;
    long passes = 0;
    std::size_t blocks = 0;

    for (int r = 0; r < repeats; ++r) {
        // Extraction alone.
        auto start = Clock::now();
        vantrel::intake::BlockSequence extracted =
            vantrel::intake::extract_structured_contract_from_docx(path.toStdString());
        extract_ms = std::min(extract_ms, ms_since(start));
        blocks = extracted.size();

        // The view's fill from the same blocks.
        window.contract_blocks = std::move(extracted);
        start = Clock::now();
        window.render_text_view();
        fill_ms = std::min(fill_ms, ms_since(start));
        start = Clock::now();
        QCoreApplication::processEvents();
        if (r == 0)
            first_paint_ms = ms_since(start); // the first Japanese glyphs are rasterised here

        // The whole open command, then the run: every pass of the event loop is timed; the
        // longest pass is the longest the window leaves input unanswered.
        start = Clock::now();
        window.load_file();
        open_ms = std::min(open_ms, ms_since(start));
        const auto run_start = Clock::now();
        const auto* results_before =
            window.check_results.empty() ? nullptr : &*window.check_results.begin();
        bool rebuilt = false;
        while (!rebuilt) {
            const auto pass_start = Clock::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const double pass_ms = ms_since(pass_start);
            ++passes;
            const auto* results_now =
                window.check_results.empty() ? nullptr : &*window.check_results.begin();
            rebuilt = results_now != results_before;
            if (rebuilt)
                rebuild_pass_ms = std::max(rebuild_pass_ms, pass_ms);
            else
                longest_pass_ms = std::max(longest_pass_ms, pass_ms);
        }
        run_ms = std::min(run_ms, ms_since(run_start));
    }

    std::printf("\nbench_window: %zu paragraphs -> %zu blocks, best of %d (gaps: worst)\n",
                paragraphs, blocks, repeats);
    std::printf("  extraction alone              %8.1f ms\n", extract_ms);
    std::printf("  view fill (render_text_view)  %8.1f ms  = %.2f x extraction\n", fill_ms,
                fill_ms / extract_ms);
    std::printf("  first event pass after a fill %8.1f ms  (cold glyph cache)\n", first_paint_ms);
    std::printf("  open command (load_file)      %8.1f ms\n", open_ms);
    std::printf("  run, start to rebuild drawn   %8.1f ms\n", run_ms);
    std::printf("  longest event-loop gap, run   %8.1f ms  (%ld passes)\n", longest_pass_ms,
                passes);
    std::printf("  rebuild request (one pass)    %8.1f ms\n", rebuild_pass_ms);
    std::fflush(stdout);
    std::_Exit(0);
}
