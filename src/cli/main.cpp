// vantrel-check: screens .docx contracts from the command line, for batch use and scripting.
#include "cli/report.hpp"
#include "cli/utf8_console.hpp"
#include "engine/review.hpp"
#include "intake/extract.hpp"
#include "intake/utf8_path.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vantrel;

struct Outcome {
    std::string text; ///< what goes to standard output for this file
    bool ok = true;
};

Outcome screen_one(const std::string& file, const catalogue::ContractType* type, bool json) {
    cli::Screening s;
    s.file = file;
    s.type = type;
    try {
        s.blocks = intake::extract_structured_contract_from_docx(intake::path_from_utf8(file));
    } catch (const std::exception& e) {
        if (json) {
            return {cli::json_line(cli::error_json(file, e.what())) + '\n', false};
        }
        return {"== " + file + "\nエラー: " + e.what() + "\n\n", false};
    }
    if (type != nullptr) {
        for (const auto& item : engine::flatten_run_items(*type)) {
            engine::CheckResult r = engine::fast_keyword_judge_v2(item.id, item.text, s.blocks);
            r.category = std::string(item.category);
            s.results.insert_or_assign(std::move(r));
        }
    }
    if (json) {
        return {cli::json_line(cli::screening_json(s)) + '\n', true};
    }
    return {type != nullptr ? cli::screening_text(s) + '\n' : cli::blocks_text(s), true};
}

// Screens the files on all cores; results come back in argument order.
std::vector<Outcome> screen_all(const std::vector<std::string>& files,
                                const catalogue::ContractType* type, bool json) {
    std::vector<Outcome> outcomes(files.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            outcomes[i] = screen_one(files[i], type, json);
        }
    };
    const std::size_t workers =
        std::min<std::size_t>(files.size(), std::max(1U, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < workers; ++i) {
        threads.emplace_back(work);
    }
    work();
    for (auto& t : threads) {
        t.join();
    }
    return outcomes;
}

} // namespace

int main(int argc, char** argv) {
    const vantrel::cli::Utf8Console console;
    const std::vector<std::string> args = vantrel::cli::utf8_arguments(argc, argv);
    std::vector<const char*> arg_ptrs;
    for (const auto& a : args) {
        arg_ptrs.push_back(a.c_str());
    }

    CLI::App app{"Screens Japanese contracts (.docx) for missing or weak clauses.",
                 "vantrel-check"};
    bool blocks_only = false;
    bool list_checks = false;
    std::string type_name = "業務委託契約";
    std::string format = "text";
    std::vector<std::string> files;

    app.add_flag("--blocks", blocks_only, "Print each file's numbered text blocks only");
    app.add_flag("--list-checks", list_checks,
                 "Print the catalogue: types, categories, checks, rules, advice and alerts");
    app.add_option("--type", type_name,
                   "Contract type: 業務委託契約, NDA（秘密保持契約）, 売買契約・基本契約 "
                   "(or gyomu, nda, baibai)")
        ->capture_default_str();
    app.add_option("--format", format, "Output format")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    app.add_option("files", files, "The .docx files to read");
    // Options are spelled --name on every system: "/name" is always a file (an absolute path).
    app.allow_windows_style_options(false);

    try {
        app.parse(static_cast<int>(arg_ptrs.size()), arg_ptrs.data());
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }

    const vantrel::catalogue::ContractType* type = vantrel::cli::resolve_type(type_name);
    if (type == nullptr) {
        std::cerr << "vantrel-check: unknown contract type: " << type_name << '\n';
        return 2;
    }
    const bool json = format == "json";

    if (list_checks) {
        const bool type_given = app.count("--type") > 0;
        if (json) {
            std::cout << vantrel::cli::json_line(
                             vantrel::cli::catalogue_json(type_given ? type : nullptr))
                      << '\n';
        } else {
            std::cout << vantrel::cli::catalogue_text(type_given ? type : nullptr);
        }
        return 0;
    }
    if (files.empty()) {
        std::cerr << "vantrel-check: no input file (see --help)\n";
        return 2;
    }

    bool all_ok = true;
    for (const auto& outcome : screen_all(files, blocks_only ? nullptr : type, json)) {
        std::cout << outcome.text;
        all_ok = all_ok && outcome.ok;
    }
    std::cout.flush();
    return all_ok ? 0 : 1;
}
