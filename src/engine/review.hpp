#pragma once

#include "catalogue/contract_types.hpp"
#include "engine/judge.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::engine {

/// One entry of a type's flattened check list.
struct RunItem {
    std::string_view category;
    std::string_view id;
    std::string_view text;
};

/// The type's categories and items in catalogue order, flattened (50, 12 or 13 items).
std::vector<RunItem> flatten_run_items(const catalogue::ContractType& type);

/// Check id -> CheckResult that keeps insertion order (the run's order).
class CheckResultMap {
public:
    /// Replaces the entry with the same id in place, or appends a new one.
    void insert_or_assign(CheckResult result);
    const CheckResult* find(std::string_view id) const noexcept;
    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    void clear() noexcept { items_.clear(); }
    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }

private:
    std::vector<CheckResult> items_;
};

struct DecisionCounts {
    int yes = 0;
    int review = 0;
    int no = 0;
    int total() const noexcept { return yes + review + no; }
};

/// Counts the results whose decision is exactly "Yes", "Review" and "No".
DecisionCounts count_decisions(std::span<const CheckResult> results);
DecisionCounts count_decisions(const CheckResultMap& results);

/// One raised alert definition with the trigger ids its card lists, in trigger order.
struct RaisedAlert {
    const catalogue::AlertDefinition* definition = nullptr;
    std::vector<std::string_view> trigger_ids;
};

/// Definitions with a No trigger (alert cards) and those with only Review triggers (caution
/// cards), each in definition order. Ids without a result or judged Yes raise nothing.
struct AlertSelection {
    std::vector<RaisedAlert> alert;   ///< level "No"
    std::vector<RaisedAlert> caution; ///< level "Review"
};

AlertSelection select_alerts(std::span<const catalogue::AlertDefinition> definitions,
                             const CheckResultMap& results);

} // namespace vantrel::engine
