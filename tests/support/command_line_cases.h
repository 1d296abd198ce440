// The launcher's command-line rules as one table of cases, checked natively
// against the fake system and under Wine against the process's real line.
#pragma once

#include <string>
#include <vector>

struct CommandLineCase {
    const char* line;  // as the system keeps it, program name included
    std::vector<std::string> arguments;
};

inline const std::vector<CommandLineCase>& CommandLineCases() {
    static const std::vector<CommandLineCase> cases = {
        {"run.exe", {}},
        {"run.exe a b", {"a", "b"}},
        {"run.exe a   b   ", {"a", "b"}},
        {"\"C:\\Program Files\\App\\run.exe\" -nosplash x", {"-nosplash", "x"}},
        {"run.exe \"a b\" c", {"a b", "c"}},
        {"run.exe \"a b", {"a b"}},
        {"run.exe \"\"", {""}},
        {"run.exe \"", {""}},
        {"run.exe \"a\"b", {"a", "b"}},
        {"run.exe a\"b c\"", {"a\"b", "c\""}},
        {"run.exe a\\\"b c", {"a\\\"b", "c"}},
        {"run.exe a\tb", {"a\tb"}},
        {"run.exe C:\\dir\\", {"C:\\dir\\"}},
        {"\"run.exe\"-x", {"-x"}},
        {"  \t run.exe a \t ", {"a"}},
        {" \t run.exe x\t\r\n", {"x"}},
        {"run.exe \"\" \"\" x", {"", "", "x"}},
        {"   ", {}},
    };
    return cases;
}
