/*
 * Parses, compares, formats and splits the Java version numbers of the configuration and the
 * registry. ParseJavaVersion fills a four-part JavaVersion: parts the text does not write take a
 * fill value, and partCount records how many the text gave. The comparisons then run over all four
 * parts, while MatchesPreferredVersion also uses partCount to accept a match on the written parts
 * alone. Parts of 0 and 65535 act as open bounds, which IsOpenVersionBound detects and
 * FormatJavaVersion leaves off the end.
 */
#include "state/java_version.h"

namespace {
// The part value of an open upper bound; trailing parts with this value or 0 are not printed.
constexpr int kOpenUpperPart = 65535;
// The largest value a part keeps (INT_MAX); a longer run of digits saturates here.
constexpr long long kMaxPart = 0x7FFFFFFF;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsInsignificant(int part) { return part == 0 || part == kOpenUpperPart; }

void AppendNumber(String& text, int number) {
    char digits[12];
    int count = 0;
    // Negates in unsigned arithmetic, so INT_MIN gives 2147483648 without signed overflow; digits
    // are gathered least significant first and appended in reverse.
    unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (number < 0) text += '-';
    while (count > 0) text += digits[--count];
}
}  // namespace

bool ParseJavaVersion(const String& text, int fill, JavaVersion& version) {
    version = JavaVersion();
    int length = text.Length();
    int i = 0;
    while (i < length && !IsDigit(text[i])) ++i;
    if (i == length) return false;
    // A minus sign that opens the text makes the first part negative; any
    // other one only separates ("1.6.0_10-rc", "jdk-17").
    bool negative = i == 1 && text[0] == '-';
    int count = 0;
    // Each round takes one run of digits and then skips the non-digits after it; at most four runs
    // are read, so "1.6.0_10.7" stops after 10.
    while (i < length && count < 4) {
        // Saturates, so that an oversized part never wraps to a small or negative one.
        long long part = 0;
        for (; i < length && IsDigit(text[i]); ++i) {
            part = part * 10 + (text[i] - '0');
            if (part > kMaxPart) part = kMaxPart;
        }
        int value = static_cast<int>(part);
        version.parts[count] = count == 0 && negative ? -value : value;
        ++count;
        while (i < length && !IsDigit(text[i])) ++i;
    }
    version.partCount = count;
    // For example, "1.5" filled with 65535 gives 1.5.65535.65535, while partCount stays 2.
    for (int j = count; j < 4; ++j) version.parts[j] = fill;
    return true;
}

int CompareJavaVersions(const JavaVersion& a, const JavaVersion& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.parts[i] < b.parts[i]) return -1;
        if (a.parts[i] > b.parts[i]) return 1;
    }
    return 0;
}

bool JavaVersionsEqual(const JavaVersion& a, const JavaVersion& b) { return CompareJavaVersions(a, b) == 0; }

bool MatchesPreferredVersion(const JavaVersion& installed, const JavaVersion& preferred) {
    if (JavaVersionsEqual(installed, preferred)) return true;
    // A preferred entry with no parts never matches except by equality, and neither does one with
    // more parts than the installed version; "1.6" (two parts) matches an installed 1.6.0.10.
    if (preferred.partCount == 0 || preferred.partCount > installed.partCount) return false;
    for (int i = 0; i < preferred.partCount; ++i) {
        if (installed.parts[i] != preferred.parts[i]) return false;
    }
    return true;
}

bool IsOpenVersionBound(const JavaVersion& version) {
    bool allZero = true;
    bool allOpenUpper = true;
    for (int part : version.parts) {
        allZero = allZero && part == 0;
        allOpenUpper = allOpenUpper && part == kOpenUpperPart;
    }
    return allZero || allOpenUpper;
}

String FormatJavaVersion(const JavaVersion& version) {
    int last = 3;
    while (last >= 0 && IsInsignificant(version.parts[last])) --last;
    if (last < 0) return "0.0.0.0";
    String text;
    for (int i = 0; i <= last; ++i) {
        if (i) text += '.';
        AppendNumber(text, version.parts[i]);
    }
    return text;
}

void SplitPreferredVersions(const String& text, char separator, StringList& target) {
    target.Clear();
    int start = 0;
    // Each search restarts after the last separator, and the piece after the final one is appended
    // after the loop; "1.6;;1.5 " gives three pieces, the middle one empty, and an empty text
    // gives one empty piece.
    for (int found = text.Find(separator); found >= 0; found = text.Find(separator, start)) {
        target.Append(text.Mid(start, found - start));
        start = found + 1;
    }
    target.Append(text.Mid(start));
}
