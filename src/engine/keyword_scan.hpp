#pragma once

// Multi-keyword presence test used by the judge: which of a call's keywords occur in a block,
// found in one pass over the block's bytes instead of one search per keyword.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel::engine::detail {

/// Bit i is set when keyword i occurs in the text.
using KeywordMask = std::uint32_t;

/// Answers, for one text at a time, which keywords of a fixed list occur in it as plain byte
/// substrings. On valid UTF-8 that is the same as a code-point substring test. Built once per
/// judge call; scanning allocates nothing and never fails.
class KeywordScanner {
public:
    static constexpr std::size_t MAX_KEYWORDS = 32;

    /// Implementations of scan(), slowest first.
    enum class Path { Plain, Ssse3, Avx2 };

    /// `keywords` must outlive the scanner; at most MAX_KEYWORDS (more are ignored). An empty
    /// keyword occurs in every text, as with std::string_view::find. scan() takes the fastest
    /// path this machine supports, but none faster than `limit`.
    explicit KeywordScanner(std::span<const std::string_view> keywords,
                            Path limit = Path::Avx2) noexcept;

    /// The keywords that occur in `text`.
    KeywordMask scan(std::string_view text) const noexcept;

    /// Same answer, one std::string_view::find per keyword; the reference the fast path must
    /// agree with.
    KeywordMask scan_plain(std::string_view text) const noexcept;

    /// The fastest path this machine supports, detected once.
    static Path best_path() noexcept;

private:
    static Path detect_path() noexcept;

    static constexpr std::size_t BUCKETS = 8;
    static constexpr std::size_t MAX_PER_BUCKET = MAX_KEYWORDS / BUCKETS;
    static constexpr std::size_t MAX_FINGERPRINT = 3;

    KeywordMask scan_vectorised(std::string_view text) const noexcept;
    template <std::size_t Fingerprint> KeywordMask scan_ssse3(std::string_view text) const noexcept;
    template <std::size_t Fingerprint> KeywordMask scan_avx2(std::string_view text) const noexcept;
    /// Confirms the candidate positions base + lane (bit `lane` of `hits`) against the keywords
    /// of the buckets in lanes[lane]; returns `found` with the confirmed keywords added.
    KeywordMask verify_lanes(std::string_view text, std::size_t base, std::uint32_t hits,
                             const std::uint8_t* lanes, KeywordMask found) const noexcept;
    KeywordMask all_keywords() const noexcept;

    std::array<std::string_view, MAX_KEYWORDS> keywords_{};
    std::size_t count_ = 0;
    Path path_ = Path::Plain;
    KeywordMask always_ = 0; ///< empty keywords
    // Nibble tables of the vectorised path: for fingerprint byte j, the buckets whose keywords
    // have a given low (lo) or high (hi) nibble there.
    alignas(16) std::array<std::array<std::uint8_t, 16>, MAX_FINGERPRINT> lo_{};
    alignas(16) std::array<std::array<std::uint8_t, 16>, MAX_FINGERPRINT> hi_{};
    std::size_t fingerprint_ = 0; ///< bytes compared per position: min(3, shortest keyword)
    std::array<std::array<std::uint8_t, MAX_PER_BUCKET>, BUCKETS> bucket_keywords_{};
    std::array<std::uint8_t, BUCKETS> bucket_size_{};
};

} // namespace vantrel::engine::detail
