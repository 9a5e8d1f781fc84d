#include "engine/keyword_scan.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#define VANTREL_SCAN_X86 1
#include <immintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif
#else
#define VANTREL_SCAN_X86 0
#endif

// GCC and Clang compile only the kernels for SSSE3 or AVX2; the rest of the program keeps the
// baseline instruction set and the path is chosen at run time. MSVC needs no attribute.
#if VANTREL_SCAN_X86 && (defined(__GNUC__) || defined(__clang__))
#define VANTREL_TARGET_SSSE3 __attribute__((target("ssse3")))
#define VANTREL_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define VANTREL_TARGET_SSSE3
#define VANTREL_TARGET_AVX2
#endif

namespace vantrel::engine::detail {

namespace {

/// Byte equality of two ranges of `n` bytes. Keywords are short, so eight bytes at a time
/// beats a call to memcmp.
inline bool same_bytes(const char* a, const char* b, std::size_t n) noexcept {
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; n > 0; ++a, ++b, --n)
        if (*a != *b)
            return false;
    return true;
}

} // namespace

KeywordScanner::KeywordScanner(std::span<const std::string_view> keywords, Path limit) noexcept {
    count_ = std::min(keywords.size(), MAX_KEYWORDS);
    std::size_t shortest = 0;
    for (std::size_t k = 0; k < count_; ++k) {
        keywords_[k] = keywords[k];
        if (keywords_[k].empty()) {
            always_ |= KeywordMask{1} << k;
            continue;
        }
        shortest = shortest == 0 ? keywords_[k].size() : std::min(shortest, keywords_[k].size());
    }
    fingerprint_ = std::min(shortest, MAX_FINGERPRINT);
    all_ = count_ == MAX_KEYWORDS ? ~KeywordMask{0} : (KeywordMask{1} << count_) - 1;
    path_ = std::min(best_path(), limit);

    // Spread the keywords over the buckets; a position is a candidate for a bucket when each
    // of its first fingerprint_ bytes has a low and a high nibble that some keyword of the
    // bucket has at that offset.
    std::array<KeywordMask, BUCKETS> bucket_keywords{};
    std::size_t next = 0;
    for (std::size_t k = 0; k < count_; ++k) {
        const std::string_view word = keywords_[k];
        if (word.empty())
            continue;
        const std::size_t bucket = next++ % BUCKETS;
        bucket_keywords[bucket] |= KeywordMask{1} << k;
        const auto bit = static_cast<std::uint8_t>(1u << bucket);
        for (std::size_t j = 0; j < fingerprint_; ++j) {
            const auto byte = static_cast<unsigned char>(word[j]);
            lo_[j][byte & 0x0Fu] |= bit;
            hi_[j][byte >> 4] |= bit;
        }
        // Copied bytewise, the head and its mask line up with a text window loaded the same
        // way on either byte order.
        const std::size_t head = std::min<std::size_t>(word.size(), sizeof(std::uint64_t));
        constexpr unsigned char ONES[sizeof(std::uint64_t)] = {0xFF, 0xFF, 0xFF, 0xFF,
                                                               0xFF, 0xFF, 0xFF, 0xFF};
        std::memcpy(&head_[k], word.data(), head);
        std::memcpy(&head_mask_[k], ONES, head);
    }
    for (std::size_t bits = 1; bits < lane_keywords_.size(); ++bits)
        lane_keywords_[bits] = lane_keywords_[bits & (bits - 1)] |
                               bucket_keywords[static_cast<std::size_t>(std::countr_zero(bits))];
}

KeywordMask KeywordScanner::scan_plain(std::string_view text) const noexcept {
    KeywordMask found = 0;
    for (std::size_t k = 0; k < count_; ++k)
        if (text.find(keywords_[k]) != std::string_view::npos)
            found |= KeywordMask{1} << k;
    return found;
}

KeywordMask KeywordScanner::verify_lanes(std::string_view text, std::size_t base,
                                         std::uint64_t hits, const std::uint8_t* lanes,
                                         KeywordMask found) const noexcept {
    const char* data = text.data();
    while (hits != 0) {
        const auto lane = static_cast<std::size_t>(std::countr_zero(hits));
        hits &= hits - 1;
        KeywordMask wanted = lane_keywords_[lanes[lane]] & ~found;
        if (wanted == 0)
            continue;
        const std::size_t pos = base + lane;
        const std::size_t room = text.size() - pos;
        // Bytes past the text's end stay zero; the size test below settles any keyword they
        // would cut short.
        std::uint64_t window = 0;
        std::memcpy(&window, data + pos, std::min(room, sizeof window));
        do {
            const auto k = static_cast<std::size_t>(std::countr_zero(wanted));
            wanted &= wanted - 1;
            if ((window & head_mask_[k]) != head_[k])
                continue;
            const std::string_view word = keywords_[k];
            if (word.size() <= room &&
                (word.size() <= sizeof window ||
                 same_bytes(data + pos + sizeof window, word.data() + sizeof window,
                            word.size() - sizeof window)))
                found |= KeywordMask{1} << k;
        } while (wanted != 0);
    }
    return found;
}

KeywordScanner::Path KeywordScanner::detect_path() noexcept {
#if !VANTREL_SCAN_X86
    return Path::Plain;
#elif defined(_MSC_VER)
    int info[4] = {};
    __cpuid(info, 0);
    const int max_leaf = info[0];
    __cpuid(info, 1);
    const bool ssse3 = (info[2] & (1 << 9)) != 0;
    const bool osxsave_avx = (info[2] & (1 << 27)) != 0 && (info[2] & (1 << 28)) != 0;
    bool avx2 = false;
    if (osxsave_avx && max_leaf >= 7 && (_xgetbv(0) & 0x6) == 0x6) {
        __cpuidex(info, 7, 0);
        avx2 = (info[1] & (1 << 5)) != 0;
    }
    return avx2 ? Path::Avx2 : ssse3 ? Path::Ssse3 : Path::Plain;
#else
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return Path::Avx2;
    return __builtin_cpu_supports("ssse3") ? Path::Ssse3 : Path::Plain;
#endif
}

KeywordScanner::Path KeywordScanner::best_path() noexcept {
    static const Path detected = detect_path();
    return detected;
}

#if VANTREL_SCAN_X86

// The kernels filter full vectors (the AVX2 one pairs of vectors, with one branch per pair)
// while they fit, then one last vector or pair that ends at the text's end and overlaps the
// previous one, its already-scanned lanes masked off; an overlapping lane gets the same bucket
// bits twice. Only a text shorter than one vector is copied, zero-padded; no keyword holds a
// zero byte, so the padding never matches.
struct KeywordScanner::Kernels {
    /// The first fingerprint byte the filter tests. With three bytes it skips the first: in
    /// Japanese text that is the lead byte of nearly every character (E3 to E9) and tells the
    /// keywords apart hardly at all, while the two continuation bytes after it do, and a
    /// continuation byte can only follow a lead byte or another continuation byte, so the
    /// filter still keeps to character starts almost everywhere. Two loads instead of three.
    template <std::size_t Fingerprint>
    static constexpr std::size_t FIRST = Fingerprint == 3 ? 1 : 0;

    /// Bucket bits of the 16 start positions at `p` into `lanes`; bit i of the result is set
    /// when lane i has any. Reads p[0] to p[15 + Fingerprint - 1].
    template <std::size_t Fingerprint>
    VANTREL_TARGET_SSSE3 static unsigned
    candidates(const char* p, const __m128i* lo, const __m128i* hi, std::uint8_t* lanes) noexcept {
        const __m128i nibble = _mm_set1_epi8(0x0F);
        __m128i result = _mm_set1_epi8(-1);
        for (std::size_t j = FIRST<Fingerprint>; j < Fingerprint; ++j) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
            const __m128i low = _mm_and_si128(bytes, nibble);
            const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
            result = _mm_and_si128(
                result, _mm_and_si128(_mm_shuffle_epi8(lo[j], low), _mm_shuffle_epi8(hi[j], high)));
        }
        const auto empty =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(result, _mm_setzero_si128())));
        if (empty != 0xFFFFu)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), result);
        return ~empty & 0xFFFFu;
    }

    template <std::size_t Fingerprint>
    VANTREL_TARGET_SSSE3 static KeywordMask text_ssse3(const KeywordScanner& s, const __m128i* lo,
                                                       const __m128i* hi,
                                                       std::string_view text) noexcept {
        constexpr std::size_t WIDTH = 16;
        KeywordMask found = s.always_;
        const std::size_t size = text.size();
        if (size < Fingerprint)
            return found;
        std::uint8_t lanes[2 * WIDTH];
        const std::size_t starts = size - Fingerprint + 1; // where a fingerprint fits
        if (starts < WIDTH) {
            char padded[WIDTH + MAX_FINGERPRINT] = {};
            std::memcpy(padded, text.data(), size);
            const unsigned hits = candidates<Fingerprint>(padded, lo, hi, lanes);
            return s.verify_lanes(text, 0, hits & ((1u << starts) - 1), lanes, found);
        }
        if (starts < 2 * WIDTH) {
            const std::uint32_t hits =
                pair<Fingerprint>(text.data(), starts - WIDTH, lo, hi, lanes);
            return hits != 0 ? s.verify_lanes(text, 0, hits, lanes, found) : found;
        }
        std::size_t pos = 0;
        for (; pos + WIDTH <= starts; pos += WIDTH) {
            const unsigned hits = candidates<Fingerprint>(text.data() + pos, lo, hi, lanes);
            if (hits != 0) {
                found = s.verify_lanes(text, pos, hits, lanes, found);
                if (found == s.all_)
                    return found;
            }
        }
        if (pos < starts) {
            const std::size_t last = starts - WIDTH;
            const unsigned hits = candidates<Fingerprint>(text.data() + last, lo, hi, lanes);
            found = s.verify_lanes(text, last, hits & ~((1u << (pos - last)) - 1), lanes, found);
        }
        return found;
    }

    /// Bucket bits of the 16 start positions at `p`. Reads p[0] to p[15 + Fingerprint - 1].
    template <std::size_t Fingerprint>
    VANTREL_TARGET_SSSE3 static __m128i bucket_bits(const char* p, const __m128i* lo,
                                                    const __m128i* hi) noexcept {
        const __m128i nibble = _mm_set1_epi8(0x0F);
        __m128i result = _mm_set1_epi8(-1);
        for (std::size_t j = FIRST<Fingerprint>; j < Fingerprint; ++j) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
            const __m128i low = _mm_and_si128(bytes, nibble);
            const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
            result = _mm_and_si128(
                result, _mm_and_si128(_mm_shuffle_epi8(lo[j], low), _mm_shuffle_epi8(hi[j], high)));
        }
        return result;
    }

    /// 32 start positions from `p`: two vectors, at p and p + `second` (at most 16).
    template <std::size_t Fingerprint>
    VANTREL_TARGET_SSSE3 static std::uint32_t pair(const char* p, std::size_t second,
                                                   const __m128i* lo, const __m128i* hi,
                                                   std::uint8_t* lanes) noexcept {
        const __m128i first = bucket_bits<Fingerprint>(p, lo, hi);
        const __m128i next = bucket_bits<Fingerprint>(p + second, lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + second), next);
        const __m128i zero = _mm_setzero_si128();
        const auto none_first =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, zero)));
        const auto none_next =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, zero)));
        return ((~none_first) & 0xFFFFu) | (((~none_next) & 0xFFFFu) << second);
    }

    /// 64 start positions from `p`: two vectors, at p and p + `second` (at most 32, so that
    /// overlapping lanes get the same bucket bits twice). Bit i of the result stands for p + i.
    template <std::size_t Fingerprint>
    VANTREL_TARGET_AVX2 static std::uint64_t pair(const char* p, std::size_t second,
                                                  const __m256i* lo, const __m256i* hi,
                                                  std::uint8_t* lanes) noexcept {
        const __m256i first = bucket_bits<Fingerprint>(p, lo, hi);
        const __m256i next = bucket_bits<Fingerprint>(p + second, lo, hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + second), next);
        const __m256i zero = _mm256_setzero_si256();
        const auto none_first =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(first, zero)));
        const auto none_next =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(next, zero)));
        return std::uint64_t{~none_first} | (std::uint64_t{~none_next} << second);
    }

    /// Bucket bits of the 32 start positions at `p`. Reads p[0] to p[31 + Fingerprint - 1].
    template <std::size_t Fingerprint>
    VANTREL_TARGET_AVX2 static __m256i bucket_bits(const char* p, const __m256i* lo,
                                                   const __m256i* hi) noexcept {
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        __m256i result = _mm256_set1_epi8(-1);
        for (std::size_t j = FIRST<Fingerprint>; j < Fingerprint; ++j) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j));
            const __m256i low = _mm256_and_si256(bytes, nibble);
            const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
            result = _mm256_and_si256(result, _mm256_and_si256(_mm256_shuffle_epi8(lo[j], low),
                                                               _mm256_shuffle_epi8(hi[j], high)));
        }
        return result;
    }

    /// Texts of 32 start positions or more go 64 positions at a time, one branch for each
    /// 64; the last 64 end at the text's end and overlap the previous ones.
    template <std::size_t Fingerprint>
    VANTREL_TARGET_AVX2 static KeywordMask
    text_avx2(const KeywordScanner& s, const __m256i* lo, const __m256i* hi, const __m128i* lo16,
              const __m128i* hi16, std::string_view text) noexcept {
        constexpr std::size_t WIDTH = 32;
        const std::size_t size = text.size();
        if (size < Fingerprint + WIDTH - 1)
            return text_ssse3<Fingerprint>(s, lo16, hi16, text);
        KeywordMask found = s.always_;
        alignas(32) std::uint8_t lanes[2 * WIDTH];
        const std::size_t starts = size - Fingerprint + 1;
        const char* data = text.data();
        if (starts < 2 * WIDTH) {
            const std::uint64_t hits = pair<Fingerprint>(data, starts - WIDTH, lo, hi, lanes);
            return hits != 0 ? s.verify_lanes(text, 0, hits, lanes, found) : found;
        }
        std::size_t pos = 0;
        for (; pos + 2 * WIDTH <= starts; pos += 2 * WIDTH) {
            const std::uint64_t hits = pair<Fingerprint>(data + pos, WIDTH, lo, hi, lanes);
            if (hits != 0) {
                found = s.verify_lanes(text, pos, hits, lanes, found);
                if (found == s.all_)
                    return found;
            }
        }
        if (pos < starts) {
            const std::size_t last = starts - 2 * WIDTH;
            const std::uint64_t hits = pair<Fingerprint>(data + last, WIDTH, lo, hi, lanes) &
                                       (~std::uint64_t{0} << (pos - last));
            if (hits != 0)
                found = s.verify_lanes(text, last, hits, lanes, found);
        }
        return found;
    }

    template <std::size_t Fingerprint, class TextAt, class Put>
    VANTREL_TARGET_SSSE3 static void run_ssse3(const KeywordScanner& s, std::size_t count,
                                               TextAt text_at, Put put) noexcept {
        __m128i lo[Fingerprint];
        __m128i hi[Fingerprint];
        for (std::size_t j = 0; j < Fingerprint; ++j) {
            lo[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.lo_[j].data()));
            hi[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.hi_[j].data()));
        }
        for (std::size_t i = 0; i < count; ++i)
            put(i, text_ssse3<Fingerprint>(s, lo, hi, text_at(i)));
    }

    template <std::size_t Fingerprint, class TextAt, class Put>
    VANTREL_TARGET_AVX2 static void run_avx2(const KeywordScanner& s, std::size_t count,
                                             TextAt text_at, Put put) noexcept {
        __m128i lo16[Fingerprint];
        __m128i hi16[Fingerprint];
        __m256i lo[Fingerprint];
        __m256i hi[Fingerprint];
        for (std::size_t j = 0; j < Fingerprint; ++j) {
            lo16[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.lo_[j].data()));
            hi16[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.hi_[j].data()));
            lo[j] = _mm256_broadcastsi128_si256(lo16[j]);
            hi[j] = _mm256_broadcastsi128_si256(hi16[j]);
        }
        for (std::size_t i = 0; i < count; ++i)
            put(i, text_avx2<Fingerprint>(s, lo, hi, lo16, hi16, text_at(i)));
    }

    template <class TextAt, class Put>
    static void run(const KeywordScanner& s, std::size_t count, TextAt text_at, Put put) noexcept {
        if (s.path_ == Path::Avx2) {
            switch (s.fingerprint_) {
            case 1:
                return run_avx2<1>(s, count, text_at, put);
            case 2:
                return run_avx2<2>(s, count, text_at, put);
            default:
                return run_avx2<3>(s, count, text_at, put);
            }
        }
        switch (s.fingerprint_) {
        case 1:
            return run_ssse3<1>(s, count, text_at, put);
        case 2:
            return run_ssse3<2>(s, count, text_at, put);
        default:
            return run_ssse3<3>(s, count, text_at, put);
        }
    }
};

#endif

template <class TextAt, class Put>
void KeywordScanner::run(std::size_t count, TextAt text_at, Put put) const noexcept {
#if VANTREL_SCAN_X86
    if (fingerprint_ != 0 && path_ != Path::Plain) {
        Kernels::run(*this, count, text_at, put);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i)
        put(i, scan_plain(text_at(i)));
}

KeywordMask KeywordScanner::scan(std::string_view text) const noexcept {
    KeywordMask found = 0;
    run(
        1, [text](std::size_t) { return text; },
        [&found](std::size_t, KeywordMask mask) { found = mask; });
    return found;
}

void KeywordScanner::scan_blocks(std::span<const intake::Block> blocks,
                                 std::span<KeywordMask> out) const noexcept {
    assert(out.size() >= blocks.size() && "one mask per block");
    run(
        blocks.size(), [blocks](std::size_t i) { return std::string_view(blocks[i].text); },
        [out](std::size_t i, KeywordMask mask) { out[i] = mask; });
}

} // namespace vantrel::engine::detail
