#include "ui/document/document_view.hpp"

#include "ui/common/style.hpp"
#include "ui/common/text.hpp"

#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace vantrel::ui {
namespace {

// Colours of the view's two tags.
constexpr const char* HEADER_FG = "#2d3748";
constexpr const char* JUMP_BG = "#3182ce";
constexpr const char* JUMP_FG = "white";
// Marks the characters carrying the "header" tag, so that a highlight can leave their colour.
constexpr int HEADER_TAG_PROPERTY = QTextFormat::UserProperty + 1;

QTextCharFormat header_format() {
    QTextCharFormat format;
    format.setFontFamilies({style::family_name(style::UI_FONT)});
    format.setFontPointSize(10);
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(QString::fromLatin1(HEADER_FG)));
    format.setProperty(HEADER_TAG_PROPERTY, true);
    return format;
}

} // namespace

DocumentView::DocumentView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("txt"));
    setReadOnly(true);
    setFont(style::ui_font(10));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    document()->setDocumentMargin(10);
    // The view is rebuilt, never edited: an undo history would only hold a copy of each load.
    document()->setUndoRedoEnabled(false);
}

DocumentView::~DocumentView() = default;

std::shared_ptr<DocumentView::Prepared> DocumentView::prepare(std::span<const intake::Block> blocks,
                                                              const QObject& owner) {
    auto prepared = std::make_shared<Prepared>();
    prepared->document = std::make_unique<QTextDocument>();
    QTextDocument* doc = prepared->document.get();
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(10);
    prepared->ranges.reserve(blocks.size());

    // One pass with one cursor. Each entry is one paragraph whose lines are split by line
    // separators: the view then keeps one layout per block, not three.
    const QTextCharFormat header = header_format();
    const QTextCharFormat plain;
    const QChar line_break(QChar::LineSeparator);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const intake::Block& block = blocks[i];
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
        prepared->ranges.emplace_back(start, cursor.position());
    }
    cursor.endEditBlock();
    if (doc->thread() != owner.thread())
        doc->moveToThread(owner.thread());
    return prepared;
}

void DocumentView::show_prepared(Prepared&& prepared) {
    QTextDocument* doc = prepared.document.release();
    doc->setParent(this);
    doc->setDefaultFont(font());
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    // The view deletes its own first document itself; those made here are deleted here.
    const QPointer<QTextDocument> old = document();
    setUpdatesEnabled(false);
    setExtraSelections({});
    setDocument(doc);
    text_pos_map_ = std::move(prepared.ranges);
    // The fill leaves the view at its top.
    setTextCursor(QTextCursor(doc));
    setUpdatesEnabled(true);
    if (old && old->parent() == this)
        delete old.data();
}

void DocumentView::render_text_view(std::span<const intake::Block> blocks) {
    show_prepared(std::move(*prepare(blocks, *this)));
}

std::optional<std::pair<int, int>> DocumentView::block_range(long long block_idx) const {
    if (block_idx < 0 || static_cast<unsigned long long>(block_idx) >= text_pos_map_.size())
        return std::nullopt;
    return text_pos_map_[static_cast<std::size_t>(block_idx)];
}

void DocumentView::jump_to_block(long long block_idx) {
    const std::optional<std::pair<int, int>> range = block_range(block_idx);
    if (!range)
        return;
    const auto [start, end] = *range;
    QTextDocument* doc = document();

    // Like a text view's "see": nothing moves when the start is in view already; otherwise
    // the start's line comes to the middle of the view, so that the block below it shows.
    // Only the shown lines are asked for positions: blocks out of view are never laid out.
    const QRect view = viewport()->rect();
    const int first_shown = cursorForPosition(view.topLeft()).block().position();
    const int last_shown = cursorForPosition(view.bottomRight()).position();
    if (start < first_shown || start > last_shown) {
        QTextCursor at_start(doc);
        at_start.setPosition(start);
        setTextCursor(at_start);
        centerCursor();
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
    setExtraSelections(selections);

    // Never cancelled: each timer removes whatever highlight shows when it fires.
    QTimer::singleShot(highlight_duration_, Qt::PreciseTimer, this, [this] { _clear(); });
}

void DocumentView::_clear() {
    setExtraSelections({});
}

} // namespace vantrel::ui
