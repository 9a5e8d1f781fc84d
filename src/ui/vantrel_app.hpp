#pragma once

#include "catalogue/contract_types.hpp"
#include "catalogue/next_actions.hpp"
#include "engine/judge.hpp"
#include "engine/review.hpp"
#include "intake/block.hpp"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

class QComboBox;
class QLabel;
class QProgressBar;
class QScrollArea;
class QPlainTextEdit;
class QTextEdit;
class QWidget;
class QMainWindow;

namespace vantrel::ui {

/// The one place where core UTF-8 text becomes a QString.
QString qs(std::string_view utf8);

using catalogue::DecisionTheme;

/// Dialogs the window opens, behind a seam so that tests can answer them without blocking.
class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    /// A path, or nullopt when the user cancelled.
    virtual std::optional<QString> get_open_file_name(QWidget* parent, const QString& filter) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& message) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& message) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& message) = 0;
};

/// The real Qt dialogs.
class QtDialogs final : public DialogSeam {
public:
    std::optional<QString> get_open_file_name(QWidget* parent, const QString& filter) override;
    void information(QWidget* parent, const QString& title, const QString& message) override;
    void warning(QWidget* parent, const QString& title, const QString& message) override;
    void critical(QWidget* parent, const QString& title, const QString& message) override;
};

/// The main window object. It has no base class: `root` is the top-level window; every widget
/// is owned by its parent in Qt's tree. All methods run on the UI thread except
/// `run_analysis` (the worker body) and the three `update_*` posting helpers.
class VantrelApp {
public:
    /// `dialogs` defaults to the real Qt dialogs; tests pass their own.
    explicit VantrelApp(QMainWindow* root, DialogSeam* dialogs = nullptr);
    ~VantrelApp();
    VantrelApp(const VantrelApp&) = delete;
    VantrelApp& operator=(const VantrelApp&) = delete;

    // Main window and layout
    void setup_ui();
    void show_disclaimer();
    void _on_mousewheel(int delta);

    // Contract loading and document view
    void load_file();
    void render_text_view();
    void jump_to_block(long long block_idx);
    void _clear();

    // Analysis run
    void update_status(std::string text);
    void update_progress(double value);
    void update_time(std::string text);
    /// Worker body. `type_name` is the selector's value, read by the UI thread at start.
    void run_analysis(std::string type_name);

    // Results pane and check cards
    void render_all_results(const catalogue::ContractType& type);
    void render_check_result(const engine::CheckResult& result);

    // Next-action panel and sample clauses
    void _render_next_action(QWidget* parent, std::string_view check_id,
                             catalogue::Decision decision, const catalogue::NextAction& entry);
    void copy_sample(std::string_view sample);
    void toggle(const std::string& sample_key, QWidget* sample_panel, QLabel* sample_toggle);

    // Alerts section
    void render_alerts_section(std::span<const catalogue::AlertDefinition> alerts);
    void _render_alert_card(const catalogue::AlertDefinition& definition,
                            std::span<const std::string_view> trigger_ids,
                            catalogue::Decision level);

    // Shared state
    QMainWindow* root;
    intake::BlockSequence contract_blocks;
    engine::CheckResultMap check_results;
    std::map<long long, std::pair<int, int>> text_pos_map; ///< block index -> [start, end) chars
    std::atomic<bool> analysis_running{false};
    std::map<std::string, bool> expanded_samples;

    // Widgets written by the other operations (created by setup_ui)
    QComboBox* type_var = nullptr;
    QLabel* status_lbl = nullptr;
    double progress_var = 0.0;
    QProgressBar* progress_bar = nullptr;
    QLabel* time_lbl = nullptr;
    QScrollArea* alert_canvas = nullptr;
    QWidget* alert_frame = nullptr;
    /// The document view. A plain-text editor (with character formats) lays out only what it
    /// shows, so that contracts of any length open without stalling the window.
    QPlainTextEdit* txt = nullptr;

private:
    DialogSeam* dialogs_;
    std::optional<QtDialogs> own_dialogs_;
    // -- window section: private members of loading / run / layout go below this line
    friend struct WindowTestAccess;
    /// Event filter on the application (wheel) and context of every posted request, timer and
    /// connection of this object, so that none of them outlives it.
    class WindowHooks;
    std::unique_ptr<WindowHooks> hooks_;
    /// Starts the worker body on a thread of its own; tests replace it.
    std::function<void(std::function<void()>)> start_worker_;
    bool loading_ = false; ///< load_file is on the stack (its event pass may re-enter)
    void post_to_ui(std::function<void()> request);

    // -- results section: private members of the results pane go below this line
};

} // namespace vantrel::ui
