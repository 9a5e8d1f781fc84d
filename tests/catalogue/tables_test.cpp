#include "catalogue/tables.hpp"
#include "check_ids.hpp"

#include "engine/keyword_rules.hpp"
#include "intake/text.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::catalogue {
namespace {

const Category* category_holding(const ContractType& type, std::string_view id) {
    for (const Category& category : type.checks)
        for (const CheckItem& item : category.items)
            if (item.id == id)
                return &category;
    return nullptr;
}

bool is_display_text(std::string_view text) {
    return !text.empty() && intake::is_valid_utf8(text) && intake::trim_white_space(text) == text;
}

TEST(ContractTypes, SelectorOrderAndLookupByExactName) {
    ASSERT_EQ(CONTRACT_TYPES.size(), 3u);
    EXPECT_EQ(CONTRACT_TYPES[0].name, "業務委託契約");
    EXPECT_EQ(CONTRACT_TYPES[1].name, "NDA（秘密保持契約）");
    EXPECT_EQ(CONTRACT_TYPES[2].name, "売買契約・基本契約");
    for (const ContractType& type : CONTRACT_TYPES)
        EXPECT_EQ(find_contract_type(type.name), &type);
    for (std::string_view other : {"", "NDA", "NDA(秘密保持契約)", "業務委託", "業務委託契約 "})
        EXPECT_EQ(find_contract_type(other), nullptr) << other;

    EXPECT_EQ(resolve_contract_type("gyomu"), &CONTRACT_TYPES[0]);
    EXPECT_EQ(resolve_contract_type("nda"), &CONTRACT_TYPES[1]);
    EXPECT_EQ(resolve_contract_type("baibai"), &CONTRACT_TYPES[2]);
    EXPECT_EQ(resolve_contract_type("売買契約・基本契約"), &CONTRACT_TYPES[2]);
    for (std::string_view other : {"", "NDA", "Nda", "gyomu ", "sales"})
        EXPECT_EQ(resolve_contract_type(other), nullptr) << other;
}

TEST(ContractTypes, SeventyFiveUniqueIdsShapedByTheirCategory) {
    const std::vector<std::string_view> ids = all_check_ids();
    EXPECT_EQ(ids.size(), 75u);
    EXPECT_EQ(std::set<std::string_view>(ids.begin(), ids.end()).size(), ids.size());

    // Outsourcing ids are the category letter and a running number; the other two types put
    // "N" or "S" in front.
    const std::string_view prefixes[] = {"", "N", "S"};
    for (std::size_t t = 0; t < CONTRACT_TYPES.size(); ++t) {
        const ContractType& type = CONTRACT_TYPES[t];
        std::set<std::string_view> names;
        for (const Category& category : type.checks) {
            SCOPED_TRACE(category.name);
            EXPECT_TRUE(names.insert(category.name).second) << "category names are unique";
            EXPECT_FALSE(category.items.empty());
            ASSERT_GE(category.name.size(), 4u);
            const char letter = category.name[0];
            EXPECT_TRUE(letter >= 'A' && letter <= 'Z');
            EXPECT_EQ(category.name.substr(1, 2), ". ");
            EXPECT_TRUE(is_display_text(category.name));
            int number = 0;
            for (const CheckItem& item : category.items) {
                SCOPED_TRACE(item.id);
                const std::string prefix = std::string(prefixes[t]) + letter;
                ASSERT_EQ(item.id.substr(0, prefix.size()), prefix);
                const std::string_view digits = item.id.substr(prefix.size());
                ASSERT_EQ(digits.size(), 1u);
                ASSERT_TRUE(digits[0] >= '1' && digits[0] <= '9');
                // Numbers rise within a category; only the outsourcing list has no gaps.
                EXPECT_GT(digits[0] - '0', number);
                if (t == 0) {
                    EXPECT_EQ(digits[0] - '0', number + 1);
                }
                number = digits[0] - '0';
                EXPECT_TRUE(is_display_text(item.text));
            }
        }
    }
}

TEST(ContractTypes, KeywordRulesFollowTheCheckLists) {
    const std::vector<std::string_view> ids = all_check_ids();
    ASSERT_EQ(engine::KEYWORD_RULES_V2.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(engine::KEYWORD_RULES_V2[i].id, ids[i]);
        EXPECT_EQ(engine::find_keyword_rule(ids[i]), &engine::KEYWORD_RULES_V2[i].rule);
    }
}

TEST(Alerts, TriggersComeFromOneCategoryOfTheirOwnType) {
    std::size_t triggers = 0;
    for (const ContractType& type : CONTRACT_TYPES) {
        SCOPED_TRACE(type.name);
        EXPECT_GE(type.alerts.size(), 2u);
        std::set<std::string_view> seen;
        for (const AlertDefinition& def : type.alerts) {
            SCOPED_TRACE(def.title);
            EXPECT_TRUE(is_display_text(def.title));
            EXPECT_TRUE(is_display_text(def.alert_text));
            ASSERT_GE(def.trigger_ids.size(), 2u);
            EXPECT_LE(def.trigger_ids.size(), 4u);
            const Category* home = category_holding(type, def.trigger_ids[0]);
            for (std::string_view id : def.trigger_ids) {
                EXPECT_NE(category_holding(type, id), nullptr) << id;
                EXPECT_EQ(category_holding(type, id), home) << id;
                EXPECT_TRUE(seen.insert(id).second) << id << " triggers two definitions";
            }
        }
        triggers += seen.size();
    }
    EXPECT_EQ(triggers, 25u);
}

} // namespace
} // namespace vantrel::catalogue
