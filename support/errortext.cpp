#include "support/errortext.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "support/dosstr.h"

std::int16_t ErrorCode = ErrorNone;
const char *ErrorText = nullptr;

namespace {

constexpr std::size_t TextSize = 1024;       // 1023 characters and the NUL
constexpr std::size_t ConversionLimit = 19;  // longest conversion, from its '%'
char textBuffer[TextSize];

// The characters of a conversion that snprintf is given.
constexpr std::string_view PassedThrough = "-+ #0123456789.";

// One conversion as collected from the format.
struct Conversion {
    char text[ConversionLimit + 1];  // from the '%' on, NUL-terminated
    std::size_t length;
    bool complete;      // ended by its conversion character
    bool isLong;        // 'l' seen
    bool isLongDouble;  // 'L' seen
};

constexpr bool IsModifier(char c) { return c == 'F' || c == 'L' || c == 'N' || c == 'h' || c == 'l'; }

// Adds characters at the write position as far as the buffer has room.
void Add(std::size_t &position, const char *text, std::size_t length) {
    std::size_t fits = std::min(length, TextSize - 1 - position);
    std::memcpy(textBuffer + position, text, fits);
    position += fits;
}

// Formats one value at the write position as far as the buffer has room.
template <typename Value>
void AddFormatted(std::size_t &position, const char *format, Value value) {
    std::size_t room = TextSize - position;
    int produced = std::snprintf(textBuffer + position, room, format, value);
    if (produced > 0) position += std::min(static_cast<std::size_t>(produced), room - 1);
}

// Collects the conversion that starts at the '%' under format, up to its
// conversion character or ConversionLimit characters, whichever comes first.
// Returns the format position after the last character taken.
const char *CollectConversion(const char *format, Conversion &conversion) {
    conversion.text[conversion.length++] = *format++;
    while (*format != '\0' && conversion.length < ConversionLimit) {
        char c = *format++;
        conversion.text[conversion.length++] = c;
        conversion.isLong = conversion.isLong || c == 'l';
        conversion.isLongDouble = conversion.isLongDouble || c == 'L';
        if (c == '%' || (IsLetter(static_cast<unsigned char>(c)) && !IsModifier(c))) {
            conversion.complete = true;
            break;
        }
    }
    return format;
}

// The conversion as snprintf gets it: its flags, width and precision, 'l'
// when asked for, and the conversion character. Everything else ('*', '$' and
// the modifier letters among it) is left out, so that snprintf reads exactly
// the one argument it is given and no modifier changes the characters.
void PassedFormat(const Conversion &conversion, bool withLong, char (&format)[ConversionLimit + 2]) {
    std::size_t length = 0;
    format[length++] = '%';
    for (std::size_t i = 1; i + 1 < conversion.length; ++i)
        if (PassedThrough.find(conversion.text[i]) != std::string_view::npos) format[length++] = conversion.text[i];
    if (withLong) format[length++] = 'l';
    format[length++] = conversion.text[conversion.length - 1];
    format[length] = '\0';
}

// Consumes one integer argument and formats it.
void AddInteger(std::size_t &position, const Conversion &conversion, std::va_list *arguments) {
    char format[ConversionLimit + 2];
    PassedFormat(conversion, conversion.isLong, format);
    if (conversion.isLong)
        AddFormatted(position, format, va_arg(*arguments, long));
    else
        AddFormatted(position, format, va_arg(*arguments, int));
}

// Consumes one character code, an int or a long, and formats it as %c does.
void AddCharacter(std::size_t &position, const Conversion &conversion, std::va_list *arguments) {
    char format[ConversionLimit + 2];
    PassedFormat(conversion, false, format);
    int code = conversion.isLong ? static_cast<int>(va_arg(*arguments, long)) : va_arg(*arguments, int);
    AddFormatted(position, format, code);
}

// Consumes one text argument and formats it.
void AddString(std::size_t &position, const Conversion &conversion, std::va_list *arguments) {
    char format[ConversionLimit + 2];
    PassedFormat(conversion, false, format);
    AddFormatted(position, format, va_arg(*arguments, const char *));
}

// Passes over the floating argument, which is not formatted, and says so.
void SkipFloat(const Conversion &conversion, std::va_list *arguments) {
    if (conversion.isLongDouble)
        static_cast<void>(va_arg(*arguments, long double));
    else
        static_cast<void>(va_arg(*arguments, double));
    std::printf("\n\n No Float support yet\n\n");
}

// Handles a collected conversion by its last character.
void AddConversion(std::size_t &position, const Conversion &conversion, std::va_list *arguments) {
    // A conversion cut short by the end of the format or by its length
    // limit is copied literally, its '%' included.
    if (!conversion.complete) return Add(position, conversion.text, conversion.length);
    switch (conversion.text[conversion.length - 1]) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X': return AddInteger(position, conversion, arguments);
    case 'c': return AddCharacter(position, conversion, arguments);
    case 's': return AddString(position, conversion, arguments);
    case 'e':
    case 'f':
    case 'g':
    case 'E':
    case 'G': return SkipFloat(conversion, arguments);
    default: return Add(position, conversion.text + 1, conversion.length - 1);
    }
}

}  // namespace

void SetErrorText(int append, const char *format, ...) {
    std::size_t position = 0;
    if (append == 0)
        Add(position, "ERROR: ", 7);
    else
        position = std::strlen(textBuffer);
    ErrorText = textBuffer;
    std::va_list arguments;
    va_start(arguments, format);
    while (*format != '\0') {
        if (*format != '%') {
            Add(position, format++, 1);
            continue;
        }
        Conversion conversion{};
        format = CollectConversion(format, conversion);
        AddConversion(position, conversion, &arguments);
    }
    va_end(arguments);
    textBuffer[position] = '\0';
}
