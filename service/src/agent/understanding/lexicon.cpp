#include "agent/understanding/lexicon.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "http/request_log.h"

namespace halvex {

namespace {

constexpr std::size_t class_count = 4;
const std::array<const char*, class_count> class_names = {"noun", "verb", "adj", "adv"};
// How many of a lemma's most common senses count for synonyms and derivations: rarer senses join
// words no reader of a business question would join ("revenue" with "taxation").
constexpr std::size_t common_senses = 3;
// The longest data line read (the longest in WordNet 3 is under 16 KiB).
constexpr std::size_t max_line = 32 * 1024;
// An index or exception file larger than this is not WordNet's (its largest is under 5 MB).
constexpr std::streamoff max_list_bytes = 64 * 1024 * 1024;
// Hypernym chains are short (under 20 links); a bound keeps a damaged file from looping.
constexpr int max_chain = 24;

std::size_t index_of(PartOfSpeech pos) { return static_cast<std::size_t>(pos); }

PartOfSpeech class_of_letter(char letter) {
    switch (letter) {
        case 'v': return PartOfSpeech::verb;
        case 'a':
        case 's': return PartOfSpeech::adjective;
        case 'r': return PartOfSpeech::adverb;
        default: return PartOfSpeech::noun;
    }
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

std::size_t number_of(std::string_view text, int base) {
    std::size_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0 || digit >= base) return 0;
        value = value * static_cast<std::size_t>(base) + static_cast<std::size_t>(digit);
    }
    return value;
}

// A data file's lemma in lower case without an adjective's position mark: "long(a)" -> "long".
std::string lemma_of(std::string_view word) {
    std::string lemma(word.substr(0, word.find('(')));
    for (char& c : lemma) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lemma;
}

void add_unique(std::vector<std::string>& list, const std::string& word) {
    if (!word.empty() && std::find(list.begin(), list.end(), word) == list.end()) list.push_back(word);
}

bool ends_with(const std::string& word, const std::string& tail) {
    return word.size() > tail.size() && word.compare(word.size() - tail.size(), tail.size(), tail) == 0;
}

// The suffix rules of inflection, per class: {ending, replacement}. A verb takes "-es" after a hissing
// sound or an "o" only ("fixes", "goes"), so that "employes" is no form of "employ".
const std::array<std::vector<std::pair<std::string, std::string>>, class_count> detachments = {{
    {{"s", ""}, {"ses", "s"}, {"xes", "x"}, {"zes", "z"}, {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}},
    {{"s", ""}, {"ies", "y"}, {"es", "e"}, {"ses", "s"}, {"xes", "x"}, {"zes", "z"}, {"ches", "ch"}, {"shes", "sh"}, {"oes", "o"},
     {"ed", "e"}, {"ed", ""}, {"ing", "e"}, {"ing", ""}},
    {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}},
    {},
}};

Result<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return internal_error("The word list " + path + " could not be read.");
    std::streamoff size = in.tellg();
    if (size < 0 || size > max_list_bytes) return internal_error("The word list " + path + " is not a WordNet file.");
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size)) return internal_error("The word list " + path + " could not be read.");
    return text;
}

// The lines of an index or exception file that hold entries (the licence at the top is indented).
std::vector<std::string_view> entry_lines(const std::string& text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at && text[at] != ' ') lines.emplace_back(text.data() + at, end - at);
        at = end + 1;
    }
    // WordNet ships its files sorted; sorting is only for files that are not.
    if (!std::is_sorted(lines.begin(), lines.end())) std::sort(lines.begin(), lines.end());
    return lines;
}

// The line whose first field is `key`, by binary search over sorted lines.
std::string_view entry_for(const std::vector<std::string_view>& lines, std::string_view key) {
    auto first_field = [](std::string_view line) { return line.substr(0, line.find(' ')); };
    auto found = std::lower_bound(lines.begin(), lines.end(), key,
                                  [&](std::string_view line, std::string_view k) { return first_field(line) < k; });
    if (found == lines.end() || first_field(*found) != key) return {};
    return *found;
}

}  // namespace

struct Lexicon::Pointer {
    std::string symbol;
    std::size_t offset = 0;
    PartOfSpeech pos = PartOfSpeech::noun;
    std::size_t source = 0;  // word number in this synset (1-based); 0 for the whole synset
    std::size_t target = 0;  // word number in the target synset; 0 for the whole synset
};

struct Lexicon::Synset {
    std::vector<std::string> words;
    std::vector<Pointer> pointers;

    // The position (1-based) of `lemma` among the words; 0 when absent.
    std::size_t position(const std::string& lemma) const {
        auto found = std::find(words.begin(), words.end(), lemma);
        return found == words.end() ? 0 : static_cast<std::size_t>(found - words.begin()) + 1;
    }
};

struct Lexicon::Files {
    std::array<std::string, class_count> index_text;
    std::array<std::vector<std::string_view>, class_count> index;
    std::array<std::string, class_count> exception_text;
    std::array<std::vector<std::string_view>, class_count> exceptions;
    std::array<int, class_count> data{-1, -1, -1, -1};

    ~Files() {
        for (int fd : data)
            if (fd >= 0) ::close(fd);
    }
};

Lexicon::Lexicon(std::unique_ptr<Files> files) : m_files(std::move(files)) {}

Lexicon::~Lexicon() = default;

Result<std::shared_ptr<const Lexicon>> Lexicon::open(const std::string& folder) {
    auto files = std::make_unique<Files>();
    for (std::size_t c = 0; c < class_count; ++c) {
        std::string name = class_names[c];
        auto index = read_file(folder + "/index." + name);
        if (!index) return index.error();
        files->index_text[c] = std::move(*index);
        files->index[c] = entry_lines(files->index_text[c]);
        if (files->index[c].empty()) return internal_error("The word list " + folder + "/index." + name + " holds no words.");
        // Adverbs have next to no exceptions; a missing list is no loss.
        if (auto exceptions = read_file(folder + "/" + name + ".exc")) {
            files->exception_text[c] = std::move(*exceptions);
            files->exceptions[c] = entry_lines(files->exception_text[c]);
        } else if (c != index_of(PartOfSpeech::adverb)) {
            return exceptions.error();
        }
        std::string data = folder + "/data." + name;
        files->data[c] = ::open(data.c_str(), O_RDONLY | O_CLOEXEC);
        if (files->data[c] < 0) return internal_error("The word list " + data + " could not be read.");
    }
    return std::shared_ptr<const Lexicon>(new Lexicon(std::move(files)));
}

std::size_t Lexicon::memory_bytes() const {
    std::size_t bytes = 0;
    for (std::size_t c = 0; c < class_count; ++c)
        bytes += m_files->index_text[c].capacity() + m_files->exception_text[c].capacity() +
                 (m_files->index[c].capacity() + m_files->exceptions[c].capacity()) * sizeof(std::string_view);
    return bytes;
}

std::vector<std::size_t> Lexicon::senses(std::string_view lemma, PartOfSpeech pos, bool common_only) const {
    std::vector<std::size_t> offsets;
    if (lemma.empty() || lemma.find(' ') != std::string_view::npos) return offsets;
    std::string_view line = entry_for(m_files->index[index_of(pos)], lemma);
    if (line.empty()) return offsets;
    // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
    auto fields = fields_of(line);
    if (fields.size() < 4) return offsets;
    std::size_t synsets = number_of(fields[2], 10);
    std::size_t first = 4 + number_of(fields[3], 10) + 2;
    if (first > fields.size()) return offsets;
    // Senses are listed most common first; those seen in tagged text are the common ones.
    if (common_only) synsets = std::min({synsets, common_senses, std::max<std::size_t>(1, number_of(fields[first - 1], 10))});
    for (std::size_t i = first; i < fields.size() && offsets.size() < synsets; ++i) offsets.push_back(number_of(fields[i], 10));
    return offsets;
}

bool Lexicon::knows(const std::string& lemma, PartOfSpeech pos) const {
    return !entry_for(m_files->index[index_of(pos)], lemma).empty();
}

bool Lexicon::read_synset(PartOfSpeech pos, std::size_t offset, Synset& synset) const {
    // Most lines are under 1 KiB; a longer one is read again whole.
    std::string buffer;
    for (std::size_t size = 2048; size <= max_line; size *= 4) {
        buffer.assign(size, '\0');
        ssize_t got = ::pread(m_files->data[index_of(pos)], buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (got <= 0) return false;
        buffer.resize(static_cast<std::size_t>(got));
        if (buffer.find('\n') != std::string::npos || static_cast<std::size_t>(got) < size) break;
    }
    std::string_view line(buffer);
    line = line.substr(0, line.find('\n'));
    line = line.substr(0, line.find(" | "));
    // offset lex_filenum ss_type w_cnt word lex_id [word lex_id...] p_cnt [ptr...]
    auto fields = fields_of(line);
    if (fields.size() < 4 || number_of(fields[0], 10) != offset) return false;
    std::size_t words = number_of(fields[3], 16);
    std::size_t at = 4;
    synset.words.clear();
    synset.pointers.clear();
    for (std::size_t i = 0; i < words && at + 1 < fields.size(); ++i, at += 2) synset.words.push_back(lemma_of(fields[at]));
    if (at >= fields.size()) return true;
    std::size_t pointers = number_of(fields[at++], 10);
    for (std::size_t i = 0; i < pointers && at + 3 < fields.size(); ++i, at += 4) {
        Pointer pointer;
        pointer.symbol = std::string(fields[at]);
        pointer.offset = number_of(fields[at + 1], 10);
        pointer.pos = class_of_letter(fields[at + 2].empty() ? 'n' : fields[at + 2][0]);
        std::string_view st = fields[at + 3];
        if (st.size() == 4) pointer.source = number_of(st.substr(0, 2), 16), pointer.target = number_of(st.substr(2, 2), 16);
        synset.pointers.push_back(pointer);
    }
    return true;
}

std::vector<std::string> Lexicon::base_forms(const std::string& word, PartOfSpeech pos) const {
    std::vector<std::string> forms;
    std::size_t c = index_of(pos);
    std::string_view exception = entry_for(m_files->exceptions[c], word);
    if (!exception.empty()) {
        auto fields = fields_of(exception);
        for (std::size_t i = 1; i < fields.size(); ++i) add_unique(forms, std::string(fields[i]));
    }
    if (knows(word, pos)) add_unique(forms, word);
    // The one irregular plural WordNet's noun exceptions leave out, being also a noun of its own.
    if (pos == PartOfSpeech::noun && word == "people") add_unique(forms, "person");
    for (const auto& [ending, replacement] : detachments[c]) {
        if (!ends_with(word, ending)) continue;
        std::string base = word.substr(0, word.size() - ending.size()) + replacement;
        if (knows(base, pos)) add_unique(forms, base);
    }
    // "shipped" -> "shipp" is no verb but "ship" is: a doubled last consonant before the ending.
    for (const std::string& ending : {std::string("ed"), std::string("ing"), std::string("est"), std::string("er")}) {
        if (!ends_with(word, ending) || word.size() < ending.size() + 3) continue;
        std::string stem = word.substr(0, word.size() - ending.size());
        if (stem[stem.size() - 1] != stem[stem.size() - 2]) continue;
        stem.pop_back();
        if (knows(stem, pos)) add_unique(forms, stem);
    }
    return forms;
}

std::vector<std::string> Lexicon::base_forms(const std::string& word) const {
    std::vector<std::string> forms;
    for (PartOfSpeech pos : {PartOfSpeech::noun, PartOfSpeech::verb, PartOfSpeech::adjective, PartOfSpeech::adverb})
        for (const std::string& form : base_forms(word, pos)) add_unique(forms, form);
    return forms;
}

std::vector<std::string> Lexicon::derived_from_senses(const std::string& lemma, PartOfSpeech pos) const {
    std::vector<std::string> derived;
    auto offsets = senses(lemma, pos, true);
    Synset synset, target;
    for (std::size_t offset : offsets) {
        if (!read_synset(pos, offset, synset)) continue;
        std::size_t own = synset.position(lemma);
        for (const Pointer& pointer : synset.pointers) {
            // "+" joins words of one root, "\\" an adjective to the noun it pertains to ("German" -> Germany).
            bool related = pointer.symbol == "+" || (pointer.symbol == "\\" && pos == PartOfSpeech::adjective);
            if (!related || pointer.source != own || !read_synset(pointer.pos, pointer.offset, target)) continue;
            if (pointer.target >= 1 && pointer.target <= target.words.size()) add_unique(derived, target.words[pointer.target - 1]);
        }
    }
    return derived;
}

std::vector<std::string> Lexicon::derived_forms(const std::string& lemma) const {
    std::vector<std::string> derived;
    for (PartOfSpeech pos : {PartOfSpeech::noun, PartOfSpeech::verb, PartOfSpeech::adjective})
        for (const std::string& form : derived_from_senses(lemma, pos)) add_unique(derived, form);
    // A noun for a kind of an activity named by a gerund ("sale" is a kind of "selling") comes from
    // that activity's verb.
    auto offsets = senses(lemma, PartOfSpeech::noun, true);
    Synset synset, parent;
    for (std::size_t offset : offsets) {
        if (!read_synset(PartOfSpeech::noun, offset, synset)) continue;
        for (const Pointer& pointer : synset.pointers) {
            if (pointer.symbol != "@" || !read_synset(PartOfSpeech::noun, pointer.offset, parent)) continue;
            for (const std::string& word : parent.words) {
                if (!ends_with(word, "ing")) continue;
                for (const std::string& verb : derived_from_senses(word, PartOfSpeech::noun))
                    if (knows(verb, PartOfSpeech::verb) && word.compare(0, std::min<std::size_t>(3, verb.size()), verb, 0, 3) == 0)
                        add_unique(derived, verb);
            }
        }
    }
    derived.erase(std::remove(derived.begin(), derived.end(), lemma), derived.end());
    return derived;
}

void Lexicon::add_attributes(const Synset& synset, std::size_t own, std::vector<std::string>& nouns) const {
    Synset target, parent;
    for (const Pointer& pointer : synset.pointers) {
        if (pointer.symbol != "=" || !read_synset(PartOfSpeech::noun, pointer.offset, target)) continue;
        for (const std::string& word : target.words) add_unique(nouns, word);
    }
    if (!nouns.empty()) return;
    // "expensive" names no attribute, but its quality noun "expensiveness" is a kind of price.
    for (const Pointer& pointer : synset.pointers) {
        if (pointer.symbol != "+" || pointer.pos != PartOfSpeech::noun || pointer.source != own) continue;
        if (!read_synset(PartOfSpeech::noun, pointer.offset, target)) continue;
        // Up through further quality nouns ("cheapness" is a kind of "inexpensiveness", a kind of price).
        for (int step = 0; step < max_chain; ++step) {
            auto up = std::find_if(target.pointers.begin(), target.pointers.end(), [](const Pointer& p) { return p.symbol == "@"; });
            if (up == target.pointers.end() || !read_synset(PartOfSpeech::noun, up->offset, parent)) break;
            for (const std::string& word : parent.words) add_unique(nouns, word);
            bool quality = std::any_of(parent.words.begin(), parent.words.end(), [](const std::string& word) { return ends_with(word, "ness"); });
            if (!quality) break;
            target = parent;
        }
    }
}

std::vector<std::string> Lexicon::attributes(const std::string& adjective) const {
    std::vector<std::string> nouns;
    Synset synset, other;
    // The first common sense that describes anything: its own attribute, else that of its opposite
    // or of the head word it is similar to ("cheap" is the opposite of "expensive").
    for (std::size_t offset : senses(adjective, PartOfSpeech::adjective, true)) {
        if (!read_synset(PartOfSpeech::adjective, offset, synset)) continue;
        std::size_t own = synset.position(adjective);
        add_attributes(synset, own, nouns);
        for (const Pointer& pointer : synset.pointers) {
            if (!nouns.empty()) break;
            bool opposite = pointer.symbol == "!" && pointer.source == own;
            if ((!opposite && pointer.symbol != "&") || !read_synset(PartOfSpeech::adjective, pointer.offset, other)) continue;
            add_attributes(other, pointer.target, nouns);
        }
        if (!nouns.empty()) break;
    }
    return nouns;
}

std::vector<std::string> Lexicon::synonyms(const std::string& lemma) const {
    std::vector<std::string> words;
    Synset synset;
    for (PartOfSpeech pos : {PartOfSpeech::noun, PartOfSpeech::verb, PartOfSpeech::adjective}) {
        for (std::size_t offset : senses(lemma, pos, true)) {
            if (!read_synset(pos, offset, synset)) continue;
            for (const std::string& word : synset.words) {
                if (word == lemma) continue;
                add_unique(words, word);
                // The head of a compound: "gross_revenue" also says "revenue".
                std::size_t cut = word.rfind('_');
                if (cut != std::string::npos && word.find("_of_") == std::string::npos) add_unique(words, word.substr(cut + 1));
            }
        }
    }
    words.erase(std::remove(words.begin(), words.end(), lemma), words.end());
    return words;
}

std::vector<std::string> Lexicon::unit_kinds(const std::string& lemma) const {
    std::vector<std::string> kinds;
    Synset synset;
    for (std::size_t offset : senses(lemma, PartOfSpeech::noun, true)) {
        // Up the chain of kinds to the first class named as a unit: "time_unit", "linear_unit",
        // "monetary_unit", "metric_weight_unit"; its other words say what it measures.
        std::size_t current = offset;
        for (int step = 0; step < max_chain && read_synset(PartOfSpeech::noun, current, synset); ++step) {
            auto unit_name = std::find_if(synset.words.begin(), synset.words.end(), [](const std::string& word) {
                return ends_with(word, "_unit") || word.rfind("unit_of_", 0) == 0;
            });
            if (unit_name != synset.words.end() && step > 0) {
                for (const std::string& word : synset.words)
                    for (std::size_t start = 0; start <= word.size();) {
                        std::size_t end = std::min(word.find('_', start), word.size());
                        std::string part = word.substr(start, end - start);
                        if (part != "unit" && part != "of" && part != "measure" && part != "metric") add_unique(kinds, part);
                        start = end + 1;
                    }
                break;
            }
            auto up = std::find_if(synset.pointers.begin(), synset.pointers.end(),
                                   [](const Pointer& pointer) { return pointer.symbol == "@" || pointer.symbol == "@i"; });
            if (up == synset.pointers.end()) break;
            current = up->offset;
        }
        if (!kinds.empty()) break;
    }
    return kinds;
}

bool Lexicon::is_kind_of(const std::string& noun, const std::string& ancestor, int generations) const {
    auto targets = senses(ancestor, PartOfSpeech::noun, true);
    if (targets.empty()) return false;
    // Breadth-first up the hypernyms of the noun's common senses, within a bounded number of synsets.
    std::vector<std::size_t> frontier = senses(noun, PartOfSpeech::noun, true);
    std::vector<std::size_t> seen;
    Synset synset;
    for (int step = 0; step < max_chain && step <= generations && !frontier.empty(); ++step) {
        std::vector<std::size_t> next;
        for (std::size_t offset : frontier) {
            if (std::find(targets.begin(), targets.end(), offset) != targets.end()) return true;
            if (std::find(seen.begin(), seen.end(), offset) != seen.end() || seen.size() > 256) continue;
            seen.push_back(offset);
            if (!read_synset(PartOfSpeech::noun, offset, synset)) continue;
            for (const Pointer& pointer : synset.pointers)
                if (pointer.symbol == "@" || pointer.symbol == "@i") next.push_back(pointer.offset);
        }
        frontier = std::move(next);
    }
    return false;
}

bool Lexicon::is_unit(const std::string& lemma) const { return !unit_kinds(lemma).empty(); }

std::string installed_lexicon_folder() {
    const char* folder = std::getenv("HALVEX_WORDNET_DIR");
    return folder && *folder ? folder : "/usr/share/wordnet";
}

std::shared_ptr<const Lexicon> installed_lexicon() {
    // Opened once, on first use, by whichever thread gets there first; never changed afterwards.
    static const std::shared_ptr<const Lexicon> lexicon = [] {
        auto opened = Lexicon::open(installed_lexicon_folder());
        if (opened) return *opened;
        write_log_line("word knowledge unavailable, words are matched as spelt: " + opened.error().message);
        return std::shared_ptr<const Lexicon>();
    }();
    return lexicon;
}

}  // namespace halvex
