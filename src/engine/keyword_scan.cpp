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
    std::size_t next = 0;
    for (std::size_t k = 0; k < count_; ++k) {
        if (keywords_[k].empty())
            continue;
        const std::size_t bucket = next++ % BUCKETS;
        bucket_keywords_[bucket][bucket_size_[bucket]++] = static_cast<std::uint8_t>(k);
        const auto bit = static_cast<std::uint8_t>(1u << bucket);
        for (std::size_t j = 0; j < fingerprint_; ++j) {
            const auto byte = static_cast<unsigned char>(keywords_[k][j]);
            lo_[j][byte & 0x0Fu] |= bit;
            hi_[j][byte >> 4] |= bit;
        }
    }
}

KeywordMask KeywordScanner::scan_plain(std::string_view text) const noexcept {
    KeywordMask found = 0;
    for (std::size_t k = 0; k < count_; ++k)
        if (text.find(keywords_[k]) != std::string_view::npos)
            found |= KeywordMask{1} << k;
    return found;
}

KeywordMask KeywordScanner::verify_lanes(std::string_view text, std::size_t base,
                                         std::uint32_t hits, const std::uint8_t* lanes,
                                         KeywordMask found) const noexcept {
    while (hits != 0) {
        const auto lane = static_cast<std::size_t>(std::countr_zero(hits));
        hits &= hits - 1;
        const std::size_t pos = base + lane;
        const std::size_t room = text.size() - pos;
        unsigned buckets = lanes[lane];
        while (buckets != 0) {
            const auto bucket = static_cast<std::size_t>(std::countr_zero(buckets));
            buckets &= buckets - 1;
            for (std::size_t i = 0; i < bucket_size_[bucket]; ++i) {
                const std::size_t k = bucket_keywords_[bucket][i];
                const KeywordMask bit = KeywordMask{1} << k;
                const std::string_view word = keywords_[k];
                if ((found & bit) == 0 && word.size() <= room &&
                    same_bytes(text.data() + pos, word.data(), word.size()))
                    found |= bit;
            }
        }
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

// Both kernels read each byte once: full vectors while they fit, then one last vector that
// ends at the text's end and overlaps the previous one, its already-scanned lanes masked off.
// Only a text shorter than one vector is copied, zero-padded; no keyword holds a zero byte, so
// the padding never matches.
struct KeywordScanner::Kernels {
    /// Bucket bits of the 16 start positions at `p` into `lanes`; bit i of the result is set
    /// when lane i has any. Reads p[0] to p[15 + Fingerprint - 1].
    template <std::size_t Fingerprint>
    VANTREL_TARGET_SSSE3 static unsigned
    candidates(const char* p, const __m128i* lo, const __m128i* hi, std::uint8_t* lanes) noexcept {
        const __m128i nibble = _mm_set1_epi8(0x0F);
        __m128i result = _mm_set1_epi8(-1);
        for (std::size_t j = 0; j < Fingerprint; ++j) {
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

    /// The same for 32 start positions; the nibble tables repeat in both 128-bit halves.
    template <std::size_t Fingerprint>
    VANTREL_TARGET_AVX2 static std::uint32_t
    candidates(const char* p, const __m256i* lo, const __m256i* hi, std::uint8_t* lanes) noexcept {
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        __m256i result = _mm256_set1_epi8(-1);
        for (std::size_t j = 0; j < Fingerprint; ++j) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j));
            const __m256i low = _mm256_and_si256(bytes, nibble);
            const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
            result = _mm256_and_si256(result, _mm256_and_si256(_mm256_shuffle_epi8(lo[j], low),
                                                               _mm256_shuffle_epi8(hi[j], high)));
        }
        const auto empty = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(result, _mm256_setzero_si256())));
        if (empty != 0xFFFFFFFFu)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), result);
        return ~empty;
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
        std::uint8_t lanes[WIDTH];
        const std::size_t starts = size - Fingerprint + 1; // where a fingerprint fits
        if (starts < WIDTH) {
            char padded[WIDTH + MAX_FINGERPRINT] = {};
            std::memcpy(padded, text.data(), size);
            const unsigned hits = candidates<Fingerprint>(padded, lo, hi, lanes);
            return s.verify_lanes(text, 0, hits & ((1u << starts) - 1), lanes, found);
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

    template <std::size_t Fingerprint>
    VANTREL_TARGET_AVX2 static KeywordMask
    text_avx2(const KeywordScanner& s, const __m256i* lo, const __m256i* hi, const __m128i* lo16,
              const __m128i* hi16, std::string_view text) noexcept {
        constexpr std::size_t WIDTH = 32;
        const std::size_t size = text.size();
        if (size < Fingerprint + WIDTH - 1)
            return text_ssse3<Fingerprint>(s, lo16, hi16, text);
        KeywordMask found = s.always_;
        std::uint8_t lanes[WIDTH];
        const std::size_t starts = size - Fingerprint + 1;
        std::size_t pos = 0;
        for (; pos + WIDTH <= starts; pos += WIDTH) {
            const std::uint32_t hits = candidates<Fingerprint>(text.data() + pos, lo, hi, lanes);
            if (hits != 0) {
                found = s.verify_lanes(text, pos, hits, lanes, found);
                if (found == s.all_)
                    return found;
            }
        }
        if (pos < starts) {
            const std::size_t last = starts - WIDTH;
            const std::uint32_t hits = candidates<Fingerprint>(text.data() + last, lo, hi, lanes);
            found = s.verify_lanes(text, last, hits & ~((std::uint32_t{1} << (pos - last)) - 1),
                                   lanes, found);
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
