// Main window: header, control bar and the two panes; it starts every load and run on its
// worker and routes what they report.
#include "ui/window/vantrel_app.hpp"

#include "ui/common/failure.hpp"
#include "ui/common/style.hpp"
#include "ui/common/text.hpp"
#include "ui/document/document_view.hpp"
#include "ui/results/results_pane.hpp"
#include "ui/worker/review_worker.hpp"

#include "catalogue/tables.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel::ui {

namespace {

constexpr int INITIAL_RESULTS_PANE_WIDTH = 640;
// The publisher's web address, shown in the header bar and the disclaimer.
constexpr std::string_view PUBLISHER_WEB_ADDRESS = "https://quorvit.example";

constexpr std::string_view WINDOW_TITLE = "Vantrelツール Pro v3.0（精度向上版）｜Quorvit編集部";
constexpr std::string_view HEADER_TITLE = "Vantrelツール Pro v3.0（精度向上版）";
constexpr std::string_view HEADER_PUBLISHER = "Quorvit編集部  |  ";
constexpr std::string_view OPEN_BUTTON_TEXT = "Wordファイルを開く";
constexpr std::string_view DISCLAIMER_BUTTON_TEXT = "免責事項";
constexpr std::string_view STATUS_IDLE = "待機中";
constexpr std::string_view STATUS_LOADING = "読込中...";
constexpr std::string_view STATUS_ERROR = "エラー";

constexpr std::string_view DISCLAIMER_TITLE = "免責";
constexpr std::array<std::string_view, 7> DISCLAIMER_LINES = {
    "【Vantrel Tool 免責事項】",
    "",
    "本ソフトウェアは、契約書の論点抽出およびチェック作業を支援するツールです。",
    "抽出・判定の結果は完全性・正確性を保証しません。",
    "契約の締結等の最終判断は利用者の責任において行い、必ず目視で最終確認してください。",
    "",
    "開発・提供: Quorvit編集部",
};
constexpr std::string_view DISCLAIMER_SITE_PREFIX = "公式サイト: ";

constexpr std::string_view BUSY_TITLE = "警告";
constexpr std::string_view BUSY_MESSAGE = "解析中です。";
constexpr std::string_view ERROR_TITLE = "Error";

struct LegendEntry {
    std::string_view text;
    std::string_view colour;
};
constexpr std::array<LegendEntry, 3> LEGEND = {{
    {"✅ Yes", "#38a169"},
    {"🟡 Review", "#d69e2e"},
    {"❌ No", "#e53e3e"},
}};

// X11 "gray".
constexpr std::string_view GRAY = "#bebebe";

// The progress bar shows tenths of a percent, so that fractional progress values show.
constexpr int PROGRESS_SCALE = 10;

using style::FontStyle;
using style::ui_font;

QLabel* make_label(QWidget* parent, std::string_view text, std::string_view fg, const QFont& font) {
    auto* label = new QLabel(qs(text), parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style::colour(fg));
    label->setPalette(palette);
    label->setFont(font);
    return label;
}

} // namespace

VantrelApp::VantrelApp(DialogSeam* dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs) {
    if (dialogs_ == nullptr)
        dialogs_ = &own_dialogs_.emplace();
    setWindowTitle(qs(WINDOW_TITLE));
    resize(1350, 920);
    blocks_ = std::make_shared<const intake::BlockSequence>();
    setup_ui();

    worker_ = new ReviewWorker(this);
    // Every signal of the worker is emitted on the UI thread; a generation other than the
    // current one belongs to a load or run that no longer counts.
    connect(worker_, &ReviewWorker::loaded, this,
            [this](quint64 generation, ReviewWorker::Contract contract,
                   ReviewWorker::PreparedDocument content) {
                show_document(generation, std::move(contract), std::move(content));
            });
    connect(
        worker_, &ReviewWorker::load_failed, this,
        [this](quint64 generation, const QString& message) { load_failed(generation, message); });
    connect(worker_, &ReviewWorker::status_posted, this,
            [this](quint64 generation, const QString& text) {
                if (generation == generation_)
                    status_lbl_->setText(text);
            });
    connect(worker_, &ReviewWorker::progress_posted, this,
            [this](quint64 generation, double value) {
                if (generation == generation_)
                    progress_bar_->setValue(static_cast<int>(std::lround(value * PROGRESS_SCALE)));
            });
    connect(worker_, &ReviewWorker::time_posted, this,
            [this](quint64 generation, const QString& text) {
                if (generation == generation_)
                    time_lbl_->setText(text);
            });
    connect(worker_, &ReviewWorker::review_finished, this,
            [this](quint64 generation, const catalogue::ContractType* type,
                   ReviewWorker::Results results, ReviewWorker::Placeholders placeholders) {
                if (generation != generation_)
                    return;
                // The pane draws over several event passes; the work ends once it is drawn.
                std::span<const engine::Placeholder> blanks;
                if (placeholders)
                    blanks = *placeholders;
                results_->render_all_results(*type, std::move(results), shown_document_, blanks);
            });
    connect(results_, &ResultsPane::results_drawn, this, [this] { end_work(); });
    connect(worker_, &ReviewWorker::review_failed, this, [this](quint64 generation) {
        if (generation == generation_)
            end_work();
    });
    connect(results_, &ResultsPane::evidence_activated, this,
            [this](quint64 document, qlonglong block_idx) { jump_to_block(document, block_idx); });

    // Wheel turns anywhere in the application scroll the results pane.
    QCoreApplication::instance()->installEventFilter(this);
}

VantrelApp::~VantrelApp() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    // A run stops before its next item; nothing it posted is handled any more.
    worker_->stop();
    worker_->disconnect(this);
}

void VantrelApp::setup_ui() {
    auto* central = new QWidget(this);
    auto* main_layout = new QVBoxLayout(central);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);
    setCentralWidget(central);

    // Header bar.
    auto* head = new QWidget(central);
    head->setObjectName(QStringLiteral("head"));
    style::paint(head, "#1a202c");
    head->setMinimumHeight(50);
    auto* head_layout = new QHBoxLayout(head);
    head_layout->setContentsMargins(15, 10, 15, 10);
    head_layout->setSpacing(0);
    head_layout->addWidget(make_label(head, HEADER_TITLE, "white", ui_font(14, FontStyle::bold)));
    head_layout->addStretch(1);
    head_layout->addWidget(
        make_label(head, std::string(HEADER_PUBLISHER) + std::string(PUBLISHER_WEB_ADDRESS),
                   "#a0aec0", ui_font(10)));
    main_layout->addWidget(head);

    // Control bar. Each widget's outer margin becomes a spacing on its sides.
    auto* ctrl = new QWidget(central);
    ctrl->setObjectName(QStringLiteral("ctrl"));
    auto* ctrl_layout = new QHBoxLayout(ctrl);
    ctrl_layout->setContentsMargins(10, 10, 10, 10);
    ctrl_layout->setSpacing(0);

    auto* open_btn = new QPushButton(qs(OPEN_BUTTON_TEXT), ctrl);
    open_btn->setObjectName(QStringLiteral("open_btn"));
    open_btn->setFont(ui_font(10, FontStyle::bold));
    open_btn->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #3182ce; color: white; border: 1px solid #2c5282;"
        " padding: 4px 10px; }"
        "QPushButton:pressed { background-color: #2b6cb0; }"));
    connect(open_btn, &QPushButton::clicked, this, [this] { load_file(); });
    ctrl_layout->addWidget(open_btn);

    type_var_ = new QComboBox(ctrl);
    type_var_->setObjectName(QStringLiteral("type_var"));
    for (const catalogue::ContractType& type : catalogue::CONTRACT_TYPES)
        type_var_->addItem(qs(type.name));
    type_var_->setCurrentIndex(0);
    ctrl_layout->addSpacing(10);
    ctrl_layout->addWidget(type_var_);
    ctrl_layout->addSpacing(10);

    status_lbl_ = make_label(ctrl, STATUS_IDLE, GRAY, ui_font(10));
    status_lbl_->setObjectName(QStringLiteral("status_lbl"));
    ctrl_layout->addSpacing(10);
    ctrl_layout->addWidget(status_lbl_);
    ctrl_layout->addSpacing(10);

    progress_bar_ = new QProgressBar(ctrl);
    progress_bar_->setObjectName(QStringLiteral("progress_bar"));
    progress_bar_->setRange(0, 100 * PROGRESS_SCALE);
    progress_bar_->setValue(0);
    progress_bar_->setTextVisible(false);
    progress_bar_->setFixedWidth(200);
    ctrl_layout->addSpacing(10);
    ctrl_layout->addWidget(progress_bar_);
    ctrl_layout->addSpacing(10);

    time_lbl_ = make_label(ctrl, "", "#718096", ui_font(9));
    time_lbl_->setObjectName(QStringLiteral("time_lbl"));
    ctrl_layout->addSpacing(10);
    ctrl_layout->addWidget(time_lbl_);
    ctrl_layout->addSpacing(10);

    ctrl_layout->addStretch(1);

    auto* right_tools = new QWidget(ctrl);
    auto* right_layout = new QHBoxLayout(right_tools);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->setSpacing(0);
    auto* legend = new QWidget(right_tools);
    auto* legend_layout = new QHBoxLayout(legend);
    legend_layout->setContentsMargins(0, 0, 0, 0);
    legend_layout->setSpacing(0);
    for (const LegendEntry& entry : LEGEND) {
        legend_layout->addSpacing(5);
        legend_layout->addWidget(
            make_label(legend, entry.text, entry.colour, ui_font(9, FontStyle::bold)));
        legend_layout->addSpacing(5);
    }
    right_layout->addWidget(legend);
    auto* disclaimer_btn = new QPushButton(qs(DISCLAIMER_BUTTON_TEXT), right_tools);
    disclaimer_btn->setObjectName(QStringLiteral("disclaimer_btn"));
    disclaimer_btn->setFont(ui_font(9, FontStyle::bold));
    disclaimer_btn->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #edf2f7; color: #2d3748; border: 2px groove #cbd5e0;"
        " padding: 3px 10px; }"));
    connect(disclaimer_btn, &QPushButton::clicked, this, [this] { show_disclaimer(); });
    right_layout->addSpacing(8);
    right_layout->addWidget(disclaimer_btn);
    ctrl_layout->addSpacing(10);
    ctrl_layout->addWidget(right_tools);
    ctrl_layout->addSpacing(10);
    main_layout->addWidget(ctrl);

    // The two panes: results, then the document.
    auto* paned_margin = new QHBoxLayout();
    paned_margin->setContentsMargins(5, 5, 5, 5);
    auto* paned = new QSplitter(Qt::Horizontal, central);
    paned->setObjectName(QStringLiteral("paned"));
    paned_margin->addWidget(paned);
    main_layout->addLayout(paned_margin, 1);

    results_ = new ResultsPane(paned);

    auto* right_frame = new QWidget(paned);
    right_frame->setObjectName(QStringLiteral("right_frame"));
    style::paint(right_frame, "white");
    auto* right_frame_layout = new QHBoxLayout(right_frame);
    right_frame_layout->setContentsMargins(0, 0, 0, 0);
    right_frame_layout->setSpacing(0);
    txt_ = new DocumentView(right_frame);
    right_frame_layout->addWidget(txt_);

    paned->addWidget(results_);
    paned->addWidget(right_frame);
    // A wider window gives its width to the document view; the results pane keeps at least
    // the width of a card, so it is never collapsed either.
    paned->setStretchFactor(0, 0);
    paned->setStretchFactor(1, 1);
    paned->setCollapsible(0, false);
    // The first split gives the results pane the width a check card asks for (its score trace
    // does not wrap), so that the score label and the copy button are visible without dragging
    // the sash.
    paned->setSizes({INITIAL_RESULTS_PANE_WIDTH, 1350 - INITIAL_RESULTS_PANE_WIDTH});
}

void VantrelApp::show_disclaimer() {
    std::string message;
    for (std::string_view line : DISCLAIMER_LINES) {
        message += line;
        message += '\n';
    }
    message += DISCLAIMER_SITE_PREFIX;
    message += PUBLISHER_WEB_ADDRESS;
    dialogs_->information(this, qs(DISCLAIMER_TITLE), qs(message));
}

bool VantrelApp::eventFilter(QObject* watched, QEvent* event) {
    // A wheel event reaches its top-level window exactly once; Qt then hands copies to the
    // widget under the pointer and its parents. Counting it there counts each notch once.
    // While a dialog is up, the window takes no wheel turns.
    if (event->type() == QEvent::Wheel && watched->isWindowType() &&
        QApplication::activeModalWidget() == nullptr)
        _on_mousewheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return QMainWindow::eventFilter(watched, event);
}

void VantrelApp::_on_mousewheel(int delta) {
    results_->_on_mousewheel(delta);
}

void VantrelApp::closeEvent(QCloseEvent* event) {
    // A run stops before its next item, so the window closes at once.
    worker_->stop();
    QMainWindow::closeEvent(event);
}

void VantrelApp::load_file() {
    if (busy_) {
        dialogs_->warning(this, qs(BUSY_TITLE), qs(BUSY_MESSAGE));
        return;
    }
    const std::optional<QString> path =
        dialogs_->get_open_file_name(this, QStringLiteral("Word (*.docx)"));
    if (!path)
        return;

    status_lbl_->setText(qs(STATUS_LOADING));
    busy_ = true;
    const quint64 generation = ++generation_;
    try {
        worker_->load(generation, QFileInfo(*path).filesystemFilePath());
    } catch (const std::exception& error) {
        report_failure("load_file", error);
        load_failed(generation, qs(error.what()));
    }
}

void VantrelApp::show_document(quint64 generation, std::shared_ptr<const LoadedContract> contract,
                               std::shared_ptr<DocumentView::Prepared> content) {
    if (generation != generation_)
        return;
    // The run reads the blocks through a pointer that keeps the whole contract alive.
    blocks_ = std::shared_ptr<const intake::BlockSequence>(contract, &contract->text.blocks);
    contract_ = std::move(contract);
    txt_->show_prepared(std::move(*content));
    shown_document_ = generation;
    // The cards of the previous document must never point into this one.
    results_->clear_results();
    emit document_shown();

    // The selector is read as the run starts.
    const catalogue::ContractType& type =
        catalogue::CONTRACT_TYPES[static_cast<std::size_t>(std::max(0, type_var_->currentIndex()))];
    busy_ = false;
    start_review(type);
}

bool VantrelApp::start_review(const catalogue::ContractType& type) {
    if (busy_)
        return false;
    busy_ = true;
    const quint64 generation = ++generation_;
    results_->clear_results();
    try {
        worker_->review(generation, type, blocks_);
    } catch (const std::exception& error) {
        report_failure("load_file", error);
        dialogs_->critical(this, qs(ERROR_TITLE), qs(error.what()));
        status_lbl_->setText(qs(STATUS_ERROR));
        end_work();
        return false;
    }
    return true;
}

void VantrelApp::load_failed(quint64 generation, const QString& message) {
    if (generation != generation_)
        return;
    dialogs_->critical(this, qs(ERROR_TITLE), message);
    status_lbl_->setText(qs(STATUS_ERROR));
    end_work();
}

void VantrelApp::jump_to_block(quint64 document, long long block_idx) {
    // A link drawn for another document than the shown one leads nowhere.
    if (document != shown_document_)
        return;
    txt_->jump_to_block(block_idx);
}

void VantrelApp::end_work() {
    busy_ = false;
    emit work_ended();
}

} // namespace vantrel::ui
