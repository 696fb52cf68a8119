/*
 * Turns a cell, given as text or as a JSON value, into a kind with its number or UTC moment. Text
 * is trimmed, compared with the placeholders, tried as a date, then as a number, and otherwise
 * kept as plain text. A failed attempt returns nothing, and the next one starts afresh from the
 * same trimmed text. The date and number checks walk the text with a Scanner and must reach its
 * end, so "12 pcs" is text and not 12.
 */
#include "datasets/dataset_value.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>

namespace halvex {

namespace {

std::string trimmed(const std::string& text) {
    // isspace is not defined for negative values other than EOF, so a UTF-8 byte has to arrive as
    // unsigned char.
    auto not_space = [](unsigned char c) { return !std::isspace(c); };
    auto first = std::find_if(text.begin(), text.end(), not_space);
    // base() gives the position just after the last non-space. In blank text that is begin() while
    // first is end(), so the comparison below yields an empty string.
    auto last = std::find_if(text.rbegin(), text.rend(), not_space).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool is_placeholder(const std::string& text) {
    static const std::array<const char*, 5> placeholders = {"null", "n/a", "none", "-", "nan"};
    if (text.size() > 4) return false;  // longer than every placeholder
    std::string folded = lower(text);
    return std::any_of(placeholders.begin(), placeholders.end(), [&](const char* word) { return folded == word; });
}

// Milliseconds from 1970-01-01 UTC to the day's midnight: 2024, 3, 1 gives 1,709,251,200,000. A
// year outside 1900 to 2200 or a day the calendar lacks, such as 30 February, gives nothing.
std::optional<std::int64_t> day_ms(int year, int month, int day) {
    using namespace std::chrono;
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    if (year < 1900 || year > 2200 || !date.ok()) return std::nullopt;
    return duration_cast<milliseconds>(sys_days(date).time_since_epoch()).count();
}

// A left-to-right reader over a cell's text; every check looks at each character at most once, so
// any cell, however long, is read in linear time.
class Scanner {
public:
    explicit Scanner(const std::string& text) : m_text(text) {}

    bool done() const { return m_at == m_text.size(); }
    char peek() const { return done() ? '\0' : m_text[m_at]; }
    bool take(char c) {
        if (peek() != c) return false;
        ++m_at;
        return true;
    }
    bool take_any(const char* set) {
        // done() has to be tested first: at the end peek() gives '\0', which strchr would find as
        // the set's own terminator.
        if (done() || std::strchr(set, peek()) == nullptr) return false;
        ++m_at;
        return true;
    }
    // Between `least` and `most` digits; their value (capped far above any date field) or none.
    std::optional<int> digits(std::size_t least, std::size_t most) {
        // Callers ask for at most four digits, so the value stays below 10,000 and cannot
        // overflow. Too few digits put the position back here.
        std::size_t start = m_at;
        int value = 0;
        while (!done() && m_at - start < most && std::isdigit(static_cast<unsigned char>(peek()))) value = value * 10 + (m_text[m_at++] - '0');
        if (m_at - start < least) {
            m_at = start;
            return std::nullopt;
        }
        return value;
    }
    // Counts digits without computing a value, so a run of any length cannot overflow.
    std::size_t skip_digits() {
        std::size_t start = m_at;
        while (!done() && std::isdigit(static_cast<unsigned char>(peek()))) ++m_at;
        return m_at - start;
    }

private:
    const std::string& m_text;
    std::size_t m_at = 0;
};

// "+02:00", "-0530" or "Z" -> minutes east of UTC.
std::optional<int> zone_offset(Scanner& scan) {
    if (scan.take('Z')) return 0;
    char sign = scan.peek();
    if (!scan.take_any("+-")) return std::nullopt;
    auto hours = scan.digits(2, 2);
    // The colon is optional but both two-digit fields are required: "-0530" gives -(5 * 60 + 30) =
    // -330, while "+02" is no zone.
    scan.take(':');
    auto minutes = scan.digits(2, 2);
    if (!hours || !minutes) return std::nullopt;
    return (sign == '-' ? -1 : 1) * (*hours * 60 + *minutes);
}

std::optional<std::int64_t> parse_iso(const std::string& text) {
    Scanner scan(text);
    // Exactly four digits are taken, so "20240301" fails at the separator and ends up as a number.
    auto year = scan.digits(4, 4);
    if (!year || !scan.take_any("-/")) return std::nullopt;
    auto month = scan.digits(1, 2);
    if (!month || !scan.take_any("-/")) return std::nullopt;
    auto day_of_month = scan.digits(1, 2);
    if (!day_of_month) return std::nullopt;
    auto day = day_ms(*year, *month, *day_of_month);
    if (!day || scan.done()) return scan.done() ? day : std::nullopt;
    if (!scan.take_any("T ")) return std::nullopt;
    auto hours = scan.digits(2, 2);
    if (!hours || !scan.take(':')) return std::nullopt;
    auto minutes = scan.digits(2, 2);
    if (!minutes) return std::nullopt;
    int seconds = 0;
    if (scan.take(':')) {
        auto whole = scan.digits(2, 2);
        if (!whole) return std::nullopt;
        seconds = *whole;
        // A fraction needs at least one digit but is then dropped: 12:30:15.900 counts as
        // 12:30:15.
        if (scan.take('.') && scan.skip_digits() == 0) return std::nullopt;
    }
    // A time with no zone is taken as UTC.
    int offset_minutes = 0;
    if (!scan.done()) {
        auto zone = zone_offset(scan);
        if (!zone) return std::nullopt;
        offset_minutes = *zone;
    }
    if (!scan.done() || *hours > 23 || *minutes > 59 || seconds > 59) return std::nullopt;
    // A zone east of UTC is ahead of it, so its offset is subtracted: 12:30+02:00 gives 750 - 120
    // = 630 minutes, which is 10:30 UTC.
    return *day + ((*hours * 60LL + *minutes - offset_minutes) * 60 + seconds) * 1000LL;
}

// 03/04/2024 is 3 April, while 03/25/2024 is 25 March. Both separators must be the same, and
// nothing may follow the year, so only the ISO form can carry a time.
std::optional<std::int64_t> parse_day_first(const std::string& text) {
    Scanner scan(text);
    auto first = scan.digits(1, 2);
    if (!first) return std::nullopt;
    char separator = scan.peek();
    if (!scan.take_any("/.-")) return std::nullopt;
    auto second = scan.digits(1, 2);
    if (!second || !scan.take(separator)) return std::nullopt;
    auto year = scan.digits(4, 4);
    if (!year || !scan.done()) return std::nullopt;
    // Day first, as most of the world writes it, unless the middle part cannot be a month.
    return *second > 12 ? day_ms(*year, *first, *second) : day_ms(*year, *second, *first);
}

std::optional<std::int64_t> parse_date(const std::string& text) {
    if (auto iso = parse_iso(text)) return iso;
    return parse_day_first(text);
}

// [+-]? then digits with an optional fraction (or a bare fraction), then an optional exponent.
bool plain_number(const std::string& text) {
    Scanner scan(text);
    scan.take_any("+-");
    std::size_t whole = scan.skip_digits();
    std::size_t fraction = scan.take('.') ? scan.skip_digits() : 0;
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (whole == 0 && fraction == 0) return false;
    if (scan.take_any("eE")) {
        scan.take_any("+-");
        if (scan.skip_digits() == 0) return false;
    }
    return scan.done();
}

// [+-]? then 1 to 3 digits, one or more ",ddd" groups and an optional fraction: "1,234,567.50".
bool grouped_number(const std::string& text) {
    Scanner scan(text);
    scan.take_any("+-");
    std::size_t lead = scan.skip_digits();
    if (lead == 0 || lead > 3) return false;
    std::size_t groups = 0;
    while (scan.take(',')) {
        if (scan.skip_digits() != 3) return false;
        ++groups;
    }
    // Digits with no comma group are left to plain_number.
    if (groups == 0) return false;
    if (scan.take('.') && scan.skip_digits() == 0) return false;
    return scan.done();
}

// Whether text starting with `first` can be a number at all: a digit, a sign, a point, an opening
// parenthesis or the first byte of a currency symbol. Most text cells are told apart here at once.
bool may_start_number(char first) {
    return std::isdigit(static_cast<unsigned char>(first)) || std::strchr("+-.($\xE2\xC2", first) != nullptr;
}

// Strips the decoration step by step, then converts what is left: "(1,234.50)" sets negative,
// loses its parentheses and comma, and returns -1234.5. A currency symbol may stand before or
// after the minus, so "-$5" and "$-5" both give -5.
std::optional<double> parse_number(std::string text) {
    if (text.empty() || !may_start_number(text.front())) return std::nullopt;
    bool negative = false;
    if (text.size() > 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = trimmed(text.substr(1, text.size() - 2));
    }
    for (const char* currency : {"$", "\xE2\x82\xAC", "\xC2\xA3"}) {
        std::string symbol = currency;
        if (text.rfind(symbol, 0) == 0) text = trimmed(text.substr(symbol.size()));
        else if (text.size() > symbol.size() && text.rfind("-" + symbol, 0) == 0) text = "-" + trimmed(text.substr(symbol.size() + 1));
    }
    // The percent sign is dropped without scaling, so "12%" gives 12.
    if (!text.empty() && text.back() == '%') text = trimmed(text.substr(0, text.size() - 1));
    // Commas go only after the grouping has been checked, because from_chars would stop at them.
    // plain_number also keeps out words that from_chars accepts, such as "-inf".
    if (grouped_number(text)) text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    else if (!plain_number(text)) return std::nullopt;
    // from_chars takes a leading minus but no plus. The text cannot be empty here, since both
    // checks above require a digit.
    if (text.front() == '+') text.erase(0, 1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value beyond the range of double, such as 1e999, fails here and the cell becomes text.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

DatasetValue parse_dataset_value(const std::string& raw) {
    DatasetValue value;
    // The trimmed text is kept whatever the kind, so a missing cell can still carry "N/A" as its
    // text.
    value.text = trimmed(raw);
    if (value.text.empty() || is_placeholder(value.text)) return value;
    if (auto date = parse_date(value.text)) {
        value.kind = DatasetValue::Kind::date;
        value.date_ms = *date;
    } else if (auto number = parse_number(value.text)) {
        value.kind = DatasetValue::Kind::number;
        value.number = *number;
    } else {
        value.kind = DatasetValue::Kind::text;
    }
    return value;
}

DatasetValue dataset_value_of(const nlohmann::json& value) {
    if (value.is_string()) return parse_dataset_value(value.get<std::string>());
    if (value.is_null()) return {};
    // For an integer above 2^53 the double may be rounded, while the text keeps every digit.
    if (value.is_number()) return {DatasetValue::Kind::number, value.dump(), value.get<double>(), 0};
    return {DatasetValue::Kind::text, value.dump(), 0, 0};
}

}  // namespace halvex
