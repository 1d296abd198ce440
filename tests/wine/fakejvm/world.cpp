// The Java world of the JVM double: text, the record, the script, the few
// library classes a launcher touches, scripted methods and world threads.
#include "world.h"

#include <stdio.h>
#include <stdlib.h>

#include <set>

#include "fakejvm.h"
#include "support/utf8.h"

namespace fakejvm {

namespace {

// Slot per OS thread holding its Thread record. AttachCurrent sets it and CurrentThread reads it.
// It is allocated during static initialization, before any thread can attach.
const DWORD kTlsThread = TlsAlloc();
// Slot per OS thread counting how many Locked scopes it has open on worldLock. Unlocked reads it
// to know how many times to leave. It starts at zero because TlsGetValue yields null for a slot
// this thread never set.
const DWORD kTlsLockDepth = TlsAlloc();

// Wraps a critical section so that it is initialized during static construction, before any code
// in this file can enter it.
struct LockHolder {
    CRITICAL_SECTION section;
    LockHolder() { InitializeCriticalSection(&section); }
};
// worldLock guards world state through Locked and Unlocked. recordLock only serializes record
// appends and the notify lookup in Record, so a world thread holding no world lock can still
// record.
LockHolder worldLock;
LockHolder recordLock;

// Registry of every Ref made by NewLocal and NewGlobal, which RefOf checks to tell an issued
// handle from an arbitrary pointer. Nothing in this file erases from it, so a dead ref is still
// found and reported as deleted, not as invalid.
std::set<Ref*>& AllRefs() {
    static std::set<Ref*> refs;
    return refs;
}

// The depth is stored directly in the pointer-sized TLS value, so no memory is allocated per
// thread.
int LockDepth() { return static_cast<int>(reinterpret_cast<INT_PTR>(TlsGetValue(kTlsLockDepth))); }
void SetLockDepth(int depth) { TlsSetValue(kTlsLockDepth, reinterpret_cast<void*>(static_cast<INT_PTR>(depth))); }

// Appends one code point as UTF-16: below 0x10000 as one unit, otherwise as a surrogate pair. E.g.
// 0x1F600 becomes 0xF600, giving high 0xD800+0x3D=0xD83D and low 0xDC00+0x200=0xDE00.
void AppendUtf16(std::u16string& out, unsigned long cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}


// Strips only spaces and tabs, not CR or LF, from both ends. An all-blank string yields empty.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Accepts a base-10 integer with optional sign after trimming. It succeeds only when strtol
// consumed every remaining character, so "12ms" and "1 2" fail. The value is written even on
// failure.
bool ParseNumber(const std::string& text, long& value) {
    std::string trimmed = Trim(text);
    if (trimmed.empty()) return false;
    char* end = nullptr;
    value = strtol(trimmed.c_str(), &end, 10);
    return *end == '\0';
}

// Turns a dotted Java name into slash form, e.g. "com.x.Main" to "com/x/Main". An already slashed
// name passes through unchanged.
std::string Slashed(std::string name) {
    for (char& c : name) {
        if (c == '.') c = '/';
    }
    return name;
}

// Lowercase hex, zero-padded to width; width 0 means no padding. E.g. Hex(5, 2) gives "05" and
// Hex(0x1f, 0) gives "1f".
std::string Hex(unsigned long long value, int width) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%0*llx", width, value);
    return buffer;
}

// Fire-and-forget: null or invalid handles and empty text are skipped, and the result of the
// single WriteFile call is not checked.
void WriteHandle(HANDLE handle, const std::string& bytes) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || bytes.empty()) return;
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// ---- the library ----------------------------------------------------------

ClassInfo* Define(const std::string& name, const std::string& super) {
    // Registers the class under name, replacing any earlier entry, and gives it a java/lang/Class
    // mirror. The superclass must already be defined, since an unknown super name resolves to null
    // and the class then looks like a root.
    World& world = TheWorld();
    ClassInfo* cls = new ClassInfo;
    cls->name = name;
    cls->super = super.empty() ? nullptr : LookUpClass(super);
    // The entry is stored before the mirror is built, so defining java/lang/Class finds itself as
    // its mirror's class. For java/lang/Object the Class lookup still fails, which BuildLibrary
    // patches afterwards.
    world.classes[name] = cls;
    cls->mirror = new Object;
    cls->mirror->cls = LookUpClass("java/lang/Class");
    cls->mirror->kind = Kind::Class;
    cls->mirror->mirrored = cls;
    return cls;
}

// Appends without a duplicate check. Lookups scan in order, so the earliest entry with a given
// name and signature wins. A null native makes Invoke run the method's scripted steps instead.
MethodInfo* Add(ClassInfo* cls, const char* name, const char* signature, bool isStatic, Native native) {
    MethodInfo* method = new MethodInfo;
    method->owner = cls;
    method->name = name;
    method->signature = signature;
    method->isStatic = isStatic;
    method->native = native;
    cls->methods.push_back(method);
    return method;
}

// Arguments of library methods are typed by their signatures; a launcher
// that passes another kind of object has a bug HotSpot would not forgive.
Object* Arg(Call& call, size_t index, const char* className, bool nullable) {
    // The index must lie within call.args; each native only asks for positions its own signature
    // declares.
    Object* object = call.args[index].object;
    // A null argument either leaves a NullPointerException pending (returning null so the caller
    // stops), or, when nullable, is simply returned.
    if (!object) {
        if (!nullable) ThrowPending(call.thread, "java/lang/NullPointerException", "");
        return nullptr;
    }
    // A class name not yet defined looks up as null, and IsA(null) is false, so such an argument
    // always aborts.
    if (!object->cls->IsA(LookUpClass(className))) {
        Abort("fatal", "argument " + std::to_string(index + 1) + " is a " + object->cls->name + ", not a " + className);
    }
    return object;
}

// Wraps an object pointer in a Value; a null object gives a Java null result.
Value ObjectResult(Object* object) {
    Value value;
    value.object = object;
    return value;
}

// Default-constructed Value, used by void methods and by returns after an exception is left
// pending.
Value NoResult() { return Value(); }

// Constructors run on an already allocated object; these only mark it as a throwable so that
// ToString and StackTrace render it as one.
Value ThrowableInit(Call& call) {
    call.self->kind = Kind::Throwable;
    return NoResult();
}

Value ThrowableInitMessage(Call& call) {
    call.self->kind = Kind::Throwable;
    // A null message argument leaves hasMessage false, so the throwable prints with no message
    // rather than with "null".
    if (Object* message = call.args[0].object) {
        call.self->hasMessage = true;
        call.self->message = message->chars;
    }
    return NoResult();
}

// Every throwable class gets both constructors itself, because LookUpMethod never searches
// superclasses for <init>.
ClassInfo* DefineThrowable(const std::string& name, const std::string& super) {
    ClassInfo* cls = Define(name, super);
    Add(cls, "<init>", "()V", false, ThrowableInit);
    Add(cls, "<init>", "(Ljava/lang/String;)V", false, ThrowableInitMessage);
    return cls;
}

// new String(byte[]) decodes the bytes as UTF-8, turning malformed sequences into U+FFFD. A null
// array raises NullPointerException; an object of any other kind aborts.
Value StringFromBytes(Call& call) {
    Object* bytes = call.args[0].object;
    if (!bytes) {
        ThrowPending(call.thread, "java/lang/NullPointerException", "");
        return NoResult();
    }
    if (bytes->kind != Kind::ByteArray) Abort("fatal", "new String(byte[]) was given a " + bytes->cls->name);
    call.self->kind = Kind::String;
    call.self->chars = DecodeUtf8(bytes->bytes);
    return NoResult();
}

// Java's message for a file that cannot be opened: "<path> (<system text>)",
// the system text without its final period and line break.
std::u16string OpenFailure(const std::u16string& path, DWORD error) {
    // Fixed 512-unit buffer. If the system has no text for the code, FormatMessageW returns 0 and
    // the message becomes just "<path> ()".
    wchar_t text[512] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  512, nullptr);
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r')) --length;
    // E.g. system text ending "...specified.\r\n" loses the LF and CR in the loop above, then the
    // period here.
    if (length > 0 && text[length - 1] == L'.') --length;
    std::u16string message = path + u" (";
    // Each wchar_t is copied as one char16_t; both are 16-bit on Windows, so surrogate pairs pass
    // through unchanged.
    for (DWORD i = 0; i < length; ++i) message += static_cast<char16_t>(text[i]);
    return message + u")";
}

// Makes self a FileStream over the named file. Append mode uses FILE_APPEND_DATA with OPEN_ALWAYS,
// so existing content stays and writes go to the end. Otherwise CREATE_ALWAYS creates or truncates
// the file. Sharing is wide open, so a test can read or delete the file while it is held.
Value OpenFileStream(Call& call, bool append) {
    Object* path = Arg(call, 0, "java/lang/String", false);
    if (!path) return NoResult();
    // Widened unit by unit from the String's UTF-16.
    std::wstring wide(path->chars.begin(), path->chars.end());
    HANDLE file = CreateFileW(wide.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // On failure self stays uninitialized and a FileNotFoundException is left pending. It is built
    // here rather than by ThrowPending because its message is already UTF-16 and carries the
    // system text.
    if (file == INVALID_HANDLE_VALUE) {
        Object* thrown = NewThrowable(LookUpClass("java/io/FileNotFoundException"), nullptr);
        thrown->hasMessage = true;
        thrown->message = OpenFailure(path->chars, GetLastError());
        call.thread.pending = thrown;
        Record("pending", Utf8(ToString(thrown)));
        return NoResult();
    }
    call.self->kind = Kind::FileStream;
    call.self->file = file;
    return NoResult();
}

Value FileStreamInit(Call& call) { return OpenFileStream(call, false); }
// The second argument is Java's boolean append flag; any nonzero byte counts as true.
Value FileStreamInitAppend(Call& call) { return OpenFileStream(call, call.args[1].raw.z != JNI_FALSE); }

// Both PrintStream constructors share this. The flag of the two-argument form is not read, since
// Print writes straight through.
Value PrintStreamInit(Call& call) {
    Object* target = Arg(call, 0, "java/io/OutputStream", false);
    if (!target) return NoResult();
    call.self->kind = Kind::PrintStream;
    call.self->target = target;
    return NoResult();
}

// A null String prints "null" as Java does. The lossy encoder is used so that text the strict one
// refuses still prints. Lines end with CRLF.
Value PrintStreamPrintln(Call& call) {
    Object* text = Arg(call, 0, "java/lang/String", true);
    Print(call.self, Utf8Lossy(text ? text->chars : u"null") + "\r\n", &call.thread);
    return NoResult();
}

Value PrintStreamPrint(Call& call) {
    Object* text = Arg(call, 0, "java/lang/String", true);
    Print(call.self, Utf8Lossy(text ? text->chars : u"null"), &call.thread);
    return NoResult();
}

// Print never buffers, so flush has nothing to do.
Value StreamFlush(Call&) { return NoResult(); }

// ByteArrayOutputStream: Print appends to self->bytes, and ToString decodes them back as UTF-8.
Value BytesStreamInit(Call& call) {
    call.self->kind = Kind::BytesStream;
    return NoResult();
}

// Object.toString: the ToString rendering in a new String. For a BytesStream this yields
// everything printed into it.
Value ObjectToString(Call& call) { return ObjectResult(NewStringObject(ToString(call.self))); }

// Null is accepted and stored; later printing through System.out then raises NullPointerException
// in Print.
Value SystemSetOut(Call& call) {
    TheWorld().out = Arg(call, 0, "java/io/PrintStream", true);
    return NoResult();
}

Value SystemSetErr(Call& call) {
    TheWorld().err = Arg(call, 0, "java/io/PrintStream", true);
    return NoResult();
}

// SystemExit ends the process, so control never comes back to return a Value.
Value SystemExitNative(Call& call) { SystemExit(call.args[0].raw.i); }

// Properties are kept as UTF-8 keyed by the name's UTF-8. A name never set yields Java null.
Value SystemGetProperty(Call& call) {
    Object* name = Arg(call, 0, "java/lang/String", false);
    if (!name) return NoResult();
    auto found = TheWorld().properties.find(Utf8(name->chars));
    if (found == TheWorld().properties.end()) return NoResult();
    return ObjectResult(NewStringObject(DecodeUtf8(found->second)));
}

// Records every set, then returns the previous value as a fresh String, or null when the key is
// new, as System.setProperty does.
Value SystemSetProperty(Call& call) {
    Object* name = Arg(call, 0, "java/lang/String", false);
    Object* value = Arg(call, 1, "java/lang/String", false);
    if (!name || !value) return NoResult();
    std::string key = Utf8(name->chars);
    Record("setproperty", key + "=" + Utf8(value->chars));
    auto& properties = TheWorld().properties;
    auto found = properties.find(key);
    Object* previous = found == properties.end() ? nullptr : NewStringObject(DecodeUtf8(found->second));
    properties[key] = Utf8(value->chars);
    return ObjectResult(previous);
}

// Modules: the script's, each with the main class its descriptor names (or none).
Value OptionalOf(Object* value) {
    // Optional is a Plain object whose target holds the value. A null target means empty, which
    // orElse and mainClass rely on.
    Object* optional = NewObjectOf(LookUpClass("java/util/Optional"), Kind::Plain);
    optional->target = value;
    return ObjectResult(optional);
}

// Each call returns a new, stateless layer object; findModule consults the world's module table,
// not the layer.
Value ModuleLayerBoot(Call&) { return ObjectResult(NewObjectOf(LookUpClass("java/lang/ModuleLayer"), Kind::Plain)); }

// Present only for names declared by module= in the script. The Module carries its name in chars,
// which getDescriptor and mainClass pass along.
Value ModuleLayerFindModule(Call& call) {
    Object* name = Arg(call, 0, "java/lang/String", false);
    if (!name) return NoResult();
    if (!TheWorld().modules.count(Utf8(name->chars))) return OptionalOf(nullptr);
    Object* module = NewObjectOf(LookUpClass("java/lang/Module"), Kind::Plain);
    module->chars = name->chars;
    return OptionalOf(module);
}

Value ModuleGetDescriptor(Call& call) {
    Object* descriptor = NewObjectOf(LookUpClass("java/lang/module/ModuleDescriptor"), Kind::Plain);
    descriptor->chars = call.self->chars;
    return ObjectResult(descriptor);
}

Value DescriptorMainClass(Call& call) {
    // operator[] inserts an empty entry for a name not in the table, which reads as no main class.
    // E.g. "module=app com.x.Main" yields Optional of "com.x.Main", while "module=app" yields an
    // empty Optional.
    const std::string& mainClass = TheWorld().modules[Utf8(call.self->chars)];
    return OptionalOf(mainClass.empty() ? nullptr : NewStringObject(DecodeUtf8(mainClass)));
}

// Returns the wrapped value, or the argument when empty; the argument may itself be null.
Value OptionalOrElse(Call& call) { return ObjectResult(call.self->target ? call.self->target : call.args[0].object); }

// Writes the full trace, causes included, to the given stream. A null stream raises
// NullPointerException through Arg.
Value ThrowablePrintStackTraceTo(Call& call) {
    Object* stream = Arg(call, 0, "java/io/PrintStream", false);
    if (stream) Print(stream, Utf8Lossy(StackTrace(call.self)), &call.thread);
    return NoResult();
}

// Uses the current System.err, so a setErr(null) earlier makes this raise NullPointerException in
// Print.
Value ThrowablePrintStackTrace(Call& call) {
    Print(TheWorld().err, Utf8Lossy(StackTrace(call.self)), &call.thread);
    return NoResult();
}

// Null when the throwable was built without a message.
Value ThrowableGetMessage(Call& call) {
    return ObjectResult(call.self->hasMessage ? NewStringObject(call.self->message) : nullptr);
}

// ---- scripted methods -----------------------------------------------------

struct WorldThreadStart {
    // Sleep time and 1-based index for the record. It is heap-allocated per thread and freed by
    // that thread.
    DWORD milliseconds;
    int index;
};

// Runs without the world lock. Its only effect is a record line when the sleep ends, which shows
// whether the process outlived the thread.
DWORD WINAPI WorldThreadMain(void* parameter) {
    WorldThreadStart* start = static_cast<WorldThreadStart*>(parameter);
    Sleep(start->milliseconds);
    Record("worldthread.end", std::to_string(start->index));
    delete start;
    return 0;
}

// The index is the 1-based position in worldThreads, e.g. the third thread records
// "worldthread.start=3" or "3 daemon". The start line is written before CreateThread, so in the
// record it always precedes that thread's end line.
void StartWorldThread(long milliseconds, bool daemon) {
    World& world = TheWorld();
    WorldThread thread;
    thread.index = static_cast<int>(world.worldThreads.size()) + 1;
    thread.daemon = daemon;
    Record("worldthread.start", std::to_string(thread.index) + (daemon ? " daemon" : ""));
    thread.handle = CreateThread(nullptr, 0, WorldThreadMain,
                                 new WorldThreadStart{static_cast<DWORD>(milliseconds), thread.index}, 0, nullptr);
    if (!thread.handle) Abort("fatal", "cannot start a world thread");
    world.worldThreads.push_back(thread);
}

void RecordArguments(Object* array) {
    // Records "args=null" for a null array, otherwise the count and one "arg=" line per element,
    // with control bytes escaped and null elements shown as "(null)". An object array of another
    // element class is warned about but still listed; a non-array stops after the warning.
    if (!array) {
        Record("args", "null");
        return;
    }
    if (array->kind != Kind::ObjectArray || array->elementClass != LookUpClass("java/lang/String")) {
        Warn("a String[] parameter was given a " + array->cls->name);
        if (array->kind != Kind::ObjectArray) return;
    }
    Record("args.length", std::to_string(array->elements.size()));
    for (Object* element : array->elements) {
        Record("arg", element ? Printable(Utf8(element->chars)) : "(null)");
    }
}

LRESULT CALLBACK ApplicationWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Closing the window posts WM_QUIT, which ends the GetMessageW loop in RunApplicationWindow.
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

// An application that shows its own window and runs its event loop until the window is closed.
void RunApplicationWindow(const std::string& title) {
    // RegisterClassW's result is not checked. A second window step in the same process fails to
    // register again, but CreateWindowExW still finds the class registered the first time.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ApplicationWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"FakeJvmApplicationWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, WidePath(title).c_str(), WS_OVERLAPPEDWINDOW, 50, 50,
                                  320, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) Abort("fatal", "cannot create the application window");
    Record("window", "shown " + title);
    ShowWindow(window, SW_SHOW);
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Record("window", "closed " + title);
}

// Runs a scripted method's steps in order on the calling thread. Sleep and window steps release
// the world lock for their duration, and await releases it inside AwaitNamedEvent. The run ends at
// a return step, an exit, or the first step that leaves an exception pending. The result holds an
// int only after returnint or returnarg.
Value RunSteps(Thread& thread, MethodInfo* method, std::vector<Value>& args) {
    World& world = TheWorld();
    if (method->signature.compare(0, 21, "([Ljava/lang/String;)") == 0) RecordArguments(args[0].object);
    Value result;
    for (const Step& step : method->steps) {
        switch (step.op) {
            case Step::Op::Out:
                // Steps print through whatever System.out is now, so setOut redirections apply. A
                // null stream leaves NullPointerException pending, which the check at the loop's
                // end then acts on.
                Print(world.out, step.text + "\r\n", &thread);
                break;
            case Step::Op::Err:
                Print(world.err, step.text + "\r\n", &thread);
                break;
            case Step::Op::Thread:
            case Step::Op::Daemon:
                StartWorldThread(step.number, step.op == Step::Op::Daemon);
                break;
            // Unlocked sits in its own scope so the lock is retaken before the next step runs.
            case Step::Op::Sleep: {
                Unlocked unlocked;
                Sleep(static_cast<DWORD>(step.number));
                break;
            }
            case Step::Op::Window: {
                Unlocked unlocked;
                RunApplicationWindow(step.text);
                break;
            }
            case Step::Op::Return:
                return result;
            case Step::Op::ReturnInt:
                result.raw.i = step.number;
                return result;
            // The throwable gets one frame naming this method, with a source file taken from the
            // simple name up to '$'. E.g. run in "com/x/Main$Inner" gives
            // "com.x.Main$Inner.run(Main.java)".
            case Step::Op::Throw: {
                std::u16string message = DecodeUtf8(step.message);
                // LookUpClass finds the class because ParseSteps already defined it, if needed,
                // through ThrowableClass.
                Object* thrown = NewThrowable(LookUpClass(step.text), step.hasMessage ? &message : nullptr);
                std::string owner = method->owner->name;
                std::string simple = owner.substr(owner.rfind('/') + 1);
                simple = simple.substr(0, simple.find('$'));
                thrown->frames.push_back(method->owner->Dotted() + "." + method->name + "(" + simple + ".java)");
                thread.pending = thrown;
                Record("pending", Utf8(ToString(thrown)));
                return result;
            }
            // SystemExit ends the process, so this case needs no break.
            case Step::Op::Exit:
                SystemExit(step.number);
            // Blocks with the world lock released until some thread or process signals the named
            // event; it aborts after two minutes.
            case Step::Op::Await:
                AwaitNamedEvent(step.text);
                break;
            // The event is manual-reset, so once signaled it stays set for every later await of
            // that name.
            case Step::Op::Signal:
                SetEvent(NamedEvent(step.text));
                break;
            // Returns the int parsed from the String at args[0][index]. A missing array, an index
            // past the end or a null element raises ArrayIndexOutOfBoundsException with the index
            // as message. strtol takes the leading digits, so "7x" gives 7 and "x" gives 0.
            case Step::Op::ReturnArg: {
                Object* array = args.empty() ? nullptr : args[0].object;
                size_t index = static_cast<size_t>(step.number);
                if (!array || index >= array->elements.size() || !array->elements[index]) {
                    ThrowPending(thread, "java/lang/ArrayIndexOutOfBoundsException", std::to_string(index));
                    return result;
                }
                result.raw.i = static_cast<jint>(strtol(Utf8(array->elements[index]->chars).c_str(), nullptr, 10));
                return result;
            }
        }
        // Any step may have left an exception pending, e.g. a print to a null stream, and that
        // ends the method as a throw would.
        if (thread.pending) return result;
    }
    return result;
}

// Abort ends the process under the "scripterror" key, so parsing never continues past the first
// bad line.
void ScriptError(int line, const std::string& what) {
    Abort("scripterror", "line " + std::to_string(line) + ": " + what);
}

// Splits one method body on '|' into steps, checking each against the declared return type
// character. Blank pieces are skipped, and the <= lets the empty piece after a trailing '|' be
// visited and skipped. E.g. "out hi | returnint 3" gives Out("hi") then ReturnInt(3), and "out
// a||out b|" gives two steps.
std::vector<Step> ParseSteps(const std::string& text, int line, char returnType) {
    std::vector<Step> steps;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find('|', begin);
        if (end == std::string::npos) end = text.size();
        std::string piece = Trim(text.substr(begin, end - begin));
        begin = end + 1;
        if (piece.empty()) continue;
        size_t space = piece.find(' ');
        std::string word = piece.substr(0, space);
        // The argument is everything after the first space. out and err keep it as is after the
        // piece's outer trim, so inner spacing survives, but text can never contain '|'.
        std::string rest = space == std::string::npos ? "" : piece.substr(space + 1);
        Step step;
        if (word == "out" || word == "err") {
            step.op = word == "out" ? Step::Op::Out : Step::Op::Err;
            step.text = rest;
        } else if (word == "thread" || word == "daemon" || word == "sleep") {
            step.op = word == "thread" ? Step::Op::Thread : word == "daemon" ? Step::Op::Daemon : Step::Op::Sleep;
            if (!ParseNumber(rest, step.number) || step.number < 0) ScriptError(line, word + " needs milliseconds");
        } else if (word == "await" || word == "signal") {
            step.op = word == "await" ? Step::Op::Await : Step::Op::Signal;
            step.text = Trim(rest);
            if (step.text.empty()) ScriptError(line, word + " needs an event name");
        } else if (word == "returnarg") {
            step.op = Step::Op::ReturnArg;
            if (!ParseNumber(rest, step.number) || step.number < 0) ScriptError(line, "returnarg needs an index");
            if (returnType != 'I') ScriptError(line, "returnarg in a method not returning int");
        } else if (word == "exit" || word == "returnint") {
            step.op = word == "exit" ? Step::Op::Exit : Step::Op::ReturnInt;
            if (!ParseNumber(rest, step.number)) ScriptError(line, word + " needs a number");
            if (step.op == Step::Op::ReturnInt && returnType != 'I') ScriptError(line, "returnint in a method not returning int");
        } else if (word == "window") {
            step.op = Step::Op::Window;
            step.text = Trim(rest);
            if (step.text.empty()) ScriptError(line, "window needs a title");
        } else if (word == "return") {
            step.op = Step::Op::Return;
        } else if (word == "throw") {
            step.op = Step::Op::Throw;
            rest = Trim(rest);
            size_t gap = rest.find(' ');
            step.text = Slashed(rest.substr(0, gap));
            if (gap != std::string::npos) {
                step.hasMessage = true;
                step.message = rest.substr(gap + 1);
            }
            if (step.text.empty()) ScriptError(line, "throw needs a class");
            ClassInfo* cls = ThrowableClass(step.text);
            if (!cls) ScriptError(line, step.text + " is not a Throwable");
        } else {
            ScriptError(line, "unknown step '" + word + "'");
        }
        steps.push_back(step);
    }
    return steps;
}

// Settings come before any "class" line and configure the world. After one, each "name[
// signature]=steps" line adds a static scripted method to the latest class. A leading UTF-8 byte
// order mark is skipped, CRLF endings are accepted, leading blanks are dropped and '#' lines are
// comments. Any malformed line aborts with its 1-based number.
void ParseScript(const std::string& content) {
    World& world = TheWorld();
    ClassInfo* current = nullptr;
    int lineNumber = 0;
    size_t begin = content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (begin < content.size()) {
        size_t end = content.find('\n', begin);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(begin, end - begin);
        begin = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // find_first_not_of gives npos on an all-blank line, and min clamps it so substr yields
        // empty instead of throwing.
        line = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
        if (line.empty() || line[0] == '#') continue;
        // Class names must be new, so reusing a library or earlier script class aborts. Script
        // classes extend java/lang/Object.
        if (line.compare(0, 6, "class ") == 0) {
            std::string name = Slashed(Trim(line.substr(6)));
            if (name.empty() || name.find(' ') != std::string::npos) ScriptError(lineNumber, "bad class name");
            if (LookUpClass(name)) ScriptError(lineNumber, name + " exists already");
            current = Define(name, "java/lang/Object");
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) ScriptError(lineNumber, "expected key=value");
        std::string key = Trim(line.substr(0, equals));
        // The value is not trimmed here; each setting trims what it needs, and step text keeps its
        // spacing.
        std::string value = line.substr(equals + 1);
        if (!current) {
            if (key == "create") {
                if (!ParseNumber(value, world.createResult)) ScriptError(lineNumber, "create needs a number");
            } else if (key == "createexit") {
                world.createExits = true;
                if (!ParseNumber(value, world.createExit)) ScriptError(lineNumber, "createexit needs a number");
            } else if (key == "createabort") {
                world.createAbort = Trim(value);
                if (world.createAbort.empty()) ScriptError(lineNumber, "createabort needs a message");
            } else if (key == "stack") {
                if (!ParseNumber(value, world.stackSize)) ScriptError(lineNumber, "stack needs a number");
            } else if (key == "module") {
                // "module=<name> [<main class>]": a module of the boot layer.
                std::string pair = Trim(value);
                size_t gap = pair.find(' ');
                // A repeated module name overwrites its earlier main class.
                world.modules[pair.substr(0, gap)] = gap == std::string::npos ? "" : Trim(pair.substr(gap + 1));
            } else if (key == "shutdownhook") {
                world.shutdownHook = Slashed(Trim(value));
            } else if (key == "threadnotify") {
                world.threadNotify = Trim(value);
            } else if (key == "createawait") {
                world.createAwait = Trim(value);
            } else if (key == "record") {
                world.recordPath = Trim(value);
            } else if (key == "notify") {
                std::string pair = Trim(value);
                size_t gap = pair.find(' ');
                if (gap == std::string::npos) ScriptError(lineNumber, "notify needs a record key and an event name");
                // Each time Record writes this key, it sets the named event, letting a test wait
                // for one specific record line.
                world.notify[pair.substr(0, gap)] = Trim(pair.substr(gap + 1));
            } else {
                ScriptError(lineNumber, "unknown setting '" + key + "'");
            }
            continue;
        }
        // Method line: the key is the name, optionally followed after a space by a JVM descriptor.
        size_t space = key.find(' ');
        std::string name = key.substr(0, space);
        std::string signature;
        std::vector<Step> steps;
        if (space == std::string::npos) {
            // Without a signature: takes String[], returns int when a step returns one.
            steps = ParseSteps(value, lineNumber, 'I');
            bool returnsInt = false;
            for (const Step& step : steps) {
                returnsInt = returnsInt || step.op == Step::Op::ReturnInt || step.op == Step::Op::ReturnArg;
            }
            signature = returnsInt ? "([Ljava/lang/String;)I" : "([Ljava/lang/String;)V";
        } else {
            signature = Trim(key.substr(space + 1));
            size_t close = signature.find(')');
            // Requires a leading '(' and at least one character after ')', which is passed as the
            // return type. E.g. "run ()V" passes 'V', so a returnint in it is rejected.
            if (signature[0] != '(' || close == std::string::npos || close + 1 >= signature.size()) {
                ScriptError(lineNumber, "bad signature '" + signature + "'");
            }
            steps = ParseSteps(value, lineNumber, signature[close + 1]);
        }
        // A repeated name-and-signature pair is refused, since lookups would only ever find the
        // first.
        for (MethodInfo* existing : current->methods) {
            if (existing->name == name && existing->signature == signature) ScriptError(lineNumber, "method twice");
        }
        // Script methods are all static with no native, so Invoke always runs them through
        // RunSteps.
        Add(current, name.c_str(), signature.c_str(), true, nullptr)->steps = steps;
    }
}

}  // namespace

// ---- shared pieces --------------------------------------------------------

World& TheWorld() {
    // Function-local static, so it is constructed on the first call regardless of the order in
    // which globals initialize.
    static World world;
    return world;
}

// Re-entrant, since a critical section can be entered again by its owner. The per-thread depth
// counts entries so Unlocked knows how many to leave.
Locked::Locked() {
    EnterCriticalSection(&worldLock.section);
    SetLockDepth(LockDepth() + 1);
}

Locked::~Locked() {
    SetLockDepth(LockDepth() - 1);
    LeaveCriticalSection(&worldLock.section);
}

// Fully releases the world lock however many Locked scopes this thread has open, and restores
// exactly that depth on destruction. A thread not holding the lock has depth 0, so this does
// nothing for it.
Unlocked::Unlocked() : depth_(LockDepth()) {
    SetLockDepth(0);
    for (int i = 0; i < depth_; ++i) LeaveCriticalSection(&worldLock.section);
}

Unlocked::~Unlocked() {
    for (int i = 0; i < depth_; ++i) EnterCriticalSection(&worldLock.section);
    SetLockDepth(depth_);
}

// E.g. "java/lang/System.exit(I)V".
std::string MethodInfo::Describe() const { return owner->name + "." + name + signature; }

// The character after ')' in the descriptor, e.g. 'V' for "()V", 'I' for "()I".
char MethodInfo::ReturnType() const { return signature[signature.find(')') + 1]; }

bool ClassInfo::IsA(const ClassInfo* other) const {
    // Walks the chain starting at this class itself; a null other never matches.
    for (const ClassInfo* cls = this; cls; cls = cls->super) {
        if (cls == other) return true;
    }
    return false;
}

std::string ClassInfo::Dotted() const {
    std::string dotted = name;
    for (char& c : dotted) {
        if (c == '/') c = '.';
    }
    return dotted;
}

// True only once the OS thread has finished; a record with no handle counts as not ended.
bool Thread::Ended() const { return handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }

// Appends one "key=value" line, opening and closing the file each time so every line reaches disk
// at once for another process to read. With no record path nothing is written and no notify event
// is set. Uses recordLock, not the world lock, so world threads that hold no world lock can
// record.
void Record(const std::string& key, const std::string& value) {
    const std::string& path = TheWorld().recordPath;
    if (path.empty()) return;
    std::string line = key + "=" + value + "\n";
    EnterCriticalSection(&recordLock.section);
    HANDLE file = CreateFileW(WidePath(path).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    WriteHandle(file, line);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    auto notified = TheWorld().notify.find(key);
    if (notified != TheWorld().notify.end()) SetEvent(NamedEvent(notified->second));
    LeaveCriticalSection(&recordLock.section);
}

// JNI misuse is reported as a "jniwarning" record line rather than aborting.
void Warn(const std::string& what) { Record("jniwarning", what); }

HANDLE NamedEvent(const std::string& name) {
    // Opening an existing name returns that same manual-reset event, so an await and a signal in
    // different threads or processes meet on it.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
    if (!event) Abort("fatal", "cannot open the event " + name);
    return event;  // kept open: the name must outlive this call
}

void AwaitNamedEvent(const std::string& name) {
    // The two-minute limit makes a signal that never comes fail with a record line instead of
    // hanging the test.
    constexpr DWORD kAwaitLimitMs = 120000;
    HANDLE event = NamedEvent(name);
    Unlocked unlocked;
    if (WaitForSingleObject(event, kAwaitLimitMs) != WAIT_OBJECT_0) Abort("fatal", "await " + name + " timed out");
}

void Abort(const std::string& key, const std::string& what) {
    // The reason goes to the record first, so a test sees it there, then to stderr and the
    // debugger output before the process is terminated with kFakeJvmAbortCode.
    Record(key, what);
    std::string line = "fakejvm: " + key + ": " + what + "\n";
    WriteHandle(GetStdHandle(STD_ERROR_HANDLE), line);
    OutputDebugStringA(line.c_str());
    TerminateProcess(GetCurrentProcess(), kFakeJvmAbortCode);
    ExitProcess(kFakeJvmAbortCode);
}

void ReadScriptOnce() {
    // Runs once per process: builds the library, then reads the script named by the environment
    // variable. Without the variable recordPath stays empty, so nothing is recorded. With it,
    // records go to "<script>.record" unless a record= setting replaces that path during parsing.
    World& world = TheWorld();
    if (world.scriptRead) return;
    world.scriptRead = true;
    BuildLibrary();
    std::vector<wchar_t> name(32768);
    // The buffer has room for the largest environment value. A return of 0 means unset or empty;
    // one at or above the buffer size means it did not fit. Adjacent literal concatenation makes
    // the macro's string wide.
    DWORD length = GetEnvironmentVariableW(L"" FAKEJVM_SCRIPT_VARIABLE, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0 || length >= name.size()) return;
    world.scriptPath = NarrowPath(name.data());
    world.recordPath = world.scriptPath + ".record";
    HANDLE file = CreateFileW(name.data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // recordPath is already set here, so the abort reason is recorded next to the script.
    if (file == INVALID_HANDLE_VALUE) Abort("scripterror", "cannot read " + world.scriptPath);
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
    CloseHandle(file);
    ParseScript(content);
}

// The strict form of the shared encoder; the lossy form below is the one used for text printed to
// streams.
std::string Utf8(const std::u16string& text) { return EncodeUtf8(text, false); }

std::string Utf8Lossy(const std::u16string& text) { return EncodeUtf8(text, true); }

// Decodes standard UTF-8 into UTF-16. Lead bytes C2–DF, E0–EF and F0–F4 start 2-, 3- and 4-byte
// sequences; any other non-ASCII byte (a stray continuation, C0, C1, F5–FF) becomes one U+FFFD.
// E.g. E2 82 AC builds 0x02, then 0x82, then 0x20AC.
std::u16string DecodeUtf8(const std::string& bytes) {
    std::u16string out;
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        int need;
        unsigned long cp;
        // Only the first continuation byte has a narrowed range: E0 needs A0–BF and F0 needs 90–BF
        // to bar overlongs, ED needs 80–9F to bar surrogates, and F4 needs 80–8F to stay within
        // 0x10FFFF. The range resets to 80–BF after it.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            cp = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        while (got < need && j < n) {
            unsigned char next = static_cast<unsigned char>(bytes[j]);
            if (next < low || next > high) break;
            cp = (cp << 6) | (next & 0x3F);
            ++j;
            ++got;
            low = 0x80;
            high = 0xBF;
        }
        // One replacement for the longest valid start of a sequence.
        if (got < need) {
            out += u'\xFFFD';
        } else {
            AppendUtf16(out, cp);
        }
        // Resumes at the first byte that did not fit, so E2 82 41 gives U+FFFD then 'A'; the 41 is
        // not swallowed.
        i = j;
    }
    return out;
}

// One UTF-16 unit per byte; it is used for class names, frames and numbers.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// JNI's modified UTF-8: NUL is written as C0 80 so the result holds no zero byte, and each UTF-16
// unit is encoded alone, so a surrogate pair becomes two 3-byte sequences. E.g. U+00E9 gives C3 A9
// and U+0000 gives C0 80.
std::string ModifiedUtf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c != 0 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Reads a NUL-terminated string leniently. Well-formed 2- and 3-byte forms are taken without
// overlong checks, so C0 80 gives U+0000. 4-byte standard sequences are decoded, and any other
// byte is kept as one unit; each of those two cases is warned about at most once per call.
std::u16string DecodeModifiedUtf8(const char* bytes) {
    std::u16string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    bool fourByte = false, invalid = false;
    while (*p) {
        unsigned char lead = *p;
        auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            p += 1;
        } else if ((lead & 0xE0) == 0xC0 && continuation(p[1])) {
            out += static_cast<char16_t>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if ((lead & 0xF0) == 0xE0 && continuation(p[1]) && continuation(p[2])) {
            out += static_cast<char16_t>(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if ((lead & 0xF8) == 0xF0 && continuation(p[1]) && continuation(p[2]) && continuation(p[3])) {
            // Standard UTF-8, not the modified form: taken leniently, but noted.
            fourByte = true;
            AppendUtf16(out, ((lead & 0x07UL) << 18) | ((p[1] & 0x3FUL) << 12) | ((p[2] & 0x3FUL) << 6) | (p[3] & 0x3F));
            p += 4;
        } else {
            // The stray byte is kept as a single UTF-16 unit of the same value.
            invalid = true;
            out += static_cast<char16_t>(lead);
            p += 1;
        }
    }
    if (fourByte) Warn("NewStringUTF was given a 4-byte UTF-8 sequence, not modified UTF-8");
    if (invalid) Warn("NewStringUTF was given bytes that are not modified UTF-8");
    return out;
}

// Escapes bytes below 0x20 as \xNN so a value stays on one record line, e.g. a tab becomes "\x09".
// Bytes from 0x7F up pass unchanged.
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\x" + Hex(static_cast<unsigned char>(c), 2);
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring WidePath(const std::string& utf8) {
    // Paths are UTF-8 internally and converted only at the Win32 boundary; wchar_t and char16_t
    // are both 16-bit on Windows.
    std::u16string wide = DecodeUtf8(utf8);
    return std::wstring(wide.begin(), wide.end());
}

std::string NarrowPath(const wchar_t* wide) {
    // The reverse of WidePath, using the strict encoder.
    std::wstring text(wide);
    return Utf8(std::u16string(text.begin(), text.end()));
}

// ---- classes and objects --------------------------------------------------

void BuildLibrary() {
    // Defines the classes and methods a launcher may touch, once per process (a filled class table
    // means it already ran), and creates the standard out and err streams. Each class must follow
    // its superclass, since Define resolves the super name at once.
    World& world = TheWorld();
    if (!world.classes.empty()) return;
    ClassInfo* object = Define("java/lang/Object", "");
    ClassInfo* classClass = Define("java/lang/Class", "java/lang/Object");
    // Object was defined before Class existed, so its mirror has no class until this line.
    object->mirror->cls = classClass;
    classClass->mirror->cls = classClass;
    Add(object, "toString", "()Ljava/lang/String;", false, ObjectToString);

    ClassInfo* string = Define("java/lang/String", "java/lang/Object");
    Add(string, "<init>", "([B)V", false, StringFromBytes);

    ClassInfo* system = Define("java/lang/System", "java/lang/Object");
    Add(system, "setOut", "(Ljava/io/PrintStream;)V", true, SystemSetOut);
    Add(system, "setErr", "(Ljava/io/PrintStream;)V", true, SystemSetErr);
    Add(system, "exit", "(I)V", true, SystemExitNative);
    Add(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;", true, SystemGetProperty);
    Add(system, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", true, SystemSetProperty);

    ClassInfo* layer = Define("java/lang/ModuleLayer", "java/lang/Object");
    Add(layer, "boot", "()Ljava/lang/ModuleLayer;", true, ModuleLayerBoot);
    Add(layer, "findModule", "(Ljava/lang/String;)Ljava/util/Optional;", false, ModuleLayerFindModule);
    ClassInfo* module = Define("java/lang/Module", "java/lang/Object");
    Add(module, "getDescriptor", "()Ljava/lang/module/ModuleDescriptor;", false, ModuleGetDescriptor);
    ClassInfo* descriptor = Define("java/lang/module/ModuleDescriptor", "java/lang/Object");
    Add(descriptor, "mainClass", "()Ljava/util/Optional;", false, DescriptorMainClass);
    ClassInfo* optional = Define("java/util/Optional", "java/lang/Object");
    Add(optional, "orElse", "(Ljava/lang/Object;)Ljava/lang/Object;", false, OptionalOrElse);

    ClassInfo* throwable = DefineThrowable("java/lang/Throwable", "java/lang/Object");
    Add(throwable, "printStackTrace", "(Ljava/io/PrintStream;)V", false, ThrowablePrintStackTraceTo);
    Add(throwable, "printStackTrace", "()V", false, ThrowablePrintStackTrace);
    Add(throwable, "getMessage", "()Ljava/lang/String;", false, ThrowableGetMessage);
    // Pairs of class and superclass, ordered so each superclass is defined above or earlier in the
    // table.
    const char* const hierarchy[][2] = {
        {"java/lang/Exception", "java/lang/Throwable"},
        {"java/lang/Error", "java/lang/Throwable"},
        {"java/lang/RuntimeException", "java/lang/Exception"},
        {"java/lang/ReflectiveOperationException", "java/lang/Exception"},
        {"java/lang/ClassNotFoundException", "java/lang/ReflectiveOperationException"},
        {"java/lang/LinkageError", "java/lang/Error"},
        {"java/lang/NoClassDefFoundError", "java/lang/LinkageError"},
        {"java/lang/IncompatibleClassChangeError", "java/lang/LinkageError"},
        {"java/lang/NoSuchMethodError", "java/lang/IncompatibleClassChangeError"},
        {"java/lang/IllegalStateException", "java/lang/RuntimeException"},
        {"java/lang/IllegalArgumentException", "java/lang/RuntimeException"},
        {"java/lang/NullPointerException", "java/lang/RuntimeException"},
        {"java/lang/ArrayStoreException", "java/lang/RuntimeException"},
        {"java/lang/NegativeArraySizeException", "java/lang/RuntimeException"},
        {"java/lang/IndexOutOfBoundsException", "java/lang/RuntimeException"},
        {"java/lang/ArrayIndexOutOfBoundsException", "java/lang/IndexOutOfBoundsException"},
        {"java/io/IOException", "java/lang/Exception"},
        {"java/io/FileNotFoundException", "java/io/IOException"},
    };
    for (const auto& entry : hierarchy) DefineThrowable(entry[0], entry[1]);

    ClassInfo* outputStream = Define("java/io/OutputStream", "java/lang/Object");
    Add(outputStream, "flush", "()V", false, StreamFlush);
    ClassInfo* fileStream = Define("java/io/FileOutputStream", "java/io/OutputStream");
    Add(fileStream, "<init>", "(Ljava/lang/String;)V", false, FileStreamInit);
    Add(fileStream, "<init>", "(Ljava/lang/String;Z)V", false, FileStreamInitAppend);
    Define("java/io/FilterOutputStream", "java/io/OutputStream");
    ClassInfo* printStream = Define("java/io/PrintStream", "java/io/FilterOutputStream");
    Add(printStream, "<init>", "(Ljava/io/OutputStream;)V", false, PrintStreamInit);
    Add(printStream, "<init>", "(Ljava/io/OutputStream;Z)V", false, PrintStreamInit);
    Add(printStream, "println", "(Ljava/lang/String;)V", false, PrintStreamPrintln);
    Add(printStream, "print", "(Ljava/lang/String;)V", false, PrintStreamPrint);
    ClassInfo* bytesStream = Define("java/io/ByteArrayOutputStream", "java/io/OutputStream");
    Add(bytesStream, "<init>", "()V", false, BytesStreamInit);
    // The byte[] class, under its descriptor name.
    Define("[B", "java/lang/Object");

    // The standard streams are PrintStreams with a standard handle and no target. Print writes to
    // them through GetStdHandle on every call, so a changed process stdout or stderr is followed.
    world.out = NewObjectOf(printStream, Kind::PrintStream);
    world.out->standardHandle = STD_OUTPUT_HANDLE;
    world.err = NewObjectOf(printStream, Kind::PrintStream);
    world.err->standardHandle = STD_ERROR_HANDLE;
}

ClassInfo* LookUpClass(const std::string& name) {
    // Null for unknown names; it never defines a class.
    auto found = TheWorld().classes.find(name);
    return found == TheWorld().classes.end() ? nullptr : found->second;
}

ClassInfo* ArrayClassOf(ClassInfo* element) {
    // Arrays of arrays prepend "[" and others wrap in "[L...;". E.g. java/lang/String gives
    // "[Ljava/lang/String;", and that gives "[[Ljava/lang/String;". The class is defined on first
    // need, extending java/lang/Object.
    std::string name = element->name[0] == '[' ? "[" + element->name : "[L" + element->name + ";";
    if (ClassInfo* cls = LookUpClass(name)) return cls;
    return Define(name, "java/lang/Object");
}

ClassInfo* ThrowableClass(const std::string& name) {
    // An existing class is returned only if it is a Throwable, otherwise null. An unknown name is
    // defined on the spot, under Error when it ends in "Error" (e.g. "com/x/BootError") and under
    // RuntimeException otherwise.
    if (ClassInfo* cls = LookUpClass(name)) return cls->IsA(LookUpClass("java/lang/Throwable")) ? cls : nullptr;
    bool error = name.size() >= 5 && name.compare(name.size() - 5, 5, "Error") == 0;
    return DefineThrowable(name, error ? "java/lang/Error" : "java/lang/RuntimeException");
}

MethodInfo* LookUpMethod(ClassInfo* cls, const std::string& name, const std::string& signature, bool isStatic) {
    // Searches the class and then its superclasses, except that constructors are looked up only on
    // the class itself. The first name-and-signature match decides: if its static flag differs
    // from the one asked for, the lookup fails instead of continuing up the chain.
    bool constructor = name == "<init>";
    for (ClassInfo* owner = cls; owner; owner = constructor ? nullptr : owner->super) {
        for (MethodInfo* method : owner->methods) {
            if (method->name == name && method->signature == signature) {
                return method->isStatic == isStatic ? method : nullptr;
            }
        }
    }
    return nullptr;
}

MethodInfo* Virtual(Object* self, MethodInfo* method) {
    // Re-resolves an instance method on the receiver's actual class, so an override wins. Static
    // calls, constructors, null receivers and receivers with no match keep the method given.
    if (method->isStatic || method->name == "<init>" || !self) return method;
    MethodInfo* found = LookUpMethod(self->cls, method->name, method->signature, false);
    return found ? found : method;
}

Object* NewObjectOf(ClassInfo* cls, Kind kind) {
    // Fields other than class and kind keep the Object defaults.
    Object* object = new Object;
    object->cls = cls;
    object->kind = kind;
    return object;
}

Object* NewStringObject(const std::u16string& text) {
    Object* object = NewObjectOf(LookUpClass("java/lang/String"), Kind::String);
    object->chars = text;
    return object;
}

Object* NewThrowable(ClassInfo* cls, const std::u16string* message) {
    Object* object = NewObjectOf(cls, Kind::Throwable);
    // A null pointer means no message; an empty message is still a message and prints as "Name: ".
    if (message) {
        object->hasMessage = true;
        object->message = *message;
    }
    return object;
}

void ThrowPending(Thread& thread, const std::string& cls, const std::string& message) {
    // Here an empty string means no message at all, unlike NewThrowable. Any earlier pending
    // exception is replaced and the new one recorded.
    std::u16string text = DecodeUtf8(message);
    Object* thrown = NewThrowable(ThrowableClass(cls), message.empty() ? nullptr : &text);
    thread.pending = thrown;
    Record("pending", Utf8(ToString(thrown)));
}

std::u16string ToString(Object* object) {
    // Java-like rendering: null as "null", strings as their text, throwables as "dotted.Name:
    // message", byte streams as their decoded bytes, class mirrors as "class dotted.Name".
    // Anything else is the dotted name, "@" and the low 32 bits of its address in hex.
    if (!object) return u"null";
    switch (object->kind) {
        case Kind::String:
            return object->chars;
        case Kind::Throwable:
            return Widen(object->cls->Dotted()) + (object->hasMessage ? u": " + object->message : u"");
        case Kind::BytesStream:
            return DecodeUtf8(object->bytes);
        case Kind::Class:
            return u"class " + Widen(object->mirrored->Dotted());
        default:
            return Widen(object->cls->Dotted() + "@" + Hex(reinterpret_cast<UINT_PTR>(object) & 0xFFFFFFFF, 0));
    }
}

std::u16string StackTrace(Object* throwable) {
    // Builds the text of printStackTrace: the throwable and its frames, then each cause in turn,
    // stopping at a cause already seen so a cycle ends. E.g. enclosing frames [a,b,c] and cause
    // frames [x,b,c] match c and b from the end, leaving m=0, so the cause prints "at x" and then
    // "... 2 more".
    std::u16string text = ToString(throwable) + u"\r\n";
    for (const std::string& frame : throwable->frames) text += u"\tat " + Widen(frame) + u"\r\n";
    std::set<Object*> seen{throwable};
    Object* enclosing = throwable;
    for (Object* cause = throwable->cause; cause && !seen.count(cause); cause = cause->cause) {
        seen.insert(cause);
        // As Java does: frames shared with the enclosing trace become "... n more".
        long m = static_cast<long>(cause->frames.size()) - 1;
        long n = static_cast<long>(enclosing->frames.size()) - 1;
        while (m >= 0 && n >= 0 && cause->frames[m] == enclosing->frames[n]) --m, --n;
        long inCommon = static_cast<long>(cause->frames.size()) - 1 - m;
        text += u"Caused by: " + ToString(cause) + u"\r\n";
        for (long i = 0; i <= m; ++i) text += u"\tat " + Widen(cause->frames[i]) + u"\r\n";
        if (inCommon != 0) text += u"\t... " + Widen(std::to_string(inCommon)) + u" more\r\n";
        // Each cause is compared with the trace printed just above it, not with the outermost one.
        enclosing = cause;
    }
    return text;
}

Value Invoke(Thread& thread, MethodInfo* method, Object* self, std::vector<Value> args) {
    // Records the call, clears any pending exception, then runs the native or the script, with
    // javaDepth counting nesting during the run. args is taken by value and moved into the Call
    // for natives.
    Record("call", method->Describe());
    // As HotSpot does on entering Java: a pending exception is dropped.
    thread.pending = nullptr;
    ++thread.javaDepth;
    Value result;
    if (method->native) {
        Call call{thread, self, std::move(args)};
        result = method->native(call);
    } else {
        result = RunSteps(thread, method, args);
    }
    --thread.javaDepth;
    return result;
}

void Print(Object* printStream, const std::string& bytes, Thread* thread) {
    // Follows the stream's chain down to a standard handle, a file, a byte buffer or another
    // PrintStream. A null stream raises NullPointerException on thread, or is ignored when thread
    // is null. A non-PrintStream, or a target of any other kind, aborts.
    if (!printStream) {
        if (thread) ThrowPending(*thread, "java/lang/NullPointerException", "");
        return;
    }
    if (printStream->kind != Kind::PrintStream) Abort("fatal", "printing to a " + printStream->cls->name);
    if (printStream->standardHandle) {
        WriteHandle(GetStdHandle(printStream->standardHandle), bytes);
        return;
    }
    Object* target = printStream->target;
    switch (target->kind) {
        case Kind::FileStream:
            WriteHandle(target->file, bytes);
            break;
        case Kind::BytesStream:
            target->bytes += bytes;
            break;
        case Kind::PrintStream:
            Print(target, bytes, thread);
            break;
        default:
            Abort("fatal", "a PrintStream over a " + target->cls->name);
    }
}

namespace {
// Passes the variadic arguments as a va_list to the hook, which has vfprintf's shape.
jint CallVfprintf(VfprintfHook hook, FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    jint result = hook(stream, format, args);
    va_end(args);
    return result;
}
}  // namespace

// Without a hook HotSpot prints to the C runtime's stderr, in text mode.
void WriteVmError(const std::string& text) {
    // Through a hook the text travels as a "%s" argument, so percent signs in it print as they
    // are. Without one, each LF gets a CR in front, e.g. "a\nb\n" becomes "a\r\nb\r\n".
    if (VfprintfHook hook = TheWorld().vfprintfHook) {
        CallVfprintf(hook, stderr, "%s", text.c_str());
        return;
    }
    std::string lines;
    for (char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    WriteHandle(GetStdHandle(STD_ERROR_HANDLE), lines);
}

void WriteVmLog(FILE* file, const std::string& text) {
    // Same hook, but for a given FILE. Without it fputs writes through the C runtime, whose stream
    // mode then handles line endings.
    if (VfprintfHook hook = TheWorld().vfprintfHook) {
        CallVfprintf(hook, file, "%s", text.c_str());
    } else {
        fputs(text.c_str(), file);
    }
}

void SystemExit(long code) {
    // Records the code and runs the exit hook with the world lock released, so the hook can wait
    // on or call into other threads. Then it ends the process and never returns. A negative code
    // becomes a large unsigned one, e.g. -1 gives 0xFFFFFFFF.
    Record("exit", std::to_string(code));
    if (ExitHook hook = TheWorld().exitHook) {
        Unlocked unlocked;
        hook(code);
    }
    ExitProcess(static_cast<UINT>(code));
}

// ---- threads and references -----------------------------------------------

Thread* CurrentThread() { return static_cast<Thread*>(TlsGetValue(kTlsThread)); }

Thread* AttachCurrent(const std::string& name, bool daemon) {
    // On first attach the calling OS thread gets a Thread record, kept in TLS and in
    // world.threads. A detached thread that attaches again reuses it with the new name and daemon
    // flag, while an attached thread is returned unchanged. DuplicateHandle turns the
    // pseudo-handle into a real one that Ended can wait on from any thread.
    Thread* thread = CurrentThread();
    if (thread && thread->attached) return thread;
    if (!thread) {
        thread = new Thread;
        thread->id = GetCurrentThreadId();
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread->handle,
                        SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0);
        thread->env.functions = FunctionTable();
        thread->env.thread = thread;
        TlsSetValue(kTlsThread, thread);
        TheWorld().threads.push_back(thread);
    }
    thread->name = name;
    thread->daemon = daemon;
    thread->attached = true;
    thread->pending = nullptr;
    return thread;
}

void DetachCurrent(Thread* thread) {
    thread->attached = false;
    thread->pending = nullptr;
    // Locals die at detach: marked not live, later use aborts as a deleted local reference. The
    // list is emptied, but the Refs stay in AllRefs so they are still recognized.
    for (Ref* ref : thread->locals) ref->live = false;
    thread->locals.clear();
}

jobject NewLocal(Thread& thread, Object* object) {
    // A local reference is a new Ref owned by this thread; a null object gives a null handle
    // rather than a reference.
    if (!object) return nullptr;
    Ref* ref = new Ref;
    ref->object = object;
    ref->owner = &thread;
    thread.locals.push_back(ref);
    AllRefs().insert(ref);
    return reinterpret_cast<jobject>(ref);
}

jobject NewGlobal(Object* object) {
    // Global references have no owner and are accepted from any thread.
    if (!object) return nullptr;
    Ref* ref = new Ref;
    ref->object = object;
    ref->global = true;
    AllRefs().insert(ref);
    return reinterpret_cast<jobject>(ref);
}

Ref* RefOf(jobject handle, const char* function) {
    // Null passes through as null. A pointer never issued here, or one already deleted, aborts
    // naming the JNI function. A local from another thread is still used, but warned about.
    if (!handle) return nullptr;
    Ref* ref = reinterpret_cast<Ref*>(handle);
    if (!AllRefs().count(ref)) Abort("fatal", std::string(function) + " was given an invalid reference");
    if (!ref->live) {
        Abort("fatal", std::string(function) + " was given a deleted " + (ref->global ? "global" : "local") + " reference");
    }
    if (!ref->global && ref->owner != CurrentThread()) {
        Warn(std::string(function) + " was given a local reference of another thread");
    }
    return ref;
}

Object* Resolve(jobject handle, const char* function) {
    // A null handle resolves to a null object.
    Ref* ref = RefOf(handle, function);
    return ref ? ref->object : nullptr;
}

}  // namespace fakejvm
