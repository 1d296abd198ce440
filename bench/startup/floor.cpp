// The floor of the start-up benchmark: the same manifest, the framework's
// start (locale, common controls) and the same jvm.dll, and nothing else.
// The library's path comes from KINDLING_FLOOR_JVM: parsing a command line
// with the shell's help would load shell32, which the product no longer does.
#include <windows.h>
#include <commctrl.h>

#include <jni.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SetThreadLocale(GetSystemDefaultLCID());
    DefWindowProcA(nullptr, WM_NULL, 0, 0);
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_COOL_CLASSES};
    InitCommonControlsEx(&controls);
    wchar_t path[MAX_PATH * 4];
    DWORD length = GetEnvironmentVariableW(L"KINDLING_FLOOR_JVM", path, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4) return 2;
    HMODULE jvm = LoadLibraryW(path);
    if (!jvm) return 3;
    using Create = jint(JNICALL*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(jvm, "JNI_CreateJavaVM")));
    if (!create) return 4;
    JavaVMOption option = {const_cast<char*>("-Djava.class.path=app.jar"), nullptr};
    JavaVMInitArgs args = {JNI_VERSION_1_2, 1, &option, JNI_FALSE};
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    return create(&vm, reinterpret_cast<void**>(&env), &args) == JNI_OK ? 0 : 5;
}
