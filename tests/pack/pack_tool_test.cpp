// kindling-pack on the real launcher executables, its results read back by
// tools that share no code with it: wrestool and icotool (icoutils), objdump,
// windres and osslsigncode.
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Returns an empty string when the variable is unset, so a missing setting shows up later as a
// path under the root or an empty tool command rather than as a null dereference.
std::string Env(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

std::string Tool() { return Env("KINDLING_PACK"); }
std::string Dist() { return Env("KINDLING_DIST"); }
std::string Fixtures() { return Env("KINDLING_PACK_FIXTURES"); }

// Wraps text in single quotes for the POSIX shell, and turns each embedded quote into close-quote,
// escaped quote, reopen: it's becomes 'it'\''s'. Every path and value passed to Shell or Output
// goes through this.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Result of one shell command. exitCode stays -1 when the command could not be started or did not
// end with a normal exit.
struct Ran {
    int exitCode = -1;
    std::string output;  // standard output, then the standard error
};

// Runs the command through popen with standard error merged into the pipe, so output holds both
// streams for the messages the tests look for. It reads until end of stream before pclose.
Ran Shell(const std::string& command) {
    Ran ran;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return ran;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.output.append(buffer, got);
    int status = pclose(pipe);
    // A child killed by a signal has no exit status, so it reports -1 like a failed popen.
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// Standard output alone, for readers that write binary data there.
std::string Output(const std::string& command) {
    // Standard error goes to /dev/null so it cannot mix into binary data such as an extracted
    // icon. The exit status is ignored: a failing reader just gives whatever it printed, often
    // nothing.
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    pclose(pipe);
    return out;
}

// Reads in binary mode so PE and icon bytes stay as they are. A missing file yields an empty
// string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next command reads it.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Lists entry names without . and .., in readdir order, which is unsorted. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Fresh folder under /tmp for one test or one loop pass, removed with everything in it when the
// object goes out of scope.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/kindling-pack-XXXXXX";
        // mkdtemp replaces the X characters in pattern in place, so pattern holds the created path
        // on success. On failure the path is empty.
        path_ = mkdtemp(pattern) ? pattern : "";
    }
    // Removes the folder through the shell, which also deletes the subfolders that the tests
    // create.
    ~TempDir() { Shell("rm -rf " + Quote(path_)); }
    // dir / "a.exe" gives the full path of a file inside the folder. Nothing is created.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// One launcher build: a label for SCOPED_TRACE, its path under the dist folder, and the objdump
// that reads its architecture.
struct Launcher {
    const char* name;
    const char* exe;
    const char* objdump;
};

// Each test that loops over this table runs once per build, so the four 32-bit and 64-bit, GUI and
// console executables get the same checks.
const Launcher kLaunchers[] = {
    {"win32 GUI", "win32/kindling.exe", "i686-w64-mingw32-objdump"},
    {"win32 console", "win32/kindlingc.exe", "i686-w64-mingw32-objdump"},
    {"win64 GUI", "win64/kindling.exe", "x86_64-w64-mingw32-objdump"},
    {"win64 console", "win64/kindlingc.exe", "x86_64-w64-mingw32-objdump"},
};

std::string Input(const Launcher& launcher) { return Dist() + "/" + launcher.exe; }

// Each option value is already quoted for the shell, and each entry starts with a space so it can
// be appended directly to the command Brand builds.
const char kBrandOptions[] =
    " --name 'Acme Editor' --company 'Acme Ltd' --version 2.1.0 --description 'Acme Editor Pro'"
    " --copyright '(c) 2026 Acme Ltd' --execution-level asInvoker --dpi-aware permonitorv2";

// Runs kindling-pack to read exe and write out. The more argument is raw shell text appended after
// --out; passing "" runs it with no branding options at all.
Ran Brand(const std::string& exe, const std::string& out, const std::string& more = kBrandOptions) {
    return Shell(Quote(Tool()) + " --exe " + Quote(exe) + " --out " + Quote(out) + more);
}

// Each section's bytes by name, as objdump's section table places them.
struct SectionBytes {
    std::string name;
    std::string bytes;
};

// Splits a PE into sections by running objdump -h and cutting each section's size bytes at its
// file offset out of the file read into memory. The order follows objdump's table, so the test can
// compare sections by position.
std::vector<SectionBytes> Sections(const std::string& objdump, const std::string& file) {
    std::vector<SectionBytes> sections;
    std::string content = ReadFile(file);
    std::istringstream table(Output(objdump + " -h " + Quote(file)));
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string index, name, size, vma, lma, offset;
        // Keeps only rows whose first field is a number. That drops the column header line and the
        // flag lines under each row; the columns read are Idx, Name, Size, VMA, LMA and File off.
        if (!(fields >> index >> name >> size >> vma >> lma >> offset) || index.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // objdump prints size and file offset in hex.
        size_t at = std::stoul(offset, nullptr, 16), length = std::stoul(size, nullptr, 16);
        // .bss has no bytes in the file.
        sections.push_back({name, at == 0 ? std::string() : content.substr(at, length)});
    }
    return sections;
}

// Every resource of the file as "type/name/language" and its raw bytes.
std::vector<std::pair<std::string, std::string>> Resources(const std::string& file) {
    // Each line of wrestool -l starts with its type, name and language options; those three tokens
    // become the key, and the same key is passed back to wrestool -x to extract that single
    // resource.
    std::vector<std::pair<std::string, std::string>> resources;
    std::istringstream list(Output("wrestool -l " + Quote(file)));
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        std::string type, name, language;
        fields >> type >> name >> language;
        std::string key = type + " " + name + " " + language;
        resources.push_back({key, Output("wrestool -x --raw " + key + " " + Quote(file))});
    }
    return resources;
}

// Brands each launcher with every option and an icon, then checks the result through tools that
// parse PE files on their own: wrestool and icotool for the icons, windres for version and
// manifest, objdump for headers and osslsigncode for the checksum.
TEST(PackBrand, TheNewIconAndVersionAreWhatIndependentReadersFind) {
    std::string ico = ReadFile(Fixtures() + "/brand.ico");
    // A fixture smaller than this means KINDLING_PACK_FIXTURES does not point at the real icon,
    // and the path is printed.
    ASSERT_GT(ico.size(), 1000u) << Fixtures();
    for (const Launcher& launcher : kLaunchers) {
        SCOPED_TRACE(launcher.name);
        TempDir dir;
        std::string out = dir / "Acme.exe";
        Ran ran = Brand(Input(launcher), out, std::string(kBrandOptions) + " --icon " + Quote(Fixtures() + "/brand.ico"));
        ASSERT_EQ(ran.exitCode, 0) << ran.output;

        // wrestool rebuilds an .ico from the group and its icons: the file we
        // gave, image for image (it appends the group's bytes once more).
        std::string group = Output("wrestool -x --type=14 --name=100 " + Quote(out));
        // Only the prefix is compared, because wrestool's rebuilt .ico has the group's bytes
        // appended after the images.
        EXPECT_EQ(group.substr(0, ico.size()), ico);
        WriteFile(dir / "group.ico", group);
        // icotool -l prints one line per image with its --width and --height, so the two finds
        // prove that the smallest and largest images both came through.
        std::string listed = Output("icotool -l " + Quote(dir / "group.ico"));
        EXPECT_NE(listed.find("--width=16 --height=16"), std::string::npos) << listed;
        EXPECT_NE(listed.find("--width=256 --height=256"), std::string::npos) << listed;
        // The launcher's two old icons are gone, not left beside the new ones.
        EXPECT_EQ(Output("wrestool -l --type=3 " + Quote(out)).find("--name=4"), std::string::npos);

        std::string rc = Output("x86_64-w64-mingw32-windres -i " + Quote(out) + " -O rc");
        for (const char* expected : {"FILEVERSION 2, 1, 0, 0", "PRODUCTVERSION 2, 1, 0, 0",
                                     "VALUE \"ProductName\", \"Acme Editor\"",
                                     "VALUE \"FileDescription\", \"Acme Editor Pro\"",
                                     "VALUE \"CompanyName\", \"Acme Ltd\"",
                                     "VALUE \"LegalCopyright\", \"(c) 2026 Acme Ltd\"",
                                     "VALUE \"FileVersion\", \"2.1.0\"", "VALUE \"ProductVersion\", \"2.1.0\"",
                                     "VALUE \"OriginalFilename\", \"Acme.exe\"", "VALUE \"InternalName\", \"Acme\"",
                                     "VALUE \"Translation\", 0x409, 1200",
                                     "requestedExecutionLevel level=\"\"asInvoker\"\"",
                                     "PerMonitorV2, PerMonitor</dpiAwareness>", "true/pm</dpiAware>",
                                     "version=\"\"2.1.0.0\"\""})
            EXPECT_NE(rc.find(expected), std::string::npos) << expected;
        // The trailing quote matches the end of an rc string value, so this finds the launcher's
        // own description only if it survived as a whole value.
        EXPECT_EQ(rc.find("Kindling Java launcher\""), std::string::npos) << "the old description stayed";

        std::string headers = Output(std::string(launcher.objdump) + " -p " + Quote(out));
        EXPECT_NE(headers.find("Resource Directory [.rsrc]"), std::string::npos) << headers;
        // verify reports the PE checksum even for an unsigned file, so the first check makes sure
        // the line exists before the next two check that it holds no mismatch.
        Ran verify = Shell("osslsigncode verify " + Quote(out));
        EXPECT_NE(verify.output.find("PE checksum"), std::string::npos) << verify.output;
        // osslsigncode 2.9 says "invalid PE checksum", 2.5 "MISMATCH".
        EXPECT_EQ(verify.output.find("invalid PE checksum"), std::string::npos) << verify.output;
        EXPECT_EQ(verify.output.find("MISMATCH"), std::string::npos) << verify.output;
    }
}

// Apart from .rsrc, every section of the branded file must match the input byte for byte, and
// every resource outside the branded types must keep the same key and the same bytes.
TEST(PackBrand, EverythingButTheBrandedResourcesStaysByteForByte) {
    for (const Launcher& launcher : kLaunchers) {
        SCOPED_TRACE(launcher.name);
        TempDir dir;
        std::string out = dir / "Acme.exe";
        ASSERT_EQ(Brand(Input(launcher), out, std::string(kBrandOptions) + " --icon " + Quote(Fixtures() + "/brand.ico"))
                      .exitCode,
                  0);
        // The same objdump reads input and output, and the sections are paired by index, so a
        // section that is added, dropped or reordered fails on the size or on the names.
        std::vector<SectionBytes> before = Sections(launcher.objdump, Input(launcher));
        std::vector<SectionBytes> after = Sections(launcher.objdump, out);
        ASSERT_EQ(before.size(), after.size());
        // A launcher has more than a handful of sections; fewer than five here means objdump's
        // table was not parsed.
        ASSERT_GE(before.size(), 5u);
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(before[i].name, after[i].name);
            if (before[i].name != ".rsrc") {
                EXPECT_TRUE(before[i].bytes == after[i].bytes) << before[i].name;
            }
        }
        // Code, string tables and dialogs: the branded types are 3, 14, 16 and 24.
        auto oldResources = Resources(Input(launcher));
        auto newResources = Resources(out);
        size_t kept = 0;
        for (const auto& resource : oldResources) {
            const std::string& key = resource.first;
            if (key.find("--type=3 ") == 0 || key.find("--type=14 ") == 0 || key.find("--type=16 ") == 0 ||
                key.find("--type=24 ") == 0)
                continue;
            ++kept;
            bool found = false;
            // Each kept resource must appear in the new file under the same type, name and
            // language with identical raw bytes; where it sits in .rsrc does not matter.
            for (const auto& now : newResources) found = found || (now.first == key && now.second == resource.second);
            EXPECT_TRUE(found) << key;
        }
        // A count of zero would pass the loop vacuously, so this check proves the kept resources
        // were really listed and compared.
        EXPECT_GE(kept, 6u) << "the dialogs and string tables were not listed";
    }
}

// With no options and the same output name as the name recorded in the version block, nothing has
// to change, and the output must equal the input exactly.
TEST(PackBrand, AnEmptyBrandingUnderTheSameNameGivesTheInputBack) {
    for (const Launcher& launcher : kLaunchers) {
        SCOPED_TRACE(launcher.name);
        TempDir dir;
        // Both executables' version blocks name kindling.exe.
        std::string name = "kindling.exe";
        ASSERT_EQ(Brand(Input(launcher), dir / name, "").exitCode, 0);
        EXPECT_TRUE(ReadFile(dir / name) == ReadFile(Input(launcher)));
    }
}

// A 32-bit icon bitmap of one colour, every pixel opaque.
std::string Bitmap(int size, uint32_t bgra) {
    // Builds a 40-byte BITMAPINFOHEADER. The height is doubled because an icon bitmap holds the
    // colour image followed by the AND mask.
    std::string image(40, '\0');
    // Writes value little-endian into bytes bytes starting at offset at.
    auto put = [&image](size_t at, uint32_t value, int bytes) {
        for (int b = 0; b < bytes; ++b) image[at + b] = static_cast<char>(value >> (8 * b));
    };
    // Header size 40, width size, height 2 × size, one plane, 32 bits per pixel; the remaining
    // header fields stay zero.
    put(0, 40, 4), put(4, size, 4), put(8, size * 2, 4), put(12, 1, 2), put(14, 32, 2);
    // size × size pixels of four bytes each, copied from bgra in host byte order.
    for (int i = 0; i < size * size; ++i) image.append(reinterpret_cast<const char*>(&bgra), 4);
    // All-zero AND mask, one bit per pixel, with rows padded to 32 bits. For size 16 that is 4
    // bytes × 16 rows = 64 bytes, giving 40 + 1024 + 64 = 1128 bytes in all; for size 128 it is 40
    // + 65536 + 2048 = 67624 bytes.
    return image + std::string(static_cast<size_t>((size + 31) / 32 * 4 * size), '\0');
}

// Builds an .ico file in memory: a 6-byte header, one 16-byte entry per image, then the image data
// in the same order.
std::string IcoFile(const std::vector<std::pair<int, std::string>>& images) {
    // Reserved 0 and type 1 (icon). The count is written as one byte with a zero high byte, so it
    // covers fewer than 256 images.
    std::string directory("\0\0\1\0", 4), data;
    directory += static_cast<char>(images.size()), directory += '\0';
    // The first image begins right after the directory: with two images at 6 + 32 = 38, and the
    // second at 38 + 1128 = 1166 when the first is a 16-pixel Bitmap.
    size_t offset = 6 + 16 * images.size();
    for (const auto& image : images) {
        std::string entry(16, '\0');
        // Width and height are single bytes, and 256 wraps to 0, which is how .ico writes 256.
        entry[0] = entry[1] = static_cast<char>(image.first % 256);
        // One plane and 32 bits per pixel, matching what Bitmap writes.
        entry[4] = 1, entry[6] = 32;
        for (int b = 0; b < 4; ++b) {
            entry[8 + b] = static_cast<char>(image.second.size() >> (8 * b));
            entry[12 + b] = static_cast<char>((offset + data.size()) >> (8 * b));
        }
        directory += entry;
        data += image.second;
    }
    return directory + data;
}

// Enlarging the icon makes .rsrc larger than the room it had, so .reloc has to move. The test
// checks that its bytes, its data-directory entry and the relocations objdump decodes all follow
// it.
TEST(PackBrand, AGrownResourceSectionMovesTheRelocations) {
    // A 128-pixel bitmap takes 66 KB: .rsrc runs pages past where .reloc was.
    TempDir dir;
    WriteFile(dir / "big.ico", IcoFile({{16, Bitmap(16, 0xFFFF00FF)}, {128, Bitmap(128, 0xFF00FF00)}}));
    for (const Launcher& launcher : kLaunchers) {
        SCOPED_TRACE(launcher.name);
        // The same output name is reused in each loop pass; the tool writes it again from the
        // current launcher each time.
        std::string out = dir / "Big.exe";
        Ran ran = Brand(Input(launcher), out, " --icon " + Quote(dir / "big.ico"));
        ASSERT_EQ(ran.exitCode, 0) << ran.output;
        std::vector<SectionBytes> before = Sections(launcher.objdump, Input(launcher));
        std::vector<SectionBytes> after = Sections(launcher.objdump, out);
        // After the move, .reloc must still be the last section, and since the input's last
        // section is compared with it, this also assumes .reloc is last in the input.
        ASSERT_EQ(after.back().name, ".reloc");
        EXPECT_TRUE(after.back().bytes == before.back().bytes);
        auto sizeOfImage = [&](const std::string& file) {
            std::string headers = Output(std::string(launcher.objdump) + " -p " + Quote(file));
            size_t at = headers.find("SizeOfImage");
            // Skips the 11 characters of "SizeOfImage" and parses the hex value after them. stoul
            // skips the leading spaces; a missing field gives 0.
            return at == std::string::npos ? 0ul : std::stoul(headers.substr(at + 11), nullptr, 16);
        };
        // 0xC000 is twelve 4 KB pages, well short of the 66 KB the 128-pixel image adds, so the
        // image must have grown by about that much.
        EXPECT_GE(sizeOfImage(out), sizeOfImage(Input(launcher)) + 0xC000);
        // The directory entry points at the moved section.
        std::string headers = Output(std::string(launcher.objdump) + " -p " + Quote(out));
        std::string table = Output(std::string(launcher.objdump) + " -h " + Quote(out));
        // Entry 5 of the data directory is the base relocation table. The strings searched for are
        // 8 and 9 characters long, which are the offsets used below to reach the numbers after
        // them.
        size_t entry = headers.find("Entry 5 "), base = headers.find("ImageBase"), reloc = table.find(" .reloc ");
        ASSERT_TRUE(entry != std::string::npos && base != std::string::npos && reloc != std::string::npos) << headers;
        std::istringstream relocFields(table.substr(reloc));
        std::string name, size, vma;
        relocFields >> name >> size >> vma;
        // objdump -h prints VMAs including the image base, while directory entries hold RVAs, so
        // base plus RVA must equal the .reloc VMA.
        EXPECT_EQ(std::stoull(headers.substr(base + 9), nullptr, 16) + std::stoull(headers.substr(entry + 8), nullptr, 16),
                  std::stoull(vma, nullptr, 16));
        // objdump reads the relocations from the moved section.
        std::string relocations = Output(std::string(launcher.objdump) + " -p " + Quote(out) + " | grep -c 'reloc '");
        std::string oldRelocations = Output(std::string(launcher.objdump) + " -p " + Quote(Input(launcher)) + " | grep -c 'reloc '");
        EXPECT_EQ(relocations, oldRelocations);
        // More than 10 rules out two empty counts that compare equal.
        EXPECT_GT(atoi(relocations.c_str()), 10);
        // Extracts the icon group again and checks through icotool that the 128-pixel image is in
        // it.
        std::string group = Output("wrestool -x --type=14 --name=100 " + Quote(out));
        WriteFile(dir / "back.ico", group);
        EXPECT_NE(Output("icotool -l " + Quote(dir / "back.ico")).find("--width=128"), std::string::npos);
        Ran verify = Shell("osslsigncode verify " + Quote(out));
        // osslsigncode 2.9 says "invalid PE checksum", 2.5 "MISMATCH".
        EXPECT_EQ(verify.output.find("invalid PE checksum"), std::string::npos) << verify.output;
        EXPECT_EQ(verify.output.find("MISMATCH"), std::string::npos) << verify.output;
    }
}

// --ini copies the given file next to the output, named after the output with only the last
// extension replaced: Acme.App.exe gives Acme.App.ini. The tool's report names the copy.
TEST(PackBrand, TheIniGoesBesideTheOutputUnderItsName) {
    TempDir dir;
    WriteFile(dir / "source.ini", "[Java Runtime Environment]\r\nMain Class=a.B\r\n");
    Ran ran = Brand(Input(kLaunchers[0]), dir / "Acme.App.exe", " --ini " + Quote(dir / "source.ini"));
    ASSERT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(ReadFile(dir / "Acme.App.ini"), ReadFile(dir / "source.ini"));
    EXPECT_NE(ran.output.find("Acme.App.ini"), std::string::npos) << ran.output;
}

// SetUp makes a throwaway self-signed certificate and key that Sign signs with and Verify trusts
// as its CA.
class PackSign : public ::testing::Test {
protected:
    void SetUp() override {
        // -nodes leaves the key without a passphrase so osslsigncode can use it unattended. The
        // key and certificate go into dir, which already exists because members are constructed
        // before SetUp runs.
        Ran made = Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Kindling-Pack-Test -keyout " +
                         Quote(dir / "key.pem") + " -out " + Quote(dir / "cert.pem"));
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    Ran Sign(const std::string& in, const std::string& out) {
        // osslsigncode will not overwrite a file.
        return Shell("rm -f " + Quote(out) + " && osslsigncode sign -certs " + Quote(dir / "cert.pem") + " -key " + Quote(dir / "key.pem") +
                     " -in " + Quote(in) + " -out " + Quote(out));
    }
    Ran Verify(const std::string& file) {
        return Shell("osslsigncode verify -CAfile " + Quote(dir / "cert.pem") + " " + Quote(file));
    }
    // Lives as long as the fixture, so the key, the certificate and every output of a test are
    // removed together at its end.
    TempDir dir;
};

// A branded launcher has to sign and verify cleanly, proving the rewritten headers and the
// checksum are well enough formed for Authenticode.
TEST_F(PackSign, ABrandedExecutableCanBeSignedAndVerified) {
    for (const Launcher& launcher : kLaunchers) {
        SCOPED_TRACE(launcher.name);
        ASSERT_EQ(Brand(Input(launcher), dir / "Acme.exe", std::string(kBrandOptions) + " --icon " +
                                                               Quote(Fixtures() + "/brand.ico"))
                      .exitCode,
                  0);
        Ran signed_ = Sign(dir / "Acme.exe", dir / "Acme-signed.exe");
        ASSERT_EQ(signed_.exitCode, 0) << signed_.output;
        Ran verified = Verify(dir / "Acme-signed.exe");
        EXPECT_EQ(verified.exitCode, 0) << verified.output;
        EXPECT_NE(verified.output.find("Succeeded"), std::string::npos) << verified.output;
    }
}

// kindling-pack must remove an existing signature rather than leave one that no longer matches,
// and must say that it did.
TEST_F(PackSign, ASignedInputLosesItsSignatureAndSaysSo) {
    for (const Launcher& launcher : kLaunchers) {
        SCOPED_TRACE(launcher.name);
        ASSERT_EQ(Sign(Input(launcher), dir / "signed.exe").exitCode, 0);
        ASSERT_EQ(Verify(dir / "signed.exe").exitCode, 0);
        std::string name = "kindling.exe";
        // The empty branding under the version block's own name should give back exactly the
        // unsigned launcher once the signature is removed.
        Ran ran = Brand(dir / "signed.exe", dir / name, "");
        ASSERT_EQ(ran.exitCode, 0) << ran.output;
        EXPECT_NE(ran.output.find("removed the Authenticode signature"), std::string::npos) << ran.output;
        // Certificate, its padding and the directory entry gone: the unsigned file again.
        EXPECT_TRUE(ReadFile(dir / name) == ReadFile(Input(launcher)));
        // With the branding options as well, the output must carry no signature and still have a
        // correct PE checksum.
        Ran branded = Brand(dir / "signed.exe", dir / "Acme.exe", kBrandOptions);
        ASSERT_EQ(branded.exitCode, 0) << branded.output;
        Ran verified = Verify(dir / "Acme.exe");
        EXPECT_NE(verified.output.find("No signature found"), std::string::npos) << verified.output;
        EXPECT_EQ(verified.output.find("invalid PE checksum"), std::string::npos) << verified.output;
        EXPECT_EQ(verified.output.find("MISMATCH"), std::string::npos) << verified.output;
    }
}

// A file that is not a launcher, or an option that cannot be applied: the
// reason on the standard error, a non-zero exit code, and nothing written.
TEST(PackRefuse, ForeignOrDamagedInputsLeaveNoOutput) {
    // Each case writes its input and output here, and the out folder is checked after every case.
    TempDir dir;
    // The win64 GUI launcher is the base for the damaged inputs.
    std::string exe = ReadFile(Input(kLaunchers[2]));
    ASSERT_GT(exe.size(), 90000u);
    std::string otherMachine = exe;
    // Bytes 0x3C and 0x3D hold the little-endian offset of the PE signature. The machine field
    // follows the four signature bytes, at pe + 4.
    size_t pe = static_cast<uint8_t>(exe[0x3C]) | static_cast<uint8_t>(exe[0x3D]) << 8;
    otherMachine[pe + 4] = '\x64', otherMachine[pe + 5] = '\xAA';  // ARM64
    std::string ico = ReadFile(Fixtures() + "/brand.ico");
    struct Case {
        const char* name;
        std::string input;  // empty: the launcher itself
        std::string options;
        std::string icon;   // written as bad.ico when not empty
        int exitCode;
        const char* says;
    };
    // Exit code 3 marks input or option values that cannot be applied, and 2 marks a malformed
    // command line. The text in says must appear somewhere in the combined output. The
    // section-table cut keeps the 4-byte signature, the 20-byte file header, the 0xF0-byte PE32+
    // optional header and one 40-byte section header.
    const Case cases[] = {
        {"empty file", std::string("\0", 0), "", "", 3, "no MZ header"},
        {"a text file", "hello, world\n", "", "", 3, "no MZ header"},
        {"the Linux launcher", ReadFile(Dist() + "/linux/kindling"), "", "", 3, "no MZ header"},
        {"cut in the headers", exe.substr(0, 0x100), "", "", 3, "cut short"},
        {"cut in the section table", exe.substr(0, pe + 24 + 0xF0 + 40), "", "", 3, "cut short"},
        {"cut in the middle", exe.substr(0, exe.size() / 2), "", "", 3, "cut short"},
        {"cut by one byte", exe.substr(0, exe.size() - 1), "", "", 3, "cut short"},
        {"another machine", otherMachine, "", "", 3, "not an x86 or x64 executable"},
        {"a program without the launcher's icon", ReadFile(Dist() + "/win64/kindling-pack.exe"), "", "", 3,
         "no resources"},
        {"an icon file cut short", "", "", ico.substr(0, ico.size() - 100), 3, "lies outside it"},
        {"not an icon file", "", "", "GIF89a........", 3, "not an icon file"},
        {"a version of five numbers", "", " --version 1.2.3.4.5", "", 3, "1 to 4 numbers"},
        {"a version part too large", "", " --version 1.65536", "", 3, "1 to 4 numbers"},
        {"an unknown execution level", "", " --execution-level admin", "", 3, "asInvoker, highestAvailable"},
        {"an unknown DPI awareness", "", " --dpi-aware yes", "", 3, "permonitorv2"},
        {"an unknown option", "", " --colour red", "", 2, "unknown option --colour"},
        {"an option without its value", "", " --name", "", 2, "--name needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string input = Input(kLaunchers[2]);
        // An empty input field normally means the launcher itself, so the empty-file case is
        // picked out by its name to write a zero-byte file instead.
        if (!c.input.empty() || std::string(c.name) == "empty file") {
            input = dir / "input.exe";
            WriteFile(input, c.input);
        }
        std::string options = c.options;
        if (!c.icon.empty()) {
            WriteFile(dir / "bad.ico", c.icon);
            options += " --icon " + Quote(dir / "bad.ico");
        }
        // The output goes into its own subfolder so that any file left behind, including a
        // temporary one, shows up in FolderNames.
        std::string out = dir / "out/Acme.exe";
        Shell("mkdir -p " + Quote(dir / "out"));
        Ran ran = Brand(input, out, options);
        EXPECT_EQ(ran.exitCode, c.exitCode) << ran.output;
        EXPECT_NE(ran.output.find(c.says), std::string::npos) << ran.output;
        // gtest evaluates the streamed message only on failure, so front() only runs when the
        // folder is not empty.
        EXPECT_TRUE(FolderNames(dir / "out").empty()) << "left behind: " << FolderNames(dir / "out").front();
    }
}

// A folder in the place of the output makes the final rename fail. Exit code 4 and "cannot rename"
// are expected, and the folder itself must be the only entry left, so no partly written file
// remains.
TEST(PackRefuse, AnOutputThatCannotBeWrittenLeavesNoTemporaryFile) {
    TempDir dir;
    Shell("mkdir -p " + Quote(dir / "Acme.exe"));  // a folder where the file should go
    Ran ran = Brand(Input(kLaunchers[0]), dir / "Acme.exe", "");
    EXPECT_EQ(ran.exitCode, 4) << ran.output;
    EXPECT_NE(ran.output.find("cannot rename"), std::string::npos) << ran.output;
    EXPECT_EQ(FolderNames(dir.Path()).size(), 1u);
}

// --check: what the launcher would make of an INI, and nothing written.
TEST(PackCheck, ReportsWhatTheLauncherWouldMisread) {
    // Each key here is one the check accepts. The paths it names exist only because the loop below
    // creates app/lib/app.jar and app/runtime.
    const std::string good =
        "[Java Runtime Environment]\r\nMain Class=com.acme.App\r\nMinimum Version=11\r\nMaximum Version=any\r\n"
        "JRE Path=%KP_EXE_DIR%\\runtime\r\nPreferred versions=17;21\r\n[Class Path]\r\nClass Path=lib\\app.jar;lib\\*\r\n"
        "[Application]\r\nFailure Check=yes\r\nSingle Instance=yes\r\n";
    // says lists every text that must appear in the output; other findings may appear as well.
    struct Case {
        const char* name;
        std::string ini;
        int exitCode;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"a good file", good, 0, {"the launcher reads it as written"}},
        {"an unknown key", good + "[Application]\r\nSingle Instanse=yes\r\n", 1,
         {"[Application] Single Instanse: not a key the launcher reads"}},
        {"an unknown section", good + "[Splash]\r\nImage=a.bmp\r\n", 1, {"[Splash]: not a section the launcher reads"}},
        {"no Maximum Version",
         "[Java Runtime Environment]\r\nMain Class=a.B\r\n[Class Path]\r\nClass Path=lib\\app.jar\r\n", 1,
         {"Maximum Version: missing"}},
        {"versions that do not parse",
         "[Java Runtime Environment]\r\nMain Class=a.B\r\nMinimum Version=eleven\r\nMaximum Version=any\r\n"
         "Preferred versions=17;x\r\n",
         1, {"Minimum Version=eleven: not a version", "\"x\" is not a version"}},
        {"a path that is not there", good + "[Display]\r\nSplash Screen=splash.bmp\r\n", 1,
         {"[Display] Splash Screen: splash.bmp does not exist"}},
        {"a class path entry that is not there",
         "[Java Runtime Environment]\r\nMain Class=a.B\r\nMaximum Version=any\r\n[Class Path]\r\nClass Path=lib\\app.jar;lib\\gone.jar\r\n",
         1, {"[Class Path] Class Path: lib\\gone.jar does not exist"}},
        {"a value in the wrong case",
         "[Java Runtime Environment]\r\nMain Class=a.B\r\nMaximum Version=any\r\n[Class Path]\r\nClass Path=lib\\app.jar\r\n"
         "[Application]\r\nSingle Instance=Yes\r\n",
         1, {"Single Instance=Yes: only \"yes\" exactly turns it on"}},
        {"an unknown JVM Type",
         "[Java Runtime Environment]\r\nMain Class=a.B\r\nMaximum Version=1.8.x.y.z\r\nJVM Type=fast\r\n[Class Path]\r\n"
         "Class Path=lib\\app.jar\r\n",
         1, {"JVM Type=fast: neither server nor favor_server"}},
        {"no main class", "[Java Runtime Environment]\r\nMaximum Version=any\r\n", 1, {"Main Class: missing"}},
        // Keys added since the first check: a modular application with Fast Start.
        {"a main module instead of a main class",
         "[Java Runtime Environment]\r\nMain Module=com.acme.app\r\nMaximum Version=any\r\n[Class Path]\r\n"
         "Module Path=lib\r\n[Application]\r\nFast Start=yes\r\n",
         0, {"the launcher reads it as written"}},
        {"a module path entry that is not there",
         "[Java Runtime Environment]\r\nMain Module=com.acme.app\r\nMaximum Version=any\r\n[Class Path]\r\n"
         "Module Path=lib;mods\r\n",
         1, {"[Class Path] Module Path: mods does not exist"}},
    };
    // --check reads the INI and reports problems: exit 0 when it has none, 1 when it has any.
    // Paths are checked against the folder of --out, which is why app/lib and app/runtime are
    // created.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Shell("mkdir -p " + Quote(dir / "app/lib") + " " + Quote(dir / "app/runtime") + " && touch " +
              Quote(dir / "app/lib/app.jar"));
        WriteFile(dir / "acme.ini", c.ini);
        std::vector<std::string> before = FolderNames(dir.Path());
        // The output path only sets the folder that the INI's relative paths are checked against;
        // nothing may be written there.
        Ran ran = Shell(Quote(Tool()) + " --check " + Quote(dir / "acme.ini") + " --out " + Quote(dir / "app/Acme.exe"));
        EXPECT_EQ(ran.exitCode, c.exitCode) << ran.output;
        for (const std::string& said : c.says) EXPECT_NE(ran.output.find(said), std::string::npos) << said << "\n" << ran.output;
        // Comparing the listings before and after proves the check created no file beside the INI,
        // and the next line shows that the executable was not made.
        EXPECT_EQ(FolderNames(dir.Path()), before);
        EXPECT_FALSE(Exists(dir / "app/Acme.exe"));
    }
}

}  // namespace
