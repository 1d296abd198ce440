// The POSIX seam itself, on real files and threads: what the Linux product
// relies on where the Windows build has the system's own rules.
#include <gtest/gtest.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "instance/posix/posix_rendezvous.h"
#include "platform/os_files.h"
#include "platform/os_process.h"
#include "platform/os_sync.h"
#include "platform/os_text.h"
#include "platform/os_threads.h"
#include "resource.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder under /tmp and removes it afterwards. Write and Read move files
// in binary mode, so "\r\n" bytes reach the file exactly as written.
class PosixPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array. ASSERT
        // stops the test before root is used if the folder could not be made.
        char pattern[] = "/tmp/kindling-posix-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    std::string Write(const std::string& name, const std::string& text) {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream((root / name).string(), std::ios::binary) << text;
        return (root / name).string();
    }
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // size is the room passed to ReadProfileValue. It may be smaller than the 256-byte buffer so
    // that truncation can be tested. count, when given, receives the number of characters the
    // reader reports copied. The buffer is returned as a C string, so the reader must end it with
    // a terminator.
    static std::string Value(const char* section, const char* key, const std::string& file, unsigned long size = 256,
                             unsigned long* count = nullptr) {
        char buffer[256];
        unsigned long copied = os::ReadProfileValue(section, key, buffer, size, file.c_str());
        if (count) *count = copied;
        return buffer;
    }
    fs::path root;
};

// The cases show these rules. The byte order mark is skipped. CRLF and LF lines both end a line.
// Section and key names are matched ignoring case and surrounding blanks. The first matching key
// wins, so the later "Main Class=second" is never seen. Quotes are stripped only when both are
// present. A line starting with ';' defines nothing. The value keeps everything after the first
// '='.
TEST_F(PosixPlatformTest, ProfileValuesAsTheWindowsReaderHasThem) {
    std::string ini = Write("run.ini",
                            "\xEF\xBB\xBF[Other]\r\nMain Class=wrong\r\n"
                            "; a comment\r\n"
                            "[ Java Runtime Environment ]\r\n"
                            "  main class  =  com.example.App  \r\n"
                            "Quoted=\"a b\"\r\n"
                            "Half=\"a b\r\n"
                            ";Commented=x\r\n"
                            "Empty=\r\n"
                            "Equals=a=b\r\n"
                            "Main Class=second\r\n"
                            "[Class Path]\n"
                            "Class Path=lib/a.jar:lib/b.jar");
    struct Case { const char* section; const char* key; const char* value; };
    const Case cases[] = {
        {"Java Runtime Environment", "Main Class", "com.example.App"},  // names ignore case and blanks
        {"Java Runtime Environment", "Quoted", "a b"},
        {"Java Runtime Environment", "Half", "\"a b"},
        {"Java Runtime Environment", "Commented", ""},
        {"Java Runtime Environment", "Empty", ""},
        {"Java Runtime Environment", "Equals", "a=b"},
        {"Class Path", "Class Path", "lib/a.jar:lib/b.jar"},  // the last line without its line end
        {"Missing", "Main Class", ""},
        {"other", "MAIN CLASS", "wrong"},  // the section after the byte order mark
    };
    // The key goes into the failure message, so the failing row can be told apart.
    for (const Case& c : cases) EXPECT_EQ(Value(c.section, c.key, ini), c.value) << c.key;
    unsigned long count = 0;
    // With a size of 6, five characters "com.e" and the terminator fit, and the count returned is
    // 5, that is size - 1.
    EXPECT_EQ(Value("Java Runtime Environment", "Main Class", ini, 6, &count), "com.e");
    EXPECT_EQ(count, 5u);  // size - 1: the caller reads again with more room
    // A file that does not exist reads as an empty value.
    EXPECT_EQ(Value("Java Runtime Environment", "Main Class", (root / "none.ini").string()), "");
}

// An existing key is replaced in place, and the blank line and the other section stay as they
// were. A new key is appended at the end of its section, here the last one in the file. A file
// that does not exist is created with the section header and the key.
TEST_F(PosixPlatformTest, WrittenValuesReplaceOrJoinTheirSection) {
    std::string ini = Write("run.ini", "[Java Runtime Environment]\nMain Class=A\nJRE Path=/old\n\n[Class Path]\nClass Path=x\n");
    ASSERT_TRUE(os::WriteProfileValue("Java Runtime Environment", "JRE Path", "/opt/jre", ini.c_str()));
    EXPECT_EQ(Read(ini), "[Java Runtime Environment]\nMain Class=A\nJRE Path=/opt/jre\n\n[Class Path]\nClass Path=x\n");
    ASSERT_TRUE(os::WriteProfileValue("Class Path", "Other", "1", ini.c_str()));
    EXPECT_EQ(Read(ini),
              "[Java Runtime Environment]\nMain Class=A\nJRE Path=/opt/jre\n\n[Class Path]\nClass Path=x\nOther=1\n");
    std::string fresh = (root / "fresh.ini").string();
    ASSERT_TRUE(os::WriteProfileValue("Java Runtime Environment", "JRE Path", "/j", fresh.c_str()));
    EXPECT_EQ(Read(fresh), "[Java Runtime Environment]\nJRE Path=/j\n");
    // The reader finds the value again in the file the writer made, so the two agree on the
    // format.
    EXPECT_EQ(Value("Java Runtime Environment", "JRE Path", fresh), "/j");
}

// The texts come from the resource script's string table. An unknown id returns 0. A buffer of 5
// takes "Main" and its terminator and returns 4, the number of characters copied.
TEST_F(PosixPlatformTest, TheStringTableIsTheResourceScripts) {
    char buffer[256];
    ASSERT_GT(os::LoadResourceText(IDS_NO_MAIN_CLASS, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Main class was not specified in INI file.");
    os::LoadResourceText(IDS_WINDOWS_EXCEPTION, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Windows exception: %s (errno = %d).\n");
    EXPECT_EQ(os::LoadResourceText(9999, buffer, sizeof buffer), 0);
    EXPECT_EQ(os::LoadResourceText(IDS_NO_MAIN_CLASS, buffer, 5), 4);
    EXPECT_STREQ(buffer, "Main");
}

// DecodeText turns UTF-8 into 16-bit units, and a 4-byte sequence becomes a surrogate pair.
// CharSize gives the byte length of the character at p. An incomplete sequence counts and decodes
// byte by byte, each byte becoming U+FFFD, as the "\xe2\x82x" row shows.
TEST_F(PosixPlatformTest, TextIsUtf8) {
    struct Case { const char* text; std::u16string decoded; std::vector<int> sizes; };
    const Case cases[] = {
        {"a\xc3\xbc", u"a\u00fc", {1, 2}},
        {"\xe2\x82\xac!", u"\u20ac!", {3, 1}},
        {"\xf0\x9f\x98\x80", u"\U0001F600", {4}},
        // A cut sequence and a stray byte stand for themselves, one byte each.
        {"\xe2\x82x", u"\ufffd\ufffdx", {1, 1, 1}},
    };
    for (const Case& c : cases) {
        int length = static_cast<int>(strlen(c.text));
        unsigned short out[16];
        // In these cases each character decodes to no more units than it has bytes, so the byte
        // length is room enough.
        int count = os::DecodeText(c.text, length, out, length);
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out), static_cast<size_t>(count)), c.decoded) << c.text;
        std::vector<int> sizes;
        // The walk steps one character at a time and stops at the string's terminator.
        for (const char* p = c.text; *p; p += os::CharSize(p)) sizes.push_back(os::CharSize(p));
        EXPECT_EQ(sizes, c.sizes) << c.text;
    }
}

// ReadEnvironment returns true for a variable that is set, even to an empty value, and false for
// one that is unset. Names are matched with case. setenv changes the environment of the whole test
// process.
TEST_F(PosixPlatformTest, EnvironmentValuesEmptyOrUnset) {
    setenv("KINDLING_A", "/opt/a", 1);
    setenv("KINDLING_EMPTY", "", 1);
    unsetenv("KINDLING_UNSET");
    struct Case { const char* name; bool set; const char* value; };
    const Case cases[] = {
        {"KINDLING_A", true, "/opt/a"},
        {"KINDLING_EMPTY", true, ""},  // set, though empty
        {"KINDLING_UNSET", false, ""},
        {"kindling_a", false, ""},     // names are case-sensitive here
    };
    for (const Case& c : cases) {
        String value;
        EXPECT_EQ(os::ReadEnvironment(c.name, value), c.set) << c.name;
        // value is compared only for set variables.
        if (c.set) {
            EXPECT_STREQ(value.c_str(), c.value) << c.name;
        }
    }
}

// ListFolders returns folders only. It includes a link to a folder and leaves out plain files, in
// the order the test expects. ResolvedPath follows the link to its canonical folder and fails for
// a missing path. ListFiles takes a wildcard pattern and returns bare names.
TEST_F(PosixPlatformTest, PathsFoldersAndLinks) {
    fs::create_directories(root / "jvm/b-jdk/lib");
    fs::create_directories(root / "jvm/a-jre");
    fs::create_directory_symlink(root / "jvm/b-jdk", root / "jvm/c-link");
    Write("jvm/file", "");
    Write("jvm/b-jdk/lib/x.jar", "");
    StringList folders;
    os::ListFolders((root / "jvm").c_str(), folders);
    ASSERT_EQ(folders.Count(), 3);
    EXPECT_STREQ(folders[0].c_str(), "a-jre");
    EXPECT_STREQ(folders[1].c_str(), "b-jdk");
    EXPECT_STREQ(folders[2].c_str(), "c-link");
    String resolved;
    ASSERT_TRUE(os::ResolvedPath((root / "jvm/c-link").c_str(), resolved));
    EXPECT_EQ(resolved.c_str(), fs::canonical(root / "jvm/b-jdk").string());
    EXPECT_FALSE(os::ResolvedPath((root / "jvm/none").c_str(), resolved));
    StringList files;
    os::ListFiles((root / "jvm/b-jdk/lib/*").c_str(), files);
    ASSERT_EQ(files.Count(), 1);
    EXPECT_STREQ(files[0].c_str(), "x.jar");

    // This changes the working folder of the whole process. AbsolutePath resolves against it and
    // collapses ".", ".." and doubled or trailing slashes. The result is compared with
    // current_path() rather than root, so it matches the folder the process itself reports.
    ASSERT_TRUE(os::SetCurrentDir(root.c_str()));
    String absolute;
    ASSERT_TRUE(os::AbsolutePath("./jvm//a-jre/../b-jdk/", absolute));
    EXPECT_EQ(absolute.c_str(), fs::current_path().string() + "/jvm/b-jdk");
    ASSERT_TRUE(os::AbsolutePath("/opt/../usr/./lib", absolute));
    EXPECT_STREQ(absolute.c_str(), "/usr/lib");
}

// Runs on the started thread and stores that thread's own stack size in *size, using the GNU call
// pthread_getattr_np. It returns 42 so the test can see that JoinThread passes back the function's
// result. It returns 1 if the attributes cannot be read.
unsigned long ReportStackSize(void* size) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 1;
    pthread_attr_getstacksize(&attributes, static_cast<size_t*>(size));
    pthread_attr_destroy(&attributes);
    return 42;
}

// A release file, jvm.cfg, the INI or the trace that is a FIFO blocked the
// launch for ever in open() or read(); a device or a folder is no file either.
TEST_F(PosixPlatformTest, OnlyRegularFilesAreReadOrWritten) {
    std::string fifo = (root / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string folder = (root / "folder").string();
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // The device files are only read. The FIFO and the folder are also given to the writers.
    for (const std::string& path : {fifo, folder, std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        String content = "before";
        EXPECT_FALSE(os::ReadFileStart(path.c_str(), 64, content));
        char value[16] = "";
        EXPECT_EQ(os::ReadProfileValue("S", "K", value, sizeof value, path.c_str()), 0u);
        if (path != "/dev/zero" && path != "/dev/null") {
            // Its result is not checked. Because a FIFO with no reader would block a plain open
            // for writing, getting to the next line shows that AppendToFile did not block.
            os::AppendToFile(path.c_str(), "line\n", 5);
            EXPECT_FALSE(os::WriteProfileValue("S", "K", "v", path.c_str()));
        }
    }
    // A regular file still is, and a new one is made.
    std::string file = Write("release", "JAVA_VERSION=\"17\"\n");
    String content;
    // The 64-byte limit is larger than this file, so the whole text is returned.
    ASSERT_TRUE(os::ReadFileStart(file.c_str(), 64, content));
    EXPECT_STREQ(content.c_str(), "JAVA_VERSION=\"17\"\n");
    std::string trace = (root / "trace.txt").string();
    // AppendToFile creates the file when it is missing.
    os::AppendToFile(trace.c_str(), "line\n", 5);
    EXPECT_EQ(Read(trace), "line\n");
}

// A thread gets at least the stack asked for. 100000 is not a whole number of pages, so it is
// rounded up. A request of 1 is raised to PTHREAD_STACK_MIN. The upper bound of least plus 1 MiB
// limits how much rounding is allowed.
TEST_F(PosixPlatformTest, ThreadsRunOnTheStackAskedFor) {
    struct Case { unsigned asked; size_t least; };
    const Case cases[] = {
        {3u << 20, 3u << 20},
        {100000, 100000},  // rounded up to whole pages
        {1, static_cast<size_t>(PTHREAD_STACK_MIN)},
    };
    for (const Case& c : cases) {
        size_t size = 0;
        os::Handle thread = os::StartThread(c.asked, ReportStackSize, &size);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(os::JoinThread(thread), 42u);
        EXPECT_GE(size, c.least) << c.asked;
        EXPECT_LT(size, c.least + (1u << 20)) << c.asked;
    }
}

// The module path must equal the canonical target of /proc/self/exe. Total memory must equal
// physical pages times the page size.
TEST_F(PosixPlatformTest, ModuleAndMemoryComeFromTheSystem) {
    String path;
    unsigned long error = 0;
    ASSERT_TRUE(os::ModuleFileName(path, error));
    EXPECT_EQ(path.c_str(), fs::canonical("/proc/self/exe").string());
    EXPECT_EQ(os::TotalPhysicalMemory(), static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE));
}

// A failed call is reported by its name and an errno-style code. dlopen gives ENOENT for a missing
// file and ENOEXEC for a file that is not a library. A failed dlsym is reported with ENOENT. A
// successful load or lookup leaves the code at 0.
TEST_F(PosixPlatformTest, FailedLibraryCallsAreNamedWithTheirError) {
    std::string text = Write("not-a-library.so", "plain text");
    struct Case { std::string path; unsigned long code; };
    const Case cases[] = {
        {(root / "missing.so").string(), ENOENT},
        {text, ENOEXEC},
    };
    for (const Case& c : cases) {
        os::SystemError error;
        EXPECT_EQ(os::LoadDynamicLibrary(c.path.c_str(), nullptr, error), nullptr) << c.path;
        EXPECT_STREQ(error.call, "dlopen") << c.path;
        EXPECT_EQ(error.code, c.code) << c.path;
    }
    os::SystemError error;
    os::Handle library = os::LoadDynamicLibrary("libc.so.6", nullptr, error);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(error.code, 0u);
    EXPECT_NE(os::FindExport(library, "getenv", error), nullptr);
    EXPECT_EQ(error.code, 0u);
    EXPECT_EQ(os::FindExport(library, "NoSuchExport", error), nullptr);
    EXPECT_STREQ(error.call, "dlsym");
    EXPECT_EQ(error.code, static_cast<unsigned long>(ENOENT));
}

// Returns 1 only if the wait without limit ends with the event signalled.
unsigned long WaitForEvent(void* event) { return os::WaitForObject(event, os::kWaitForever) ? 1 : 0; }

// Tries the lock with no wait from another thread. It releases the lock if it got it, so the mutex
// is free again afterwards, and it returns the LockResult as a number.
unsigned long TryLock(void* mutex) {
    os::LockResult result = os::AcquireMutex(mutex, 0);
    if (result == os::LockResult::Acquired) os::ReleaseMutexObject(mutex);
    return static_cast<unsigned long>(result);
}

// Named objects are refused, and only unnamed ones work within the process. An auto-reset event is
// consumed by one successful wait, while a manual-reset one stays set. While the main thread holds
// the mutex, another thread's zero-wait attempt times out. Once it is released, the same attempt
// succeeds.
TEST_F(PosixPlatformTest, LocksAndEventsWithinTheProcess) {
    EXPECT_EQ(os::CreateMutexObject("shared"), nullptr) << "names are for other processes";
    EXPECT_EQ(os::CreateEventObject("shared", true), nullptr);
    for (bool manualReset : {false, true}) {
        SCOPED_TRACE(manualReset ? "manual reset" : "auto reset");
        os::Handle event = os::CreateEventObject(nullptr, manualReset);
        ASSERT_NE(event, nullptr);
        EXPECT_FALSE(os::WaitForObject(event, 0));
        os::SignalEvent(event);
        EXPECT_TRUE(os::WaitForObject(event, 0));
        EXPECT_EQ(os::WaitForObject(event, 0), manualReset) << "a wait resets an auto-reset event";
        os::ClearEvent(event);
        EXPECT_FALSE(os::WaitForObject(event, 0));
        // A thread waiting without limit wakes for the signal.
        os::Handle thread = os::StartThread(0, WaitForEvent, event);
        ASSERT_NE(thread, nullptr);
        os::SignalEvent(event);
        EXPECT_EQ(os::JoinThread(thread), 1u);
        os::CloseObject(event);
    }
    os::Handle mutex = os::CreateMutexObject(nullptr);
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(os::AcquireMutex(mutex, os::kWaitForever), os::LockResult::Acquired);
    os::Handle thread = os::StartThread(0, TryLock, mutex);
    EXPECT_EQ(os::JoinThread(thread), static_cast<unsigned long>(os::LockResult::TimedOut));
    os::ReleaseMutexObject(mutex);
    thread = os::StartThread(0, TryLock, mutex);
    EXPECT_EQ(os::JoinThread(thread), static_cast<unsigned long>(os::LockResult::Acquired));
    os::CloseObject(mutex);
}

// Where the single-instance socket may go: a folder nobody else can write
// into, else the per-user one, which must be ours alone; a link is neither.
TEST_F(PosixPlatformTest, TheRuntimeFolderIsOneNobodyElseMayWriteInto) {
    // The given folder is used when the user owns it and nobody else can write into it, so 0755
    // still passes. A sticky shared folder, a group-writable folder, a link, a file, a missing
    // path or another user's folder sends the choice to the per-user folder. The per-user folder
    // is refused outright if it is another user's, has any group bits, or is a link.
    const bool isRoot = geteuid() == 0;
    const std::string given = (root / "runtime").string(), perUser = (root / "per-user").string();
    auto folder = [](const std::string& path, mode_t mode) {
        // chmod after mkdir sets the exact bits, including the sticky bit, whatever the umask took
        // away at mkdir.
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    };
    // lchown changes the owner of the path itself and not a link's target. The test hands it to
    // another user and group, which needs root.
    auto strangers = [](const std::string& path) { ASSERT_EQ(lchown(path.c_str(), 65534, 65534), 0); };
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<void()> prepare;
        bool useGiven;  // else the per-user folder, when found
        bool found;
    };
    const Case cases[] = {
        {"the user's own", false, [&] { folder(given, 0700); }, true, true},
        {"readable by all", false, [&] { folder(given, 0755); }, true, true},
        {"shared, sticky", false, [&] { folder(given, 01777); }, false, true},
        {"group-writable", false, [&] { folder(given, 0770); }, false, true},
        {"a link to the user's own", false,
         [&] {
             folder(given + "-real", 0700);
             fs::create_symlink(given + "-real", given);
         },
         false, true},
        {"a file", false, [&] { std::ofstream(given) << "x"; }, false, true},
        {"missing", false, [] {}, false, true},
        {"another user's", true,
         [&] {
             folder(given, 0700);
             strangers(given);
         },
         false, true},
        {"per-user folder another user's", true,
         [&] {
             folder(perUser, 0700);
             strangers(perUser);
         },
         false, false},
        {"per-user folder open to the group", false, [&] { folder(perUser, 0750); }, false, false},
        {"per-user folder a link", false,
         [&] {
             folder(perUser + "-real", 0700);
             fs::create_symlink(perUser + "-real", perUser);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that need root are skipped with a printed note rather than failing.
        if (c.needsRoot && !isRoot) {
            printf("skipped \"%s\": changing a folder's owner needs root\n", c.name);
            continue;
        }
        // All four paths are cleared so each case starts with none of them present.
        for (const char* name : {"runtime", "runtime-real", "per-user", "per-user-real"}) fs::remove_all(root / name);
        c.prepare();
        String chosen;
        EXPECT_EQ(ChooseRuntimeFolder(given.c_str(), perUser.c_str(), chosen), c.found);
        if (!c.found) continue;
        EXPECT_STREQ(chosen.c_str(), c.useGiven ? given.c_str() : perUser.c_str());
        struct stat made;
        // lstat does not follow links, so the chosen path itself must be a folder.
        ASSERT_EQ(lstat(chosen.c_str(), &made), 0);
        EXPECT_TRUE(S_ISDIR(made.st_mode));
        // A per-user folder made by ChooseRuntimeFolder gets mode 0700.
        if (!c.useGiven) {
            EXPECT_EQ(made.st_mode & 0777, 0700u) << "made for the user alone";
        }
    }
    // No runtime directory set: straight to the per-user folder.
    fs::remove_all(perUser);
    String chosen;
    // An empty given path goes straight to the per-user folder.
    EXPECT_TRUE(ChooseRuntimeFolder("", perUser.c_str(), chosen));
    EXPECT_STREQ(chosen.c_str(), perUser.c_str());
}

}  // namespace
