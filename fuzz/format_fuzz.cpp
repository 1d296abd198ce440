// The formatter over any format text with arguments of both kinds.
#include "framework/format.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string format = FreshSystem(data, size);
    const int count = size > 0 ? data[0] % 5 : 0;
    FormatArg args[] = {"C:\\100%s\\%d\\jvm.dll", -2147483647 - 1, "", 2147483647, 'x'};
    String text = FormatText(format.c_str(), args, count);
    if (text.Length() > kMaxFormattedLength) __builtin_trap();
    return 0;
}
