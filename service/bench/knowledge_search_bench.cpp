// The cost of one knowledge search over a user's full knowledge base: 100 documents of 1 MiB of text
// each. The baseline is what a search without the full-text index has to do: scan every document's
// text for every term, as whole words.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "bench_size.h"
#include "knowledge/knowledge_store.h"
#include "storage/migrations.h"

namespace {

const int documents = halvex::bench::sized(100, 4);
const std::size_t document_bytes = halvex::bench::sized<std::size_t>(1024 * 1024, 64 * 1024);
const std::vector<std::string> terms = {"harbour", "lantern", "refund", "delivery", "kayak", "invoice"};

std::string word_of(std::mt19937& random) {
    std::uniform_int_distribution<int> length(3, 9), letter('a', 'z');
    std::string word;
    for (int i = length(random); i > 0; --i) word += static_cast<char>(letter(random));
    return word;
}

// 1 MiB of words from a vocabulary of 20,000, with each query term a few times.
std::string document_text(std::mt19937& random, const std::vector<std::string>& vocabulary) {
    std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
    std::string text;
    while (text.size() < document_bytes) {
        text += vocabulary[pick(random)];
        text += text.size() % 97 == 0 ? "\n" : " ";
        if (pick(random) % 5000 == 0) text += terms[pick(random) % terms.size()] + " ";
    }
    return text;
}

struct KnowledgeBase {
    std::filesystem::path folder;
    std::unique_ptr<halvex::Database> database;
    std::unique_ptr<halvex::KnowledgeStore> store;
    std::vector<std::string> texts;

    KnowledgeBase() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvex-search-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        database = std::make_unique<halvex::Database>(folder / "halvex.db");
        halvex::migrate(*database);
        // Room for a little over 100 MiB: each document ends past its 1 MiB at a whole word.
        store = std::make_unique<halvex::KnowledgeStore>(*database, folder / "knowledge", halvex::KnowledgeLimits{10 << 20, 200 << 20, 500});
        std::mt19937 random(19);
        std::vector<std::string> vocabulary;
        for (int i = 0; i < 20000; ++i) vocabulary.push_back(word_of(random));
        for (int i = 0; i < documents; ++i) {
            texts.push_back(document_text(random, vocabulary));
            if (!store->add("bench-user", "bench-dataset", "Document " + std::to_string(i) + ".md", "text/markdown", texts.back()))
                throw std::runtime_error("cannot store a benchmark document");
        }
    }
    ~KnowledgeBase() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

KnowledgeBase& knowledge_base() {
    static KnowledgeBase base;
    return base;
}

bool holds_word(const std::string& text, const std::string& term) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t at = text.find(term); at != std::string::npos; at = text.find(term, at + 1))
        if ((at == 0 || !word(text[at - 1])) && (at + term.size() >= text.size() || !word(text[at + term.size()]))) return true;
    return false;
}

}  // namespace

static void BM_ScanEveryDocument(benchmark::State& state) {
    const auto& texts = knowledge_base().texts;
    for (auto _ : state) {
        std::size_t matches = 0;
        for (const std::string& text : texts)
            for (const std::string& term : terms) matches += holds_word(text, term);
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_ScanEveryDocument)->Unit(benchmark::kMillisecond);

static void BM_IndexedSearch(benchmark::State& state) {
    auto& store = *knowledge_base().store;
    for (auto _ : state) benchmark::DoNotOptimize(store.search("bench-user", terms, 3, 3));
}
BENCHMARK(BM_IndexedSearch)->Unit(benchmark::kMillisecond);
