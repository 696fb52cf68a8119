#include "datasets/dataset_value.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <regex>

namespace halvex {

namespace {

std::string trimmed(const std::string& text) {
    auto not_space = [](unsigned char c) { return !std::isspace(c); };
    auto first = std::find_if(text.begin(), text.end(), not_space);
    auto last = std::find_if(text.rbegin(), text.rend(), not_space).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool is_placeholder(const std::string& text) {
    static const std::array<const char*, 5> placeholders = {"null", "n/a", "none", "-", "nan"};
    std::string folded = lower(text);
    return std::any_of(placeholders.begin(), placeholders.end(), [&](const char* word) { return folded == word; });
}

int to_int(const std::string& digits) {
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::optional<std::int64_t> day_ms(int year, int month, int day) {
    using namespace std::chrono;
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    if (year < 1900 || year > 2200 || !date.ok()) return std::nullopt;
    return duration_cast<milliseconds>(sys_days(date).time_since_epoch()).count();
}

std::optional<std::int64_t> parse_date(const std::string& text) {
    static const std::regex iso(R"((\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?)?)");
    static const std::regex day_first(R"((\d{1,2})[/.-](\d{1,2})[/.-](\d{4}))");
    std::smatch match;
    if (std::regex_match(text, match, iso)) {
        auto day = day_ms(to_int(match[1]), to_int(match[2]), to_int(match[3]));
        if (!day || !match[4].matched) return day;
        int hours = to_int(match[4]), minutes = to_int(match[5]), seconds = match[6].matched ? to_int(match[6]) : 0;
        if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
        std::int64_t offset_minutes = 0;
        std::string zone = match[7].matched ? match[7].str() : "Z";
        if (zone != "Z") {
            std::string digits = zone.substr(1);
            digits.erase(std::remove(digits.begin(), digits.end(), ':'), digits.end());
            offset_minutes = (zone[0] == '-' ? -1 : 1) * (to_int(digits.substr(0, 2)) * 60 + to_int(digits.substr(2, 2)));
        }
        return *day + ((hours * 60 + minutes - offset_minutes) * 60 + seconds) * 1000LL;
    }
    if (std::regex_match(text, match, day_first)) {
        int first = to_int(match[1]), second = to_int(match[2]), year = to_int(match[3]);
        // Day first, as most of the world writes it, unless the middle part cannot be a month.
        return second > 12 ? day_ms(year, first, second) : day_ms(year, second, first);
    }
    return std::nullopt;
}

std::optional<double> parse_number(std::string text) {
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
    if (!text.empty() && text.back() == '%') text = trimmed(text.substr(0, text.size() - 1));
    static const std::regex plain(R"([+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?)");
    static const std::regex grouped(R"([+-]?\d{1,3}(,\d{3})+(\.\d+)?)");
    if (std::regex_match(text, grouped)) text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    else if (!std::regex_match(text, plain)) return std::nullopt;
    if (text.front() == '+') text.erase(0, 1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

DatasetValue parse_dataset_value(const std::string& raw) {
    DatasetValue value;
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
    if (value.is_number()) return {DatasetValue::Kind::number, value.dump(), value.get<double>(), 0};
    return {DatasetValue::Kind::text, value.dump(), 0, 0};
}

}  // namespace halvex
