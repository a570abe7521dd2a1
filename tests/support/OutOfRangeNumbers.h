#pragma once
// JSON numbers beyond the integer types members are read as, for the tables that feed
// them to every reader of a received or stored document: each reader must treat them as
// a member of the wrong type, never throw. Those beyond the float range as well are
// wrong types for the fraction readers too.
#include <string>
#include <vector>

struct OutOfRangeNumber {
    const char* what;
    const char* literal;  // the number as a JSON text carries it
    bool beyondFloat;     // outside the float range too: no fraction either
};

inline const std::vector<OutOfRangeNumber>& OutOfRangeNumbers()
{
    static const std::vector<OutOfRangeNumber> numbers = {
        {"2^31", "2147483648", false},
        {"2^32", "4294967296", false},
        {"2^63", "9223372036854775808", false},
        {"2^64-1", "18446744073709551615", false},
        {"-2^63-1", "-9223372036854775809", false},
        {"1e300", "1e300", true},
        {"-1e300", "-1e300", true},
        {"1e39", "1e39", true},
        {"-1e39", "-1e39", true},
        {"just beyond the largest float", "3.41e38", true},
        {"the largest double", "1.7976931348623157e308", true},
        {"the lowest double", "-1.7976931348623157e308", true},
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
