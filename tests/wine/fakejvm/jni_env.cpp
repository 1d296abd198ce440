// The JNIEnv function table of the JVM double. Slots a launcher has no
// business calling end the process and name themselves in the record.
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <utility>

#include "jni_slots.h"
#include "world.h"

namespace fakejvm {

namespace {

// FAKEJVM_JNI_SLOTS applies the macro it is given to each slot name in order, so each name becomes
// an enumerator kSlot_<name> equal to its position in the list, and kSlotCount ends up as the
// number of names.
#define FAKEJVM_SLOT_ENUM(name) kSlot_##name,
enum SlotIndex : size_t { FAKEJVM_JNI_SLOTS(FAKEJVM_SLOT_ENUM) kSlotCount };
#undef FAKEJVM_SLOT_ENUM

// The same list made into string literals, so kSlotNames[kSlot_X] is "X"; Unexpected uses it to
// name the slot it was called through.
#define FAKEJVM_SLOT_NAME(name) #name,
constexpr const char* kSlotNames[] = {FAKEJVM_JNI_SLOTS(FAKEJVM_SLOT_NAME)};
#undef FAKEJVM_SLOT_NAME

// The names above must be the table's, slot for slot.
static_assert(sizeof(JNINativeInterface_) == kSlotCount * sizeof(void*), "jni.h has other slots");
// Each name's offset in jni.h's struct must equal its enumerator times the pointer size. With the
// size assertion above, a name out of order, missing or extra stops the build, which lets
// BuildTable treat the struct as a plain array of kSlotCount pointers.
#define FAKEJVM_SLOT_CHECK(name) \
    static_assert(offsetof(JNINativeInterface_, name) == kSlot_##name * sizeof(void*), #name);
FAKEJVM_JNI_SLOTS(FAKEJVM_SLOT_CHECK)
#undef FAKEJVM_SLOT_CHECK

constexpr jint kCurrentVersion = JNI_VERSION_10;  // what HotSpot 17 reports

// Every jmethodID MethodId gives out is kept here, and MethodOf accepts no other, so an invented
// or foreign ID ends the process instead of being dereferenced. Nothing in this file removes
// entries; the set is built on first use.
std::set<MethodInfo*>& HandedOut() {
    static std::set<MethodInfo*> methods;
    return methods;
}

// Checks every JNI call makes: the JNIEnv is one of ours and belongs to the
// calling, attached thread; most functions want no exception pending.
Thread& Enter(JNIEnv* env, const char* function, bool exceptionSafe = false) {
    // A JNIEnv points at a struct whose first field is the function table pointer, so reading it
    // as an EnvBlock and comparing that field with FunctionTable() tells one of ours from anything
    // else.
    EnvBlock* block = reinterpret_cast<EnvBlock*>(env);
    // Null or foreign ends the process, since the thread behind such a block could not be read.
    if (!block || block->functions != FunctionTable()) Abort("fatal", std::string(function) + " was given no JNIEnv of ours");
    Thread& thread = *block->thread;
    // The remaining checks only warn and the call goes on, always on the thread the env belongs
    // to; one call can note several of these.
    if (!TheWorld().created) Warn(std::string(function) + " called with no VM");
    if (!thread.attached) Warn(std::string(function) + " called with the JNIEnv of a detached thread");
    if (&thread != CurrentThread()) Warn(std::string(function) + " called with the JNIEnv of another thread");
    if (!exceptionSafe && thread.pending) Warn(std::string(function) + " called with an exception pending");
    return thread;
}

// Declares `locked` and `thread` in the caller's own scope, so the world lock is held until the
// JNI function returns. Functions that do not use `thread` write (void)thread.
#define ENTER(name) \
    Locked locked;  \
    Thread& thread = Enter(env, name)
// For functions JNI allows with an exception pending (releases, deletes, exception queries), so a
// pending exception raises no warning there.
#define ENTER_EXCEPTION_SAFE(name) \
    Locked locked;                 \
    Thread& thread = Enter(env, name, true)

// Yields the ClassInfo a class mirror stands for; null, or any object that is not a class, ends
// the process, naming the object's class in the message.
ClassInfo* ResolveClass(jclass handle, const char* function) {
    Object* object = Resolve(handle, function);
    if (!object) Abort("fatal", std::string(function) + " was given a null class");
    if (object->kind != Kind::Class) Abort("fatal", std::string(function) + " was given a " + object->cls->name + ", not a class");
    return object->mirrored;
}

// A null handle or an object of another kind ends the process; `what` only shapes the message,
// e.g. "not a String".
Object* ResolveKind(jobject handle, Kind kind, const char* what, const char* function) {
    Object* object = Resolve(handle, function);
    if (!object) Abort("fatal", std::string(function) + " was given null");
    if (object->kind != kind) Abort("fatal", std::string(function) + " was given a " + object->cls->name + ", not " + what);
    return object;
}

// A jmethodID is the MethodInfo pointer itself, so it is looked up in HandedOut() before any use.
MethodInfo* MethodOf(jmethodID id, const char* function) {
    MethodInfo* method = reinterpret_cast<MethodInfo*>(id);
    if (!HandedOut().count(method)) Abort("fatal", std::string(function) + " was given an invalid method ID");
    return method;
}

// Any exception already pending is overwritten without a record of its own; only the new one is
// recorded, in its toString() form.
void Pend(Thread& thread, Object* thrown) {
    thread.pending = thrown;
    Record("pending", Utf8(ToString(thrown)));
}

// HotSpot's class for both region and index errors; the caller builds the message.
void OutOfBounds(Thread& thread, const std::string& message) {
    ThrowPending(thread, "java/lang/ArrayIndexOutOfBoundsException", message);
}

// The argument types come from the method's signature, as in HotSpot.
template <typename Next>
std::vector<Value> ReadArguments(MethodInfo* method, const char* function, Next next) {
    // Starts at index 1, just past '(', and relies on a well-formed signature ending in ')'. For
    // "(I[Ljava/lang/String;J)V" it yields three values: 'I' at 1, then '[' at 2 skipped to the
    // ';' at 20 and read as 'L', then 'J' at 21, stopping at the ')' at 22.
    std::vector<Value> values;
    const std::string& signature = method->signature;
    for (size_t i = 1; signature[i] != ')'; ++i) {
        char type = signature[i];
        size_t start = i;
        while (signature[i] == '[') ++i;
        if (signature[i] == 'L') i = signature.find(';', i);
        values.push_back(next(i != start || type == 'L' ? 'L' : type, function));
    }
    return values;
}

// Variadic arguments arrive promoted: float as double, boolean, byte, char and short as int, so
// each is read in its promoted type and narrowed.
std::vector<Value> Arguments(MethodInfo* method, const char* function, va_list args) {
    return ReadArguments(method, function, [&](char type, const char* name) {
        Value value;
        switch (type) {
            case 'L':
                value.object = Resolve(va_arg(args, jobject), name);
                break;
            case 'J':
                value.raw.j = va_arg(args, jlong);
                break;
            case 'F':
                // Reading a float as float would take the wrong size from the list; the caller
                // passed a double.
                value.raw.f = static_cast<jfloat>(va_arg(args, double));
                break;
            case 'D':
                value.raw.d = va_arg(args, double);
                break;
            case 'Z':
                value.raw.z = static_cast<jboolean>(va_arg(args, int));
                break;
            default:
                value.raw.i = va_arg(args, jint);
        }
        return value;
    });
}

// One jvalue per parameter, in order; the raw bits are copied as given, and object slots are
// resolved as well.
std::vector<Value> Arguments(MethodInfo* method, const char* function, const jvalue* args) {
    size_t index = 0;
    return ReadArguments(method, function, [&](char type, const char* name) {
        Value value;
        value.raw = args[index++];
        if (type == 'L') value.object = Resolve(value.raw.l, name);
        return value;
    });
}

// Only words for the warning text; every primitive other than int shares "another type".
const char* ReturnKind(char type) {
    switch (type) {
        case 'V':
            return "void";
        case 'I':
            return "int";
        case 'L':
        case '[':
            return "object";
        default:
            return "another type";
    }
}

// Shared by every Call*Method variant: validates the target and method, warns on a return-kind
// mismatch, reads the arguments from `source` (a va_list or a jvalue array, choosing the Arguments
// overload), runs the method, and shapes the result into a jvalue.
template <typename Source>
jvalue CallCore(JNIEnv* env, const char* function, bool isStatic, jobject target, jmethodID id, char wanted,
                Source source) {
    ENTER(function);
    MethodInfo* method = MethodOf(id, function);
    Object* self = nullptr;
    if (isStatic) {
        // A static call with an instance method ends the process; a class that is not the method's
        // owner or a subclass is only warned about.
        if (!method->isStatic) Abort("fatal", std::string(function) + " was given the instance method " + method->Describe());
        ClassInfo* cls = ResolveClass(static_cast<jclass>(target), function);
        if (!cls->IsA(method->owner)) Warn(std::string(function) + " was given " + cls->name + " for " + method->Describe());
    } else {
        // Instance calls refuse static methods and constructors; a constructor runs only through
        // NewObject.
        if (method->isStatic || method->name == "<init>") {
            Abort("fatal", std::string(function) + " was given the method " + method->Describe());
        }
        self = Resolve(target, function);
        if (!self) Abort("fatal", std::string(function) + " was given a null object for " + method->Describe());
        if (!self->cls->IsA(method->owner)) {
            Abort("fatal", std::string(function) + " was given a " + self->cls->name + " for " + method->Describe());
        }
    }
    char returns = method->ReturnType();
    char normalized = returns == '[' ? 'L' : returns;
    if (wanted != normalized && wanted != 'V') {
        Warn(std::string(function) + " wants " + ReturnKind(wanted) + " from " + method->Describe());
    } else if (wanted == 'V' && returns != 'V') {
        Warn(std::string(function) + " drops the result of " + method->Describe());
    }
    std::vector<Value> args = Arguments(method, function, source);
    // Invoke runs what Virtual gives for self and the method; self is null on static calls.
    Value result = Invoke(thread, Virtual(self, method), self, std::move(args));
    // Zeroed first, so a 'V' call and any kind mismatch return zero or null.
    jvalue out{};
    if (wanted == 'L') {
        out.l = normalized == 'L' ? NewLocal(thread, result.object) : nullptr;
    } else if (wanted == 'I') {
        out.i = normalized == 'I' ? result.raw.i : 0;
    }
    // With an exception pending afterwards, the result is zeroed whatever the method produced:
    // null for objects, 0 for ints.
    if (thread.pending) out = jvalue{};
    return out;
}

// The ID must be an <init> of exactly this class; a superclass's constructor or any other method
// ends the process. The object is made before its constructor runs, and if that leaves an
// exception pending, null is returned and no local reference is made.
template <typename Source>
jobject NewObjectCore(JNIEnv* env, const char* function, jclass clazz, jmethodID id, Source source) {
    ENTER(function);
    ClassInfo* cls = ResolveClass(clazz, function);
    MethodInfo* method = MethodOf(id, function);
    if (method->name != "<init>" || method->owner != cls) {
        Abort("fatal", std::string(function) + " was given " + method->Describe() + " to make a " + cls->name);
    }
    std::vector<Value> args = Arguments(method, function, source);
    Object* object = NewObjectOf(cls, Kind::Plain);
    Invoke(thread, method, object, std::move(args));
    return thread.pending ? nullptr : NewLocal(thread, object);
}

// ---- the table's functions ------------------------------------------------

jint JNICALL GetVersion(JNIEnv* env) {
    // Always JNI_VERSION_10, whatever version the caller asked for elsewhere.
    ENTER("GetVersion");
    (void)thread;
    return kCurrentVersion;
}

// A null name raises NoClassDefFoundError; the name is recorded before the lookup, so misses
// appear in the record too.
jclass JNICALL FindClass(JNIEnv* env, const char* name) {
    ENTER("FindClass");
    if (!name) {
        ThrowPending(thread, "java/lang/NoClassDefFoundError", "No class name given");
        return nullptr;
    }
    Record("findclass", name);
    if (ClassInfo* cls = LookUpClass(name)) return static_cast<jclass>(NewLocal(thread, cls->mirror));
    // As from the application class loader: the loader's ClassNotFoundException
    // is the cause, unless the name only differs by using dots.
    std::u16string text = DecodeModifiedUtf8(name);
    // The error's message is the name as given. E.g. "com.example.App" when com/example/App
    // exists: the slashed form is found, so the error has no cause. "com/example/Missing": a
    // ClassNotFoundException for "com.example.Missing" with the three loader frames becomes the
    // cause.
    Object* error = NewThrowable(LookUpClass("java/lang/NoClassDefFoundError"), &text);
    std::string dotted = name;
    std::replace(dotted.begin(), dotted.end(), '/', '.');
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '.', '/');
    if (!LookUpClass(slashed)) {
        std::u16string causeText = DecodeModifiedUtf8(dotted.c_str());
        Object* cause = NewThrowable(LookUpClass("java/lang/ClassNotFoundException"), &causeText);
        cause->frames = {
            "java.base/jdk.internal.loader.BuiltinClassLoader.loadClass(BuiltinClassLoader.java:641)",
            "java.base/jdk.internal.loader.ClassLoaders$AppClassLoader.loadClass(ClassLoaders.java:188)",
            "java.base/java.lang.ClassLoader.loadClass(ClassLoader.java:520)",
        };
        error->cause = cause;
    }
    Pend(thread, error);
    return nullptr;
}

// The local reference is to the mirror of the object's runtime class, not of any class it was
// declared as.
jclass JNICALL GetObjectClass(JNIEnv* env, jobject object) {
    ENTER("GetObjectClass");
    Object* resolved = Resolve(object, "GetObjectClass");
    if (!resolved) Abort("fatal", "GetObjectClass was given null");
    return static_cast<jclass>(NewLocal(thread, resolved->cls->mirror));
}

// Recorded before the lookup, so failed lookups are recorded too. A miss leaves NoSuchMethodError
// pending and returns null; a hit joins HandedOut(), and its pointer becomes the ID.
jmethodID MethodId(JNIEnv* env, const char* function, jclass clazz, const char* name, const char* signature,
                   bool isStatic) {
    ENTER(function);
    ClassInfo* cls = ResolveClass(clazz, function);
    if (!name || !signature) Abort("fatal", std::string(function) + " was given a null name or signature");
    std::string prefix = isStatic ? "static " : "";
    Record("methodid", prefix + cls->name + "." + name + signature);
    MethodInfo* method = LookUpMethod(cls, name, signature, isStatic);
    if (!method) {
        // HotSpot's message: "static Lcom/example/App;.main([Ljava/lang/String;)V".
        ThrowPending(thread, "java/lang/NoSuchMethodError", prefix + "L" + cls->name + ";." + name + signature);
        return nullptr;
    }
    HandedOut().insert(method);
    return reinterpret_cast<jmethodID>(method);
}

jmethodID JNICALL GetMethodID(JNIEnv* env, jclass clazz, const char* name, const char* signature) {
    return MethodId(env, "GetMethodID", clazz, name, signature, false);
}

jmethodID JNICALL GetStaticMethodID(JNIEnv* env, jclass clazz, const char* name, const char* signature) {
    return MethodId(env, "GetStaticMethodID", clazz, name, signature, true);
}

// va_start/va_end bracket the one call; the V and A forms pass their source straight on.
jobject JNICALL NewObject(JNIEnv* env, jclass clazz, jmethodID id, ...) {
    va_list args;
    va_start(args, id);
    jobject object = NewObjectCore(env, "NewObject", clazz, id, args);
    va_end(args);
    return object;
}

jobject JNICALL NewObjectV(JNIEnv* env, jclass clazz, jmethodID id, va_list args) {
    return NewObjectCore(env, "NewObjectV", clazz, id, args);
}

jobject JNICALL NewObjectA(JNIEnv* env, jclass clazz, jmethodID id, const jvalue* args) {
    return NewObjectCore(env, "NewObjectA", clazz, id, args);
}

// Three functions per name: variadic, V and A, each passing its own name (e.g.
// "CallStaticIntMethodV") to CallCore for messages; Pick takes the jvalue member the JNI signature
// returns.
#define FAKEJVM_CALLS(Name, Result, Target, isStatic, wanted, Pick)                                         \
    Result JNICALL Name(JNIEnv* env, Target target, jmethodID id, ...) {                                    \
        va_list args;                                                                                       \
        va_start(args, id);                                                                                 \
        jvalue result = CallCore(env, #Name, isStatic, target, id, wanted, args);                           \
        va_end(args);                                                                                       \
        return Pick(result);                                                                                \
    }                                                                                                       \
    Result JNICALL Name##V(JNIEnv* env, Target target, jmethodID id, va_list args) {                        \
        return Pick(CallCore(env, #Name "V", isStatic, target, id, wanted, args));                          \
    }                                                                                                       \
    Result JNICALL Name##A(JNIEnv* env, Target target, jmethodID id, const jvalue* args) {                  \
        return Pick(CallCore(env, #Name "A", isStatic, target, id, wanted, args));                          \
    }

// Returning a void expression from a void function is allowed, so one macro serves all three
// result types.
#define FAKEJVM_PICK_VOID(value) static_cast<void>(value)
#define FAKEJVM_PICK_INT(value) (value).i
#define FAKEJVM_PICK_OBJECT(value) (value).l

// These five families are the only Call*Method slots BuildTable installs; the rest stay
// Unexpected.
FAKEJVM_CALLS(CallStaticVoidMethod, void, jclass, true, 'V', FAKEJVM_PICK_VOID)
FAKEJVM_CALLS(CallStaticIntMethod, jint, jclass, true, 'I', FAKEJVM_PICK_INT)
FAKEJVM_CALLS(CallStaticObjectMethod, jobject, jclass, true, 'L', FAKEJVM_PICK_OBJECT)
FAKEJVM_CALLS(CallVoidMethod, void, jobject, false, 'V', FAKEJVM_PICK_VOID)
FAKEJVM_CALLS(CallObjectMethod, jobject, jobject, false, 'L', FAKEJVM_PICK_OBJECT)

jstring JNICALL NewString(JNIEnv* env, const jchar* chars, jsize length) {
    // A negative length, or a positive one with no characters, ends the process; length 0 with
    // null chars gives an empty string.
    ENTER("NewString");
    if (length < 0 || (length > 0 && !chars)) Abort("fatal", "NewString was given a bad length or no characters");
    std::u16string text(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
    return static_cast<jstring>(NewLocal(thread, NewStringObject(text)));
}

// Null bytes give a null result and nothing pending; otherwise the bytes are decoded as modified
// UTF-8.
jstring JNICALL NewStringUTF(JNIEnv* env, const char* bytes) {
    ENTER("NewStringUTF");
    if (!bytes) return nullptr;
    return static_cast<jstring>(NewLocal(thread, NewStringObject(DecodeModifiedUtf8(bytes))));
}

// Counts UTF-16 code units, as Java's length() does.
jsize JNICALL GetStringLength(JNIEnv* env, jstring string) {
    ENTER("GetStringLength");
    (void)thread;
    return static_cast<jsize>(ResolveKind(string, Kind::String, "a String", "GetStringLength")->chars.size());
}

// Each Get*Chars call gets its own malloc'd copy, listed in world.buffers until TakeBack frees it;
// *isCopy is always JNI_TRUE.
void* HandOut(const void* data, size_t size, jboolean* isCopy) {
    void* buffer = malloc(size);
    memcpy(buffer, data, size);
    TheWorld().buffers.push_back(buffer);
    if (isCopy) *isCopy = JNI_TRUE;
    return buffer;
}

// A pointer not in the list, whether never handed out or already released, ends the process; a
// match is removed, so each buffer is freed once.
void TakeBack(const void* buffer, const char* function) {
    std::vector<void*>& buffers = TheWorld().buffers;
    auto found = std::find(buffers.begin(), buffers.end(), buffer);
    if (found == buffers.end()) Abort("fatal", std::string(function) + " was given a buffer not handed out or released before");
    buffers.erase(found);
    free(const_cast<void*>(buffer));
}

const jchar* JNICALL GetStringChars(JNIEnv* env, jstring string, jboolean* isCopy) {
    ENTER("GetStringChars");
    (void)thread;
    // NUL-terminated, as HotSpot's copy is, though JNI does not promise it.
    std::u16string chars = ResolveKind(string, Kind::String, "a String", "GetStringChars")->chars;
    // The size counts the terminator: "ab" is (2 + 1) * 2 = 6 bytes.
    return static_cast<const jchar*>(HandOut(chars.c_str(), (chars.size() + 1) * sizeof(char16_t), isCopy));
}

void JNICALL ReleaseStringChars(JNIEnv* env, jstring string, const jchar* chars) {
    ENTER_EXCEPTION_SAFE("ReleaseStringChars");
    (void)thread;
    // The string must still be a String, though the buffer is matched by address alone.
    ResolveKind(string, Kind::String, "a String", "ReleaseStringChars");
    TakeBack(chars, "ReleaseStringChars");
}

const char* JNICALL GetStringUTFChars(JNIEnv* env, jstring string, jboolean* isCopy) {
    ENTER("GetStringUTFChars");
    (void)thread;
    // Encoded fresh on each call; the copy gets a trailing NUL, e.g. "abc" takes 4 bytes.
    std::string bytes = ModifiedUtf8(ResolveKind(string, Kind::String, "a String", "GetStringUTFChars")->chars);
    return static_cast<const char*>(HandOut(bytes.c_str(), bytes.size() + 1, isCopy));
}

void JNICALL ReleaseStringUTFChars(JNIEnv* env, jstring string, const char* chars) {
    ENTER_EXCEPTION_SAFE("ReleaseStringUTFChars");
    (void)thread;
    ResolveKind(string, Kind::String, "a String", "ReleaseStringUTFChars");
    TakeBack(chars, "ReleaseStringUTFChars");
}

jsize JNICALL GetStringUTFLength(JNIEnv* env, jstring string) {
    ENTER("GetStringUTFLength");
    (void)thread;
    // The same encoding as GetStringUTFChars without the terminator, so "abc" is 3.
    return static_cast<jsize>(ModifiedUtf8(ResolveKind(string, Kind::String, "a String", "GetStringUTFLength")->chars).size());
}

// A negative length raises NegativeArraySizeException with the number as its message, e.g. "-1";
// new arrays are zero-filled.
jbyteArray JNICALL NewByteArray(JNIEnv* env, jsize length) {
    ENTER("NewByteArray");
    if (length < 0) {
        ThrowPending(thread, "java/lang/NegativeArraySizeException", std::to_string(length));
        return nullptr;
    }
    Object* array = NewObjectOf(LookUpClass("[B"), Kind::ByteArray);
    array->bytes.assign(static_cast<size_t>(length), '\0');
    return static_cast<jbyteArray>(NewLocal(thread, array));
}

// HotSpot's message for a region outside an array.
bool RegionFits(Thread& thread, size_t size, jsize start, jsize length) {
    // Widened to long long so start + length cannot overflow jsize. E.g. start 2, length 5 on 4
    // bytes gives "Array region 2..7 out of bounds for length 4"; start 4, length 0 fits.
    if (start < 0 || length < 0 || static_cast<long long>(start) + length > static_cast<long long>(size)) {
        OutOfBounds(thread, "Array region " + std::to_string(start) + ".." +
                                std::to_string(static_cast<long long>(start) + length) + " out of bounds for length " +
                                std::to_string(size));
        return false;
    }
    return true;
}

void JNICALL SetByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length, const jbyte* bytes) {
    ENTER("SetByteArrayRegion");
    Object* target = ResolveKind(array, Kind::ByteArray, "a byte[]", "SetByteArrayRegion");
    if (!RegionFits(thread, target->bytes.size(), start, length)) return;
    // Skipped for length 0, so &bytes[start] is never formed at start == size and a null buffer is
    // never passed to memcpy.
    if (length > 0) memcpy(&target->bytes[static_cast<size_t>(start)], bytes, static_cast<size_t>(length));
}

void JNICALL GetByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length, jbyte* bytes) {
    ENTER("GetByteArrayRegion");
    Object* source = ResolveKind(array, Kind::ByteArray, "a byte[]", "GetByteArrayRegion");
    if (!RegionFits(thread, source->bytes.size(), start, length)) return;
    if (length > 0) memcpy(bytes, &source->bytes[static_cast<size_t>(start)], static_cast<size_t>(length));
}

// The class and fill are resolved before the length check, so a bad class ends the process even
// for a negative length. A fill of another class is only warned about; every element starts as the
// same fill, or null.
jobjectArray JNICALL NewObjectArray(JNIEnv* env, jsize length, jclass elementClass, jobject initial) {
    ENTER("NewObjectArray");
    ClassInfo* element = ResolveClass(elementClass, "NewObjectArray");
    Object* fill = Resolve(initial, "NewObjectArray");
    if (length < 0) {
        ThrowPending(thread, "java/lang/NegativeArraySizeException", std::to_string(length));
        return nullptr;
    }
    if (fill && !fill->cls->IsA(element)) Warn("NewObjectArray fills a " + element->name + "[] with a " + fill->cls->name);
    Object* array = NewObjectOf(ArrayClassOf(element), Kind::ObjectArray);
    array->elementClass = element;
    array->elements.assign(static_cast<size_t>(length), fill);
    return static_cast<jobjectArray>(NewLocal(thread, array));
}

// Byte arrays count bytes and object arrays elements; null or any other object ends the process.
jsize JNICALL GetArrayLength(JNIEnv* env, jarray array) {
    ENTER("GetArrayLength");
    (void)thread;
    Object* resolved = Resolve(array, "GetArrayLength");
    if (!resolved || (resolved->kind != Kind::ObjectArray && resolved->kind != Kind::ByteArray)) {
        Abort("fatal", "GetArrayLength was given no array");
    }
    return static_cast<jsize>(resolved->kind == Kind::ByteArray ? resolved->bytes.size() : resolved->elements.size());
}

// HotSpot's wording, e.g. "Index 3 out of bounds for length 3".
bool IndexFits(Thread& thread, const Object* array, jsize index) {
    if (index < 0 || static_cast<size_t>(index) >= array->elements.size()) {
        OutOfBounds(thread, "Index " + std::to_string(index) + " out of bounds for length " +
                                std::to_string(array->elements.size()));
        return false;
    }
    return true;
}

jobject JNICALL GetObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index) {
    ENTER("GetObjectArrayElement");
    Object* resolved = ResolveKind(array, Kind::ObjectArray, "an object array", "GetObjectArrayElement");
    if (!IndexFits(thread, resolved, index)) return nullptr;
    return NewLocal(thread, resolved->elements[static_cast<size_t>(index)]);
}

// The index is checked before the store: a bad index gives the bounds exception even when the type
// would also be wrong. Null can be stored in any array; a value of an incompatible class gives
// ArrayStoreException with a message like "... to index 0 of <element class>[2]".
void JNICALL SetObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index, jobject value) {
    ENTER("SetObjectArrayElement");
    Object* resolved = ResolveKind(array, Kind::ObjectArray, "an object array", "SetObjectArrayElement");
    Object* element = Resolve(value, "SetObjectArrayElement");
    if (!IndexFits(thread, resolved, index)) return;
    if (element && !element->cls->IsA(resolved->elementClass)) {
        ThrowPending(thread, "java/lang/ArrayStoreException",
                     "type mismatch: can not store " + element->cls->Dotted() + " to index " + std::to_string(index) +
                         " of " + resolved->elementClass->Dotted() + "[" + std::to_string(resolved->elements.size()) +
                         "]");
        return;
    }
    resolved->elements[static_cast<size_t>(index)] = element;
}

// Compares the objects behind the references, so two different references to one object are the
// same, and so are two nulls.
jboolean JNICALL IsSameObject(JNIEnv* env, jobject first, jobject second) {
    ENTER("IsSameObject");
    (void)thread;
    return Resolve(first, "IsSameObject") == Resolve(second, "IsSameObject") ? JNI_TRUE : JNI_FALSE;
}

// A null object is an instance of every class, as JNI specifies.
jboolean JNICALL IsInstanceOf(JNIEnv* env, jobject object, jclass clazz) {
    ENTER("IsInstanceOf");
    (void)thread;
    ClassInfo* cls = ResolveClass(clazz, "IsInstanceOf");
    Object* resolved = Resolve(object, "IsInstanceOf");
    return !resolved || resolved->cls->IsA(cls) ? JNI_TRUE : JNI_FALSE;
}

// Deleting twice is tolerated by HotSpot, so only noted; using a deleted reference is not.
Ref* RefToDelete(jobject handle, const char* function) {
    Ref* ref = reinterpret_cast<Ref*>(handle);
    if (ref && !ref->live) {
        Warn(std::string(function) + " was given a reference deleted before");
        return nullptr;
    }
    return RefOf(handle, function);
}

// The Ref stays allocated but marked dead, which is how a second delete is told apart; it leaves
// the locals list of the thread that owns it.
void JNICALL DeleteLocalRef(JNIEnv* env, jobject object) {
    ENTER_EXCEPTION_SAFE("DeleteLocalRef");
    Ref* ref = RefToDelete(object, "DeleteLocalRef");
    if (!ref) return;
    if (ref->global) {
        Warn("DeleteLocalRef was given a global reference");
        return;
    }
    ref->live = false;
    std::vector<Ref*>& locals = ref->owner->locals;
    locals.erase(std::remove(locals.begin(), locals.end(), ref), locals.end());
    (void)thread;
}

// Needs no thread: a global reference belongs to no thread's locals.
jobject JNICALL NewGlobalRef(JNIEnv* env, jobject object) {
    ENTER("NewGlobalRef");
    (void)thread;
    return NewGlobal(Resolve(object, "NewGlobalRef"));
}

// Globals are in no list, so marking them dead is all a delete does.
void JNICALL DeleteGlobalRef(JNIEnv* env, jobject object) {
    ENTER_EXCEPTION_SAFE("DeleteGlobalRef");
    (void)thread;
    Ref* ref = RefToDelete(object, "DeleteGlobalRef");
    if (!ref) return;
    if (!ref->global) {
        Warn("DeleteGlobalRef was given a local reference");
        return;
    }
    ref->live = false;
}

// Leaves the exception pending; each call makes a new local reference.
jthrowable JNICALL ExceptionOccurred(JNIEnv* env) {
    ENTER_EXCEPTION_SAFE("ExceptionOccurred");
    return static_cast<jthrowable>(NewLocal(thread, thread.pending));
}

// HotSpot writes the prefix to its own error stream and the trace through
// printStackTrace() to the current System.err, which may be a file.
void JNICALL ExceptionDescribe(JNIEnv* env) {
    // Clears the pending exception before printing, so afterwards ExceptionCheck is false; output
    // is e.g. `Exception in thread "main" ` on the VM's error stream, then the trace to world.err.
    ENTER_EXCEPTION_SAFE("ExceptionDescribe");
    Object* thrown = thread.pending;
    if (!thrown) return;
    thread.pending = nullptr;
    Record("describe", Utf8(ToString(thrown)));
    WriteVmError("Exception in thread \"" + thread.name + "\" ");
    Print(TheWorld().err, Utf8Lossy(StackTrace(thrown)), nullptr);
}

// Recorded only when something was pending; clearing nothing is silent.
void JNICALL ExceptionClear(JNIEnv* env) {
    ENTER_EXCEPTION_SAFE("ExceptionClear");
    if (thread.pending) Record("cleared", Utf8(ToString(thread.pending)));
    thread.pending = nullptr;
}

jboolean JNICALL ExceptionCheck(JNIEnv* env) {
    ENTER_EXCEPTION_SAFE("ExceptionCheck");
    return thread.pending ? JNI_TRUE : JNI_FALSE;
}

// Must resolve to a Throwable object; it replaces whatever was pending.
jint JNICALL Throw(JNIEnv* env, jthrowable thrown) {
    ENTER("Throw");
    Object* resolved = Resolve(thrown, "Throw");
    if (!resolved || resolved->kind != Kind::Throwable) Abort("fatal", "Throw was given no Throwable");
    Pend(thread, resolved);
    return JNI_OK;
}

// The class must be Throwable or a subclass, else the process ends; a null message gives an
// exception with no message, not an empty one.
jint JNICALL ThrowNew(JNIEnv* env, jclass clazz, const char* message) {
    ENTER("ThrowNew");
    ClassInfo* cls = ResolveClass(clazz, "ThrowNew");
    if (!cls->IsA(LookUpClass("java/lang/Throwable"))) Abort("fatal", "ThrowNew was given " + cls->name);
    std::u16string text = message ? DecodeModifiedUtf8(message) : u"";
    Pend(thread, NewThrowable(cls, message ? &text : nullptr));
    return JNI_OK;
}

// ---- the table ------------------------------------------------------------

template <size_t Index>
void JNICALL Unexpected() {
    // One instantiation per slot so the abort can name the slot; its signature differs from the
    // slot's, and it is only ever stored as a void*.
    Abort("unexpected", std::string("JNI call ") + kSlotNames[Index]);
}

// The fold writes slot i for every i from 0 to kSlotCount - 1, so no slot is left unset.
template <size_t... Index>
void FillUnexpected(void** slots, std::index_sequence<Index...>) {
    ((slots[Index] = reinterpret_cast<void*>(&Unexpected<Index>)), ...);
}

// The defaults go in first so every slot not set below ends the process by name; the reserved
// slots are then nulled, as jni.h leaves them unused.
JNINativeInterface_ BuildTable() {
    JNINativeInterface_ table;
    FillUnexpected(reinterpret_cast<void**>(&table), std::make_index_sequence<kSlotCount>{});
    table.reserved0 = table.reserved1 = table.reserved2 = table.reserved3 = nullptr;
#define FAKEJVM_SET(name) table.name = name;
    FAKEJVM_SET(GetVersion)
    FAKEJVM_SET(FindClass)
    FAKEJVM_SET(GetObjectClass)
    FAKEJVM_SET(GetMethodID)
    FAKEJVM_SET(GetStaticMethodID)
    FAKEJVM_SET(NewObject)
    FAKEJVM_SET(NewObjectV)
    FAKEJVM_SET(NewObjectA)
    FAKEJVM_SET(NewString)
    FAKEJVM_SET(NewStringUTF)
    FAKEJVM_SET(GetStringLength)
    FAKEJVM_SET(GetStringChars)
    FAKEJVM_SET(ReleaseStringChars)
    FAKEJVM_SET(GetStringUTFChars)
    FAKEJVM_SET(ReleaseStringUTFChars)
    FAKEJVM_SET(GetStringUTFLength)
    FAKEJVM_SET(NewByteArray)
    FAKEJVM_SET(SetByteArrayRegion)
    FAKEJVM_SET(GetByteArrayRegion)
    FAKEJVM_SET(NewObjectArray)
    FAKEJVM_SET(SetObjectArrayElement)
    FAKEJVM_SET(GetArrayLength)
    FAKEJVM_SET(GetObjectArrayElement)
    FAKEJVM_SET(IsSameObject)
    FAKEJVM_SET(IsInstanceOf)
    FAKEJVM_SET(DeleteLocalRef)
    FAKEJVM_SET(NewGlobalRef)
    FAKEJVM_SET(DeleteGlobalRef)
    FAKEJVM_SET(CallStaticVoidMethod)
    FAKEJVM_SET(CallStaticVoidMethodV)
    FAKEJVM_SET(CallStaticVoidMethodA)
    FAKEJVM_SET(CallStaticIntMethod)
    FAKEJVM_SET(CallStaticIntMethodV)
    FAKEJVM_SET(CallStaticIntMethodA)
    FAKEJVM_SET(CallStaticObjectMethod)
    FAKEJVM_SET(CallStaticObjectMethodV)
    FAKEJVM_SET(CallStaticObjectMethodA)
    FAKEJVM_SET(CallObjectMethod)
    FAKEJVM_SET(CallObjectMethodV)
    FAKEJVM_SET(CallObjectMethodA)
    FAKEJVM_SET(CallVoidMethod)
    FAKEJVM_SET(CallVoidMethodV)
    FAKEJVM_SET(CallVoidMethodA)
    FAKEJVM_SET(ExceptionOccurred)
    FAKEJVM_SET(ExceptionDescribe)
    FAKEJVM_SET(ExceptionClear)
    FAKEJVM_SET(ExceptionCheck)
    FAKEJVM_SET(Throw)
    FAKEJVM_SET(ThrowNew)
#undef FAKEJVM_SET
    return table;
}

}  // namespace

// Built once, on the first call; Enter compares each JNIEnv's table pointer with this address.
const JNINativeInterface_* FunctionTable() {
    static const JNINativeInterface_ table = BuildTable();
    return &table;
}

}  // namespace fakejvm
