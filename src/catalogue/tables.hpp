#pragma once

// The compiled-in contract types: check lists and alert definitions, in display order.
// Every text here is shown verbatim to the user; keep each character as it stands.

#include "catalogue/contract_types.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace vantrel::catalogue {

namespace detail {

// 業務委託契約
inline constexpr std::array<CheckItem, 8> GYOMU_ITAKU_A_ITEMS{{
    {"A1", "契約当事者（法人名・代表者等）は正確に特定されているか"},
    {"A2", "委託者・受託者の区別は明確か"},
    {"A3", "契約の目的・背景は記載されているか"},
    {"A4", "業務内容は具体的か"},
    {"A5", "成果物の有無は整理されているか"},
    {"A6", "業務範囲と業務外事項の切り分けは明確か"},
    {"A7", "本契約が業務委託であることは明示されているか"},
    {"A8", "雇用関係・指揮命令関係を否定する文言はあるか"},
}};
inline constexpr std::array<CheckItem, 7> GYOMU_ITAKU_B_ITEMS{{
    {"B1", "業務遂行方法に関する規定はあるか"},
    {"B2", "委託業務の遂行責任の所在は明確か"},
    {"B3", "受託者の裁量範囲は整理されているか"},
    {"B4", "再委託の可否は定められているか"},
    {"B5", "再委託時の条件・責任分担は規定されているか"},
    {"B6", "業務報告義務の有無・頻度は定められているか"},
    {"B7", "委託者による指示・変更の扱いは整理されているか"},
}};
inline constexpr std::array<CheckItem, 7> GYOMU_ITAKU_C_ITEMS{{
    {"C1", "報酬額または算定方法は明確か"},
    {"C2", "報酬に消費税の取扱いは明示されているか"},
    {"C3", "支払期限・支払方法は定められているか"},
    {"C4", "実費・立替費用の負担区分は整理されているか"},
    {"C5", "成果未達時の報酬取扱いは定められているか"},
    {"C6", "業務追加・変更時の報酬調整ルールはあるか"},
    {"C7", "遅延・不履行時の報酬減額等の規定はあるか"},
}};
inline constexpr std::array<CheckItem, 7> GYOMU_ITAKU_D_ITEMS{{
    {"D1", "成果物の帰属（委託者／受託者）は明確か"},
    {"D2", "著作権の帰属・利用範囲は定められているか"},
    {"D3", "二次利用・改変の可否は整理されているか"},
    {"D4", "受託者に残る権利は明示されているか"},
    {"D5", "第三者権利侵害時の責任分担は規定されているか"},
    {"D6", "納品形式・納期は定められているか"},
    {"D7", "成果物の検収方法は整理されているか"},
}};
inline constexpr std::array<CheckItem, 6> GYOMU_ITAKU_E_ITEMS{{
    {"E1", "秘密情報の定義は明確か"},
    {"E2", "秘密情報の管理義務は規定されているか"},
    {"E3", "秘密情報の利用目的制限はあるか"},
    {"E4", "契約終了後の秘密保持義務は定められているか"},
    {"E5", "個人情報の取扱い条項は存在するか"},
    {"E6", "個人情報の安全管理・再委託制限は規定されているか"},
}};
inline constexpr std::array<CheckItem, 6> GYOMU_ITAKU_F_ITEMS{{
    {"F1", "損害賠償責任の範囲は定められているか"},
    {"F2", "損害賠償額の上限は設定されているか"},
    {"F3", "免責条項は存在するか"},
    {"F4", "違約金・ペナルティの定めはあるか"},
    {"F5", "不可抗力条項はあるか"},
    {"F6", "第三者クレーム対応の分担は整理されているか"},
}};
inline constexpr std::array<CheckItem, 4> GYOMU_ITAKU_G_ITEMS{{
    {"G1", "契約期間の定めはあるか"},
    {"G2", "中途解約の可否・条件は定められているか"},
    {"G3", "契約終了時の処理（成果物・情報返却等）は規定されているか"},
    {"G4", "契約終了後も存続する条項は整理されているか"},
}};
inline constexpr std::array<CheckItem, 5> GYOMU_ITAKU_H_ITEMS{{
    {"H1", "譲渡禁止条項はあるか"},
    {"H2", "反社会的勢力排除条項はあるか"},
    {"H3", "契約変更の方法（書面合意等）は定められているか"},
    {"H4", "準拠法は定められているか"},
    {"H5", "管轄裁判所は定められているか"},
}};

inline constexpr std::array<std::string_view, 3> GYOMU_ITAKU_ALERT1_TRIGGERS{"A4", "A7", "A8"};
inline constexpr std::array<std::string_view, 2> GYOMU_ITAKU_ALERT2_TRIGGERS{"B4", "B5"};
inline constexpr std::array<std::string_view, 2> GYOMU_ITAKU_ALERT3_TRIGGERS{"C1", "C3"};
inline constexpr std::array<std::string_view, 2> GYOMU_ITAKU_ALERT4_TRIGGERS{"D1", "D2"};
inline constexpr std::array<std::string_view, 2> GYOMU_ITAKU_ALERT5_TRIGGERS{"F1", "F2"};
inline constexpr std::array<std::string_view, 2> GYOMU_ITAKU_ALERT6_TRIGGERS{"G1", "G2"};
inline constexpr std::array<std::string_view, 4> GYOMU_ITAKU_ALERT7_TRIGGERS{"H1", "H2", "H4",
                                                                             "H5"};

// NDA（秘密保持契約）
inline constexpr std::array<CheckItem, 2> NDA_A_ITEMS{{
    {"NA1", "当事者は特定されているか"},
    {"NA2", "開示者・受領者の区別は明確か"},
}};
inline constexpr std::array<CheckItem, 2> NDA_B_ITEMS{{
    {"NB1", "秘密情報の定義は明確か"},
    {"NB4", "除外規定（公知等）はあるか"},
}};
inline constexpr std::array<CheckItem, 2> NDA_C_ITEMS{{
    {"NC2", "目的外利用の禁止は明記されているか"},
    {"NC6", "第三者提供禁止は明記されているか"},
}};
inline constexpr std::array<CheckItem, 2> NDA_D_ITEMS{{
    {"ND1", "有効期間は定められているか"},
    {"ND2", "終了後の存続規定はあるか"},
}};
inline constexpr std::array<CheckItem, 2> NDA_F_ITEMS{{
    {"NF1", "返還・廃棄義務はあるか"},
    {"NF3", "損害賠償の定めはあるか"},
}};
inline constexpr std::array<CheckItem, 2> NDA_G_ITEMS{{
    {"NG3", "準拠法"},
    {"NG4", "管轄裁判所"},
}};

inline constexpr std::array<std::string_view, 2> NDA_ALERT1_TRIGGERS{"NB1", "NB4"};
inline constexpr std::array<std::string_view, 2> NDA_ALERT2_TRIGGERS{"ND1", "ND2"};

// 売買契約・基本契約
inline constexpr std::array<CheckItem, 2> BAIBAI_B_ITEMS{{
    {"SB1", "対象物は特定されているか"},
    {"SB2", "仕様・品質は明確か"},
}};
inline constexpr std::array<CheckItem, 2> BAIBAI_C_ITEMS{{
    {"SC1", "代金は明確か"},
    {"SC3", "支払期限は定められているか"},
}};
inline constexpr std::array<CheckItem, 2> BAIBAI_D_ITEMS{{
    {"SD1", "引渡時期・場所は明確か"},
    {"SD3", "検収規定はあるか"},
}};
inline constexpr std::array<CheckItem, 2> BAIBAI_E_ITEMS{{
    {"SE1", "危険負担の移転時期は明確か"},
    {"SE2", "所有権移転時期は明確か"},
}};
inline constexpr std::array<CheckItem, 2> BAIBAI_F_ITEMS{{
    {"SF1", "契約不適合責任（瑕疵担保）はあるか"},
    {"SF5", "損害賠償上限は設定されているか"},
}};
inline constexpr std::array<CheckItem, 3> BAIBAI_H_ITEMS{{
    {"SH1", "譲渡禁止"},
    {"SH4", "反社排除"},
    {"SH6", "管轄"},
}};

inline constexpr std::array<std::string_view, 2> BAIBAI_ALERT1_TRIGGERS{"SE1", "SE2"};
inline constexpr std::array<std::string_view, 2> BAIBAI_ALERT2_TRIGGERS{"SF1", "SF5"};

} // namespace detail

inline constexpr std::array<Category, 8> GYOMU_ITAKU_CHECKS{{
    {"A. 契約の基本構造", detail::GYOMU_ITAKU_A_ITEMS},
    {"B. 業務遂行・体制", detail::GYOMU_ITAKU_B_ITEMS},
    {"C. 報酬・費用", detail::GYOMU_ITAKU_C_ITEMS},
    {"D. 知的財産・成果物", detail::GYOMU_ITAKU_D_ITEMS},
    {"E. 情報管理・個人情報", detail::GYOMU_ITAKU_E_ITEMS},
    {"F. 責任・リスク分担", detail::GYOMU_ITAKU_F_ITEMS},
    {"G. 契約期間・終了", detail::GYOMU_ITAKU_G_ITEMS},
    {"H. 一般条項", detail::GYOMU_ITAKU_H_ITEMS},
}};

inline constexpr std::array<Category, 6> NDA_CHECKS{{
    {"A. 契約の基本構造", detail::NDA_A_ITEMS},
    {"B. 秘密情報の定義", detail::NDA_B_ITEMS},
    {"C. 管理義務", detail::NDA_C_ITEMS},
    {"D. 期間", detail::NDA_D_ITEMS},
    {"F. 終了後", detail::NDA_F_ITEMS},
    {"G. 一般", detail::NDA_G_ITEMS},
}};

inline constexpr std::array<Category, 6> BAIBAI_CHECKS{{
    {"B. 対象", detail::BAIBAI_B_ITEMS},
    {"C. 金銭", detail::BAIBAI_C_ITEMS},
    {"D. 引渡", detail::BAIBAI_D_ITEMS},
    {"E. リスク", detail::BAIBAI_E_ITEMS},
    {"F. 責任", detail::BAIBAI_F_ITEMS},
    {"H. 一般", detail::BAIBAI_H_ITEMS},
}};

inline constexpr std::array<AlertDefinition, 7> GYOMU_ITAKU_ALERTS{{
    {"契約類型の適正（偽装請負リスク）", detail::GYOMU_ITAKU_ALERT1_TRIGGERS,
     "業務内容や指揮命令関係の整理状況によっては、契約類型について説明を求められることがあります"
     "。"},
    {"再委託の取扱い", detail::GYOMU_ITAKU_ALERT2_TRIGGERS,
     "再委託を認める場合、情報管理・責任分担の整理が必要となることがあります。"},
    {"報酬条件の明確性", detail::GYOMU_ITAKU_ALERT3_TRIGGERS,
     "報酬算定方法が明確でない場合、実務上、支払トラブルとなることがあります。"},
    {"知的財産権の帰属", detail::GYOMU_ITAKU_ALERT4_TRIGGERS,
     "成果物の利用・帰属について、後日の紛争防止の観点から整理が求められることがあります。"},
    {"損害賠償責任の範囲", detail::GYOMU_ITAKU_ALERT5_TRIGGERS,
     "損害賠償責任の範囲について、実務上、説明を求められることがあります。"},
    {"契約期間・中途解約", detail::GYOMU_ITAKU_ALERT6_TRIGGERS,
     "契約終了条件について、実務上の柔軟性確保が課題となることがあります。"},
    {"一般条項の欠落", detail::GYOMU_ITAKU_ALERT7_TRIGGERS,
     "一般条項が欠けている場合、契約管理上の整理が必要となることがあります。"},
}};

inline constexpr std::array<AlertDefinition, 2> NDA_ALERTS{{
    {"秘密情報の定義・除外", detail::NDA_ALERT1_TRIGGERS,
     "秘密情報の定義と除外規定が不十分な場合、保護範囲をめぐる紛争リスクがあります。"},
    {"契約終了後の保護", detail::NDA_ALERT2_TRIGGERS,
     "有効期間と終了後の存続規定が未整備だと、秘密保持義務の継続性に問題が生じます。"},
}};

inline constexpr std::array<AlertDefinition, 2> BAIBAI_ALERTS{{
    {"危険負担・所有権移転", detail::BAIBAI_ALERT1_TRIGGERS,
     "危険負担と所有権移転時期が不明確な場合、引渡前後の事故で責任の所在が争いになります。"},
    {"契約不適合責任", detail::BAIBAI_ALERT2_TRIGGERS,
     "2020年民法改正に対応した契約不適合責任の整理が必要です。"},
}};

/// The three contract types in selector order; the first is preselected.
inline constexpr std::array<ContractType, 3> CONTRACT_TYPES{{
    {"業務委託契約", GYOMU_ITAKU_CHECKS, GYOMU_ITAKU_ALERTS},
    {"NDA（秘密保持契約）", NDA_CHECKS, NDA_ALERTS},
    {"売買契約・基本契約", BAIBAI_CHECKS, BAIBAI_ALERTS},
}};

/// The contract type named exactly `name`, or nullptr for any other text.
const ContractType* find_contract_type(std::string_view name) noexcept;

/// A type by its exact name or by the short names "gyomu", "nda" and "baibai" that command lines
/// take; nullptr for any other text.
const ContractType* resolve_contract_type(std::string_view name_or_alias) noexcept;

// Invariants of the data above, checked once at compile time.
namespace detail {

constexpr std::size_t count_items(const ContractType& type) {
    std::size_t n = 0;
    for (const Category& category : type.checks)
        n += category.items.size();
    return n;
}

inline constexpr std::size_t NO_CATEGORY = static_cast<std::size_t>(-1);

/// Position of the category holding `id` in its type's check list, or NO_CATEGORY. (An index
/// rather than a pointer: GCC's UBSan makes pointer comparisons non-constant.)
constexpr std::size_t category_of(const ContractType& type, std::string_view id) {
    for (std::size_t c = 0; c < type.checks.size(); ++c)
        for (const CheckItem& item : type.checks[c].items)
            if (item.id == id)
                return c;
    return NO_CATEGORY;
}

/// No id occurs twice, within a type or across types.
constexpr bool check_ids_unique() {
    for (std::size_t t1 = 0; t1 < CONTRACT_TYPES.size(); ++t1)
        for (const Category& c1 : CONTRACT_TYPES[t1].checks)
            for (const CheckItem& a : c1.items) {
                int seen = 0;
                for (const ContractType& type : CONTRACT_TYPES)
                    for (const Category& c2 : type.checks)
                        for (const CheckItem& b : c2.items)
                            seen += a.id == b.id ? 1 : 0;
                if (seen != 1)
                    return false;
            }
    return true;
}

/// Categories are non-empty and their names unique within their type.
constexpr bool categories_well_formed(const ContractType& type) {
    for (std::size_t i = 0; i < type.checks.size(); ++i) {
        if (type.checks[i].items.empty())
            return false;
        for (std::size_t j = i + 1; j < type.checks.size(); ++j)
            if (type.checks[i].name == type.checks[j].name)
                return false;
    }
    return true;
}

/// Each definition draws its 2 to 4 triggers from one category of its own type, and no check
/// triggers two definitions or appears twice in one.
constexpr bool alerts_well_formed(const ContractType& type) {
    for (const AlertDefinition& def : type.alerts) {
        if (def.trigger_ids.size() < 2 || def.trigger_ids.size() > 4)
            return false;
        const std::size_t home = category_of(type, def.trigger_ids[0]);
        for (std::string_view id : def.trigger_ids) {
            if (home == NO_CATEGORY || category_of(type, id) != home)
                return false;
            int seen = 0;
            for (const AlertDefinition& other : type.alerts)
                for (std::string_view other_id : other.trigger_ids)
                    seen += other_id == id ? 1 : 0;
            if (seen != 1)
                return false;
        }
    }
    return true;
}

constexpr std::size_t count_triggers(const ContractType& type) {
    std::size_t n = 0;
    for (const AlertDefinition& def : type.alerts)
        n += def.trigger_ids.size();
    return n;
}

} // namespace detail

static_assert(detail::count_items(CONTRACT_TYPES[0]) == 50);
static_assert(detail::count_items(CONTRACT_TYPES[1]) == 12);
static_assert(detail::count_items(CONTRACT_TYPES[2]) == 13);
static_assert(GYOMU_ITAKU_CHECKS.size() == 8 && NDA_CHECKS.size() == 6 &&
              BAIBAI_CHECKS.size() == 6);
static_assert(detail::check_ids_unique());
static_assert(detail::categories_well_formed(CONTRACT_TYPES[0]) &&
              detail::categories_well_formed(CONTRACT_TYPES[1]) &&
              detail::categories_well_formed(CONTRACT_TYPES[2]));
static_assert(detail::alerts_well_formed(CONTRACT_TYPES[0]) &&
              detail::alerts_well_formed(CONTRACT_TYPES[1]) &&
              detail::alerts_well_formed(CONTRACT_TYPES[2]));
static_assert(GYOMU_ITAKU_ALERTS.size() == 7 && NDA_ALERTS.size() == 2 &&
              BAIBAI_ALERTS.size() == 2);
static_assert(detail::count_triggers(CONTRACT_TYPES[0]) == 17 &&
              detail::count_triggers(CONTRACT_TYPES[1]) == 4 &&
              detail::count_triggers(CONTRACT_TYPES[2]) == 4);

} // namespace vantrel::catalogue
