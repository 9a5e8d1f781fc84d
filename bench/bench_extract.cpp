// Extraction throughput on generated contracts of three sizes, next to the bare cost of
// inflating and parsing the same main part.

#include "bench/baseline.hpp"
#include "bench/docgen.hpp"
#include "intake/extract.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

const std::string& contract(std::size_t paragraphs) {
    static std::map<std::size_t, std::string> cache;
    auto found = cache.find(paragraphs);
    if (found == cache.end()) {
        found = cache.emplace(paragraphs, vantrel::bench::generate_contract_docx(paragraphs)).first;
    }
    return found->second;
}

void set_bytes(benchmark::State& state, std::size_t paragraphs) {
    std::string xml;
    vantrel::bench::inflate_main_part(contract(paragraphs), xml);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

void BM_Extract(benchmark::State& state) {
    const auto paragraphs = static_cast<std::size_t>(state.range(0));
    const std::string& bytes = contract(paragraphs);
    for (auto _ : state) {
        auto blocks = vantrel::intake::extract_structured_contract_from_docx_bytes(bytes);
        benchmark::DoNotOptimize(blocks.data());
    }
    set_bytes(state, paragraphs);
}

void BM_InflateAndParse(benchmark::State& state) {
    const auto paragraphs = static_cast<std::size_t>(state.range(0));
    const std::string& bytes = contract(paragraphs);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantrel::bench::inflate_and_parse(bytes));
    }
    set_bytes(state, paragraphs);
}

BENCHMARK(BM_Extract)->Arg(300)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateAndParse)->Arg(300)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
