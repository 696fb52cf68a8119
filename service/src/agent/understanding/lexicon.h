#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace halvex {

enum class PartOfSpeech { noun, verb, adjective, adverb };

// English word knowledge read from WordNet's database files: base forms, derivationally related
// forms, the attributes adjectives describe, synonyms and units of measurement. The index and the
// exception lists are held in memory (about 7 MB); synsets are read from the data files on demand at
// the byte offsets the index names, so that memory stays bounded whatever is asked. An opened lexicon
// is immutable and safe to share between threads.
class Lexicon {
public:
    // Opens the database in `folder` (Debian's wordnet-base installs it in /usr/share/wordnet); an
    // error names the missing or unreadable file.
    static Result<std::shared_ptr<const Lexicon>> open(const std::string& folder);

    Lexicon(const Lexicon&) = delete;
    Lexicon& operator=(const Lexicon&) = delete;
    ~Lexicon();

    // Whether `lemma` (lower case, words joined by '_') is a word of that class.
    bool knows(const std::string& lemma, PartOfSpeech pos) const;
    // The dictionary forms an inflected word can come from, by the exception lists first and the
    // suffix rules after: "went" -> go, "hired" -> hire, "oldest" -> old, "sales" -> sale. The word
    // itself when it is a base form already; empty for a word the lexicon does not know.
    std::vector<std::string> base_forms(const std::string& word, PartOfSpeech pos) const;
    // Base forms of every word class, without repeats.
    std::vector<std::string> base_forms(const std::string& word) const;
    // Words derived from the same root in any class: sell -> seller, selling; pay -> payment;
    // employ -> employee. A noun that names a kind of an activity ("sale", a kind of "selling")
    // also takes that activity's verb.
    std::vector<std::string> derived_forms(const std::string& lemma) const;
    // The nouns an adjective is a value of: old -> age, long -> length, duration; an adjective whose
    // quality noun is a kind of something takes that ("expensive" -> expensiveness -> price, cost).
    std::vector<std::string> attributes(const std::string& adjective) const;
    // Words sharing a sense with `lemma` among its most common senses (client -> customer), and the
    // head of a compound synonym ("sales" -> gross_revenue -> revenue).
    std::vector<std::string> synonyms(const std::string& lemma) const;
    // Whether a noun's common senses are kinds of `ancestor` (noun), up the chain of hypernyms
    // (employee -> worker -> person), at most `generations` steps up.
    bool is_kind_of(const std::string& noun, const std::string& ancestor, int generations = 24) const;
    // Whether a noun names a unit of measurement (hour, day, cm, kg, euro, dollar).
    bool is_unit(const std::string& lemma) const;
    // The kinds a unit measures, by the words of its unit class: hour -> time, cm -> linear.
    std::vector<std::string> unit_kinds(const std::string& lemma) const;

    // Bytes held in memory: the index and exception files.
    std::size_t memory_bytes() const;

private:
    struct Synset;
    struct Pointer;
    struct Files;

    explicit Lexicon(std::unique_ptr<Files> files);

    // The synset offsets of a lemma, most common sense first; only the common ones when asked.
    std::vector<std::size_t> senses(std::string_view lemma, PartOfSpeech pos, bool common_only = false) const;
    bool read_synset(PartOfSpeech pos, std::size_t offset, Synset& synset) const;
    // Adds the nouns an adjective synset is a value of (its word number `own`) to `nouns`.
    void add_attributes(const Synset& synset, std::size_t own, std::vector<std::string>& nouns) const;
    std::vector<std::string> derived_from_senses(const std::string& lemma, PartOfSpeech pos) const;

    std::unique_ptr<Files> m_files;
};

// The lexicon of the installed WordNet, opened on first use and shared by every thread; none when
// the files are missing or unreadable (the analyst then matches words as they are spelt).
std::shared_ptr<const Lexicon> installed_lexicon();

// Where the installed lexicon is read from: HALVEX_WORDNET_DIR, else /usr/share/wordnet.
std::string installed_lexicon_folder();

}  // namespace halvex
