#pragma once
// JSON numbers beyond the integer types members are read as, for the tables that feed
// them to every reader of a received or stored document: each reader must treat them as
// a member of the wrong type, never throw.
#include <string>
#include <vector>

struct OutOfRangeNumber {
    const char* what;
    const char* literal;  // the number as a JSON text carries it
};

inline const std::vector<OutOfRangeNumber>& OutOfRangeNumbers()
{
    static const std::vector<OutOfRangeNumber> numbers = {
        {"2^31", "2147483648"},
        {"2^32", "4294967296"},
        {"2^63", "9223372036854775808"},
        {"2^64-1", "18446744073709551615"},
        {"-2^63-1", "-9223372036854775809"},
        {"1e300", "1e300"},
    };
    return numbers;
}

// A JSON text with the number standing where "NUMBER" stands in `text`.
inline std::string WithNumber(std::string text, const char* literal)
{
    const std::string placeholder = "NUMBER";
    const size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), literal);
    return text;
}
