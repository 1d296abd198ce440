/*
 * Converts between the launcher's byte strings and Java strings through the platform's text
 * decoding, creating single strings or String[] arrays through JNI.
 */
#include "jvm/java_strings.h"

#include <stdlib.h>

#include "platform/os_text.h"

jstring NewJavaString(JNIEnv* env, const String& text) {
    int length = text.Length();
    jchar* chars = static_cast<jchar*>(malloc(sizeof(jchar) * static_cast<size_t>(length + 1)));
    if (!chars) return nullptr;
    int count = os::DecodeText(text.c_str(), length, chars, length);
    // A count of zero for non-empty text is taken as a decoding failure; empty text gives an empty
    // Java string.
    jstring result = (count > 0 || length == 0) ? env->NewString(chars, count) : nullptr;
    free(chars);
    return result;
}

jobjectArray NewJavaStringArray(JNIEnv* env, const StringList& list) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return nullptr;
    jobjectArray array = env->NewObjectArray(list.Count(), stringClass, nullptr);
    if (!array) return nullptr;
    for (int i = 0; i < list.Count(); ++i) {
        jstring element = NewJavaString(env, list[i]);
        // If any element fails, the whole array is abandoned and null is returned.
        if (!element) return nullptr;
        env->SetObjectArrayElement(array, i, element);
        // Each element's local reference is freed at once, so long lists do not pile up local
        // references.
        env->DeleteLocalRef(element);
    }
    return array;
}

bool JavaStringText(JNIEnv* env, jstring string, String& text) {
    jsize length = env->GetStringLength(string);
    const jchar* chars = env->GetStringChars(string, nullptr);
    if (!chars) return false;
    bool converted = os::Utf16ToText(chars, length, text);
    // The characters are released whether or not the conversion succeeded.
    env->ReleaseStringChars(string, chars);
    return converted;
}
