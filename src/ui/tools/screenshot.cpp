// vantrel_screenshot: opens a contract in the real window, offscreen, waits for the analysis
// run to finish and saves a picture of the window, so that its look can be checked without a
// display.
//
//   vantrel_screenshot CONTRACT.docx OUT.png [--type N] [--jump BLOCK] [--scroll PIXELS]
//                                            [--size WxH]
//
// --type picks the contract type by its position in the selector (0, 1, 2); --jump highlights
// a block as an evidence link would; --scroll moves the results pane down by PIXELS.
#include "ui/startup.hpp"
#include "ui/vantrel_app.hpp"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Answers the file dialog with the given path and prints any message box instead of blocking.
class ScriptedDialogs final : public vantrel::ui::DialogSeam {
public:
    explicit ScriptedDialogs(QString path) : path_(std::move(path)) {}
    std::optional<QString> get_open_file_name(QWidget*, const QString&) override { return path_; }
    void information(QWidget*, const QString& title, const QString& message) override {
        print(title, message);
    }
    void warning(QWidget*, const QString& title, const QString& message) override {
        print(title, message);
    }
    void critical(QWidget*, const QString& title, const QString& message) override {
        print(title, message);
        failed = true;
    }
    bool failed = false;

private:
    static void print(const QString& title, const QString& message) {
        std::fprintf(stderr, "[%s] %s\n", title.toUtf8().constData(), message.toUtf8().constData());
    }
    QString path_;
};

void wait_ms(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

int usage() {
    std::fputs("usage: vantrel_screenshot CONTRACT.docx OUT.png [--type N] [--jump BLOCK]"
               " [--scroll PIXELS] [--size WxH]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 3)
        return usage();
    const QString contract = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    int type_index = 0;
    long long jump = -1;
    int scroll = 0;
    int width = 1350;
    int height = 920;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--type") == 0)
            type_index = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--jump") == 0)
            jump = std::atoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--scroll") == 0)
            scroll = std::atoi(argv[i + 1]);
        else if (std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2 ||
                 std::strcmp(argv[i], "--size") != 0)
            return usage();
    }

    QApplication application(argc, argv);
    vantrel::ui::install_font_substitutions();

    ScriptedDialogs dialogs(contract);
    QMainWindow root;
    vantrel::ui::VantrelApp window(&root, &dialogs);
    root.resize(width, height);
    root.show();
    window.type_var->setCurrentIndex(type_index);
    wait_ms(100);

    window.load_file();
    QElapsedTimer timer;
    timer.start();
    while (window.analysis_running.load() && timer.elapsed() < 60000)
        wait_ms(20);
    // The rebuild request is posted before the flag clears; let it and the layout run.
    wait_ms(300);

    if (jump >= 0) {
        window.jump_to_block(jump);
        wait_ms(100);
    }
    if (scroll != 0) {
        QScrollBar* bar = window.alert_canvas->verticalScrollBar();
        bar->setValue(bar->value() + scroll);
        wait_ms(100);
    }

    if (!root.grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s\n", argv[2]);
    std::fflush(stdout);
    // A failed load still leaves a picture of the window, but the exit status says so.
    std::_Exit(dialogs.failed ? 1 : 0);
}
