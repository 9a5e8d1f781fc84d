#pragma once

#include "intake/block.hpp"

#include <QPlainTextEdit>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vantrel::ui {

/// The read-only document view: one numbered entry per Block ("[n] 本文", the text, an empty
/// line), and the jump that scrolls to an entry and highlights it for a while. UI thread only.
class DocumentView final : public QPlainTextEdit {
    Q_OBJECT

public:
    /// A document built ahead of showing it, on any thread: its entries and their ranges.
    struct Prepared {
        std::unique_ptr<QTextDocument> document;
        std::vector<std::pair<int, int>> ranges;
    };

    explicit DocumentView(QWidget* parent = nullptr);
    ~DocumentView() override;

    /// Builds the entries of `blocks` into a new document, on the calling thread, and hands the
    /// document over to the thread of `owner` (the UI thread), where `show_prepared` takes it.
    /// Filling a large contract takes a while; doing it off the UI thread keeps the window
    /// answering.
    static std::shared_ptr<Prepared> prepare(std::span<const intake::Block> blocks,
                                             const QObject& owner);
    /// Shows a prepared document in place of the current one, like `render_text_view`.
    void show_prepared(Prepared&& prepared);

    /// Replaces the whole content with the entries of `blocks` and rebuilds the block map; any
    /// highlight goes with the old content. The view is left at its top. An empty sequence
    /// leaves the view empty.
    void render_text_view(std::span<const intake::Block> blocks);

    /// Scrolls the entry of `block_idx` into view (no movement when it shows already) and
    /// highlights it until the highlight duration has passed. Every jump starts its own timer
    /// and no timer is cancelled: each removes whatever highlight shows when it fires. An index
    /// without an entry does nothing.
    void jump_to_block(long long block_idx);

    /// [start, end) character positions of a block's entry (header line, text and empty line);
    /// nullopt for an index the shown document lacks.
    std::optional<std::pair<int, int>> block_range(long long block_idx) const;
    std::size_t block_count() const noexcept { return text_pos_map_.size(); }

    /// How long a jump's highlight lasts (2000 ms unless changed); applies to later jumps.
    void set_highlight_duration(std::chrono::milliseconds duration) noexcept {
        highlight_duration_ = duration;
    }
    std::chrono::milliseconds highlight_duration() const noexcept { return highlight_duration_; }

private:
    void _clear();

    /// Block index -> [start, end) character positions; dense, indexes 0..n-1.
    std::vector<std::pair<int, int>> text_pos_map_;
    std::chrono::milliseconds highlight_duration_{2000};
};

} // namespace vantrel::ui
