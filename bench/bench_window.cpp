// bench_window: opens a contract in the real window, offscreen, and times the whole sequence
// from the file chosen to the results drawn: the open command, the read on the worker, the
// document view's fill, the run and the rebuild of the results pane. Every pass of the event
// loop is timed; the longest pass is the longest the window leaves input unanswered (target:
// under 50 ms). Reported apart: the pass that fills the document view and the passes that draw
// the results (the results pane draws over several passes; the longest of them is reported).
//
//   bench_window [PARAGRAPHS | CONTRACT.docx] [REPEATS]   (defaults 50000 and 3; best of
//                                                         REPEATS for times, worst for gaps)
#include "bench/docgen.hpp"
#include "support/scripted_dialogs.hpp"
#include "ui/common/startup.hpp"
#include "ui/results/results_pane.hpp"
#include "ui/window/vantrel_app.hpp"

#include <QApplication>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string what = argc > 1 ? argv[1] : "50000";
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QApplication application(argc, argv);
    vantrel::ui::install_font_substitutions();

    QTemporaryDir dir;
    QString path;
    if (what.size() > 5 && what.compare(what.size() - 5, 5, ".docx") == 0) {
        path = QString::fromStdString(what);
    } else {
        path = dir.filePath(QStringLiteral("contract.docx"));
        const std::string bytes =
            vantrel::bench::generate_contract_docx(std::strtoul(what.c_str(), nullptr, 10));
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    }

    vantrel::testing::ScriptedDialogs dialogs(path);
    dialogs.echo = true;
    vantrel::ui::VantrelApp window(&dialogs);
    window.show();
    QCoreApplication::processEvents();

    bool document_shown = false;
    bool ended = false;
    QObject::connect(&window, &vantrel::ui::VantrelApp::document_shown,
                     [&] { document_shown = true; });
    QObject::connect(&window, &vantrel::ui::VantrelApp::work_ended, [&] { ended = true; });
    const auto* pane = window.findChild<vantrel::ui::ResultsPane*>(QStringLiteral("left_frame"));
    bool drawing_seen = false;

    double total_ms = 1e300;
    double open_ms = 1e300;
    double longest_ms = 0;
    double longest_other_ms = 0; // neither the fill nor the rebuild
    double fill_pass_ms = 0;
    double rebuild_pass_ms = 0;
    long passes = 0;

    for (int r = 0; r < repeats; ++r) {
        document_shown = false;
        ended = false;
        const auto start = Clock::now();
        window.load_file();
        open_ms = std::min(open_ms, ms_since(start));
        longest_ms = std::max(longest_ms, ms_since(start));
        bool fill_seen = false;
        drawing_seen = false;
        while (!ended) {
            const bool was_drawing = pane->drawing();
            const auto pass_start = Clock::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const double pass_ms = ms_since(pass_start);
            ++passes;
            longest_ms = std::max(longest_ms, pass_ms);
            // The pass that starts the drawing (the run's last request) counts as drawing too.
            const bool drawing = was_drawing || pane->drawing() || (ended && !drawing_seen);
            drawing_seen = drawing_seen || drawing;
            if (document_shown && !fill_seen) {
                fill_seen = true;
                fill_pass_ms = std::max(fill_pass_ms, pass_ms);
            } else if (drawing) {
                rebuild_pass_ms = std::max(rebuild_pass_ms, pass_ms);
            } else {
                longest_other_ms = std::max(longest_other_ms, pass_ms);
            }
        }
        total_ms = std::min(total_ms, ms_since(start));
        if (!dialogs.calls.empty())
            return 1;
    }

    std::printf("\nbench_window: %s -> %zu blocks, %d repeats (times: best, gaps: worst)\n",
                what.c_str(), window.contract_blocks()->size(), repeats);
    std::printf("  file chosen to results drawn    %8.1f ms\n", total_ms);
    std::printf("  open command (load_file)        %8.1f ms\n", open_ms);
    std::printf("  longest event-loop gap, all     %8.1f ms  (%ld passes)\n", longest_ms, passes);
    std::printf("    pass showing the document     %8.1f ms\n", fill_pass_ms);
    std::printf("    longest pass drawing results  %8.1f ms\n", rebuild_pass_ms);
    std::printf("    longest other pass            %8.1f ms\n", longest_other_ms);
    return 0;
}
