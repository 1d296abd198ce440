#include "jvm/streams.h"

#include "config/configuration.h"
#include "jre/runtime_layout.h"
#include "jvm/java_strings.h"
#include "jvm/jni_api.h"
#include "platform/os_files.h"
#include "platform/os_process.h"
#include "state/launch_state.h"

namespace {

// A stream file as configured, and the full path it reaches.
struct StreamFile {
    String name;
    String fullPath;
};

// Whether two full paths reach one file, whatever names they use (another
// case, the short name, a link, another drive mapping); a file not there yet
// by its folder and its name.
bool SameFile(const String& path, const String& other) {
    if (SamePath(path, other)) return true;
    unsigned long long volume = 0, index = 0, otherVolume = 0, otherIndex = 0;
    bool there = os::FileIdentity(path.c_str(), volume, index);
    bool otherThere = os::FileIdentity(other.c_str(), otherVolume, otherIndex);
    if (there || otherThere) return there && otherThere && volume == otherVolume && index == otherIndex;
    int slash = path.ReverseFind(PathSeparator()), otherSlash = other.ReverseFind(PathSeparator());
    if (slash < 0 || otherSlash < 0 || !SamePath(path.Mid(slash + 1), other.Mid(otherSlash + 1))) return false;
    String folder = path.Left(slash), otherFolder = other.Left(otherSlash);
    return os::FileIdentity(folder.c_str(), volume, index) &&
           os::FileIdentity(otherFolder.c_str(), otherVolume, otherIndex) && volume == otherVolume &&
           index == otherIndex;
}

void Describe(JNIEnv* env) {
    if (env->ExceptionOccurred()) env->ExceptionDescribe();
}

// Said on the error stream in force, as a file that cannot be opened is.
void TraceRefusal(JNIEnv* env, const char* key, const String& fullPath) {
    jclass type = env->FindClass("java/io/IOException");
    if (!type) {
        Describe(env);
        return;
    }
    String message = String(key) + " names the launcher's own file and is not used: " + fullPath;
    if (env->ThrowNew(type, message.c_str()) == 0) env->ExceptionDescribe();
}

// The configured file, or an empty name when there is none or it is the
// launcher's executable or INI file, which a stream would empty.
StreamFile UsableStreamFile(LaunchState& launcher, const String& fileName, const char* key) {
    StreamFile file;
    if (fileName.IsEmpty()) return file;
    if (!os::AbsolutePath(fileName.c_str(), file.fullPath)) file.fullPath = fileName;
    String modulePath;
    unsigned long error = 0;
    if (os::ModuleFileName(modulePath, error) &&
        (SameFile(file.fullPath, modulePath) || SameFile(file.fullPath, IniPathFor(modulePath)))) {
        TraceRefusal(launcher.vm.jniEnv, key, file.fullPath);
        file.fullPath.Empty();
        return file;
    }
    file.name = fileName;
    return file;
}

jobject OpenPrintStream(JNIEnv* env, const String& fileName) {
    jstring name = NewJavaString(env, fileName);
    if (!name) return nullptr;
    jclass fileClass = env->FindClass("java/io/FileOutputStream");
    jmethodID fileInit = fileClass ? env->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V") : nullptr;
    jobject fileStream = fileInit ? env->NewObject(fileClass, fileInit, name) : nullptr;
    if (!fileStream) return nullptr;
    jclass printClass = env->FindClass("java/io/PrintStream");
    jmethodID printInit = printClass ? env->GetMethodID(printClass, "<init>", "(Ljava/io/OutputStream;)V") : nullptr;
    return printInit ? env->NewObject(printClass, printInit, fileStream) : nullptr;
}

bool SetSystemStream(JNIEnv* env, jobject printStream, const char* setter) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID set = system ? env->GetStaticMethodID(system, setter, "(Ljava/io/PrintStream;)V") : nullptr;
    if (!set) return false;
    env->CallStaticVoidMethod(system, set, printStream);
    if (env->ExceptionOccurred()) {
        env->ExceptionDescribe();
        return false;
    }
    return true;
}

}  // namespace

void RedirectStandardStreams(LaunchState& launcher) {
    StreamFile output = UsableStreamFile(launcher, launcher.streams.outputFile, "Output File");
    StreamFile error = UsableStreamFile(launcher, launcher.streams.errorFile, "Error File");
    if (!output.name.IsEmpty() && SameFile(output.fullPath, error.fullPath)) {
        // Two streams on one file would each empty it and write over each other.
        JNIEnv* env = launcher.vm.jniEnv;
        jobject shared = OpenPrintStream(env, output.name);
        if (!shared) {
            Describe(env);
            return;
        }
        SetSystemStream(env, shared, "setOut");
        SetSystemStream(env, shared, "setErr");
        return;
    }
    if (!output.name.IsEmpty() && !RedirectStream(launcher, output.name, "setOut")) Describe(launcher.vm.jniEnv);
    if (!error.name.IsEmpty() && !RedirectStream(launcher, error.name, "setErr")) Describe(launcher.vm.jniEnv);
}

bool RedirectStream(LaunchState& launcher, const String& fileName, const char* setter) {
    jobject printStream = OpenPrintStream(launcher.vm.jniEnv, fileName);
    return printStream && SetSystemStream(launcher.vm.jniEnv, printStream, setter);
}
