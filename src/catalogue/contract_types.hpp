#pragma once

#include <span>
#include <string_view>

namespace vantrel::catalogue {

/// One checklist question; `id` joins it to its keyword rule, advice row and result.
struct CheckItem {
    std::string_view id;
    std::string_view text;
};

/// A named, non-empty, ordered group of check items ("A. 契約の基本構造").
struct Category {
    std::string_view name;
    std::span<const CheckItem> items;
};

/// A group of trigger checks of one type that raises an alert or caution card.
struct AlertDefinition {
    std::string_view title;
    std::span<const std::string_view> trigger_ids;
    std::string_view alert_text;
};

/// A contract type: its name (the selector text), its ordered check list and alerts.
struct ContractType {
    std::string_view name;
    std::span<const Category> checks;
    std::span<const AlertDefinition> alerts;
};

} // namespace vantrel::catalogue

// The compiled-in tables (GYOMU_ITAKU_CHECKS, NDA_CHECKS, BAIBAI_CHECKS, the three alert lists
// and CONTRACT_TYPES in declaration order) are defined in "catalogue/tables.hpp".
