// The fake system itself, and the doubles of the dialogs and the splash window.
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
    // The first pass reads the resource header. Each line of the form "#define NAME number" maps
    // NAME to its id. A line whose third word is not a number fails the extraction and is skipped.
    std::map<std::string, unsigned> ids;
    std::ifstream header(KINDLING_RESOURCE_DIR "/resource.h");
    for (std::string line; std::getline(header, line);) {
        std::istringstream words(line);
        std::string directive, name;
        unsigned id;
        if (words >> directive >> name >> id && directive == "#define") ids[name] = id;
    }
    std::map<unsigned, std::string> texts;
    // The second pass reads the resource script. Only lines from STRINGTABLE up to the first END
    // after it are used. An entry's name is the first word before its first quote, and its text is
    // everything between the first and the last quote on the line.
    std::ifstream script(KINDLING_RESOURCE_DIR "/kindling.rc");
    bool inTable = false;
    for (std::string line; std::getline(script, line);) {
        if (line.compare(0, 11, "STRINGTABLE") == 0) inTable = true;
        if (inTable && line.compare(0, 3, "END") == 0) break;
        size_t open = line.find('"'), close = line.rfind('"');
        // A line with no quote, or with only one quote (close == open), holds no text and is
        // skipped.
        if (!inTable || open == std::string::npos || close == open) continue;
        std::istringstream words(line.substr(0, open));
        std::string name;
        words >> name;
        std::string text;
        for (size_t i = open + 1; i < close; ++i) {
            // Only the two-character escape \n becomes a line break, and any other backslash is
            // copied as it stands. Reading line[i + 1] stays inside the line because i is below
            // the closing quote.
            if (line[i] == '\\' && line[i + 1] == 'n') {
                text += '\n';
                ++i;
            } else {
                text += line[i];
            }
        }
        // An entry whose name the header does not define is dropped.
        if (ids.count(name)) texts[ids[name]] = text;
    }
    return texts;
}

// The object is allocated once and never replaced, so every reference Fake() hands out names the
// same object for the whole run. ResetFake assigns into it instead of swapping it.
FakeSystem* current = new FakeSystem();
}  // namespace

FakeSystem& Fake() { return *current; }

unsigned long FakeCopyOut(const std::string& value, char* buffer, unsigned long size) {
    if (size == 0) return 0;
    // Copies at most size - 1 bytes and then writes a terminating NUL. For example, "abcdef" with
    // size 4 gives count 3, so the buffer holds "abc" and the function returns 3. With size 0
    // nothing is written.
    unsigned long count = value.size() < size - 1 ? static_cast<unsigned long>(value.size()) : size - 1;
    memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return count;
}

// In place, so references taken before a reset stay valid.
void ResetFake() { *current = FakeSystem(); }

FakeSystem::FakeSystem() {
    // The resource files are parsed only on the first construction in a process. Every later
    // construction, including each ResetFake, copies this cached table.
    static const std::map<unsigned, std::string> productTexts = ProductTexts();
    texts = productTexts;
}

std::map<std::string, std::map<std::string, std::string>>& FakeSystem::Ini() {
    std::string path = modulePath;
    // Everything from the last dot is replaced with ".ini", so "C:\Apps\Tool\run.exe" becomes
    // "C:\Apps\Tool\run.ini". If the path has no dot, substr keeps the whole path and ".ini" is
    // appended to it.
    size_t dot = path.rfind('.');
    return iniFiles[path.substr(0, dot) + ".ini"];
}

void FakeSystem::Register(const std::string& key, const std::string& version, const std::string& javaHome) {
    // The version is listed as a subkey of key. JavaHome is stored under key and version joined as
    // given, with no separator added, which matches how ReadRegistryValue joins keyPath and
    // subkey.
    registry[key].subkeys.push_back(version);
    registry[key + version].values["JavaHome"] = javaHome;
}

FakeObject& FakeSystem::Named(const std::string& kind, const std::string& name) {
    auto found = namedObjects.find(name);
    // An existing name returns its object whatever kind was asked for. objects is a deque, so
    // appending never moves earlier objects, and namedObjects stores their indices.
    if (found != namedObjects.end()) return objects[found->second];
    objects.emplace_back();
    objects.back().kind = kind;
    objects.back().name = name;
    // Each new memory object starts as 1056 zero bytes.
    if (kind == "memory") objects.back().memory.assign(1056, '\0');
    namedObjects[name] = objects.size() - 1;
    return objects.back();
}

FakeObject* FakeSystem::Find(const std::string& name) {
    auto found = namedObjects.find(name);
    return found == namedObjects.end() ? nullptr : &objects[found->second];
}

FakeObject& FakeSystem::RunningFirstInstance(unsigned listenerId, unsigned message) {
    std::string name = modulePath;
    // The object's name is the module path with each backslash turned into an underscore, so the
    // default path gives "C:_Apps_Tool_run.exe".
    for (char& c : name) {
        if (c == '\\') c = '_';
    }
    FakeObject& block = Named("memory", name);
    Named("mutex", name + "|first").heldByOther = true;
    // The block publishes the listener's thread id in bytes 0-3 and the message in bytes 4-7, each
    // in host byte order.
    memcpy(&block.memory[0], &listenerId, 4);
    memcpy(&block.memory[4], &message, 4);
    // Creating an empty queue marks the listener as a thread that has a message queue. The threads
    // entry lets OpenThreadById find it.
    queues[listenerId];
    threads[listenerId].id = listenerId;
    return block;
}

void FakeSystem::WriteFile(const std::string& path, const std::string& content) {
    // The path is also added to files, so PathExists reports it.
    files.insert(path);
    fileContents[path] = content;
}

int MissingJreDialog::ShowModal(os::Handle owner) {
    Fake().dialogMessages.push_back(message.c_str());
    Fake().dialogPassedOver.push_back(passedOver.c_str());
    Fake().dialogOwner = owner;
    // If the test set a folder pick, it is fed to AcceptPickedFolder before the dialog returns its
    // configured result, which is 2 unless changed.
    if (!Fake().dialogPick.empty()) AcceptPickedFolder(Fake().dialogPick.c_str());
    return Fake().dialogResult;
}

int JavaExceptionDialog::ShowModal(os::Handle) {
    // reportLength is counted in 16-bit units, not bytes.
    Fake().exceptionReports.push_back(std::u16string(reinterpret_cast<const char16_t*>(reportText),
                                                     static_cast<size_t>(reportLength)));
    return Fake().exceptionDialogResult;
}

class SplashWindow {};

SplashWindow* NewSplashWindow(bool autoClose) {
    // The call sets splashEventDue, so the next unnamed event that is created is treated as the
    // splash's readiness event.
    Fake().splashCalls.push_back(std::string("new autoClose=") + (autoClose ? "1" : "0"));
    Fake().splashEventDue = true;
    return new SplashWindow;
}

void DeleteSplashWindow(SplashWindow* window) {
    Fake().splashCalls.push_back("delete");
    delete window;
}

os::Handle CreateSplashWindow(SplashWindow&, bool shadow) {
    Fake().splashCalls.push_back(std::string("create shadow=") + (shadow ? "1" : "0"));
    // Returns whatever handle the test configured; a null handle stands for failed creation.
    return Fake().splashWindowHandle;
}

void PlaceSplashPicture(SplashWindow&, const String& picturePath) {
    Fake().splashCalls.push_back(std::string("place ") + picturePath.c_str());
}

void ShowSplashWindow(SplashWindow&) { Fake().splashCalls.push_back("show"); }

void DestroySplashWindow(SplashWindow&) { Fake().splashCalls.push_back("destroy"); }
