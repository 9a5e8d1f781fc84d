// Command-line probe used by compare_extract.sh.
//   extract_probe write PARAGRAPHS FILE   write a generated contract
//   extract_probe ours FILE REPEAT        best extraction time, peak memory, main part size
//   extract_probe baseline FILE REPEAT    best inflate-plus-parse time

#include "bench/baseline.hpp"
#include "bench/docgen.hpp"
#include "intake/extract.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

std::string read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A field of /proc/self/status in kiB (Linux only; 0 elsewhere).
long status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return 0;
}

/// CPU time of this process: on a machine shared with builds, wall time mostly measures the
/// neighbours.
double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

template <class F> double best_seconds(int repeat, F&& run) {
    double best = 1e30;
    for (int i = 0; i < repeat; ++i) {
        const double start = cpu_seconds();
        run();
        best = std::min(best, cpu_seconds() - start);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: extract_probe write PARAGRAPHS FILE | ours FILE REPEAT | "
                     "baseline FILE REPEAT\n";
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "write") {
        const std::string bytes =
            vantrel::bench::generate_contract_docx(std::strtoul(argv[2], nullptr, 10));
        std::ofstream(argv[3], std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return 0;
    }
    const std::string package = read_all(argv[2]);
    const int repeat = std::max(1, std::atoi(argv[3]));
    if (mode == "ours") {
        std::string xml;
        vantrel::bench::inflate_main_part(package, xml);
        const std::size_t inflated = xml.size();
        std::string().swap(xml);
        const long before = status_kib("VmRSS");
        std::size_t blocks = 0;
        // The first run alone sets the high-water mark that counts as our peak.
        blocks = vantrel::intake::extract_structured_contract_from_docx_bytes(package).size();
        const long peak = status_kib("VmHWM");
        const double seconds = best_seconds(repeat, [&] {
            blocks = vantrel::intake::extract_structured_contract_from_docx_bytes(package).size();
        });
        std::printf("seconds=%.6f peak_bytes=%ld inflated_bytes=%zu blocks=%zu\n", seconds,
                    (peak - before) * 1024, inflated, blocks);
        return 0;
    }
    if (mode == "baseline") {
        const double seconds =
            best_seconds(repeat, [&] { vantrel::bench::inflate_and_parse(package); });
        std::printf("seconds=%.6f\n", seconds);
        return 0;
    }
    std::cerr << "unknown mode " << mode << "\n";
    return 2;
}
