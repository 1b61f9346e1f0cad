#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/record_schema.h"
#include "core/text.h"

// A list of flat records read straight from its JSON text, without building the value first.
// Only the plain case is read here: a list of objects whose members are all known, each given
// once, with values of the member's own kind and texts without escapes. Anything else gives
// nothing, and the caller reads the text the general way, which also words every error; so where
// this reads a list, it reads what the general way would.
namespace zemlo::record {

namespace detail {

template <class T>
inline constexpr bool kFlatScalar =
    std::is_same_v<T, std::string> || std::is_same_v<T, std::int32_t> ||
    std::is_same_v<T, std::int64_t>;

template <class T>
inline constexpr bool kFlatValue = kFlatScalar<T>;
template <class T>
inline constexpr bool kFlatValue<std::optional<T>> = kFlatScalar<T>;

template <class Members>
inline constexpr bool kFlatMembers = false;
template <class R, class... Ts>
inline constexpr bool kFlatMembers<std::tuple<Member<R, Ts>...>> = sizeof...(Ts) <= 32 &&
                                                                   (kFlatValue<Ts> && ...);

}  // namespace detail

template <class R>
concept HasReadHook = requires(R& r) {
    r.after_read();
};

// A declared record of texts and integers (optional or not), read from objects only, with no
// reading hook.
template <class R>
concept Flat = Declared<R> && !kSchema<R>.style.array_form && !HasReadHook<R> &&
               detail::kFlatMembers<std::remove_cv_t<decltype(kSchema<R>.members)>>;

namespace detail {

class FlatText {
public:
    explicit FlatText(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    // Skips white space, then takes `c` if it comes next.
    bool take(char c) {
        skip_space();
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }

    bool at_end() {
        skip_space();
        return at_ == end_;
    }

    // A text without escapes or control characters, its bytes valid UTF-8.
    std::optional<std::string_view> text() {
        if (!take('"')) return std::nullopt;
        const char* const start = at_;
        unsigned char high = 0;
        for (; at_ != end_; ++at_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                const std::string_view out(start, static_cast<std::size_t>(at_ - start));
                ++at_;
                if ((high & 0x80U) != 0 && !text::is_valid_utf8(out)) return std::nullopt;
                return out;
            }
            if (c == '\\' || c < 0x20) return std::nullopt;
            high |= c;
        }
        return std::nullopt;
    }

    // An integer as JSON writes it, of at most 18 digits; "-0" is left to the general way.
    std::optional<std::int64_t> integer() {
        skip_space();
        const bool negative = at_ != end_ && *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_ || !digit(*at_) || (negative && *at_ == '0')) return std::nullopt;
        // A leading zero stands alone: a digit after it is refused by what must follow.
        if (*at_ == '0') {
            ++at_;
            return 0;
        }
        std::int64_t value = 0;
        for (int digits = 1; at_ != end_ && digit(*at_); ++at_, ++digits) {
            if (digits > 18) return std::nullopt;
            value = value * 10 + (*at_ - '0');
        }
        return negative ? -value : value;
    }

    bool null() {
        skip_space();
        if (end_ - at_ < 4 || std::string_view(at_, 4) != "null") return false;
        at_ += 4;
        return true;
    }

private:
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    void skip_space() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    const char* at_;
    const char* end_;
};

template <class T>
bool read_flat_value(FlatText& in, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        const auto text = in.text();
        if (!text) return false;
        out.assign(*text);
        return true;
    } else {
        const auto value = in.integer();
        if (!value || *value < std::numeric_limits<T>::min() ||
            *value > std::numeric_limits<T>::max()) {
            return false;
        }
        out = static_cast<T>(*value);
        return true;
    }
}

// Reads the member named `name` into `row`; false when no member has that name, it was given
// already (`seen`), or its value is not plainly of its kind.
template <class R, std::size_t... K>
bool read_flat_member(FlatText& in, std::string_view name, R& row, std::uint32_t& seen,
                      std::index_sequence<K...>) {
    bool read = false;
    const auto one = [&](const auto& member, std::uint32_t bit) {
        bool named = false;
        for (const std::string_view n : member.names.all()) named = named || n == name;
        if (!named) return false;
        if ((seen & bit) != 0) return true;  // given twice: `read` stays false
        seen |= bit;
        auto& field = row.*(member.field);
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (kIsOptional<T>) {
            if (in.null()) {
                field.reset();
                read = true;
            } else {
                read = read_flat_value(in, field.emplace());
            }
        } else {
            read = read_flat_value(in, field);
        }
        return true;
    };
    (one(std::get<K>(kSchema<R>.members), std::uint32_t{1} << K) || ...);
    return read;
}

// The members a row must have.
template <class R, std::size_t... K>
constexpr std::uint32_t flat_required(std::index_sequence<K...>) {
    return ((std::get<K>(kSchema<R>.members).rule == Rule::Required ? std::uint32_t{1} << K : 0U) |
            ... | 0U);
}

// Optional members are none when missing, whatever their initialiser says.
template <class R, std::size_t... K>
void reset_missing(R& row, std::uint32_t missing, std::index_sequence<K...>) {
    const auto one = [&](const auto& member, std::uint32_t bit) {
        if constexpr (kIsOptional<std::remove_cvref_t<decltype(row.*(member.field))>>) {
            if ((missing & bit) != 0) (row.*(member.field)).reset();
        }
    };
    (one(std::get<K>(kSchema<R>.members), std::uint32_t{1} << K), ...);
}

}  // namespace detail

// The list in `text` when it is plain (see the top of this file); nothing otherwise.
template <Flat R>
std::optional<std::vector<R>> read_flat_list(std::string_view text) {
    using Index = std::make_index_sequence<kSchema<R>.kSize>;
    static constexpr std::uint32_t kRequired = detail::flat_required<R>(Index{});
    detail::FlatText in(text);
    std::vector<R> out;
    if (!in.take('[')) return std::nullopt;
    if (!in.take(']')) {
        do {
            if (!in.take('{')) return std::nullopt;
            R row{};
            std::uint32_t seen = 0;
            if (!in.take('}')) {
                do {
                    const auto name = in.text();
                    if (!name || !in.take(':') ||
                        !detail::read_flat_member(in, *name, row, seen, Index{})) {
                        return std::nullopt;
                    }
                } while (in.take(','));
                if (!in.take('}')) return std::nullopt;
            }
            if ((seen & kRequired) != kRequired) return std::nullopt;
            detail::reset_missing(row, ~seen, Index{});
            out.push_back(std::move(row));
        } while (in.take(','));
        if (!in.take(']')) return std::nullopt;
    }
    if (!in.at_end()) return std::nullopt;
    return out;
}

}  // namespace zemlo::record
