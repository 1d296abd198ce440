// The floor of the start-up benchmark: the same manifest, the framework's
// start (locale, common controls) and the same jvm.dll, and nothing else.
// Usage: floor.exe JVM.DLL
#include <windows.h>
#include <commctrl.h>

#include <jni.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SetThreadLocale(GetSystemDefaultLCID());
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_COOL_CLASSES};
    InitCommonControlsEx(&controls);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv || count < 2) return 2;
    HMODULE jvm = LoadLibraryW(argv[1]);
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
