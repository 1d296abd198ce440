// The launcher's own INI reader: the profile functions' rules, every encoding
// a file may have, and a write that leaves every other byte as it was.
#include "framework/ini_text.h"

#include <string>

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/profile_cases.h"

namespace {

class IniTextTest : public WithFakeSystem {
protected:
    // Passes the byte count explicitly, so the NUL bytes of UTF-16 input are not taken as the end
    // of the text.
    static IniText Loaded(const std::string& bytes) {
        IniText text;
        text.Load(String(bytes.data(), static_cast<int>(bytes.size())));
        return text;
    }
    // Applies one write to a freshly loaded copy and returns the output bytes, failing the check
    // if Edited reports false. The length is used because UTF-16 output holds NUL bytes.
    static std::string Edited(const std::string& bytes, const char* section, const char* key, const char* value) {
        String edited;
        EXPECT_TRUE(Loaded(bytes).Edited(section, key, value, edited));
        return std::string(edited.c_str(), static_cast<size_t>(edited.Length()));
    }
};

// UTF-16 with its byte order mark, of ASCII and U+00F6 only.
std::string Utf16(const std::string& latin1, bool bigEndian) {
    // Each character's zero high byte comes before it for big-endian and after it for
    // little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : latin1) {
        bytes += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return bytes;
}

TEST_F(IniTextTest, ReadsAsTheSystemsProfileFunctions) {
    // Each shared case gives the file bytes, a section, a key and the value the system's profile
    // functions return for them; the reader must return the same.
    for (const ProfileCase& c : ProfileCases()) {
        EXPECT_TRUE(std::string(Loaded(c.file).Value(c.section, c.key).c_str()) == c.value) << c.name;
    }
}

// The fake's text and code page are Latin-1: UTF-8 bytes stay as they are.
TEST_F(IniTextTest, ReadsEveryEncodingAFileMayHave) {
    // The same line is given in Latin-1 (one byte F6) and in UTF-8 (C3 B6), so the returned value
    // shows which bytes the reader kept for each encoding.
    const std::string latin1 = "[Class Path]\r\nClass Path=C:\\apps\\J\xF6rg\\app.jar\r\n";
    const std::string utf8 = "[Class Path]\r\nClass Path=C:\\apps\\J\xC3\xB6rg\\app.jar\r\n";
    const std::string asLatin1 = "C:\\apps\\J\xF6rg\\app.jar", asUtf8 = "C:\\apps\\J\xC3\xB6rg\\app.jar";
    const struct {
        const char* name;
        std::string bytes;
        IniEncoding encoding;
        std::string value;
    } cases[] = {
        {"ANSI", latin1, IniEncoding::kAnsi, asLatin1},
        {"UTF-8", utf8, IniEncoding::kUtf8, asUtf8},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8, IniEncoding::kUtf8Bom, asUtf8},
        {"UTF-16LE", Utf16(latin1, false), IniEncoding::kUtf16Le, asLatin1},
        {"UTF-16BE", Utf16(latin1, true), IniEncoding::kUtf16Be, asLatin1},
        // A lead byte without its sequence makes the whole file ANSI.
        {"ANSI that starts as UTF-8", utf8 + "; \xC3\r\n", IniEncoding::kAnsi, asUtf8},
        {"ASCII", "[Class Path]\nClass Path=a.jar\n", IniEncoding::kAscii, "a.jar"},
        {"UTF-16 with an odd last byte", Utf16("[Class Path]\nClass Path=a.jar", false) + "x", IniEncoding::kUtf16Le,
         "a.jar"},
    };
    // A UTF-8 file spoiled by a lone lead byte is read as ANSI, so its value keeps the two UTF-8
    // bytes unchanged. UTF-16 values come back as the Latin-1 bytes, and a trailing odd byte does
    // not stop the value being read.
    for (const auto& c : cases) {
        IniText text = Loaded(c.bytes);
        EXPECT_EQ(text.Encoding(), c.encoding) << c.name;
        EXPECT_EQ(text.Value("Class Path", "Class Path").c_str(), c.value) << c.name;
    }
    // A file holding only a byte order mark has no sections, so any lookup gives the empty string.
    EXPECT_STREQ(Loaded("\xFF\xFE").Value("S", "K").c_str(), "");
}

TEST_F(IniTextTest, AWriteChangesOnlyItsLineInTheFilesEncodingAndLineEnds) {
    const char* const runtime = "Java Runtime Environment";
    const struct {
        const char* name;
        std::string before;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"replaced, CRLF", "[Java Runtime Environment]\r\nJRE Path = old \r\nMain Class=A\r\n", "JRE Path", "C:\\J",
         "[Java Runtime Environment]\r\nJRE Path=C:\\J\r\nMain Class=A\r\n"},
        {"added after the section's last line, LF", "[Java Runtime Environment]\nMain Class=A\n\n[Class Path]\nx=1\n",
         "JRE Path", "/j", "[Java Runtime Environment]\nMain Class=A\nJRE Path=/j\n\n[Class Path]\nx=1\n"},
        {"added to a section the file ends in", "[Java Runtime Environment]\rMain Class=A", "JRE Path", "C:\\J",
         "[Java Runtime Environment]\rMain Class=A\rJRE Path=C:\\J"},
        {"a new section after a last line without its end", "[Other]\r\nA=1", "JRE Path", "C:\\J",
         "[Other]\r\nA=1\r\n[Java Runtime Environment]\r\nJRE Path=C:\\J\r\n"},
        {"a new file takes the platform's line end", "", "JRE Path", "C:\\J",
         "[Java Runtime Environment]\r\nJRE Path=C:\\J\r\n"},
        {"only the first of duplicate keys", "[Java Runtime Environment]\nJRE Path=a\nJRE Path=b\n", "JRE Path", "c",
         "[Java Runtime Environment]\nJRE Path=c\nJRE Path=b\n"},
        {"other bytes as they were, UTF-8 with BOM",
         "\xEF\xBB\xBF; J\xC3\xB6rg  \r\n[Java Runtime Environment]\r\nMain Class=A \t\r\n", "JRE Path",
         "C:\\J\xC3\xB6rg",
         "\xEF\xBB\xBF; J\xC3\xB6rg  \r\n[Java Runtime Environment]\r\nMain Class=A \t\r\nJRE Path=C:\\J\xC3\xB6rg\r\n"},
        {"ANSI stays ANSI", "; J\xF6rg\r\n[Java Runtime Environment]\r\nJRE Path=x\r\n", "JRE Path", "C:\\J",
         "; J\xF6rg\r\n[Java Runtime Environment]\r\nJRE Path=C:\\J\r\n"},
        {"UTF-16LE", Utf16("[Java Runtime Environment]\r\nJRE Path=old\r\nMain Class=A\r\n", false), "JRE Path",
         "C:\\J\xF6rg", Utf16("[Java Runtime Environment]\r\nJRE Path=C:\\J\xF6rg\r\nMain Class=A\r\n", false)},
        {"UTF-16BE", Utf16("[Java Runtime Environment]\nMain Class=A\n", true), "JRE Path", "C:\\J",
         Utf16("[Java Runtime Environment]\nMain Class=A\nJRE Path=C:\\J\n", true)},
        {"a new section in UTF-16 with an odd last byte", Utf16("[Other]\r\n", false) + "x", "JRE Path", "C:\\J",
         Utf16("[Other]\r\n[Java Runtime Environment]\r\nJRE Path=C:\\J\r\n", false) + "x"},
    };
    // Among the expected outputs, a replaced line loses the spaces around its '=' and value, an
    // added key goes after the section's last non-blank line, and the line end is copied from the
    // file. A file ending without a line end gets one before a new section, an empty file gets
    // CRLF, and only the first duplicate key changes. UTF-16 output keeps its byte order and its
    // odd last byte.
    for (const auto& c : cases) {
        std::string after = Edited(c.before, runtime, c.key, c.value);
        EXPECT_TRUE(after == c.after) << c.name;
        // Reading the edited bytes back must give the value just written, so the output stays in
        // an encoding the reader recognizes.
        EXPECT_STREQ(Loaded(after).Value(runtime, c.key).c_str(), c.value) << c.name;
    }
}

// The VM's code page cannot hold every name: such a value is not written.
TEST_F(IniTextTest, AValueTheAnsiFileCannotHoldIsNotWritten) {
    // The F6 byte makes the first file ANSI, and with vmReadsAscii set a UTF-8 value holding
    // U+00F6 cannot be written into it. Edited then returns false and leaves its output parameter
    // as it was.
    fake.vmReadsAscii = true;
    String edited = "untouched";
    EXPECT_FALSE(Loaded("; J\xF6rg\r\n").Edited("S", "K", "J\xC3\xB6rg", edited));
    EXPECT_STREQ(edited.c_str(), "untouched");
    EXPECT_TRUE(Loaded("; plain\r\n").Edited("S", "K", "J\xC3\xB6rg", edited)) << "an ASCII file takes UTF-8";
}

TEST_F(IniTextTest, AValueIsCutToTheBufferAsTheSystemCutsIt) {
    IniText text = Loaded("[S]\r\nK=com.example.App\r\n");
    char buffer[16];
    // A buffer of 6 takes 5 characters and the NUL and returns 5. A buffer of 16 holds all 15
    // characters of "com.example.App", and a zero-size buffer returns 0.
    EXPECT_EQ(text.Read("S", "K", buffer, 6), 5u);
    EXPECT_STREQ(buffer, "com.e");
    EXPECT_EQ(text.Read("S", "K", buffer, sizeof buffer), 15u);
    EXPECT_EQ(text.Read("S", "K", buffer, 0), 0u);
}

}  // namespace
