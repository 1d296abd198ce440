/*
 * Builds the "Java Exception" report. StackTraceText has the throwable print its trace through a
 * PrintStream into a ByteArrayOutputStream, then copies that stream's string as UTF-16 units.
 * ReportUncaughtException shows that text in JavaExceptionDialog and turns the dialog's answer
 * into whether to stop.
 */
#include "jvm/exception_report.h"

#include "platform/os_process.h"
#include "state/launch_state.h"

namespace {

jobject NewObjectOf(JNIEnv* env, const char* className, const char* signature, jobject argument) {
    jclass type = env->FindClass(className);
    jmethodID init = type ? env->GetMethodID(type, "<init>", signature) : nullptr;
    if (!init) return nullptr;
    // A null argument selects the no-argument constructor.
    return argument ? env->NewObject(type, init, argument) : env->NewObject(type, init);
}

void DescribePending(JNIEnv* env) {
    // ExceptionDescribe prints the pending exception and clears it, so the JNI calls that follow
    // are allowed.
    if (env->ExceptionOccurred()) env->ExceptionDescribe();
}

}  // namespace

bool StackTraceText(JNIEnv* env, jthrowable throwable, Array<jchar>& text) {
    text.Clear();
    jobject bytes = NewObjectOf(env, "java/io/ByteArrayOutputStream", "()V", nullptr);
    jobject print = bytes ? NewObjectOf(env, "java/io/PrintStream", "(Ljava/io/OutputStream;)V", bytes) : nullptr;
    if (!print) return false;
    jclass thrownClass = env->GetObjectClass(throwable);
    jmethodID printStackTrace =
        thrownClass ? env->GetMethodID(thrownClass, "printStackTrace", "(Ljava/io/PrintStream;)V") : nullptr;
    if (!printStackTrace) return false;
    env->CallVoidMethod(throwable, printStackTrace, print);
    // Even if printStackTrace threw, whatever it wrote before throwing is still read below.
    DescribePending(env);
    jclass bytesClass = env->GetObjectClass(bytes);
    jmethodID toString = bytesClass ? env->GetMethodID(bytesClass, "toString", "()Ljava/lang/String;") : nullptr;
    if (!toString) return false;
    auto trace = static_cast<jstring>(env->CallObjectMethod(bytes, toString));
    DescribePending(env);
    if (!trace) return false;
    // The text as the characters it is, not as modified UTF-8 bytes.
    jsize length = env->GetStringLength(trace);
    const jchar* chars = env->GetStringChars(trace, nullptr);
    if (!chars) return false;
    // The characters are copied because they are released on the next line.
    for (jsize i = 0; i < length; ++i) text.Append(chars[i]);
    env->ReleaseStringChars(trace, chars);
    return true;
}

bool ReportUncaughtException(LaunchState& launcher, jthrowable throwable, JNIEnv* env) {
    (void)launcher;
    Array<jchar> text;
    // With no text, no dialog is shown and false leaves the application running.
    if (!StackTraceText(env, throwable, text) || text.IsEmpty()) return false;
    JavaExceptionDialog dialog(&text[0], text.Count());
    // A dialog that cannot be shown returns a value other than kIgnore, so that case stops the
    // application too.
    return dialog.ShowModal(os::ActiveWindow()) != JavaExceptionDialog::kIgnore;
}
