/*
 * Covers two lookups: which bin\\<variant>\\jvm.dll FindJvmLibrary takes in a home for each
 * JvmType, with the server flag it reports, and where FindAdjacentRuntime finds a home next to the
 * executable by looking for bin\\java.dll.
 */
#include "jre/runtime_search.h"

#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "support/fake_platform.h"

namespace {

class RuntimeSearchTest : public WithFakeSystem {
};

TEST_F(RuntimeSearchTest, JvmLibraryVariantsTriedInTheOrderOfTheType) {
    struct Case { std::vector<std::string> present; JvmType type; const char* found; bool server; };
    // Default tries client first, then classic before hotspot, then server; FavorServer tries
    // server first and falls back to the others; Server accepts only the server folder. The flag
    // is true only when the server folder is the one chosen.
    const Case cases[] = {
        {{"client", "server"}, JvmType::Default, "client", false},
        {{"hotspot", "classic"}, JvmType::Default, "classic", false},
        {{"server"}, JvmType::Default, "server", true},
        {{"client", "server"}, JvmType::FavorServer, "server", true},
        {{"hotspot"}, JvmType::FavorServer, "hotspot", false},
        {{"client", "server"}, JvmType::Server, "server", true},
        {{"client", "classic", "hotspot"}, JvmType::Server, nullptr, false},
        {{}, JvmType::Default, nullptr, false},
    };
    for (const Case& c : cases) {
        ResetFake();
        for (const std::string& v : c.present) Fake().files.insert("C:\\jre\\bin\\" + v + "\\jvm.dll");
        // Starting the flag at the opposite of the expected value proves the call writes it.
        bool server = !c.server;
        String path = FindJvmLibrary("C:\\jre\\", c.type, &server);
        std::string expected = c.found ? std::string("C:\\jre\\bin\\") + c.found + "\\jvm.dll" : "";
        EXPECT_EQ(std::string(path.c_str()), expected) << static_cast<int>(c.type);
        if (c.found) {
            EXPECT_EQ(server, c.server) << c.found;
        }
    }
}

TEST_F(RuntimeSearchTest, AdjacentRuntimeIsTheExecutablesFolderItsJreOrItsRuntime) {
    struct Case { std::vector<const char*> javaDlls; const char* home; };
    const Case cases[] = {
        {{"C:\\App\\bin\\java.dll"}, "C:\\App\\"},
        {{"C:\\App\\jre\\bin\\java.dll"}, "C:\\App\\jre\\"},
        // jlink's and jpackage's name, after jre
        {{"C:\\App\\runtime\\bin\\java.dll"}, "C:\\App\\runtime\\"},
        {{"C:\\App\\runtime\\bin\\java.dll", "C:\\App\\jre\\bin\\java.dll"}, "C:\\App\\jre\\"},
        {{"C:\\Other\\bin\\java.dll"}, ""},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().modulePath = "C:\\App\\run.exe";
        for (const char* javaDll : c.javaDlls) Fake().files.insert(javaDll);
        Launcher launcher;
        // The home starts as "stale", so each case proves it is overwritten, including with ""
        // when nothing is found. The call returns true even then. Of the candidates, jre is taken
        // before runtime.
        String home("stale");
        EXPECT_TRUE(FindAdjacentRuntime(launcher, home));
        EXPECT_STREQ(home.c_str(), c.home) << c.javaDlls[0];
    }
}

}  // namespace
