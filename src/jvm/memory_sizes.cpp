// Memory sizes in the VM options: -Xms, -Xmx and -Xss in percent of the
// physical memory, and the Java main thread's stack size from -Xss.
#include "jvm/memory_sizes.h"

#include "framework/format.h"
#include "jvm/vm_options.h"
#include "platform/os_process.h"
#include "platform/os_text.h"
#include "state/launch_state.h"

namespace {

constexpr unsigned int kKilobyte = 1024;
constexpr unsigned int kMegabyte = 1024 * 1024;
constexpr unsigned int kGigabyte = 1024 * 1024 * 1024;

// Start of the last character, or -1 when there is none.
int LastCharStart(const String& text) {
    int last = -1;
    for (int i = 0; i < text.Length(); i = CharEnd(text, i)) last = i;
    return last;
}

// The single-byte last character, or 0 when it is double-byte or missing.
char LastChar(const String& text) {
    int last = LastCharStart(text);
    return last >= 0 && CharEnd(text, last) == last + 1 ? text[last] : '\0';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr unsigned int kMaxNumber = 0xFFFFFFFFu;

// Sizes stop at the largest 32-bit value instead of wrapping to a small one.
unsigned int SaturatingProduct(unsigned int a, unsigned int b) {
    unsigned long long product = static_cast<unsigned long long>(a) * b;
    return product > kMaxNumber ? kMaxNumber : static_cast<unsigned int>(product);
}

unsigned int AppendDigit(unsigned int number, char digit) {
    unsigned int d = static_cast<unsigned int>(digit - '0');
    return number > (kMaxNumber - d) / 10 ? kMaxNumber : number * 10 + d;
}

// The numbers of text, read up to walkEnd; the first digit or ":" may lie
// anywhere in text.
void ParseNumbers(const String& text, int walkEnd, Array<unsigned int>& numbers, int& prefixLength) {
    numbers.Clear();
    prefixLength = text.Length();
    for (int i = 0; i < text.Length(); i = CharEnd(text, i)) {
        if (IsDigit(text[i]) || text[i] == ':') {
            prefixLength = i;
            break;
        }
    }
    if (prefixLength == text.Length() || !numbers.Append(0)) return;
    for (int i = prefixLength; i < walkEnd; i = CharEnd(text, i)) {
        unsigned int& current = numbers[numbers.Count() - 1];
        if (IsDigit(text[i])) {
            current = AppendDigit(current, text[i]);
        } else if (text[i] == ':' && !numbers.Append(0)) {
            return;
        }
    }
}

unsigned int NumberAt(const Array<unsigned int>& numbers, int index) {
    return index < numbers.Count() ? numbers[index] : 0;
}

}  // namespace

bool IsPercentMemoryOption(const String& token) {
    String option = token.Left(4);
    if (option != "-Xms" && option != "-Xmx" && option != "-Xss") return false;
    char last = LastChar(token);
    return last == 'p' || last == 'P';
}

void ParseNumberList(const String& text, Array<unsigned int>& numbers, int& prefixLength) {
    ParseNumbers(text, LastCharStart(text), numbers, prefixLength);
}

void ResolvePercentMemoryOption(String& token) {
    Array<unsigned int> numbers;
    int prefixLength = 0;
    ParseNumberList(token, numbers, prefixLength);
    unsigned int percent = NumberAt(numbers, 0);
    unsigned int minimumMb = NumberAt(numbers, 1);
    unsigned int maximumMb = NumberAt(numbers, 2);
    // A minus sign before the figure makes no size: the VM judges the option as written.
    if (prefixLength > 0 && token[prefixLength - 1] == '-') return;
    unsigned int totalKb = static_cast<unsigned int>(os::TotalPhysicalMemory() >> 10);
    // Each step rounded to a double: x87 code would otherwise keep extra bits
    // and truncate some sizes to the next kilobyte up.
    volatile double fraction = percent * 0.01;
    volatile double size = fraction * totalKb;
    unsigned int sizeKb = size < kMaxNumber ? static_cast<unsigned int>(size) : kMaxNumber;
    unsigned int maximumKb = SaturatingProduct(maximumMb, kKilobyte);
    unsigned int minimumKb = SaturatingProduct(minimumMb, kKilobyte);
    if (maximumMb != 0 && sizeKb > maximumKb) sizeKb = maximumKb;
    if (minimumKb > sizeKb) sizeKb = minimumKb;
    // Appended rather than formatted whole, so a long prefix is never cut.
    String resolved = token.Left(prefixLength);
    FormatArg number[] = {static_cast<int>(sizeKb)};
    resolved += FormatText("%uK", number, 1);
    token = resolved;
}

void ParseThreadStackSize(LaunchState& launcher, const String& value) {
    unsigned int unit = 1;
    switch (LastChar(value)) {
        case 'G': case 'g': unit = kGigabyte; break;
        case 'K': case 'k': unit = kKilobyte; break;
        case 'M': case 'm': unit = kMegabyte; break;
        default: break;
    }
    String digits = unit == 1 ? value : value.Left(LastCharStart(value));
    Array<unsigned int> numbers;
    int prefixLength = 0;
    ParseNumbers(digits, digits.Length(), numbers, prefixLength);
    if (prefixLength == 0 && numbers.Count() == 1) {
        launcher.vm.mainThreadStackSize = SaturatingProduct(numbers[0], unit);
    }
}
