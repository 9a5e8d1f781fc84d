// Results pane: summary bar, category bars, check cards, next-action panels and alert cards.
#include "ui/vantrel_app.hpp"

namespace vantrel::ui {

void VantrelApp::render_all_results(const catalogue::ContractType& /*type*/) {}

void VantrelApp::render_check_result(const engine::CheckResult& /*result*/) {}

void VantrelApp::_render_next_action(QWidget* /*parent*/, std::string_view /*check_id*/,
                                     std::string_view /*decision*/,
                                     const catalogue::NextAction& /*entry*/) {}

void VantrelApp::copy_sample(std::string_view /*sample*/) {}

void VantrelApp::toggle(const std::string& /*sample_key*/, QWidget* /*sample_panel*/,
                        QLabel* /*sample_toggle*/) {}

void VantrelApp::render_alerts_section(std::span<const catalogue::AlertDefinition> /*alerts*/) {}

void VantrelApp::_render_alert_card(const catalogue::AlertDefinition& /*definition*/,
                                    std::span<const std::string_view> /*trigger_ids*/,
                                    std::string_view /*level*/) {}

} // namespace vantrel::ui
