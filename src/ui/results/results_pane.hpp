#pragma once

#include "catalogue/contract_types.hpp"
#include "catalogue/decision.hpp"
#include "catalogue/next_actions.hpp"
#include "engine/judge.hpp"
#include "engine/review.hpp"

#include <QWidget>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class QLabel;
class QScrollArea;

namespace vantrel::ui {

/// The results pane: a scrollable frame with the summary bar, the category bars, one check card
/// per result with its next-action panel, and the alerts section. It knows nothing of the
/// window: a click on an evidence link is reported through `evidence_activated`. UI thread
/// only.
class ResultsPane final : public QWidget {
    Q_OBJECT

public:
    explicit ResultsPane(QWidget* parent = nullptr);

    /// Replaces the whole pane with `results` (in run order) drawn for `type`: categories and
    /// alerts come from `type`. `document` tags every evidence link the pane draws, so that the
    /// receiver can tell which document a link was made for. Every sample panel starts closed.
    void render_all_results(const catalogue::ContractType& type,
                            std::shared_ptr<const engine::CheckResultMap> results,
                            quint64 document = 0);
    /// Empties the pane: no cards, no results.
    void clear_results();

    /// Appends one check card at the bottom of the pane.
    void render_check_result(const engine::CheckResult& result);
    /// Appends the next-action panel of `check_id` at the bottom of `parent` (a frame with a
    /// box layout), for the decision the card shows.
    void _render_next_action(QWidget* parent, std::string_view check_id,
                             catalogue::Decision decision, const catalogue::NextAction& entry);
    /// Appends the alert and caution cards raised by the shown results.
    void render_alerts_section(std::span<const catalogue::AlertDefinition> alerts);
    void _render_alert_card(const catalogue::AlertDefinition& definition,
                            std::span<const std::string_view> trigger_ids,
                            catalogue::Decision level);

    /// Replaces the clipboard's content with `sample`.
    void copy_sample(std::string_view sample);
    /// Opens a closed sample panel or closes an open one, and resizes the scroll range.
    void toggle(const std::string& sample_key, QWidget* sample_panel, QLabel* sample_toggle);
    /// Scrolls by -(delta / 120) units, truncated toward zero.
    void _on_mousewheel(int delta);

    /// What the pane shows; null type and results before the first rebuild or after a clear.
    const catalogue::ContractType* shown_type() const noexcept { return type_; }
    std::shared_ptr<const engine::CheckResultMap> shown_results() const { return check_results_; }

signals:
    /// An evidence link made for `document` was clicked.
    void evidence_activated(quint64 document, qlonglong block_idx);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* alert_canvas_ = nullptr;
    QWidget* alert_frame_ = nullptr;
    const catalogue::ContractType* type_ = nullptr;
    std::shared_ptr<const engine::CheckResultMap> check_results_;
    quint64 document_ = 0;
    std::map<std::string, bool> expanded_samples_;
};

} // namespace vantrel::ui
