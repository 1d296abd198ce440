#include "jvm/fast_start.h"

#include "config/configuration.h"
#include "framework/digest.h"
#include "jre/runtime_layout.h"
#include "jvm/arg_files.h"
#include "jvm/vm_options.h"
#include "platform/os_files.h"
#include "platform/os_process.h"
#include "platform/os_rules.h"
#include "state/launch_state.h"
#include "state/trace.h"

namespace {

constexpr const char* kJobVariable = "KINDLING_CACHE_JOB";

// The cache this start makes (its path without extension), the java that
// makes it, and that java's options.
String making, maker, makerOptions;

// Whether part, in lower case, is in text in either case (ASCII letters).
bool ContainsNoCase(const char* text, const char* part) {
    for (; *text; ++text) {
        int i = 0;
        while (part[i] && (text[i] | 0x20) == part[i]) ++i;
        if (!part[i]) return true;
    }
    return false;
}

unsigned long long Mix(unsigned long long hash, const String& text) {
    return Digest(hash, text.c_str(), text.Length() + 1);  // the NUL keeps "ab","c" from "a","bc"
}

unsigned long long MixStamp(unsigned long long hash, const String& path) {
    unsigned long long stamp[2] = {0, 0};
    os::FileStamp(path.c_str(), stamp[0], stamp[1]);
    return Digest(Mix(hash, path), stamp, sizeof stamp);
}

// Each entry of a path list; a module folder by its files, in any order.
unsigned long long MixPathList(unsigned long long hash, const String& list, bool folders) {
    char separator = PathListSeparator();
    for (int start = 0; start <= list.Length();) {
        int end = list.Find(separator, start);
        if (end < 0) end = list.Length();
        String entry = list.Mid(start, end - start);
        hash = MixStamp(hash, entry);
        entry = WithTrailingSeparator(entry);
        StringList files;
        if (folders) os::ListFiles((entry + "*").c_str(), files);
        unsigned long long sum = 0;
        for (int i = 0; i < files.Count(); ++i) sum += MixStamp(kDigestStart, entry + files[i]);
        hash = Digest(hash, &sum, sizeof sum);
        start = end + 1;
    }
    return hash;
}

// An OpenJ9 runtime names its VM in the release file (JVM_VARIANT="Openj9").
bool IsOpenJ9(const String& home) {
    String release;
    return os::ReadFileStart((home + kReleaseFile).c_str(), 64 * 1024, release) &&
           ContainsNoCase(release.c_str(), "openj9");
}

// A line of java's argfile for the job: the word, whatever it holds.
String ArgFileWord(const String& word) { return QuoteForArgFile(word) + "\n"; }

// The options of the launch the archive must be made with to fit it: the
// paths of its classes and modules, and what decides the VM's layout of
// objects and classes.
bool ShapesTheArchive(const String& option) {
    static const char* const kShaping[] = {
        "-Djava.class.path=", "--module-path=", "--upgrade-module-path=", "--add-modules=", "--limit-modules=",
        "--patch-module=", "-Djdk.module.main=", "--enable-preview", "-XX:+Use", "-XX:-Use",
        "-XX:ObjectAlignmentInBytes=", "-Xmx", "-XX:MaxHeapSize=",
    };
    for (const char* shaping : kShaping) {
        if (option.StartsWith(shaping)) return true;
    }
    return false;
}

// Options by which the user keeps a cache of his own: Fast Start stands aside.
bool SharingSetByUser(const StringList& options) {
    static const char* const kOwn[] = {"-Xshare", "-XX:SharedArchiveFile", "-XX:ArchiveClassesAtExit", "-XX:AOT",
                                       "-XX:DumpLoadedClassList"};
    for (int i = 0; i < options.Count(); ++i) {
        for (const char* own : kOwn) {
            if (options[i].StartsWith(own)) return true;
        }
    }
    return false;
}

// The cache the job named with the size java wrote; one of another size
// was cut short or overwritten after, and would crash Java 17's VM.
String FindMadeCache(const String& folder, const String& name) {
    StringList files;
    os::ListFiles((folder + "*").c_str(), files);
    String prefix = name + "-";
    for (int i = 0; i < files.Count(); ++i) {
        if (!files[i].StartsWith(prefix.c_str())) continue;
        String path = folder + files[i];
        unsigned long long named = 0, size = 0, time = 0;
        for (int k = prefix.Length(); k < files[i].Length() && files[i][k] != '.'; ++k) {
            named = named * 16 + static_cast<unsigned>(files[i][k] <= '9' ? files[i][k] - '0' : files[i][k] - 'a' + 10);
        }
        if (os::FileStamp(path.c_str(), size, time) && size == named) return path;
        Trace("fast start: %s is not the size it was made", path.c_str());
        os::RemoveFile(path.c_str());
    }
    return String();
}

}  // namespace

CacheKind CacheKindFor(const JavaVersion& version, bool openJ9) {
    int feature = version.parts[0];
    if (feature < 13) return CacheKind::None;
    if (openJ9) return CacheKind::SharedClasses;
    return feature >= 24 ? CacheKind::LinkedArchive : CacheKind::ClassArchive;
}

String CacheName(const String& vmLibrary, const JavaVersion& version, const StringList& options) {
    unsigned long long hash = Mix(kDigestStart, vmLibrary);
    hash = Digest(hash, version.parts, sizeof version.parts);
    static const char kClassPath[] = "-Djava.class.path=", kModulePath[] = "--module-path=";
    for (int i = 0; i < options.Count(); ++i) {
        const String& option = options[i];
        hash = Mix(hash, option);
        if (option.StartsWith(kClassPath)) hash = MixPathList(hash, option.Mid(sizeof kClassPath - 1), false);
        if (option.StartsWith(kModulePath)) hash = MixPathList(hash, option.Mid(sizeof kModulePath - 1), true);
    }
    return DigestText(hash);
}

bool MakeCacheFolder(String& folder) {
    const os::PlatformRules& rules = os::Rules();
    String base;
    const char* below = nullptr;
    for (const auto& place : rules.cacheFolders) {
        if (place[0] && os::ReadEnvironment(place[0], base) && !base.IsEmpty()) {
            below = place[1];
            break;
        }
    }
    String executable;
    unsigned long error = 0;
    if (!below || !os::ModuleFileName(executable, error)) {
        Trace("fast start: no cache folder");
        return false;
    }
    // One folder per application: its executable's full path, as a digest.
    String path = WithTrailingSeparator(base) + below;
    path += rules.pathSeparator;
    path += DigestText(Mix(kDigestStart, executable));
    for (int i = base.Length(); i <= path.Length(); ++i) {
        if (i < path.Length() && path[i] != rules.pathSeparator) continue;
        if (!os::MakeFolder(path.Left(i).c_str())) {
            Trace("fast start: the folder %s cannot be made", path.Left(i).c_str());
            return false;
        }
    }
    folder = path;
    folder += rules.pathSeparator;
    return true;
}

void AddFastStartOptions(LaunchState& launcher, const String& iniPath) {
    if (!ReadIniValue(iniPath, ini::kApplicationSection, ini::kFastStart).EqualsNoCase("Yes")) return;
    StringList& options = launcher.vm.options;
    const String& library = launcher.runtime.jvmLibraryPath;
    String home = RuntimeHomeOf(library);
    JavaVersion version;
    ReadReleaseVersion(home, version);
    CacheKind kind = CacheKindFor(version, IsOpenJ9(home));
    if (kind == CacheKind::None || SharingSetByUser(options)) {
        Trace("fast start: none for this runtime or these options");
        return;
    }
    String folder;
    if (!MakeCacheFolder(folder)) return;
    String name = CacheName(library, version, options);
    if (kind == CacheKind::SharedClasses) {
        // OpenJ9 makes, checks and shares its cache itself; nonFatal starts without one it cannot use.
        options.Append(String("-Xshareclasses:name=") + name + ",cacheDir=" + folder.Left(folder.Length() - 1) +
                       ",nonFatal,silent");
        return;
    }
    String archiveOptions;
    for (int i = 0; i < options.Count(); ++i) {
        if (ShapesTheArchive(options[i])) archiveOptions += ArgFileWord(options[i]);
    }
    // The VM's lines about the cache (one it refuses) are not the
    // application's; put first, so a -Xlog of the user's own still shows them.
    options.Append(String());
    for (int i = options.Count() - 1; i > 0; --i) options[i] = options[i - 1];
    options[0] = version.parts[0] >= 25 ? "-Xlog:aot*=off,cds*=off" : "-Xlog:cds*=off";
    String cache = FindMadeCache(folder, name);
    if (!cache.IsEmpty()) {
        Trace("fast start: using %s", cache.c_str());
        options.Append(String("-XX:SharedArchiveFile=") + cache);
        return;
    }
    // Only the start that holds the lock makes it; the others run without a cache.
    if (!os::TakeFileLock((folder + name + ".lock").c_str())) {
        Trace("fast start: another start is making the cache, or the folder cannot be written");
        return;
    }
    // A new cache: the application's others are stale.
    StringList files;
    os::ListFiles((folder + "*").c_str(), files);
    for (int i = 0; i < files.Count(); ++i) {
        if (!files[i].StartsWith(name.c_str())) os::RemoveFile((folder + files[i]).c_str());
    }
    // This start only notes the classes it loads: the archive is made from
    // them in the background once it has ended, by java -Xshare:dump, which
    // runs none of the application's code.
    making = folder + name;
    maker = WithTrailingSeparator(home) + os::Rules().javaProgram;
    makerOptions = ArgFileWord("-Xshare:dump") + ArgFileWord(String("-XX:SharedClassListFile=") + making + ".classlist") +
                   ArgFileWord(String("-XX:SharedArchiveFile=") + making + ".tmp") + archiveOptions;
    // 24 and later also keep the classes linked, as an AOT cache does.
    if (kind == CacheKind::LinkedArchive) makerOptions += ArgFileWord("-XX:+AOTClassLinking");
    Trace("fast start: noting the classes for %s", making.c_str());
    options.Append(String("-XX:DumpLoadedClassList=") + making + ".classlist");
}

void FinishFastStart() {
    if (making.IsEmpty()) return;
    String job = making;
    making.Empty();
    unsigned long long size = 0, time = 0;
    String executable;
    unsigned long error = 0;
    String arguments = job + ".args", classes = job + ".classlist";
    os::RemoveFile(arguments.c_str());
    bool noted = os::FileStamp(classes.c_str(), size, time) && size > 0;
    if (noted && os::ModuleFileName(executable, error)) {
        os::AppendToFile(arguments.c_str(), makerOptions.c_str(), makerOptions.Length());
        // The job holds this start's lock until it is done; its java path and
        // the job's name cannot hold a line end.
        if (os::StartBackground(executable.c_str(), kJobVariable, (maker + "\n" + job).c_str())) {
            Trace("fast start: making the cache in the background");
            return;
        }
        os::RemoveFile(arguments.c_str());
    }
    Trace("fast start: %s", noted ? "the job making the cache cannot start" : "no classes noted");
    os::RemoveFile(classes.c_str());
}

bool RunCacheJob() {
    String value;
    int lineEnd = os::ReadEnvironment(kJobVariable, value) ? value.Find('\n') : -1;
    if (lineEnd < 0) return false;
    String java = value.Left(lineEnd), job = value.Mid(lineEnd + 1);
    // The start's VM may still write to the class list until that process ends.
    os::WaitForInputEnd();
    StringList arguments;
    arguments.Append(String("@") + job + ".args");
    unsigned long code = 0;
    bool ran = os::RunProgram(java.c_str(), arguments, code);
    String made = job + ".tmp";
    unsigned long long size = 0, time = 0;
    if (ran && code == 0 && os::FileStamp(made.c_str(), size, time) && size > 0) {
        String cache = job + "-" + DigestText(size) + ".jsa";
        Trace("fast start: made %s", os::RenameFile(made.c_str(), cache.c_str()) ? cache.c_str() : "nothing");
    } else {
        Trace("fast start: %s made no cache (%s %lu)", java.c_str(), ran ? "exit code" : "not started", code);
        os::RemoveFile(made.c_str());
    }
    os::RemoveFile((job + ".args").c_str());
    os::RemoveFile((job + ".classlist").c_str());
    return true;
}
