// How the Windows profile functions read an INI file, as cases shared by the
// native test of IniText and the Wine test against GetPrivateProfileStringW:
// the two readers cannot drift apart unnoticed.
#pragma once

#include <string>
#include <vector>

// One profile lookup: the INI file's exact content, the section and key asked for, and the value
// the reader must return.
struct ProfileCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    // An expected "" covers both outcomes the cases show: a key that is not found and a key whose
    // value is empty.
    std::string value;
};

inline std::vector<ProfileCase> ProfileCases() {
    // The two long-line cases check that a 70000-character value is read whole and that the key on
    // the following line is still found.
    const std::string longValue(70000, 'x');
    // Several cases pin down which key is returned. The first of duplicate keys wins. In a
    // repeated section, only the keys of its first occurrence count. A line without an equals
    // sign, or an empty value, before the key stops the later K=v from being found.
    return {
        {"plain", "[S]\r\nK=v\r\n", "S", "K", "v"},
        {"names ignore case", "[s]\r\nk=v\r\n", "S", "K", "v"},
        {"blanks around names and values", "[  S  ]\r\n  K  =  v w  \r\n", "S", "K", "v w"},
        {"tabs", "\t[S]\t\r\n\tK\t=\tv\t\r\n", "S", "K", "v"},
        {"inner blanks of a name count", "[S]\r\nMain  Class=v\r\n", "S", "Main Class", ""},
        {"double quotes around the whole", "[S]\r\nK=\"a b\"\r\n", "S", "K", "a b"},
        {"single quotes around the whole", "[S]\r\nK='a b'\r\n", "S", "K", "a b"},
        {"quotes outside the blanks", "[S]\r\nK=  \" a \"  \r\n", "S", "K", " a "},
        {"a quote on the left only", "[S]\r\nK=\"a b\r\n", "S", "K", "\"a b"},
        {"a quote on the right only", "[S]\r\nK=a b\"\r\n", "S", "K", "a b\""},
        {"quotes that differ", "[S]\r\nK=\"a'\r\n", "S", "K", "\"a'"},
        {"quotes at both ends of more", "[S]\r\nK=\"a\" b \"c\"\r\n", "S", "K", "a\" b \"c"},
        {"a lone quote", "[S]\r\nK=\"\r\n", "S", "K", "\""},
        {"a comment line", "[S]\r\n;K=x\r\nK=v\r\n", "S", "K", "v"},
        {"only a comment", "[S]\r\n; K=x\r\n", "S", "K", ""},
        {"a semicolon after a value", "[S]\r\nK=v ; note\r\n", "S", "K", "v ; note"},
        {"equals in the value", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
        {"the first of duplicate keys", "[S]\r\nK=first\r\nK=second\r\n", "S", "K", "first"},
        {"a key in a repeated section", "[S]\r\nA=1\r\n[T]\r\n[S]\r\nK=v\r\n", "S", "K", ""},
        {"a line without equals", "[S]\r\nK\r\n", "S", "K", ""},
        {"a line without equals before the key", "[S]\r\nK\r\nK=v\r\n", "S", "K", ""},
        {"an empty value", "[S]\r\nK=\r\nK=v\r\n", "S", "K", ""},
        {"a key before any section", "K=v\r\n[S]\r\nA=1\r\n", "S", "K", ""},
        {"a key of another section", "[T]\r\nK=x\r\n[S]\r\nA=1\r\n", "S", "K", ""},
        {"a section without its bracket", "[S\r\nK=v\r\n", "S", "K", ""},
        {"no section ends at a line without its bracket", "[T]\r\n[S\r\nK=v\r\n", "T", "K", "v"},
        {"text after the bracket", "[S] more\r\nK=v\r\n", "S", "K", "v"},
        {"blank lines", "\r\n\r\n[S]\r\n\r\n\r\nK=v\r\n\r\n", "S", "K", "v"},
        {"LF line ends", "[S]\nK=v\nL=w\n", "S", "L", "w"},
        {"CR line ends", "[S]\rK=v\rL=w\r", "S", "L", "w"},
        {"no line end at the end", "[S]\r\nK=v", "S", "K", "v"},
        {"a very long line", "[S]\r\nK=" + longValue + "\r\nL=w\r\n", "S", "K", longValue},
        {"a key after a very long line", "[S]\r\nK=" + longValue + "\r\nL=w\r\n", "S", "L", "w"},
    };
}
