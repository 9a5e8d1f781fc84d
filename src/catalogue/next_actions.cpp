#include "catalogue/next_actions.hpp"

#include "catalogue/next_actions_table.hpp"

#include <cstddef>

namespace vantrel::catalogue {

namespace {

constexpr bool list_well_formed(const ActionList& list) {
    if (list.count < 1 || list.count > list.items.size())
        return false;
    for (std::string_view item : list)
        if (item.empty())
            return false;
    return true;
}

// What the panel relies on: a known id per row, no id twice, never an empty list or an empty
// action, and a sample that is either absent or has text.
constexpr bool rows_well_formed() {
    for (std::size_t i = 0; i < NEXT_ACTIONS.size(); ++i) {
        const NextAction& row = NEXT_ACTIONS[i];
        if (row.id.empty() || row.risk.empty())
            return false;
        if (!list_well_formed(row.No) || !list_well_formed(row.Review) ||
            !list_well_formed(row.Yes))
            return false;
        if (row.sample && row.sample->empty())
            return false;
        for (std::size_t j = i + 1; j < NEXT_ACTIONS.size(); ++j)
            if (NEXT_ACTIONS[j].id == row.id)
                return false;
    }
    return true;
}

static_assert(rows_well_formed(), "every advice row needs a unique id, 1-2 actions per list");

constexpr ActionList EMPTY_LIST{};

} // namespace

const NextAction* find_next_action(std::string_view check_id) noexcept {
    // 75 short keys: a linear scan is as fast as any index and needs no start-up work.
    for (const NextAction& row : NEXT_ACTIONS)
        if (row.id == check_id)
            return &row;
    return nullptr;
}

const ActionList& actions_for(const NextAction& row, Decision decision) noexcept {
    switch (decision) {
    case Decision::No:
        return row.No;
    case Decision::Review:
        return row.Review;
    case Decision::Yes:
        return row.Yes;
    }
    return EMPTY_LIST;
}

} // namespace vantrel::catalogue
