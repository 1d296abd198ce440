#include "support/fake_platform.h"

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <strings.h>

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "jre/missing_jre_dialog.h"
#include "jvm/exception_report.h"
#include "platform/platform_rules.h"
#include "splash/splash.h"

namespace {

// The product's own string table, read from its resource script, so tests
// see exactly the texts users see.
std::map<unsigned, std::string> ProductTexts() {
    std::map<std::string, unsigned> ids;
    std::ifstream header(KINDLING_RESOURCE_DIR "/resource.h");
    for (std::string line; std::getline(header, line);) {
        std::istringstream words(line);
        std::string directive, name;
        unsigned id;
        if (words >> directive >> name >> id && directive == "#define") ids[name] = id;
    }
    std::map<unsigned, std::string> texts;
    std::ifstream script(KINDLING_RESOURCE_DIR "/kindling.rc");
    bool inTable = false;
    for (std::string line; std::getline(script, line);) {
        if (line.compare(0, 11, "STRINGTABLE") == 0) inTable = true;
        if (inTable && line.compare(0, 3, "END") == 0) break;
        size_t open = line.find('"'), close = line.rfind('"');
        if (!inTable || open == std::string::npos || close == open) continue;
        std::istringstream words(line.substr(0, open));
        std::string name;
        words >> name;
        std::string text;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && line[i + 1] == 'n') {
                text += '\n';
                ++i;
            } else {
                text += line[i];
            }
        }
        if (ids.count(name)) texts[ids[name]] = text;
    }
    return texts;
}

FakeSystem* current = new FakeSystem();

// %NAME% as ExpandEnvironmentStrings replaces it, for REG_EXPAND_SZ values:
// undefined names stay, and their closing % may open the next reference.
bool ExpandLikeTheSystem(const char* text, String& expanded) {
    std::string in = text, out;
    for (size_t i = 0; i < in.size();) {
        size_t close = in[i] == '%' ? in.find('%', i + 1) : std::string::npos;
        if (close == std::string::npos) {
            out += in[i++];
            continue;
        }
        std::string name = in.substr(i + 1, close - i - 1);
        auto found = current->environment.end();
        for (auto it = current->environment.begin(); it != current->environment.end(); ++it) {
            if (strcasecmp(it->first.c_str(), name.c_str()) == 0) found = it;  // names ignore case
        }
        if (found == current->environment.end()) {
            out += in.substr(i, close - i);
            i = close;
        } else {
            out += found->second;
            i = close + 1;
        }
    }
    expanded = out.c_str();
    return true;
}

bool IsLead932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Copies like the platform does: at most size - 1 characters and a NUL.
unsigned long CopyOut(const std::string& value, char* buffer, unsigned long size) {
    if (size == 0) return 0;
    unsigned long count = value.size() < size - 1 ? static_cast<unsigned long>(value.size()) : size - 1;
    memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return count;
}
}  // namespace

FakeSystem& Fake() { return *current; }

// In place, so references taken before a reset stay valid.
void ResetFake() { *current = FakeSystem(); }

FakeSystem::FakeSystem() {
    static const std::map<unsigned, std::string> productTexts = ProductTexts();
    texts = productTexts;
}

std::map<std::string, std::map<std::string, std::string>>& FakeSystem::Ini() {
    std::string path = modulePath;
    size_t dot = path.rfind('.');
    return iniFiles[path.substr(0, dot) + ".ini"];
}

void FakeSystem::Register(const std::string& key, const std::string& version, const std::string& javaHome) {
    registry[key].subkeys.push_back(version);
    registry[key + version].values["JavaHome"] = javaHome;
}

FakeObject& FakeSystem::Named(const std::string& kind, const std::string& name) {
    auto found = namedObjects.find(name);
    if (found != namedObjects.end()) return objects[found->second];
    objects.emplace_back();
    objects.back().kind = kind;
    objects.back().name = name;
    if (kind == "memory") objects.back().memory.assign(1048, '\0');
    namedObjects[name] = objects.size() - 1;
    return objects.back();
}

FakeObject* FakeSystem::Find(const std::string& name) {
    auto found = namedObjects.find(name);
    return found == namedObjects.end() ? nullptr : &objects[found->second];
}

FakeObject& FakeSystem::RunningFirstInstance(unsigned listenerId, unsigned message) {
    std::string name = modulePath;
    for (char& c : name) {
        if (c == '\\') c = '_';
    }
    FakeObject& block = Named("memory", name);
    memcpy(&block.memory[0], &listenerId, 4);
    memcpy(&block.memory[4], &message, 4);
    queues[listenerId];
    threads[listenerId].id = listenerId;
    return block;
}

namespace {

FakeObject& NewObject(const std::string& kind, const char* name, bool& existed) {
    existed = name && Fake().Find(name);
    if (name) return Fake().Named(kind, name);
    Fake().objects.emplace_back();
    Fake().objects.back().kind = kind;
    return Fake().objects.back();
}

FakeObject& ObjectOf(os::Handle handle) { return *static_cast<FakeObject*>(handle); }

bool AnySignalled(const os::Handle* objects, int count, int& signalled) {
    for (int i = 0; i < count; ++i) {
        FakeObject* object = static_cast<FakeObject*>(objects[i]);
        auto thread = Fake().threads.end();
        for (auto it = Fake().threads.begin(); it != Fake().threads.end(); ++it) {
            if (static_cast<void*>(&it->second) == objects[i]) thread = it;
        }
        bool isSignalled = thread != Fake().threads.end() ? thread->second.exitCode != win::kStillActive
                                                           : object->signalled;
        if (isSignalled) {
            if (thread == Fake().threads.end() && !object->manualReset) object->signalled = false;
            signalled = i;
            return true;
        }
    }
    return false;
}

}  // namespace

void FakeSystem::WriteFile(const std::string& path, const std::string& content) {
    files.insert(path);
    fileContents[path] = content;
}

namespace win {

os::Handle CreateSharedMemory(const char* name, unsigned size, bool& existed) {
    if (Fake().sharedMemoryFails) return nullptr;
    FakeObject& memory = NewObject("memory", name, existed);
    memory.memory.resize(size);
    ++memory.opens;
    return &memory;
}

void* MapSharedMemory(os::Handle mapping) {
    if (Fake().mapFails) return nullptr;
    return &ObjectOf(mapping).memory[0];
}

void UnmapSharedMemory(void* view) {
    for (FakeObject& object : Fake().objects) {
        if (!object.memory.empty() && view == &object.memory[0]) Fake().unmapped.push_back(object.name);
    }
}

unsigned RegisterMessageName(const char*) { return Fake().registeredMessage; }

os::Handle StartThreadWithId(os::ThreadRoutine routine, void* parameter, unsigned* id) {
    if (Fake().threadWithIdFails) return nullptr;
    unsigned newId = Fake().nextThreadId++;
    if (id) *id = newId;
    Fake().startedThreads.push_back({routine, parameter, newId});
    Fake().threads[newId].id = newId;
    return &Fake().threads[newId];
}

unsigned CurrentThreadId() { return Fake().currentThreadId; }

void EnsureMessageQueue() { Fake().queues[Fake().currentThreadId]; }

bool PostToThread(unsigned threadId, unsigned message, long long wParam) {
    // A started thread stands for a listener, which ends on the quit message.
    auto thread = Fake().threads.find(threadId);
    if (message == kQuitMessage && thread != Fake().threads.end()) {
        Fake().posts.push_back({threadId, message, wParam});
        thread->second.exitCode = 0;
        return true;
    }
    auto queue = Fake().queues.find(threadId);
    if (queue == Fake().queues.end()) return false;
    if (Fake().postFailures > 0) {
        --Fake().postFailures;
        return false;
    }
    Fake().posts.push_back({threadId, message, wParam});
    if (Fake().onPost) Fake().onPost(Fake().posts.back());
    queue->second.push_back({message, wParam});
    return true;
}

bool WaitThreadMessage(ThreadMessage& message) {
    if (!TakeThreadMessage(message)) return false;  // an empty queue stands for the end
    return message.message != kQuitMessage;
}

bool TakeThreadMessage(ThreadMessage& message) {
    auto& queue = Fake().queues[Fake().currentThreadId];
    if (queue.empty()) return false;
    message = queue.front();
    queue.pop_front();
    return true;
}

os::Handle OpenThreadById(unsigned threadId) {
    auto thread = Fake().threads.find(threadId);
    return thread == Fake().threads.end() ? nullptr : &thread->second;
}

bool ReadThreadExitCode(os::Handle thread, unsigned long& code) {
    auto* fake = static_cast<FakeThread*>(thread);
    if (fake->queryFails) return false;
    code = fake->exitCode;
    return true;
}

WaitResult WaitForMessageOrObjects(const os::Handle* objects, int count, unsigned, int& signalled) {
    ++Fake().waits;
    for (int round = 0; round < 2; ++round) {
        if (!Fake().queues[Fake().currentThreadId].empty()) return WaitResult::Message;
        if (AnySignalled(objects, count, signalled)) return WaitResult::Signalled;
        if (round == 0 && Fake().onWait) Fake().onWait();
    }
    ADD_FAILURE() << "a wait that would block for ever";
    return WaitResult::Failed;
}

}  // namespace win

namespace os {

void CloseObject(Handle object) {
    for (FakeObject& candidate : Fake().objects) {
        if (&candidate == object) ++candidate.closes;
    }
}

Handle CreateMutexObject(const char* name) {
    if (Fake().mutexFails) return nullptr;
    bool existed = false;
    FakeObject& mutex = NewObject("mutex", name, existed);
    ++mutex.opens;
    return &mutex;
}

LockResult AcquireMutex(Handle mutex, unsigned) {
    FakeObject& object = ObjectOf(mutex);
    if (object.heldByOther) return LockResult::TimedOut;
    object.held = true;
    if (object.abandoned) {
        object.abandoned = false;
        return LockResult::Abandoned;
    }
    return LockResult::Acquired;
}

void ReleaseMutexObject(Handle mutex) { ObjectOf(mutex).held = false; }

Handle CreateEventObject(const char* name, bool manualReset) {
    bool existed = false;
    FakeObject& event = NewObject("event", name, existed);
    if (!existed) event.manualReset = manualReset;
    ++event.opens;
    return &event;
}

void SignalEvent(Handle event) { ObjectOf(event).signalled = true; }

void ClearEvent(Handle event) { ObjectOf(event).signalled = false; }

bool WaitForObject(Handle object, unsigned) {
    int signalled = 0;
    Handle objects[1] = {object};
    if (AnySignalled(objects, 1, signalled)) return true;
    if (Fake().onWait) Fake().onWait();
    return AnySignalled(objects, 1, signalled);
}

unsigned long TickCount() { return Fake().now; }

void Pause(unsigned milliseconds) {
    Fake().pauses.push_back(milliseconds);
    Fake().now += milliseconds;
    if (Fake().onPause) Fake().onPause();
}

bool PathExists(const char* path) { return Fake().files.count(path) > 0; }

bool ReadRegistryValue(RegistryRoot root, const char* keyPath, const char* subkey, const char* valueName,
                       String& value) {
    auto& registry = root == RegistryRoot::CurrentUser ? Fake().userRegistry : Fake().registry;
    std::string path = keyPath;
    if (subkey && *subkey) path += subkey;
    auto key = registry.find(path);
    if (key == registry.end()) return false;
    auto found = key->second.values.find(valueName);
    if (found == key->second.values.end() || found->second.empty()) return false;
    if (key->second.expandable.count(valueName)) return ExpandLikeTheSystem(found->second.c_str(), value);
    value = found->second.c_str();
    return true;
}

void ListRegistrySubkeysIn(RegistryRoot root, const char* keyPath, StringList& names) {
    auto& registry = root == RegistryRoot::CurrentUser ? Fake().userRegistry : Fake().registry;
    auto key = registry.find(keyPath);
    if (key == registry.end()) return;
    for (const std::string& name : key->second.subkeys) names.Append(name.c_str());
}

bool ReadFileStart(const char* path, unsigned long size, String& content) {
    auto file = Fake().fileContents.find(path);
    if (file == Fake().fileContents.end()) return false;
    size_t count = file->second.size() < size ? file->second.size() : size;
    content = String(file->second.data(), static_cast<int>(count));
    return true;
}

// Entries of `files` directly in the pattern's folder that are no folder themselves.
void ListFiles(const char* pattern, StringList& names) {
    std::string folder = pattern;
    char separator = Rules().pathSeparator;
    for (char& c : folder) {
        if (c == '/') c = separator;  // Windows takes either
    }
    folder = folder.substr(0, folder.rfind(separator) + 1);
    const auto& files = Fake().files;
    for (const std::string& path : files) {
        if (path.compare(0, folder.size(), folder) != 0 || path.size() == folder.size()) continue;
        if (path.find(separator, folder.size()) != std::string::npos) continue;
        auto next = files.upper_bound(path + separator);
        bool isFolder = next != files.end() && next->compare(0, path.size() + 1, path + separator) == 0;
        if (!isFolder) names.Append(path.substr(folder.size()).c_str());
    }
}

bool AbsolutePath(const char* path, String& absolute) {
    std::string p = path, base = Fake().currentDir;
    // A POSIX path is full too: the JNI tests name real files of this machine.
    if ((p.size() >= 2 && (p[1] == ':' || (p[0] == '\\' && p[1] == '\\'))) || (!p.empty() && p[0] == '/')) {
        absolute = path;
    } else if (!p.empty() && p[0] == '\\') {
        absolute = (base.substr(0, 2) + p).c_str();
    } else {
        while (p.compare(0, 2, ".\\") == 0) p = p.substr(2);
        if (p == ".") p.clear();
        absolute = (p.empty() ? base : base + "\\" + p).c_str();
    }
    return true;
}

int FormatArgumentList(char* buffer, int size, const char* format, va_list args) {
    int length = vsnprintf(buffer, static_cast<size_t>(size), format, args);
    if (length < 0) return -1;
    return length < size ? length : size - 1;
}

// Recorded; a child process under test (echoBoxes) also writes it to its real stderr.
void AppendToStandardError(const char* text, int length) {
    Fake().standardError.append(text, static_cast<size_t>(length));
    if (!Fake().echoBoxes) return;
    fwrite(text, 1, static_cast<size_t>(length), stderr);
    fflush(stderr);
}

void AppendToFile(const char* path, const char* text, int length) {
    Fake().appendedFiles[path].append(text, static_cast<size_t>(length));
}

bool ReadRegistryString(const char* keyPath, const char* valueName, String& value) {
    auto key = Fake().registry.find(keyPath);
    if (key == Fake().registry.end()) return false;
    auto found = key->second.values.find(valueName);
    if (found == key->second.values.end() || found->second.empty()) return false;
    value = found->second.c_str();
    return true;
}

void ListRegistrySubkeys(const char* keyPath, StringList& names) {
    auto key = Fake().registry.find(keyPath);
    if (key == Fake().registry.end()) return;
    for (const std::string& name : key->second.subkeys) names.Append(name.c_str());
}

Handle LoadDynamicLibrary(const char* path, const char* dependencyFolder, unsigned long& error) {
    Fake().dependencyFolders.push_back(dependencyFolder);
    auto library = Fake().libraries.find(path);
    if (library == Fake().libraries.end() || library->second.loadError) {
        error = library == Fake().libraries.end() ? 126 : library->second.loadError;
        return nullptr;
    }
    Fake().loadedLibraries.push_back(path);
    return &library->second;
}

void* FindExport(Handle library, const char* name, unsigned long& error) {
    auto* fake = static_cast<FakeSystem::Library*>(library);
    if (!fake->exports.count(name)) {
        error = 127;
        return nullptr;
    }
    error = 0;
    return const_cast<std::string*>(&*fake->exports.find(name));
}

void SetEnvironment(const char* name, const char* value) { Fake().environment[name] = value; }

bool ReadEnvironment(const char* name, String& value) {
    ++Fake().environmentReads;
    for (const auto& variable : Fake().environment) {
        if (strcasecmp(variable.first.c_str(), name) == 0) {  // names ignore case
            value = variable.second.c_str();
            return true;
        }
    }
    return false;
}

unsigned long long TotalPhysicalMemory() { return Fake().totalPhysicalMemory; }

// A thread runs to its end when started; joining hands back its exit code.
Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter) {
    Fake().threadStackSizes.push_back(stackSize);
    if (Fake().threadStartFails) return nullptr;
    static unsigned long exitCode;
    exitCode = routine(parameter);
    return &exitCode;
}

Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter, unsigned long& threadId) {
    threadId = 42;
    return StartThread(stackSize, routine, parameter);
}

void RunMessageLoop() { Fake().splashCalls.push_back("loop"); }

void StopMessageLoopThread(Handle, unsigned long threadId) {
    Fake().splashCalls.push_back("stop " + std::to_string(threadId));
}

Handle CreateSignal() {
    static int signal;
    Fake().splashCalls.push_back("signal");
    return &signal;
}

void RaiseSignal(Handle) { Fake().splashCalls.push_back("raise"); }

void WaitForSignalOrThread(Handle, Handle) { Fake().splashCalls.push_back("wait"); }

void CloseSignal(Handle) { Fake().splashCalls.push_back("close signal"); }

unsigned long JoinThread(Handle thread) { return *static_cast<unsigned long*>(thread); }

// Each byte is the character of the same number (Latin-1).
int DecodeAnsi(const char* text, int length, unsigned short* out, int capacity) {
    int count = 0;
    for (int i = 0; i < length && count < capacity; ++i) out[count++] = static_cast<unsigned char>(text[i]);
    return count;
}


int CharSize(const char* p) {
    ++Fake().charSteps;
    if (!*p) return 0;
    if (Fake().codePage932 && IsLead932(static_cast<unsigned char>(*p)) && p[1]) return 2;
    return 1;
}

bool IsSpaceChar(const char* p, int size) {
    return size == 1 && (*p == ' ' || (*p >= '\t' && *p <= '\r'));
}

const char* CommandLine() { return Fake().commandLine.c_str(); }

bool ModuleFileName(String& path, unsigned long& error) {
    if (Fake().modulePathError) {
        error = Fake().modulePathError;
        return false;
    }
    path = Fake().modulePath.c_str();
    return true;
}

unsigned long ReadProfileValue(const char* section, const char* key, char* buffer, unsigned long size,
                                const char* file) {
    Fake().profileReads.push_back(std::string(section) + "/" + key);
    Fake().profileReadSizes.push_back(size);
    std::string value;
    auto f = Fake().iniFiles.find(file);
    if (f != Fake().iniFiles.end()) {
        auto s = f->second.find(section);
        if (s != f->second.end()) {
            auto k = s->second.find(key);
            if (k != s->second.end()) value = k->second;
        }
    }
    return CopyOut(value, buffer, size);
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* file) {
    Fake().profileWrites.push_back({section, key, value, file});
    Fake().iniFiles[file][section][key] = value;
    return true;
}

int LoadResourceText(unsigned id, char* buffer, int size) {
    auto text = Fake().texts.find(id);
    if (text == Fake().texts.end() || size <= 0) return 0;
    return static_cast<int>(CopyOut(text->second, buffer, static_cast<unsigned long>(size)));
}

void ShowMessageBox(Handle owner, const char* text, const char* caption, unsigned style) {
    Fake().boxes.push_back({owner, text, caption != nullptr, style});
    if (Fake().echoBoxes) {
        printf("box=%s|\n", text);
        fflush(stdout);
    }
}

bool SetCurrentDir(const char* path) {
    Fake().currentDirChanges.push_back(path);
    Fake().currentDir = path;
    return true;
}

Handle ActiveWindow() { return Fake().activeWindow; }

void PrepareUserInterface() { Fake().userInterfacePrepared = true; }

int InitializeModule(Handle) { return Fake().moduleInitResult; }

void TerminateModule() { Fake().moduleTerminated = true; }

const PlatformRules& Rules() { return Fake().posixRules ? kPosixRules : kWin32Rules; }

bool CommandArguments(StringList& arguments) {
    if (!Fake().posixRules) return false;
    for (const std::string& argument : Fake().splitArguments) arguments.Append(argument.c_str());
    return true;
}

// The folders PathExists knows directly below folder, in name order.
void ListFolders(const char* folder, StringList& names) {
    char separator = Rules().pathSeparator;
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != separator) prefix += separator;
    std::set<std::string> found;
    for (const std::string& path : Fake().files) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        size_t end = path.find(separator, prefix.size());
        if (end != std::string::npos && end > prefix.size()) found.insert(path.substr(prefix.size(), end - prefix.size()));
    }
    for (const auto& link : Fake().links) {
        if (link.first.compare(0, prefix.size(), prefix) == 0) found.insert(link.first.substr(prefix.size()));
    }
    for (const std::string& name : found) names.Append(name.c_str());
}

bool ResolvedPath(const char* path, String& resolved) {
    auto link = Fake().links.find(path);
    std::string target = link == Fake().links.end() ? path : link->second;
    // A folder exists when a path below it does.
    auto below = Fake().files.lower_bound(target + Rules().pathSeparator);
    bool folder = below != Fake().files.end() && below->compare(0, target.size() + 1, target + Rules().pathSeparator) == 0;
    if (!Fake().files.count(target) && !folder) return false;
    resolved = target.c_str();
    return true;
}

}  // namespace os

int MissingJreDialog::ShowModal(os::Handle owner) {
    Fake().dialogMessages.push_back(message.c_str());
    Fake().dialogOwner = owner;
    if (!Fake().dialogPick.empty()) AcceptPickedFolder(Fake().dialogPick.c_str());
    return Fake().dialogResult;
}

int JavaExceptionDialog::ShowModal(os::Handle) {
    Fake().exceptionReports.push_back(std::u16string(reinterpret_cast<const char16_t*>(reportText),
                                                     static_cast<size_t>(reportLength)));
    return Fake().exceptionDialogResult;
}

class SplashWindow {};

SplashWindow* NewSplashWindow(bool autoClose) {
    Fake().splashCalls.push_back(std::string("new autoClose=") + (autoClose ? "1" : "0"));
    return new SplashWindow;
}

void DeleteSplashWindow(SplashWindow* window) {
    Fake().splashCalls.push_back("delete");
    delete window;
}

os::Handle CreateSplashWindow(SplashWindow&, bool shadow) {
    Fake().splashCalls.push_back(std::string("create shadow=") + (shadow ? "1" : "0"));
    return Fake().splashWindowHandle;
}

void PlaceSplashPicture(SplashWindow&, const String& picturePath) {
    Fake().splashCalls.push_back(std::string("place ") + picturePath.c_str());
}

void ShowSplashWindow(SplashWindow&) { Fake().splashCalls.push_back("show"); }

void DestroySplashWindow(SplashWindow&) { Fake().splashCalls.push_back("destroy"); }
