// Drives the real review window offscreen: loading, the document view, jumps, the wheel and
// the background analysis run.
#include "ui/startup.hpp"
#include "ui/vantrel_app.hpp"
#include "ui/window_test_access.hpp"

#include "catalogue/tables.hpp"
#include "engine/review.hpp"
#include "intake/docx_builder.hpp"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include <climits>
#include <cstdio>
#include <deque>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#else
#include <unistd.h>
#endif

namespace {

using vantrel::ui::VantrelApp;
using vantrel::ui::WindowTestAccess;

QString qs(std::string_view text) {
    return vantrel::ui::qs(text);
}

struct DialogCall {
    QString kind;
    QString title;
    QString message;
    QString status_at_call; ///< what the status line showed while the dialog was up
};

// Records every dialog and answers the file dialog from a script, without blocking.
class FakeDialogs final : public vantrel::ui::DialogSeam {
public:
    std::optional<QString> get_open_file_name(QWidget*, const QString& filter) override {
        ++open_calls;
        last_filter = filter;
        if (answers.empty())
            return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void information(QWidget*, const QString& title, const QString& message) override {
        record(QStringLiteral("information"), title, message);
    }
    void warning(QWidget*, const QString& title, const QString& message) override {
        record(QStringLiteral("warning"), title, message);
    }
    void critical(QWidget*, const QString& title, const QString& message) override {
        record(QStringLiteral("critical"), title, message);
    }

    std::deque<std::optional<QString>> answers;
    std::vector<DialogCall> calls;
    int open_calls = 0;
    QString last_filter;
    const QLabel* status = nullptr;

private:
    void record(const QString& kind, const QString& title, const QString& message) {
        calls.push_back({kind, title, message, status ? status->text() : QString()});
    }
};

// Captures what the process writes to stdout or stderr between start and finish.
class FdCapture {
public:
    FdCapture(std::FILE* stream, const QString& path) : stream_(stream), path_(path) {
        std::fflush(stream_);
        fd_ = fileno(stream_);
        saved_ = dup(fd_);
        std::FILE* sink = std::fopen(path_.toLocal8Bit().constData(), "wb");
        dup2(fileno(sink), fd_);
        std::fclose(sink);
    }
    ~FdCapture() { finish(); }
    std::string finish() {
        if (saved_ >= 0) {
            std::fflush(stream_);
            dup2(saved_, fd_);
            close(saved_);
            saved_ = -1;
        }
        std::ifstream in(path_.toLocal8Bit().constData(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::FILE* stream_;
    QString path_;
    int fd_ = -1;
    int saved_ = -1;
};

// What the control bar shows, taken before each request that the window posts to itself.
struct Snapshot {
    QString status;
    double progress = 0;
    QString time;
    std::size_t results = 0;
};

class RequestRecorder final : public QObject {
public:
    explicit RequestRecorder(const VantrelApp& app) : app_(app) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MetaCall &&
            watched->objectName() == QStringLiteral("vantrel_hooks"))
            snapshots.push_back(take());
        return false;
    }
    Snapshot take() const {
        return {app_.status_lbl->text(), app_.progress_var, app_.time_lbl->text(),
                app_.check_results.size()};
    }
    std::vector<Snapshot> snapshots;

private:
    const VantrelApp& app_;
};

std::string paragraph(std::string_view text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r></w:p>";
}

// A short outsourcing contract: four paragraphs, then a table whose second cell holds two
// paragraphs (its row block carries a line feed).
std::string contract_body() {
    return paragraph("業務委託契約書") +
           paragraph("第1条（目的）甲は乙に対し、システム開発業務を委託し、乙はこれを受託する。") +
           paragraph("第2条（委託料）甲は乙に対し、委託料として月額50万円を支払う。") +
           paragraph(
               "第3条（秘密保持）甲及び乙は、相手方の秘密情報を第三者に開示してはならない。") +
           "<w:tbl><w:tr><w:tc>" + paragraph("納期") + "</w:tc><w:tc>" +
           paragraph("2025年3月31日") + paragraph("分割納品可") + "</w:tc></w:tr></w:tbl>";
}

QString effective_colour(const QTextCharFormat& format, QTextFormat::Property property) {
    return format.hasProperty(property) ? format.brushProperty(property).color().name() : QString();
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QMainWindow* root_ = nullptr;
    FakeDialogs* dialogs_ = nullptr;
    VantrelApp* app_ = nullptr;

    QString write_file(const QString& name, const std::string& bytes) {
        const QString path = dir_.filePath(name);
        std::ofstream out(path.toLocal8Bit().constData(), std::ios::binary);
        out << bytes;
        return path;
    }
    QString write_docx(const QString& name, std::string_view body) {
        return write_file(name, vantrel::intake::testing::make_docx(body));
    }

    // Opens `path` through the open button's command and waits until the run has ended and its
    // requests, the rebuild included, have run.
    void load_and_wait(const QString& path) {
        dialogs_->answers.push_back(path);
        app_->load_file();
        wait_for_run();
    }
    void wait_for_run() {
        QTRY_VERIFY_WITH_TIMEOUT(!app_->analysis_running.load(), 30000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    template <typename T> T* find(const char* name) {
        return root_->findChild<T*>(QString::fromLatin1(name));
    }

    // Blocks 0..count-1, each a short body paragraph.
    void show_blocks(int count) {
        app_->contract_blocks.clear();
        for (int i = 0; i < count; ++i)
            app_->contract_blocks.push_back({"本文", "第" + std::to_string(i + 1) + "条 本文"});
        app_->render_text_view();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        vantrel::ui::install_font_substitutions();
    }

    void init() {
        root_ = new QMainWindow();
        dialogs_ = new FakeDialogs();
        app_ = new VantrelApp(root_, dialogs_);
        dialogs_->status = app_->status_lbl;
        root_->show();
        QVERIFY(QTest::qWaitForWindowExposed(root_));
    }

    void cleanup() {
        // A run reads the window object until it ends.
        QTRY_VERIFY_WITH_TIMEOUT(!app_->analysis_running.load(), 30000);
        delete app_;
        delete root_;
        delete dialogs_;
        app_ = nullptr;
        root_ = nullptr;
        dialogs_ = nullptr;
    }

    void initialState() {
        QCOMPARE(root_->windowTitle(),
                 QStringLiteral("Vantrelツール Pro v3.0（精度向上版）｜Quorvit編集部"));
        QCOMPARE(root_->size(), QSize(1350, 920));
        auto* type_var = find<QComboBox>("type_var");
        QVERIFY(type_var == app_->type_var);
        QCOMPARE(type_var->count(), 3);
        QCOMPARE(type_var->itemText(0), QStringLiteral("業務委託契約"));
        QCOMPARE(type_var->itemText(1), QStringLiteral("NDA（秘密保持契約）"));
        QCOMPARE(type_var->itemText(2), QStringLiteral("売買契約・基本契約"));
        QCOMPARE(type_var->currentText(), QStringLiteral("業務委託契約"));
        QCOMPARE(find<QLabel>("status_lbl")->text(), QStringLiteral("待機中"));
        QCOMPARE(find<QLabel>("time_lbl")->text(), QString());
        QCOMPARE(find<QProgressBar>("progress_bar")->value(), 0);
        QCOMPARE(app_->progress_var, 0.0);
        QVERIFY(find<QPlainTextEdit>("txt") == app_->txt);
        QVERIFY(app_->txt->document()->isEmpty());
        QVERIFY(app_->txt->isReadOnly());
        QVERIFY(find<QScrollArea>("alert_canvas")->widget() == find<QWidget>("alert_frame"));
        QVERIFY(find<QWidget>("alert_frame")->findChildren<QWidget*>().isEmpty());
        QVERIFY(app_->contract_blocks.empty());
        QVERIFY(app_->check_results.empty());
        QVERIFY(app_->text_pos_map.empty());
        QVERIFY(app_->expanded_samples.empty());
        QVERIFY(!app_->analysis_running.load());
    }

    void disclaimerShowsEightLines() {
        app_->show_disclaimer();
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        const DialogCall& call = dialogs_->calls[0];
        QCOMPARE(call.kind, QStringLiteral("information"));
        QCOMPARE(call.title, QStringLiteral("免責"));
        const QStringList lines = call.message.split(QLatin1Char('\n'));
        const QStringList expected = {
            QStringLiteral("【Vantrel Tool 免責事項】"),
            QString(),
            QStringLiteral(
                "本ソフトウェアは、契約書の論点抽出およびチェック作業を支援するツールです。"),
            QStringLiteral("抽出・判定の結果は完全性・正確性を保証しません。"),
            QStringLiteral(
                "契約の締結等の最終判断は利用者の責任において行い、必ず目視で最終確認してく"
                "ださい。"),
            QString(),
            QStringLiteral("開発・提供: Quorvit編集部"),
            QStringLiteral("公式サイト: https://quorvit.example"),
        };
        QCOMPARE(lines, expected);
    }

    // One load: the requests of the run in posting order, its results and the summary line.
    void loadRunsAnalysisInOrder() {
        const QString path = write_docx(QStringLiteral("contract.docx"), contract_body());
        RequestRecorder recorder(*app_);
        qApp->installEventFilter(&recorder);
        FdCapture out(stdout, dir_.filePath(QStringLiteral("stdout.txt")));
        load_and_wait(path);
        const std::string summary = out.finish();
        qApp->removeEventFilter(&recorder);
        recorder.snapshots.push_back(recorder.take());

        QCOMPARE(dialogs_->open_calls, 1);
        QCOMPARE(dialogs_->last_filter, QStringLiteral("Word (*.docx)"));
        QVERIFY(dialogs_->calls.empty());
        QCOMPARE(app_->contract_blocks.size(), std::size_t{5});

        // 50 items post status, progress and time each; the end posts progress, status, time
        // and the rebuild. snapshots[k + 1] is the state after request k.
        const auto& type = vantrel::catalogue::CONTRACT_TYPES[0];
        const auto items = vantrel::engine::flatten_run_items(type);
        QCOMPARE(items.size(), std::size_t{50});
        const auto& s = recorder.snapshots;
        QCOMPARE(s.size(), std::size_t{3 * 50 + 4 + 1});
        QCOMPARE(s[0].status, QStringLiteral("読込中..."));
        QCOMPARE(s[1].status, QStringLiteral("解析中... 1/50 [A1]"));
        const QRegularExpression elapsed(QStringLiteral("^経過: \\d+\\.\\d秒$"));
        for (std::size_t i = 0; i < 50; ++i) {
            QCOMPARE(s[3 * i + 1].status,
                     QStringLiteral("解析中... %1/50 [%2]").arg(i + 1).arg(qs(items[i].id)));
            QCOMPARE(s[3 * i + 2].progress, static_cast<double>(i) / 50.0 * 100.0);
            QCOMPARE(s[3 * i + 2].status, s[3 * i + 1].status);
            QVERIFY2(elapsed.match(s[3 * i + 3].time).hasMatch(), qPrintable(s[3 * i + 3].time));
            QCOMPARE(s[3 * i + 3].results, std::size_t{0});
        }
        QCOMPARE(s[50 * 3 - 1].progress, 98.0); // the bar stays below 100 while judging
        QCOMPARE(s[151].progress, 100.0);
        QCOMPARE(s[151].status, s[150].status);
        QCOMPARE(s[152].status, QStringLiteral("完了"));
        const QRegularExpression total_time(QStringLiteral("^処理時間: (\\d+\\.\\d)秒$"));
        const QRegularExpressionMatch time_match = total_time.match(s[153].time);
        QVERIFY2(time_match.hasMatch(), qPrintable(s[153].time));
        QCOMPARE(s[153].results, std::size_t{0});
        QCOMPARE(s[154].results, std::size_t{50}); // the rebuild request hands the results over
        QCOMPARE(find<QProgressBar>("progress_bar")->value(),
                 find<QProgressBar>("progress_bar")->maximum());

        // check_results: one result per item, in catalogue order, each with its category.
        std::size_t i = 0;
        for (const vantrel::engine::CheckResult& result : app_->check_results) {
            QCOMPARE(qs(result.id), qs(items[i].id));
            QCOMPARE(qs(result.category), qs(items[i].category));
            ++i;
        }

        // The summary line, after an empty line, with the same elapsed time at two decimals.
        // (Qt Test's own warnings may share the captured stream.)
        const QRegularExpression line(QStringLiteral(
            "(?:^|\\n)\\n✅ 解析完了: (\\d+\\.\\d\\d)秒 \\(50項目\\) Yes=(\\d+) Review=(\\d+) "
            "No=(\\d+)\\n"));
        const QRegularExpressionMatch match = line.match(QString::fromStdString(summary));
        QVERIFY2(match.hasMatch(), summary.c_str());
        QVERIFY(std::abs(match.captured(1).toDouble() - time_match.captured(1).toDouble()) <=
                0.0501);
        const auto counts = vantrel::engine::count_decisions(app_->check_results);
        QCOMPARE(match.captured(2).toInt(), counts.yes);
        QCOMPARE(match.captured(3).toInt(), counts.review);
        QCOMPARE(match.captured(4).toInt(), counts.no);
        QCOMPARE(counts.total(), 50);
        QVERIFY(counts.yes > 0); // the fixture is a contract, not noise
    }

    // While a run is in progress the open button only warns; the run reads the selector once.
    void loadRefusedDuringRun() {
        std::function<void()> held;
        WindowTestAccess::set_worker_starter(
            *app_, [&](std::function<void()> body) { held = std::move(body); });
        const QString first = write_docx(QStringLiteral("first.docx"), contract_body());
        const QString second = write_docx(QStringLiteral("second.docx"), paragraph("別の契約"));
        dialogs_->answers = {first, second};
        app_->load_file();
        QVERIFY(held);
        QVERIFY(app_->analysis_running.load());
        const QString view = app_->txt->toPlainText();
        const QString status = app_->status_lbl->text();

        app_->type_var->setCurrentIndex(1); // chosen during the run: not this run's type
        app_->load_file();
        QCOMPARE(dialogs_->open_calls, 1);
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        QCOMPARE(dialogs_->calls[0].kind, QStringLiteral("warning"));
        QCOMPARE(dialogs_->calls[0].title, QStringLiteral("警告"));
        QCOMPARE(dialogs_->calls[0].message, QStringLiteral("解析中です。"));
        QCOMPARE(app_->txt->toPlainText(), view);
        QCOMPARE(app_->status_lbl->text(), status);
        QCOMPARE(app_->contract_blocks.size(), std::size_t{5});

        std::thread worker(std::move(held));
        worker.join();
        wait_for_run();
        QCOMPARE(app_->check_results.size(), std::size_t{50});
        QCOMPARE(app_->status_lbl->text(), QStringLiteral("完了"));
        // The choice made during the run changes nothing shown.
        QCOMPARE(app_->txt->toPlainText(), view);
    }

    void cancelledDialogChangesNothing() {
        load_and_wait(write_docx(QStringLiteral("contract.docx"), contract_body()));
        const QString view = app_->txt->toPlainText();
        const auto map = app_->text_pos_map;
        dialogs_->answers = {std::nullopt};
        app_->load_file();
        QCOMPARE(dialogs_->open_calls, 2);
        QVERIFY(dialogs_->calls.empty());
        QCOMPARE(app_->status_lbl->text(), QStringLiteral("完了"));
        QCOMPARE(app_->txt->toPlainText(), view);
        QVERIFY(app_->text_pos_map == map);
        QVERIFY(!app_->analysis_running.load());
    }

    // A file the intake rejects leaves the shown document, map, cards and results in place.
    void failedLoadKeepsPreviousState() {
        const QString good = write_docx(QStringLiteral("contract.docx"), contract_body());
        load_and_wait(good);
        const auto blocks = app_->contract_blocks;
        const QString view = app_->txt->toPlainText();
        const auto map = app_->text_pos_map;
        const QList<QWidget*> cards = app_->alert_frame->findChildren<QWidget*>();
        const std::size_t results = app_->check_results.size();

        const QString bad = write_file(QStringLiteral("not_a_contract.docx"), "plain text, no zip");
        FdCapture err(stderr, dir_.filePath(QStringLiteral("stderr.txt")));
        dialogs_->answers = {bad};
        app_->load_file();
        const std::string trace = err.finish();

        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        const DialogCall& call = dialogs_->calls[0];
        QCOMPARE(call.kind, QStringLiteral("critical"));
        QCOMPARE(call.title, QStringLiteral("Error"));
        QVERIFY(!call.message.isEmpty());
        QCOMPARE(call.status_at_call, QStringLiteral("読込中..."));
        QCOMPARE(app_->status_lbl->text(), QStringLiteral("エラー"));
        QVERIFY2(trace.find("NotDocx") != std::string::npos, trace.c_str());
        QVERIFY2(trace.find(call.message.toStdString()) != std::string::npos, trace.c_str());

        QVERIFY(app_->contract_blocks == blocks);
        QCOMPARE(app_->txt->toPlainText(), view);
        QVERIFY(app_->text_pos_map == map);
        QCOMPARE(app_->alert_frame->findChildren<QWidget*>(), cards);
        QCOMPARE(app_->check_results.size(), results);
        QVERIFY(!app_->analysis_running.load());
        app_->jump_to_block(0); // the shown document still answers its links
        QVERIFY(!app_->txt->extraSelections().isEmpty());

        load_and_wait(good); // and the next open is accepted at once
        QCOMPARE(app_->status_lbl->text(), QStringLiteral("完了"));
    }

    // A worker that cannot start is reported like a failed load and leaves the flag clear.
    void failedWorkerStartClearsFlag() {
        WindowTestAccess::set_worker_starter(*app_, [](std::function<void()>) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "cannot start thread");
        });
        const QString path = write_docx(QStringLiteral("contract.docx"), contract_body());
        dialogs_->answers = {path};
        FdCapture err(stderr, dir_.filePath(QStringLiteral("stderr.txt")));
        app_->load_file();
        err.finish();
        QVERIFY(!app_->analysis_running.load());
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        QCOMPARE(dialogs_->calls[0].title, QStringLiteral("Error"));
        QVERIFY(dialogs_->calls[0].message.contains(QStringLiteral("cannot start thread")));
        QCOMPARE(app_->status_lbl->text(), QStringLiteral("エラー"));

        WindowTestAccess::set_worker_starter(
            *app_, [](std::function<void()> body) { std::thread(std::move(body)).detach(); });
        load_and_wait(path);
        QCOMPARE(dialogs_->calls.size(), std::size_t{1}); // no warning: the load was accepted
        QCOMPARE(app_->check_results.size(), std::size_t{50});
    }

    // The view's entries and the [start, end) range of each, with and without line feeds and
    // with characters outside the BMP.
    void documentViewAndPositions() {
        app_->contract_blocks = {
            {"本文", "第1条（目的）本契約は𠮷野家の業務を定める。"},
            {"本文", "😀"},
            {"表", "納期 | 2025年3月31日\n分割納品可"},
        };
        app_->render_text_view();
        const QString expected_entries[] = {
            QStringLiteral("[1] 本文\n第1条（目的）本契約は𠮷野家の業務を定める。\n\n"),
            QStringLiteral("[2] 本文\n😀\n\n"),
            QStringLiteral("[3] 表\n納期 | 2025年3月31日\n分割納品可\n\n"),
        };
        const QString view = app_->txt->toPlainText();
        QCOMPARE(view, expected_entries[0] + expected_entries[1] + expected_entries[2]);
        QCOMPARE(app_->text_pos_map.size(), std::size_t{3});

        QTextDocument* doc = app_->txt->document();
        int next_start = 0;
        for (long long i = 0; i < 3; ++i) {
            const auto [start, end] = app_->text_pos_map.at(i);
            QCOMPARE(start, next_start); // each block starts where the previous one ends
            QCOMPARE(view.mid(start, end - start), expected_entries[i]);
            next_start = end;

            // The header line carries the "header" tag, the block's text does not.
            QTextCursor cursor(doc);
            cursor.setPosition(start + 1);
            QVERIFY(cursor.charFormat().fontWeight() == QFont::Bold);
            QCOMPARE(cursor.charFormat().foreground().color().name(), QStringLiteral("#2d3748"));
            const int text_start = view.indexOf(QLatin1Char('\n'), start) + 1;
            cursor.setPosition(text_start + 1);
            QVERIFY(cursor.charFormat().fontWeight() != QFont::Bold);
        }

        // A document without blocks empties the view and the map.
        app_->contract_blocks.clear();
        app_->render_text_view();
        QVERIFY(app_->txt->toPlainText().isEmpty());
        QVERIFY(app_->text_pos_map.empty());
    }

    void jumpWithoutEntryDoesNothing() {
        app_->jump_to_block(0); // before any load
        QVERIFY(app_->txt->extraSelections().isEmpty());
        show_blocks(200);
        const int scroll = app_->txt->verticalScrollBar()->value();
        for (long long index : {-1LL, 200LL, 201LL, LLONG_MAX, LLONG_MIN}) {
            app_->jump_to_block(index);
            QVERIFY(app_->txt->extraSelections().isEmpty());
            QCOMPARE(app_->txt->verticalScrollBar()->value(), scroll);
        }
    }

    // A jump scrolls the block into view and highlights exactly its range: white on blue,
    // except the header line, which keeps its own bold dark text on the blue.
    void jumpScrollsAndHighlights() {
        app_->contract_blocks.clear();
        for (int i = 0; i < 300; ++i)
            app_->contract_blocks.push_back({"本文", "第" + std::to_string(i + 1) + "条\n二行目"});
        app_->render_text_view();
        QPlainTextEdit* txt = app_->txt;
        QCOMPARE(txt->verticalScrollBar()->value(), 0);

        app_->jump_to_block(250);
        const auto [start, end] = app_->text_pos_map.at(250);
        QTextCursor at_start(txt->document());
        at_start.setPosition(start);
        const QRect line = txt->cursorRect(at_start);
        QVERIFY(line.top() >= 0 && line.bottom() <= txt->viewport()->height());

        // Compose, position by position, the colours that the view shows.
        const QList<QTextEdit::ExtraSelection> selections = txt->extraSelections();
        const int header_end = txt->toPlainText().indexOf(QLatin1Char('\n'), start);
        for (int pos = start - 3; pos < end + 3; ++pos) {
            QString background;
            QString foreground;
            for (const QTextEdit::ExtraSelection& selection : selections) {
                if (pos < selection.cursor.selectionStart() ||
                    pos >= selection.cursor.selectionEnd())
                    continue;
                background = effective_colour(selection.format, QTextFormat::BackgroundBrush);
                foreground = effective_colour(selection.format, QTextFormat::ForegroundBrush);
            }
            QTextCursor cursor(txt->document());
            cursor.setPosition(pos + 1);
            const QTextCharFormat own = cursor.charFormat();
            if (foreground.isEmpty())
                foreground = effective_colour(own, QTextFormat::ForegroundBrush);
            const bool inside = pos >= start && pos < end;
            QCOMPARE(background, inside ? QStringLiteral("#3182ce") : QString());
            if (!inside)
                continue;
            if (pos <= header_end) { // the header line, its line feed included
                QCOMPARE(foreground, QStringLiteral("#2d3748"));
                QVERIFY(own.fontWeight() == QFont::Bold);
            } else {
                QCOMPARE(foreground, QStringLiteral("#ffffff"));
            }
        }

        // A block already in view: the view does not move.
        const int scroll = txt->verticalScrollBar()->value();
        app_->jump_to_block(251);
        QCOMPARE(txt->verticalScrollBar()->value(), scroll);

        // A new fill removes the highlight.
        app_->render_text_view();
        QVERIFY(txt->extraSelections().isEmpty());
    }

    // Each jump's 2000 ms timer removes whatever highlight shows: a jump 1.5 s after another
    // loses its highlight 0.5 s later; a jump with no timer pending keeps it for 2 s.
    void highlightTimers() {
        show_blocks(5);
        QElapsedTimer clock;
        app_->jump_to_block(0);
        QTest::qWait(1500);
        app_->jump_to_block(1);
        clock.start();
        QVERIFY(!app_->txt->extraSelections().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(app_->txt->extraSelections().isEmpty(), 2000);
        QVERIFY2(clock.elapsed() < 1200, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(1700); // the second jump's own timer fires on an empty highlight

        app_->jump_to_block(2);
        clock.start();
        QTest::qWait(1800);
        QVERIFY(!app_->txt->extraSelections().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(app_->txt->extraSelections().isEmpty(), 2000);
        QVERIFY(clock.elapsed() >= 2000);
    }

    void wheelArithmetic_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("units");
        QTest::newRow("one notch away") << 120 << -1;
        QTest::newRow("two notches toward") << -240 << 2;
        QTest::newRow("one and a half") << 180 << -1;
        QTest::newRow("half away") << 60 << 0;
        QTest::newRow("half toward") << -60 << 0;
        QTest::newRow("almost three") << -359 << 2;
    }
    void wheelArithmetic() {
        QFETCH(int, delta);
        QFETCH(int, units);
        auto* filler = new QWidget();
        filler->setFixedSize(300, 20000);
        app_->alert_frame->layout()->addWidget(filler);
        QScrollBar* bar = app_->alert_canvas->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 10000);
        bar->setValue(5000);
        app_->_on_mousewheel(delta);
        QCOMPARE(bar->value(), 5000 + units * bar->singleStep());
    }

    // A notch over the document view scrolls the view and the results pane; the results pane
    // moves one unit per notch wherever the pointer is.
    void wheelEventsReachBothPanes() {
        show_blocks(300);
        auto* filler = new QWidget();
        filler->setFixedSize(300, 20000);
        app_->alert_frame->layout()->addWidget(filler);
        QScrollBar* results = app_->alert_canvas->verticalScrollBar();
        QScrollBar* view = app_->txt->verticalScrollBar();
        QTRY_VERIFY(results->maximum() > 10000);
        results->setValue(5000);
        const int step = results->singleStep();

        const auto notch = [&](QWidget* over, int delta) {
            const QPoint local = over->rect().center();
            const QPointF in_window = over->mapTo(root_, local);
            QWheelEvent event(in_window, over->mapToGlobal(local), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(root_->windowHandle(), &event);
        };

        notch(app_->txt->viewport(), -120);
        QVERIFY(view->value() > 0);
        QCOMPARE(results->value(), 5000 + step);

        notch(app_->alert_canvas->viewport(), 120);
        QCOMPARE(results->value(), 5000);

        // The scroll area's own wheel handling stays out: one notch, one unit.
        QWheelEvent direct(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(app_->alert_canvas->viewport(), &direct);
        QCoreApplication::sendEvent(results, &direct);
        QCOMPARE(results->value(), 5000);
    }

    // A contract without blocks: empty view and map, and the run still judges every item.
    void runWithoutBlocks() {
        FdCapture out(stdout, dir_.filePath(QStringLiteral("stdout.txt")));
        load_and_wait(write_docx(QStringLiteral("empty.docx"), paragraph("　 ")));
        const std::string summary = out.finish();
        QVERIFY(app_->contract_blocks.empty());
        QVERIFY(app_->txt->toPlainText().isEmpty());
        QVERIFY(app_->text_pos_map.empty());
        QCOMPARE(app_->check_results.size(), std::size_t{50});
        for (const vantrel::engine::CheckResult& result : app_->check_results)
            QCOMPARE(result.decision, vantrel::catalogue::Decision::No);
        QVERIFY2(summary.find("(50項目) Yes=0 Review=0 No=50\n") != std::string::npos,
                 summary.c_str());
    }

    // Other contract types run their own check lists.
    void runUsesSelectedType_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("first");
        QTest::newRow("NDA") << 1 << 12 << QStringLiteral("解析中... 12/12");
        QTest::newRow("sales") << 2 << 13 << QStringLiteral("解析中... 13/13");
    }
    void runUsesSelectedType() {
        QFETCH(int, index);
        QFETCH(int, items);
        app_->type_var->setCurrentIndex(index);
        load_and_wait(write_docx(QStringLiteral("contract.docx"), contract_body()));
        QCOMPARE(app_->check_results.size(), static_cast<std::size_t>(items));
        QCOMPARE(app_->status_lbl->text(), QStringLiteral("完了"));
    }

    // A failing run shows "エラー: " and the first 30 code points of the message, and clears
    // the flag; the control bar keeps its other texts and the results stay.
    void runErrorStatus_data() {
        QTest::addColumn<QString>("type_name");
        QTest::addColumn<QString>("status");
        QTest::newRow("short message")
            << QString() << QStringLiteral("エラー: unknown contract type: ");
        QTest::newRow("long message")
            << QStringLiteral("𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷")
            << QStringLiteral("エラー: unknown contract type: 𠮷𠮷𠮷𠮷𠮷𠮷𠮷");
    }
    void runErrorStatus() {
        QFETCH(QString, type_name);
        QFETCH(QString, status);
        app_->time_lbl->setText(QStringLiteral("処理時間: 0.1秒"));
        app_->analysis_running.store(true);
        FdCapture err(stderr, dir_.filePath(QStringLiteral("stderr.txt")));
        app_->run_analysis(type_name.toStdString());
        const std::string trace = err.finish();
        QVERIFY(!app_->analysis_running.load());
        QTRY_COMPARE(app_->status_lbl->text(), status);
        QCOMPARE(app_->time_lbl->text(), QStringLiteral("処理時間: 0.1秒"));
        QVERIFY(app_->check_results.empty());
        QVERIFY2(trace.find("run_analysis") != std::string::npos, trace.c_str());
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
