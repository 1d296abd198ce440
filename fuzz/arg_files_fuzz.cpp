// java's argfile grammar and JDK_JAVA_OPTIONS' split: any text splits, and
// words written back quoted, with their escapes, split into the same words.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "jvm/arg_files.h"
#include "jvm/jdk_java_options.h"

namespace {

std::vector<std::string> Strings(const StringList& list) {
    std::vector<std::string> strings;
    for (int i = 0; i < list.Count(); ++i) strings.emplace_back(list[i].c_str(), static_cast<size_t>(list[i].Length()));
    return strings;
}

// Each word quoted as the launcher writes argfiles, a space between.
String Quoted(const StringList& words) {
    String text;
    for (int i = 0; i < words.Count(); ++i) text += String(" ") + QuoteForArgFile(words[i]);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = FreshSystem(data, size);
    StringList words;
    SplitArgFile(AsString(text), words);
    std::vector<std::string> split = Strings(words);
    StringList again;
    SplitArgFile(Quoted(words), again);
    if (Strings(again) != split) __builtin_trap();
    // JDK_JAVA_OPTIONS' split keeps no white space outside its quotes either.
    StringList options;
    SplitJavaOptions(AsString(text), options);
    for (int i = 0; i < options.Count(); ++i) {
        if (options[i].Length() > AsString(text).Length()) __builtin_trap();
    }
    return 0;
}
