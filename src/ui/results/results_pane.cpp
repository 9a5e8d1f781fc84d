// Results pane: summary bar, category bars, check cards, next-action panels and alert cards.
//
// Everything is drawn into `alert_frame_` with palettes rather than style sheets: a pane holds
// several hundred widgets and a style sheet per widget would make each rebuild visibly slow.
// Outer margins are the contents margins of a small wrapper layout around the element, so a
// hidden element (a closed sample panel) takes neither space nor margin.
#include "ui/results/results_pane.hpp"

#include "ui/common/style.hpp"
#include "ui/common/text.hpp"

#include "catalogue/contract_types.hpp"
#include "catalogue/next_actions.hpp"
#include "engine/review.hpp"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLatin1String>
#include <QLayout>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::ui {
namespace {

// Texts of the pane itself; the advice and alert texts come from the catalogue.
constexpr std::string_view SUMMARY_TOTAL_PREFIX = "📊 全";
constexpr std::string_view SUMMARY_TOTAL_SUFFIX = "項目";
constexpr std::string_view CATEGORY_PREFIX = "📁 ";
constexpr std::string_view NEGATION_MARK = " ⚠否定語";
constexpr std::string_view JUMP_SUFFIX = " へジャンプ";
constexpr std::string_view RISK_PREFIX = "⚠ リスク: ";
constexpr std::string_view HEADER_NO = "📋 次にやること:";
constexpr std::string_view HEADER_REVIEW = "🔍 確認すべき点:";
constexpr std::string_view HEADER_YES = "✔ 確認チェック:";
constexpr std::string_view SAMPLE_SHOW = "▶ 条文例（たたき台）を表示";
constexpr std::string_view SAMPLE_HIDE = "▼ 条文例（たたき台）を閉じる";
constexpr std::string_view SAMPLE_NOTE =
    "※ 自社雛形・取引実態に合わせて要調整。【\u3000】内は具体的内容を記入してください。";
constexpr std::string_view COPY_TEXT = "📋 コピー";
constexpr std::string_view ALERT_HEADER_PREFIX = "⚠\uFE0F アラート (";
constexpr std::string_view CAUTION_HEADER_PREFIX = "🟡 注意 (";
constexpr std::string_view HEADER_COUNT_SUFFIX = "件)";

/// Colours and icon of one alert level.
struct AlertTheme {
    std::string_view ring;
    std::string_view title;
    std::string_view icon;
    std::string_view box_bg;
    std::string_view trigger_fg;
};
constexpr AlertTheme ALERT_THEME = {"#fc8181", "#c53030", "\u26A0", "#fff5f5", "#e53e3e"};
constexpr AlertTheme CAUTION_THEME = {"#f6e05e", "#975a16", "🔍", "#fffbeb", "#d69e2e"};

/// Joins the parts into one string.
std::string cat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    std::string out;
    out.reserve(size);
    for (const std::string_view part : parts)
        out.append(part);
    return out;
}

using style::colour;
using style::make_font;
using style::paint;
using style::ui_font;
using Style = style::FontStyle;
using style::LOG_FONT;

/// A frame whose children stack top to bottom (or side by side) with the given inner margin.
template <typename Layout = QVBoxLayout>
QFrame* make_frame(QWidget* parent, std::string_view bg, int inner_x, int inner_y,
                   const char* object_name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(object_name));
    paint(frame, bg);
    auto* layout = new Layout(frame);
    layout->setContentsMargins(inner_x, inner_y, inner_x, inner_y);
    layout->setSpacing(0);
    return frame;
}

QBoxLayout* box_of(QWidget* frame) {
    auto* layout = qobject_cast<QBoxLayout*>(frame->layout());
    assert(layout && "pane frames are built with a box layout");
    return layout;
}

/// The outer margin of one element. While the element is hidden (a closed sample panel) the
/// margin takes no room either.
class MarginBox final : public QVBoxLayout {
public:
    QSize sizeHint() const override { return isEmpty() ? QSize(0, 0) : QVBoxLayout::sizeHint(); }
    QSize minimumSize() const override {
        return isEmpty() ? QSize(0, 0) : QVBoxLayout::minimumSize();
    }
};

/// Appends `widget` to `into` with an outer margin. `full_width` stretches it across the
/// parent; otherwise it keeps its natural width at the parent's left edge.
void add(QBoxLayout* into, QWidget* widget, QMargins margin = {}, bool full_width = false) {
    const Qt::Alignment align = full_width ? Qt::Alignment{} : Qt::AlignLeft;
    if (margin.isNull()) {
        into->addWidget(widget, 0, align);
        return;
    }
    auto* wrapper = new MarginBox;
    wrapper->setContentsMargins(margin);
    wrapper->setSpacing(0);
    wrapper->addWidget(widget, 0, align);
    into->addLayout(wrapper);
}

/// Appends a top-level element of the pane. A child made after its parent was shown stays
/// hidden until shown itself, and a hidden child would take no room in the layout.
void add_to_pane(QWidget* pane, QWidget* widget, QMargins margin, bool full_width) {
    add(box_of(pane), widget, margin, full_width);
    widget->show();
}

/// A flat push button with a background and an inner margin around its text. Measured only
/// when first laid out: most of them sit in sample panels that are never opened.
class FlatButton final : public QPushButton {
public:
    FlatButton(const QString& text, QWidget* parent, std::string_view bg, int inner_x, int inner_y)
        : QPushButton(text, parent), inner_x_(inner_x), inner_y_(inner_y) {
        setFlat(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Button, colour(bg));
        setPalette(pal);
        setAutoFillBackground(true);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        if (!hint_.isValid()) {
            // The inner margin plus the 2-pixel edge that a flat button still keeps.
            const QFontMetrics metrics(font());
            hint_ = QSize(metrics.horizontalAdvance(text()) + 2 * (inner_x_ + 2),
                          metrics.height() + 2 * (inner_y_ + 2));
        }
        return hint_;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange)
            hint_ = QSize();
        QPushButton::changeEvent(event);
    }

private:
    int inner_x_;
    int inner_y_;
    mutable QSize hint_;
};

/// The size of `text` in `font`, broken into lines at most `wrap` pixels wide when `wrap` > 0.
/// Measuring is most of what a rebuild costs (a colour emoji glyph is decoded anew for every
/// measurement), and most texts of a pane come back in every rebuild (headers, advice, links,
/// verdicts), so sizes are kept, by font, wrap width and text. UI thread only; the fonts and
/// their substitutes do not change while the program runs.
QSize measure_text(const QFont& font, int wrap, const QString& text) {
    static QHash<QString, QSize> sizes;
    QString key = font.key();
    key += QChar(0x1F);
    key += QString::number(wrap);
    key += QChar(0x1F);
    key += text;
    if (const auto found = sizes.constFind(key); found != sizes.constEnd())
        return found.value();
    // Contract snippets make the set open-ended; start over rather than grow without bound.
    if (sizes.size() >= 4096)
        sizes.clear();
    const QFontMetrics metrics(font);
    const int width = wrap > 0 ? wrap : QWIDGETSIZE_MAX;
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap > 0 ? Qt::TextWordWrap : 0);
    const QSize size =
        metrics.boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), flags, text).size();
    sizes.insert(std::move(key), size);
    return size;
}

/// A plain-text label that measures its text once per text and font. QLabel itself measures
/// three times per size query.
class PaneLabel : public QLabel {
public:
    /// `wrap` > 0 breaks the text into lines at most that many pixels wide.
    PaneLabel(QWidget* parent, int wrap) : QLabel(parent), wrap_(wrap) {
        setTextFormat(Qt::PlainText); // contract text may hold '<' or '&'
        setWordWrap(wrap > 0);
    }

    QSize sizeHint() const override { return measured(); }
    QSize minimumSizeHint() const override { return measured(); }
    bool hasHeightForWidth() const override { return false; }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange)
            measured_text_.reset();
        QLabel::changeEvent(event);
    }

private:
    QSize measured() const {
        if (measured_text_ && *measured_text_ == text())
            return hint_;
        // A wrapped label is as wide as its widest line, never wider than the wrap width;
        // painting breaks the lines at that width exactly as they were measured.
        hint_ = measure_text(font(), wrap_, text()).grownBy(contentsMargins());
        measured_text_ = text();
        return hint_;
    }

    int wrap_;
    mutable std::optional<QString> measured_text_;
    mutable QSize hint_;
};

/// A label that runs an action on a press of the left mouse button.
class ClickLabel final : public PaneLabel {
public:
    explicit ClickLabel(QWidget* parent) : PaneLabel(parent, 0) {}
    std::function<void()> on_press;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && on_press) {
            // The action may change this label; run a copy so the callable outlives the call.
            const auto action = on_press;
            action();
            return;
        }
        QLabel::mousePressEvent(event);
    }
};

/// A label in `fg` on `bg`; `wrap` > 0 breaks it into lines at most `wrap` pixels wide.
PaneLabel* make_label(QWidget* parent, const QString& text, const QFont& font, std::string_view fg,
                      std::string_view bg, const char* object_name, int wrap = 0) {
    auto* label = new PaneLabel(parent, wrap);
    label->setObjectName(QLatin1String(object_name));
    label->setFont(font);
    paint(label, bg, fg);
    label->setText(text);
    return label;
}

ClickLabel* make_link(QWidget* parent, const QString& text, std::string_view bg,
                      const char* object_name, std::function<void()> on_press) {
    auto* link = new ClickLabel(parent);
    link->setObjectName(QLatin1String(object_name));
    link->setFont(ui_font(8, Style::underline));
    paint(link, bg, "#3182ce");
    link->setText(text);
    link->setCursor(Qt::PointingHandCursor);
    link->on_press = std::move(on_press);
    return link;
}

std::string counts_text(const engine::DecisionCounts& counts) {
    const auto icon = [](catalogue::Decision decision) {
        return catalogue::theme_for(decision).icon;
    };
    return cat({"(", icon(catalogue::Decision::Yes), std::to_string(counts.yes), "  ",
                icon(catalogue::Decision::Review), std::to_string(counts.review), "  ",
                icon(catalogue::Decision::No), std::to_string(counts.no), ")"});
}

/// Lets pending layout work run, then sizes the frame to its content so that the scroll area
/// scrolls over all of it.
void reset_scroll_region(QWidget* frame) {
    if (!frame)
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QLayout* layout = frame->layout();
    if (!layout) {
        frame->resize(frame->sizeHint());
        return;
    }
    layout->invalidate();
    layout->activate();
    QSize size = layout->totalSizeHint();
    if (layout->hasHeightForWidth())
        size.setHeight(layout->totalHeightForWidth(size.width()));
    frame->resize(size);
}

void clear_frame(QWidget* frame) {
    if (QLayout* layout = frame->layout()) {
        while (QLayoutItem* item = layout->takeAt(0))
            delete item; // wrapper layouts; the widgets go below
    }
    // Deleted now rather than later, so that nothing of the old pane outlives the rebuild.
    const auto children = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
}

} // namespace

ResultsPane::ResultsPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("left_frame"));
    paint(this, "#f7fafc");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    alert_canvas_ = new QScrollArea(this);
    alert_canvas_->setObjectName(QStringLiteral("alert_canvas"));
    alert_canvas_->setFrameShape(QFrame::NoFrame);
    alert_canvas_->setWidgetResizable(false);
    alert_canvas_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    alert_canvas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No horizontal scrolling at all: without a range, focus changes cannot shift the pane.
    QScrollBar* h_bar = alert_canvas_->horizontalScrollBar();
    connect(h_bar, &QScrollBar::rangeChanged, h_bar, [h_bar](int, int max) {
        if (max != 0)
            h_bar->setRange(0, 0);
    });
    alert_canvas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    paint(alert_canvas_->viewport(), "#f7fafc");
    alert_frame_ = new QWidget();
    alert_frame_->setObjectName(QStringLiteral("alert_frame"));
    auto* frame_layout = new QVBoxLayout(alert_frame_);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    frame_layout->setSpacing(0);
    frame_layout->setAlignment(Qt::AlignTop);
    // The frame takes the size its content asks for whenever the content changes, and the
    // scroll area follows the frame's size: the scroll region always covers the content.
    frame_layout->setSizeConstraint(QLayout::SetFixedSize);
    alert_canvas_->setWidget(alert_frame_);
    paint(alert_frame_, "#f7fafc");
    layout->addWidget(alert_canvas_);
    // The pane moves only through _on_mousewheel; the scroll area's own wheel handling would
    // move it a second time for the same notch.
    alert_canvas_->viewport()->installEventFilter(this);
    alert_canvas_->verticalScrollBar()->installEventFilter(this);
}

bool ResultsPane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == alert_canvas_->viewport() || watched == alert_canvas_->verticalScrollBar()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void ResultsPane::_on_mousewheel(int delta) {
    const auto units = static_cast<int>(std::trunc(-(delta / 120.0)));
    if (units == 0)
        return;
    QScrollBar* bar = alert_canvas_->verticalScrollBar();
    bar->setValue(bar->value() + units * bar->singleStep());
}

void ResultsPane::clear_results() {
    clear_frame(alert_frame_);
    expanded_samples_ = {};
    type_ = nullptr;
    check_results_.reset();
    reset_scroll_region(alert_frame_);
}

void ResultsPane::render_all_results(const catalogue::ContractType& type,
                                     std::shared_ptr<const engine::CheckResultMap> results,
                                     quint64 document) {
    clear_frame(alert_frame_);
    expanded_samples_ = {};
    type_ = &type;
    check_results_ = results ? std::move(results) : std::make_shared<engine::CheckResultMap>();
    document_ = document;

    QBoxLayout* pane = box_of(alert_frame_);
    pane->setSpacing(0);

    // Summary bar.
    const engine::DecisionCounts counts = engine::count_decisions(*check_results_);
    {
        constexpr std::string_view bg = "#edf2f7";
        QFrame* bar = make_frame<QHBoxLayout>(alert_frame_, bg, 10, 8, "summary_bar");
        QBoxLayout* row = box_of(bar);
        row->addWidget(make_label(
            bar,
            qs(cat({SUMMARY_TOTAL_PREFIX, std::to_string(counts.total()), SUMMARY_TOTAL_SUFFIX})),
            ui_font(11, Style::bold), "#2d3748", bg, "summary_total"));
        const std::pair<catalogue::Decision, int> per_decision[] = {
            {catalogue::Decision::Yes, counts.yes},
            {catalogue::Decision::Review, counts.review},
            {catalogue::Decision::No, counts.no},
        };
        for (const auto& [decision, count] : per_decision) {
            const catalogue::DecisionTheme& theme = catalogue::theme_for(decision);
            QLabel* label = make_label(bar, qs(cat({"  ", theme.icon, " ", std::to_string(count)})),
                                       ui_font(10, Style::bold), theme.fg, bg, "summary_count");
            add(row, label, QMargins(3, 0, 3, 0));
        }
        row->addStretch(1);
        add_to_pane(alert_frame_, bar, QMargins(5, 5, 5, 10), true);
    }

    // Results grouped by category, each group in run order.
    std::map<std::string_view, std::vector<engine::CheckResult>> groups;
    for (const engine::CheckResult& result : *check_results_)
        groups[result.category].push_back(result);

    for (const catalogue::Category& category : type.checks) {
        const auto group = groups.find(category.name);
        if (group == groups.end() || group->second.empty())
            continue;
        constexpr std::string_view bg = "#e2e8f0";
        QFrame* bar = make_frame<QHBoxLayout>(alert_frame_, bg, 10, 5, "category_bar");
        QBoxLayout* row = box_of(bar);
        row->addWidget(make_label(bar, qs(cat({CATEGORY_PREFIX, category.name})),
                                  ui_font(11, Style::bold), "#2d3748", bg, "category_name"));
        row->addStretch(1);
        row->addWidget(make_label(bar, qs(counts_text(engine::count_decisions(group->second))),
                                  ui_font(9), "#718096", bg, "category_counts"));
        add_to_pane(alert_frame_, bar, QMargins(5, 10, 5, 2), true);
        for (const engine::CheckResult& result : group->second)
            render_check_result(result);
    }

    if (!type.alerts.empty())
        render_alerts_section(type.alerts);

    reset_scroll_region(alert_frame_);
}

void ResultsPane::render_check_result(const engine::CheckResult& result) {
    const catalogue::Decision decision = result.decision;
    const catalogue::DecisionTheme& theme = catalogue::theme_for(decision);
    const std::string_view bg = theme.bg;

    auto* card = new QFrame(alert_frame_);
    card->setObjectName(qs(cat({"check_card_", result.id})));
    card->setFrameStyle(QFrame::Box | QFrame::Plain);
    card->setLineWidth(1);
    paint(card, bg);
    auto* body = new QVBoxLayout(card);
    body->setContentsMargins(8, 6, 8, 6);
    body->setSpacing(0);

    // Header row: id and verdict icon on the left, score on the right.
    {
        auto* header = new QWidget(card);
        header->setObjectName(QStringLiteral("card_header"));
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(make_label(header, qs(cat({"[", result.id, "] ", theme.icon})),
                                  ui_font(9, Style::bold), "#4a5568", bg, "card_id"));
        row->addStretch(1);
        row->addWidget(make_label(header, qs(cat({"[SCORE:", std::to_string(result.score), "]"})),
                                  ui_font(8), "#805ad5", bg, "card_score"));
        add(body, header, {}, true);
    }

    QLabel* question =
        make_label(card, qs(result.text), ui_font(9), "#2d3748", bg, "card_question", 450);
    add(body, question, QMargins(0, 2, 0, 2));

    if (!result.reason.empty())
        add(body, make_label(card, qs(cat({"→ ", result.reason})), ui_font(9), theme.fg, bg,
                             "card_reason"));

    if (!result.log.empty()) {
        constexpr std::string_view log_bg = "#edf2f7";
        QFrame* box = make_frame(card, log_bg, 5, 3, "log_box");
        const std::size_t first = result.log.size() >= 2 ? result.log.size() - 2 : 0;
        std::string lines;
        for (std::size_t i = first; i < result.log.size(); ++i) {
            if (i != first)
                lines += '\n';
            lines.append("  ").append(result.log[i]);
        }
        add(box_of(box),
            make_label(box, qs(lines), make_font(LOG_FONT, 8), "#718096", log_bg, "log_label"));
        add(body, box, QMargins(0, 3, 0, 3), true);
    }

    const std::size_t shown = std::min<std::size_t>(result.evidence.size(), 2);
    for (std::size_t i = 0; i < shown; ++i) {
        const engine::Evidence& evidence = result.evidence[i];
        const std::string text =
            cat({"  ↪ [", engine::evidence_label(evidence), "]",
                 evidence.has_negation ? NEGATION_MARK : std::string_view{}, JUMP_SUFFIX});
        const auto block_idx = static_cast<qlonglong>(evidence.block_idx);
        add(body,
            make_link(card, qs(text), bg, "evidence_link", [this, document = document_, block_idx] {
                emit evidence_activated(document, block_idx);
            }));
        if (!evidence.text.empty()) {
            QLabel* snippet = make_label(card, qs(cat({"    「", evidence.text, "」"})), ui_font(8),
                                         "#718096", bg, "evidence_snippet", 420);
            add(body, snippet);
        }
    }

    if (const catalogue::NextAction* entry = catalogue::find_next_action(result.id))
        _render_next_action(card, result.id, decision, *entry);

    add_to_pane(alert_frame_, card, QMargins(15, 2, 15, 2), true);
}

void ResultsPane::_render_next_action(QWidget* parent, std::string_view check_id,
                                      catalogue::Decision decision,
                                      const catalogue::NextAction& entry) {
    if (!parent)
        return;
    constexpr std::string_view bg = "#edf2f7";
    QFrame* panel = make_frame(parent, bg, 6, 4, "next_action_panel");
    QBoxLayout* body = box_of(panel);
    const bool needs_attention =
        decision == catalogue::Decision::No || decision == catalogue::Decision::Review;

    if (!entry.risk.empty() && needs_attention) {
        QLabel* risk = make_label(panel, qs(cat({RISK_PREFIX, entry.risk})), ui_font(8), "#c53030",
                                  bg, "risk_label", 420);
        add(body, risk, QMargins(0, 0, 0, 2));
    }

    const catalogue::ActionList& actions = catalogue::actions_for(entry, decision);
    if (!actions.empty()) {
        const std::string_view header = decision == catalogue::Decision::No       ? HEADER_NO
                                        : decision == catalogue::Decision::Review ? HEADER_REVIEW
                                                                                  : HEADER_YES;
        add(body,
            make_label(panel, qs(header), ui_font(8, Style::bold), "#2d3748", bg, "action_header"));
        for (const std::string_view action : actions) {
            QLabel* item = make_label(panel, qs(cat({"  • ", action})), ui_font(8), "#4a5568", bg,
                                      "action_item", 400);
            add(body, item);
        }
    }

    if (entry.sample && !entry.sample->empty() && needs_attention) {
        const std::string sample_key = cat({check_id, "_", catalogue::decision_text(decision)});
        const std::string_view sample = *entry.sample;
        ClickLabel* sample_toggle = make_link(panel, qs(SAMPLE_SHOW), bg, "sample_toggle", {});
        add(body, sample_toggle, QMargins(0, 3, 0, 0));

        constexpr std::string_view sample_bg = "#fefce8";
        QFrame* sample_panel = make_frame(panel, sample_bg, 6, 4, "sample_panel");
        sample_panel->hide();
        QBoxLayout* sample_body = box_of(sample_panel);

        QLabel* note = make_label(sample_panel, qs(SAMPLE_NOTE), ui_font(7), "#92400e", sample_bg,
                                  "sample_note", 400);
        add(sample_body, note);

        auto* box = new QPlainTextEdit(sample_panel);
        box->setObjectName(QStringLiteral("sample_box"));
        box->setFont(ui_font(8));
        box->setFrameShape(QFrame::NoFrame);
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        box->document()->setDocumentMargin(4);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, colour(sample_bg));
        pal.setColor(QPalette::Text, colour("#1a202c"));
        box->setPalette(pal);
        const auto line_feeds = std::count(sample.begin(), sample.end(), '\n');
        const int lines = static_cast<int>(std::min<std::ptrdiff_t>(8, line_feeds + 3));
        box->setFixedHeight(lines * QFontMetrics(box->font()).lineSpacing() + 2 * 4);
        box->setPlainText(qs(sample));
        box->setReadOnly(true);
        add(sample_body, box, QMargins(0, 2, 0, 2), true);

        auto* copy = new FlatButton(qs(COPY_TEXT), sample_panel, "#e2e8f0", 4, 1);
        copy->setObjectName(QStringLiteral("copy_button"));
        copy->setFont(ui_font(7));
        // The button keeps its own copy of the sample: the entry need not outlive the pane.
        QObject::connect(copy, &QPushButton::clicked, copy,
                         [this, text = std::string(sample)] { copy_sample(text); });
        sample_body->addWidget(copy, 0, Qt::AlignRight);

        add(body, sample_panel, QMargins(0, 2, 0, 0), true);
        expanded_samples_[sample_key] = false;
        sample_toggle->on_press = [this, sample_key, sample_panel, sample_toggle] {
            toggle(sample_key, sample_panel, sample_toggle);
        };
    }

    add(box_of(parent), panel, QMargins(0, 4, 0, 2), true);
}

void ResultsPane::copy_sample(std::string_view sample) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(qs(sample));
}

void ResultsPane::toggle(const std::string& sample_key, QWidget* sample_panel,
                         QLabel* sample_toggle) {
    if (!sample_panel || !sample_toggle)
        return;
    const auto found = expanded_samples_.find(sample_key);
    const bool open = found != expanded_samples_.end() && found->second;
    sample_panel->setVisible(!open);
    // The frames between the panel and the pane cache their sizes; drop those caches now, so
    // that the pane's size below follows the change at once.
    for (QWidget* w = sample_panel->parentWidget(); w && w != alert_frame_; w = w->parentWidget())
        if (QLayout* layout = w->layout())
            layout->invalidate();
    sample_toggle->setText(qs(open ? SAMPLE_SHOW : SAMPLE_HIDE));
    expanded_samples_[sample_key] = !open;
    reset_scroll_region(alert_frame_);
}

void ResultsPane::render_alerts_section(std::span<const catalogue::AlertDefinition> alerts) {
    if (!check_results_)
        return;
    const engine::AlertSelection selection = engine::select_alerts(alerts, *check_results_);
    struct Section {
        const std::vector<engine::RaisedAlert>& raised;
        catalogue::Decision level;
        std::string_view bg;
        std::string_view prefix;
        std::string_view fg;
        const char* object_name;
    };
    const Section sections[] = {
        {selection.alert, catalogue::Decision::No, "#fed7d7", ALERT_HEADER_PREFIX,
         ALERT_THEME.title, "alert_header"},
        {selection.caution, catalogue::Decision::Review, "#fefcbf", CAUTION_HEADER_PREFIX,
         CAUTION_THEME.title, "caution_header"},
    };
    for (const Section& section : sections) {
        if (section.raised.empty())
            continue;
        QFrame* header = make_frame(alert_frame_, section.bg, 10, 8, section.object_name);
        add(box_of(header),
            make_label(header,
                       qs(cat({section.prefix, std::to_string(section.raised.size()),
                               HEADER_COUNT_SUFFIX})),
                       ui_font(12, Style::bold), section.fg, section.bg, "header_label"));
        add_to_pane(alert_frame_, header, QMargins(5, 15, 5, 5), true);
        for (const engine::RaisedAlert& raised : section.raised)
            _render_alert_card(*raised.definition, raised.trigger_ids, section.level);
    }
}

void ResultsPane::_render_alert_card(const catalogue::AlertDefinition& definition,
                                     std::span<const std::string_view> trigger_ids,
                                     catalogue::Decision level) {
    const bool is_alert = level == catalogue::Decision::No;
    const AlertTheme& theme = is_alert ? ALERT_THEME : CAUTION_THEME;
    constexpr std::string_view bg = "white";

    // The ring is a frame in the ring colour just outside the card's solid border.
    auto* ring = new QFrame(alert_frame_);
    ring->setObjectName(QLatin1String(is_alert ? "alert_card" : "caution_card"));
    paint(ring, theme.ring);
    auto* ring_layout = new QVBoxLayout(ring);
    ring_layout->setContentsMargins(2, 2, 2, 2);
    ring_layout->setSpacing(0);

    auto* card = new QFrame(ring);
    card->setObjectName(QStringLiteral("alert_card_body"));
    card->setFrameStyle(QFrame::Box | QFrame::Plain);
    card->setLineWidth(2);
    paint(card, bg);
    auto* body = new QVBoxLayout(card);
    body->setContentsMargins(10, 8, 10, 8);
    body->setSpacing(0);
    ring_layout->addWidget(card);

    add(body, make_label(card, qs(cat({theme.icon, " ", definition.title})),
                         ui_font(11, Style::bold), theme.title, bg, "alert_title"));
    QLabel* text = make_label(card, qs(definition.alert_text), QApplication::font("QLabel"),
                              "#2d3748", bg, "alert_text", 400);
    add(body, text, QMargins(0, 2, 0, 2));

    for (const std::string_view id : trigger_ids) {
        const engine::CheckResult* result = check_results_ ? check_results_->find(id) : nullptr;
        QFrame* box = make_frame(card, theme.box_bg, 5, 5, "trigger_box");
        QBoxLayout* box_body = box_of(box);
        add(box_body,
            make_label(box,
                       qs(cat({"・[", id, "] ",
                               result ? std::string_view(result->reason) : std::string_view{}})),
                       ui_font(9, Style::bold), theme.trigger_fg, theme.box_bg, "trigger_label"));
        if (result) {
            const std::size_t shown = std::min<std::size_t>(result->evidence.size(), 2);
            for (std::size_t i = 0; i < shown; ++i) {
                const engine::Evidence& evidence = result->evidence[i];
                const auto block_idx = static_cast<qlonglong>(evidence.block_idx);
                add(box_body,
                    make_link(
                        box, qs(cat({"  ↪ [", engine::evidence_label(evidence), "]", JUMP_SUFFIX})),
                        theme.box_bg, "evidence_link",
                        [this, document = document_, block_idx] {
                            emit evidence_activated(document, block_idx);
                        }),
                    QMargins(15, 0, 15, 0));
            }
        }
        add(body, box, QMargins(0, 2, 0, 2), true);
    }

    add_to_pane(alert_frame_, ring, QMargins(10, 5, 10, 5), true);
}

} // namespace vantrel::ui
