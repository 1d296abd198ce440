/*
 * Formats a printf-style string against an array of typed FormatArg values, parsing each %
 * directive as flags, width, precision, an ignored h or l, then the type. Arguments are taken in
 * order, and each s, c or number directive takes one whether or not its kind fits. Output collects
 * text and silently drops everything past kMaxFormattedLength.
 */
#include "framework/format.h"

#include <string.h>

namespace {

// Collects output and drops whatever goes past the limit.
class Output {
public:
    void Put(char c) {
        if (text_.Length() < kMaxFormattedLength) text_.Append(c);
    }
    // Once the text is full, room is 0 and nothing more is appended, so the text never exceeds the
    // limit.
    void Put(const char* s, int n) {
        int room = kMaxFormattedLength - text_.Length();
        text_.Append(s, n < room ? n : room);
    }
    void Pad(char c, int n) {
        for (int i = 0; i < n; ++i) Put(c);
    }
    String Take() { return text_; }

private:
    String text_;
};

// Wider fields than the whole output could never show; the cap keeps the
// arithmetic inside an int.
constexpr int kMaxFieldNumber = kMaxFormattedLength + 1;

// Saturates, so "%999999999999d" keeps a width just past the limit instead of overflowing.
int AddDigit(int number, char digit) {
    number = number * 10 + (digit - '0');
    return number < kMaxFieldNumber ? number : kMaxFieldNumber;
}

struct Field {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    // -1 means no precision was given; "%.d" sets 0.
    int precision = -1;
};

// Writes the field with its padding; for numbers zero padding goes after a sign.
void PutField(Output& out, const Field& field, const char* prefix, const char* body, int bodyLength,
              bool number) {
    int prefixLength = static_cast<int>(strlen(prefix));
    // Example: width 6, prefix "-" and body "42" give 3 padding: "-42   " with -, "-00042" with 0,
    // and "   -42" otherwise.
    int padding = field.width - prefixLength - bodyLength;
    if (padding < 0) padding = 0;
    if (field.left) {
        out.Put(prefix, prefixLength);
        out.Put(body, bodyLength);
        out.Pad(' ', padding);
    } else if (field.zero && number) {
        out.Put(prefix, prefixLength);
        out.Pad('0', padding);
        out.Put(body, bodyLength);
    } else {
        // Text with the 0 flag is padded with zeros in front.
        out.Pad(field.zero ? '0' : ' ', padding);
        out.Put(prefix, prefixLength);
        out.Put(body, bodyLength);
    }
}

void PutNumber(Output& out, const Field& field, char type, int value) {
    char digits[40];
    int n = 0;
    const char* prefix = "";
    unsigned int magnitude;
    unsigned int base = (type == 'x' || type == 'X') ? 16 : 10;
    if ((type == 'd' || type == 'i') && value < 0) {
        prefix = "-";
        // Unsigned negation handles the lowest int too: -2147483648 gives 2147483648; u and x take
        // the int's bits, so -1 prints 4294967295 or ffffffff.
        magnitude = 0u - static_cast<unsigned int>(value);
    } else {
        magnitude = static_cast<unsigned int>(value);
    }
    // The 0x prefix is added even for zero.
    if (base == 16 && field.alternate) prefix = (type == 'X') ? "0X" : "0x";
    const char* alphabet = (type == 'X') ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[16];
    do {
        reversed[n++] = alphabet[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    // At most 24 precision zeros are written, and with at most 10 digits they fit the 40-byte
    // buffer.
    int leadingZeros = field.precision > n ? field.precision - n : 0;
    int length = 0;
    while (leadingZeros-- > 0 && length < 24) digits[length++] = '0';
    while (n > 0) digits[length++] = reversed[--n];
    PutField(out, field, prefix, digits, length, true);
}

}  // namespace

String FormatText(const char* format, const FormatArg* args, int count) {
    Output out;
    int next = 0;
    // A null format gives an empty result.
    const char* p = format ? format : "";
    while (*p) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        Field field;
        for (;; ++p) {
            if (*p == '-') field.left = true;
            else if (*p == '0') field.zero = true;
            else if (*p == '#') field.alternate = true;
            else break;
        }
        while (*p >= '0' && *p <= '9') field.width = AddDigit(field.width, *p++);
        if (*p == '.') {
            field.precision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p) field.precision = AddDigit(field.precision, *p);
        }
        if (*p == 'l' || *p == 'h') ++p;  // sizes: every number here is 32 bits
        char type = *p;
        // A string that ends inside a directive ends the output there.
        if (!type) break;
        ++p;
        // Missing arguments read as null: %s then prints an empty padded field, and numbers print
        // nothing.
        const FormatArg* arg = next < count ? &args[next] : nullptr;
        switch (type) {
            case 's': {
                ++next;
                const char* text = (arg && arg->kind == FormatArg::kText) ? arg->text : "";
                int length = static_cast<int>(strlen(text));
                if (field.precision >= 0 && length > field.precision) length = field.precision;
                PutField(out, field, "", text, length, false);
                break;
            }
            case 'c': {
                ++next;
                char c = (arg && arg->kind == FormatArg::kNumber) ? static_cast<char>(arg->number) : '\0';
                // A zero character prints nothing, not even padding.
                if (c) PutField(out, field, "", &c, 1, false);
                break;
            }
            case 'd': case 'i': case 'u': case 'x': case 'X':
                ++next;
                if (arg && arg->kind == FormatArg::kNumber) PutNumber(out, field, type, arg->number);
                break;
            // These characters take no argument, and any width or flags are dropped.
            default:
                out.Put(type);  // "%%" and unknown types copy the character
                break;
        }
    }
    return out.Take();
}
