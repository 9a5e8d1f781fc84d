#include "engine/keyword_scan.hpp"

#include "engine/keyword_rules.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::engine::detail {
namespace {

using Path = KeywordScanner::Path;

constexpr Path PATHS[] = {Path::Plain, Path::Ssse3, Path::Avx2};

const char* path_name(Path path) {
    switch (path) {
    case Path::Plain:
        return "plain";
    case Path::Ssse3:
        return "ssse3";
    case Path::Avx2:
        return "avx2";
    }
    return "?";
}

std::string repeat(std::string_view unit, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += unit;
    return out;
}

// Every path must find each keyword at every offset, across all vector and tail boundaries.
TEST(KeywordScanner, FindsAKeywordAtEveryPosition) {
    const std::vector<std::string_view> keywords = {"甲", "deliverable", "𠮷野", "qz"};
    for (Path path : PATHS) {
        const KeywordScanner scanner(keywords, path);
        for (std::size_t k = 0; k < keywords.size(); ++k) {
            const auto bit = KeywordMask{1} << k;
            for (std::size_t before = 0; before <= 70; ++before) {
                for (std::size_t after : {0u, 1u, 2u, 15u, 16u, 31u, 33u}) {
                    const std::string text =
                        repeat("x", before) + std::string(keywords[k]) + repeat("y", after);
                    SCOPED_TRACE(testing::Message() << path_name(path) << " " << keywords[k]
                                                    << " at " << before << "+" << after);
                    EXPECT_EQ(scanner.scan(text), bit);
                    // Cut one byte short, the keyword is gone.
                    EXPECT_EQ(scanner.scan(std::string_view(text).substr(
                                  0, before + keywords[k].size() - 1)),
                              0u);
                }
            }
        }
    }
}

TEST(KeywordScanner, AgreesWithPlainSearchOnGeneratedText) {
    // Pieces that share lead bytes, continuation bytes and nibbles with the keywords, so the
    // vectorised filter sees many near misses.
    const std::vector<std::string_view> pieces = {
        "甲", "乙", "申", "由", "損害", "賠償", "害", "償", "条", "第", "𠮷", "😀",  "a",
        "d",  " ",  "\n", "の", "は",   "。",   "、", "円", "年", "月", "日", "・", "|",
    };
    std::vector<std::vector<std::string_view>> keyword_sets;
    for (const KeywordRuleRow& row : KEYWORD_RULES_V2) {
        std::vector<std::string_view> set;
        for (const WordList* list : {&row.rule.must, &row.rule.should, &row.rule.exclude})
            set.insert(set.end(), list->begin(), list->end());
        keyword_sets.push_back(set);
    }
    keyword_sets.push_back({"損害賠償", "賠償", "損害", "償"});
    keyword_sets.push_back({"ab", "da", "a d", "😀😀"});
    keyword_sets.push_back({"𠮷", "甲乙", "", "|"});

    std::mt19937 random(20240601);
    for (Path path : PATHS) {
        for (const auto& set : keyword_sets) {
            const KeywordScanner scanner(set, path);
            std::vector<intake::Block> blocks;
            for (int round = 0; round < 60; ++round) {
                std::string text;
                const std::size_t length = random() % 90;
                for (std::size_t i = 0; i < length; ++i) {
                    if (random() % 12 == 0)
                        text += set[random() % set.size()];
                    else
                        text += pieces[random() % pieces.size()];
                }
                SCOPED_TRACE(testing::Message() << path_name(path) << " [" << text << "]");
                ASSERT_EQ(scanner.scan(text), scanner.scan_plain(text));
                blocks.push_back({"本文", text});
            }
            // The batch form gives each block the answer of a single scan.
            std::vector<KeywordMask> masks(blocks.size());
            scanner.scan_blocks(blocks, masks);
            for (std::size_t i = 0; i < blocks.size(); ++i)
                ASSERT_EQ(masks[i], scanner.scan_plain(blocks[i].text)) << blocks[i].text;
        }
    }
}

TEST(KeywordScanner, EdgeCases) {
    for (Path path : PATHS) {
        SCOPED_TRACE(path_name(path));
        const std::vector<std::string_view> with_empty = {"甲", ""};
        const KeywordScanner scanner(with_empty, path);
        EXPECT_EQ(scanner.scan(""), 0b10u);
        EXPECT_EQ(scanner.scan("甲"), 0b11u);

        const std::vector<std::string_view> none;
        EXPECT_EQ(KeywordScanner(none, path).scan("甲乙"), 0u);

        // Nine keywords, so the first and the last share a filter bucket; bytes that mix the
        // nibbles of those two keywords pass the filter but are no match.
        const std::vector<std::string_view> shared = {"\x12\x34", "b1", "b2", "b3",      "b4",
                                                      "b5",       "b6", "b7", "\x56\x78"};
        const KeywordScanner nibbles(shared, path);
        const std::string mixed = repeat("\x16\x38\x52\x74", 20);
        EXPECT_EQ(nibbles.scan(mixed), 0u);
        EXPECT_EQ(nibbles.scan(mixed + "\x56\x78"), KeywordMask{1} << 8);

        // Case and form are compared exactly.
        const std::vector<std::string_view> ascii = {"confidential"};
        EXPECT_EQ(KeywordScanner(ascii, path).scan("Confidential CONFIDENTIAL"), 0u);
    }
}

} // namespace
} // namespace vantrel::engine::detail
