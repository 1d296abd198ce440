// The hand-over area of a later start: any 1040 bytes unpack without reading
// past the area, and a list that fits comes back as the receiver reads it.
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "instance/instance_arguments.h"

namespace {

std::vector<std::string> Strings(const StringList& list) {
    std::vector<std::string> strings;
    for (int i = 0; i < list.Count(); ++i) strings.emplace_back(list[i].c_str(), static_cast<size_t>(list[i].Length()));
    return strings;
}

StringList List(const std::vector<std::string>& strings) {
    StringList list;
    for (const std::string& s : strings) list.Append(String(s.data(), static_cast<int>(s.size())));
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An area of exactly its size on the heap, so that a read past it is caught.
    std::unique_ptr<char[]> area(new char[kPackedArgumentsSize]);
    memset(area.get(), 0, kPackedArgumentsSize);
    memcpy(area.get(), data, size < kPackedArgumentsSize ? size : kPackedArgumentsSize);
    std::vector<std::string> read = Strings(UnpackInstanceArguments(area.get()));
    // What was read was there, each piece ended by a NUL before the last byte.
    size_t offset = 0;
    for (const std::string& argument : read) {
        if (argument.find('\0') != std::string::npos) __builtin_trap();
        if (offset + argument.size() >= kPackedArgumentsSize - 1) __builtin_trap();
        if (memcmp(area.get() + offset, argument.data(), argument.size()) != 0) __builtin_trap();
        if (area[offset + argument.size()] != '\0') __builtin_trap();
        offset += argument.size() + 1;
    }
    // Packing what was read and reading it again gives the same list; an area
    // that held no whole argument packs as no arguments, which read as one empty one.
    StringList again = List(read);
    if (!InstanceArgumentsFit(again)) __builtin_trap();
    std::unique_ptr<char[]> repacked(new char[kPackedArgumentsSize]);
    if (!PackInstanceArguments(again, repacked.get())) __builtin_trap();
    if (read.empty()) read.push_back(std::string());
    if (Strings(UnpackInstanceArguments(repacked.get())) != read) __builtin_trap();

    // The other way: the input's NUL-separated pieces as the sender's list.
    std::vector<std::string> sent;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t start = 0; start < size;) {
        const void* nul = memchr(text + start, '\0', size - start);
        size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size;
        sent.emplace_back(text + start, end - start);
        start = end + 1;
    }
    StringList list = List(sent);
    size_t needed = 1;
    for (const std::string& argument : sent) needed += argument.size() + 1;
    bool fits = needed <= kPackedArgumentsSize;
    if (InstanceArgumentsFit(list) != fits) __builtin_trap();
    memset(repacked.get(), 'o', kPackedArgumentsSize);
    if (PackInstanceArguments(list, repacked.get()) != fits) __builtin_trap();
    if (!fits) {
        // A list that does not fit leaves the area as it was.
        for (int i = 0; i < kPackedArgumentsSize; ++i) {
            if (repacked[i] != 'o') __builtin_trap();
        }
        return 0;
    }
    // The receiver takes the list up to its first empty argument after the
    // first; no arguments at all arrive as one empty string.
    std::vector<std::string> expected;
    for (size_t i = 0; i < sent.size() && (i == 0 || !sent[i].empty()); ++i) expected.push_back(sent[i]);
    if (expected.empty()) expected.push_back(std::string());
    if (Strings(UnpackInstanceArguments(repacked.get())) != expected) __builtin_trap();
    return 0;
}
