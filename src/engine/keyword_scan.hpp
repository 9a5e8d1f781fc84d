#pragma once

// Multi-keyword presence test used by the judge: which of a call's keywords occur in a block,
// found in one pass over the block's bytes instead of one search per keyword.

#include "intake/block.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel::engine::detail {

/// Bit i is set when keyword i occurs in the text.
using KeywordMask = std::uint32_t;

/// Answers which keywords of a fixed list occur in a text, as plain byte substrings. On valid
/// UTF-8 that is the same as a code-point substring test. Built once per judge call; scanning
/// allocates nothing and never fails.
///
/// The fast paths filter 16 or 32 start positions at a time with nibble tables over the first
/// bytes of the keywords (up to three; of three, the SIMD paths test the last two), then compare
/// the keywords only where the filter lets a position through.
class KeywordScanner {
public:
    static constexpr std::size_t MAX_KEYWORDS = 32;

    /// Implementations of the scans, slowest first.
    enum class Path { Plain, Ssse3, Avx2 };

    /// `keywords` must outlive the scanner; at most MAX_KEYWORDS (more are ignored). An empty
    /// keyword occurs in every text, as with std::string_view::find. The scans take the fastest
    /// path this machine supports, but none faster than `limit`.
    explicit KeywordScanner(std::span<const std::string_view> keywords,
                            Path limit = Path::Avx2) noexcept;

    /// The keywords that occur in `text`.
    KeywordMask scan(std::string_view text) const noexcept;

    /// out[i] = scan(blocks[i].text) for every block; `out` holds at least blocks.size() masks.
    /// One call for all blocks keeps the tables in registers between blocks.
    void scan_blocks(std::span<const intake::Block> blocks,
                     std::span<KeywordMask> out) const noexcept;

    /// Same answer as scan(), one std::string_view::find per keyword; the reference the fast
    /// paths must agree with.
    KeywordMask scan_plain(std::string_view text) const noexcept;

    /// The fastest path this machine supports, detected once.
    static Path best_path() noexcept;

private:
    static constexpr std::size_t BUCKETS = 8;
    static constexpr std::size_t MAX_FINGERPRINT = 3;

    struct Kernels; // the vectorised loops, defined with the instruction sets they need

    static Path detect_path() noexcept;
    template <class TextAt, class Put>
    void run(std::size_t count, TextAt text_at, Put put) const noexcept;
    /// Confirms the candidate positions base + lane (bit `lane` of `hits`) against the keywords
    /// of the buckets in lanes[lane]; returns `found` with the confirmed keywords added.
    KeywordMask verify_lanes(std::string_view text, std::size_t base, std::uint64_t hits,
                             const std::uint8_t* lanes, KeywordMask found) const noexcept;

    std::array<std::string_view, MAX_KEYWORDS> keywords_{};
    std::size_t count_ = 0;
    KeywordMask all_ = 0;    ///< every keyword
    KeywordMask always_ = 0; ///< empty keywords
    Path path_ = Path::Plain;
    // For fingerprint byte j, the buckets whose keywords have a given low (lo) or high (hi)
    // nibble there.
    alignas(16) std::array<std::array<std::uint8_t, 16>, MAX_FINGERPRINT> lo_{};
    alignas(16) std::array<std::array<std::uint8_t, 16>, MAX_FINGERPRINT> hi_{};
    std::size_t fingerprint_ = 0; ///< bytes a fingerprint spans: min(3, shortest keyword)
    /// The keywords a position may start, for each combination of bucket bits the filter
    /// gives it.
    std::array<KeywordMask, 1u << BUCKETS> lane_keywords_{};
    /// Each keyword's first (up to) eight bytes, and the mask that keeps them, for a one-load
    /// first comparison.
    std::array<std::uint64_t, MAX_KEYWORDS> head_{};
    std::array<std::uint64_t, MAX_KEYWORDS> head_mask_{};
};

} // namespace vantrel::engine::detail
