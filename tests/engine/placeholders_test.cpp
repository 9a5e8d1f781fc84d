#include "engine/placeholders.hpp"

#include "intake/normalize.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::engine {
namespace {

/// The blanks found in one paragraph, written as the document would have it (normalised here
/// exactly as the reader does).
std::vector<std::string> blanks_in(std::string_view raw) {
    const intake::BlockSequence blocks = {{intake::SRC_BODY, intake::_normalize(raw)}};
    std::vector<std::string> out;
    for (const Placeholder& p : find_placeholders(blocks))
        out.push_back(p.text);
    return out;
}

TEST(Placeholders, BlanksAndLookAlikes) {
    struct Case {
        const char* raw;
        std::vector<std::string> blanks;
    };
    const Case cases[] = {
        // Runs of low lines, full width or not; two are not yet a blank.
        {"甲：＿＿＿＿＿＿（以下「甲」という。）", {"______"}},
        {"住所 ___ 氏名 ____", {"___", "____"}},
        {"A__B", {}},
        // Brackets holding a placeholder word, or nothing.
        {"〔相手方会社名〕（以下「乙」という。）", {"〔相手方会社名〕"}},
        {"代表取締役 ［氏名］", {"[氏名]"}},
        {"委託料は[ 金額 ]円とする。", {"[ 金額 ]"}},
        {"【甲の住所】に送付する。", {"【甲の住所】"}},
        {"報酬は【　】円とする。", {"【 】"}},
        // Real headings and notes in brackets are not blanks.
        {"【秘密保持】第10条 受領者は…", {}},
        {"【重要】本条は必ず確認すること。", {}},
        {"〔別紙1〕業務仕様書", {}},
        {"〔裁判所名〕を管轄裁判所とする。", {"〔裁判所名〕"}},
        {"【当事者の名】と【秘密情報の範囲を定める条項の名】", {"【当事者の名】"}},
        // Marks: two or more of the same in a row; one is a list mark.
        {"○○株式会社（以下「甲」という。）", {"○○"}},
        {"○ 甲は乙に対し、次の業務を委託する。", {}},
        {"担当者 ●●●● 様", {"●●●●"}},
        {"評価：○×", {}},
        {"二〇〇六年の契約を改める。", {}},
        {"〔○○〕", {"〔○○〕"}},
        // Dates with empty numbers.
        {"令和　　年　　月　　日", {"令和  年  月  日"}},
        {"締結日：２０＿＿年＿＿月＿＿日", {"20__年__月__日"}},
        {"20＿＿年4月1日から", {"20__年"}},
        {"2026年　月　日", {"年 月 日"}},
        {"2026年4月1日", {}},
        {"生年月日", {}},
        {"毎年 月額を見直す。", {}},
        {"令和8年 月額", {}},
        // Emoji and characters outside the basic plane keep positions right.
        {"𠮷野家📄 ＿＿＿ 様", {"___"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(blanks_in(c.raw), c.blanks);
    }
}

TEST(Placeholders, BlockIndexAndContextInBlockOrder) {
    const std::string long_text =
        "本契約は、甲と乙との間の業務委託に関する基本的な事項を定める。甲：＿＿＿＿"
        "（以下「甲」という。）は、乙に対し、次の業務を委託する。";
    const intake::BlockSequence blocks = {
        {intake::SRC_BODY, "業務委託契約書"},
        {intake::SRC_BODY, intake::_normalize(long_text)},
        {intake::SRC_TABLE, intake::_normalize("氏名 | ［氏名］ | 〔住所〕")},
    };
    const std::vector<Placeholder> found = find_placeholders(blocks);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].block_idx, 1u);
    EXPECT_EQ(found[0].context, "…本的な事項を定める。甲:____(以下「甲」という。)は…");
    EXPECT_EQ(found[1].block_idx, 2u);
    EXPECT_EQ(found[1].text, "[氏名]");
    EXPECT_EQ(found[2].text, "〔住所〕");
    EXPECT_EQ(found[2].context, "氏名 | [氏名] | 〔住所〕");
    EXPECT_TRUE(find_placeholders({}).empty());
}

} // namespace
} // namespace vantrel::engine
