// Main window: layout, loading and the document view, and the background analysis run.
#include "ui/vantrel_app.hpp"

#include "ui/style.hpp"

#include "catalogue/tables.hpp"
#include "engine/judge.hpp"
#include "engine/review.hpp"
#include "intake/extract.hpp"
#include "intake/text.hpp"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QMetaObject>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace vantrel::ui {

namespace {

// The publisher's web address, shown in the header bar and the disclaimer.
constexpr int INITIAL_RESULTS_PANE_WIDTH = 640;
constexpr std::string_view PUBLISHER_WEB_ADDRESS = "https://quorvit.example";

constexpr std::string_view WINDOW_TITLE = "Vantrelツール Pro v3.0（精度向上版）｜Quorvit編集部";
constexpr std::string_view HEADER_TITLE = "Vantrelツール Pro v3.0（精度向上版）";
constexpr std::string_view HEADER_PUBLISHER = "Quorvit編集部  |  ";
constexpr std::string_view OPEN_BUTTON_TEXT = "Wordファイルを開く";
constexpr std::string_view DISCLAIMER_BUTTON_TEXT = "免責事項";
constexpr std::string_view STATUS_IDLE = "待機中";
constexpr std::string_view STATUS_LOADING = "読込中...";
constexpr std::string_view STATUS_ERROR = "エラー";
constexpr std::string_view STATUS_DONE = "完了";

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
constexpr const char* GRAY = "#bebebe";

// Colours of the document view's two tags.
constexpr const char* HEADER_FG = "#2d3748";
constexpr const char* JUMP_BG = "#3182ce";
constexpr const char* JUMP_FG = "white";
// Marks the characters carrying the "header" tag, so that a highlight can leave their colour.
constexpr int HEADER_TAG_PROPERTY = QTextFormat::UserProperty + 1;

constexpr int JUMP_HIGHLIGHT_MS = 2000;
// The progress bar shows tenths of a percent, so that fractional progress values show.
constexpr int PROGRESS_SCALE = 10;

using style::FontStyle;
using style::ui_font;

QLabel* make_label(QWidget* parent, std::string_view text, const char* fg, const QFont& font) {
    auto* label = new QLabel(qs(text), parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(QString::fromLatin1(fg)));
    label->setPalette(palette);
    label->setFont(font);
    return label;
}

QTextCharFormat header_format() {
    QTextCharFormat format;
    format.setFontFamilies({style::family_name(style::UI_FONT)});
    format.setFontPointSize(10);
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(QString::fromLatin1(HEADER_FG)));
    format.setProperty(HEADER_TAG_PROPERTY, true);
    return format;
}

std::string fixed(double value, int decimals) {
    // Not printf: Qt sets the C locale from the environment, which may use a decimal comma.
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc{})
        return "?";
    return std::string(buffer, end);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string type_name_of(const std::exception& error) {
    const char* mangled = typeid(error).name();
#if defined(__GNUG__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr) {
        std::string name(demangled);
        std::free(demangled);
        return name;
    }
#endif
    return mangled;
}

const char* kind_name(intake::IntakeErrorKind kind) {
    switch (kind) {
    case intake::IntakeErrorKind::FileUnreadable:
        return "FileUnreadable";
    case intake::IntakeErrorKind::NotDocx:
        return "NotDocx";
    case intake::IntakeErrorKind::PasswordProtected:
        return "PasswordProtected";
    case intake::IntakeErrorKind::DamagedArchive:
        return "DamagedArchive";
    case intake::IntakeErrorKind::NoMainPart:
        return "NoMainPart";
    case intake::IntakeErrorKind::TooLarge:
        return "TooLarge";
    case intake::IntakeErrorKind::MalformedXml:
        return "MalformedXml";
    }
    return "Unknown";
}

// The error stream's record of a failure at an entry point. Standard C++ before C++23 keeps no
// trace of where an exception was thrown; the entry point, the exception's type (with the
// intake's error kind) and its message say what failed and where it was caught.
void report_failure(const char* where, const std::exception& error) {
    std::string line = std::string("vantrel: ") + where + " failed: " + type_name_of(error);
    if (const auto* intake_error = dynamic_cast<const intake::IntakeError*>(&error))
        line += std::string(" [") + kind_name(intake_error->kind()) + "]";
    line += ": ";
    line += error.what();
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void report_unknown_failure(const char* where) {
    std::fprintf(stderr, "vantrel: %s failed: exception of unknown type\n", where);
    std::fflush(stderr);
}

// The first `count` code points of a message, repaired first if it is not valid UTF-8 (a
// third-party message may be in any encoding).
std::string first_code_points(std::string_view message, std::size_t count) {
    std::string valid;
    if (intake::is_valid_utf8(message)) {
        valid.assign(message);
    } else {
        valid =
            QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())).toStdString();
    }
    return std::string(intake::slice_code_points(valid, 0, count));
}

void write_stdout(const std::string& text) {
    // No console (a Windows GUI process) leaves stdout null or failing: nothing is written.
    if (stdout == nullptr)
        return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// ---- Dialogs -----------------------------------------------------------------------------

std::optional<QString> QtDialogs::get_open_file_name(QWidget* parent, const QString& filter) {
    QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void QtDialogs::information(QWidget* parent, const QString& title, const QString& message) {
    QMessageBox::information(parent, title, message);
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& message) {
    QMessageBox::warning(parent, title, message);
}

void QtDialogs::critical(QWidget* parent, const QString& title, const QString& message) {
    QMessageBox::critical(parent, title, message);
}

// ---- Hooks -------------------------------------------------------------------------------

class VantrelApp::WindowHooks final : public QObject {
public:
    explicit WindowHooks(VantrelApp& app) : app_(app) {
        setObjectName(QStringLiteral("vantrel_hooks"));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        // A wheel event reaches the top-level window exactly once; Qt then hands copies to the
        // widget under the pointer and its parents. Counting it here counts each notch once.
        if (watched->isWindowType()) {
            // While a dialog is up, the window takes no wheel turns.
            if (QApplication::activeModalWidget() == nullptr)
                app_._on_mousewheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
            return false;
        }
        // The results pane moves only through _on_mousewheel; its scroll area's own wheel
        // handling would move it a second time for the same notch.
        if (app_.alert_canvas != nullptr && (watched == app_.alert_canvas->viewport() ||
                                             watched == app_.alert_canvas->verticalScrollBar()))
            return true;
        return false;
    }

private:
    VantrelApp& app_;
};

// ---- Main window and layout --------------------------------------------------------------

VantrelApp::VantrelApp(QMainWindow* root_window, DialogSeam* dialogs)
    : root(root_window), dialogs_(dialogs) {
    if (dialogs_ == nullptr)
        dialogs_ = &own_dialogs_.emplace();
    hooks_ = std::make_unique<WindowHooks>(*this);
    start_worker_ = [](std::function<void()> body) {
        // Detached: the process ends when the window closes, without waiting for a run.
        std::thread(std::move(body)).detach();
    };
    root->setWindowTitle(qs(WINDOW_TITLE));
    root->resize(1350, 920);
    setup_ui();
}

VantrelApp::~VantrelApp() {
    // The program never gets here (it ends the process when the window closes). Anyone else
    // destroying the window waits for a run to end, since the worker reads this object.
    while (analysis_running.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(hooks_.get());
}

void VantrelApp::setup_ui() {
    auto* central = new QWidget(root);
    auto* main_layout = new QVBoxLayout(central);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);
    root->setCentralWidget(central);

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
    QObject::connect(open_btn, &QPushButton::clicked, hooks_.get(), [this] { load_file(); });
    ctrl_layout->addWidget(open_btn);

    type_var = new QComboBox(ctrl);
    type_var->setObjectName(QStringLiteral("type_var"));
    for (const catalogue::ContractType& type : catalogue::CONTRACT_TYPES)
        type_var->addItem(qs(type.name));
    type_var->setCurrentIndex(0);
    ctrl_layout->addSpacing(10);
    ctrl_layout->addWidget(type_var);
    ctrl_layout->addSpacing(10);

    status_lbl = make_label(ctrl, STATUS_IDLE, GRAY, ui_font(10));
    status_lbl->setObjectName(QStringLiteral("status_lbl"));
    ctrl_layout->addSpacing(10);
    ctrl_layout->addWidget(status_lbl);
    ctrl_layout->addSpacing(10);

    progress_bar = new QProgressBar(ctrl);
    progress_bar->setObjectName(QStringLiteral("progress_bar"));
    progress_bar->setRange(0, 100 * PROGRESS_SCALE);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(false);
    progress_bar->setFixedWidth(200);
    ctrl_layout->addSpacing(10);
    ctrl_layout->addWidget(progress_bar);
    ctrl_layout->addSpacing(10);

    time_lbl = make_label(ctrl, "", "#718096", ui_font(9));
    time_lbl->setObjectName(QStringLiteral("time_lbl"));
    ctrl_layout->addSpacing(10);
    ctrl_layout->addWidget(time_lbl);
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
            make_label(legend, entry.text, entry.colour.data(), ui_font(9, FontStyle::bold)));
        legend_layout->addSpacing(5);
    }
    right_layout->addWidget(legend);
    auto* disclaimer_btn = new QPushButton(qs(DISCLAIMER_BUTTON_TEXT), right_tools);
    disclaimer_btn->setObjectName(QStringLiteral("disclaimer_btn"));
    disclaimer_btn->setFont(ui_font(9, FontStyle::bold));
    disclaimer_btn->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #edf2f7; color: #2d3748; border: 2px groove #cbd5e0;"
        " padding: 3px 10px; }"));
    QObject::connect(disclaimer_btn, &QPushButton::clicked, hooks_.get(),
                     [this] { show_disclaimer(); });
    right_layout->addSpacing(8);
    right_layout->addWidget(disclaimer_btn);
    ctrl_layout->addSpacing(10);
    ctrl_layout->addWidget(right_tools);
    ctrl_layout->addSpacing(10);
    main_layout->addWidget(ctrl);

    // The two panes, results : document = 4 : 6.
    auto* paned_margin = new QHBoxLayout();
    paned_margin->setContentsMargins(5, 5, 5, 5);
    auto* paned = new QSplitter(Qt::Horizontal, central);
    paned->setObjectName(QStringLiteral("paned"));
    paned_margin->addWidget(paned);
    main_layout->addLayout(paned_margin, 1);

    auto* left_frame = new QWidget(paned);
    left_frame->setObjectName(QStringLiteral("left_frame"));
    style::paint(left_frame, "#f7fafc");
    auto* left_layout = new QHBoxLayout(left_frame);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->setSpacing(0);
    alert_canvas = new QScrollArea(left_frame);
    alert_canvas->setObjectName(QStringLiteral("alert_canvas"));
    alert_canvas->setFrameShape(QFrame::NoFrame);
    alert_canvas->setWidgetResizable(false);
    alert_canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    alert_canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No horizontal scrolling at all: without a range, focus changes cannot shift the pane.
    QScrollBar* h_bar = alert_canvas->horizontalScrollBar();
    QObject::connect(h_bar, &QScrollBar::rangeChanged, h_bar, [h_bar](int, int max) {
        if (max != 0) {
            h_bar->setRange(0, 0);
        }
    });
    alert_canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    style::paint(alert_canvas->viewport(), "#f7fafc");
    alert_frame = new QWidget();
    alert_frame->setObjectName(QStringLiteral("alert_frame"));
    auto* frame_layout = new QVBoxLayout(alert_frame);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    frame_layout->setSpacing(0);
    frame_layout->setAlignment(Qt::AlignTop);
    // The frame takes the size its content asks for whenever the content changes, and the
    // scroll area follows the frame's size: the scroll region always covers the content.
    frame_layout->setSizeConstraint(QLayout::SetFixedSize);
    alert_canvas->setWidget(alert_frame);
    style::paint(alert_frame, "#f7fafc");
    left_layout->addWidget(alert_canvas);

    auto* right_frame = new QWidget(paned);
    right_frame->setObjectName(QStringLiteral("right_frame"));
    style::paint(right_frame, "white");
    auto* right_frame_layout = new QHBoxLayout(right_frame);
    right_frame_layout->setContentsMargins(0, 0, 0, 0);
    right_frame_layout->setSpacing(0);
    txt = new QPlainTextEdit(right_frame);
    txt->setObjectName(QStringLiteral("txt"));
    txt->setReadOnly(true);
    txt->setFont(ui_font(10));
    txt->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txt->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt->document()->setDocumentMargin(10);
    // The view is rebuilt, never edited: an undo history would only hold a copy of each load.
    txt->document()->setUndoRedoEnabled(false);
    right_frame_layout->addWidget(txt);

    paned->addWidget(left_frame);
    paned->addWidget(right_frame);
    paned->setStretchFactor(0, 4);
    paned->setStretchFactor(1, 6);
    // Later width changes are shared 4 : 6. The first split gives the results pane the width a
    // check card asks for (its score trace does not wrap), so that the score label and the copy
    // button are visible without dragging the sash.
    paned->setSizes({INITIAL_RESULTS_PANE_WIDTH, 1350 - INITIAL_RESULTS_PANE_WIDTH});

    // Wheel turns anywhere in the application scroll the results pane.
    QCoreApplication::instance()->installEventFilter(hooks_.get());
}

void VantrelApp::show_disclaimer() {
    std::string message;
    for (std::string_view line : DISCLAIMER_LINES) {
        message += line;
        message += '\n';
    }
    message += DISCLAIMER_SITE_PREFIX;
    message += PUBLISHER_WEB_ADDRESS;
    dialogs_->information(root, qs(DISCLAIMER_TITLE), qs(message));
}

void VantrelApp::_on_mousewheel(int delta) {
    const auto units = static_cast<int>(std::trunc(-(delta / 120.0)));
    if (units == 0)
        return;
    QScrollBar* bar = alert_canvas->verticalScrollBar();
    bar->setValue(bar->value() + units * bar->singleStep());
}

// ---- Contract loading and document view --------------------------------------------------

void VantrelApp::load_file() {
    // The event pass below may deliver a second press of the open button; that press is
    // dropped, so only one load at a time writes the blocks.
    if (loading_)
        return;
    if (analysis_running.load()) {
        dialogs_->warning(root, qs(BUSY_TITLE), qs(BUSY_MESSAGE));
        return;
    }
    const std::optional<QString> path =
        dialogs_->get_open_file_name(root, QStringLiteral("Word (*.docx)"));
    if (!path)
        return;

    loading_ = true;
    struct LoadingReset {
        bool& flag;
        ~LoadingReset() { flag = false; }
    } loading_reset{loading_};

    status_lbl->setText(qs(STATUS_LOADING));
    QCoreApplication::processEvents();

    try {
        intake::BlockSequence blocks =
            intake::extract_structured_contract_from_docx(QFileInfo(*path).filesystemFilePath());
        contract_blocks = std::move(blocks);
        render_text_view();
        // The selector is a widget: read it here, on the UI thread, and hand the value over.
        std::string type_name = type_var->currentText().toStdString();
        analysis_running.store(true);
        try {
            start_worker_([this, type_name = std::move(type_name)]() mutable {
                run_analysis(std::move(type_name));
            });
        } catch (...) {
            // No worker will clear the flag; later loads must not be refused.
            analysis_running.store(false);
            throw;
        }
    } catch (const std::exception& error) {
        report_failure("load_file", error);
        dialogs_->critical(root, qs(ERROR_TITLE), qs(error.what()));
        status_lbl->setText(qs(STATUS_ERROR));
    } catch (...) {
        report_unknown_failure("load_file");
        dialogs_->critical(root, qs(ERROR_TITLE), QStringLiteral("unknown error"));
        status_lbl->setText(qs(STATUS_ERROR));
    }
}

void VantrelApp::render_text_view() {
    QTextDocument* doc = txt->document();
    // One pass with one cursor and no repaints. Each entry is one paragraph whose lines are
    // split by line separators: the view then keeps one layout per block, not three.
    txt->setUpdatesEnabled(false);
    txt->setExtraSelections({});
    doc->clear();
    text_pos_map.clear();

    const QTextCharFormat header = header_format();
    const QTextCharFormat plain;
    const QChar line_break(QChar::LineSeparator);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (std::size_t i = 0; i < contract_blocks.size(); ++i) {
        const intake::Block& block = contract_blocks[i];
        const int start = cursor.position();
        cursor.insertText(QStringLiteral("[%1] %2").arg(i + 1).arg(qs(block.src)) + line_break,
                          header);
        QString text = qs(block.text);
        // Line ends inside a block's text stay line ends of the same entry.
        text.replace(QStringLiteral("\r\n"), line_break);
        text.replace(QLatin1Char('\n'), line_break);
        text.replace(QLatin1Char('\r'), line_break);
        text.replace(QChar(QChar::ParagraphSeparator), line_break);
        cursor.insertText(text + line_break + QLatin1Char('\n'), plain);
        text_pos_map.emplace_hint(text_pos_map.end(), static_cast<long long>(i),
                                  std::pair{start, cursor.position()});
    }
    cursor.endEditBlock();
    // The view's own cursor moved along with the insertion; the fill leaves the view at its top.
    txt->setTextCursor(QTextCursor(doc));
    txt->setUpdatesEnabled(true);
}

void VantrelApp::jump_to_block(long long block_idx) {
    const auto entry = text_pos_map.find(block_idx);
    if (entry == text_pos_map.end())
        return;
    const auto [start, end] = entry->second;
    QTextDocument* doc = txt->document();

    // Like a text view's "see": nothing moves when the start is in view already; otherwise
    // the start's line comes to the middle of the view, so that the block below it shows.
    // Only the shown lines are asked for positions: blocks out of view are never laid out.
    const QRect view = txt->viewport()->rect();
    const int first_shown = txt->cursorForPosition(view.topLeft()).block().position();
    const int last_shown = txt->cursorForPosition(view.bottomRight()).position();
    if (start < first_shown || start > last_shown) {
        QTextCursor at_start(doc);
        at_start.setPosition(start);
        txt->setTextCursor(at_start);
        txt->centerCursor();
    }

    // The highlight: white on blue, except where the "header" tag's colour takes precedence.
    QTextCharFormat body_format;
    body_format.setBackground(QColor(QString::fromLatin1(JUMP_BG)));
    body_format.setForeground(QColor(QString::fromLatin1(JUMP_FG)));
    QTextCharFormat header_part_format;
    header_part_format.setBackground(QColor(QString::fromLatin1(JUMP_BG)));
    // A highlighted line end fills the rest of its line, so the block shows as one band.
    body_format.setProperty(QTextFormat::FullWidthSelection, true);
    header_part_format.setProperty(QTextFormat::FullWidthSelection, true);

    QList<QTextEdit::ExtraSelection> selections;
    const auto add_range = [&](int from, int to, const QTextCharFormat& format) {
        if (from >= to)
            return;
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(doc);
        selection.cursor.setPosition(from);
        selection.cursor.setPosition(to, QTextCursor::KeepAnchor);
        selection.format = format;
        selections.append(selection);
    };
    for (QTextBlock text_block = doc->findBlock(start);
         text_block.isValid() && text_block.position() < end; text_block = text_block.next()) {
        for (auto it = text_block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            const bool is_header = fragment.charFormat().hasProperty(HEADER_TAG_PROPERTY);
            add_range(from, to, is_header ? header_part_format : body_format);
        }
        const int separator = text_block.position() + text_block.length() - 1;
        if (separator >= start && separator < end)
            add_range(separator, separator + 1, body_format);
    }
    txt->setExtraSelections(selections);

    // Never cancelled: each timer removes whatever highlight shows when it fires.
    QTimer::singleShot(JUMP_HIGHLIGHT_MS, Qt::PreciseTimer, hooks_.get(), [this] { _clear(); });
}

void VantrelApp::_clear() {
    txt->setExtraSelections({});
}

// ---- Analysis run ------------------------------------------------------------------------

void VantrelApp::post_to_ui(std::function<void()> request) {
    // Queued even on the UI thread: requests run one after the other in posting order.
    QMetaObject::invokeMethod(hooks_.get(), std::move(request), Qt::QueuedConnection);
}

void VantrelApp::update_status(std::string text) {
    post_to_ui([this, text = std::move(text)] { status_lbl->setText(qs(text)); });
}

void VantrelApp::update_progress(double value) {
    post_to_ui([this, value] {
        progress_var = value;
        progress_bar->setValue(static_cast<int>(std::lround(value * PROGRESS_SCALE)));
    });
}

void VantrelApp::update_time(std::string text) {
    post_to_ui([this, text = std::move(text)] { time_lbl->setText(qs(text)); });
}

void VantrelApp::run_analysis(std::string type_name) {
    // The flag is cleared last, however the run ends.
    struct ClearRunning {
        std::atomic<bool>& flag;
        ~ClearRunning() { flag.store(false); }
    } clear_running{analysis_running};

    const auto start_time = std::chrono::steady_clock::now();
    try {
        const catalogue::ContractType* type = catalogue::find_contract_type(type_name);
        if (type == nullptr)
            throw std::invalid_argument("unknown contract type: " + type_name);
        const std::vector<engine::RunItem> items = engine::flatten_run_items(*type);
        const std::size_t total = items.size();

        // The run fills a map of its own; the rebuild request hands it to check_results on the
        // UI thread, so check_results is never written while a rebuild reads it.
        engine::CheckResultMap results;
        for (std::size_t i = 0; i < total; ++i) {
            const engine::RunItem& item = items[i];
            update_status("解析中... " + std::to_string(i + 1) + "/" + std::to_string(total) +
                          " [" + std::string(item.id) + "]");
            update_progress(static_cast<double>(i) / static_cast<double>(total) * 100.0);
            engine::CheckResult result =
                engine::fast_keyword_judge_v2(item.id, item.text, contract_blocks);
            result.category = std::string(item.category);
            results.insert_or_assign(std::move(result));
            update_time("経過: " + fixed(seconds_since(start_time), 1) + "秒");
        }

        const double elapsed = seconds_since(start_time);
        update_progress(100.0);
        update_status(std::string(STATUS_DONE));
        update_time("処理時間: " + fixed(elapsed, 1) + "秒");

        const engine::DecisionCounts counts = engine::count_decisions(results);
        write_stdout("\n✅ 解析完了: " + fixed(elapsed, 2) + "秒 (" + std::to_string(total) +
                     "項目) Yes=" + std::to_string(counts.yes) + " Review=" +
                     std::to_string(counts.review) + " No=" + std::to_string(counts.no) + "\n");

        auto shared_results = std::make_shared<engine::CheckResultMap>(std::move(results));
        post_to_ui([this, type, shared_results] {
            check_results = std::move(*shared_results);
            render_all_results(*type);
        });
    } catch (const std::exception& error) {
        report_failure("run_analysis", error);
        update_status("エラー: " + first_code_points(error.what(), 30));
    } catch (...) {
        report_unknown_failure("run_analysis");
        update_status("エラー: unknown error");
    }
}

} // namespace vantrel::ui
