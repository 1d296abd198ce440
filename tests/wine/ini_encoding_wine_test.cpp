// The real executable reads its INI file in whichever encoding the file has:
// the VM gets the class path in its code page all the same.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_with_double.h"
#include "wine_support.h"

namespace {

// Converts UTF-8 to the active ANSI code page by way of UTF-16. The first WideCharToMultiByte
// call, given a null buffer, returns the byte count needed, and the second call fills a string of
// exactly that size. Empty input gives an empty string.
std::string Ansi(const std::string& utf8) {
    std::wstring wide = Utf8ToWide(utf8);
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                    nullptr);
    std::string ansi(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0], bytes, nullptr, nullptr);
    return ansi;
}

// UTF-16 with its byte order mark.
std::string Utf16(const std::string& utf8, bool bigEndian) {
    // The two-byte mark decides the order used for every unit that follows.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t unit : Utf8ToWide(utf8)) {
        // Each UTF-16 unit is split into its two bytes, so U+00F6 becomes F6 00 in little endian
        // and 00 F6 in big endian.
        char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

class IniEncodings : public AppWithDouble {
protected:
    void SetUp() override {
        AppWithDouble::SetUp();
        if (HasFatalFailure()) return;
        WriteFileBytes(java / "world.txt", "class com/example/App\nmain=return\n");
    }
};

TEST_F(IniEncodings, TheClassPathReachesTheVmInItsCodePageWhateverTheFilesEncoding) {
    const std::string jar = u8"C:\\apps\\J\u00F6rg\\app.jar";
    // If the code page has no character for this one, Ansi would substitute another and every case
    // would compare the wrong bytes, so the test stops here with the reason.
    ASSERT_EQ(AnsiToUtf8(Ansi(jar)), jar) << "the code page has no \u00F6";
    const std::string ini = "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                            "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=" + jar + "\r\n";
    // The same INI text is written in five encodings, and every case expects the class path
    // converted to the code page with Ansi.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"ANSI", Ansi(ini)},
        {"UTF-8", ini},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + ini},
        {"UTF-16LE", Utf16(ini, false)},
        {"UTF-16BE", Utf16(ini, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(app / "run.ini", c.bytes);
        // Deleting the previous case's record keeps a run that never reaches the VM from passing
        // on stale output.
        DeleteFileA((java / "world.txt.record").c_str());
        auto result = RunProgram(app / "run.exe", "run.exe", app.Path());
        // A hung run stops the loop before any record is read.
        ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
        EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
        std::string record = ReadFileBytes(java / "world.txt.record");
        EXPECT_EQ(RecordValues(record, "option"),
                  (std::vector<std::string>{"-Djava.class.path=" + Ansi(jar), "-Dsun.java.command=com.example.App"}))
            << record;
    }
}

}  // namespace
