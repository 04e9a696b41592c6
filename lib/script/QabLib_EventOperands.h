// The operands of the event commands, decoded once from the playing eventer's code by one reader, as
// EventCommands.def types them; the command dispatch of QabLib_Event and QabExLib_Adventure is made
// from the same table with it (QAB_EVENT_COMMAND_CASE), so every handler receives its operands
// decoded, in stream order, and a command in the table with no handler of its operands does not
// compile. Every read goes through readEvent / readEventString / readBuffer, which never read
// outside the code and throw QabEventScriptError instead.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "lib/script/QabLib_Event.h"

namespace tamago {

// A text shadow: red < 0 turns the shadow off (the other three are then not in the code).
struct QabEventShadow {
    int32_t red = -1, green = 0, blue = 0, alpha = 0;
};

// The string that ends a telop's list early ("■").
inline constexpr const char* kQabTelopEnd = "\xE2\x96\xA0";

template <QabEventOperand K>
struct QabEventOperandType {
    using type = int32_t;
};
template <>
struct QabEventOperandType<QabEventOperand::Str> {
    using type = std::string;
};
template <>
struct QabEventOperandType<QabEventOperand::BlockList> {
    using type = QabEventBytes;  // block numbers
};
template <>
struct QabEventOperandType<QabEventOperand::Items> {
    using type = std::vector<std::string>;
};
template <>
struct QabEventOperandType<QabEventOperand::Telop> {
    using type = std::vector<std::string>;  // the lines before the end mark
};
template <>
struct QabEventOperandType<QabEventOperand::Shadow> {
    using type = QabEventShadow;
};

template <QabEventOperand K>
typename QabEventOperandType<K>::type readEventOperand(QabLib_Event& ev) {
    using enum QabEventOperand;
    if constexpr (K == U8 || K == Block) {
        return ev.readEvent(1);
    } else if constexpr (K == U16) {
        return ev.readEvent(2);
    } else if constexpr (K == I16) {
        return ev.readEventShort();
    } else if constexpr (K == I32) {
        return ev.readEvent(4);
    } else if constexpr (K == Str) {
        return ev.readEventString();
    } else if constexpr (K == BlockList) {
        // uint16 count, then that many uint8 block numbers.
        const int32_t count = ev.readEvent(2);
        QabEventBytes blocks(static_cast<size_t>(count));
        ev.readBuffer(blocks, 0, count);
        return blocks;
    } else if constexpr (K == Items) {
        // uint8 count, then that many strings.
        const int32_t count = ev.readEvent(1);
        std::vector<std::string> items;
        for (int32_t i = 0; i < count; ++i) items.push_back(ev.readEventString());
        return items;
    } else if constexpr (K == Telop) {
        // uint16 count, then up to count strings: the list ends at "■" (read, not kept) or after
        // `count` strings, and never reads past the code: a list without its end mark stops at the
        // last whole string instead of running on into the bytes behind it.
        const int32_t count = ev.readEvent(2);
        const QabEventBytes& code = ev.eventerData[static_cast<size_t>(ev.playingNumber)];
        std::vector<std::string> lines;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t at = ev.readPosition[static_cast<size_t>(ev.playingNumber)];
            if (static_cast<size_t>(at) + 2 > code.size()) break;
            const size_t length = (size_t(code[size_t(at)]) << 8) | code[size_t(at) + 1];
            if (static_cast<size_t>(at) + 2 + length > code.size()) break;
            std::string line = ev.readEventString();
            if (line == kQabTelopEnd) break;
            lines.push_back(std::move(line));
        }
        return lines;
    } else {
        static_assert(K == Shadow);
        // int16 red; green, blue and alpha follow only when red >= 0.
        QabEventShadow s;
        s.red = ev.readEventShort();
        if (s.red >= 0) {
            s.green = ev.readEventShort();
            s.blue = ev.readEventShort();
            s.alpha = ev.readEventShort();
        }
        return s;
    }
}

// The operands of one command, read in stream order (a braced list is evaluated left to right).
template <QabEventOperand... Ks>
std::tuple<typename QabEventOperandType<Ks>::type...> readEventOperands(QabLib_Event& ev) {
    return std::tuple<typename QabEventOperandType<Ks>::type...>{readEventOperand<Ks>(ev)...};
}

}  // namespace tamago

// One `case` of a dispatch switch for a line of EventCommands.def: decodes the command's operands,
// then calls the member ms_<constant> with them. Used inside a member function of the interpreter, in
// a scope with `using enum QabEventOperand;`.
#define QAB_EVENT_COMMAND_CASE(code, constant, ...)                                             \
    case code:                                                                                  \
        return std::apply([this](const auto&... operand) { return ms_##constant(operand...); }, \
                          readEventOperands<__VA_ARGS__>(*this));
