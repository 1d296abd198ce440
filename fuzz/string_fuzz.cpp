// The string and list types driven by a script of operations, the values
// often taken from the containers themselves.
#include "framework/array.h"
#include "framework/string_list.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string script = FreshSystem(data, size);
    String text("seed");
    StringList list;
    Array<String> array;
    for (size_t i = 0; i + 1 < script.size(); i += 2) {
        char op = script[i];
        int n = static_cast<unsigned char>(script[i + 1]);
        switch (op % 16) {
            case 0: text.Append(text); break;
            case 1: {  // a part of its own buffer
                int start = text.Length() ? n % text.Length() : 0;
                text.Append(text.c_str() + start, (text.Length() - start) / 2 + 1);
                break;
            }
            case 2: text += static_cast<char>(n); break;
            case 3: text = text.Mid(n % 7 - 2, n / 7); break;
            case 4: text.Find(static_cast<char>(n), n % (text.Length() + 1)); break;
            case 5: text.ReverseFind(static_cast<char>(n)); break;
            case 6: text.Replace(static_cast<char>(n), '/'); break;
            case 7: text.Trim(); break;
            case 8: list.Append(text); break;
            case 9: if (list.Count()) list.Append(list[n % list.Count()]); break;
            case 10: if (list.Count()) list.RemoveAt(n % list.Count()); break;
            case 11: list.Find(text); break;
            case 12: array.Append(text); break;
            case 13: if (array.Count()) array.Append(array[n % array.Count()]); break;
            case 14: { StringList copy = list; copy.Append(text); list = copy; break; }
            case 15: text.EqualsNoCase(script.c_str() + i); break;
        }
        // Bounded, so one input cannot make the strings grow without end.
        if (text.Length() > 100000) text = text.Left(n);
        if (list.Count() > 1000) list.Clear();
        if (array.Count() > 1000) array.Clear();
    }
    return 0;
}
